#include "nctext.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/strutil.h"
#include "mfc/cfileexception.h"
#include "mfc/cfile.h"
#include "win/codepage.h"
#include "win/winpath.h"

int ReadTextFile(CString& text, const CString& path) {
  // The user names the program: it is opened as given, but only when it is
  // a regular file (a folder, a device or a pipe is refused up front).
  CFileException error;
  const std::optional<std::string> mapped = dv::mapPath(path.GetString());
  std::error_code ec;
  if (mapped && std::filesystem::exists(*mapped, ec) && !std::filesystem::is_regular_file(*mapped, ec)) {
    CFileException(CFileException::accessDenied, -1, path).ReportError();
    return 0;
  }
  // Read in binary and translated here as text mode reads (CR LF becomes
  // LF, a Ctrl-Z byte ends the file): the same text, read in one request.
  CFile file;
  if (!file.Open(path, CFile::modeRead, &error)) {
    error.ReportError();
    return 0;
  }
  const ULONGLONG length = file.GetLength();
  std::vector<char> raw(static_cast<std::size_t>(length));
  std::size_t got = 0;
  while (got < raw.size()) {
    const UINT n = file.Read(raw.data() + got, static_cast<UINT>(raw.size() - got));
    if (n == 0) break;
    got += n;
  }
  file.Close();
  raw.resize(got);
  std::vector<char> bytes;
  bytes.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\x1A') break;
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    bytes.push_back(c);
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') {
      bytes.resize(i);
      break;
    }
  }
  if (bytes.empty()) return 1;
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  text += CString(wide);
  return 1;
}

int CountLines(const CString& text) {
  int n = 0;
  for (wchar_t c : text.str()) n += c == L'\n' ? 1 : 0;
  if (!text.IsEmpty() && text.str().back() != L'\n') ++n;
  return n;
}

int isTaperACodeText(const CString& text) {
  return text.GetLength() > 1 && _wtof(text.GetString() + 1) <= kNCMaxTaperAngle;
}

int CCNCParam::isTaperACode() const { return isACode() && isTaperACodeText(m_strText); }

namespace {

// The words of a usual NC line (a G word and two or three coordinates),
// room made for at once: no more, since a program keeps every line's words.
constexpr INT_PTR kTypicalWords = 4;

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool isNumberChar(wchar_t c) { return isDigit(c) || c == L'.' || c == L'-'; }
bool isAddressLetter(wchar_t c) {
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
  words.SetSize(words.GetSize(), kTypicalWords);  // room for a usual line at once
  // The word of no kind: from p to the end of the line, trailing line feeds
  // left out (they are then dropped one by one).
  auto restOfLine = [&](CCNCParam& word) {
    const wchar_t* e = end;
    while (e > p && e[-1] == L'\n') --e;
    word.m_strText = CString(p, static_cast<int>(e - p));
  };
  while (p < end) {
    const wchar_t c = *p;
    if (c == L'\n' || c == L' ') {
      ++p;
      continue;
    }
    CCNCParam word;
    if (c == L'(') {
      int depth = 1;
      const wchar_t* q = p + 1;
      for (; q < end; ++q) {
        if (*q == L'(') ++depth;
        else if (*q == L')' && --depth == 0) break;
      }
      if (q < end) {
        word.m_strText = CString(p, static_cast<int>(q + 1 - p));
        word.setCommentary();
      } else {
        word.m_strText = CString(p, static_cast<int>(end - p));  // unclosed: the whole rest, line feed too
      }
    } else if (c == L'G' || c == L'M') {
      const wchar_t* q = p + 1;
      while (q < end && isDigit(*q)) ++q;
      word.m_strText = CString(p, static_cast<int>(q - p));
      if (c == L'G') word.setGCode();
      else word.setMCode();
    } else if (c == L'A' || c == L'T' || isAddressLetter(c)) {
      const wchar_t* q = p + 1;
      while (q < end && isNumberChar(*q)) ++q;
      if (isAddressLetter(c)) {
        word.m_strText = CString(p, static_cast<int>(q - p));
        word.setGCodeParam();
      } else if (q > p + 1) {
        word.m_strText = CString(p, static_cast<int>(q - p));
        word.setACode();
      } else {
        restOfLine(word);
      }
    } else {
      restOfLine(word);
    }
    if (word.m_strText.IsEmpty()) break;  // cannot happen: every rule takes p's character
    p += word.m_strText.GetLength();
    words.SetSize(words.GetSize() + 1);
    std::swap(words[words.GetSize() - 1], word);
  }
  return 1;
}

INT_PTR FindGCodeWord(const CCNCParamList& words, const CString& text) {
  for (INT_PTR i = 0; i < words.GetSize(); ++i) {
    if (words[i].isGCode() && words[i].m_strText == text) return i;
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
    const CString& t = words[i].m_strText;
    if (t.IsEmpty()) continue;
    switch (t[0]) {
      case L'X': case L'Y': case L'Z': case L'U': case L'V': case L'I': case L'J': case L'R':
        indices.Add(i);
        break;
      default:
        break;
    }
  }
}
