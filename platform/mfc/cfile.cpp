#include "mfc/cfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "win/crtfile.h"
#include "win/safefile.h"
#include "win/winfile.h"
#include "win/winpath.h"

namespace {

BOOL failOpen(CFileException* error, int cause, LONG osError, LPCTSTR fileName) {
  if (error) {
    error->m_cause = cause;
    error->m_lOsError = osError;
    error->m_strFileName = fileName;
  }
  return FALSE;
}

BOOL failErrno(CFileException* error, int err, LPCTSTR fileName) {
  return failOpen(error, CFileException::CauseFromErrno(err), static_cast<LONG>(dv::winErrorFromErrno(err)),
                  fileName);
}

// Whether the folder a path names its file in exists (a missing file in a
// missing folder is a bad path, not a missing file).
bool parentExists(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
  struct stat st;
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

CFile::~CFile() { Close(); }

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
  return openStream(fileName, openFlags, false, error);
}

BOOL CFile::openStream(LPCTSTR fileName, UINT openFlags, bool text, CFileException* error) {
  Close();
  const UINT access = openFlags & 0x3;
  if (access == 0x3) return failOpen(error, CFileException::genericException, ERROR_INVALID_PARAMETER, fileName);
  const auto path = fileName ? dv::mapPath(fileName) : std::nullopt;
  if (!path) return failOpen(error, CFileException::badPath, ERROR_PATH_NOT_FOUND, fileName);

  int flags = O_CLOEXEC;
  flags |= access == modeWrite ? O_WRONLY : (access == modeReadWrite ? O_RDWR : O_RDONLY);
  if (openFlags & modeCreate) flags |= O_CREAT | ((openFlags & modeNoTruncate) ? 0 : O_TRUNC);

  // A folder must not be opened (nor truncated): look before opening. A
  // file that is read must be a regular file (win/safefile.h), which a
  // FIFO or a device is not (accessDenied, as for a folder).
  struct stat st;
  if (::stat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return failErrno(error, EISDIR, fileName);
  int fd = -1;
  int err = 0;
  if (access == modeWrite) {
    fd = ::open(path->c_str(), flags, 0666);
    err = errno;
  } else {
    dv::FileError why;
    fd = dv::openRegularFile(*path, flags, why);
    err = why.code == EINVAL ? EACCES : why.code;
  }
  if (fd < 0) {
    if (err == ENOENT && !parentExists(*path)) {
      return failOpen(error, CFileException::badPath, ERROR_PATH_NOT_FOUND, fileName);
    }
    return failErrno(error, err, fileName);
  }

  const bool readable = access != modeWrite;
  const bool writable = access != modeRead;
  FILE* f = dv::streamFromFd(fd, readable, writable, text);
  if (!f) {
    err = errno;
    ::close(fd);
    return failErrno(error, err, fileName);
  }
  stream_ = f;
  fd_ = fd;
  canRead_ = readable;
  canWrite_ = writable;
  last_ = LastOp::kNone;
  path_ = fileName;
  m_hFile = static_cast<HANDLE>(f);
  if (error) error->m_cause = CFileException::none;
  return TRUE;
}

bool CFile::prepare(bool forWrite) {
  if (!stream_ || (forWrite ? !canWrite_ : !canRead_)) return false;
  const LastOp want = forWrite ? LastOp::kWrite : LastOp::kRead;
  if (last_ != LastOp::kNone && last_ != want) std::fseek(stream_, 0, SEEK_CUR);
  last_ = want;
  return true;
}

UINT CFile::Read(void* buffer, UINT count) {
  if (!buffer || count == 0 || !prepare(false)) return 0;
  return static_cast<UINT>(std::fread(buffer, 1, count, stream_));
}

void CFile::Write(const void* buffer, UINT count) {
  if (!buffer || count == 0 || !prepare(true)) return;
  std::fwrite(buffer, 1, count, stream_);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  if (!stream_) return 0;
  const int whence = from == end ? SEEK_END : (from == current ? SEEK_CUR : SEEK_SET);
  if (std::fseek(stream_, static_cast<long>(offset), whence) == 0) last_ = LastOp::kNone;
  return GetPosition();
}

ULONGLONG CFile::GetPosition() const {
  if (!stream_) return 0;
  const long at = std::ftell(stream_);
  return at < 0 ? 0 : static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetLength() const {
  if (!stream_) return 0;
  // Only written bytes need to reach the file; flushing a text stream that
  // holds input read ahead would move its position.
  if (last_ == LastOp::kWrite) std::fflush(stream_);
  struct stat st;
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<ULONGLONG>(st.st_size);
}

void CFile::Flush() {
  if (stream_ && last_ == LastOp::kWrite) std::fflush(stream_);
}

void CFile::Close() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  fd_ = -1;
  canRead_ = canWrite_ = false;
  last_ = LastOp::kNone;
  m_hFile = hFileNull;
}

CString CFile::GetFileName() const {
  const int slash = std::max(path_.ReverseFind(L'\\'), path_.ReverseFind(L'/'));
  return path_.Mid(slash + 1);
}
