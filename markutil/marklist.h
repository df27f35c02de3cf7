#pragma once
// The mark-list tally (mark_list): every distinct line of the install
// folder's Lintxt.txt once, in a chosen order, with the number of times it
// occurred written into its last characters, into Louttxt.txt.
//
// Lintxt.txt is 8-bit text: each byte is one character (its value as the
// character code, so writing the low byte gives the byte back). A line
// feed ends a line; tab bytes are dropped; a carriage return stays in the
// line as a character. A last line without a line feed is a line like any
// other. The first word of a line is its text before the first space.
//
// Louttxt.txt: one line per distinct line, each the input line with its last
// k characters replaced by the decimal count (k its number of digits; a
// line shorter than k becomes the count alone), written byte for byte and
// ended by "\n" in text mode (CR LF). When the input has a carriage return
// before its line feed, the carriage return is the character that gives
// way to the count.
//
// Order (the argument, an integer):
// - 1: group A (first word of one character, or whose second character is a
//   digit; "A", "A10", "B2") before group B (all others, and lines whose
//   first word is empty), each sorted by first word;
// - 2: all sorted by first word;
// - other: the order in which lines were first seen.
// Sorting by first word is stable: words compare byte by byte as signed
// 8-bit values, a word that is a prefix of another comes first, and lines
// with equal first words keep their order.
//
// The worker: no argument RTERROR; a first argument that is no short
// integer prints "Argument should be an int" (ReportWrongArgument) and answers
// RTERROR. Otherwise 1 after the tally, 0 (and the output file left as it
// was, no message) when there is no input line, the file is missing or no
// install folder is set. Only a regular file of at most
// dv::kMaxTextFileBytes is read. Louttxt.txt is replaced whole
// (win/safefile.h): one that cannot be written (a full disk, a read-only
// file) stays as it was and is not reported; the answer is still 1.

#include "ads/adscodes.h"
#include "mfc/cstring.h"
#include "mfc/cstringarray.h"

class CNCFile {
 public:
  CNCFile(const CString& path, CStringArray* lines) : m_strPath(path), m_pLines(lines) {}
  virtual ~CNCFile() = default;

  // Replaces the target array's contents by the file's lines; answers their
  // number (0 when the file cannot be read or is empty).
  int ReadLines();

 private:
  CString m_strPath;
  CStringArray* m_pLines;  // not owned
};

CString GetFirstWord(const CString& line);
bool IsWordNotLess(const CString& a, const CString& b);
void SortByFirstWord(CStringArray& lines);
bool WriteLinesNarrow(const CString& path, const CStringArray& lines);

int mark_list(const resbuf* args);
