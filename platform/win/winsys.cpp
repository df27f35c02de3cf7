#include "win/winsys.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "base/session.h"

namespace {

const auto gStart = std::chrono::steady_clock::now();
std::atomic<bool> gRealSleep{false};
std::atomic<std::size_t> gSleepCount{0};
std::atomic<unsigned long long> gSleepTotal{0};
std::atomic<unsigned long long> gVirtualMs{0};

struct VersionState {
  std::mutex mutex;
  dv::OsVersion version;
  bool failing = false;
};
VersionState& versionState() {
  static VersionState s;
  return s;
}

struct ShellState {
  std::mutex mutex;
  std::vector<dv::ShellExecuteRecord> log;
  INT_PTR result = 42;
};
ShellState& shellState() {
  static ShellState s;
  return s;
}

std::wstring text(LPCWSTR s) { return s ? std::wstring(s) : std::wstring(); }

}  // namespace

void Sleep(DWORD milliseconds) {
  ++gSleepCount;
  gSleepTotal += milliseconds;
  if (gRealSleep.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  } else {
    gVirtualMs += milliseconds;
    std::this_thread::yield();
  }
}

DWORD GetTickCount() {
  const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gStart);
  return static_cast<DWORD>(static_cast<unsigned long long>(real.count()) + gVirtualMs.load());
}

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  VersionState& s = versionState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.failing) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  info->dwMajorVersion = s.version.major;
  info->dwMinorVersion = s.version.minor;
  info->dwBuildNumber = s.version.build;
  info->dwPlatformId = s.version.platformId;
  const std::size_t n = std::min<std::size_t>(s.version.servicePack.size(), 127);
  s.version.servicePack.copy(info->szCSDVersion, n);
  info->szCSDVersion[n] = L'\0';
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
    ex->wServicePackMajor = ex->wServicePackMinor = ex->wSuiteMask = 0;
    ex->wProductType = 1;
    ex->wReserved = 0;
  }
  return TRUE;
}

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show) {
  ShellState& s = shellState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.log.push_back({owner, text(verb), text(file), text(parameters), text(directory), show});
  dv::transcriptWrite(L"\n[shell] " + text(verb) + L" " + text(file));
  return reinterpret_cast<HINSTANCE>(s.result);
}

namespace dv {

void setRealSleep(bool real) { gRealSleep = real; }
std::size_t sleepCount() { return gSleepCount.load(); }
unsigned long long sleepTotalMs() { return gSleepTotal.load(); }
void resetSleepRecord() {
  gSleepCount = 0;
  gSleepTotal = 0;
}

void setOsVersion(const OsVersion& version, bool failing) {
  VersionState& s = versionState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.version = version;
  s.failing = failing;
}

void resetOsVersion() { setOsVersion(OsVersion{}, false); }

const std::vector<ShellExecuteRecord>& shellExecuteLog() { return shellState().log; }

void clearShellExecuteLog() {
  ShellState& s = shellState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.log.clear();
  s.result = 42;
}

void setShellExecuteResult(INT_PTR result) {
  ShellState& s = shellState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.result = result;
}

}  // namespace dv
