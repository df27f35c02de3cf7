#pragma once
// File operations of the operating system, on Windows file names mapped by
// dv::mapPath. Each answers FALSE (or INVALID_FILE_ATTRIBUTES) on failure
// and sets GetLastError.
//
// - CopyFileW copies the bytes of a regular file (any other source, a
//   folder or a device such as /dev/zero, is ERROR_ACCESS_DENIED); with
//   failIfExists an existing target is an error (ERROR_FILE_EXISTS).
//   Copying a file onto itself is refused (ERROR_SHARING_VIOLATION) rather
//   than emptying it. The target is replaced as win/safefile.h does: a
//   failed copy (a full disk: ERROR_DISK_FULL) leaves it as it was and no
//   temporary file behind; a target that is not a regular file or has other
//   hard links is ERROR_ACCESS_DENIED, the user's break
//   ERROR_OPERATION_ABORTED.
// - MoveFileW refuses an existing target (ERROR_ALREADY_EXISTS); across
//   file systems a regular file is copied the same way, then the source
//   removed.
// - DeleteFileW removes files only (a folder: ERROR_ACCESS_DENIED).
// - GetFileAttributesW: FILE_ATTRIBUTE_DIRECTORY for a folder,
//   FILE_ATTRIBUTE_READONLY for a file its owner cannot write, else
//   FILE_ATTRIBUTE_NORMAL.

#include <string>

#include "win/wintypes.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

BOOL CopyFileW(LPCWSTR existingFile, LPCWSTR newFile, BOOL failIfExists);
BOOL MoveFileW(LPCWSTR existingFile, LPCWSTR newFile);
BOOL DeleteFileW(LPCWSTR fileName);
DWORD GetFileAttributesW(LPCWSTR fileName);
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);

namespace dv {
// The Windows error code of a C library errno value.
DWORD winErrorFromErrno(int err);
// The machine path of a Windows file name for a call that failed to map it:
// sets ERROR_PATH_NOT_FOUND and answers false.
bool mapPathOrFail(LPCWSTR windowsPath, std::string& out);
}  // namespace dv
