#include "win/safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/userbreak.h"

namespace dv {

namespace {

// Symbolic links followed to the target before giving up (the system's own
// limit for a path).
constexpr int kMaxLinkHops = 40;
// Attempts at a temporary name that no other file has.
constexpr int kTempNameAttempts = 100;
// Bytes of the target's name kept in the temporary name, so that it stays
// within the system's 255 bytes with its prefix and suffix.
constexpr std::size_t kTempNameStemBytes = 200;
// Bytes written between two looks at the user's break.
constexpr std::size_t kWriteChunk = 1 << 20;
// Room added at a time to a file read whole that grew while it was read.
constexpr std::size_t kReadGrowth = 1 << 20;

// ---- temporary files in progress, for a signal handler ----------------------------
// A slot is free (0), being filled (1) or names a temporary file (2).
constexpr int kPendingSlots = 32;
struct PendingSlot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};
PendingSlot g_pending[kPendingSlots];
static_assert(std::atomic<int>::is_always_lock_free);

int listPending(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kPendingSlots; ++i) {
    int expected = 0;
    if (!g_pending[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(g_pending[i].path, path.c_str(), path.size() + 1);
    g_pending[i].state.store(2, std::memory_order_release);
    return i;
  }
  return -1;  // every slot taken: the file is still removed on any failure
}

void unlistPending(int slot) {
  if (slot >= 0) g_pending[slot].state.store(0, std::memory_order_release);
}

// ---- paths --------------------------------------------------------------------------
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* notRegularText(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISFIFO(mode)) return "it is a FIFO (named pipe), not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

int notRegularCode(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

// Whether `name` is the name of a temporary file of a replacement
// (".NAME.PID-N.dorvane-tmp").
bool isTempFileName(std::string_view name) {
  const std::string_view suffix = kTempFileSuffix;
  if (name.size() <= suffix.size() + 1 || name[0] != '.' || !name.ends_with(suffix)) return false;
  name.remove_suffix(suffix.size());
  const std::size_t dot = name.rfind('.');
  const std::size_t dash = name.rfind('-');
  if (dot == std::string_view::npos || dot == 0 || dash == std::string_view::npos || dash < dot + 2 ||
      dash + 1 == name.size())
    return false;
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(name.substr(dot + 1, dash - dot - 1)) && digits(name.substr(dash + 1));
}

// A lock on a whole open file, held by the open file itself (an open file
// description lock): it conflicts with a lock through any other open of
// the file, in this process too, and goes when the last descriptor of that
// open is closed, however the process ends.
enum class Lock { kTaken, kHeldElsewhere, kUnavailable };
Lock lockWholeFile(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return Lock::kTaken;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EACCES ? Lock::kHeldElsewhere : Lock::kUnavailable;
  }
}

// Whether the open file `fd` is still the one `path` names.
bool stillNamedBy(int fd, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// Removes the temporary files in `folder` that no replacement is writing
// any more (a save that was killed). A replacement holds a write lock on
// its temporary file from just after making it until it is renamed or
// removed (FileReplacement::begin), so a file whose lock can be taken is
// provably abandoned, whichever process, PID namespace or machine made it.
// A file that is locked, that this process may not read, or whose file
// system has no locks, is left: the number in its name cannot tell (a
// process of another PID namespace or machine is unknown here, or another
// process has its number).
void removeStaleTempFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!isTempFileName(entry->d_name)) continue;
    const std::string path = folder + "/" + entry->d_name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // Removed under the lock, and only while the name is still this file's.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lockWholeFile(fd, F_RDLCK) == Lock::kTaken &&
        stillNamedBy(fd, path))
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

bool setError(FileError& error, int code, std::string text) {
  error.code = code;
  error.text = std::move(text);
  return false;
}

int openFailed(FileError& error, int code, std::string text) {
  setError(error, code, std::move(text));
  return -1;
}

}  // namespace

int openRegularFile(const std::string& path, int flags, FileError& error) {
  if (path.empty()) return openFailed(error, ENOENT, "the file name is empty");
  // Looked at before the open, so that no device is ever opened; and again
  // on the open file, which a rename may have put there in between (a FIFO
  // opens at once without O_NONBLOCK's wait for a writer).
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return openFailed(error, notRegularCode(st.st_mode), notRegularText(st.st_mode));
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    const int e = errno;
    return openFailed(error, e, e == EISDIR ? notRegularText(S_IFDIR) : std::strerror(e));
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = errno;
    ::close(fd);
    if (S_ISREG(st.st_mode)) return openFailed(error, e, std::strerror(e));
    return openFailed(error, notRegularCode(st.st_mode), notRegularText(st.st_mode));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::wstring nulByteMessage(std::wstring_view file, std::size_t line) {
  return L"\n" + std::wstring(file) + L" holds a NUL byte in line " + std::to_wstring(line) + L": the file is not read.";
}

bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes, FileError& error) {
  const int fd = openRegularFile(path, O_RDONLY, error);
  if (fd < 0) return false;
  const std::string tooLarge = "it is larger than " + std::to_string(maxBytes) + " bytes";
  struct stat st {};
  if (::fstat(fd, &st) != 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return setError(error, EFBIG, tooLarge);
  }
  std::string out(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  for (;;) {
    // One byte more than the file held, to see whether it grew.
    if (got == out.size()) {
      if (out.size() > maxBytes) {
        ::close(fd);
        return setError(error, EFBIG, tooLarge);
      }
      out.resize(out.size() + std::min<std::size_t>(kReadGrowth, maxBytes - out.size() + 1));
    }
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return setError(error, e, std::strerror(e));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  bytes = std::move(out);
  return true;
}

FileReplacement::~FileReplacement() { abandon(); }

bool FileReplacement::fail(FileError& error, int code, std::string text) {
  abandon();
  return setError(error, code, std::move(text));
}

bool FileReplacement::begin(const std::string& path, FileError& error) {
  abandon();
  if (path.empty()) return fail(error, ENOENT, "the file name is empty");
  // The file the path names, through its symbolic links.
  std::string p = path;
  struct stat st {};
  for (int hops = 0;; ++hops) {
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return fail(error, errno, std::strerror(errno));
      existed_ = false;
      break;
    }
    if (!S_ISLNK(st.st_mode)) {
      existed_ = true;
      break;
    }
    if (hops >= kMaxLinkHops) return fail(error, ELOOP, std::strerror(ELOOP));
    std::vector<char> link(static_cast<std::size_t>(std::max<off_t>(st.st_size, PATH_MAX)) + 1);
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size() - 1);
    if (n < 0) return fail(error, errno, std::strerror(errno));
    const std::string to(link.data(), static_cast<std::size_t>(n));
    p = !to.empty() && to[0] == '/' ? to : folderOf(p) + "/" + to;
  }
  if (existed_) {
    if (!S_ISREG(st.st_mode)) return fail(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, notRegularText(st.st_mode));
    if (st.st_nlink > 1)
      return fail(error, EMLINK,
                  "it has " + std::to_string(st.st_nlink) +
                      " names (hard links), which a replacement would part from the new contents");
    // A read-only file stays as it is, although a rename in its folder could
    // replace it: its owner (or whoever set its mode) meant it to.
    if (!(st.st_mode & S_IWUSR) ||
        (::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS)))
      return fail(error, EACCES, "it is read-only");
    oldMode_ = st.st_mode & 07777;
    oldUid_ = st.st_uid;
    oldGid_ = st.st_gid;
  }
  target_ = p;
  removeStaleTempFiles(folderOf(p));

  static std::atomic<unsigned> counter{0};
  const std::string stem = "." + nameOf(p).substr(0, kTempNameStemBytes) + "." + std::to_string(::getpid()) + "-";
  int e = EEXIST;
  for (int attempt = 0; attempt < kTempNameAttempts && fd_ < 0; ++attempt) {
    temp_ = folderOf(p) + "/" + stem + std::to_string(++counter) + kTempFileSuffix;
    // Private until committed; a new file gets the usual mode (umask applied).
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, existed_ ? 0600 : 0666);
    if (fd_ < 0) {
      e = errno;
      if (e != EEXIST) break;
      continue;
    }
    // The lock that tells a save in progress from an abandoned one
    // (removeStaleTempFiles). Another save's clean-up may have found the
    // file unlocked in the moment before: then it holds the lock, or has
    // removed the file already, and a new name is taken. Where the file
    // system has no locks the file goes without one (nothing is removed
    // there either).
    const Lock lock = lockWholeFile(fd_, F_WRLCK);
    if (lock == Lock::kHeldElsewhere || (lock == Lock::kTaken && !stillNamedBy(fd_, temp_))) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  if (fd_ < 0) {
    temp_.clear();
    return fail(error, e, std::strerror(e));
  }
  slot_ = listPending(temp_);
  return true;
}

bool FileReplacement::write(const void* data, std::size_t size, FileError& error) {
  if (fd_ < 0) return fail(error, EBADF, std::strerror(EBADF));
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    if (breakRequested()) return fail(error, ECANCELED, "cancelled");
    const ssize_t n = ::write(fd_, p + done, std::min(size - done, kWriteChunk));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(error, n < 0 ? errno : EIO, std::strerror(n < 0 ? errno : EIO));
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool FileReplacement::commit(FileError& error) {
  if (fd_ < 0) return fail(error, EBADF, std::strerror(EBADF));
  if (::fsync(fd_) != 0) return fail(error, errno, std::strerror(errno));
  if (existed_) {
    // The owner where the process may set it (the group at least), then the
    // mode, which a change of owner may have cleared bits of.
    bool ownerKept = ::fchown(fd_, oldUid_, oldGid_) == 0;
    if (!ownerKept) (void)!::fchown(fd_, static_cast<uid_t>(-1), oldGid_);
    const mode_t mode = ownerKept ? oldMode_ : oldMode_ & ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (::fchmod(fd_, mode) != 0) return fail(error, errno, std::strerror(errno));
  }
  if (breakRequested()) return fail(error, ECANCELED, "cancelled");
  // The target may have changed kind since begin; never rename over
  // anything but a regular file.
  struct stat st {};
  if (::lstat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return fail(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, notRegularText(st.st_mode));
  // Renamed while still open, so that its lock holds until it has its
  // place; its data is on disk already (fsync above), so the close can
  // lose nothing.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(error, errno, std::strerror(errno));
  ::close(fd_);
  fd_ = -1;
  unlistPending(slot_);
  slot_ = -1;
  temp_.clear();
  // The rename itself on disk.
  const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return true;
}

void FileReplacement::abandon() noexcept {
  // Removed before it is closed, so under its lock.
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  unlistPending(slot_);
  slot_ = -1;
}

bool replaceFile(const std::string& path, std::string_view bytes, FileError& error) {
  FileReplacement r;
  return r.begin(path, error) && r.write(bytes.data(), bytes.size(), error) && r.commit(error);
}

void removePendingTempFiles() noexcept {
  for (PendingSlot& slot : g_pending)
    if (slot.state.load(std::memory_order_acquire) == 2) ::unlink(slot.path);
}

}  // namespace dv
