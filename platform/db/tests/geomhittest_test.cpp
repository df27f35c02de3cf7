// Hit tests in the XY plane: distances to every kind of geometry, and window
// and polygon tests that must follow arcs exactly and treat texts as boxes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/dbhittest.h"
#include "dbtest.h"

using dvtest::DbTest;
using dvtest::newPolyline;

namespace {

AcGePoint2dArray poly(std::initializer_list<AcGePoint2d> pts) {
  AcGePoint2dArray out;
  for (const AcGePoint2d& p : pts) out.append(p);
  return out;
}

AcGePoint2dArray window(double x0, double y0, double x1, double y1) {
  return poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

AcDbXline* xline(const AcGePoint3d& base, const AcGeVector3d& dir) {
  auto* x = new AcDbXline();
  x->setBasePoint(base);
  x->setUnitDir(dir);
  return x;
}

}  // namespace

TEST(HitTest, DistanceInThePlaneToEachKindOfGeometry) {
  struct Case {
    std::string what;
    std::function<AcDbEntity*()> make;
    AcGePoint2d at;
    double expected;
    double eps = 1e-9;
  };
  const std::vector<Case> cases = {
      {"line, beside", [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)); }, {5, 3}, 3.0},
      {"line, past its end", [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)); }, {12, 0}, 2.0},
      {"line above the plane", [] { return new AcDbLine(AcGePoint3d(0, 0, 7), AcGePoint3d(10, 0, 7)); }, {5, 0}, 0.0},
      {"arc, from its centre", [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 5.0, 0.0, kGePi / 2); }, {0, 0}, 5.0},
      {"arc, off its sweep: nearest end",
       [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 5.0, 0.0, kGePi / 2); }, {-5, 0}, std::sqrt(50.0)},
      // Its object X axis is -X: from (-5, 0) clockwise to (0, 5) seen from above.
      {"arc with normal -Z runs clockwise seen from above",
       [] { return new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, -1), 5.0, 0.0, kGePi / 2); }, {0, -5},
       std::sqrt(50.0)},
      {"arc with normal -Z, on it",
       [] { return new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, -1), 5.0, 0.0, kGePi / 2); },
       {-5 / std::sqrt(2.0), 5 / std::sqrt(2.0)}, 0.0},
      {"circle", [] { return new AcDbCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 2.0); }, {20, 0}, 2.0},
      {"circle tilted on edge looks like a segment",
       [] { return new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis, 1.0); }, {0.5, 0.0}, 0.5, 1e-3},
      {"clockwise bulge bulges up", [] { return newPolyline({{0, 0, -1.0}, {4, 0, 0.0}}); }, {2, 3}, 1.0},
      {"counter-clockwise bulge bulges down", [] { return newPolyline({{0, 0, 1.0}, {4, 0, 0.0}}); }, {2, 3},
       std::sqrt(13.0)},
      {"closed polyline, closing edge", [] { return newPolyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, true); },
       {1, 2}, std::sqrt(0.5)},
      {"point", [] { return new AcDbPoint(AcGePoint3d(5, 5, 0)); }, {5, 6}, 1.0},
      {"text, inside its box", [] { return new AcDbText(AcGePoint3d(30, 0, 0), L"ABC", AcDbObjectId(), 2.0); },
       {31, 1}, 0.0},
      {"text, above its box", [] { return new AcDbText(AcGePoint3d(30, 0, 0), L"ABC", AcDbObjectId(), 2.0); },
       {31, 3}, 1.0},
      {"construction line", [] { return xline(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 1, 0)); }, {0, 2},
       std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AcDbEntity> ent(c.make());
    double d = -1.0;
    ASSERT_EQ(dv::entityDistanceXY(ent.get(), c.at, d), Acad::eOk) << c.what;
    EXPECT_NEAR(d, c.expected, c.eps) << c.what;
  }
  // Nothing to measure.
  AcDbPolyline empty;
  double d = -1.0;
  EXPECT_EQ(dv::entityDistanceXY(&empty, {0, 0}, d), Acad::eDegenerateGeometry);
  EXPECT_EQ(d, -1.0);
}

TEST(HitTest, WindowsAndPolygons) {
  struct Case {
    std::string what;
    std::function<AcDbEntity*()> make;
    AcGePoint2dArray polygon;
    bool inside, crosses;
  };
  // A U-shaped polygon open at the top between x = 4 and x = 6.
  const AcGePoint2dArray u = poly({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 2}, {4, 2}, {4, 10}, {0, 10}});
  const std::vector<Case> cases = {
      {"line inside", [] { return new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(2, 2, 0)); }, window(0, 0, 5, 5),
       true, true},
      {"line on the window's edge counts as inside",
       [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0)); }, window(0, 0, 5, 5), true, true},
      {"line through the window", [] { return new AcDbLine(AcGePoint3d(-1, 1, 0), AcGePoint3d(6, 1, 0)); },
       window(0, 0, 5, 5), false, true},
      {"line outside", [] { return new AcDbLine(AcGePoint3d(6, 6, 0), AcGePoint3d(7, 7, 0)); }, window(0, 0, 5, 5),
       false, false},
      {"line across the notch of a U, ends inside",
       [] { return new AcDbLine(AcGePoint3d(2, 5, 0), AcGePoint3d(8, 5, 0)); }, u, false, true},
      {"arc whose ends are inside but which bulges out",
       [] { return new AcDbArc(AcGePoint3d(2.5, 0, 0), 2.0, 0.0, kGePi); }, window(0, -1, 5, 1.5), false, true},
      {"arc inside", [] { return new AcDbArc(AcGePoint3d(2.5, 0, 0), 2.0, 0.0, kGePi); }, window(0, -1, 5, 2.5),
       true, true},
      {"circle around the window touches nothing",
       [] { return new AcDbCircle(AcGePoint3d(2.5, 2.5, 0), AcGeVector3d::kZAxis, 10.0); }, window(0, 0, 5, 5), false,
       false},
      {"circle inside", [] { return new AcDbCircle(AcGePoint3d(2.5, 2.5, 0), AcGeVector3d::kZAxis, 2.0); },
       window(0, 0, 5, 5), true, true},
      {"closed polyline around the window",
       [] { return newPolyline({{-1, -1, 0}, {6, -1, 0}, {6, 6, 0}, {-1, 6, 0}}, true); }, window(0, 0, 5, 5),
       false, false},
      {"polyline whose bulge leaves the window",
       [] { return newPolyline({{1, 1, 1.0}, {4, 1, 0}}); }, window(0, 0, 5, 5), false, true},
      {"point on the edge", [] { return new AcDbPoint(AcGePoint3d(5, 2, 0)); }, window(0, 0, 5, 5), true, true},
      {"text box around the window", [] { return new AcDbText(AcGePoint3d(-1, -1, 0), L"ABCDEFGHIJ", AcDbObjectId(), 10.0); },
       window(0, 0, 5, 5), false, true},
      {"text half inside", [] { return new AcDbText(AcGePoint3d(4, 1, 0), L"AB", AcDbObjectId(), 1.0); },
       window(0, 0, 5, 5), false, true},
      {"construction line through the window is never inside",
       [] { return xline(AcGePoint3d(0, 1, 0), AcGeVector3d::kXAxis); }, window(0, 0, 5, 5), false, true},
      {"ray pointing away", [] {
         auto* r = new AcDbRay();
         r->setBasePoint(AcGePoint3d(6, 1, 0));
         r->setUnitDir(AcGeVector3d::kXAxis);
         return r;
       },
       window(0, 0, 5, 5), false, false},
      {"a two-point polygon holds what lies along it",
       [] { return new AcDbLine(AcGePoint3d(1, 0, 0), AcGePoint3d(2, 0, 0)); }, poly({{0, 0}, {5, 0}}), true, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AcDbEntity> ent(c.make());
    EXPECT_EQ(dv::entityInsidePolygon(ent.get(), c.polygon), c.inside) << c.what;
    EXPECT_EQ(dv::entityCrossesPolygon(ent.get(), c.polygon), c.crosses) << c.what;
  }
}

TEST_F(DbTest, BlockReferencesAreHitByTheirBlocksGeometry) {
  const AcDbObjectId blkId = addBlock(L"MARK");
  // Two short lines in an L; the empty corner of their extents is not geometry.
  appendTo(blkId, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  appendTo(blkId, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)));

  AcDbBlockReference ref(AcGePoint3d(50, 0, 0), blkId);
  ref.setScaleFactors(AcGeScale3d(2, 2, 2));
  double d = 0;
  ASSERT_EQ(dv::entityDistanceXY(&ref, {51, 0}, d), Acad::eOk);
  EXPECT_NEAR(d, 0.0, 1e-12);
  ASSERT_EQ(dv::entityDistanceXY(&ref, {51.5, 1.5}, d), Acad::eOk);
  EXPECT_NEAR(d, 1.5, 1e-12);
  EXPECT_TRUE(dv::entityInsidePolygon(&ref, window(49, -1, 53, 3)));
  EXPECT_FALSE(dv::entityInsidePolygon(&ref, window(49, -1, 51, 3)));
  // A window in the empty corner touches nothing.
  EXPECT_FALSE(dv::entityCrossesPolygon(&ref, window(51, 1, 51.5, 1.5)));
  EXPECT_TRUE(dv::entityCrossesPolygon(&ref, window(51, -1, 51.5, 1.5)));
}
