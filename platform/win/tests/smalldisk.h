#pragma once
// A full disk for tests of writers: while a SmallDisk lives, files written
// in its folder cannot grow past about `bytes`. Where the process may mount
// (root), the folder is a tmpfs of that size and a write past it fails with
// ENOSPC; elsewhere the process's file-size limit (RLIMIT_FSIZE) is set to
// `bytes` with SIGXFSZ ignored, so such a write fails with EFBIG, in this
// process and in the programs it starts. Either way the writer meets a write
// error in the middle of its file, as on a full disk.

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace dvtest {

class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (mounted_) return;
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    limited_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    savedSignal_ = ::signal(SIGXFSZ, SIG_IGN);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (limited_) ::setrlimit(RLIMIT_FSIZE, &saved_);
    if (!mounted_) ::signal(SIGXFSZ, savedSignal_);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Whether writes past the size fail (a tmpfs or a limit could be set).
  bool ready() const { return mounted_ || limited_; }
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  bool limited_ = false;
  rlimit saved_{};
  sighandler_t savedSignal_ = SIG_DFL;
};

}  // namespace dvtest
