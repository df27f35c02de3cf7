// qev_linkpolyline through LISP: loose lines, arcs, circles and polylines
// merged and joined into polylines, checked in the saved drawing.

#include <gtest/gtest.h>

#include <cmath>

#include "contourtest.h"
#include "editor/sysvars.h"

namespace {

using dvtest::V;

class LinkTest : public wktest::ContourTest {
 protected:
  AcDbObjectId line(double x0, double y0, double x1, double y1) {
    auto* l = new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0));
    l->setLayer(L"PART");
    return append(l);
  }
  AcDbObjectId arc(double cx, double cy, double r, double a0Deg, double a1Deg) {
    return append(new AcDbArc(AcGePoint3d(cx, cy, 0), r, a0Deg * M_PI / 180, a1Deg * M_PI / 180));
  }
  void beforeEach() { eval(L"(entmake '((0 . \"LAYER\") (2 . \"PART\") (70 . 0)))"); }
  // Links everything in model space.
  void linkAll(const wchar_t* precision = L"0.01") {
    EXPECT_EQ(eval(std::wstring(L"(qev_linkpolyline (ssget \"X\") ") + precision + L")"), L"nil");
  }
};

TEST_F(LinkTest, OverlappingCollinearLinesMergeOnLayerZeroAndOthersStayApart) {
  beforeEach();
  line(0, 0, 10, 0);
  line(5, 0, 20, 0);        // overlaps: one line (0,0)-(20,0)
  line(0, 10, 30, 10);
  line(10, 10, 20, 10);     // lies on the longer one
  line(0, 20, 10, 20);
  line(12, 20, 20, 20);     // collinear with a gap
  line(0, 30, 10, 30);
  line(0, 31, 10, 31);      // parallel, apart
  linkAll();
  std::vector<std::vector<V>> got;
  for (const wktest::Saved& s : saved()) {
    EXPECT_EQ(s.type, "LWPOLYLINE");
    got.push_back(s.verts);
    if (s.verts.front().y < 15) EXPECT_EQ(s.layer, "0");
    else EXPECT_EQ(s.layer, "PART");
  }
  ASSERT_EQ(got.size(), 6u);
  auto has = [&](std::vector<V> want) {
    for (const auto& g : got)
      if (sameVerts(g, want) || sameVerts(g, dvtest::reversed(want))) return true;
    return false;
  };
  EXPECT_TRUE(has({{0, 0}, {20, 0}}));
  EXPECT_TRUE(has({{0, 10}, {30, 10}}));
  EXPECT_TRUE(has({{0, 20}, {10, 20}}));
  EXPECT_TRUE(has({{12, 20}, {20, 20}}));
  EXPECT_TRUE(has({{0, 30}, {10, 30}}));
  EXPECT_TRUE(has({{0, 31}, {10, 31}}));
}

TEST_F(LinkTest, ArcsOfOneCircleMergeAndDuplicateCirclesGo) {
  arc(0, 0, 10, 0, 90);
  arc(0, 0, 10, 45, 180);   // with the first: 0 to 180
  arc(50, 0, 10, 0, 90);
  arc(50, 0, 10, 30, 60);   // inside the first: erased
  for (int k = 0; k < 3; ++k) append(new AcDbCircle(AcGePoint3d(100, 0, 0), AcGeVector3d::kZAxis, 5));
  linkAll();
  const std::vector<wktest::Saved> ents = saved();
  const std::vector<wktest::Saved> polys = ofType(ents, "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 2u);
  // The kept arc is joined first; the merged one, drawn later, after it.
  EXPECT_TRUE(sameVerts(polys[0].verts, {{60, 0, std::tan(M_PI / 8)}, {50, 10}}));
  EXPECT_TRUE(sameVerts(polys[1].verts, {{10, 0, 1}, {-10, 0}}));
  EXPECT_EQ(ofType(ents, "CIRCLE").size(), 2u);  // of three equal circles, two remain
}

TEST_F(LinkTest, LooseLinesAndExplodedPolylinesCloseAndOnlyTheLastIsThinned) {
  beforeEach();
  // A rectangle with a slightly bent bottom edge, as loose lines drawn
  // every which way; then the same shape as a closed polyline.
  line(0, 0, 10, 0.05);
  line(20, 0, 10, 0.05);
  line(20, 0, 20, 10);
  line(20, 10, 0, 10);
  line(0, 0, 0, 10);
  draw(L"PL", {{100, 0}, {110, 0.05}, {120, 0}, {120, 10}, {100, 10}}, true);
  linkAll(L"0.1");
  const std::vector<wktest::Saved> polys = ofType(saved(), "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 2u);
  for (const wktest::Saved& p : polys) EXPECT_TRUE(p.closed);
  EXPECT_EQ(polys[0].verts.size(), 5u);  // not the last: kept as joined
  EXPECT_EQ(polys[1].verts.size(), 4u);  // the last: its bent vertex thinned away
  EXPECT_EQ(modelSpaceCount(), 2);
}

TEST_F(LinkTest, OsmodeThatCannotBeSetChangesNothingAndBothVariablesAreRestored) {
  beforeEach();
  draw(L"PL", {{0, 0}, {10, 0}, {10, 10}}, false);
  line(10, 10, 0, 10);
  eval(L"(setvar \"OSMODE\" 37)");
  eval(L"(setvar \"CMDECHO\" 1)");
  linkAll();
  EXPECT_EQ(eval(L"(getvar \"OSMODE\")"), L"37");
  EXPECT_EQ(eval(L"(getvar \"CMDECHO\")"), L"1");
  EXPECT_EQ(modelSpaceCount(), 1);

  eval(L"(command \"ERASE\" \"L\" \"\")");
  draw(L"PL", {{0, 0}, {10, 0}, {10, 10}}, false);
  line(10, 10, 0, 10);
  const std::wstring before = drawingText();
  dv::bindSysVar(L"OSMODE", [] { return dv::SysVarValue::shortValue(37); }, [](const dv::SysVarValue&) { return false; });
  linkAll();
  dv::bindSysVar(L"OSMODE", nullptr, nullptr);
  EXPECT_EQ(drawingText(), before);  // the polyline is not exploded
  EXPECT_EQ(eval(L"(getvar \"CMDECHO\")"), L"1");
}

TEST_F(LinkTest, BadArgumentsChangeNothing) {
  draw(L"PL", {{0, 0}, {10, 0}, {10, 10}}, false);
  const std::wstring before = drawingText();
  for (const wchar_t* call : {L"(qev_linkpolyline (ssget \"X\"))", L"(qev_linkpolyline 1 0.1)", L"(qev_linkpolyline)"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(transcript(), L"\nParam(ads_name) error! [_command (qev_linkpolyline  ss1 precision)]");
  }
  EXPECT_EQ(eval(L"(qev_linkpolyline pl 0.1)"), L"nil");  // a name passes, links nothing
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
