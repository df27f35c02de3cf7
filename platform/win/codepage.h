#pragma once
// Conversions between 8-bit text and wide strings.
//
// CP_ACP, the code page that 8-bit files and narrow strings use, is settable
// and defaults to Windows-1252. In Windows-1252 the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same value, so every byte 0x00-0xFF converts to a wide
// character and back to the same byte. Other code pages: 28591 (Latin-1,
// byte = character) and CP_UTF8. CP_OEMCP and CP_THREAD_ACP mean CP_ACP.
//
// Narrowing a character the code page cannot hold gives the default
// character ('?' unless the caller passes one) and sets *usedDefaultChar.

#include <string>
#include <string_view>

#include "win/wintypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_1252 = 1252;
constexpr UINT CP_LATIN1 = 28591;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

// srcLen -1 converts up to and including the terminating NUL. dstLen 0 asks
// for the size needed. Answers the number of characters (bytes) written or
// needed, 0 on failure with ERROR_INSUFFICIENT_BUFFER or
// ERROR_INVALID_PARAMETER.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);

namespace dv {
// The code page CP_ACP stands for. Setting answers false (and changes
// nothing) for a code page this platform cannot convert.
bool setAnsiCodePage(UINT codePage);
UINT ansiCodePage();
bool isSupportedCodePage(UINT codePage);

// Whole-string conversions in a code page (CP_ACP by default).
std::wstring toWide(std::string_view bytes, UINT codePage = CP_ACP);
std::string toNarrow(std::wstring_view text, UINT codePage = CP_ACP, bool* usedDefault = nullptr);
}  // namespace dv
