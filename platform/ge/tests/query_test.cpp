// Point and curve queries, transforms, and degenerate input.

#include <memory>

#include "ge/gecurves.h"
#include "gehelpers.h"

namespace {

using P = AcGePoint2d;

TEST(ClosestPoint, StaysWithinEachCurvesBounds) {
  const AcGeLineSeg2d seg(P(0, 0), P(4, 0));
  const AcGeRay2d ray(P(0, 0), P(4, 0));
  const AcGeLine2d line(P(0, 0), P(4, 0));
  const AcGeCircArc2d upper(P(1, 0), P(0, 1), P(-1, 0));
  const AcGeCircArc2d upperCw(P(-1, 0), P(0, 1), P(1, 0));
  struct Case {
    const char* name;
    const AcGeCurve2d& curve;
    P query, expect;
  };
  const Case cases[] = {
      {"segment, foot inside", seg, {1, 3}, {1, 0}},
      {"segment, past the end", seg, {9, 3}, {4, 0}},
      {"segment, before the start", seg, {-2, -1}, {0, 0}},
      {"ray, behind the start", ray, {-2, -1}, {0, 0}},
      {"ray, far ahead", ray, {90, 1}, {90, 0}},
      {"line, behind", line, {-2, -1}, {-2, 0}},
      {"arc, in its range", upper, {0, 5}, {0, 1}},
      {"arc, inside the circle", upper, {0.3, 0.4}, {0.6, 0.8}},
      {"arc, in the gap near its start", upper, {0.8, -0.6}, {1, 0}},
      {"arc, in the gap near its end", upper, {-0.8, -0.6}, {-1, 0}},
      {"cw arc, in the gap near its end", upperCw, {0.8, -0.6}, {1, 0}},
      {"arc, at the centre: its start", upper, {0, 0}, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Near(c.curve.closestPointTo(c.query), c.expect));
    AcGePointOnCurve2d poc;
    c.curve.getClosestPointTo(c.query, poc);
    EXPECT_TRUE(Near(poc.point(), c.expect));
    EXPECT_TRUE(Near(c.curve.evalPoint(poc.parameter()), c.expect));
    EXPECT_EQ(poc.curve(), &c.curve);
    EXPECT_NEAR(c.curve.distanceTo(c.query), c.query.distanceTo(c.expect), kEps);
  }

  // 3D: a point off the plane finds the circle point below it.
  const AcGeCircArc3d arc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 2, 0, kGePi);
  AcGePointOnCurve3d poc;
  arc.getClosestPointTo(AcGePoint3d(0, 1, 5), poc);
  EXPECT_TRUE(Near(poc.point(), AcGePoint3d(0, 2, 0)));
  EXPECT_NEAR(poc.parameter(), kGePi / 2, kEps);
  EXPECT_NEAR(arc.distanceTo(AcGePoint3d(0, 1, 5)), std::sqrt(26.0), kEps);
  EXPECT_TRUE(Near(AcGeLine3d(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)).closestPointTo(AcGePoint3d(2, 0, 3)),
                   AcGePoint3d(1, 1, 0)));
  EXPECT_NEAR(AcGeLine3d(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 1)).distanceTo(AcGePoint3d(3, 4, 9)), 5.0, kEps);
}

TEST(IsOn, UsesThePointTolerance) {
  const AcGeLineSeg2d seg(P(0, 0), P(1, 0));
  const AcGeCircArc2d arc(P(1, 0), P(0, 1), P(-1, 0));
  AcGeTol loose(1e-3, 1e-3);
  EXPECT_TRUE(seg.isOn(P(0.5, 0)));
  EXPECT_FALSE(seg.isOn(P(0.5, 1e-6)));
  EXPECT_TRUE(seg.isOn(P(0.5, 1e-6), loose));
  EXPECT_TRUE(seg.isOn(P(1 + 5e-4, 0), loose));
  EXPECT_FALSE(seg.isOn(P(1 + 2e-3, 0), loose));
  double param = -1;
  EXPECT_TRUE(seg.isOn(P(0.25, 0), param));
  EXPECT_NEAR(param, 0.25, kEps);
  EXPECT_TRUE(arc.isOn(P(std::sqrt(0.5), std::sqrt(0.5))));
  EXPECT_FALSE(arc.isOn(P(0, -1)));  // on the circle, off the arc
  EXPECT_TRUE(arc.isOn(P(1, -5e-4), loose));  // just past the start
  const AcGeLineSeg3d seg3(AcGePoint3d(0, 0, 1), AcGePoint3d(2, 0, 1));
  EXPECT_TRUE(seg3.isOn(AcGePoint3d(1, 0, 1)));
  EXPECT_FALSE(seg3.isOn(AcGePoint3d(1, 0, 0)));
  // A segment whose squared length overflows gives no distance to measure:
  // a point far off it is not on it.
  const AcGeLineSeg2d huge(P(0, 0), P(1e155, 1e155));
  EXPECT_FALSE(huge.isOn(P(1e155, 0)));
  EXPECT_FALSE(huge.isOn(P(0, 1e155)));
  const AcGeLineSeg3d huge3(AcGePoint3d(0, 0, 0), AcGePoint3d(1e155, 1e155, 0));
  EXPECT_FALSE(huge3.isOn(AcGePoint3d(1e155, 0, 0)));
}

TEST(CurveDistance, ZeroWhereCurvesMeetElseTheShortestGap) {
  const AcGeCircArc2d unit(P(0, 0), 1);
  const AcGeCircArc2d upper(P(1, 0), P(0, 1), P(-1, 0));
  struct Case {
    const char* name;
    std::shared_ptr<AcGeCurve2d> a, b;
    double expect;
  };
  auto seg = [](P s, P e) { return std::make_shared<AcGeLineSeg2d>(s, e); };
  auto arc = [](const AcGeCircArc2d& a) { return std::make_shared<AcGeCircArc2d>(a); };
  const Case cases[] = {
      {"crossing segments", seg({0, 0}, {2, 2}), seg({0, 2}, {2, 0}), 0},
      {"parallel segments", seg({0, 0}, {2, 0}), seg({1, 3}, {5, 3}), 3},
      {"segments end to end apart", seg({0, 0}, {1, 0}), seg({4, 4}, {9, 4}), 5},
      {"T short of the bar", seg({0, 0}, {4, 0}), seg({2, 1}, {2, 5}), 1},
      {"collinear overlap", seg({0, 0}, {4, 0}), seg({2, 0}, {6, 0}), 0},
      {"parallel lines", std::make_shared<AcGeLine2d>(P(0, 0), P(1, 0)),
       std::make_shared<AcGeLine2d>(P(0, 2), P(-1, 2)), 2},
      {"ray pointing away", std::make_shared<AcGeRay2d>(P(0, 3), P(0, 4)), seg({-1, 0}, {1, 0}), 3},
      {"segment through the circle", arc(unit), seg({-2, 0}, {2, 0}), 0},
      {"segment inside the circle", arc(unit), seg({-0.5, 0}, {0.5, 0}), 0.5},
      {"segment above the circle", seg({-5, 3}, {5, 3}), arc(unit), 2},
      {"segment beside the arc's gap", arc(upper), seg({-5, -2}, {5, -2}), 2},
      {"segment below the arc's ends", arc(upper), seg({-5, -0.5}, {5, -0.5}), 0.5},
      {"circles apart", arc(unit), arc(AcGeCircArc2d(P(5, 0), 2)), 2},
      {"circle within a circle", arc(AcGeCircArc2d(P(0, 0), 5)), arc(AcGeCircArc2d(P(1, 0), 1)), 3},
      {"concentric arcs facing apart", arc(upper),
       arc(AcGeCircArc2d(P(2, 0), P(0, -2), P(-2, 0))), 1},
      {"coincident arcs", arc(upper), arc(unit), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.a->distanceTo(*c.b), c.expect, kEps);
    EXPECT_NEAR(c.b->distanceTo(*c.a), c.expect, kEps);
  }
}

TEST(Transforms, MoveTurnMirrorAndCopy) {
  for (bool cw : {false, true}) {
    SCOPED_TRACE(cw);
    const AcGeCircArc2d arc = cw ? AcGeCircArc2d(P(3, 1), P(2, 0), P(1, 1)) : AcGeCircArc2d(P(1, 1), P(2, 0), P(3, 1));
    AcGeCircArc2d moved = arc;
    moved.translateBy(AcGeVector2d(1, 2));
    moved.rotateBy(kGePi / 2, P(0, 0));
    const auto map = [](P p) { return P(-(p.y + 2), p.x + 1); };
    EXPECT_TRUE(Near(moved.startPoint(), map(arc.startPoint())));
    EXPECT_TRUE(Near(moved.endPoint(), map(arc.endPoint())));
    EXPECT_EQ(moved.isClockWise(), cw);
    EXPECT_TRUE(moved.isOn(map(P(2, 0))));

    AcGeCircArc2d mirrored = arc;
    mirrored.transformBy(AcGeMatrix2d().setToMirroring(P(0, 0), P(1, 0)));
    EXPECT_EQ(mirrored.isClockWise(), !cw);
    EXPECT_TRUE(Near(mirrored.startPoint(), P(arc.startPoint().x, -arc.startPoint().y)));
    EXPECT_TRUE(Near(mirrored.endPoint(), P(arc.endPoint().x, -arc.endPoint().y)));
    EXPECT_TRUE(mirrored.isOn(P(2, 0)));

    AcGeCircArc2d scaled = arc;
    scaled.scaleBy(2.0, P(0, 0));
    EXPECT_NEAR(scaled.radius(), 2 * arc.radius(), kEps);
    EXPECT_TRUE(scaled.isOn(P(4, 0)));

    std::unique_ptr<AcGeEntity2d> copy(arc.copy());
    ASSERT_TRUE(copy->isKindOf(AcGe::kCircArc2d));
    EXPECT_TRUE(copy->isKindOf(AcGe::kCurve2d));
    EXPECT_FALSE(copy->isKindOf(AcGe::kLinearEnt2d));
    EXPECT_TRUE(copy->isOn(P(2, 0)));
  }

  // 3D arcs: a mirror through the XY plane turns the normal over.
  const AcGeCircArc3d arc(AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0), AcGePoint3d(-1, 0, 0));
  AcGeCircArc3d flipped = arc;
  flipped.transformBy(AcGeMatrix3d::mirroring(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0)));
  EXPECT_TRUE(Near(flipped.normal(), AcGeVector3d(0, 0, -1)));
  EXPECT_TRUE(Near(flipped.startPoint(), AcGePoint3d(1, 0, 0)));
  EXPECT_TRUE(flipped.isOn(AcGePoint3d(0, -1, 0)));
  AcGeCircArc3d turned = arc;
  turned.rotateBy(kGePi / 2, AcGeVector3d::kXAxis, AcGePoint3d(0, 0, 0));
  EXPECT_TRUE(Near(turned.normal(), AcGeVector3d(0, -1, 0)));
  EXPECT_TRUE(turned.isOn(AcGePoint3d(0, 0, 1)));
  AcGeLineSeg3d seg(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  seg.translateBy(AcGeVector3d(0, 0, 2));
  EXPECT_TRUE(Near(seg.endPoint(), AcGePoint3d(1, 0, 2)));
  std::unique_ptr<AcGeEntity3d> copy(seg.copy());
  EXPECT_EQ(copy->type(), AcGe::kLineSeg3d);
}

bool finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

TEST(Degenerate, NoCrashNoNaN) {
  // Three points on a line have no arc: the invalid arc, radius 0 at p1.
  const AcGeCircArc2d collinear(P(0, 0), P(1, 1), P(2, 2));
  const AcGeCircArc2d repeated(P(1, 1), P(1, 1), P(2, 2));
  const AcGeCircArc2d allSame(P(3, 3), P(3, 3), P(3, 3));
  const AcGeCircArc2d backAgain(P(0, 0), P(1, 0), P(0, 0));
  for (const auto* a : {&collinear, &repeated, &allSame, &backAgain}) {
    EXPECT_EQ(a->radius(), 0.0);
    EXPECT_EQ(a->endAng(), a->startAng());
  }
  EXPECT_TRUE(Near(collinear.center(), P(0, 0)));
  const AcGeCircArc3d collinear3(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1), AcGePoint3d(2, 2, 2));
  EXPECT_EQ(collinear3.radius(), 0.0);
  EXPECT_EQ(AcGeCircArc2d(P(0, 0), -1.0).radius(), 0.0);
  EXPECT_EQ(AcGeCircArc2d(P(0, 0), std::nan("")).radius(), 0.0);

  const AcGeLineSeg2d dot(P(1, 1), P(1, 1));
  const AcGeCircArc2d zeroCircle(P(1, 1), 0.0);
  const AcGeLineSeg2d seg(P(0, 0), P(2, 0));
  const AcGeCircArc2d circle(P(0, 0), 1);
  const AcGeCurve2d* curves[] = {&dot, &zeroCircle, &collinear, &seg, &circle};
  const P probes[] = {P(1, 1), P(0, 0), P(5, -3)};
  for (const auto* a : curves) {
    EXPECT_TRUE(finite(a->evalPoint(0.5)));
    for (const P& q : probes) {
      EXPECT_TRUE(finite(a->closestPointTo(q)));
      EXPECT_TRUE(std::isfinite(a->paramOf(q)));
      EXPECT_TRUE(std::isfinite(a->distanceTo(q)));
    }
    for (const auto* b : curves) EXPECT_TRUE(std::isfinite(a->distanceTo(*b)));
  }
  EXPECT_TRUE(dot.isOn(P(1, 1)));
  EXPECT_TRUE(zeroCircle.isOn(P(1, 1)));
  EXPECT_FALSE(zeroCircle.isInside(P(1, 1)));
  EXPECT_FALSE(dot.isParallelTo(seg));
  EXPECT_TRUE(Near(dot.direction(), AcGeVector2d(0, 0)));

  int n = -1;
  P p1, p2;
  for (const auto* a : {&zeroCircle, &collinear, &circle}) {
    for (const AcGeLinearEnt2d* l : {static_cast<const AcGeLinearEnt2d*>(&dot), static_cast<const AcGeLinearEnt2d*>(&seg)}) {
      a->intersectWith(*l, n, p1, p2);
      for (int i = 0; i < n; ++i) EXPECT_TRUE(finite(i == 0 ? p1 : p2));
    }
    for (const auto* b : {&zeroCircle, &collinear, &circle}) {
      a->intersectWith(*b, n, p1, p2);
      for (int i = 0; i < n; ++i) EXPECT_TRUE(finite(i == 0 ? p1 : p2));
    }
  }
  zeroCircle.intersectWith(AcGeLineSeg2d(P(0, 1), P(2, 1)), n, p1, p2);
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(Near(p1, P(1, 1)));

  // 3D: a zero-radius arc and a zero-length segment.
  const AcGeCircArc3d point3(AcGePoint3d(1, 1, 1), AcGeVector3d::kZAxis, 0.0);
  const AcGeLineSeg3d dot3(AcGePoint3d(1, 1, 1), AcGePoint3d(1, 1, 1));
  AcGePoint3d q1, q2;
  point3.intersectWith(dot3, n, q1, q2);
  EXPECT_EQ(n, 1);
  point3.intersectWith(point3, n, q1, q2);
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(finite(point3.closestPointTo(AcGePoint3d(4, 5, 6))));
  EXPECT_TRUE(finite(collinear3.evalPoint(1.0)));
  // A zero normal means +Z; a reference vector along the normal is replaced.
  const AcGeCircArc3d fixedUp(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 0), AcGeVector3d(0, 0, 5), 1, 0, kGePi);
  EXPECT_TRUE(Near(fixedUp.normal(), AcGeVector3d::kZAxis));
  EXPECT_NEAR(fixedUp.refVec().dotProduct(fixedUp.normal()), 0.0, kEps);
  EXPECT_NEAR(fixedUp.refVec().length(), 1.0, kEps);
}

}  // namespace
