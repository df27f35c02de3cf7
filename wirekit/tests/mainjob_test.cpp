// The README's main job: the example die plate opened by the host, the demo
// script's wire paths made through Wirekit, and the saved drawing checked by
// the independent reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "../wirepath/tests/pathcheck.h"
#include "db/tests/dxfcheck.h"
#include "host/tests/testkit/modulehost.h"

namespace {

namespace fs = std::filesystem;

// The host alone at first: the example drawing is opened before Wirekit loads.
class MainJobTest : public dvtest::ModuleHostTest {
 protected:
  MainJobTest() : ModuleHostTest("wirekit.so", AtStart::kHostOnly) {}
};

TEST_F(MainJobTest, DemoScriptCutsTheDiePlateAndTheSavedDrawingPassesTheCheck) {
  std::wstring error;
  const fs::path source(DORVANE_SOURCE_DIR);
  ASSERT_NE(host->openDrawing(source / "examples" / "dieplate.dxf", error), nullptr) << dv::toUtf8(error);
  ASSERT_NO_FATAL_FAILURE(loadModule());

  const dv::lisp::EvalOutcome run = dv::lisp::evalFile((source / "examples" / "demo.lsp").string());
  ASSERT_TRUE(run.ok) << dv::toUtf8(run.error) << "\n" << dv::toUtf8(dv::transcript());
  const std::wstring& out = dv::transcript();
  EXPECT_EQ(out.find(L"no path"), std::wstring::npos) << dv::toUtf8(out);
  EXPECT_NE(out.find(L"\n7 wire paths made"), std::wstring::npos) << dv::toUtf8(out);

  // Seven wire paths on WIR, each with its direction; the loose pieces of
  // the part are gone.
  std::map<std::wstring, int> byLayer;
  int paths = 0;
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  for (const AcDbObjectId& id : ms->entityIds()) {
    if (id.isErased()) continue;
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForRead), Acad::eOk);
    ACHAR* layer = ent->layer();
    ++byLayer[layer];
    const bool onWir = std::wstring(layer) == L"WIR";
    acutDelBuffer(layer);
    ent->close();
    if (!onWir) continue;
    ++paths;
    const std::vector<wptest::V> v = wptest::verticesOf(id);
    ASSERT_GE(v.size(), 4u);
    EXPECT_NEAR(v[1].x, v.back().x, 1e-9);
    EXPECT_NEAR(v[1].y, v.back().y, 1e-9);
    ads_name name;
    acdbGetAdsName(name, id);
    resbuf* apps = acutBuildList(RTSTR, L"WIRDIR", 0);
    dv::RbPtr list(acdbEntGetX(name, apps));
    acutRelRb(apps);
    EXPECT_NE(dv::rbToString(list.get()).find(L"WIRDIR"), std::wstring::npos);
  }
  ms->close();
  EXPECT_EQ(paths, 7);
  EXPECT_EQ(byLayer[L"PART"], 0);
  EXPECT_EQ(byLayer[L"HOLES"], 8);

  const fs::path saved = install / "dieplate-cut.dxf";
  ASSERT_TRUE(host->saveDrawing(acDocManager->curDocument(), saved, error)) << dv::toUtf8(error);
  dvtest::checkDxf(saved.string());
}

}  // namespace
