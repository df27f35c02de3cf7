// The arc conventions callers rely on: where an arc starts, how its angles
// and parameters run, its orientation flag or normal, for both senses.

#include "ge/gecurves.h"
#include "gehelpers.h"

namespace {

struct ThreePoint {
  const char* name;
  AcGePoint2d p1, p2, p3;
  AcGePoint2d center;
  double radius;
  double sweep;
  bool clockwise;
};

const ThreePoint kThreePointArcs[] = {
    {"ccw half", {1, 0}, {0, 1}, {-1, 0}, {0, 0}, 1, kGePi, false},
    {"cw half", {-1, 0}, {0, 1}, {1, 0}, {0, 0}, 1, kGePi, true},
    {"ccw three quarters", {2, 0}, {0, 2}, {0, -2}, {0, 0}, 2, 1.5 * kGePi, false},
    {"cw three quarters", {2, 0}, {0, -2}, {0, 2}, {0, 0}, 2, 1.5 * kGePi, true},
    {"ccw small off origin", {6, 5}, {5 + std::sqrt(0.5), 5 + std::sqrt(0.5)}, {5, 6}, {5, 5}, 1, kGePi / 2, false},
    {"cw small off origin", {5, 6}, {5 + std::sqrt(0.5), 5 + std::sqrt(0.5)}, {6, 5}, {5, 5}, 1, kGePi / 2, true},
};

TEST(ArcConventions, ThreePointArcsStartAtRefVecAndSweepToEndAng) {
  for (const auto& c : kThreePointArcs) {
    SCOPED_TRACE(c.name);
    const AcGeCircArc2d a(c.p1, c.p2, c.p3);
    EXPECT_TRUE(Near(a.center(), c.center));
    EXPECT_NEAR(a.radius(), c.radius, kEps);
    EXPECT_EQ(a.isClockWise(), c.clockwise);
    EXPECT_TRUE(Near(a.refVec(), (c.p1 - c.center) / c.radius));
    EXPECT_EQ(a.startAng(), 0.0);
    EXPECT_NEAR(a.endAng(), c.sweep, kEps);
    EXPECT_TRUE(Near(a.startPoint(), c.p1));
    EXPECT_TRUE(Near(a.endPoint(), c.p3));
    EXPECT_TRUE(a.isOn(c.p2));
    // The parameter runs along the arc's own direction, so the middle of the
    // sweep lies on the arc.
    EXPECT_TRUE(a.isOn(a.evalPoint(c.sweep / 2)));
    EXPECT_NEAR(a.paramOf(c.p3), c.sweep, kEps);

    const AcGeCircArc3d b(AcGePoint3d(c.p1, 0), AcGePoint3d(c.p2, 0), AcGePoint3d(c.p3, 0));
    EXPECT_TRUE(Near(b.normal(), AcGeVector3d(0, 0, c.clockwise ? -1 : 1)));
    EXPECT_TRUE(Near(b.center(), AcGePoint3d(c.center, 0)));
    EXPECT_TRUE(Near(b.refVec() * c.radius, AcGePoint3d(c.p1, 0) - AcGePoint3d(c.center, 0)));
    EXPECT_EQ(b.startAng(), 0.0);
    EXPECT_NEAR(b.endAng(), c.sweep, kEps);
    EXPECT_TRUE(Near(b.endPoint(), AcGePoint3d(c.p3, 0)));
    EXPECT_TRUE(b.isOn(AcGePoint3d(c.p2, 0)));
    EXPECT_TRUE(b.isOn(b.evalPoint(c.sweep / 2)));
  }
}

TEST(ArcConventions, BulgeArcsFollowTheDirectionOfTravel) {
  struct Case {
    double bulge;
    AcGePoint2d through;  // a point the arc passes between its ends
  };
  // From (0,0) to (2,0): a positive bulge turns counter-clockwise, so it
  // passes below the chord; a negative one passes above.
  const Case cases[] = {{1.0, {1, -1}}, {-1.0, {1, 1}}, {0.5, {1, -0.5}}, {-0.5, {1, 0.5}}, {3.0, {1, -3}}};
  const AcGePoint2d s(0, 0), e(2, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bulge);
    const double sweep = 4 * std::atan(std::fabs(c.bulge));
    AcGeCircArc2d a;
    ASSERT_TRUE(dv::geArcFromBulge(s, e, c.bulge, a));
    EXPECT_EQ(a.isClockWise(), c.bulge < 0);
    EXPECT_EQ(a.startAng(), 0.0);
    EXPECT_NEAR(a.endAng(), sweep, kEps);
    EXPECT_TRUE(Near(a.startPoint(), s));
    EXPECT_TRUE(Near(a.endPoint(), e));
    EXPECT_TRUE(a.isOn(c.through));
    EXPECT_TRUE(Near(a.refVec() * a.radius(), s - a.center()));

    AcGeCircArc3d b;
    ASSERT_TRUE(dv::geArcFromBulge(AcGePoint3d(0, 0, 3), AcGePoint3d(2, 0, 3), c.bulge, b));
    EXPECT_TRUE(Near(b.normal(), AcGeVector3d(0, 0, c.bulge < 0 ? -1 : 1)));
    EXPECT_EQ(b.startAng(), 0.0);
    EXPECT_NEAR(b.endAng(), sweep, kEps);
    EXPECT_TRUE(Near(b.startPoint(), AcGePoint3d(0, 0, 3)));
    EXPECT_TRUE(Near(b.endPoint(), AcGePoint3d(2, 0, 3)));
    EXPECT_TRUE(b.isOn(AcGePoint3d(c.through, 3)));
  }
  AcGeCircArc2d untouched(AcGePoint2d(7, 7), 3.0);
  EXPECT_FALSE(dv::geArcFromBulge(s, e, 0.0, untouched));
  EXPECT_FALSE(dv::geArcFromBulge(s, s, 1.0, untouched));
  EXPECT_TRUE(Near(untouched.center(), AcGePoint2d(7, 7)));
}

TEST(ArcConventions, FullCirclesStartAtAngleZeroAndRunCounterClockwiseAboutTheNormal) {
  const AcGeCircArc2d c2(AcGePoint2d(1, 1), 2);
  EXPECT_FALSE(c2.isClockWise());
  EXPECT_EQ(c2.startAng(), 0.0);
  EXPECT_EQ(c2.endAng(), kGeTwoPi);
  EXPECT_TRUE(c2.isClosed());
  EXPECT_TRUE(Near(c2.startPoint(), AcGePoint2d(3, 1)));
  EXPECT_TRUE(Near(c2.evalPoint(kGePi / 2), AcGePoint2d(1, 3)));

  const AcGeCircArc3d up(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1);
  EXPECT_TRUE(Near(up.startPoint(), AcGePoint3d(1, 0, 0)));
  EXPECT_TRUE(Near(up.evalPoint(kGePi / 2), AcGePoint3d(0, 1, 0)));
  const AcGeCircArc3d down(AcGePoint3d(0, 0, 0), -AcGeVector3d::kZAxis, 1);
  // Counter-clockwise about -Z is clockwise seen from above.
  const AcGePoint3d q = down.evalPoint(kGePi / 2);
  const AcGeVector3d turn = (down.startPoint() - down.center()).crossProduct(q - down.center());
  EXPECT_LT(turn.z, 0.0);
  EXPECT_TRUE(down.isClosed());

  // A point at the start of a full circle has parameter 0, never 2pi.
  EXPECT_NEAR(c2.paramOf(AcGePoint2d(3, 1)), 0.0, kEps);
  EXPECT_NEAR(c2.paramOf(c2.evalPoint(-1e-14)), 0.0, 1e-12);
}

TEST(ArcConventions, ExplicitAnglesAreNormalised) {
  struct Case {
    double sa, ea;
    double expectEa;
  };
  const Case cases[] = {
      {0.0, kGePi, kGePi},
      {1.5 * kGePi, 0.5 * kGePi, 2.5 * kGePi},  // wraps through 0
      {0.0, -kGePi / 2, 1.5 * kGePi},
      {0.0, 5 * kGePi, kGeTwoPi},  // more than a turn is a whole turn
      {1.0, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    AcGeCircArc2d a(AcGePoint2d(0, 0), 1, c.sa, c.ea);
    EXPECT_EQ(a.startAng(), c.sa);
    EXPECT_NEAR(a.endAng(), c.expectEa, kEps);
    AcGeCircArc3d b(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 1, c.sa, c.ea);
    EXPECT_NEAR(b.endAng(), c.expectEa, kEps);
  }
  // A clockwise arc from 0 to pi/2 about +X measured clockwise ends at -Y.
  const AcGeCircArc2d cw(AcGePoint2d(0, 0), 1, 0, kGePi / 2, AcGeVector2d::kXAxis, true);
  EXPECT_TRUE(Near(cw.endPoint(), AcGePoint2d(0, -1)));
  EXPECT_TRUE(cw.isOn(AcGePoint2d(std::sqrt(0.5), -std::sqrt(0.5))));
  EXPECT_FALSE(cw.isOn(AcGePoint2d(std::sqrt(0.5), std::sqrt(0.5))));
}

TEST(Parameters, SegmentsRunZeroToOneAndArcsByAngle) {
  const AcGeLineSeg2d seg(AcGePoint2d(1, 1), AcGePoint2d(4, 5));
  EXPECT_NEAR(seg.paramOf(seg.startPoint()), 0.0, kEps);
  EXPECT_NEAR(seg.paramOf(seg.endPoint()), 1.0, kEps);
  EXPECT_NEAR(seg.paramOf(AcGePoint2d(7, 9)), 2.0, kEps);  // beyond the end: the foot's parameter
  EXPECT_NEAR(seg.length(seg.paramOf(seg.startPoint()), seg.paramOf(seg.endPoint())), 5.0, kEps);
  AcGeInterval iv;
  seg.getInterval(iv);
  EXPECT_TRUE(iv.isBounded());
  EXPECT_EQ(iv.lowerBound(), 0.0);
  EXPECT_EQ(iv.upperBound(), 1.0);

  const AcGeRay2d ray(AcGePoint2d(0, 0), AcGePoint2d(2, 0));
  ray.getInterval(iv);
  EXPECT_TRUE(iv.isBoundedBelow());
  EXPECT_FALSE(iv.isBoundedAbove());
  AcGePoint2d end(9, 9);
  EXPECT_FALSE(ray.hasEndPoint(end));
  EXPECT_TRUE(Near(end, AcGePoint2d(9, 9)));
  EXPECT_TRUE(Near(ray.evalPoint(1.0), AcGePoint2d(2, 0)));

  const AcGeLine2d line(AcGePoint2d(0, 0), AcGePoint2d(0, 3));
  line.getInterval(iv);
  EXPECT_FALSE(iv.isBoundedBelow());
  EXPECT_FALSE(line.hasStartPoint(end));
  EXPECT_TRUE(Near(line.direction(), AcGeVector2d(0, 1)));

  for (bool cw : {false, true}) {
    SCOPED_TRACE(cw);
    const AcGeCircArc2d a = cw ? AcGeCircArc2d(AcGePoint2d(-2, 0), AcGePoint2d(0, 2), AcGePoint2d(2, 0))
                               : AcGeCircArc2d(AcGePoint2d(2, 0), AcGePoint2d(0, 2), AcGePoint2d(-2, 0));
    EXPECT_NEAR(a.length(a.paramOf(a.startPoint()), a.paramOf(a.endPoint())), 2 * kGePi, kEps);
    EXPECT_NEAR(a.paramOf(AcGePoint2d(0, 2)), kGePi / 2, kEps);
    a.getInterval(iv);
    EXPECT_EQ(iv.lowerBound(), 0.0);
    EXPECT_NEAR(iv.upperBound(), kGePi, kEps);
    // Off the arc, the parameter is taken on the side of the nearer end.
    const AcGePoint2d nearStart = a.startPoint() + AcGeVector2d(0, -0.1);
    const AcGePoint2d nearEnd = a.endPoint() + AcGeVector2d(0, -0.1);
    EXPECT_LT(a.paramOf(nearStart), 0.0);
    EXPECT_GT(a.paramOf(nearEnd), kGePi);
  }
  const AcGeCircArc3d a3(AcGePoint3d(0, 0, 1), -AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 2, 0, kGePi);
  EXPECT_NEAR(a3.paramOf(AcGePoint3d(0, -2, 1)), kGePi / 2, kEps);  // -Z normal: the turn goes through -Y
  EXPECT_NEAR(a3.length(0, kGePi), 2 * kGePi, kEps);
}

TEST(Arcs, IsInsideMeansStrictlyInsideTheFullCircle) {
  const AcGeCircArc2d half(AcGePoint2d(1, 0), AcGePoint2d(0, 1), AcGePoint2d(-1, 0));
  EXPECT_TRUE(half.isInside(AcGePoint2d(0, -0.5)));  // the full circle, not the arc's side
  EXPECT_TRUE(half.isInside(AcGePoint2d(0, 0)));
  EXPECT_FALSE(half.isInside(AcGePoint2d(0, -1)));
  EXPECT_FALSE(half.isInside(AcGePoint2d(0, 1.5)));
  AcGeTol loose;
  loose.setEqualPoint(0.1);
  EXPECT_FALSE(half.isInside(AcGePoint2d(0, 0.95), loose));
  EXPECT_TRUE(half.isInside(AcGePoint2d(0, 0.85), loose));

  const AcGeCircArc3d c(AcGePoint3d(0, 0, 2), -AcGeVector3d::kZAxis, 1);
  EXPECT_TRUE(c.isInside(AcGePoint3d(0.5, 0, 2)));
  EXPECT_FALSE(c.isInside(AcGePoint3d(0.5, 0, 2.5)));  // off the plane
  EXPECT_FALSE(c.isInside(AcGePoint3d(1, 0, 2)));
}

}  // namespace
