#include "win/winfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "win/safefile.h"
#include "win/winpath.h"

namespace dv {

DWORD winErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ETXTBSY:
    case EBUSY: return ERROR_SHARING_VIOLATION;
    default: return ERROR_INVALID_FUNCTION;
  }
}

bool mapPathOrFail(LPCWSTR windowsPath, std::string& out) {
  auto mapped = windowsPath ? mapPath(windowsPath) : std::nullopt;
  if (!mapped) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  out = std::move(*mapped);
  return true;
}

}  // namespace dv

namespace {

BOOL fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}
BOOL failErrno() { return fail(dv::winErrorFromErrno(errno)); }

// The Windows error of a replacement that failed.
DWORD winErrorOf(const dv::FileError& e) {
  switch (e.code) {
    case EINVAL:  // not a regular file
    case EMLINK:  // a file with other names
      return ERROR_ACCESS_DENIED;
    case ECANCELED:
      return ERROR_OPERATION_ABORTED;
    default:
      return dv::winErrorFromErrno(e.code);
  }
}

// Copies the bytes of an open file descriptor to `to` through a temporary
// file beside it (win/safefile.h): `to` is replaced whole or not at all.
BOOL copyBytes(int in, const std::string& to) {
  dv::FileReplacement out;
  dv::FileError error;
  if (!out.begin(to, error)) return fail(winErrorOf(error));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return failErrno();  // the replacement is abandoned
    }
    if (!out.write(buf, static_cast<std::size_t>(n), error)) return fail(winErrorOf(error));
  }
  if (!out.commit(error)) return fail(winErrorOf(error));
  return TRUE;
}

}  // namespace

BOOL CopyFileW(LPCWSTR existingFile, LPCWSTR newFile, BOOL failIfExists) {
  std::string from, to;
  if (!dv::mapPathOrFail(existingFile, from) || !dv::mapPathOrFail(newFile, to)) return FALSE;
  // Only a regular file is copied: a folder has no bytes to copy, and a
  // device such as /dev/zero or a FIFO would never end.
  dv::FileError why;
  const int in = dv::openRegularFile(from, O_RDONLY, why);
  if (in < 0) return fail(why.code == EINVAL ? ERROR_ACCESS_DENIED : dv::winErrorFromErrno(why.code));
  struct stat src;
  if (::fstat(in, &src) != 0) {
    const BOOL r = failErrno();
    ::close(in);
    return r;
  }
  BOOL ok = TRUE;
  struct stat dst;
  if (::stat(to.c_str(), &dst) == 0) {
    if (failIfExists) ok = fail(ERROR_FILE_EXISTS);
    else if (S_ISDIR(dst.st_mode)) ok = fail(ERROR_ACCESS_DENIED);
    else if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) ok = fail(ERROR_SHARING_VIOLATION);
  }
  if (ok) ok = copyBytes(in, to);
  ::close(in);
  return ok;
}

BOOL MoveFileW(LPCWSTR existingFile, LPCWSTR newFile) {
  std::string from, to;
  if (!dv::mapPathOrFail(existingFile, from) || !dv::mapPathOrFail(newFile, to)) return FALSE;
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return failErrno();
  struct stat dst;
  if (::lstat(to.c_str(), &dst) == 0) {
    // Only a change of case of the same entry may "overwrite" itself.
    if (!(dst.st_dev == st.st_dev && dst.st_ino == st.st_ino)) return fail(ERROR_ALREADY_EXISTS);
  }
  if (::rename(from.c_str(), to.c_str()) == 0) return TRUE;
  if (errno != EXDEV || !S_ISREG(st.st_mode)) return failErrno();
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failErrno();
  const BOOL ok = copyBytes(in, to);
  ::close(in);
  if (!ok) return FALSE;
  if (::unlink(from.c_str()) != 0) return failErrno();
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
  std::string path;
  if (!dv::mapPathOrFail(fileName, path)) return FALSE;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return failErrno();
  if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
  if (::unlink(path.c_str()) != 0) return failErrno();
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  std::string path;
  if (!dv::mapPathOrFail(fileName, path)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    SetLastError(dv::winErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) return FILE_ATTRIBUTE_READONLY;
  return FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
  std::string path;
  if (!dv::mapPathOrFail(pathName, path)) return FALSE;
  if (::mkdir(path.c_str(), 0777) != 0) {
    return fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : dv::winErrorFromErrno(errno));
  }
  return TRUE;
}
