// Points, vectors and angles.

#include <gtest/gtest.h>

#include <numbers>

#include "base/session.h"
#include "geometry.h"

namespace {


// Normalize returns the unit vector. Input whose components sum to no more than the tolerance
// comes back unchanged: 4e-07 + 4e-07 = 8e-07 stays, while 2e-06 becomes (1, 0, 0). The 1e300 case
// only passes if the length is found without squaring out of range.
TEST(Point, NormalizeScalesAndKeepsTheDegenerateCases) {
  struct Case {
    CGePiont in, out;
  };
  const Case cases[] = {
      {P(3, 4, 0), P(0.6, 0.8, 0)},
      {P(0, -2, 0), P(0, -1, 0)},
      {P(0, 0, -5), P(0, 0, 1)},           // along -Z becomes +Z
      {P(4e-07, 4e-07, 0), P(4e-07, 4e-07, 0)},  // sum within the tolerance: unchanged
      {P(0, 0, 0), P(0, 0, 0)},
      {P(2e-06, 0, 0), P(1, 0, 0)},
      {P(-1e300, 1e300, 0), P(-std::sqrt(0.5), std::sqrt(0.5), 0)},  // no overflow
      {P(1, 2, 2), P(1.0 / 3, 2.0 / 3, 2.0 / 3)},
  };
  for (const Case& c : cases) {
    CGePiont v = c.in;
    EXPECT_TRUE(Near(v.Normalize(), c.out, 1e-12)) << c.in;
  }
}

// Each axis is compared on its own against 1e-06, not the distance. 9e-07 on every axis is equal,
// but 1.1e-06 on one axis is not.
TEST(Point, EqualityIsPerAxis) {
  EXPECT_TRUE(P(0, 0, 0) == P(9e-07, -9e-07, 9e-07));  // about 1.6e-06 apart
  EXPECT_FALSE(P(0, 0, 0) == P(0, 1.1e-06, 0));
  EXPECT_TRUE(P(0, 0, 0) != P(0, 1.1e-06, 0));
  EXPECT_EQ(P(1, 1).overlap(P(1, 1)), 1);
  EXPECT_EQ(P(1, 1).Union(P(1, 1)), 0);
  // equalTo: equal to a but nearer to b answers 0.
  const CGePiont a = P(0, 0), b = P(0, 8e-07);
  // The point (0, 7e-07) is 7e-07 from a but only 1e-07 from b. The point (0, 1e-07) is nearer a,
  // and (5, 5) is equal to neither.
  EXPECT_EQ(P(0, 7e-07).equalTo(a, b), 0);
  EXPECT_EQ(P(0, 1e-07).equalTo(a, b), 1);
  EXPECT_EQ(P(5, 5).equalTo(a, P(9, 9)), 0);
}

TEST(Point, ArithmeticAndMeasures) {
  const CGePiont a = P(1, 2, 3), b = P(4, 6, 3);
  EXPECT_TRUE(Near(a + b, P(5, 8, 6)));
  EXPECT_TRUE(Near(b - a, P(3, 4, 0)));
  EXPECT_TRUE(Near(-a, a.Negate()));
  EXPECT_TRUE(Near(a * 2, P(2, 4, 6)));
  CGePiont c = a;
  c *= 3;
  EXPECT_TRUE(Near(c, P(3, 6, 9)));
  EXPECT_TRUE(Near(a.MidPoint(b), P(2.5, 4, 3)));
  // The dot product is 1·4 + 2·6 + 3·3. The difference (3, 4, 0) gives the 3-4-5 length.
  EXPECT_EQ(a.dotProduct(b), 4 + 12 + 9);
  EXPECT_TRUE(Near(P(1, 0, 0).crossProduct(P(0, 1, 0)), P(0, 0, 1)));
  EXPECT_EQ(a.DistanceTo(b), 5);
  EXPECT_EQ((b - a).Lenght(), 5);
  EXPECT_TRUE(Near(CGePiont::getZAxis(), P(0, 0, 1)));
  // GetAdsPoint fills a three-double array, which the array constructor reads back.
  double raw[3];
  b.GetAdsPoint(raw);
  EXPECT_TRUE(Near(CGePiont(raw), b));
}

TEST(Point, SidesParallelsAnglesAndRotation) {
  EXPECT_EQ(P(1, 0).AtLeft(P(0, 1)), 1);
  EXPECT_EQ(P(1, 0).AtLeft(P(0, -1)), -1);
  // The Z of the cross product is 1·5e-07 − 0·2 = 5e-07. That is under the 1e-06 tolerance, so the
  // vectors count as on neither side.
  EXPECT_EQ(P(1, 0).AtLeft(P(2, 5e-07)), 0);  // cross product Z 5e-07

  // isParallel takes an angle tolerance, and opposite directions count as parallel. (1, 0.01) is
  // about 0.01 rad off, so it fails 0.001 and passes 0.02.
  EXPECT_TRUE(P(1, 0).isParallel(P(-3, 0), 0.001));
  EXPECT_FALSE(P(1, 0).isParallel(P(1, 0.01), 0.001));
  EXPECT_TRUE(P(1, 0).isParallel(P(1, 0.01), 0.02));
  EXPECT_TRUE(P(1, -1e-9).isParallel(P(1, 1e-9), 0.001));  // across the wrap at 0
  // The tolerance passed to isParallel does not stay as the global tolerance.
  EXPECT_EQ(CTolerance::getTolerance(), 1e-06);          // put back after the test

  // Angle uses X and Y only and gives [0, 2π), so z = 5 is ignored.
  EXPECT_DOUBLE_EQ(P(0, -1, 5).Angle(), 1.5 * kPi);
  // AngleTo gives the direction from the argument to this point: (1,1) − (2,2) = (−1,−1), which is
  // 1.25π.
  EXPECT_DOUBLE_EQ(P(1, 1).AngleTo(P(2, 2)), 1.25 * kPi);
  EXPECT_EQ(P(3, 3).AngleTo(P(3, 3)), 0.0);
  const double justBelowTheAxis = P(1, -1e-300).Angle();  // never a whole turn
  EXPECT_GE(justBelowTheAxis, 0.0);
  EXPECT_LT(justBelowTheAxis, 2 * kPi);
  // Rotation is counter-clockwise about the centre. For a point off the centre's z, the result
  // lies at z 7, √(1 + 49) away.
  EXPECT_TRUE(Near(P(1, 0, 0).getRotateByPoint(P(0, 0, 0), kPi / 2), P(0, 1, 0), 1e-12));
  EXPECT_TRUE(Near(P(3, 2, 7).getRotateByPoint(P(2, 2, 7), kPi), P(1, 2, 7), 1e-12));
  // Into the centre's plane, at the 3D distance.
  EXPECT_TRUE(Near(P(3, 2, 0).getRotateByPoint(P(2, 2, 7), kPi), P(2 - std::sqrt(50.0), 2, 7), 1e-12));

  // The transcript is cleared first, so Print's newline, label and six-decimal components compare
  // exactly.
  dv::resetSession();
  P(1, 2, 3).Print(CString(L"pt"));
  EXPECT_EQ(dv::transcript(), L"\npt: 1.000000,2.000000,3.000000\n");
}

// normalized maps into [0, 2π): −4π − 1 becomes 2π − 1, and 7π becomes π.
TEST(Angle, NormalisedAndComparedModuloATurn) {
  struct Case {
    double angle, normalised;
  };
  const Case cases[] = {{-kPi / 2, 1.5 * kPi}, {7 * kPi, kPi}, {2 * kPi, 0}, {0.25, 0.25}, {-4 * kPi - 1, 2 * kPi - 1}};
  for (const Case& c : cases) EXPECT_NEAR(CGeAngle(c.angle).normalized(), c.normalised, 1e-12) << c.angle;
  // Within the tolerance below a turn counts as 0 (slightly negative).
  EXPECT_LE(CGeAngle(2 * kPi - 1e-07).normalized(), 0.0);

  EXPECT_TRUE(CGeAngle(0) == CGeAngle(2 * kPi - 1e-07));
  EXPECT_TRUE(CGeAngle(-kPi) == CGeAngle(kPi));
  EXPECT_FALSE(CGeAngle(0.1) == CGeAngle(0.2));
  // isEqualTo uses its own tolerance: 0.1 and 0.2 differ by 0.1, which is under 0.15.
  EXPECT_TRUE(CGeAngle(0.1).isEqualTo(CGeAngle(0.2), 0.15));
  EXPECT_EQ(CTolerance::getTolerance(), 1e-06);
  // No wrap-around in the order.
  EXPECT_TRUE(CGeAngle(6.28) > CGeAngle(0.01));
  // Ordering compares the raw values with the tolerance. 1 and 1 + 5e-07 are within 1e-06, so <=
  // holds and < does not.
  EXPECT_TRUE(CGeAngle(1) <= CGeAngle(1 + 5e-07));
  EXPECT_FALSE(CGeAngle(1) < CGeAngle(1 + 5e-07));
}

TEST(AdsPoints, ConvertBothWays) {
  const double raw[3] = {1, 2, 3};
  const CAdsGePoint3d p(raw);
  EXPECT_TRUE(Near(p.GePoint(), P(1, 2, 3)));
  const CAdsGePoint3d q(P(4, 5, 6));
  CAdsGeVector3d v(7, 8, 9);
  const CAdsGePoint3d fromVector(v);
  EXPECT_TRUE(Near(fromVector.GePoint(), P(7, 8, 9)));
  v.set(q);
  EXPECT_EQ(v.x, 4);
  v.set(0, 0, 1);
  EXPECT_EQ(CAdsGeVector3d().z, 0);
}

}  // namespace
