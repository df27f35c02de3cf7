#include <gtest/gtest.h>

#include <filesystem>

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
