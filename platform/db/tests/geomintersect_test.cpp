// Intersections of entities: extend modes, order along the first operand,
// shared vertices and tangent touches once, both arc orientations, the
// projection-plane form, and the classes that are not curves.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/dbgeomtext.h"
#include "db/dbgeomregion.h"
#include "dbtest.h"

using dvtest::DbTest;
using dvtest::newPolyline;

namespace {

using Make = std::function<AcDbEntity*()>;

Make line(double x0, double y0, double x1, double y1, double z = 0.0) {
  return [=] { return new AcDbLine(AcGePoint3d(x0, y0, z), AcGePoint3d(x1, y1, z)); };
}

Make circle(double x, double y, double r) {
  return [=] { return new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r); };
}

Make arc(double x, double y, double r, double a0, double a1) {
  return [=] { return new AcDbArc(AcGePoint3d(x, y, 0), r, a0, a1); };
}

::testing::AssertionResult SamePoints(const AcGePoint3dArray& got, const std::vector<AcGePoint3d>& want) {
  bool same = got.length() == static_cast<int>(want.size());
  for (int i = 0; same && i < got.length(); ++i) same = got[i].distanceTo(want[static_cast<std::size_t>(i)]) < 1e-9;
  if (same) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "got";
  for (const AcGePoint3d& p : got) failure << " (" << p.x << ", " << p.y << ", " << p.z << ")";
  return failure << ", want " << want.size() << " points";
}

}  // namespace

TEST(Intersect, PairsModesAndOrder) {
  struct Case {
    std::string what;
    Make a, b;
    AcDb::Intersect mode;
    std::vector<AcGePoint3d> want;
  };
  const auto square = [] { return newPolyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true); };
  const auto elbow = [] { return newPolyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}); };
  const std::vector<Case> cases = {
      {"crossing lines", line(0, 0, 10, 0), line(5, -5, 5, 5), AcDb::kOnBothOperands, {{5, 0, 0}}},
      {"lines short of each other", line(0, 0, 4, 0), line(5, -5, 5, 5), AcDb::kOnBothOperands, {}},
      {"this line extended", line(0, 0, 4, 0), line(5, -5, 5, 5), AcDb::kExtendThis, {{5, 0, 0}}},
      {"the other line extended does not reach this one", line(0, 0, 4, 0), line(5, -5, 5, 5), AcDb::kExtendArg, {}},
      {"both extended", line(0, 0, 4, 0), line(5, 1, 5, 5), AcDb::kExtendBoth, {{5, 0, 0}}},
      {"parallel lines", line(0, 0, 4, 0), line(0, 1, 4, 1), AcDb::kExtendBoth, {}},
      {"collinear lines meeting end to end", line(0, 0, 4, 0), line(4, 0, 8, 0), AcDb::kOnBothOperands, {{4, 0, 0}}},
      {"overlapping collinear lines share a stretch, not points", line(0, 0, 4, 0), line(2, 0, 8, 0),
       AcDb::kOnBothOperands, {}},
      {"arc missed by a line", arc(0, 0, 5, 0, kGePi / 2), line(-10, -3, 10, -3), AcDb::kOnBothOperands, {}},
      {"arc extended to its circle: from its start counter-clockwise", arc(0, 0, 5, 0, kGePi / 2),
       line(-10, -3, 10, -3), AcDb::kExtendThis, {{-4, -3, 0}, {4, -3, 0}}},
      {"circle: from angle 0 counter-clockwise", circle(0, 0, 5), line(-10, 3, 10, 3), AcDb::kOnBothOperands,
       {{4, 3, 0}, {-4, 3, 0}}},
      {"line first: along the line", line(-10, 3, 10, 3), circle(0, 0, 5), AcDb::kOnBothOperands,
       {{-4, 3, 0}, {4, 3, 0}}},
      {"tangent touch once", circle(0, 0, 5), line(-10, 5, 10, 5), AcDb::kOnBothOperands, {{0, 5, 0}}},
      {"two circles", circle(0, 0, 5), circle(8, 0, 5), AcDb::kOnBothOperands, {{4, 3, 0}, {4, -3, 0}}},
      {"circles touching", circle(0, 0, 5), circle(10, 0, 5), AcDb::kOnBothOperands, {{5, 0, 0}}},
      {"arcs of one circle meeting end to end", arc(0, 0, 5, 0, kGePi / 2), arc(0, 0, 5, kGePi / 2, kGePi),
       AcDb::kOnBothOperands, {{0, 5, 0}}},
      {"overlapping arcs of one circle", arc(0, 0, 5, 0, kGePi / 2), arc(0, 0, 5, kGePi / 4, kGePi),
       AcDb::kOnBothOperands, {}},
      {"through a polyline vertex: once", elbow, line(0, -4, 10, 6), AcDb::kOnBothOperands, {{4, 0, 0}}},
      {"polyline vertex on the line", elbow, line(4, -2, 4, 0), AcDb::kOnBothOperands, {{4, 0, 0}}},
      {"closed polyline: by parameter", square, line(-1, 2, 5, 2), AcDb::kOnBothOperands, {{4, 2, 0}, {0, 2, 0}}},
      {"line across a closed polyline", line(-1, 2, 5, 2), square, AcDb::kOnBothOperands, {{0, 2, 0}, {4, 2, 0}}},
      {"closing vertex once", square, line(-1, -1, 1, 1), AcDb::kOnBothOperands, {{0, 0, 0}}},
      {"counter-clockwise bulge lies below", [] { return newPolyline({{0, 0, 1.0}, {4, 0, 0}}); },
       line(2, -5, 2, 5), AcDb::kOnBothOperands, {{2, -2, 0}}},
      {"clockwise bulge lies above", [] { return newPolyline({{0, 0, -1.0}, {4, 0, 0}}); }, line(2, -5, 2, 5),
       AcDb::kOnBothOperands, {{2, 2, 0}}},
      {"extended polyline: first segment backward", elbow, line(-2, -5, -2, 5), AcDb::kExtendThis, {{-2, 0, 0}}},
      {"extended polyline: last segment forward", elbow, line(-5, 6, 10, 6), AcDb::kExtendThis, {{4, 6, 0}}},
      {"extended polyline: first arc segment along its circle, before its start",
       [] { return newPolyline({{0, 0, 1.0}, {4, 0, 0}, {4, 4, 0}}); }, line(-5, 1, 10, 1), AcDb::kExtendThis,
       {{2 + std::sqrt(3.0), 1, 0}, {2 - std::sqrt(3.0), 1, 0}, {4, 1, 0}}},
      {"closed polyline is not extended", square, line(-2, -5, -2, 5), AcDb::kExtendThis, {}},
      {"construction line along X", [] {
         auto* x = new AcDbXline();
         x->setUnitDir(AcGeVector3d::kXAxis);
         return x;
       },
       circle(0, 0, 5), AcDb::kOnBothOperands, {{-5, 0, 0}, {5, 0, 0}}},
      {"ray from inside a square", [] {
         auto* r = new AcDbRay();
         r->setBasePoint(AcGePoint3d(2, 2, 0));
         return r;
       },
       square, AcDb::kOnBothOperands, {{4, 2, 0}}},
      {"point on a line", [] { return new AcDbPoint(AcGePoint3d(3, 0, 0)); }, line(0, 0, 10, 0),
       AcDb::kOnBothOperands, {{3, 0, 0}}},
      {"point off a line", [] { return new AcDbPoint(AcGePoint3d(3, 1e-6, 0)); }, line(0, 0, 10, 0),
       AcDb::kOnBothOperands, {}},
      {"lines at different heights do not meet", line(0, 0, 10, 0, 5), line(5, -5, 5, 5), AcDb::kOnBothOperands, {}},
      {"text box edges: bottom, right, top, left",
       [] { return new AcDbText(AcGePoint3d(0, 0, 0), L"AB", AcDbObjectId(), 1.0); }, line(-1, 0.5, 5, 0.5),
       AcDb::kOnBothOperands, {{dv::geo::textAdvance(L"AB", 1.0), 0.5, 0}, {0, 0.5, 0}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AcDbEntity> a(c.a()), b(c.b());
    AcGePoint3dArray pts;
    ASSERT_EQ(a->intersectWith(b.get(), c.mode, pts), Acad::eOk) << c.what;
    EXPECT_TRUE(SamePoints(pts, c.want)) << c.what;
  }
}

TEST(Intersect, ProjectedOntoAPlaneReportsPointsOnTheFirstEntity) {
  AcDbLine high(AcGePoint3d(0, 0, 5), AcGePoint3d(10, 0, 5));
  AcDbLine low(AcGePoint3d(5, -5, 0), AcGePoint3d(5, 5, 0));
  AcGePoint3dArray pts;
  ASSERT_EQ(high.intersectWith(&low, AcDb::kOnBothOperands, AcGePlane::kXYPlane, pts), Acad::eOk);
  EXPECT_TRUE(SamePoints(pts, {{5, 0, 5}}));
  pts.removeAll();
  ASSERT_EQ(low.intersectWith(&high, AcDb::kOnBothOperands, AcGePlane::kXYPlane, pts), Acad::eOk);
  EXPECT_TRUE(SamePoints(pts, {{5, 0, 0}}));

  // A ray at another height against a polyline whose clockwise arc bulges inward.
  AcDbRay ray;
  ray.setBasePoint(AcGePoint3d(-10, 1, 3));
  std::unique_ptr<AcDbPolyline> pl(newPolyline({{0, 0, 0}, {4, 0, -1.0}, {4, 4, 0}, {0, 4, 0}}, true));
  pts.removeAll();
  ASSERT_EQ(ray.intersectWith(pl.get(), AcDb::kOnBothOperands, AcGePlane::kXYPlane, pts), Acad::eOk);
  EXPECT_TRUE(SamePoints(pts, {{0, 1, 3}, {4 - std::sqrt(3.0), 1, 3}}));

  // Arcs tilted against the plane have no projection here.
  AcDbCircle tilted(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 1), 1.0);
  EXPECT_EQ(tilted.intersectWith(&low, AcDb::kOnBothOperands, AcGePlane::kXYPlane, pts), Acad::eNotApplicable);
  EXPECT_EQ(low.intersectWith(nullptr, AcDb::kOnBothOperands, pts), Acad::eNullEntityPointer);
}

TEST_F(DbTest, IntersectWithBlockReferencesAndRegions) {
  const AcDbObjectId blkId = addBlock(L"TICK");
  appendTo(blkId, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  AcDbBlockReference ref(AcGePoint3d(10, 0, 0), blkId);
  ref.setRotation(kGePi / 2);
  AcDbLine across(AcGePoint3d(9, 0.5, 0), AcGePoint3d(11, 0.5, 0));
  AcGePoint3dArray pts;
  ASSERT_EQ(ref.intersectWith(&across, AcDb::kOnBothOperands, pts), Acad::eOk);
  EXPECT_TRUE(SamePoints(pts, {{10, 0.5, 0}}));

  AcDbCircle c(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0);
  AcDbVoidPtrArray curves, regions;
  curves.append(&c);
  ASSERT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
  std::unique_ptr<AcDbRegion> region(static_cast<AcDbRegion*>(regions[0]));
  pts.removeAll();
  ASSERT_EQ(region->intersectWith(&across, AcDb::kExtendArg, pts), Acad::eOk);
  EXPECT_EQ(pts.length(), 2);
}
