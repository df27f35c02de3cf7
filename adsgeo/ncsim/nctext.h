#pragma once
// The NC program as text: the whole-file reader, the line counter, the word
// record of one NC line and the tokeniser that cuts a line into words, with
// the queries on a word list that the command builders use.
//
// A word is the text as it stood in the line and one of five kinds
// ("Commentary", "GCode", "MCode", "ACode", "GCodeParam") or no kind: the
// first character that no rule takes swallows the rest of its line as one
// word of no kind (lower-case words, tabs, R, K and the like).

#include "mfc/carray.h"
#include "mfc/cstring.h"

// The kinds of an NC word.
inline constexpr const wchar_t* kNCCommentary = L"Commentary";
inline constexpr const wchar_t* kNCGCode = L"GCode";
inline constexpr const wchar_t* kNCMCode = L"MCode";
inline constexpr const wchar_t* kNCACode = L"ACode";
inline constexpr const wchar_t* kNCGCodeParam = L"GCodeParam";
// The largest A or T number that is a taper angle in degrees (included);
// above it the word is a tool number.
inline constexpr double kNCMaxTaperAngle = 45.0;

// Appends the file's text to `text` (CR LF read as LF, a Ctrl-Z byte ends
// the file, cut at the first NUL, converted from the ANSI code page) and
// answers 1. Only a regular file is read: for anything else, or a file that
// cannot be opened, the framework's file-error box is shown and 0 answered,
// `text` unchanged.
int ReadTextFile(CString& text, const CString& path);
// The number of line feeds, plus one when the text does not end with one.
int CountLines(const CString& text);

class CCNCParam {
 public:
  CCNCParam() = default;
  explicit CCNCParam(const CString& text) : m_strText(text) {}

  void setCommentary() { m_strKind = kNCCommentary; }
  void setGCode() { m_strKind = kNCGCode; }
  void setMCode() { m_strKind = kNCMCode; }
  void setACode() { m_strKind = kNCACode; }
  void setGCodeParam() { m_strKind = kNCGCodeParam; }
  int isGCode() const { return m_strKind == kNCGCode; }
  int isACode() const { return m_strKind == kNCACode; }
  int isGCodeParam() const { return m_strKind == kNCGCodeParam; }
  // An ACode word with a number of at most 45 degrees (negative included).
  int isTaperACode() const;

  CString m_strText;
  CString m_strKind;
};

using CCNCParamList = CArray<CCNCParam, CCNCParam&>;

// Appends the words of one line (its line feed included) in order; 1.
int ParseNCLine(CCNCParamList& words, const CString& line);
// The same on a range of a longer text (the program), without copying it.
int ParseNCLine(CCNCParamList& words, const wchar_t* begin, const wchar_t* end);
// Taper A/T words a text holds as a command: 1 for exactly that.
int isTaperACodeText(const CString& text);

// The first GCode word whose text is exactly `text`; -1 when none.
INT_PTR FindGCodeWord(const CCNCParamList& words, const CString& text);
inline INT_PTR FindG40(const CCNCParamList& words) { return FindGCodeWord(words, L"G40"); }
INT_PTR FirstGCodeIndex(const CCNCParamList& words);
INT_PTR FirstTaperACodeIndex(const CCNCParamList& words);
// 1 when every word is a GCodeParam (also for no words).
int AllGCodeParam(const CCNCParamList& words);
// The indices, ascending, of the words that begin with X Y Z U V I J or R.
void CollectCoordinateIndices(const CCNCParamList& words, CArray<INT_PTR, INT_PTR>& indices);
