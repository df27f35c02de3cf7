// The start path's corner pass: small tangent arcs re-rounded to the
// machining radius of their class or made sharp (with the start points
// that gives), the arcs it leaves alone, and FilletPathCorner for each pair
// of segment kinds around the arc it replaces.

#include <cmath>
#include <vector>

#include "plfillet.h"
#include "startpathcorner.h"
#include "wirepathtest.h"

namespace {

using wptest::V;

const double kQuarter = std::tan(M_PI / 8.0);

// A counter-clockwise 10 by 6 rectangle with quarter arcs of radius 1 at
// its corners; vertex 0 starts the arc at (0, 0).
const std::vector<V> kRounded = {{0, 1, kQuarter}, {1, 0},  {9, 0, kQuarter}, {10, 1},
                                 {10, 5, kQuarter}, {9, 6}, {1, 6, kQuarter},  {0, 5}};

stStartPathParam convex(double arcMax, double radius) {
  stStartPathParam p;
  p.convexArcMax = arcMax;
  p.convexRadius = radius;
  return p;
}

void expectSame(const std::vector<V>& got, const std::vector<V>& want, double tol = 1e-9) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_NEAR(got[i].x, want[i].x, tol);
    EXPECT_NEAR(got[i].y, want[i].y, tol);
    EXPECT_NEAR(got[i].bulge, want[i].bulge, tol);
  }
}

// The polyline with a fillet of radius r at vertex v, applied as callers do.
std::vector<V> filleted(const std::vector<V>& verts, int v, double r) {
  auto pl = wptest::pline(verts, true);
  stBulgePoint res[3];
  EXPECT_TRUE(FilletPlineVertex(pl.get(), v, r, res, false));
  const int p = v == 0 ? static_cast<int>(verts.size()) - 1 : v - 1;
  pl->setBulgeAt(p, res[0].bulge);
  pl->setPointAt(v, res[2].pt.convert2d());
  pl->setBulgeAt(v, res[2].bulge);
  pl->addVertexAt(v, res[1].pt.convert2d(), res[1].bulge, -1, -1);
  return wptest::verticesOf(pl.get());
}

using CornerPassTest = wptest::WirePathTest;

TEST_F(CornerPassTest, RoundedRectangleMadeSharpGivesFourStartPoints) {
  const AcDbObjectId id = addPline(kRounded);
  std::vector<AcGePoint3d> starts;
  const stStartPathParam p = convex(2, 0);
  EXPECT_TRUE(PostProcessPathSegs(id, &p, starts, true));
  expectSame(wptest::verticesOf(id), {{0, 0}, {10, 0}, {10, 6}, {0, 6}});
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_TRUE(starts[0].isEqualTo(AcGePoint3d(0, 0, 0)));

  // With the last arc ending at vertex 0, that vertex stays on its side.
  std::vector<V> rotated(kRounded.begin() + 1, kRounded.end());
  rotated.push_back(kRounded[0]);
  const AcDbObjectId id2 = addPline(rotated);
  starts.clear();
  EXPECT_TRUE(PostProcessPathSegs(id2, &p, starts, true));
  expectSame(wptest::verticesOf(id2), {{1, 0}, {10, 0}, {10, 6}, {0, 6}, {0, 0}});
  EXPECT_EQ(starts.size(), 4u);
}

TEST_F(CornerPassTest, ArcsAtTheRadiusOrBeyondTheLimitStay) {
  struct Case {
    double arcMax, radius;
  };
  for (const Case c : {Case{2, 1}, Case{0.9, 0}}) {
    const AcDbObjectId id = addPline(kRounded);
    std::vector<AcGePoint3d> starts;
    stStartPathParam p = convex(c.arcMax, c.radius);
    p.concaveArcMax = c.arcMax;
    EXPECT_TRUE(PostProcessPathSegs(id, &p, starts, true));
    expectSame(wptest::verticesOf(id), kRounded);
    EXPECT_TRUE(starts.empty());
  }
}

TEST_F(CornerPassTest, RoundedRectangleReRoundedToHalf) {
  const AcDbObjectId id = addPline(kRounded);
  std::vector<AcGePoint3d> starts;
  const stStartPathParam p = convex(2, 0.5);
  EXPECT_TRUE(PostProcessPathSegs(id, &p, starts, true));
  expectSame(wptest::verticesOf(id), {{0, 0.5, kQuarter}, {0.5, 0},  {9.5, 0, kQuarter}, {10, 0.5},
                                      {10, 5.5, kQuarter}, {9.5, 6}, {0.5, 6, kQuarter},  {0, 5.5}});
  EXPECT_TRUE(starts.empty());
}

TEST_F(CornerPassTest, HalfCircleFlatArcAndNonTangentArcStay) {
  const std::vector<std::vector<V>> shapes = {
      {{0, 0}, {10, 0, 1}, {10, 2}, {0, 2}},                 // half circle of radius 1
      {{0, 0}, {10, 0, 0.0005}, {10.001, 0.001}, {0, 6}},    // bulge at most 0.001
      {{0, 0}, {10, 0, 0.3}, {10, 1}, {0, 1}},               // meets its lines at an angle
  };
  for (const auto& shape : shapes) {
    const AcDbObjectId id = addPline(shape);
    std::vector<AcGePoint3d> starts;
    const stStartPathParam p = convex(100, 0);
    PostProcessPathSegs(id, &p, starts, true);
    expectSame(wptest::verticesOf(id), shape);
  }
}

TEST_F(CornerPassTest, ConcaveCornerUsesItsOwnLimitAndGivesNoStartPoint) {
  // An L plate with a rounded inner corner (radius 1, turning clockwise).
  const std::vector<V> ell = {{0, 0}, {10, 0}, {10, 4}, {5, 4, -kQuarter}, {4, 5}, {4, 10}, {0, 10}};
  const AcDbObjectId id = addPline(ell);
  std::vector<AcGePoint3d> starts;
  stStartPathParam p = convex(0.5, 0);  // the convex limit would not take it
  p.concaveArcMax = 2;
  p.concaveRadius = 0;
  EXPECT_TRUE(PostProcessPathSegs(id, &p, starts, true));
  expectSame(wptest::verticesOf(id), {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});
  EXPECT_TRUE(starts.empty());
}

TEST_F(CornerPassTest, LeadInAndLastSegmentOfAWirePathKeepTheirShape) {
  // A wire path entering at (1, 0), the end of the rounded corner at the
  // origin: that arc is its last segment, into the entry, and stays; the
  // other three corners are made sharp.
  std::vector<V> path = {{5, 3}};
  path.insert(path.end(), kRounded.begin() + 1, kRounded.end());
  path.push_back(kRounded[0]);
  path.push_back(kRounded[1]);
  const AcDbObjectId id = addPline(path, false);
  std::vector<AcGePoint3d> starts;
  const stStartPathParam p = convex(2, 0);
  EXPECT_TRUE(PostProcessPathSegs(id, &p, starts, true));
  expectSame(wptest::verticesOf(id), {{5, 3}, {1, 0}, {10, 0}, {10, 6}, {0, 6}, {0, 1, kQuarter}, {1, 0}});
  EXPECT_EQ(starts.size(), 3u);
}

// FilletPathCorner on a corner rounded with radius 1: radius 0 gives the
// sharp corner back, radius 0.5 the corner rounded with 0.5.
TEST_F(CornerPassTest, FilletPathCornerForEachPairOfKinds) {
  struct Case {
    const char* name;
    std::vector<V> sharp;
    int corner;
  };
  const Case cases[] = {
      {"line-line", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1},
      {"line-arc", {{0, 0}, {10, 0, 0.4}, {10, 10}, {0, 10}}, 1},
      {"arc-line", {{0, 0}, {10, 0, 0.4}, {10, 10}, {0, 10}}, 2},
      {"arc-arc", {{0, 0, 0.4}, {10, 0, 0.4}, {10, 10}, {0, 10}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<V> rounded = filleted(c.sharp, c.corner, 1.0);
    for (double s : {0.0, 0.5}) {
      SCOPED_TRACE(s);
      const AcDbObjectId id = addPline(rounded);
      AcDbPolyline* pl = nullptr;
      ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
      stPlineSeg seg1, seg2;
      ASSERT_TRUE(GetSegAtIndex(pl, c.corner - 1, seg1));
      ASSERT_TRUE(GetSegAtIndex(pl, c.corner + 1, seg2));
      pl->close();
      AcGePoint2d corner;
      ASSERT_TRUE(FilletPathCorner(id, s, seg1, seg2, corner, true));
      if (s == 0.0) {
        expectSame(wptest::verticesOf(id), c.sharp, 1e-7);
        EXPECT_NEAR(corner.x, c.sharp[c.corner].x, 1e-7);
        EXPECT_NEAR(corner.y, c.sharp[c.corner].y, 1e-7);
      } else {
        expectSame(wptest::verticesOf(id), filleted(c.sharp, c.corner, s), 1e-7);
      }
    }
  }
}

TEST_F(CornerPassTest, ArcTurningBackSharplyBecomesTwoLinesMeetingOnTheLine) {
  // A line along +X into a small arc, then an arc of the circle about
  // (20, 5) of radius 10 starting at 200 degrees: the line meets that
  // circle at 210 degrees, past the arc's start, so the corner turns back
  // at less than a right angle.
  const double r = 10, a0 = 200 * M_PI / 180, a1 = 270 * M_PI / 180;
  const AcGePoint2d A2s(20 + r * std::cos(a0), 5 + r * std::sin(a0));
  const std::vector<V> shape = {{0, 0}, {9, 0, 0.2}, {A2s.x, A2s.y, std::tan((a1 - a0) / 4)}, {20, -5}, {0, -5}};
  const AcDbObjectId id = addPline(shape);
  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
  stPlineSeg seg1, seg2;
  ASSERT_TRUE(GetSegAtIndex(pl, 0, seg1));
  ASSERT_TRUE(GetSegAtIndex(pl, 2, seg2));
  pl->close();
  AcGePoint2d corner;
  ASSERT_TRUE(FilletPathCorner(id, 0.0, seg1, seg2, corner, true));
  // Y on the line where A2's start tangent (direction 290 degrees) meets it.
  const double t = A2s.y / std::sin(70 * M_PI / 180);
  const double yx = A2s.x + t * std::cos(70 * M_PI / 180);
  EXPECT_NEAR(corner.x, yx, 1e-9);
  EXPECT_NEAR(corner.y, 0, 1e-9);
  const auto out = wptest::verticesOf(id);
  ASSERT_EQ(out.size(), shape.size());
  EXPECT_NEAR(out[1].x, yx, 1e-9);
  EXPECT_NEAR(out[1].bulge, 0, 1e-12);
  EXPECT_NEAR(out[2].x, A2s.x, 1e-12);
}

}  // namespace
