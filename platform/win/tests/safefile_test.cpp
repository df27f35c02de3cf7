#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/strutil.h"
#include "base/userbreak.h"
#include "mfc/cfile.h"
#include "win/crtfile.h"
#include "win/safefile.h"
#include "win/tests/smalldisk.h"
#include "win/tests/tempdir.h"
#include "win/winfile.h"

namespace fs = std::filesystem;

namespace {

// The temporary files a replacement left in the folder.
int tempFilesIn(const std::string& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().ends_with(dv::kTempFileSuffix)) ++n;
  return n;
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode;
}

}  // namespace

TEST(SafeFile, ReplacesTheFileALinkNamesAndKeepsItsMode) {
  dvtest::TempDir dir;
  dvtest::writeBytes(dir / "plate.dxf", "old");
  ::chmod((dir / "plate.dxf").c_str(), 0640);
  fs::create_directory(dir / "sub");
  fs::create_symlink("../plate.dxf", dir / "sub/rel-link");  // relative to its own folder
  fs::create_symlink(dir / "sub/rel-link", dir / "link");     // a link to a link

  dv::FileError error;
  ASSERT_TRUE(dv::replaceFile(dir / "link", "new", error)) << error.text;
  EXPECT_EQ("new", dvtest::readBytes(dir / "plate.dxf"));
  EXPECT_TRUE(fs::is_symlink(dir / "link")) << "the link stays a link";
  EXPECT_TRUE(fs::is_symlink(dir / "sub/rel-link"));
  EXPECT_EQ(0640u, modeOf(dir / "plate.dxf") & 07777);
  EXPECT_EQ(0, tempFilesIn(dir.path()));

  // A link to a file that does not exist yet makes that file.
  fs::create_symlink("made.dxf", dir / "dangling");
  ASSERT_TRUE(dv::replaceFile(dir / "dangling", "made", error)) << error.text;
  EXPECT_EQ("made", dvtest::readBytes(dir / "made.dxf"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));

  // Links in a loop end in an error, not a hang.
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  EXPECT_FALSE(dv::replaceFile(dir / "loop-a", "x", error));
  EXPECT_EQ(ELOOP, error.code);
}

TEST(SafeFile, RefusesWhatIsNotARegularFileOfOneName) {
  dvtest::TempDir dir;
  fs::create_directory(dir / "folder");
  ASSERT_EQ(0, ::mkfifo((dir / "fifo").c_str(), 0644));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = dir / "sock";
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  sockPath.copy(addr.sun_path, sockPath.size());
  ASSERT_EQ(0, ::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr));
  dvtest::writeBytes(dir / "twice", "shared");
  fs::create_hard_link(dir / "twice", dir / "other-name");
  // A device node of our own (a null device), where the process may make
  // one; the machine's devices are never touched.
  const bool device = ::mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  fs::create_symlink("fifo", dir / "link-to-fifo");

  const struct {
    const char* name;
    int code;
    const char* text;
  } cases[] = {
      {"folder", EISDIR, "it is a folder"},
      {"fifo", EINVAL, "it is a FIFO (named pipe), not a regular file"},
      {"link-to-fifo", EINVAL, "it is a FIFO (named pipe), not a regular file"},
      {"sock", EINVAL, "it is a socket, not a regular file"},
      {"twice", EMLINK, "it has 2 names (hard links), which a replacement would part from the new contents"},
      {"device", EINVAL, "it is a device, not a regular file"},
  };
  for (const auto& c : cases) {
    if (std::string(c.name) == "device" && !device) continue;
    const mode_t before = modeOf(dir / c.name);
    dv::FileError error;
    EXPECT_FALSE(dv::replaceFile(dir / c.name, "new", error)) << c.name;
    EXPECT_EQ(c.code, error.code) << c.name;
    EXPECT_EQ(c.text, error.text) << c.name;
    EXPECT_EQ(before, modeOf(dir / c.name)) << c.name << " keeps its kind";
  }
  EXPECT_EQ("shared", dvtest::readBytes(dir / "other-name"));
  EXPECT_EQ(0, tempFilesIn(dir.path()));
  ::close(sock);
}

TEST(SafeFile, AFailedReplacementLeavesTheOldFileAndNoTemporaryFile) {
  dvtest::TempDir dir;
  const std::string big(256 * 1024, 'x');
  dvtest::writeBytes(dir / "big.txt", big);
  {
    // A full disk in the middle of the new contents.
    const std::string folder = dir / "small";
    dvtest::SmallDisk disk(folder, 64 * 1024);
    ASSERT_TRUE(disk.ready());
    dvtest::writeBytes(folder + "/plate.dxf", "old");
    dv::FileError error;
    EXPECT_FALSE(dv::replaceFile(folder + "/plate.dxf", big, error));
    EXPECT_TRUE(error.code == ENOSPC || error.code == EFBIG) << error.text;
    EXPECT_EQ("old", dvtest::readBytes(folder + "/plate.dxf"));
    EXPECT_EQ(0, tempFilesIn(folder));

    // CopyFileW over the same disk: the old copy stays and the failure is
    // reported.
    const std::wstring from(dir.win(L"big.txt")), to = dir.win(L"small\\plate.dxf");
    EXPECT_FALSE(CopyFileW(from.c_str(), to.c_str(), FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DISK_FULL), GetLastError());
    EXPECT_EQ("old", dvtest::readBytes(folder + "/plate.dxf"));
    EXPECT_EQ(0, tempFilesIn(folder));
  }

  // The user's break abandons a replacement at its next write.
  dvtest::writeBytes(dir / "plate.dxf", "old");
  dv::requestBreak();
  dv::FileError error;
  EXPECT_FALSE(dv::replaceFile(dir / "plate.dxf", "new", error));
  dv::takeBreak();
  EXPECT_EQ(ECANCELED, error.code);
  EXPECT_EQ("old", dvtest::readBytes(dir / "plate.dxf"));
  EXPECT_EQ(0, tempFilesIn(dir.path()));
}

TEST(SafeFile, ATemporaryFileShowsWhatItIsAndASignalHandlerCanRemoveIt) {
  dvtest::TempDir dir;
  dvtest::writeBytes(dir / "plate.dxf", "old");
  dv::FileReplacement r;
  dv::FileError error;
  ASSERT_TRUE(r.begin(dir / "plate.dxf", error));
  ASSERT_TRUE(r.write("new", 3, error));
  EXPECT_EQ(1, tempFilesIn(dir.path()));
  EXPECT_TRUE(fs::path(r.tempPath()).filename().string().starts_with(".plate.dxf."));
  EXPECT_EQ(0600u, modeOf(r.tempPath()) & 07777) << "private until it is complete";

  dv::removePendingTempFiles();  // what the program's SIGINT handler does
  EXPECT_EQ(0, tempFilesIn(dir.path()));
  EXPECT_FALSE(r.commit(error));
  EXPECT_EQ("old", dvtest::readBytes(dir / "plate.dxf"));
}

TEST(SafeFile, CopyFileReadsOnlyARegularFile) {
  dvtest::TempDir dir;
  fs::create_directory(dir / "folder");
  dvtest::writeBytes(dir / "dest.txt", "old");
  for (const std::wstring& source : {std::wstring(L"/dev/zero"), dir.win(L"folder")}) {
    EXPECT_FALSE(CopyFileW(source.c_str(), dir.win(L"dest.txt").c_str(), FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_EQ("old", dvtest::readBytes(dir / "dest.txt"));
  }
  EXPECT_EQ(0, tempFilesIn(dir.path()));
}

TEST(SafeFile, ReadersTakeOnlyARegularFileOfTheirSize) {
  dvtest::TempDir dir;
  fs::create_directory(dir / "folder");
  ASSERT_EQ(0, ::mkfifo((dir / "fifo").c_str(), 0644));  // no writer: a read would wait for ever
  fs::create_symlink("/dev/zero", dir / "zero");          // it would never end
  dvtest::writeBytes(dir / "ten", "0123456789");
  const struct {
    const char* name;
    int code;
    const char* text;
  } refused[] = {
      {"folder", EISDIR, "it is a folder"},
      {"fifo", EINVAL, "it is a FIFO (named pipe), not a regular file"},
      {"zero", EINVAL, "it is a device, not a regular file"},
      {"missing", ENOENT, std::strerror(ENOENT)},
  };
  for (const auto& c : refused) {
    for (const int flags : {O_RDONLY, O_RDWR}) {
      dv::FileError error;
      EXPECT_EQ(-1, dv::openRegularFile(dir / c.name, flags, error)) << c.name;
      EXPECT_EQ(c.code, error.code) << c.name;
      EXPECT_EQ(c.text, error.text) << c.name;
    }
    // The platform's opens that read follow the rule (a folder and the
    // rest as access denied).
    CFile file;
    CFileException why;
    EXPECT_FALSE(file.Open(dir.win(dv::fromUtf8(c.name)).c_str(), CFile::modeRead, &why)) << c.name;
    EXPECT_EQ(c.code == ENOENT ? CFileException::fileNotFound : CFileException::accessDenied, why.m_cause) << c.name;
    EXPECT_FALSE(file.Open(dir.win(dv::fromUtf8(c.name)).c_str(), CFile::modeReadWrite)) << c.name;
    EXPECT_EQ(nullptr, _wfopen(dir.win(dv::fromUtf8(c.name)).c_str(), L"rb")) << c.name;
    EXPECT_EQ(c.code == ENOENT ? ENOENT : EACCES, errno) << c.name;
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo")) << "nothing was made or replaced";

  // Read whole: up to the reader's limit.
  std::string bytes;
  dv::FileError error;
  ASSERT_TRUE(dv::readRegularFile(dir / "ten", 10, bytes, error)) << error.text;
  EXPECT_EQ("0123456789", bytes);
  EXPECT_FALSE(dv::readRegularFile(dir / "ten", 9, bytes, error));
  EXPECT_EQ(EFBIG, error.code);
  EXPECT_EQ("it is larger than 9 bytes", error.text);
  EXPECT_EQ("0123456789", bytes) << "unchanged";
  EXPECT_FALSE(dv::readRegularFile(dir / "fifo", 10, bytes, error));
  EXPECT_EQ(EINVAL, error.code);
}

TEST(SafeFile, AReadOnlyFileIsNotReplaced) {
  dvtest::TempDir dir;
  dvtest::writeBytes(dir / "plate.dxf", "old");
  ::chmod((dir / "plate.dxf").c_str(), 0444);
  dv::FileError error;
  EXPECT_FALSE(dv::replaceFile(dir / "plate.dxf", "new", error));
  EXPECT_EQ(EACCES, error.code);
  EXPECT_EQ("it is read-only", error.text);
  EXPECT_EQ("old", dvtest::readBytes(dir / "plate.dxf"));
  EXPECT_EQ(0444u, modeOf(dir / "plate.dxf") & 07777);
  EXPECT_EQ(0, tempFilesIn(dir.path()));
  // CopyFileW onto it: access denied, as the system says for a read-only file.
  dvtest::writeBytes(dir / "from.txt", "new");
  EXPECT_FALSE(CopyFileW(dir.win(L"from.txt").c_str(), dir.win(L"plate.dxf").c_str(), FALSE));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  // Writable by its owner again: replaced.
  ::chmod((dir / "plate.dxf").c_str(), 0644);
  EXPECT_TRUE(dv::replaceFile(dir / "plate.dxf", "new", error)) << error.text;
  EXPECT_EQ("new", dvtest::readBytes(dir / "plate.dxf"));
}

// The next save in a folder removes the temporary files no save holds any
// more (a killed save's). One that a save in progress holds is kept,
// whatever number its name carries: the number of a process of another PID
// namespace (a container) or of another machine sharing the folder answers
// "no such process" here.
TEST(SafeFile, TheNextSaveInAFolderRemovesOnlyTheTemporaryFilesNoSaveHolds) {
  dvtest::TempDir dir;
  // A process that has ended (waited for, so its number is free).
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(gone, ::waitpid(gone, nullptr, 0));
  const std::string dead = ".plate.dxf." + std::to_string(gone) + "-3" + dv::kTempFileSuffix;
  const std::string deadOther = ".other.txt." + std::to_string(gone) + "-12" + dv::kTempFileSuffix;
  // The save in progress of a process whose number means nothing here, and
  // names that only look alike, are kept.
  const std::string elsewhere = ".plate.dxf." + std::to_string(gone) + "-7" + dv::kTempFileSuffix;
  const std::string kept[] = {elsewhere, "plate.dxf." + std::to_string(gone) + "-1" + dv::kTempFileSuffix,
                              ".plate.dxf." + std::to_string(gone) + dv::kTempFileSuffix,
                              ".plate.dxf." + std::to_string(gone) + "-x" + dv::kTempFileSuffix};
  for (const std::string& name : {dead, deadOther}) dvtest::writeBytes(dir / name, "half");
  for (const std::string& name : kept) dvtest::writeBytes(dir / name, "half");
  fs::create_directory(dir / "sub");
  dvtest::writeBytes(dir / ("sub/" + dead), "half");  // another folder: not this save's
  // That save holds its file as every save does, through an open of its own.
  const int held = ::open((dir / elsewhere).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(0, ::fcntl(held, F_OFD_SETLK, &lock)) << std::strerror(errno);
  // And a save of this process in progress beside it.
  dv::FileError error;
  dv::FileReplacement inProgress;
  ASSERT_TRUE(inProgress.begin(dir / "other.dxf", error)) << error.text;

  ASSERT_TRUE(dv::replaceFile(dir / "plate.dxf", "new", error)) << error.text;
  EXPECT_FALSE(fs::exists(dir / dead));
  EXPECT_FALSE(fs::exists(dir / deadOther));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::exists(dir / ("sub/" + dead)));
  ASSERT_TRUE(inProgress.write("done", 4, error) && inProgress.commit(error)) << error.text;
  EXPECT_EQ("done", dvtest::readBytes(dir / "other.dxf"));

  // Once that save has ended without its rename (killed), its file goes.
  ::close(held);
  ASSERT_TRUE(dv::replaceFile(dir / "plate.dxf", "newer", error)) << error.text;
  EXPECT_FALSE(fs::exists(dir / elsewhere));
}
