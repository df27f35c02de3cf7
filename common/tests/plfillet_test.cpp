// FilletPlineVertex: the fillet at one vertex for each pair of lines and
// arcs, the refusals, the shrink flag and the wire-path shape.

#include <cmath>
#include <memory>

#include "commontest.h"
#include "ge/gebulge.h"
#include "geomutil.h"
#include "plfillet.h"

namespace {

using ctest::pline;
using ctest::V;

// The circle a bulge segment lies on.
AcGeCircArc2d arcOf(const AcGePoint3d& a, const AcGePoint3d& b, double bulge) {
  AcGeCircArc2d arc;
  EXPECT_TRUE(dv::geArcFromBulge(a.convert2d(), b.convert2d(), bulge, arc));
  return arc;
}

double distToLine(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b) {
  const AcGeVector2d d = (b - a).normal();
  const AcGeVector2d w = p - a;
  return std::fabs(w.x * d.y - w.y * d.x);
}

TEST(FilletPlineVertex, SquareCornerOfTwoLines) {
  auto pl = pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  stBulgePoint r[3];
  ASSERT_TRUE(FilletPlineVertex(pl.get(), 1, 1.0, r, false));
  EXPECT_TRUE(r[0].pt.isEqualTo(AcGePoint3d(0, 0, 0)));
  EXPECT_DOUBLE_EQ(r[0].bulge, 0.0);
  EXPECT_NEAR(r[1].pt.x, 9, 1e-9);
  EXPECT_NEAR(r[1].pt.y, 0, 1e-9);
  EXPECT_NEAR(r[1].bulge, std::tan(kPi / 8), 1e-9);  // turning left
  EXPECT_NEAR(r[2].pt.x, 10, 1e-9);
  EXPECT_NEAR(r[2].pt.y, 1, 1e-9);
  EXPECT_DOUBLE_EQ(r[2].bulge, 0.0);
  // The polyline itself is untouched.
  ctest::expectVertices(dvtest::verticesOf(pl.get()), {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
}

// Corners with arcs: the fillet arc has the radius, touches both segments
// (its centre r from a line, R +- r from an arc's centre) at the tangent
// points, and the bulges left on the segments keep their circles.
TEST(FilletPlineVertex, CornersWithArcsAreTangentToBothSides) {
  struct Case {
    const char* what;
    std::vector<V> verts;
    int vertex, code;
  };
  const Case cases[] = {
      {"line then arc (code 12)", {{0, 0}, {10, 0, 1}, {20, 0}, {20, 10}, {0, 10}}, 1, 12},
      {"line then clockwise arc", {{0, 0}, {10, 0, -0.4}, {20, 0}, {20, 10}, {0, 10}}, 1, 12},
      {"arc then line (code 21)", {{0, 10}, {0, 0, 1}, {10, 0}, {20, 0}, {20, 10}}, 2, 21},
      {"arc then line, clockwise", {{0, 10}, {0, 0, -0.5}, {10, 0}, {10, 10}}, 2, 21},
      {"two arcs (code 22)", {{0, 0, 0.5}, {10, 0, 0.5}, {20, 0}, {20, 20}, {0, 20}}, 1, 22},
  };
  const double r = 0.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pl = pline(c.verts, true);
    const int n = static_cast<int>(c.verts.size());
    const int p = (c.vertex + n - 1) % n, q = (c.vertex + 1) % n;
    const V& P = c.verts[p];
    const V& X = c.verts[c.vertex];
    const V& Q = c.verts[q];
    stBulgePoint res[3];
    ASSERT_TRUE(FilletPlineVertex(pl.get(), c.vertex, r, res, false));
    const AcGeCircArc2d fillet = arcOf(res[1].pt, res[2].pt, res[1].bulge);
    EXPECT_NEAR(fillet.radius(), r, 1e-6);
    const AcGePoint2d C = fillet.center();
    EXPECT_LT(std::fabs(res[1].bulge), 1.0);  // less than a half turn

    // The side before the corner.
    if (P.bulge != 0) {
      const AcGeCircArc2d before = arcOf(AcGePoint3d(P.x, P.y, 0), AcGePoint3d(X.x, X.y, 0), P.bulge);
      const double d = C.distanceTo(before.center());
      EXPECT_NEAR(std::min(std::fabs(d - before.radius() - r), std::fabs(d - before.radius() + r)), 0, 1e-6);
      EXPECT_NEAR(before.center().distanceTo(res[1].pt.convert2d()), before.radius(), 1e-6);
      // The rest of the arc before keeps its circle.
      EXPECT_TRUE(arcOf(AcGePoint3d(P.x, P.y, 0), res[1].pt, res[0].bulge).center().isEqualTo(before.center(),
                                                                                                AcGeTol(1e-6, 1e-6)));
    } else {
      EXPECT_NEAR(distToLine(C, AcGePoint2d(P.x, P.y), AcGePoint2d(X.x, X.y)), r, 1e-6);
      EXPECT_NEAR(distToLine(res[1].pt.convert2d(), AcGePoint2d(P.x, P.y), AcGePoint2d(X.x, X.y)), 0, 1e-6);
    }
    // The side after it.
    if (X.bulge != 0) {
      const AcGeCircArc2d after = arcOf(AcGePoint3d(X.x, X.y, 0), AcGePoint3d(Q.x, Q.y, 0), X.bulge);
      const double d = C.distanceTo(after.center());
      EXPECT_NEAR(std::min(std::fabs(d - after.radius() - r), std::fabs(d - after.radius() + r)), 0, 1e-6);
      EXPECT_NEAR(after.center().distanceTo(res[2].pt.convert2d()), after.radius(), 1e-6);
      EXPECT_TRUE(arcOf(res[2].pt, AcGePoint3d(Q.x, Q.y, 0), res[2].bulge).center().isEqualTo(after.center(),
                                                                                               AcGeTol(1e-6, 1e-6)));
    } else {
      EXPECT_NEAR(distToLine(C, AcGePoint2d(X.x, X.y), AcGePoint2d(Q.x, Q.y)), r, 1e-6);
      EXPECT_NEAR(distToLine(res[2].pt.convert2d(), AcGePoint2d(X.x, X.y), AcGePoint2d(Q.x, Q.y)), 0, 1e-6);
    }
    // The fillet stays near the corner it rounds.
    EXPECT_LT(C.distanceTo(AcGePoint2d(X.x, X.y)), 4 * r);
  }
}

TEST(FilletPlineVertex, RefusesWhatHasNoFillet) {
  struct Case {
    const char* what;
    std::vector<V> verts;
    int vertex;
    double radius;
  };
  const Case cases[] = {
      {"radius 0", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, 0.0},
      {"collinear lines", {{0, 0}, {5, 0}, {10, 0}, {10, 10}}, 1, 1.0},
      {"a reversal", {{0, 0}, {10, 0}, {5, 0}, {5, 10}}, 1, 1.0},
      {"a line continuing an arc tangentially", {{0, 10}, {0, 0, 1}, {0, -10}, {10, -10}}, 2, 1.0},
      {"a radius longer than the shorter line", {{0, 0}, {10, 0}, {10, 2}, {0, 2}}, 1, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pl = pline(c.verts, true);
    stBulgePoint res[3] = {{AcGePoint3d(7, 7, 7), 7.0}, {}, {}};
    EXPECT_FALSE(FilletPlineVertex(pl.get(), c.vertex, c.radius, res, false));
    EXPECT_EQ(res[0].bulge, 7.0);  // untouched
  }
}

TEST(FilletPlineVertex, ShrinkTakesHalfTheShorterLine) {
  auto pl = pline({{0, 0}, {10, 0}, {10, 2}, {0, 2}}, true);
  stBulgePoint res[3];
  ASSERT_TRUE(FilletPlineVertex(pl.get(), 1, 3.0, res, true));
  EXPECT_NEAR(res[1].pt.x, 9, 1e-9);  // tangent length 1, half the side of 2
  EXPECT_NEAR(res[2].pt.y, 1, 1e-9);
}

TEST(FilletPlineVertex, AWirePathIsFilletedAsItsContour) {
  // Start point (-3, 0), then the contour from (0, 0) back to (0, 0).
  auto path = pline({{-3, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  stBulgePoint res[3];
  EXPECT_FALSE(FilletPlineVertex(path.get(), 0, 1.0, res, false));
  ASSERT_TRUE(FilletPlineVertex(path.get(), 2, 1.0, res, false));  // the contour's vertex 1, (10, 0)
  EXPECT_NEAR(res[1].pt.x, 9, 1e-9);
  EXPECT_NEAR(res[2].pt.y, 1, 1e-9);
  EXPECT_TRUE(res[0].pt.isEqualTo(AcGePoint3d(0, 0, 0)));
  // An open polyline is filleted as if closed: its vertex 0 too.
  auto open = pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ASSERT_TRUE(FilletPlineVertex(open.get(), 0, 1.0, res, false));
  EXPECT_NEAR(res[1].pt.y, 1, 1e-9);
  EXPECT_NEAR(res[2].pt.x, 1, 1e-9);
}

}  // namespace
