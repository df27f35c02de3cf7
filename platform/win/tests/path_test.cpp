#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "win/tests/tempdir.h"
#include "win/winpath.h"

namespace fs = std::filesystem;

class PathMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "Sub/Deep");
    dvtest::writeBytes(dir / "Sub/Data.TXT", "x");
  }
  void TearDown() override { dv::resetDriveRoots(); }
  dvtest::TempDir dir;
};

TEST_F(PathMapping, SeparatorsAndCaseFindTheExistingFile) {
  const std::string expected = dir / "Sub/Data.TXT";
  const std::wstring spellings[] = {
      dir.win(L"Sub\\Data.TXT"),
      dir.win(L"sub\\data.txt"),
      dir.win(L"SUB/dAtA.txt"),
      dir.win(L"sub\\\\DATA.txt"),
  };
  for (const auto& p : spellings) EXPECT_EQ(expected, dv::mapPath(p).value_or("")) << dv::mapPath(p).value_or("-");
}

TEST_F(PathMapping, MissingComponentsKeepTheCallersSpelling) {
  // "sub" exists as "Sub"; "New" does not, so it and all after it stay as given.
  EXPECT_EQ(dir / "Sub/New/sub/x.TXT", dv::mapPath(dir.win(L"SUB\\New\\sub\\x.TXT")).value_or(""));
  EXPECT_EQ(dir / "Sub/Deep/", dv::mapPath(dir.win(L"sub\\deep\\")).value_or(""));
  EXPECT_EQ(dir / "Sub/../Sub", dv::mapPath(dir.win(L"sub\\..\\sub")).value_or(""));
}

TEST_F(PathMapping, NamesDifferingOnlyInCaseResolveToTheOrdinalFirst) {
  dvtest::writeBytes(dir / "abc", "1");
  dvtest::writeBytes(dir / "ABC", "2");
  EXPECT_EQ(dir / "ABC", dv::mapPath(dir.win(L"Abc")).value_or(""));
  EXPECT_EQ(dir / "abc", dv::mapPath(dir.win(L"abc")).value_or(""));
}

// A name that is not UTF-8 ("\xC9", a Latin-1 capital E acute) is no
// spelling of any text: "é" is not found as it, ignoring case or not.
TEST_F(PathMapping, ANameThatIsNotUtf8IsNeverFoundForAnother) {
  dvtest::writeBytes(dir / "\xc9.dxf", "latin-1");
  EXPECT_EQ(dir / "\xc3\xa9.dxf", dv::mapPath(dir.win(L"\u00e9.dxf")).value_or(""));
  EXPECT_EQ(dir / "\xc3\x89.dxf", dv::mapPath(dir.win(L"\u00c9.dxf")).value_or(""));
}

TEST_F(PathMapping, DrivesMapToTheirRoots) {
  ASSERT_TRUE(dv::setDriveRoot(L'd', dir.path()));
  EXPECT_EQ(dir / "Sub/Data.TXT", dv::mapPath(L"D:\\sub\\data.txt").value_or(""));
  EXPECT_EQ(dir / "Sub", dv::mapPath(L"d:sub").value_or(""));
  EXPECT_EQ(dir.path(), dv::mapPath(L"D:").value_or(""));
  EXPECT_EQ("/", dv::mapPath(L"C:\\").value_or(""));
  EXPECT_EQ("/", dv::mapPath(L"\\").value_or(""));

  EXPECT_FALSE(dv::mapPath(L"Q:\\x").has_value());
  EXPECT_FALSE(dv::mapPath(L"\\\\server\\share\\x").has_value());
  EXPECT_FALSE(dv::mapPath(L"").has_value());
  EXPECT_FALSE(dv::setDriveRoot(L'1', "/"));

  dv::resetDriveRoots();
  EXPECT_FALSE(dv::mapPath(L"D:\\sub").has_value());
  EXPECT_EQ("/", dv::driveRoot(L'c').value_or(""));
}

// The top of a folder's file system: the highest folder above it whose way
// down stays on that file system, or a limit on the way; links followed.
TEST_F(PathMapping, AFoldersFileSystemTopIsWhereItsFileSystemBegins) {
  const auto deviceOf = [](const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(0, ::stat(p.c_str(), &st)) << p;
    return static_cast<std::uint64_t>(st.st_dev);
  };
  const fs::path here = fs::canonical(dir.path());
  const std::optional<dv::FileSystemTop> outer = dv::fileSystemTop(dir / "Sub/Deep");
  ASSERT_TRUE(outer.has_value());
  EXPECT_EQ(outer->device, deviceOf(here));
  const fs::path top = outer->path;
  EXPECT_EQ(here.string().rfind(top.string(), 0), 0u) << top;  // above the folder
  EXPECT_TRUE(top == top.root_path() || deviceOf(top.parent_path()) != outer->device) << top;
  // A limit on the way stops the walk; one elsewhere does not.
  EXPECT_EQ((here / "Sub").string(), dv::fileSystemTop(dir / "Sub/Deep", dir / "Sub").value().path);
  EXPECT_EQ(top.string(), dv::fileSystemTop(dir / "Sub/Deep", dir / "Other").value().path);
  // Not a folder that exists.
  EXPECT_FALSE(dv::fileSystemTop(dir / "Sub/Data.TXT").has_value());
  EXPECT_FALSE(dv::fileSystemTop(dir / "Missing").has_value());

  // A file system of the test's own, mounted inside the folder.
  const fs::path mnt = here / "mnt";
  fs::create_directories(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs may be mounted";
  fs::create_directories(mnt / "a/b");
  fs::create_directory_symlink(mnt / "a/b", here / "link");
  for (const char* inside : {"mnt/a/b", "link", "mnt"}) {
    const std::optional<dv::FileSystemTop> t = dv::fileSystemTop(dir / inside);
    ASSERT_TRUE(t.has_value()) << inside;
    EXPECT_EQ(mnt.string(), t->path) << inside;
    EXPECT_EQ(deviceOf(mnt), t->device) << inside;
  }
  EXPECT_NE(deviceOf(mnt), outer->device);
  ::umount2(mnt.c_str(), MNT_DETACH);
}
