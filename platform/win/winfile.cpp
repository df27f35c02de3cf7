#include "win/winfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
    case EDQUOT: return ERROR_DISK_FULL;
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

// Copies the bytes of an open file descriptor into a new file at `to`
// (created or truncated).
bool copyBytes(int in, const std::string& to, mode_t mode) {
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (out < 0) return false;
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  const int saved = errno;
  if (::close(out) != 0 && ok) return false;
  errno = saved;
  return ok;
}

}  // namespace

BOOL CopyFileW(LPCWSTR existingFile, LPCWSTR newFile, BOOL failIfExists) {
  std::string from, to;
  if (!dv::mapPathOrFail(existingFile, from) || !dv::mapPathOrFail(newFile, to)) return FALSE;
  struct stat src;
  if (::stat(from.c_str(), &src) != 0) return failErrno();
  if (S_ISDIR(src.st_mode)) return fail(ERROR_ACCESS_DENIED);
  struct stat dst;
  if (::stat(to.c_str(), &dst) == 0) {
    if (failIfExists) return fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(dst.st_mode)) return fail(ERROR_ACCESS_DENIED);
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return fail(ERROR_SHARING_VIOLATION);
  }
  const int in = ::open(from.c_str(), O_RDONLY);
  if (in < 0) return failErrno();
  const bool ok = copyBytes(in, to, src.st_mode & 0777);
  const int saved = errno;
  ::close(in);
  if (!ok) return fail(dv::winErrorFromErrno(saved));
  return TRUE;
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
  if (errno != EXDEV || S_ISDIR(st.st_mode)) return failErrno();
  const int in = ::open(from.c_str(), O_RDONLY);
  if (in < 0) return failErrno();
  const bool ok = copyBytes(in, to, st.st_mode & 0777);
  const int saved = errno;
  ::close(in);
  if (!ok) {
    ::unlink(to.c_str());
    return fail(dv::winErrorFromErrno(saved));
  }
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
