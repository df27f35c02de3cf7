#include "nctext.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/strutil.h"
#include "mfc/cfileexception.h"
#include "mfc/cfile.h"
#include "win/codepage.h"
#include "win/safefile.h"
#include "win/winpath.h"

int ReadTextFile(CString& text, const CString& path) {
  // The user names the program: it is opened as given, but only when it is
  // a regular file (CFile refuses a folder, a device or a pipe) of a size a
  // text may have (win/safefile.h).
  // Read in binary and translated here as text mode reads (CR LF becomes
  // LF, a Ctrl-Z byte ends the file): the same text, read in one request.
  CFileException error;
  CFile file;
  if (!file.Open(path, CFile::modeRead, &error)) {
    error.ReportError();
    return 0;
  }
  const ULONGLONG fileLength = file.GetLength();
  if (fileLength > dv::kMaxTextFileBytes) {
    CFileException(CFileException::genericException, ERROR_NOT_ENOUGH_MEMORY, path).ReportError();
    return 0;
  }
  const std::size_t length = static_cast<std::size_t>(fileLength);
  // Not cleared first: the read fills what the text uses.
  std::unique_ptr<char[]> buffer(new char[length > 0 ? length : 1]);
  char* bytes = buffer.get();
  std::size_t got = 0;
  while (got < length) {
    const UINT n = file.Read(bytes + got, static_cast<UINT>(length - got));
    if (n == 0) break;
    got += n;
  }
  file.Close();
  if (got == 0) return 1;
  // Translated in place: the text ends at a Ctrl-Z or at the first NUL,
  // and each CR before an LF goes (the runs between carriage returns are
  // moved whole).
  const char* all = bytes;
  std::size_t cut = got;
  for (const char end : {'\x1A', '\0'}) {
    if (const void* at = std::memchr(all, end, cut)) cut = static_cast<std::size_t>(static_cast<const char*>(at) - all);
  }
  std::size_t kept = 0;
  for (std::size_t from = 0; from < cut;) {
    const void* cr = std::memchr(all + from, '\r', cut - from);
    const std::size_t to = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - all) : cut;
    if (kept != from) std::memmove(bytes + kept, all + from, to - from);
    kept += to - from;
    if (to == cut) break;
    // A CR not followed by an LF (in the text read) stays.
    if (to + 1 >= cut || bytes[to + 1] != '\n') bytes[kept++] = '\r';
    from = to + 1;
  }
  if (kept == 0) return 1;
  // Converted a piece at a time through a small buffer onto the end of the
  // text, which has room for it all (a byte gives at most one character):
  // a program of millions of lines is written once, not cleared first and
  // not copied again. A piece ends after a line feed, which is never part
  // of a longer character in any code page.
  text.Preallocate(text.GetLength() + static_cast<int>(kept));
  constexpr std::size_t kPiece = 1 << 16;
  std::vector<wchar_t> wide;
  for (std::size_t from = 0; from < kept;) {
    std::size_t to = kept;
    if (kept - from > kPiece) {
      const void* lf = std::memchr(bytes + from + kPiece, '\n', kept - from - kPiece);
      if (lf) to = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) + 1;
    }
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes + from, static_cast<int>(to - from), nullptr, 0);
    if (wide.size() < static_cast<std::size_t>(n)) wide.resize(static_cast<std::size_t>(n));
    text.Append(wide.data(), MultiByteToWideChar(CP_ACP, 0, bytes + from, static_cast<int>(to - from), wide.data(), n));
    from = to;
  }
  return 1;
}

int WriteTextFile(const CString& text, const CString& path) {
  // The text as a C string, as a whole-string write takes it.
  const std::wstring_view all(text.GetString());
  std::wstring crlf;
  crlf.reserve(all.size() + all.size() / 16 + 1);
  for (wchar_t c : all) {
    if (c == L'\n') crlf.push_back(L'\r');
    crlf.push_back(c);
  }
  const std::optional<std::string> target = dv::mapPath(path.GetString());
  if (!target) {
    CFileException(CFileException::badPath, -1, path).ReportError();
    return 0;
  }
  dv::FileError error;
  if (!dv::replaceFile(*target, dv::toNarrow(crlf), error)) {
    // Creating a file fails for a missing name only when its folder is
    // missing: the framework calls that a bad path.
    const int cause = error.code == ENOENT ? CFileException::badPath : CFileException::CauseFromErrno(error.code);
    CFileException(cause, error.code, path).ReportError();
    return 0;
  }
  return 1;
}

int CountLines(const CString& text) {
  const wchar_t* p = text.GetString();
  const wchar_t* end = p + text.GetLength();
  int n = 0;
  while (p < end && (p = std::wmemchr(p, L'\n', static_cast<std::size_t>(end - p))) != nullptr) {
    ++n;
    ++p;
  }
  if (!text.IsEmpty() && text.str().back() != L'\n') ++n;
  return n;
}

int isTaperACodeText(std::wstring_view text) {
  return text.size() > 1 && dv::parseRealPrefix(text.substr(1)) <= kNCMaxTaperAngle;
}

int CCNCParam::isTaperACode() const { return isACode() && isTaperACodeText(m_Text); }

const wchar_t* CCNCParam::GetKind() const {
  switch (m_nKind) {
    case NCWordKind::kCommentary: return kNCCommentary;
    case NCWordKind::kGCode: return kNCGCode;
    case NCWordKind::kMCode: return kNCMCode;
    case NCWordKind::kACode: return kNCACode;
    case NCWordKind::kGCodeParam: return kNCGCodeParam;
    case NCWordKind::kNone: break;
  }
  return L"";
}

namespace {

bool ncTextIsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool ncTextIsNumberChar(wchar_t c) { return ncTextIsDigit(c) || c == L'.' || c == L'-'; }
bool ncTextIsAddressLetter(wchar_t c) {
  switch (c) {
    case L'C': case L'E': case L'F': case L'H': case L'I': case L'J':
    case L'N': case L'U': case L'V': case L'X': case L'Y': case L'Z':
      return true;
    default:
      return false;
  }
}

}  // namespace

int ParseNCLine(CCNCParamList& words, const CString& line) {
  const wchar_t* p = line.GetString();
  return ParseNCLine(words, p, p + line.GetLength());
}

int ParseNCLine(CCNCParamList& words, const wchar_t* begin, const wchar_t* end) {
  const wchar_t* p = begin;
  while (p < end) {
    const wchar_t c = *p;
    if (c == L'\n' || c == L' ') {
      ++p;
      continue;
    }
    // Each rule finds where its word ends (q) and its kind; a word is a view
    // of [p, q).
    const wchar_t* q = p + 1;
    NCWordKind kind = NCWordKind::kNone;
    // The word of no kind: from p to the end of the line, trailing line
    // feeds left out (they are then dropped one by one).
    auto restOfLine = [&] {
      q = end;
      while (q > p && q[-1] == L'\n') --q;
    };
    if (c == L'(') {
      int depth = 1;
      for (; q < end; ++q) {
        if (*q == L'(') ++depth;
        else if (*q == L')' && --depth == 0) break;
      }
      if (q < end) {
        ++q;
        kind = NCWordKind::kCommentary;
      } else {
        q = end;  // unclosed: the whole rest, line feed too
      }
    } else if (c == L'G' || c == L'M') {
      while (q < end && ncTextIsDigit(*q)) ++q;
      kind = c == L'G' ? NCWordKind::kGCode : NCWordKind::kMCode;
    } else if (ncTextIsAddressLetter(c)) {
      while (q < end && ncTextIsNumberChar(*q)) ++q;
      kind = NCWordKind::kGCodeParam;
    } else if (c == L'A' || c == L'T') {
      while (q < end && ncTextIsNumberChar(*q)) ++q;
      if (q > p + 1) kind = NCWordKind::kACode;
      else restOfLine();
    } else {
      restOfLine();
    }
    if (q == p) break;  // cannot happen: every rule takes p's character
    CCNCParam word(std::wstring_view(p, static_cast<std::size_t>(q - p)));
    word.m_nKind = kind;
    words.Add(word);
    p = q;
  }
  return 1;
}

INT_PTR FindGCodeWord(const CCNCParamList& words, std::wstring_view text) {
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    const std::wstring_view w = words[i].m_Text;
    // Compared here, a character at a time: words are a few characters.
    if (!words[i].isGCode() || w.size() != text.size()) continue;
    std::size_t k = 0;
    while (k < w.size() && w[k] == text[k]) ++k;
    if (k == w.size()) return i;
  }
  return -1;
}

INT_PTR FirstGCodeIndex(const CCNCParamList& words) {
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    if (words[i].isGCode()) return i;
  }
  return -1;
}

INT_PTR FirstTaperACodeIndex(const CCNCParamList& words) {
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    if (words[i].isTaperACode()) return i;
  }
  return -1;
}

int AllGCodeParam(const CCNCParamList& words) {
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    if (!words[i].isGCodeParam()) return 0;
  }
  return 1;
}

void CollectCoordinateIndices(const CCNCParamList& words, CArray<INT_PTR, INT_PTR>& indices) {
  indices.RemoveAll();
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    if (IsNCCoordinateWord(words[i].m_Text)) indices.Add(i);
  }
}
