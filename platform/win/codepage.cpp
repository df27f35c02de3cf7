#include "win/codepage.h"

#include <atomic>
#include <cwchar>

#include "base/strutil.h"

namespace {

std::atomic<UINT> gAnsiCodePage{CP_1252};

// Windows-1252 bytes 0x80-0x9F. The five undefined bytes keep their value.
constexpr wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

UINT resolve(UINT codePage) {
  if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP) return gAnsiCodePage.load();
  return codePage;
}

wchar_t cp1252ToWide(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) return kCp1252High[b - 0x80];
  return static_cast<wchar_t>(b);
}

// A single-byte code page's text, one character a byte, into `out` (room
// for bytes.size() characters): the code page chosen once, since whole NC
// programs of millions of lines come through here.
void singleByteToWide(std::string_view bytes, UINT cp, wchar_t* out) {
  if (cp == CP_1252) {
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = cp1252ToWide(static_cast<unsigned char>(bytes[i]));
  } else {
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
  }
}

// The byte of a character in Windows-1252, or -1 when it has none.
int wideToCp1252(wchar_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace

namespace dv {

bool isSupportedCodePage(UINT codePage) {
  const UINT cp = resolve(codePage);
  return cp == CP_1252 || cp == CP_LATIN1 || cp == CP_UTF8;
}

bool setAnsiCodePage(UINT codePage) {
  if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP) return false;
  if (!isSupportedCodePage(codePage)) return false;
  gAnsiCodePage.store(codePage);
  return true;
}

UINT ansiCodePage() { return gAnsiCodePage.load(); }

std::wstring toWide(std::string_view bytes, UINT codePage) {
  const UINT cp = resolve(codePage);
  if (cp == CP_UTF8) return fromUtf8(bytes);
  std::wstring out(bytes.size(), L'\0');
  singleByteToWide(bytes, cp, out.data());
  return out;
}

std::string toNarrow(std::wstring_view text, UINT codePage, bool* usedDefault) {
  const UINT cp = resolve(codePage);
  if (usedDefault) *usedDefault = false;
  if (cp == CP_UTF8) return toUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    int b = -1;
    if (cp == CP_1252) {
      b = wideToCp1252(c);
    } else if (static_cast<std::uint32_t>(c) <= 0xFF) {
      b = static_cast<int>(c);
    }
    if (b < 0) {
      b = '?';
      if (usedDefault) *usedDefault = true;
    }
    out.push_back(static_cast<char>(b));
  }
  return out;
}

}  // namespace dv

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
  if (!src || srcLen < -1 || dstLen < 0 || !dv::isSupportedCodePage(codePage) || (dstLen > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::size_t n = srcLen == -1 ? std::char_traits<char>::length(src) + 1 : static_cast<std::size_t>(srcLen);
  const UINT cp = resolve(codePage);
  if (cp != CP_UTF8) {
    // One character a byte: counted without converting, converted in place.
    if (n == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if (dstLen == 0) return static_cast<int>(n);
    if (n > static_cast<std::size_t>(dstLen)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    singleByteToWide(std::string_view(src, n), cp, dst);
    return static_cast<int>(n);
  }
  const std::wstring wide = dv::toWide(std::string_view(src, n), codePage);
  if (wide.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int needed = static_cast<int>(wide.size());
  if (dstLen == 0) return needed;
  if (needed > dstLen) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  wide.copy(dst, wide.size());
  return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (!src || srcLen < -1 || dstLen < 0 || !dv::isSupportedCodePage(codePage) || (dstLen > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::size_t n = srcLen == -1 ? std::wcslen(src) + 1 : static_cast<std::size_t>(srcLen);
  bool used = false;
  std::string bytes = dv::toNarrow(std::wstring_view(src, n), codePage, &used);
  if (used && defaultChar && *defaultChar && codePage != CP_UTF8) {
    // Put the caller's default character where the code page had none.
    const std::wstring_view text(src, n);
    for (std::size_t i = 0; i < text.size(); ++i) {
      bool one = false;
      dv::toNarrow(text.substr(i, 1), codePage, &one);
      if (one) bytes[i] = *defaultChar;
    }
  }
  if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
  if (bytes.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int needed = static_cast<int>(bytes.size());
  if (dstLen == 0) return needed;
  if (needed > dstLen) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  bytes.copy(dst, bytes.size());
  return needed;
}
