#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "mfc/cfilefind.h"
#include "win/tests/tempdir.h"

namespace {
struct Found {
  std::wstring name, path;
  bool dir, dots;
  bool operator==(const Found&) const = default;
};

std::vector<Found> findAll(const std::wstring& pattern) {
  std::vector<Found> out;
  CFileFind finder;
  BOOL more = finder.FindFile(pattern.c_str());
  while (more) {
    more = finder.FindNextFile();
    out.push_back({finder.GetFileName().GetString(), finder.GetFilePath().GetString(), finder.IsDirectory() != 0,
                   finder.IsDots() != 0});
  }
  return out;
}

std::vector<std::wstring> names(const std::vector<Found>& found) {
  std::vector<std::wstring> out;
  for (const auto& f : found) out.push_back(f.name);
  return out;
}
}  // namespace

class FileFind : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "Sub");
    for (const char* f : {"a.dwg", "B.DWG", "c.txt", "ab.dwg.bak", "noext", "Sub/d.Dwg"}) dvtest::writeBytes(dir / f, "x");
  }
  dvtest::TempDir dir;
};

TEST_F(FileFind, PatternsMatchIgnoringCaseInAFixedOrder) {
  struct Case {
    std::wstring pattern;
    std::vector<std::wstring> names;
  };
  const Case cases[] = {
      {L"*.dwg", {L"a.dwg", L"B.DWG"}},
      {L"*.DWG*", {L"a.dwg", L"ab.dwg.bak", L"B.DWG"}},
      {L"?.*", {L"a.dwg", L"B.DWG", L"c.txt"}},
      {L"*.*", {L".", L"..", L"a.dwg", L"ab.dwg.bak", L"B.DWG", L"c.txt", L"noext", L"Sub"}},
      {L"*", {L".", L"..", L"a.dwg", L"ab.dwg.bak", L"B.DWG", L"c.txt", L"noext", L"Sub"}},
      {L"C.TXT", {L"c.txt"}},
      {L"sub", {L"Sub"}},
      {L"*.xyz", {}},
      {L"none.txt", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.names, names(findAll(dir.win(c.pattern)))) << dir.win(c.pattern);
}

TEST_F(FileFind, PathsKeepTheCallersFolderAndTellFoldersAndDots) {
  const std::wstring root = dir.win(L"SUB");
  const auto found = findAll(root + L"/*.dwg");
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ((Found{L"d.Dwg", root + L"/d.Dwg", false, false}), found[0]);

  const auto all = findAll(dir.win(L"*.*"));
  ASSERT_EQ(8u, all.size());
  EXPECT_TRUE(all[0].dots && all[0].dir);
  EXPECT_TRUE(all[1].dots);
  EXPECT_EQ((Found{L"Sub", dir.win(L"Sub"), true, false}), all[7]);

  // A search through the folders, as a file search walks them.
  std::vector<std::wstring> dwgs;
  std::vector<std::wstring> folders{dir.win()};
  while (!folders.empty()) {
    const std::wstring folder = folders.back();
    folders.pop_back();
    for (const auto& f : findAll(folder + L"\\*.dwg")) dwgs.push_back(f.path);
    for (const auto& f : findAll(folder + L"\\*.*")) {
      if (f.dir && !f.dots) folders.push_back(f.path);
    }
  }
  EXPECT_EQ((std::vector<std::wstring>{dir.win(L"a.dwg"), dir.win(L"B.DWG"), dir.win(L"Sub\\d.Dwg")}), dwgs);
}

// Only names that are UTF-8 are listed: another one ("\xE9", a Latin-1 e
// acute) would be listed as a text that names no file.
TEST_F(FileFind, NamesThatAreNotUtf8AreNotListed) {
  dvtest::writeBytes(dir / "\xe9.dwg", "x");
  dvtest::writeBytes(dir / "\xc3\xa9.dwg", "x");
  EXPECT_EQ((std::vector<std::wstring>{L"a.dwg", L"B.DWG", L"\u00e9.dwg"}), names(findAll(dir.win(L"*.dwg"))));
  EXPECT_EQ(std::vector<std::wstring>{L"\u00e9.dwg"}, names(findAll(dir.win(L"\u00c9.DWG"))));
}

TEST_F(FileFind, NothingFoundAndUseBeforeTheFirstStep) {
  CFileFind finder;
  EXPECT_FALSE(finder.FindFile(dir.win(L"missing\\*.*").c_str()));
  EXPECT_FALSE(finder.FindFile(L"Q:\\*.*"));
  EXPECT_FALSE(finder.FindNextFile());
  ASSERT_TRUE(finder.FindFile(dir.win(L"c.txt").c_str()));
  EXPECT_TRUE(finder.GetFileName().IsEmpty());  // before FindNextFile
  EXPECT_FALSE(finder.FindNextFile());          // the only match: no more after it
  EXPECT_EQ(CString(L"c.txt"), finder.GetFileName());
  finder.Close();
  EXPECT_TRUE(finder.GetFilePath().IsEmpty());
}
