#include "envreg.h"

#include <cstring>

#include "win/registry.h"

namespace {
constexpr const char* kEnvironmentKey = "SYSTEM\\ControlSet001\\Control\\Session Manager\\Environment";
}

bool WriteEnvRegValue(const char* name, const char* value) {
  if (value == nullptr) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEnvironmentKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return false;
  const DWORD size = static_cast<DWORD>(std::strlen(value) + 1);
  const LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

bool ReadEnvRegValue(const char* name, CStringA& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEnvironmentKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char buffer[256] = {};
  DWORD size = 255;
  DWORD type = REG_NONE;
  const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return false;
  buffer[size < 256 ? size : 255] = '\0';
  value = buffer;
  return true;
}
