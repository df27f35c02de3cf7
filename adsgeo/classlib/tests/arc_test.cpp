// Arcs: bulges, angle ranges, fillets, offsets, merges, distances and
// division.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gearc.h"
#include "geometry.h"

namespace {


// Sets the fields directly, with no call to set, so the stored angles and clockwise flag are
// exactly those given; the flag defaults to counter-clockwise.
CGeArc A(double cx, double cy, double r, double start, double end, int clockwise = 0) {
  CGeArc a;
  a.m_ptCenter = P(cx, cy);
  a.m_dRadius = r;
  a.m_dStartAngle = start;
  a.m_dEndAngle = end;
  a.m_nClockWise = clockwise;
  return a;
}

TEST(Arc, FromBulgeBothWays) {
  // A quarter turn has bulge tan(θ/4) = tan(π/8), so the chord (10,0)→(0,10) bends about centre
  // (0,0) with radius 10.
  const double b = std::tan(kPi / 8);
  CGeArc a;
  EXPECT_EQ(a.m_dRadius, 0.0);  // an arc's default radius
  a.set(P(10, 0), P(0, 10), b);
  EXPECT_TRUE(Near(a.m_ptCenter, P(0, 0)));
  EXPECT_DOUBLE_EQ(a.m_dRadius, 10);
  EXPECT_NEAR(a.m_dStartAngle, 0, 1e-12);
  EXPECT_DOUBLE_EQ(a.m_dEndAngle, kPi / 2);
  EXPECT_EQ(a.isClockWise(), 0);
  EXPECT_DOUBLE_EQ(a.getBulgeWithDir(), b);

  // The negative bulge turns clockwise and mirrors the centre to (10,10). The stored angles stay
  // counter-clockwise (π to 1.5π), and the WithDir getters give travel order.
  a.set(P(10, 0), P(0, 10), -b);
  EXPECT_TRUE(Near(a.m_ptCenter, P(10, 10)));
  EXPECT_DOUBLE_EQ(a.m_dStartAngle, kPi);
  EXPECT_DOUBLE_EQ(a.m_dEndAngle, 1.5 * kPi);
  EXPECT_EQ(a.isClockWise(), 1);
  EXPECT_TRUE(Near(a.getStartPointWithDir(), P(10, 0)));
  EXPECT_TRUE(Near(a.getEndPointWithDir(), P(0, 10)));
  EXPECT_DOUBLE_EQ(a.getBulgeWithDir(), -b);

  // Bulge 2 means an included angle of 4·atan 2 ≈ 4.43 rad, more than π.
  a.set(P(0, 0), P(4, 0), 2.0);  // more than half a turn
  EXPECT_EQ(a.isClockWise(), 0);  // a reused clockwise arc
  EXPECT_NEAR(a.getBulgeWithDir(), 2.0, 1e-12);
  EXPECT_TRUE(Near(a.getStartPointWithDir(), P(0, 0)));
  // getRadiu answers 0 when its second argument is 0.
  EXPECT_DOUBLE_EQ(CGeArc::getRadiu(10, 0), 0);
  // For bulge 0 and for bulge 1 (a half turn) the centre is the chord midpoint (2,0).
  EXPECT_TRUE(Near(CGeArc::GetArcCenter(P(0, 0), P(4, 0), 0), P(2, 0)));
  EXPECT_TRUE(Near(CGeArc::GetArcCenter(P(0, 0), P(4, 0), 1), P(2, 0)));  // half a turn
}

TEST(Arc, AnglesAcrossTheXAxis) {
  // The stored start 1.5π is above the end π/2, so the arc crosses angle 0. The included angle is
  // π, which makes the bulge tan(π/4) = 1.
  const CGeArc a = A(0, 0, 10, 1.5 * kPi, kPi / 2);
  EXPECT_DOUBLE_EQ(a.getBulge(), 1);
  EXPECT_DOUBLE_EQ(a.getStartAngle(), -kPi / 2);
  EXPECT_DOUBLE_EQ(a.GetAngle().normalized(), kPi);
  EXPECT_TRUE(a.isBetween(0));
  EXPECT_TRUE(a.isBetween(kPi / 2));
  EXPECT_TRUE(a.isBetween(1.5 * kPi));
  EXPECT_FALSE(a.isBetween(kPi));
  // isBetween must restore the shared CTolerance value it changes.
  EXPECT_EQ(CTolerance::getTolerance(), 1e-06);  // the angular tolerance was put back

  // Equal start and end angles are taken as a whole circle, so every angle is between.
  const CGeArc full = A(0, 0, 10, 1, 1);
  const CGeArc point = A(0, 0, 0, 0, 0.5);  // radius 0: no angular tolerance to take
  for (double q : {0.0, 1.0, 3.0, 6.0}) {
    EXPECT_TRUE(full.isBetween(q)) << q;
    EXPECT_TRUE(point.isBetween(q)) << q;
  }
  // GetAngleWithDir is signed by the travel direction: +π/2 counter-clockwise, −π/2 clockwise.
  EXPECT_DOUBLE_EQ(A(0, 0, 1, 0, kPi / 2).GetAngleWithDir(), kPi / 2);
  EXPECT_DOUBLE_EQ(A(0, 0, 1, 0, kPi / 2, 1).GetAngleWithDir(), -kPi / 2);
}

TEST(Arc, PointsOnTheArc) {
  const CGeArc a = A(0, 0, 10, 0, kPi / 2);
  const double c = std::cos(kPi / 4);
  // With a linear tolerance of 1e-6, a point 0.5e-6 beyond the radius is on the arc and one 2e-6
  // beyond is not.
  EXPECT_TRUE(a.OnLine(P(c * (10 + 0.5e-6), c * (10 + 0.5e-6))));
  EXPECT_FALSE(a.OnLine(P(c * (10 + 2e-6), c * (10 + 2e-6))));
  EXPECT_FALSE(a.OnLine(P(-10, 0)));
  // The point lies just before angle 0. An angular tolerance of 1e-6/10 rad is 1e-6 of arc length
  // at radius 10, so 0.5e-6 is accepted.
  EXPECT_TRUE(a.OnLine(P(10, -0.5e-6)));  // the angular tolerance is the linear one at the radius
  EXPECT_FALSE(a.OnLine(P(10, -2e-6)));
}

TEST(Arc, LengthsAndAreas) {
  const CGeArc quarter = A(0, 0, 10, 0, kPi / 2);
  // A quarter of radius 10 is 10·π/2 = 5π long.
  EXPECT_DOUBLE_EQ(quarter.GetArcLenght(), 5 * kPi);
  EXPECT_EQ(CGeCircle(P(0, 0), 10).getArc().GetArcLenght(), 0);  // a whole turn normalises to 0
  // With flag 1 the length runs from the start to the 30° point (10·π/6); with flag 0 it runs from
  // that point to the end (10·π/3).
  EXPECT_NEAR(quarter.GetArcLenght(1, P(10 * std::cos(kPi / 6), 10 * std::sin(kPi / 6))), 10 * kPi / 6, 1e-9);
  EXPECT_NEAR(quarter.GetArcLenght(0, P(10 * std::cos(kPi / 6), 10 * std::sin(kPi / 6))), 10 * kPi / 3, 1e-9);

  // A half disc: counter-clockwise negative, clockwise positive, with its
  // closing line.
  CGeArc top;
  top.set(P(5, 0), P(-5, 0), 1);
  const double lineBack = CGeLine(P(-5, 0), P(5, 0)).PathArea();
  // A radius-5 half disc has area 12.5π. Its sign follows the contour's direction.
  EXPECT_NEAR(top.PathArea() + lineBack, -12.5 * kPi, 1e-9);
  top.set(P(-5, 0), P(5, 0), -1);
  EXPECT_NEAR(top.PathArea() + CGeLine(P(5, 0), P(-5, 0)).PathArea(), 12.5 * kPi, 1e-9);
  // Off the axis the centre's height counts: a unit quarter disc at y = 3.
  CGeArc q;
  // The chord (1,3)→(0,4) bent a counter-clockwise quarter turn has centre (0,3) and radius 1. Its
  // closed contour encloses π/4, negative.
  q.set(P(1, 3), P(0, 4), std::tan(kPi / 8));
  const double contour = q.PathArea() + CGeLine(P(0, 4), P(0, 3)).PathArea() + CGeLine(P(0, 3), P(1, 3)).PathArea();
  EXPECT_NEAR(contour, -kPi / 4, 1e-9);
}

TEST(Arc, EqualityOverlapAndUnion) {
  const CGeArc a = A(0, 0, 10, 0, kPi / 2);
  // Angles are compared modulo 2π, and the clockwise flag is ignored.
  EXPECT_TRUE(a == A(0, 0, 10, 2 * kPi, 2.5 * kPi, 1));  // modulo a turn; the flag is not compared
  EXPECT_FALSE(a == A(0, 0, 10, 0, kPi / 3));
  // overlap answers 1 when the second arc lies inside the first. A partial cover, another radius
  // or a whole circle with no included angle gives 0.
  EXPECT_EQ(a.overlap(A(0, 0, 10, kPi / 8, kPi / 4)), 1);
  EXPECT_EQ(a.overlap(A(0, 0, 10, kPi / 4, kPi)), 0);
  EXPECT_EQ(a.overlap(A(0, 0, 11, kPi / 8, kPi / 4)), 0);
  EXPECT_EQ(CGeCircle(P(0, 0), 10).getArc().overlap(a), 0);  // no included angle
  // overlapPart accepts arcs that only share an end point.
  EXPECT_TRUE(a.overlapPart(A(0, 0, 10, kPi / 2, kPi)));  // end to end
  EXPECT_FALSE(a.overlapPart(A(0, 0, 10, 2, 3)));

  CGeArc u = a;
  // Joining (0, π/2) and (π/4, π) extends the arc to (0, π).
  EXPECT_EQ(u.Union(A(0, 0, 10, kPi / 4, kPi)), 1);
  EXPECT_DOUBLE_EQ(u.m_dStartAngle, 0);
  EXPECT_DOUBLE_EQ(u.m_dEndAngle, kPi);
  u = A(0, 0, 10, 1.5 * kPi, kPi / 4);
  EXPECT_EQ(u.Union(a), 1);
  EXPECT_DOUBLE_EQ(u.m_dStartAngle, -kPi / 2);  // stored below 0
  EXPECT_DOUBLE_EQ(u.m_dEndAngle, kPi / 2);
  // Disjoint arcs are not joined, and the call answers 0.
  EXPECT_EQ(u.Union(A(0, 0, 10, 2, 3)), 0);
}

TEST(Arc, FilletsOfARightAndALeftTurn) {
  CGeArc right;
  // Travelling west then north turns right. A radius-2 fillet sits at (2,2), runs clockwise, and
  // goes from (2,0) to (0,2).
  ASSERT_EQ(right.init(2, CGeLine(P(10, 0), P(0, 0)), CGeLine(P(0, 0), P(0, 10)), 0, 0), 1);
  EXPECT_TRUE(Near(right.m_ptCenter, P(2, 2)));
  EXPECT_DOUBLE_EQ(right.m_dStartAngle, kPi);
  EXPECT_DOUBLE_EQ(right.m_dEndAngle, 1.5 * kPi);
  EXPECT_EQ(right.isClockWise(), 1);
  EXPECT_TRUE(Near(right.getStartPointWithDir(), P(2, 0)));
  EXPECT_TRUE(Near(right.getEndPointWithDir(), P(0, 2)));

  CGeArc left;
  // Travelling east then north turns left, so the fillet is counter-clockwise, from 1.5π round to
  // 0.
  ASSERT_EQ(left.init(2, CGeLine(P(-10, 0), P(0, 0)), CGeLine(P(0, 0), P(0, 10)), 0, 0), 1);
  EXPECT_TRUE(Near(left.m_ptCenter, P(-2, 2)));
  EXPECT_DOUBLE_EQ(left.m_dStartAngle, 1.5 * kPi);
  EXPECT_NEAR(left.m_dEndAngle, 0, 1e-12);
  EXPECT_EQ(left.isClockWise(), 0);
  EXPECT_TRUE(Near(left.getStartPointWithDir(), P(-2, 0)));
  EXPECT_TRUE(Near(left.getEndPointWithDir(), P(0, 2)));

  // Mode 1: through the corner point itself.
  CGeArc through;
  ASSERT_EQ(through.init(2, CGeLine(P(10, 0), P(0, 0)), CGeLine(P(0, 0), P(0, 10)), 1, 0), 1);
  // Mode 1 puts the centre 2 from the corner, so the fillet passes through (0,0).
  EXPECT_NEAR(through.m_ptCenter.DistanceTo(P(0, 0)), 2, 1e-12);

  CGeArc unchanged = A(1, 1, 1, 0, 1);
  // Parallel lines have no fillet. init answers 0 and leaves the arc as it was.
  EXPECT_EQ(unchanged.init(2, CGeLine(P(0, 0), P(10, 0)), CGeLine(P(0, 1), P(10, 1)), 0, 0), 0);
  EXPECT_TRUE(unchanged == A(1, 1, 1, 0, 1));
  EXPECT_EQ(unchanged.m_dRadius, 1);

  // The same corner with another radius.
  const CGeArc bigger = right.getArc(5);
  EXPECT_TRUE(Near(bigger.m_ptCenter, P(5, 5)));
  EXPECT_EQ(bigger.m_dRadius, 5);
  EXPECT_EQ(bigger.m_dStartAngle, right.m_dStartAngle);
  // A half turn has parallel end tangents and no such fillet.
  const CGeArc half = A(0, 0, 5, 0, kPi).getArc(2);
  EXPECT_TRUE(half == A(0, 0, 5, 0, kPi));
  EXPECT_EQ(half.m_dRadius, 5);
}

TEST(Arc, TangentsAndOffsets) {
  const CGeArc ccw = A(0, 0, 10, 0, kPi / 2);
  // With radius 10 each expected value is the unit tangent times 10. For example,
  // counter-clockwise at (10,0) the tangent is (0,1), giving (0,10).
  EXPECT_TRUE(Near(ccw.getTangentStartPointWithDir(), P(0, 10)));
  EXPECT_TRUE(Near(ccw.getTangentEndPointWithDir(), P(10, 0)));  // back against the travel
  EXPECT_TRUE(Near(ccw.getTangentLineEndPointWithDir().m_ptEnd, P(10, 10)));
  const CGeArc cw = A(0, 0, 10, 0, kPi / 2, 1);  // travelled from (0, 10) to (10, 0)
  EXPECT_TRUE(Near(cw.getTangentLineStartPointWithDir().m_ptStart, P(0, 10)));
  EXPECT_TRUE(Near(cw.getTangentStartPointWithDir(), P(10, 0)));
  EXPECT_TRUE(Near(cw.getTangentEndPointWithDir(), P(0, 10)));
  EXPECT_TRUE(Near(cw.getLeftDirectWithDir(P(10, 0)), P(10, 0)));

  // For counter-clockwise travel, left is toward the centre. Flag 1 gives 10−2 = 8 and flag 0
  // gives 12, and clockwise arcs swap the two.
  EXPECT_DOUBLE_EQ(ccw.getLeftDirectWithDirArc(2, 1).m_dRadius, 8);
  EXPECT_DOUBLE_EQ(ccw.getLeftDirectWithDirArc(2, 0).m_dRadius, 12);
  EXPECT_DOUBLE_EQ(cw.getLeftDirectWithDirArc(2, 1).m_dRadius, 12);
  EXPECT_DOUBLE_EQ(cw.getLeftDirectWithDirArc(2, 0).m_dRadius, 8);
}

TEST(Arc, Division) {
  CArray<CGePiont> pts;
  // Flag 0 asks for 4 points: the ends plus 2 inner ones, at steps of π/6.
  A(0, 0, 10, 0, kPi / 2).GetDividePoint(pts, 4, 0);
  ASSERT_EQ(pts.GetSize(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(Near(pts[i], P(10 * std::cos(i * kPi / 6), 10 * std::sin(i * kPi / 6)), 1e-9)) << i;
  pts.RemoveAll();
  // With flag 1 the number is parts per radian: π/2·2 = π ≈ 3.14 rounds up to 4 parts, giving 5
  // points.
  A(0, 0, 10, 0, kPi / 2).GetDividePoint(pts, 2, 1);  // 2 parts a radian: pi rounded up to 4
  EXPECT_EQ(pts.GetSize(), 5);
  pts.RemoveAll();
  A(0, 0, 10, 0, kPi / 2, 1).GetDividePoint(pts, 3, 0);  // travel order
  ASSERT_EQ(pts.GetSize(), 3);
  EXPECT_TRUE(Near(pts[0], P(0, 10), 1e-9));
  EXPECT_TRUE(Near(pts[1], P(10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4)), 1e-9));
  EXPECT_TRUE(Near(pts[2], P(10, 0), 1e-9));
  pts.RemoveAll();
  A(0, 0, 10, 0, kPi / 2).GetDividePoint(pts, 1, 0);  // no inner point, no division by zero
  EXPECT_EQ(pts.GetSize(), 2);
}

TEST(Arc, NearestToAPoint) {
  const CGeArc a = A(0, 0, 5, 0, kPi / 2);
  CGePiont n;
  // From (10,10) the nearest point lies at 45°, at distance √200 − 5.
  EXPECT_NEAR(a.getNearestDistSegToPoint(P(10, 10), n), std::sqrt(200.0) - 5, 1e-9);
  EXPECT_TRUE(Near(n, P(5 / std::sqrt(2.0), 5 / std::sqrt(2.0)), 1e-9));
  // The foot at −π/2 lies off the arc, so the nearest point is the end (5,0), at distance
  // √(25+100) = √125.
  EXPECT_NEAR(a.getNearestDistSegToPoint(P(0, -10), n), std::sqrt(125.0), 1e-9);
  EXPECT_TRUE(Near(n, P(5, 0), 1e-9));
}

TEST(Arc, ArcToArcIsZeroOnlyWhereTheArcsThemselvesMeet) {
  CGePiont p1, p2;
  // The circles cross at (4, 3) and (4, -3); the arcs are far from there.
  const CGeArc westOfA = A(0, 0, 5, 0.75 * kPi, 1.25 * kPi);
  const CGeArc eastOfB = A(8, 0, 5, 1.75 * kPi, 0.25 * kPi);
  const double d = westOfA.getNearestDistArcToArc(eastOfB, p1, p2);
  EXPECT_NEAR(d, 8 + 10 * std::cos(kPi / 4), 1e-9);
  EXPECT_TRUE(westOfA.OnLine(p1));
  EXPECT_TRUE(eastOfB.OnLine(p2));
  EXPECT_NEAR(p1.DistanceTo(p2), d, 1e-9);

  // Meeting at the first meeting point of the circles, then at the second.
  EXPECT_EQ(A(0, 0, 5, 0, kPi / 2).getNearestDistArcToArc(A(8, 0, 5, kPi / 2, kPi), p1, p2), 0);
  EXPECT_TRUE(Near(p1, P(4, 3), 1e-9));
  EXPECT_EQ(A(0, 0, 5, 1.5 * kPi, 2 * kPi).getNearestDistArcToArc(A(8, 0, 5, kPi, 1.5 * kPi), p1, p2), 0);
  EXPECT_TRUE(Near(p1, P(4, -3), 1e-9));
  EXPECT_TRUE(Near(p2, P(4, -3), 1e-9));

  // Apart circles: along the line of the centres.
  EXPECT_NEAR(A(0, 0, 1, -1, 1).getNearestDistArcToArc(A(5, 0, 1, 2, 4), p1, p2), 3, 1e-9);
  EXPECT_TRUE(Near(p1, P(1, 0), 1e-9));
  EXPECT_TRUE(Near(p2, P(4, 0), 1e-9));
}

TEST(Arc, SegmentToArcIsZeroOnlyWhereTheyMeet) {
  CGePiont p1, p2;
  const CGeArc top = A(0, 0, 5, kPi / 4, 0.75 * kPi);
  // The line crosses the circle at (4, -3) and (-4, -3), below the arc.
  const double d = CGeLine(P(-10, -3), P(10, -3)).getNearestDistSegToArc(top, p1, p2);
  EXPECT_NEAR(d, 3 + 5 * std::sin(kPi / 4), 1e-9);
  EXPECT_NEAR(p1.y, -3, 1e-9);
  EXPECT_TRUE(top.OnLine(p2));
  EXPECT_NEAR(p1.DistanceTo(p2), d, 1e-9);

  // The line y = 4 meets the circle at (±3, 4). Only (3,4), at about 53°, lies on the arc, so the
  // distance is 0.
  EXPECT_EQ(CGeLine(P(-10, 4), P(10, 4)).getNearestDistSegToArc(top, p1, p2), 0);
  EXPECT_TRUE(Near(p1, P(3, 4), 1e-9));
  // The segment stops short of the circle: from its end to the arc's end.
  const CGePiont arcEnd = P(-5 * std::cos(kPi / 4), 5 * std::sin(kPi / 4));
  EXPECT_NEAR(CGeLine(P(-10, 4), P(-6, 4)).getNearestDistSegToArc(top, p1, p2), arcEnd.DistanceTo(P(-6, 4)), 1e-9);
  EXPECT_TRUE(Near(p1, P(-6, 4), 1e-9));
  EXPECT_TRUE(Near(p2, arcEnd, 1e-9));

  // The line y = 6 is 1 above the top of the radius-5 circle.
  EXPECT_NEAR(CGeLine(P(-10, 6), P(10, 6)).getNearestDistSegToCircle(CGeCircle(P(0, 0), 5), p1, p2), 1, 1e-9);
  EXPECT_TRUE(Near(p1, P(0, 6), 1e-9));
  EXPECT_TRUE(Near(p2, P(0, 5), 1e-9));
}

}  // namespace
