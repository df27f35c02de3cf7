// Curve services, exact extents and transforms across the entity classes:
// both arc orientations, tilted arcs, nested block references.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/dbgeomtext.h"
#include "dbtest.h"

using dvtest::DbTest;
using dvtest::newPolyline;

namespace {

::testing::AssertionResult Extents(const AcDbEntity* e, const AcGePoint3d& lo, const AcGePoint3d& hi) {
  AcDbExtents ext;
  if (e->getGeomExtents(ext) != Acad::eOk) return ::testing::AssertionFailure() << "no extents";
  const AcGeTol tol(1e-9, 1e-9);
  if (ext.minPoint().isEqualTo(lo, tol) && ext.maxPoint().isEqualTo(hi, tol)) return ::testing::AssertionSuccess();
  const AcGePoint3d a = ext.minPoint(), b = ext.maxPoint();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") - (" << b.x << ", " << b.y << ", "
                                       << b.z << ")";
}

const double kR2 = std::sqrt(2.0);

}  // namespace

TEST(CurveGeometry, ExactExtents) {
  struct Case {
    std::string what;
    std::function<AcDbEntity*()> make;
    AcGePoint3d lo, hi;
  };
  const std::vector<Case> cases = {
      {"arc across angle 0 reaches +X", [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 2.0, -kGePi / 4, kGePi / 4); },
       {kR2, -kR2, 0}, {2, kR2, 0}},
      {"arc about -Z runs the other way round",
       [] { return new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, -1), 2.0, -kGePi / 4, kGePi / 4); },
       {-2, -kR2, 0}, {-kR2, kR2, 0}},
      {"tilted arc: extremes along the world axes",
       [] { return new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, -1, 1), 1.0, 0.0, kGePi); },
       {-1, 0, 0}, {1, 1 / kR2, 1 / kR2}},
      {"tilted circle", [] { return new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 1), 2.0); },
       {-kR2, -2, -kR2}, {kR2, 2, kR2}},
      {"counter-clockwise bulge reaches below",
       [] { return newPolyline({{0, 0, 1.0}, {4, 0, 0}}); }, {0, -2, 0}, {4, 0, 0}},
      {"clockwise bulge reaches above", [] { return newPolyline({{0, 0, -1.0}, {4, 0, 0}}); }, {0, 0, 0}, {4, 2, 0}},
      // Its sagitta is bulge x half the chord.
      {"small bulge stays between its ends", [] { return newPolyline({{0, 0, 0.1}, {4, 0, 0}}); }, {0, -0.2, 0},
       {4, 0, 0}},
      {"closing arc of a closed polyline",
       [] { return newPolyline({{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, -1.0}}, true); }, {0, -1, 0}, {2, 2, 0}},
      {"face", [] { return new AcDbFace(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 2), AcGePoint3d(0, 3, 0)); },
       {0, 0, 0}, {1, 3, 2}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AcDbEntity> e(c.make());
    EXPECT_TRUE(Extents(e.get(), c.lo, c.hi)) << c.what;
  }
  AcDbXline xline;
  AcDbExtents ext;
  EXPECT_EQ(xline.getGeomExtents(ext), Acad::eInvalidExtents);

  // An arc tilted every way: its box is the box of densely sampled points.
  AcDbArc tilted(AcGePoint3d(1, 2, 3), AcGeVector3d(1, 2, 3), 2.0, 0.3, 2.9);
  ASSERT_EQ(tilted.getGeomExtents(ext), Acad::eOk);
  AcDbExtents sampled;
  for (int k = 0; k <= 20000; ++k) {
    AcGePoint3d p;
    tilted.getPointAtParam(0.3 + 2.6 * k / 20000, p);
    sampled.addPoint(p);
  }
  EXPECT_TRUE(ext.minPoint().isEqualTo(sampled.minPoint(), AcGeTol(1e-7, 1e-7)));
  EXPECT_TRUE(ext.maxPoint().isEqualTo(sampled.maxPoint(), AcGeTol(1e-7, 1e-7)));
}

TEST(CurveGeometry, TransformsOfEveryClass) {
  // Quarter turn about Z through (1, 1), then each class is checked by its extents.
  const AcGeMatrix3d turn = AcGeMatrix3d::rotation(kGePi / 2, AcGeVector3d::kZAxis, AcGePoint3d(1, 1, 0));
  const AcGeMatrix3d mirror = AcGeMatrix3d::mirroring(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis);
  const AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0));
  const AcGeMatrix3d twice = AcGeMatrix3d::scaling(2.0);
  struct Case {
    std::string what;
    std::function<AcDbEntity*()> make;
    AcGeMatrix3d m;
    AcGePoint3d lo, hi;
  };
  const std::vector<Case> cases = {
      {"line turned", [] { return new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(3, 1, 0)); }, turn, {1, 1, 0}, {1, 3, 0}},
      {"arc turned", [] { return new AcDbArc(AcGePoint3d(1, 1, 0), 1.0, 0.0, kGePi / 2); }, turn, {0, 1, 0}, {1, 2, 0}},
      {"arc mirrored", [] { return new AcDbArc(AcGePoint3d(1, 0, 0), 1.0, 0.0, kGePi / 2); }, mirror, {-2, 0, 0},
       {-1, 1, 0}},
      {"circle scaled", [] { return new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 1.0); }, twice, {0, 0, 0},
       {4, 4, 0}},
      {"polyline with a bulge turned", [] { return newPolyline({{1, 1, 1.0}, {3, 1, 0}}); }, turn, {1, 1, 0}, {2, 3, 0}},
      {"polyline with a bulge mirrored", [] { return newPolyline({{1, 1, 1.0}, {3, 1, 0}}); }, mirror, {-3, 0, 0},
       {-1, 1, 0}},
      {"2D polyline moved",
       [] { return dvtest::new2dPolyline({{0, 0, -1.0}, {2, 0}}); },
       move, {10, 0, 0}, {12, 1, 0}},
      {"point moved", [] { return new AcDbPoint(AcGePoint3d(1, 2, 3)); }, move, {11, 2, 3}, {11, 2, 3}},
      {"face turned", [] { return new AcDbFace(AcGePoint3d(1, 1, 0), AcGePoint3d(2, 1, 0), AcGePoint3d(2, 2, 0)); }, turn,
       {0, 1, 0}, {1, 2, 0}},
      {"text turned", [] { return new AcDbText(AcGePoint3d(1, 1, 0), L"AB", AcDbObjectId(), 1.0); }, turn, {0, 1, 0},
       {1, 1 + dv::geo::textAdvance(L"AB", 1.0), 0}},
      {"MText scaled",
       [] {
         auto* m = new AcDbMText();
         m->setContents(L"AB");
         m->setTextHeight(1.0);
         return m;
       },
       twice, {0, -2, 0}, {2 * dv::geo::textAdvance(L"AB", 1.0), 0, 0}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AcDbEntity> e(c.make());
    ASSERT_EQ(e->transformBy(c.m), Acad::eOk) << c.what;
    EXPECT_TRUE(Extents(e.get(), c.lo, c.hi)) << c.what;
  }
  // A ray turns with its direction; arcs refuse unequal scaling.
  AcDbRay ray;
  ray.setBasePoint(AcGePoint3d(2, 1, 0));
  ASSERT_EQ(ray.transformBy(turn), Acad::eOk);
  EXPECT_TRUE(ray.basePoint().isEqualTo(AcGePoint3d(1, 2, 0)));
  EXPECT_TRUE(ray.unitDir().isEqualTo(AcGeVector3d::kYAxis));
  AcGeMatrix3d stretch;
  stretch.entry[0][0] = 2.0;
  AcDbArc arc(AcGePoint3d(0, 0, 0), 1.0, 0.0, 1.0);
  EXPECT_EQ(arc.transformBy(stretch), Acad::eNotApplicable);
}

TEST(CurveGeometry, PolylineParametersInBothOrientations) {
  // Each arc is a half circle of radius 1 from (0, 0) to (2, 0): counter-clockwise
  // passes (1, -1), clockwise (1, 1).
  for (const double bulge : {1.0, -1.0}) {
    std::unique_ptr<AcDbPolyline> pl(newPolyline({{0, 0, bulge}, {2, 0, 0}, {2, 3, 0}}));
    const AcGePoint3d mid(1, -bulge, 0);
    double param = 0, dist = 0;
    ASSERT_EQ(pl->getParamAtPoint(mid, param), Acad::eOk);
    EXPECT_NEAR(param, 0.5, 1e-12);
    ASSERT_EQ(pl->getDistAtPoint(mid, dist), Acad::eOk);
    EXPECT_NEAR(dist, kGePi / 2, 1e-12);
    AcGePoint3d at;
    ASSERT_EQ(pl->getPointAtParam(0.25, at), Acad::eOk);
    EXPECT_TRUE(at.isEqualTo(AcGePoint3d(1 - 1 / kR2, -bulge / kR2, 0), AcGeTol(1e-12, 1e-12)));
    ASSERT_EQ(pl->getPointAtDist(kGePi + 1.5, at), Acad::eOk);
    EXPECT_TRUE(at.isEqualTo(AcGePoint3d(2, 1.5, 0)));
    // The derivative points along travel: at the arc's start straight down or up.
    AcGeVector3d d;
    ASSERT_EQ(pl->getFirstDeriv(0.0, d), Acad::eOk);
    EXPECT_LT(d.y * bulge, 0.0);
    EXPECT_NEAR(d.x, 0.0, 1e-12);
    // Within the on-curve tolerance a point counts; beyond it, it fails.
    EXPECT_EQ(pl->getDistAtPoint(AcGePoint3d(2 + 5e-11, 1, 0), dist), Acad::eOk);
    EXPECT_EQ(pl->getDistAtPoint(AcGePoint3d(2 + 1e-8, 1, 0), dist), Acad::eInvalidInput);
    EXPECT_EQ(pl->getDistAtPoint(AcGePoint3d(1, 0, 0), dist), Acad::eInvalidInput);
    double area = 0;
    pl->getArea(area);
    EXPECT_NEAR(area, std::fabs(3.0 + bulge * kGePi / 2), 1e-12);  // closed by the chord back to (0, 0)
  }

  // The closest point of an extended polyline: its first and last segments run on.
  std::unique_ptr<AcDbPolyline> elbow(newPolyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}));
  AcGePoint3d near;
  ASSERT_EQ(elbow->getClosestPointTo(AcGePoint3d(-3, 1, 0), near, true), Acad::eOk);
  EXPECT_TRUE(near.isEqualTo(AcGePoint3d(-3, 0, 0)));
  ASSERT_EQ(elbow->getClosestPointTo(AcGePoint3d(-3, 1, 0), near, false), Acad::eOk);
  EXPECT_TRUE(near.isEqualTo(AcGePoint3d(0, 0, 0)));
  ASSERT_EQ(elbow->getClosestPointTo(AcGePoint3d(5, 9, 0), near, true), Acad::eOk);
  EXPECT_TRUE(near.isEqualTo(AcGePoint3d(4, 9, 0)));

  // A 2D polyline answers as the lightweight one does.
  AcGePoint3dArray pts;
  pts.append(AcGePoint3d(0, 0, 0));
  pts.append(AcGePoint3d(2, 0, 0));
  AcGeDoubleArray bulges;
  bulges.append(-1.0);
  AcDb2dPolyline pl2(AcDb::k2dSimplePoly, pts, 0.0, false, 0, 0, &bulges);
  double param = 0;
  ASSERT_EQ(pl2.getParamAtPoint(AcGePoint3d(1, 1, 0), param), Acad::eOk);
  EXPECT_NEAR(param, 0.5, 1e-12);
  AcGeVector3d d;
  ASSERT_EQ(pl2.getFirstDeriv(0.5, d), Acad::eOk);
  EXPECT_TRUE(d.normal().isEqualTo(AcGeVector3d::kXAxis, AcGeTol(1e-12, 1e-12)));
}

// A polyline's closest point is, to the last bit, the point its nearest
// segment's line or arc of the geometry library gives (the first of equally
// near ones): lines, arcs both ways, a coincident vertex and the closing
// segment, at its elevation, for points inside, outside and on the vertices.
TEST(CurveGeometry, PolylineClosestPointIsItsSegmentCurvesPoint) {
  std::unique_ptr<AcDbPolyline> pl(newPolyline({{0, 0, 0}, {4, 0, 1}, {4, 4, 0}, {4, 4, -0.4}, {0, 4, 0.3}}, true));
  pl->setElevation(2.5);
  const dv::PlinePath& path = pl->path();
  const auto expected = [&](const AcGePoint2d& q) {
    AcGePoint2d best = path.v[0].pt;
    double bestDist = q.distanceTo(best);
    for (int i = 0; i < path.numSegments(); ++i) {
      AcGePoint2d c = path.v[static_cast<std::size_t>(i)].pt;
      AcGeLineSeg2d seg;
      AcGeCircArc2d arc;
      if (path.segKind(i) == dv::PlinePath::kLine && path.lineSeg(i, seg)) c = seg.closestPointTo(q);
      else if (path.arcSeg(i, arc)) c = arc.closestPointTo(q);
      if (q.distanceTo(c) < bestDist) {
        bestDist = q.distanceTo(c);
        best = c;
      }
    }
    return AcGePoint3d(best.x, best.y, 2.5);
  };
  int arcs = 0;
  for (double x = -1.3; x <= 7.0; x += 0.37)
    for (double y = -1.1; y <= 5.6; y += 0.41) {
      AcGePoint3d near;
      ASSERT_EQ(pl->getClosestPointTo(AcGePoint3d(x, y, -1.0), near), Acad::eOk);
      const AcGePoint3d want = expected(AcGePoint2d(x, y));
      EXPECT_EQ(near.x, want.x) << x << ", " << y;
      EXPECT_EQ(near.y, want.y) << x << ", " << y;
      EXPECT_EQ(near.z, want.z) << x << ", " << y;
      if (near.x > 4.0 || near.y > 4.0) ++arcs;
    }
  EXPECT_GT(arcs, 20);  // the arcs were nearest for many points
  for (const dv::PathVertex& v : path.v) {
    AcGePoint3d near;
    ASSERT_EQ(pl->getClosestPointTo(AcGePoint3d(v.pt.x, v.pt.y, 0.0), near), Acad::eOk);
    EXPECT_EQ(near, AcGePoint3d(v.pt.x, v.pt.y, 2.5));
  }
}

TEST_F(DbTest, BlockReferenceExtentsAreExactThroughNestedInserts) {
  const AcDbObjectId innerId = addBlock(L"RING");
  appendTo(innerId, new AcDbCircle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 1.0));
  const AcDbObjectId outerId = addBlock(L"PAIR");
  appendTo(outerId, new AcDbBlockReference(AcGePoint3d(0, 0, 0), innerId));
  appendTo(outerId, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 3, 0)));

  // Turned 45 degrees, the circle's box would grow; its exact extents do not.
  AcDbBlockReference ref(AcGePoint3d(10, 0, 0), outerId);
  ref.setRotation(kGePi / 4);
  const AcGePoint3d c(10 + 1 / kR2, 1 / kR2, 0);
  EXPECT_TRUE(Extents(&ref, AcGePoint3d(10 - 3 / kR2, c.y - 1, 0), AcGePoint3d(c.x + 1, 3 / kR2, 0)));
  AcDbExtents ext;
  ASSERT_EQ(ref.geomExtentsBestFit(ext, AcGeMatrix3d::translation(AcGeVector3d(0, 0, 5))), Acad::eOk);
  EXPECT_TRUE(ext.minPoint().isEqualTo(AcGePoint3d(10 - 3 / kR2, c.y - 1, 5), AcGeTol(1e-9, 1e-9)));

  // Explode gives the nested insert and the line, moved with the reference.
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(ref.explode(pieces), Acad::eOk);
  ASSERT_EQ(pieces.length(), 2);
  std::unique_ptr<AcDbEntity> first(static_cast<AcDbEntity*>(pieces[0])), second(static_cast<AcDbEntity*>(pieces[1]));
  auto* nested = AcDbBlockReference::cast(first.get());
  ASSERT_TRUE(nested);
  EXPECT_TRUE(nested->position().isEqualTo(AcGePoint3d(10, 0, 0)));
  EXPECT_NEAR(nested->rotation(), kGePi / 4, 1e-12);
  EXPECT_TRUE(AcDbLine::cast(second.get())->endPoint().isEqualTo(AcGePoint3d(10 - 3 / kR2, 3 / kR2, 0),
                                                                  AcGeTol(1e-9, 1e-9)));
}
