#pragma once
// Reading and replacing files named by a path: every reader opens its file
// through openRegularFile (or reads it whole through readRegularFile), and
// every writer of a whole file replaces it here (the drawing save, file
// copies, the modules' text files).
//
// Reading: only a regular file is read. A folder, a FIFO, a device or a
// socket is refused before a byte is read (a FIFO would wait for a writer
// for ever, /dev/zero would never end), and a file read whole is refused
// when it is larger than its reader's limit, so that no reader fills the
// memory.
//
// Replacing:
// The new contents go into a temporary file in the target's own folder,
// named ".NAME.PID-N.dorvane-tmp" (so that whoever finds one left by a
// killed process sees what it is), and a rename puts it in the target's
// place once it is complete and on disk. So:
// - a symbolic link is followed to the file it names (through further
//   links), and that file is replaced; the link stays a link;
// - a target that exists keeps its permission bits, and its owner and
//   group where the process may set them;
// - only a regular file is replaced: a folder, a device, a FIFO or a socket
//   is refused, and so is a file with other names (hard links), which a
//   rename would part from the new contents, and a read-only file (its
//   owner may not write it, or this process may not): EACCES;
// - a failure (a full disk, a missing folder, the user's break) leaves the
//   target as it was and removes the temporary file;
// - a temporary file in progress is listed, so that a signal handler can
//   remove it before the process ends (removePendingTempFiles);
// - a replacement holds a lock on its temporary file (a lock of the open
//   file, F_OFD_SETLK) from just after making it until it is renamed or
//   removed; when a replacement begins, the temporary files in the
//   target's folder that no replacement holds (left by a killed process)
//   are removed. A locked one is left, whatever the number in its name
//   says: it may be the live save of a process of another PID namespace (a
//   container) or of another machine sharing the folder. So is one this
//   process may not read, and every one on a file system without locks.
// Paths are the machine's (UTF-8), not Windows names.

#include <cstddef>
#include <string>
#include <string_view>

namespace dv {

// The suffix of every temporary file a replacement makes.
inline constexpr const char* kTempFileSuffix = ".dorvane-tmp";

// Why a read or a replacement failed: an errno value (EISDIR a folder,
// EINVAL a file that is not regular, EMLINK a file with other names, EACCES
// a read-only file, EFBIG a file beyond a reader's limit, ECANCELED the
// user's break, ...) and the text that says it ("it is a folder").
struct FileError {
  int code = 0;
  std::string text;
};

// The most a module reads whole from one of its text files (tables,
// settings, lists, NC programs).
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{256} << 20;

// A NUL byte in one of those text files is damage (no NC program, table or
// setting holds one). A reader refuses such a file whole, as one it cannot
// open, rather than lose the rest of a line at the NUL, and puts this line
// on the command line first: "\nFILE holds a NUL byte in line N: the file
// is not read." (N counted from 1, lines ending at a line feed).
std::wstring nulByteMessage(std::wstring_view file, std::size_t line);

// Opens a file for reading (`flags` O_RDONLY or O_RDWR, with O_CREAT a
// missing file is made) when it is a regular file, following symbolic
// links: the open descriptor (close-on-exec), or -1 with `error` filled.
int openRegularFile(const std::string& path, int flags, FileError& error);
// The bytes of a regular file, read whole; a file of more than `maxBytes`
// is refused (EFBIG) before it is read.
bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes, FileError& error);

class FileReplacement {
 public:
  FileReplacement() = default;
  // Abandons a replacement that was not committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Finds the file to replace (following symbolic links), checks it and
  // makes the temporary file beside it.
  bool begin(const std::string& path, FileError& error);
  // Appends to the temporary file; refused once the user's break is pending.
  bool write(const void* data, std::size_t size, FileError& error);
  // Puts the temporary file in the target's place (its data on disk first).
  bool commit(FileError& error);
  // Removes the temporary file; the target stays as it was.
  void abandon() noexcept;

  // The file being replaced (the path with its links followed).
  const std::string& target() const { return target_; }
  const std::string& tempPath() const { return temp_; }

 private:
  bool fail(FileError& error, int code, std::string text);

  std::string target_, temp_;
  int fd_ = -1;
  int slot_ = -1;
  bool existed_ = false;
  unsigned oldMode_ = 0;
  unsigned oldUid_ = 0, oldGid_ = 0;
};

// The whole replacement for contents at hand.
bool replaceFile(const std::string& path, std::string_view bytes, FileError& error);

// Removes the temporary file of every replacement in progress. Safe in a
// signal handler (it only calls unlink).
void removePendingTempFiles() noexcept;

}  // namespace dv
