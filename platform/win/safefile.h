#pragma once
// Replacing a file so that it is never half written and keeps what it was.
// Every writer of a whole file goes through here (the drawing save, file
// copies).
//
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
//   rename would part from the new contents;
// - a failure (a full disk, a missing folder, the user's break) leaves the
//   target as it was and removes the temporary file;
// - a temporary file in progress is listed, so that a signal handler can
//   remove it before the process ends (removePendingTempFiles).
// Paths are the machine's (UTF-8), not Windows names.

#include <cstddef>
#include <string>
#include <string_view>

namespace dv {

// The suffix of every temporary file a replacement makes.
inline constexpr const char* kTempFileSuffix = ".dorvane-tmp";

// Why a replacement failed: an errno value (EISDIR a folder, EINVAL a file
// that is not regular, EMLINK a file with other names, ECANCELED the user's
// break, ...) and the text that says it ("it is a folder").
struct FileError {
  int code = 0;
  std::string text;
};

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
