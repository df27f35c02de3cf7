#include <gtest/gtest.h>

#include <cmath>

#include "commontest.h"
#include "geomutil.h"
#include "moduleforms.h"

namespace {

TEST(GeomUtil, DirectionAnglesSnapNearZeroAndStayInRange) {
  struct Case {
    double x2, y2, want;
  } cases[] = {
      {1, 0, 0.0},
      {1, -1e-9, 0.0},  // just below 2pi snaps to 0
      {1, 1e-9, 0.0},
      {0, -1, 4.71238898038469},
      {-1, 0, kPi},
      {1, 1, kPi / 4},
      {1, -1e-5, kTwoPi - 1e-5},  // outside the snap band
      {0, 0, 0.0},                // coincident points
  };
  for (const Case& c : cases) EXPECT_NEAR(GetAngle(0, 0, 0, c.x2, c.y2, 7), c.want, 1e-12) << c.x2 << "," << c.y2;
  EXPECT_EQ(GetAngle(0, 0, 0, 1, -1e-9, 0), 0.0);
  EXPECT_NEAR(GetAngleDeg(0, 0, 0, -1, 0, 0), 180.0, 1e-12);
  EXPECT_NEAR(GetAngleDeg(0, 0, 0, 0, -1, 0), 270.0, 1e-12);
  // The unsnapped rule keeps a direction just below 2pi.
  EXPECT_NEAR(dv::directionAngle(0, 0, 0, 1, -1e-9, 0, dv::AngleSnap::kNoSnap), kTwoPi - 1e-9, 1e-12);
}

TEST(GeomUtil, PlanarDirectionsFollowEachModulesRule) {
  // Cutshape never snaps; the others snap as GetAngle does.
  for (const ctest::ModuleForms& m : ctest::kModuleForms) {
    SCOPED_TRACE(m.name);
    const bool snaps = m.module != ctest::Module::kCutshape;
    EXPECT_NEAR(m.angle2d(0, 0, 1, -1e-9), snaps ? 0.0 : kTwoPi - 1e-9, 1e-12);
    EXPECT_NEAR(m.angle2d(0, 0, 1, 1e-9), snaps ? 0.0 : 1e-9, 1e-12);
    EXPECT_NEAR(m.angle2d(3, 4, 3, 3), 3 * kPi / 2, 1e-12);
    EXPECT_EQ(m.angle2d(1, 1, 1, 1), 0.0);
  }
  // Segment directions of Autord, VIDA and Cutshape are never snapped, in
  // radians and in degrees.
  for (auto seg : {autord::Forms::GetSegAngle, vida::Forms::GetSegAngle, cutshape::Forms::GetSegAngle}) {
    EXPECT_NEAR(seg(0, 0, 0, 1, -1e-9, 0), kTwoPi - 1e-9, 1e-12);
    EXPECT_NEAR(seg(0, 0, 5, -1, 1, 0), 3 * kPi / 4, 1e-12);
  }
  for (auto deg : {autord::Forms::GetSegAngleDeg, vida::Forms::GetSegAngleDeg, cutshape::Forms::GetSegAngleDeg}) {
    EXPECT_NEAR(deg(0, 0, 0, 1, -1e-9, 0), 360.0, 1e-6);
    EXPECT_NEAR(deg(0, 0, 0, 0, -2, 0), 270.0, 1e-12);
  }
  EXPECT_DOUBLE_EQ(autord::GetDist2d(0, 0, 7, 3, 4, -7), 5.0);
}

TEST(GeomUtil, AngleBySine) {
  EXPECT_NEAR(GetAngleBySine(0, 0, 0, 1, 1, 0), kPi / 4, 1e-12);
  EXPECT_NEAR(GetAngleBySine(0, 0, 0, -1, 1, 0), 3 * kPi / 4, 1e-12);
  EXPECT_NEAR(GetAngleBySine(0, 0, 0, 1, -1, 0), kTwoPi - kPi / 4, 1e-12);
  EXPECT_NEAR(GetAngleBySine(0, 0, 0, -1, 0, 0), kPi, 1e-12);  // level: acutAngle
  EXPECT_NEAR(GetAngleBySine(0, 0, 0, 0, 2, 0), kPi / 2, 1e-12);
}

TEST(GeomUtil, PolarPointsBringTheAngleIntoThePolarRange) {
  struct Case {
    double angle, used;
  } cases[] = {
      {-5e-5, -5e-5}, {-0.001, kTwoPi - 0.001}, {7.0, 7.0 - kTwoPi}, {kTwoPi, kTwoPi}, {-7.0, -7.0 + 2 * kTwoPi},
  };
  for (const Case& c : cases) {
    const AcGePoint3d p = GetPolarPoint(1, 2, 3, c.angle, 10);
    EXPECT_NEAR(p.x, 1 + 10 * std::cos(c.used), 1e-12) << c.angle;
    EXPECT_NEAR(p.y, 2 + 10 * std::sin(c.used), 1e-12) << c.angle;
    EXPECT_EQ(p.z, 3.0);
    AcGePoint3d out;
    EXPECT_EQ(&GetPolarPointTo(1, 2, 3, c.angle, 10, out), &out);
    EXPECT_TRUE(out.isEqualTo(p));
  }
}

TEST(GeomUtil, PolarPointsOfHugeOrInfiniteAnglesComeBack) {
  const AcGePoint3d p = GetPolarPoint(0, 0, 0, 1e300, 1);
  EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
  const AcGePoint3d q = GetPolarPoint(0, 0, 0, 4.0e6 * kTwoPi + 1.0, 1);
  EXPECT_NEAR(q.x, std::cos(std::fmod(4.0e6 * kTwoPi + 1.0, kTwoPi)), 1e-12);
  EXPECT_FALSE(std::isfinite(GetPolarPoint(0, 0, 0, INFINITY, 1).x));
}

TEST(GeomUtil, RoundToRoundsHalvesAwayFromZeroAtAnyMagnitude) {
  struct Case {
    double x;
    int n;
    double want;
  } cases[] = {
      {1.25, 1, 1.3},
      {-2.5, 0, -3},
      {2.5, 0, 3},
      {150, -2, 200},
      {-4e-7, 0, 0},
      {3.14159, 3, 3.142},
      {-3.14159, 3, -3.142},
      // Beyond the 32-bit range of an intermediate integer.
      {4294967296.5, 0, 4294967297.0},
      {-3e9 - 0.5, 0, -3e9 - 1},
      {123456789.126, 2, 123456789.13},
      {1e300, 0, 1e300},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundTo(c.x, c.n), c.want) << c.x << " to " << c.n;
}

TEST(GeomUtil, ArcBulges) {
  // Counter-clockwise semicircle from (1,0) to (-1,0) about the origin.
  AcDbArc up(AcGePoint3d(0, 0, 0), 1.0, 0.0, kPi);
  EXPECT_NEAR(GetArcBulge(&up), 1.0, 1e-12);
  AcDbArc down(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, -1), 1.0, 0.0, kPi);
  EXPECT_NEAR(GetArcBulge(&down), -1.0, 1e-12);
  AcDbArc quarter(AcGePoint3d(5, 5, 0), 2.0, kPi / 2, kPi);
  EXPECT_NEAR(GetArcBulge(&quarter), std::tan(kPi / 8), 1e-12);

  const AcGeCircArc2d ccw(AcGePoint2d(0, 0), 1.0, 0.0, kPi);
  const AcGeCircArc2d cw(AcGePoint2d(0, 0), 1.0, 0.0, kPi, AcGeVector2d(1, 0), true);
  EXPECT_NEAR(GetArc2dBulge(ccw), 1.0, 1e-12);
  EXPECT_NEAR(GetArc2dBulge(cw), -1.0, 1e-12);
  const AcGeCircArc2d threeQuarter(AcGePoint2d(0, 0), 1.0, 0.0, 1.5 * kPi);
  EXPECT_NEAR(GetArc2dBulge(threeQuarter), std::tan(1.5 * kPi / 4), 1e-12);

  // Parts of the semicircles up to / from the top point.
  EXPECT_NEAR(GetPartialArcBulge(ccw, 0, 1, true), std::tan(kPi / 8), 1e-12);
  EXPECT_NEAR(GetPartialArcBulge(ccw, 0, 1, false), std::tan(kPi / 8), 1e-12);
  // The clockwise one passes (0,-1): from its start to there is a quarter.
  EXPECT_NEAR(GetPartialArcBulge(cw, 0, -1, true), -std::tan(kPi / 8), 1e-12);
  // The point is taken as given: (0, 2) lies off the arc, same direction.
  EXPECT_NEAR(GetPartialArcBulge(ccw, 0, 2, true), std::tan(kPi / 8), 1e-12);
}

TEST(GeomUtil, ArcEndTangents) {
  const AcGeCircArc2d ccw(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2);
  const AcGeCircArc2d cw(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2, AcGeVector2d(1, 0), true);
  EXPECT_NEAR(GetArcEndTangent(ccw, true), kPi / 2, 1e-12);
  EXPECT_NEAR(GetArcEndTangent(cw, true), 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(GetArcEndTangent(ccw, false), kPi, 1e-12);  // at (0,1) heading -X
  EXPECT_NEAR(GetArcEndTangent(cw, false), kPi, 1e-12);   // the clockwise one ends at (0,-1)
  // A tangent within 1e-4 of 2pi reads 0: a counter-clockwise arc ending
  // just before the bottom of its circle heads almost exactly +X there.
  const AcGeCircArc2d nearTwoPi(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2 - 5e-5, AcGeVector2d(-1, 0));
  EXPECT_EQ(GetArcEndTangent(nearTwoPi, false), 0.0);
  const AcGeCircArc2d clear(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2 - 5e-3, AcGeVector2d(-1, 0));
  EXPECT_NEAR(GetArcEndTangent(clear, false), kTwoPi - 5e-3, 1e-9);
}

TEST(GeomUtil, PointAndDistanceHelpers) {
  AcGePoint3d p(9, 9, 9);
  EXPECT_TRUE(MakePoint3d(p, 1, 2).isEqualTo(AcGePoint3d(1, 2, 0)));
  AcGePoint2d q;
  EXPECT_TRUE(MakePoint2d(q, 3, 4).isEqualTo(AcGePoint2d(3, 4)));
  Point2dTo3d(q, p);
  EXPECT_TRUE(p.isEqualTo(AcGePoint3d(3, 4, 0)));
  EXPECT_DOUBLE_EQ(GetDist3d(0, 0, 0, 1, 2, 2), 3.0);
  EXPECT_DOUBLE_EQ(GetDist2d(0, 0, 3, 4), 5.0);
}

}  // namespace
