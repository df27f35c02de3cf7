#pragma once
// The NC program as text: the whole-file reader, the line counter, the word
// record of one NC line and the tokeniser that cuts a line into words, with
// the queries on a word list that the command builders use.
//
// A word is the text as it stood in the line and one of five kinds
// ("Commentary", "GCode", "MCode", "ACode", "GCodeParam") or no kind: the
// first character that no rule takes swallows the rest of its line as one
// word of no kind (lower-case words, tabs, R, K and the like).

#include <string_view>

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
// answers 1. Only a regular file of at most dv::kMaxTextFileBytes is read:
// for anything else, or a file that cannot be opened, the framework's
// file-error box is shown and 0 answered, `text` unchanged.
int ReadTextFile(CString& text, const CString& path);
// Creates or replaces the file with the text: each line feed written as a
// carriage return and a line feed, the characters in the ANSI code page.
// The file is replaced whole and only once the new text is complete
// (win/safefile.h), keeping its permissions and links; 1. When it cannot be
// written, the framework's file-error box is shown and 0 answered, the file
// as it was.
int WriteTextFile(const CString& text, const CString& path);
// The number of line feeds, plus one when the text does not end with one.
int CountLines(const CString& text);

// The kinds of an NC word, stored as a small code; GetKind gives its name.
enum class NCWordKind : unsigned char { kNone, kCommentary, kGCode, kMCode, kACode, kGCodeParam };

// One word: a view of its text in the line or program it was read from (the
// reader keeps that text; a word never owns a copy) and its kind.
class CCNCParam {
 public:
  CCNCParam() = default;
  explicit CCNCParam(std::wstring_view text) : m_Text(text) {}

  void setCommentary() { m_nKind = NCWordKind::kCommentary; }
  void setGCode() { m_nKind = NCWordKind::kGCode; }
  void setMCode() { m_nKind = NCWordKind::kMCode; }
  void setACode() { m_nKind = NCWordKind::kACode; }
  void setGCodeParam() { m_nKind = NCWordKind::kGCodeParam; }
  int isGCode() const { return m_nKind == NCWordKind::kGCode; }
  int isACode() const { return m_nKind == NCWordKind::kACode; }
  int isGCodeParam() const { return m_nKind == NCWordKind::kGCodeParam; }
  // An ACode word with a number of at most 45 degrees (negative included).
  int isTaperACode() const;
  // "Commentary", "GCode", "MCode", "ACode", "GCodeParam" or "".
  const wchar_t* GetKind() const;

  std::wstring_view m_Text;
  NCWordKind m_nKind = NCWordKind::kNone;
};

using CCNCParamList = CArray<CCNCParam, CCNCParam&>;

// Appends the words of one line (its line feed included) in order; 1. The
// words view the line: it must outlive them (so no temporary line).
int ParseNCLine(CCNCParamList& words, const CString& line);
int ParseNCLine(CCNCParamList& words, CString&& line) = delete;
// The same on a range of a longer text (the program), without copying it.
int ParseNCLine(CCNCParamList& words, const wchar_t* begin, const wchar_t* end);
// Taper A/T words a text holds as a command: 1 for exactly that.
int isTaperACodeText(std::wstring_view text);

// The first GCode word whose text is exactly `text`; -1 when none.
INT_PTR FindGCodeWord(const CCNCParamList& words, std::wstring_view text);
inline INT_PTR FindG40(const CCNCParamList& words) {
  constexpr std::wstring_view kG40 = L"G40";
  return FindGCodeWord(words, kG40);
}
INT_PTR FirstGCodeIndex(const CCNCParamList& words);
INT_PTR FirstTaperACodeIndex(const CCNCParamList& words);
// 1 when every word is a GCodeParam (also for no words).
int AllGCodeParam(const CCNCParamList& words);
// A word that begins with X Y Z U V I J or R.
inline bool IsNCCoordinateWord(std::wstring_view text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case L'X': case L'Y': case L'Z': case L'U': case L'V': case L'I': case L'J': case L'R':
      return true;
    default:
      return false;
  }
}
// The indices, ascending, of the words that begin with X Y Z U V I J or R.
void CollectCoordinateIndices(const CCNCParamList& words, CArray<INT_PTR, INT_PTR>& indices);
