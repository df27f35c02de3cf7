#include "win/winenv.h"

#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <optional>
#include <string>

#include <unistd.h>  // environ

#include "base/strutil.h"

namespace {

std::mutex gEnvMutex;

// The name under which the variable is set: `name` itself, or the first
// variable whose name equals it ignoring case.
std::optional<std::string> storedName(const std::wstring& name) {
  const std::string exact = dv::toUtf8(name);
  if (std::getenv(exact.c_str())) return exact;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = entry.substr(0, eq);
    if (dv::equalsNoCase(dv::fromUtf8(key), name)) return key;
  }
  return std::nullopt;
}

bool validName(LPCWSTR name) { return name && *name && !std::wcschr(name, L'='); }

}  // namespace

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!validName(name)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::wstring value;
  {
    std::lock_guard<std::mutex> lock(gEnvMutex);
    const auto key = storedName(name);
    const char* raw = key ? std::getenv(key->c_str()) : nullptr;
    if (!raw) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    value = dv::fromUtf8(raw);
  }
  const auto length = static_cast<DWORD>(value.size());
  if (!buffer || length + 1 > size) {
    if (buffer && size > 0) buffer[0] = L'\0';
    return length + 1;
  }
  value.copy(buffer, value.size());
  buffer[length] = L'\0';
  SetLastError(ERROR_SUCCESS);
  return length;
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (!validName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(gEnvMutex);
  const std::string key = storedName(name).value_or(dv::toUtf8(name));
  const int rc = value ? ::setenv(key.c_str(), dv::toUtf8(value).c_str(), 1) : ::unsetenv(key.c_str());
  if (rc != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
