#pragma once
// The NC program as text: the whole-file reader, the line counter, the word
// record of one NC line and the tokeniser that cuts a line into words, with
// the queries on a word list that the command builders use.
//
// A word is the text as it stood in the line and one of five kinds
// ("Commentary", "GCode", "MCode", "ACode", "GCodeParam") or no kind: the
// first character that no rule takes swallows the rest of its line as one
// word of no kind (lower-case words, tabs, R, K and the like).

#include <string>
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
// the file, converted from the ANSI code page) and answers 1. Only a
// regular file of at most dv::kMaxTextFileBytes is read: for anything else,
// or a file that cannot be opened, the framework's file-error box is shown
// and 0 answered, `text` unchanged. A text holding a NUL byte (before any
// Ctrl-Z) is refused too: 0, `text` unchanged, the command line naming the
// file and the line (dv::nulByteMessage).
int ReadTextFile(CString& text, const CString& path);
// The same file read into `text` (replaced) as UTF-8: the bytes as they are
// when they are all ASCII (an NC program, usually), else the characters
// ReadTextFile gives, encoded. 1, or 0 as ReadTextFile answers it.
int ReadTextFileUtf8(std::string& text, const CString& path);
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

// _wtof and _wtoi of a word's text as the runtime reads them (blanks
// skipped, the longest number prefix, 0 when nothing converts), on wide text
// and on the UTF-8 text of a program alike: a number is ASCII in both.
double NCRealPrefix(std::wstring_view text);
double NCRealPrefix(std::string_view text);
int NCIntPrefix(std::string_view text);

// Taper A/T words a text holds as a command: 1 for exactly that.
template <typename Char>
int isTaperACodeText(std::basic_string_view<Char> text) {
  return text.size() > 1 && NCRealPrefix(text.substr(1)) <= kNCMaxTaperAngle;
}

// One word: a view of its text in the line or program it was read from (the
// reader keeps that text; a word never owns a copy) and its kind. The words
// of the NC line API view wide text (CCNCParam); a program is cut into
// words that view its UTF-8 text (CNCWordA).
template <typename Char>
class CNCWord {
 public:
  using View = std::basic_string_view<Char>;
  CNCWord() = default;
  explicit CNCWord(View text, NCWordKind kind = NCWordKind::kNone) : m_Text(text), m_nKind(kind) {}

  void setCommentary() { m_nKind = NCWordKind::kCommentary; }
  void setGCode() { m_nKind = NCWordKind::kGCode; }
  void setMCode() { m_nKind = NCWordKind::kMCode; }
  void setACode() { m_nKind = NCWordKind::kACode; }
  void setGCodeParam() { m_nKind = NCWordKind::kGCodeParam; }
  int isGCode() const { return m_nKind == NCWordKind::kGCode; }
  int isACode() const { return m_nKind == NCWordKind::kACode; }
  int isGCodeParam() const { return m_nKind == NCWordKind::kGCodeParam; }
  // An ACode word with a number of at most 45 degrees (negative included).
  int isTaperACode() const { return isACode() && isTaperACodeText(m_Text); }
  // "Commentary", "GCode", "MCode", "ACode", "GCodeParam" or "".
  const wchar_t* GetKind() const;

  View m_Text;
  NCWordKind m_nKind = NCWordKind::kNone;
};

using CCNCParam = CNCWord<wchar_t>;
using CNCWordA = CNCWord<char>;
using CCNCParamList = CArray<CCNCParam, CCNCParam&>;

// The tokeniser: calls emit(begin, end, kind) for each word of the text
// [begin, end), one line (its line feed included), in order.
template <typename Char, typename Emit>
void TokenizeNCLine(const Char* begin, const Char* end, Emit&& emit);

// Appends the words of one line (its line feed included) in order; 1. The
// words view the line: it must outlive them (so no temporary line).
int ParseNCLine(CCNCParamList& words, const CString& line);
int ParseNCLine(CCNCParamList& words, CString&& line) = delete;
// The same on a range of a longer text (the program), without copying it.
int ParseNCLine(CCNCParamList& words, const wchar_t* begin, const wchar_t* end);

// The first GCode word whose text is exactly `text`; -1 when none.
INT_PTR FindGCodeWord(const CCNCParamList& words, std::wstring_view text);
// The queries on a list of `n` words of either text; the ones above on a
// word list call these.
template <typename Char>
INT_PTR FindGCodeWord(const CNCWord<Char>* words, INT_PTR n, std::basic_string_view<Char> text) {
  for (INT_PTR i = 0; i < n; ++i) {
    if (words[i].isGCode() && words[i].m_Text == text) return i;
  }
  return -1;
}
template <typename Char>
INT_PTR FirstTaperACodeIndex(const CNCWord<Char>* words, INT_PTR n) {
  for (INT_PTR i = 0; i < n; ++i) {
    if (words[i].isTaperACode()) return i;
  }
  return -1;
}
template <typename Char>
int AllGCodeParam(const CNCWord<Char>* words, INT_PTR n) {
  for (INT_PTR i = 0; i < n; ++i) {
    if (!words[i].isGCodeParam()) return 0;
  }
  return 1;
}
inline INT_PTR FindG40(const CCNCParamList& words) {
  constexpr std::wstring_view kG40 = L"G40";
  return FindGCodeWord(words, kG40);
}
INT_PTR FirstGCodeIndex(const CCNCParamList& words);
INT_PTR FirstTaperACodeIndex(const CCNCParamList& words);
// 1 when every word is a GCodeParam (also for no words).
int AllGCodeParam(const CCNCParamList& words);
// A word that begins with X Y Z U V I J or R.
template <typename Char>
bool IsNCCoordinateWord(std::basic_string_view<Char> text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case 'X': case 'Y': case 'Z': case 'U': case 'V': case 'I': case 'J': case 'R':
      return true;
    default:
      return false;
  }
}
// The indices, ascending, of the words that begin with X Y Z U V I J or R.
void CollectCoordinateIndices(const CCNCParamList& words, CArray<INT_PTR, INT_PTR>& indices);

// ---- the tokeniser -------------------------------------------------------------------------

namespace nctext_detail {
template <typename Char>
bool isDigit(Char c) { return c >= '0' && c <= '9'; }
template <typename Char>
bool isNumberChar(Char c) { return isDigit(c) || c == '.' || c == '-'; }
template <typename Char>
bool isAddressLetter(Char c) {
  switch (c) {
    case 'C': case 'E': case 'F': case 'H': case 'I': case 'J':
    case 'N': case 'U': case 'V': case 'X': case 'Y': case 'Z':
      return true;
    default:
      return false;
  }
}
}  // namespace nctext_detail

// Every rule looks at ASCII characters only, and any other character starts
// the rest-of-line word: a UTF-8 text is so cut at the same characters as
// its wide text.
template <typename Char, typename Emit>
void TokenizeNCLine(const Char* begin, const Char* end, Emit&& emit) {
  using namespace nctext_detail;
  const Char* p = begin;
  while (p < end) {
    const Char c = *p;
    if (c == '\n' || c == ' ') {
      ++p;
      continue;
    }
    // Each rule finds where its word ends (q) and its kind.
    const Char* q = p + 1;
    NCWordKind kind = NCWordKind::kNone;
    // The word of no kind: from p to the end of the line, trailing line
    // feeds left out (they are then dropped one by one).
    auto restOfLine = [&] {
      q = end;
      while (q > p && q[-1] == '\n') --q;
    };
    if (c == '(') {
      int depth = 1;
      for (; q < end; ++q) {
        if (*q == '(') ++depth;
        else if (*q == ')' && --depth == 0) break;
      }
      if (q < end) {
        ++q;
        kind = NCWordKind::kCommentary;
      } else {
        q = end;  // unclosed: the whole rest, line feed too
      }
    } else if (c == 'G' || c == 'M') {
      while (q < end && isDigit(*q)) ++q;
      kind = c == 'G' ? NCWordKind::kGCode : NCWordKind::kMCode;
    } else if (isAddressLetter(c)) {
      while (q < end && isNumberChar(*q)) ++q;
      kind = NCWordKind::kGCodeParam;
    } else if (c == 'A' || c == 'T') {
      while (q < end && isNumberChar(*q)) ++q;
      if (q > p + 1) kind = NCWordKind::kACode;
      else restOfLine();
    } else {
      restOfLine();
    }
    if (q == p) break;  // cannot happen: every rule takes p's character
    emit(p, q, kind);
    p = q;
  }
}
