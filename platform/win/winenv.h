#pragma once
// Environment variables of the real process environment, with Windows'
// rules: names ignore case, and a value is read into a caller's buffer.
//
// GetEnvironmentVariableW(name, buffer, size):
// - not set: 0, ERROR_ENVVAR_NOT_FOUND;
// - fits (length + 1 <= size): copies it with its NUL, answers its length;
// - does not fit: answers the size needed (length + 1) and writes an empty
//   string into the buffer (when it has room for one), so that a caller who
//   ignores the answer reads "" and never a cut value.
// SetEnvironmentVariableW(name, nullptr) removes the variable. A name that
// is empty or holds "=" is refused (ERROR_INVALID_PARAMETER). Setting a
// name that exists in another case changes that variable.
// Names and values are stored in UTF-8.

#include "win/wintypes.h"

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
