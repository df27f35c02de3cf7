#include "nctext.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/ads.h"
#include "base/strutil.h"
#include "mfc/cfileexception.h"
#include "mfc/cfile.h"
#include "win/codepage.h"
#include "win/safefile.h"
#include "win/winpath.h"

namespace {

// The file's bytes as the text-mode read gives them: CR LF read as LF, the
// text ending at a Ctrl-Z. False, the framework's box shown, for a file
// that cannot be read or is too long; false, the file and the line named on
// the command line, for a text holding a NUL byte (damage: no NC program
// holds one, and a line cut at it would lose the rest).
bool readTextBytes(std::string& bytes, const CString& path) {
  // The user names the program: it is opened as given, but only when it is
  // a regular file (CFile refuses a folder, a device or a pipe) of a size a
  // text may have (win/safefile.h).
  // Read in binary and translated here as text mode reads (CR LF becomes
  // LF, a Ctrl-Z byte ends the file): the same text, read in one request.
  CFileException error;
  CFile file;
  if (!file.Open(path, CFile::modeRead, &error)) {
    error.ReportError();
    return false;
  }
  const ULONGLONG fileLength = file.GetLength();
  if (fileLength > dv::kMaxTextFileBytes) {
    CFileException(CFileException::genericException, ERROR_NOT_ENOUGH_MEMORY, path).ReportError();
    return false;
  }
  const std::size_t length = static_cast<std::size_t>(fileLength);
  bytes.resize(length);
  std::size_t got = 0;
  while (got < length) {
    const UINT n = file.Read(bytes.data() + got, static_cast<UINT>(length - got));
    if (n == 0) break;
    got += n;
  }
  file.Close();
  // Translated in place: the text ends at a Ctrl-Z, and each CR before an
  // LF goes (the runs between carriage returns are moved whole).
  char* all = bytes.data();
  std::size_t cut = got;
  if (const void* at = std::memchr(all, '\x1A', cut)) cut = static_cast<std::size_t>(static_cast<const char*>(at) - all);
  if (const auto* nul = static_cast<const char*>(std::memchr(all, '\0', cut))) {
    const auto line = static_cast<std::size_t>(std::count(static_cast<const char*>(all), nul, '\n')) + 1;
    acutPrintf(L"%s", dv::nulByteMessage(path.str(), line).c_str());
    return false;
  }
  std::size_t kept = 0;
  for (std::size_t from = 0; from < cut;) {
    const void* cr = std::memchr(all + from, '\r', cut - from);
    const std::size_t to = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - all) : cut;
    if (kept != from) std::memmove(all + kept, all + from, to - from);
    kept += to - from;
    if (to == cut) break;
    // A CR not followed by an LF (in the text read) stays.
    if (to + 1 >= cut || all[to + 1] != '\n') all[kept++] = '\r';
    from = to + 1;
  }
  bytes.resize(kept);
  return true;
}

// Converts the bytes from the ANSI code page a piece at a time, handing each
// piece's characters to `take`: a program of millions of lines is never
// held whole in a second form. A piece ends after a line feed, which is
// never part of a longer character in any code page.
template <typename Take>
void convertInPieces(const std::string& bytes, Take take) {
  constexpr std::size_t kPiece = 1 << 16;
  const std::size_t size = bytes.size();
  const char* all = bytes.data();
  std::vector<wchar_t> wide;
  for (std::size_t from = 0; from < size;) {
    std::size_t to = size;
    if (size - from > kPiece) {
      const void* lf = std::memchr(all + from + kPiece, '\n', size - from - kPiece);
      if (lf) to = static_cast<std::size_t>(static_cast<const char*>(lf) - all) + 1;
    }
    const int n = MultiByteToWideChar(CP_ACP, 0, all + from, static_cast<int>(to - from), nullptr, 0);
    if (wide.size() < static_cast<std::size_t>(n)) wide.resize(static_cast<std::size_t>(n));
    const int made = MultiByteToWideChar(CP_ACP, 0, all + from, static_cast<int>(to - from), wide.data(), n);
    take(wide.data(), made);
    from = to;
  }
}

}  // namespace

int ReadTextFile(CString& text, const CString& path) {
  std::string bytes;
  if (!readTextBytes(bytes, path)) return 0;
  if (bytes.empty()) return 1;
  // Written once onto the end of the text, which has room for it all (a
  // byte gives at most one character): not cleared first, not copied again.
  text.Preallocate(text.GetLength() + static_cast<int>(bytes.size()));
  convertInPieces(bytes, [&](const wchar_t* chars, int n) { text.Append(chars, n); });
  return 1;
}

int ReadTextFileUtf8(std::string& text, const CString& path) {
  std::string bytes;
  if (!readTextBytes(bytes, path)) return 0;
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    text = std::move(bytes);  // ASCII is the same in every code page and in UTF-8
    return 1;
  }
  text.clear();
  text.reserve(bytes.size());
  convertInPieces(bytes, [&](const wchar_t* chars, int n) {
    text += dv::toUtf8(std::wstring_view(chars, static_cast<std::size_t>(n)));
  });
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

double NCRealPrefix(std::wstring_view text) { return dv::parseRealPrefix(text); }

// dv::parseRealPrefix on narrow text: the number it reads is the run of
// ASCII characters after the blanks, and no byte of a longer UTF-8
// character is ASCII.
double NCRealPrefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  std::size_t end = i;
  while (end < text.size() && text[end] > ' ' && static_cast<unsigned char>(text[end]) < 0x80) ++end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0.0;
  const auto r = std::from_chars(text.data() + i, text.data() + end, value, std::chars_format::general);
  if (r.ec != std::errc()) return 0.0;
  return negative ? -value : value;
}

int NCIntPrefix(std::string_view text) {
  // Digits alone, as in any G word, read here; anything else as _wtoi does.
  if (!text.empty() && text.size() <= 9) {
    int n = 0;
    bool digits = true;
    for (const char c : text) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      n = n * 10 + (c - '0');
    }
    if (digits) return n;
  }
  return dv::parseIntPrefix(dv::fromUtf8(text));
}

template <typename Char>
const wchar_t* CNCWord<Char>::GetKind() const {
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

template class CNCWord<wchar_t>;
template class CNCWord<char>;

int ParseNCLine(CCNCParamList& words, const CString& line) {
  const wchar_t* p = line.GetString();
  return ParseNCLine(words, p, p + line.GetLength());
}

int ParseNCLine(CCNCParamList& words, const wchar_t* begin, const wchar_t* end) {
  TokenizeNCLine(begin, end, [&](const wchar_t* p, const wchar_t* q, NCWordKind kind) {
    CCNCParam word(std::wstring_view(p, static_cast<std::size_t>(q - p)), kind);
    words.Add(word);
  });
  return 1;
}

INT_PTR FindGCodeWord(const CCNCParamList& words, std::wstring_view text) {
  return FindGCodeWord(words.GetData(), words.GetSize(), text);
}

INT_PTR FirstGCodeIndex(const CCNCParamList& words) {
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    if (words[i].isGCode()) return i;
  }
  return -1;
}

INT_PTR FirstTaperACodeIndex(const CCNCParamList& words) { return FirstTaperACodeIndex(words.GetData(), words.GetSize()); }

int AllGCodeParam(const CCNCParamList& words) { return AllGCodeParam(words.GetData(), words.GetSize()); }

void CollectCoordinateIndices(const CCNCParamList& words, CArray<INT_PTR, INT_PTR>& indices) {
  indices.RemoveAll();
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    if (IsNCCoordinateWord(words[i].m_Text)) indices.Add(i);
  }
}
