// Offsets of curves: the side by sign, polylines with sharp and rounded
// joins, collapsing corners and shapes, vertex 0 across from the source's,
// open polylines, and degenerate input.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dbtest.h"

namespace {

using dvtest::pline;
using dvtest::V;

// The curves an offset made, owned.
struct Offsets {
  Acad::ErrorStatus es = Acad::eOk;
  std::vector<std::unique_ptr<AcDbEntity>> curves;
  AcDbPolyline* pline(std::size_t i) const { return AcDbPolyline::cast(curves.at(i).get()); }
};

Offsets offset(const AcDbCurve& c, double d) {
  AcDbVoidPtrArray out;
  Offsets r;
  r.es = c.getOffsetCurves(d, out);
  for (void* p : out) r.curves.emplace_back(static_cast<AcDbEntity*>(p));
  return r;
}

::testing::AssertionResult Vertices(const AcDbPolyline* pl, const std::vector<V>& want) {
  if (!pl) return ::testing::AssertionFailure() << "not a polyline";
  auto failure = [&] {
    auto f = ::testing::AssertionFailure() << "got";
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
      AcGePoint2d p;
      double b = 0;
      pl->getPointAt(i, p);
      pl->getBulgeAt(i, b);
      f << " (" << p.x << ", " << p.y << ", b " << b << ")";
    }
    return f;
  };
  if (pl->numVerts() != want.size()) return failure();
  for (unsigned int i = 0; i < pl->numVerts(); ++i) {
    AcGePoint2d p;
    double b = 0;
    pl->getPointAt(i, p);
    pl->getBulgeAt(i, b);
    if (p.distanceTo(AcGePoint2d(want[i].x, want[i].y)) > 1e-9 || std::fabs(b - want[i].bulge) > 1e-9) return failure();
  }
  return ::testing::AssertionSuccess();
}

double area(const AcDbCurve* c) {
  double a = 0;
  c->getArea(a);
  return a;
}

const std::vector<V> kSquareCcw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<V> kSquareCw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
const std::vector<V> kL = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
// Two lines joined by half circles at both ends.
const std::vector<V> kSlot = {{0, 0}, {10, 0, 1.0}, {10, 4}, {0, 4, 1.0}};
// A square with a half-circle notch of radius 2 cut into its top edge.
const std::vector<V> kNotched = {{0, 0}, {10, 0}, {10, 10}, {7, 10, -1.0}, {3, 10}, {0, 10}};

}  // namespace

TEST(Offset, ClosedPolylinesBySideAndDirection) {
  struct Case {
    std::string what;
    std::vector<V> source;
    double d;
    std::vector<V> want;
  };
  const std::vector<Case> cases = {
      {"counter-clockwise square grows", kSquareCcw, 1.0, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}},
      {"counter-clockwise square shrinks", kSquareCcw, -1.0, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}},
      {"clockwise square shrinks", kSquareCw, 1.0, {{1, 1}, {1, 9}, {9, 9}, {9, 1}}},
      {"clockwise square grows", kSquareCw, -1.0, {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}}},
      {"vertex 0 stays across from the source's", {{10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1.0,
       {{11, -1}, {11, 11}, {-1, 11}, {-1, -1}}},
      {"L grows: its inner corner is trimmed", kL, 1.0, {{-1, -1}, {11, -1}, {11, 6}, {6, 6}, {6, 11}, {-1, 11}}},
      {"L shrinks: its inner corner is extended", kL, -2.0, {{2, 2}, {8, 2}, {8, 3}, {3, 3}, {3, 8}, {2, 8}}},
      {"slot grows: tangent joins", kSlot, 1.0, {{0, -1}, {10, -1, 1.0}, {10, 5}, {0, 5, 1.0}}},
      {"slot shrinks", kSlot, -1.0, {{0, 1}, {10, 1, 1.0}, {10, 3}, {0, 3, 1.0}}},
      {"a notch wider than the offset: its arc shrinks and meets the edges", kNotched, 0.5,
       {{-0.5, -0.5},
        {10.5, -0.5},
        {10.5, 10.5},
        {5 + std::sqrt(2.0), 10.5, -std::sqrt(2.0)},
        {5 - std::sqrt(2.0), 10.5},
        {-0.5, 10.5}}},
  };
  for (const Case& c : cases) {
    auto src = pline(c.source, true);
    Offsets r = offset(*src, c.d);
    ASSERT_EQ(r.es, Acad::eOk) << c.what;
    ASSERT_EQ(r.curves.size(), 1u) << c.what;
    EXPECT_TRUE(r.pline(0)->isClosed()) << c.what;
    EXPECT_TRUE(Vertices(r.pline(0), c.want)) << c.what;
  }
}

TEST(Offset, AreasAreExactWithArcs) {
  auto slot = pline(kSlot, true);
  EXPECT_NEAR(area(offset(*slot, 1.0).pline(0)), 60.0 + 9.0 * kGePi, 1e-9);
  EXPECT_NEAR(area(offset(*slot, -1.0).pline(0)), 20.0 + kGePi, 1e-9);

  // The notch's part below the chord y = 10.5 of a circle of radius 1.5.
  auto notched = pline(kNotched, true);
  const double r = 1.5, h = 0.5;
  const double cap = r * r * std::acos(h / r) - h * std::sqrt(r * r - h * h);
  EXPECT_NEAR(area(offset(*notched, 0.5).pline(0)), 121.0 - (kGePi * r * r - cap), 1e-9);
  // Offset past the notch's radius: the notch closes, and arcs of radius 2.5
  // about its corners meet at (5, 11.5) below the top edge y = 12.5.
  Offsets filled = offset(*notched, 2.5);
  ASSERT_EQ(filled.curves.size(), 1u);
  const double underArc = 1.5 + 3.125 * std::asin(0.8);  // under one corner arc, 2 wide
  EXPECT_NEAR(area(filled.pline(0)), 225.0 - 2.0 * (5.0 - underArc), 1e-9);
  double param = 0;
  EXPECT_EQ(filled.pline(0)->getParamAtPoint(AcGePoint3d(5, 11.5, 0), param), Acad::eOk);
}

TEST(Offset, CollapsesAndSplits) {
  struct Case {
    std::string what;
    std::vector<V> source;
    double d;
    std::vector<double> areas;  // one closed curve each
  };
  // Two 10 x 10 squares joined by a bridge 2 wide.
  const std::vector<V> dumbbell = {{0, 0},   {10, 0},  {10, 4}, {15, 4}, {15, 0},  {25, 0},
                                   {25, 10}, {15, 10}, {15, 6}, {10, 6}, {10, 10}, {0, 10}};
  const std::vector<Case> cases = {
      {"a rectangle shrunk to nothing", {{0, 0}, {10, 0}, {10, 2}, {0, 2}}, -1.0, {}},
      {"a rectangle shrunk past nothing", {{0, 0}, {10, 0}, {10, 2}, {0, 2}}, -1.5, {}},
      {"an L shrunk past its arms", kL, -3.0, {}},
      {"a slot shrunk to its centre line", kSlot, -2.0, {}},
      {"a slot shrunk past it", kSlot, -2.5, {}},
      {"a dumbbell pinched in two", dumbbell, -1.5, {49.0, 49.0}},
      {"a dumbbell shrunk a little stays whole", dumbbell, -0.5, {81.0 + 81.0 + 6.0}},
  };
  for (const Case& c : cases) {
    auto src = pline(c.source, true);
    Offsets r = offset(*src, c.d);
    ASSERT_EQ(r.es, Acad::eOk) << c.what;
    ASSERT_EQ(r.curves.size(), c.areas.size()) << c.what;
    for (std::size_t i = 0; i < c.areas.size(); ++i) {
      EXPECT_TRUE(r.pline(i)->isClosed()) << c.what;
      EXPECT_NEAR(area(r.pline(i)), c.areas[i], 1e-9) << c.what;
    }
  }
}

TEST(Offset, OpenPolylines) {
  struct Case {
    std::string what;
    std::vector<V> source;
    double d;
    std::vector<V> want;
  };
  const std::vector<Case> cases = {
      {"a corner offset outside is sharp", {{0, 0}, {10, 0}, {10, 10}}, 1.0, {{0, -1}, {11, -1}, {11, 10}}},
      {"a corner offset inside is trimmed", {{0, 0}, {10, 0}, {10, 10}}, -1.0, {{0, 1}, {9, 1}, {9, 10}}},
      {"a bump keeps its shape", {{0, 0}, {10, 0}, {10, 1}, {11, 1}, {11, 0}, {20, 0}}, -2.0,
       {{0, 2}, {8, 2}, {8, 3}, {13, 3}, {13, 2}, {20, 2}}},
      {"a notch narrower than the offset is bridged", {{0, 0}, {10, 0}, {10, -1}, {11, -1}, {11, 0}, {20, 0}}, -2.0,
       {{0, 2}, {20, 2}}},
      {"a step shorter than the offset", {{0, 0}, {10, 0}, {10, 1}, {20, 1}}, -2.0, {{0, 2}, {8, 2}, {8, 3}, {20, 3}}},
      // The arc's circle shrinks away from the line: an arc about the vertex joins them.
      {"a rounded join where neighbours no longer meet", {{0, 0}, {10, 0, 1.0}, {14, 0}}, -1.5,
       {{0, 1.5}, {10, 1.5, -std::tan(kGePi / 8)}, {11.5, 0, 1.0}, {12.5, 0}}},
  };
  for (const Case& c : cases) {
    auto src = pline(c.source, false);
    Offsets r = offset(*src, c.d);
    ASSERT_EQ(r.es, Acad::eOk) << c.what;
    ASSERT_EQ(r.curves.size(), 1u) << c.what;
    EXPECT_FALSE(r.pline(0)->isClosed()) << c.what;
    EXPECT_TRUE(Vertices(r.pline(0), c.want)) << c.what;
  }
}

TEST(Offset, LinesArcsCirclesAndErrors) {
  AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
  Offsets r = offset(line, 1.0);
  ASSERT_EQ(r.curves.size(), 1u);
  auto* l = AcDbLine::cast(r.curves[0].get());
  EXPECT_TRUE(l->startPoint().isEqualTo(AcGePoint3d(0, -1, 0)));
  AcDbVoidPtrArray out;
  ASSERT_EQ(line.getOffsetCurvesGivenPlaneNormal(AcGeVector3d(0, 0, -1), 1.0, out), Acad::eOk);
  EXPECT_TRUE(AcDbLine::cast(static_cast<AcRxObject*>(out[0]))->startPoint().isEqualTo(AcGePoint3d(0, 1, 0)));
  delete static_cast<AcDbEntity*>(out[0]);

  AcDbCircle circle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 5.0);
  circle.setColorIndex(3);
  r = offset(circle, 2.0);
  auto* c = AcDbCircle::cast(r.curves.at(0).get());
  EXPECT_EQ(c->radius(), 7.0);
  EXPECT_EQ(c->colorIndex(), 3);
  EXPECT_TRUE(offset(circle, -5.0).curves.empty());
  EXPECT_EQ(offset(circle, -6.0).es, Acad::eOk);
  out.removeAll();
  ASSERT_EQ(circle.getOffsetCurvesGivenPlaneNormal(AcGeVector3d(0, 0, -1), 2.0, out), Acad::eOk);
  EXPECT_EQ(AcDbCircle::cast(static_cast<AcRxObject*>(out[0]))->radius(), 3.0);
  delete static_cast<AcDbEntity*>(out[0]);
  out.removeAll();
  EXPECT_EQ(circle.getOffsetCurvesGivenPlaneNormal(AcGeVector3d::kXAxis, 2.0, out), Acad::eNotApplicable);

  AcDbArc arc(AcGePoint3d(0, 0, 0), 5.0, 0.0, kGePi / 2);
  r = offset(arc, 1.0);
  auto* a = AcDbArc::cast(r.curves.at(0).get());
  EXPECT_EQ(a->radius(), 6.0);
  EXPECT_EQ(a->endAngle(), kGePi / 2);

  // Degenerate polylines are refused; nothing is made.
  for (const auto& verts : std::vector<std::vector<V>>{{}, {{1, 1}}, {{1, 1}, {1, 1}, {1, 1}}}) {
    auto pl = pline(verts, true);
    Offsets bad = offset(*pl, 1.0);
    EXPECT_EQ(bad.es, Acad::eDegenerateGeometry);
    EXPECT_TRUE(bad.curves.empty());
  }
  EXPECT_EQ(offset(AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 1, 0)), 1.0).es, Acad::eDegenerateGeometry);
  EXPECT_EQ(offset(AcDbRay(), 1.0).es, Acad::eNotApplicable);

  // Coincident vertices are skipped; a 2D polyline gives 2D polylines.
  AcGePoint3dArray pts;
  for (const V& v : kSquareCcw) pts.append(AcGePoint3d(v.x, v.y, 0));
  pts.insertAt(1, AcGePoint3d(0, 0, 0));
  AcDb2dPolyline pl2(AcDb::k2dSimplePoly, pts, 0.0, true);
  r = offset(pl2, 1.0);
  ASSERT_EQ(r.curves.size(), 1u);
  auto* o2 = AcDb2dPolyline::cast(r.curves[0].get());
  ASSERT_NE(o2, nullptr);
  EXPECT_NEAR(area(o2), 144.0, 1e-9);
}
