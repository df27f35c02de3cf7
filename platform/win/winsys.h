#pragma once
// Time, the system version and the shell, as a headless host answers them.
//
// - Sleep(ms) is recorded (count and total) and returns at once, unless
//   dv::setRealSleep(true) asks for real sleeping. Either way the recorded
//   time counts towards GetTickCount, so a loop that waits for the tick
//   count with Sleep ends after the same number of turns.
// - GetTickCount: milliseconds since the platform started plus the time
//   recorded by Sleep calls that did not really sleep.
// - GetVersionExW answers a settable version (default: platform 2, 6.2,
//   build 9200); it refuses a structure whose size field is not set
//   (ERROR_INVALID_PARAMETER).
// - ShellExecuteW starts nothing: it records the call, writes the
//   transcript line "[shell] VERB FILE" and answers a settable value, by
//   default 42 (success is anything above 32).

#include <string>
#include <vector>

#include "win/wintypes.h"

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

void Sleep(DWORD milliseconds);
DWORD GetTickCount();
BOOL GetVersionExW(LPOSVERSIONINFOW info);
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show);

namespace dv {

void setRealSleep(bool real);
std::size_t sleepCount();
unsigned long long sleepTotalMs();
void resetSleepRecord();

struct OsVersion {
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  DWORD major = 6;
  DWORD minor = 2;
  DWORD build = 9200;
  std::wstring servicePack;
};
// The answer of GetVersionExW; `failing` makes the call fail instead.
void setOsVersion(const OsVersion& version, bool failing = false);
void resetOsVersion();

struct ShellExecuteRecord {
  HWND owner = nullptr;
  std::wstring verb, file, parameters, directory;
  int show = 0;
};
const std::vector<ShellExecuteRecord>& shellExecuteLog();
void clearShellExecuteLog();
// What ShellExecuteW answers (as the integer value of the HINSTANCE).
void setShellExecuteResult(INT_PTR result);

}  // namespace dv
