#pragma once
// The registry: an in-memory store of keys and values that lives as long as
// the process. It never touches a real registry; tests and the host seed it
// (dv::regSet...) and read it back (dv::regGet...).
//
// - Key names ignore case; a sub-key path separates its keys with "\"
//   (empty components are skipped). Value names ignore case too; a null or
//   empty value name is the key's default value.
// - A handle opened without KEY_SET_VALUE cannot set values, and one opened
//   without KEY_QUERY_VALUE cannot read them (ERROR_ACCESS_DENIED). The
//   predefined roots allow everything and need no closing.
// - Values keep their type and bytes. The W functions read and write
//   strings (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) as WCHAR (wchar_t)
//   arrays; the A functions convert them to and from the ANSI code page.
//   A query whose buffer is too small answers ERROR_MORE_DATA and the size
//   needed, and writes nothing; a null buffer answers the size. Creating a
//   key needs KEY_CREATE_SUB_KEY on the handle it is made under.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/wintypes.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003)))

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegCloseKey(HKEY key);

namespace dv {
// Seeding and reading the store by path, as tests and the host do. The
// key path is created as needed.
void regSetString(HKEY root, std::wstring_view keyPath, std::wstring_view valueName, std::wstring_view value);
void regSetDword(HKEY root, std::wstring_view keyPath, std::wstring_view valueName, DWORD value);
std::optional<std::wstring> regGetString(HKEY root, std::wstring_view keyPath, std::wstring_view valueName);
std::optional<DWORD> regGetDword(HKEY root, std::wstring_view keyPath, std::wstring_view valueName);
// Empties the store and forgets open handles.
void regReset();
// Handles opened and not yet closed (a module should leave none).
std::size_t regOpenHandleCount();
}  // namespace dv
