#include "win/crtfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "win/safefile.h"
#include "win/winpath.h"

namespace {

// State of a text-mode stream: raw bytes read ahead from the descriptor,
// and whether a Ctrl-Z has ended the input.
struct TextFile {
  int fd = -1;
  char raw[4096];
  std::size_t rawPos = 0;
  std::size_t rawLen = 0;
  bool ctrlZ = false;

  // The next raw byte without taking it; -1 at the end, -2 on an error.
  int peek() {
    if (rawPos == rawLen) {
      ssize_t n;
      do {
        n = ::read(fd, raw, sizeof raw);
      } while (n < 0 && errno == EINTR);
      if (n < 0) return -2;
      rawPos = 0;
      rawLen = static_cast<std::size_t>(n);
      if (n == 0) return -1;
    }
    return static_cast<unsigned char>(raw[rawPos]);
  }
  // Puts the descriptor back at the first byte not yet taken.
  bool dropReadAhead() {
    if (rawPos < rawLen) {
      if (::lseek(fd, -static_cast<off_t>(rawLen - rawPos), SEEK_CUR) < 0) return false;
    }
    rawPos = rawLen = 0;
    return true;
  }
};

ssize_t textRead(void* cookie, char* buf, std::size_t size) {
  auto* tf = static_cast<TextFile*>(cookie);
  std::size_t out = 0;
  while (out < size && !tf->ctrlZ) {
    const int c = tf->peek();
    if (c == -2 && out == 0) return -1;
    if (c < 0) break;
    ++tf->rawPos;
    if (c == 0x1A) {
      tf->ctrlZ = true;
      break;
    }
    if (c == '\r' && tf->peek() == '\n') {
      ++tf->rawPos;
      buf[out++] = '\n';
      continue;
    }
    buf[out++] = static_cast<char>(c);
  }
  return static_cast<ssize_t>(out);
}

ssize_t textWrite(void* cookie, const char* buf, std::size_t size) {
  auto* tf = static_cast<TextFile*>(cookie);
  if (!tf->dropReadAhead()) return -1;
  std::vector<char> out;
  out.reserve(size + size / 8 + 1);
  for (std::size_t i = 0; i < size; ++i) {
    if (buf[i] == '\n') out.push_back('\r');
    out.push_back(buf[i]);
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::write(tf->fd, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

int textSeek(void* cookie, off64_t* pos, int whence) {
  auto* tf = static_cast<TextFile*>(cookie);
  if (!tf->dropReadAhead()) return -1;
  const off_t at = ::lseek(tf->fd, static_cast<off_t>(*pos), whence);
  if (at < 0) return -1;
  tf->ctrlZ = false;
  *pos = at;
  return 0;
}

int textClose(void* cookie) {
  auto* tf = static_cast<TextFile*>(cookie);
  const int rc = ::close(tf->fd);
  delete tf;
  return rc;
}

}  // namespace

namespace dv {

FILE* streamFromFd(int fd, bool readable, bool writable, bool text) {
  const char* mode = readable && writable ? "r+" : (writable ? "w" : "r");
  if (!text) return ::fdopen(fd, mode);
  auto* tf = new TextFile;
  tf->fd = fd;
  cookie_io_functions_t io{textRead, textWrite, textSeek, textClose};
  FILE* f = ::fopencookie(tf, mode, io);
  if (!f) {
    delete tf;
    return nullptr;
  }
  // The stream keeps no buffer of its own (TextFile buffers the raw bytes):
  // the C library counts positions in the bytes it was handed, which in
  // text mode are not the bytes of the file.
  std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

}  // namespace dv

FILE* _wfopen(const wchar_t* fileName, const wchar_t* mode) {
  if (!fileName || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  int flags = 0;
  bool readable = false, writable = false, text = true;
  switch (mode[0]) {
    case L'r': readable = true; break;
    case L'w': writable = true; flags = O_CREAT | O_TRUNC; break;
    case L'a': writable = true; flags = O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  for (const wchar_t* m = mode + 1; *m; ++m) {
    if (*m == L'+') {
      readable = writable = true;
    } else if (*m == L'b') {
      text = false;
    } else if (*m == L't') {
      text = true;
    } else {
      errno = EINVAL;
      return nullptr;
    }
  }
  flags |= readable && writable ? O_RDWR : (writable ? O_WRONLY : O_RDONLY);
  const auto path = dv::mapPath(fileName);
  if (!path) {
    errno = ENOENT;
    return nullptr;
  }
  // A stream that reads takes a regular file only (win/safefile.h); a
  // folder, a FIFO or a device is EACCES.
  int fd = -1;
  if (readable) {
    dv::FileError why;
    fd = dv::openRegularFile(*path, flags, why);
    if (fd < 0) {
      errno = why.code == EINVAL || why.code == EISDIR ? EACCES : why.code;
      return nullptr;
    }
  } else {
    fd = ::open(path->c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      errno = EACCES;
      return nullptr;
    }
  }
  FILE* f = dv::streamFromFd(fd, readable, writable, text);
  if (!f) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return f;
}

int _wremove(const wchar_t* fileName) {
  const auto path = fileName ? dv::mapPath(fileName) : std::nullopt;
  if (!path) {
    errno = ENOENT;
    return -1;
  }
  struct stat st;
  if (::lstat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EACCES;
    return -1;
  }
  return ::unlink(path->c_str());
}
