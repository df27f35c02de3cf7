// -LINETYPE's Load option: from the install folder's file, else from the
// platform's own definitions; the sequence L name file "" "" ends the
// command whether the linetype was there before or not.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/strutil.h"
#include "db/acdb.h"
#include "editor/command.h"
#include "editor/tests/editor_fixture.h"
#include "win/winenv.h"

namespace {

namespace fs = std::filesystem;

class LinetypeTest : public dvtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    bindDocument();
    dv::resetCommandState();
    root = fs::path(::testing::TempDir()) / ("linetype_" + std::to_string(::getpid()));
    fs::create_directories(root);
    SetEnvironmentVariableW(L"DORVANE", nullptr);
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"DORVANE", nullptr);
    fs::remove_all(root);
    DrawingTest::TearDown();
  }
  static int load(const wchar_t* name) {
    return acedCommand(RTSTR, L"-linetype", RTSTR, L"L", RTSTR, name, RTSTR, L"acadiso.lin", RTSTR, L"", RTSTR, L"",
                       RTNONE);
  }
  // The pattern of a linetype of the drawing, "" when it is missing.
  std::wstring pattern(const wchar_t* name) {
    AcDbLinetypeTable* table = nullptr;
    EXPECT_EQ(acdbOpenObject(table, db->linetypeTableId(), AcDb::kForRead), Acad::eOk);
    AcDbLinetypeTableRecord* rec = nullptr;
    std::wstring out;
    if (table->getAt(name, rec, AcDb::kForRead) == Acad::eOk) {
      for (int i = 0; i < rec->numDashes(); ++i) out += std::to_wstring(rec->dashLengthAt(i)) + L" ";
      out += L"/ " + std::to_wstring(rec->patternLength());
      rec->close();
    }
    table->close();
    return out;
  }
  fs::path root;
};

TEST_F(LinetypeTest, LoadsDashedWithoutAnInstallFolderAndReloadsItQuietly) {
  EXPECT_EQ(pattern(L"DASHED"), L"");
  EXPECT_EQ(load(L"DASHED"), RTNORM);
  EXPECT_EQ(dv::pendingCommand(), L"");
  EXPECT_EQ(pattern(L"DASHED"), L"12.700000 -6.350000 / 19.050000");
  // Loaded again: the reload question takes the first Enter.
  EXPECT_EQ(load(L"DASHED"), RTNORM);
  EXPECT_EQ(dv::pendingCommand(), L"");
  ASSERT_EQ(dv::commandLog().size(), 2u);
  EXPECT_EQ(dv::commandLog()[1].status, RTNORM);
}

TEST_F(LinetypeTest, TheInstallFoldersFileWinsAndAnUnknownNameFails) {
  fs::create_directories(root / "install");
  std::ofstream(root / "install" / "acadiso.lin") << ";; test file\n*DASHED,short dashes\nA,2,-1\n*DOT,dots\nA,0,-1\n";
  SetEnvironmentVariableW(L"DORVANE", dv::fromUtf8((root / "install").string()).c_str());
  EXPECT_EQ(load(L"DASHED"), RTNORM);
  EXPECT_EQ(pattern(L"DASHED"), L"2.000000 -1.000000 / 3.000000");
  EXPECT_EQ(load(L"WAVY"), RTERROR);
  EXPECT_EQ(pattern(L"WAVY"), L"");
}

}  // namespace
