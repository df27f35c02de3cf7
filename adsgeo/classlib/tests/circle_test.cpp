// Circles: rows, perpendicular points and the circle-circle intersection.

#include <gtest/gtest.h>

#include <numbers>

#include "gecircle.h"
#include "geometry.h"

namespace {

// Builds a circle from its centre coordinates and radius, so that each case fits on one line.
CGeCircle C(double x, double y, double r) { return CGeCircle(P(x, y), r); }

TEST(Circle, MeasuresAndTangent) {
  EXPECT_DOUBLE_EQ(C(0, 0, 1).Area(), 2 * std::numbers::pi);  // twice the disc, compared only between circles
  EXPECT_DOUBLE_EQ(C(0, 0, 2).GetLenght(), 4 * std::numbers::pi);
  EXPECT_DOUBLE_EQ(C(0, 0, 2).Circumference(), 4 * std::numbers::pi);
  // The tangent at (5,0) on the circle of radius 5 about the origin is expected as (0,5):
  // perpendicular to the radius (5,0) and just as long.
  EXPECT_TRUE(Near(C(0, 0, 5).getTangent(P(5, 0)), P(0, 5)));
  // Equality holds within a tolerance: 5e-7 off in the centre's y and in the radius still compares
  // equal, while 0.1 off in the radius does not.
  EXPECT_TRUE(C(1, 1, 2) == C(1, 1 + 5e-7, 2 + 5e-7));
  EXPECT_FALSE(C(1, 1, 2) == C(1, 1, 2.1));
  EXPECT_EQ(CGeCircle().m_dRadius, 1.0);
  double D, E, F;
  // Coefficients of x²+y²+Dx+Ey+F=0. For centre (3,4) and radius 5: D = -2·3 = -6, E = -2·4 = -8,
  // F = 9+16-25 = 0.
  C(3, 4, 5).getEquationParam(D, E, F);
  EXPECT_EQ(D, -6);
  EXPECT_EQ(E, -8);
  EXPECT_EQ(F, 0);
}

TEST(Circle, RowsAndPerpendicularPoints) {
  double x1 = 0, x2 = 0, x = 99;
  // Row y=3 crosses the circle of radius 5 at x = ±sqrt(25-9) = ±4, and the call answers 1.
  EXPECT_EQ(C(0, 0, 5).getX(3, x1, x2), 1);
  EXPECT_DOUBLE_EQ(x1, -4);
  EXPECT_DOUBLE_EQ(x2, 4);
  // The tangent row y=5 gives the single abscissa 0.
  EXPECT_EQ(C(0, 0, 5).getX(5, x1, x2), 1);
  EXPECT_DOUBLE_EQ(x1, 0);
  // Row 6 lies above the circle: the answer is 0.
  EXPECT_EQ(C(0, 0, 5).getX(6, x1, x2), 0);
  // On row 3 the first circle gives x=±4 and the circle about (8,0) gives 8±4; the abscissa both
  // share is 4.
  EXPECT_EQ(C(0, 0, 5).getX(3, C(8, 0, 5), x), 1);
  EXPECT_DOUBLE_EQ(x, 4);
  // A row that misses the circle: the contact abscissa on its vertical.
  EXPECT_EQ(C(2, 0, 5).getX(5.001, C(2, 10, 5), x), 1);
  EXPECT_DOUBLE_EQ(x, 2);

  CArray<CGePiont> pts;
  // From (10,0) the feet lie on the line through the centre: the near one (5,0) comes first, then
  // the far one (-5,0).
  C(0, 0, 5).getPerPoint(P(10, 0), pts);
  ASSERT_EQ(pts.GetSize(), 2);
  EXPECT_TRUE(Near(pts[0], P(5, 0)));
  EXPECT_TRUE(Near(pts[1], P(-5, 0)));
  C(0, 0, 5).getPerPoint(P(0, 0), pts);
  // After the call from the centre, the size stays at the two points the previous call left.
  EXPECT_EQ(pts.GetSize(), 2);  // from the centre: nothing
}

TEST(Circle, CircleIntersections) {
  struct Case {
    const char* what;
    CGeCircle a, b;
    int result, count;
    CGePiont p1, p2;
  };
  // A sentinel value: any output still equal to it was never written.
  const CGePiont untouched = P(7, 7);
  const Case cases[] = {
      {"two points", C(0, 0, 5), C(8, 0, 5), 1, 2, P(4, 3), P(4, -3)},
      {"touching outside", C(0, 0, 5), C(10, 0, 5), 1, 1, P(5, 0), P(5, 0)},
      {"apart", C(0, 0, 5), C(11, 0, 5), 0, 0, untouched, untouched},
      {"inside without contact", C(0, 0, 10), C(1, 1, 2), 0, 0, untouched, untouched},
      {"centres on a vertical", C(0, 0, 5), C(0, 8, 5), 1, 2, P(3, 4), P(-3, 4)},
      {"touching on a vertical", C(0, 0, 5), C(0, 10, 5), 1, 1, P(0, 5), P(0, 5)},
      {"inside on a vertical", C(0, 0, 10), C(0, 1, 2), 0, 0, untouched, untouched},
      {"concentric", C(0, 0, 5), C(0, 0, 3), 0, 0, untouched, untouched},
      {"touching inside", C(0, 0, 5), C(2, 0, 3), 1, 1, P(5, 0), P(5, 0)},
  };
  for (const Case& c : cases) {
    // Each case starts from the sentinel and from count -1, so the test can tell which outputs the
    // call wrote.
    CGePiont p1 = untouched, p2 = untouched;
    int count = -1;
    // For "two points", the centres 8 apart with radius 5 put the common chord at x=4 with y=±3.
    // For "touching outside", both outputs hold the single contact point (5,0) and count is 1.
    EXPECT_EQ(c.a.intersection(c.b, p1, p2, count), c.result) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    EXPECT_TRUE(Near(p1, c.p1, 1e-9)) << c.what;
    EXPECT_TRUE(Near(p2, c.p2, 1e-9)) << c.what;
  }
  // Identical circles: 0, and count as the caller left it.
  CGePiont p1, p2;
  int count = -1;
  EXPECT_EQ(C(1, 2, 3).intersection(C(1, 2, 3), p1, p2, count), 0);
  EXPECT_EQ(count, -1);

  // The overload with a reference point returns one point in out. Here the crossings are (±3,4)
  // and (-3,4) is expected, on the side of the reference (-10,0). The z of 4 already in out is
  // expected to remain.
  CGePiont out = P(0, 0, 4);
  EXPECT_EQ(C(0, 0, 5).intersection(C(0, 8, 5), P(-10, 0), out), 1);
  EXPECT_TRUE(Near(out, P(-3, 4, 4)));
  // For circles that lie apart, the answer is 0.
  EXPECT_EQ(C(0, 0, 5).intersection(C(11, 0, 5), P(0, 0), out), 0);
}

}  // namespace
