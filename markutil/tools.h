#pragma once
// Markutil's small tools: printing one of three texts, trimming numbers and
// words into LISP symbols, bringing in missing layers, deleting and copying
// files; and the helpers the mark-list tools share.
//
// Argument errors: a missing argument list answers RTERROR silently; an
// argument of the wrong type prints "Argument should be an string" (or
// "... an int" for mark_list) on a line of its own, as the tool's own
// message (not as a host failure: the call itself goes on), and answers
// RTERROR.
//
// - dorvanetype / dorvanetype2 (three strings): with no argument RTERROR;
//   with fewer than three, 0 and nothing printed. A non-string argument
//   counts as "". The host's letter variable (kHostLetterVariable) is read
//   into a 20-character buffer and upper-cased: holding "B" it chooses the
//   third text, else holding "C" the second, else the first (also when the
//   variable is missing or too long for the buffer, which leaves it empty).
//   dorvanetype prints "\n" first. The text is printed as data, never as a
//   format. RTNORM.
// - remove_zero (a number string): when the text holds a ".", trailing "0"
//   and "." are removed, never past the first "." (so "120.0" gives "120",
//   ".000" gives ""), and the LISP symbol zeroname is set to the result;
//   without a "." the text comes back unchanged and zeroname is not set.
//   Characters are compared whole. Answers 1.
// - sorting_word (a string): leading and trailing blanks (" " only) removed;
//   sets wordname. Answers 1.
// - find_layer (a layer name): 1 when the working database has the layer;
//   otherwise the template drawing is inserted exploded
//   ("_.insert" "*dorvane.dwg" (0,0) 1.0 0.0), which brings the suite's
//   layers, and the answer is RTERROR (the layer is not looked up again).
// - del_file (path), copy_file (source, destination; an existing
//   destination is overwritten): RTNORM when done, RTERROR otherwise; a
//   missing or non-string argument is an empty path. copy_file copies a
//   regular file only and replaces the destination whole (CopyFileW,
//   win/safefile.h): a copy that fails (a full disk) leaves the old
//   destination and no temporary file, and answers RTERROR.

#include <string>

#include "ads/adscodes.h"
#include "mfc/cstring.h"

// The environment variable whose letter chooses the text of dorvanetype:
// the name the host's installation sets.
inline constexpr const ACHAR* kHostLetterVariable = L"AUTOCAD";

int dorvanetype(const resbuf* args);
int dorvanetype2(const resbuf* args);
int remove_zero(const resbuf* args, CString& result);
int sorting_word(const resbuf* args, CString& result);
int find_layer(const resbuf* args);
int del_file(const resbuf* args);
int copy_file(const resbuf* args);

// A tool's message about a wrong argument: the text on a line of its own.
void ReportWrongArgument(const ACHAR* text);

// The low byte of each character: 8-bit text as the mark-list files hold it
// (characters read from those files are bytes, so nothing is lost).
std::string ToNarrowString(const CString& text);

// The install folder by the suite's rule: the environment variable DORVANE
// (read into a 255-character buffer) without its trailing " ", "\" and "/".
// Empty when the variable is missing, empty or does not fit the buffer.
CString GetInstallFolder();
// The install folder followed by "\" and the file name; empty when there is
// no install folder, so that no file is ever looked for at the root of a
// drive.
CString InstallFilePath(const ACHAR* fileName);
