// The example of the corner and circle tools: examples/corners.dxf (made by
// examples/make_corners.py) opened by the host, examples/corners.lsp run
// through Wirekit, and the saved drawing checked by the independent reader.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "db/tests/dxfcheck.h"
#include "host/tests/testkit/modulehost.h"

namespace {

namespace fs = std::filesystem;

class CornersExampleTest : public dvtest::ModuleHostTest {
 protected:
  CornersExampleTest() : ModuleHostTest("wirekit.so", AtStart::kHostOnly) {}
};

TEST_F(CornersExampleTest, TheScriptRoundsTheCornersAndDrawsTheCircles) {
  std::wstring error;
  const fs::path source(DORVANE_SOURCE_DIR);
  ASSERT_NE(host->openDrawing(source / "examples" / "corners.dxf", error), nullptr) << dv::toUtf8(error);
  ASSERT_NO_FATAL_FAILURE(loadModule());
  const dv::lisp::EvalOutcome run = dv::lisp::evalFile((source / "examples" / "corners.lsp").string());
  ASSERT_TRUE(run.ok) << dv::toUtf8(run.error) << "\n" << dv::toUtf8(dv::transcript());
  EXPECT_TRUE(dv::messageBoxes().empty());

  const double q = std::tan(3.141592653589793 / 8);
  int polylines = 0, arcs = 0, circles = 0;
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  for (const AcDbObjectId& id : ms->entityIds()) {
    AcDbEntity* ent = nullptr;
    if (id.isErased() || acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) continue;
    if (const AcDbPolyline* pl = AcDbPolyline::cast(ent)) {
      ++polylines;
      // Both have their corner rounded: the tangent point before it carries
      // a quarter-turn arc.
      double b = 0.0;
      pl->getBulgeAt(1, b);
      EXPECT_NEAR(b, q, 1e-9);
    } else if (const AcDbArc* arc = AcDbArc::cast(ent)) {
      ++arcs;
      EXPECT_TRUE(arc->center().isEqualTo(AcGePoint3d(96, 4, 0)));
    } else if (AcDbCircle::cast(ent)) {
      ACHAR* layer = ent->layer();
      if (std::wstring(layer) == L"CIR") ++circles;
      acutDelBuffer(layer);
    }
    ent->close();
  }
  ms->close();
  EXPECT_EQ(polylines, 2);  // the die opening and the joined line and polyline
  EXPECT_EQ(arcs, 1);       // FILLET's arc between the loose lines
  EXPECT_EQ(circles, 4);

  const fs::path saved = install / "corners-out.dxf";
  ASSERT_TRUE(host->saveDrawing(acDocManager->curDocument(), saved, error)) << dv::toUtf8(error);
  dvtest::checkDxf(saved.string());
}

}  // namespace
