#include <gtest/gtest.h>

#include <filesystem>

#include "win/tests/tempdir.h"
#include "win/winfile.h"

namespace fs = std::filesystem;

TEST(FileOps, CopyHonoursFailIfExistsAndNeverEmptiesItsSource) {
  dvtest::TempDir dir;
  dvtest::writeBytes(dir / "a.txt", "alpha");
  dvtest::writeBytes(dir / "b.txt", "beta");

  EXPECT_FALSE(CopyFileW(dir.win(L"A.TXT").c_str(), dir.win(L"b.txt").c_str(), TRUE));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());
  EXPECT_EQ("beta", dvtest::readBytes(dir / "b.txt"));

  EXPECT_TRUE(CopyFileW(dir.win(L"A.TXT").c_str(), dir.win(L"B.txt").c_str(), FALSE));
  EXPECT_EQ("alpha", dvtest::readBytes(dir / "b.txt"));

  // The same file under another spelling: refused, and still intact.
  EXPECT_FALSE(CopyFileW(dir.win(L"a.txt").c_str(), dir.win(L"A.txt").c_str(), FALSE));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
  EXPECT_EQ("alpha", dvtest::readBytes(dir / "a.txt"));

  EXPECT_FALSE(CopyFileW(dir.win(L"none.txt").c_str(), dir.win(L"c.txt").c_str(), FALSE));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_FALSE(fs::exists(dir / "c.txt"));
}

TEST(FileOps, MoveDeleteAttributesAndFolders) {
  dvtest::TempDir dir;
  dvtest::writeBytes(dir / "a.txt", "alpha");
  dvtest::writeBytes(dir / "b.txt", "beta");

  EXPECT_FALSE(MoveFileW(dir.win(L"a.txt").c_str(), dir.win(L"b.txt").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_TRUE(MoveFileW(dir.win(L"a.txt").c_str(), dir.win(L"c.txt").c_str()));
  EXPECT_EQ("alpha", dvtest::readBytes(dir / "c.txt"));
  EXPECT_FALSE(fs::exists(dir / "a.txt"));

  EXPECT_TRUE(CreateDirectoryW(dir.win(L"Folder").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(dir.win(L"folder").c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_FALSE(CreateDirectoryW(dir.win(L"none\\sub").c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());

  EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(dir.win(L"FOLDER").c_str()));
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(dir.win(L"C.TXT").c_str()));
  fs::permissions(dir / "c.txt", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(FILE_ATTRIBUTE_READONLY, GetFileAttributesW(dir.win(L"c.txt").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.win(L"gone.txt").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"Q:\\x"));

  EXPECT_FALSE(DeleteFileW(dir.win(L"folder").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_TRUE(fs::exists(dir / "Folder"));
  EXPECT_TRUE(DeleteFileW(dir.win(L"B.TXT").c_str()));
  EXPECT_FALSE(fs::exists(dir / "b.txt"));
  EXPECT_FALSE(DeleteFileW(dir.win(L"b.txt").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}
