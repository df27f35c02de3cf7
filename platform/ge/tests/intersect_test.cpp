// Intersections: bounds of each operand, one report per touching point, and
// points in order of the first operand's parameter.

#include <vector>

#include "ge/gecurves.h"
#include "gehelpers.h"

namespace {

using P = AcGePoint2d;

TEST(LinearIntersect, ExactlyOnePointOrNone) {
  const AcGeLineSeg2d diag(P(0, 2), P(2, 0));
  struct Case {
    const char* name;
    const AcGeLinearEnt2d& a;
    const AcGeLinearEnt2d& b;
    bool meets;
    P at;
  };
  const AcGeLineSeg2d cross(P(0, 0), P(2, 2)), toCorner(P(0, 0), P(1, 1)), shortSeg(P(0, 0), P(0.9, 0.9));
  const AcGeLine2d shortLine(P(0, 0), P(0.9, 0.9));
  const AcGeRay2d away(P(0.9, 0.9), P(0, 0)), toward(P(0, 0), P(0.5, 0.5));
  const AcGeLineSeg2d x1(P(0, 0), P(1, 0)), x2(P(1, 0), P(2, 0)), x3(P(0.5, 0), P(3, 0)), x4(P(1.5, 0), P(3, 0));
  const AcGeLineSeg2d above(P(0, 1), P(1, 1));
  const AcGeRay2d right(P(1, 0), AcGeVector2d(1, 0)), left(P(1, 0), AcGeVector2d(-1, 0)),
      right2(P(2, 0), AcGeVector2d(1, 0));
  const AcGeLineSeg2d dot(P(1, 1), P(1, 1)), dotOff(P(1, 1.5), P(1, 1.5));
  const AcGeLine2d lx(P(0, 0), P(1, 0)), ly(P(3, -7), P(3, 4));
  // Segments whose squared lengths overflow: no distance or parameter along
  // them is a number, and one that is no number is within no tolerance.
  const AcGeLineSeg2d huge(P(0, 0), P(1e155, 1e155)), hugeApart(P(1e155, 0), P(2e155, 1e154));
  const AcGeLineSeg2d dotOffHuge(P(1e155, 0), P(1e155, 0));
  const Case cases[] = {
      {"segments crossing", cross, diag, true, P(1, 1)},
      {"segment ending on the other", toCorner, diag, true, P(1, 1)},
      {"segment stopping short", shortSeg, diag, false, P()},
      {"its infinite line reaches", shortLine, diag, true, P(1, 1)},
      {"ray pointing away", away, diag, false, P()},
      {"ray pointing toward", toward, diag, true, P(1, 1)},
      {"parallel", x1, above, false, P()},
      {"collinear end to end", x1, x2, true, P(1, 0)},
      {"collinear overlapping", x1, x3, false, P()},
      {"collinear with a gap", x1, x4, false, P()},
      {"opposite rays from one point", right, left, true, P(1, 0)},
      {"ray along a segment", right, x3, false, P()},
      {"rays one behind the other", right, right2, false, P()},
      {"zero-length segment on the other", dot, cross, true, P(1, 1)},
      {"zero-length segment off the other", dotOff, cross, false, P()},
      {"two lines", lx, ly, true, P(3, 0)},
      {"too long to measure, apart", huge, hugeApart, false, P()},
      {"zero-length segment off one too long to measure", dotOffHuge, huge, false, P()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool swapped : {false, true}) {
      AcGePoint2d pt(-99, -99);
      const bool meets = swapped ? c.b.intersectWith(c.a, pt) : c.a.intersectWith(c.b, pt);
      EXPECT_EQ(meets, c.meets) << "swapped " << swapped;
      if (c.meets) {
        EXPECT_TRUE(Near(pt, c.at));
      }
    }
  }
  // Tolerance objects widen the bounds: 0.1 short is within 0.2.
  AcGeTol loose(0.2, 1e-12);
  AcGePoint2d pt;
  EXPECT_TRUE(shortSeg.intersectWith(diag, pt, loose));
}

TEST(LinearIntersect, ThreeDimensionalNeedsCoplanarEntities) {
  const AcGeLineSeg3d a(AcGePoint3d(0, 0, 1), AcGePoint3d(2, 2, 1));
  const AcGeLineSeg3d b(AcGePoint3d(0, 2, 1), AcGePoint3d(2, 0, 1));
  const AcGeLineSeg3d skew(AcGePoint3d(0, 2, 2), AcGePoint3d(2, 0, 2));
  const AcGeLine3d tilted(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 1, 5));
  const AcGeLineSeg3d along(AcGePoint3d(2, 2, 1), AcGePoint3d(3, 3, 1));
  AcGePoint3d pt;
  ASSERT_TRUE(a.intersectWith(b, pt));
  EXPECT_TRUE(Near(pt, AcGePoint3d(1, 1, 1)));
  EXPECT_FALSE(a.intersectWith(skew, pt));
  ASSERT_TRUE(tilted.intersectWith(a, pt));
  EXPECT_TRUE(Near(pt, AcGePoint3d(1, 1, 1)));
  ASSERT_TRUE(a.intersectWith(along, pt));  // collinear, end to end
  EXPECT_TRUE(Near(pt, AcGePoint3d(2, 2, 1)));
  EXPECT_TRUE(a.isColinearTo(along));
  EXPECT_TRUE(a.isParallelTo(along));
  EXPECT_TRUE(a.isPerpendicularTo(b));
  EXPECT_TRUE(tilted.isOn(AcGePoint3d(1, 1, -3)));
  EXPECT_FALSE(a.isOn(AcGePoint3d(3, 3, 1)));
  // A point off a segment too long to measure does not meet it.
  const AcGeLineSeg3d huge(AcGePoint3d(0, 0, 0), AcGePoint3d(1e155, 1e155, 0));
  const AcGeLineSeg3d dotOffHuge(AcGePoint3d(1e155, 0, 0), AcGePoint3d(1e155, 0, 0));
  EXPECT_FALSE(dotOffHuge.intersectWith(huge, pt));
  EXPECT_FALSE(huge.intersectWith(dotOffHuge, pt));
}

struct ArcHits {
  int n = -1;
  AcGePoint2d p1{-99, -99}, p2{-99, -99};
};

template <typename Other>
ArcHits hits(const AcGeCircArc2d& a, const Other& b, const AcGeTol& tol = AcGeContext::gTol) {
  ArcHits h;
  const bool any = a.intersectWith(b, h.n, h.p1, h.p2, tol);
  EXPECT_EQ(any, h.n > 0);
  return h;
}

void expectHits(const ArcHits& h, std::vector<P> expected) {
  ASSERT_EQ(h.n, static_cast<int>(expected.size()));
  if (h.n > 0) {
    EXPECT_TRUE(Near(h.p1, expected[0]));
  }
  if (h.n > 1) {
    EXPECT_TRUE(Near(h.p2, expected[1]));
  }
}

const double kS = std::sqrt(0.75);  // sin 60 degrees

TEST(ArcLineIntersect, BoundsTangentsAndOrder) {
  const AcGeCircArc2d circle(P(0, 0), 1);
  const AcGeCircArc2d circleCw(P(0, 0), 1, 0, kGeTwoPi, AcGeVector2d::kXAxis, true);
  const AcGeCircArc2d upperCcw(P(1, 0), P(0, 1), P(-1, 0));
  const AcGeCircArc2d upperCw(P(-1, 0), P(0, 1), P(1, 0));
  struct Case {
    const char* name;
    const AcGeCircArc2d& arc;
    AcGeLineSeg2d seg;  // also tried as its infinite line where noted
    std::vector<P> expected;
  };
  const Case cases[] = {
      // A full circle orders from angle 0 counter-clockwise, whatever the
      // line's direction.
      {"x axis", circle, {P(-5, 0), P(5, 0)}, {P(1, 0), P(-1, 0)}},
      {"x axis reversed", circle, {P(5, 0), P(-5, 0)}, {P(1, 0), P(-1, 0)}},
      {"chord above centre", circle, {P(-5, 0.5), P(5, 0.5)}, {P(kS, 0.5), P(-kS, 0.5)}},
      {"clockwise circle", circleCw, {P(-5, 0.5), P(5, 0.5)}, {P(-kS, 0.5), P(kS, 0.5)}},
      {"chord below centre", circle, {P(-5, -0.5), P(5, -0.5)}, {P(-kS, -0.5), P(kS, -0.5)}},
      {"tangent counted once", circle, {P(-5, 1), P(5, 1)}, {P(0, 1)}},
      {"miss", circle, {P(-5, 1.5), P(5, 1.5)}, {}},
      {"segment ending inside", circle, {P(0, 0), P(2, 0)}, {P(1, 0)}},
      {"segment ending on the circle", circle, {P(1, 0), P(2, 0)}, {P(1, 0)}},
      {"segment inside", circle, {P(-0.5, 0), P(0.5, 0)}, {}},
      {"zero-length on the circle", circle, {P(0, 1), P(0, 1)}, {P(0, 1)}},
      {"zero-length at the centre", circle, {P(0, 0), P(0, 0)}, {}},
      {"arc bounds cut one", upperCcw, {P(0, -2), P(0, 2)}, {P(0, 1)}},
      {"arc bounds cut both", upperCcw, {P(-5, -0.5), P(5, -0.5)}, {}},
      {"ccw arc order", upperCcw, {P(-5, 0.5), P(5, 0.5)}, {P(kS, 0.5), P(-kS, 0.5)}},
      {"cw arc order", upperCw, {P(-5, 0.5), P(5, 0.5)}, {P(-kS, 0.5), P(kS, 0.5)}},
      {"tangent at the arc's end", upperCcw, {P(1, -3), P(1, 3)}, {P(1, 0)}},
      {"through both ends", upperCcw, {P(-3, 0), P(3, 0)}, {P(1, 0), P(-1, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectHits(hits(c.arc, c.seg), c.expected);
  }
  // The same segment as a ray and as a line reaches further.
  expectHits(hits(circle, AcGeRay2d(P(0, 0), P(0.5, 0))), {P(1, 0)});
  expectHits(hits(circle, AcGeRay2d(P(0.5, 0), P(0, 0))), {P(-1, 0)});
  expectHits(hits(circle, AcGeLine2d(P(-0.5, 0), P(0.5, 0))), {P(1, 0), P(-1, 0)});
  // A near-tangent line inside the tolerance touches once.
  AcGeTol loose(1e-4, 1e-4);
  expectHits(hits(circle, AcGeLine2d(P(-5, 1 - 5e-5), P(5, 1 - 5e-5)), loose), {P(0, 1)});
}

TEST(ArcArcIntersect, CirclePositionsAndOrder) {
  const AcGeCircArc2d unit(P(0, 0), 1);
  struct Case {
    const char* name;
    AcGeCircArc2d a, b;
    std::vector<P> expected;
  };
  const Case cases[] = {
      {"two points from angle 0", unit, AcGeCircArc2d(P(1, 0), 1), {P(0.5, kS), P(0.5, -kS)}},
      {"order of the first", unit, AcGeCircArc2d(P(1, 1), 1), {P(1, 0), P(0, 1)}},
      {"order of the first, swapped", AcGeCircArc2d(P(1, 1), 1), unit, {P(0, 1), P(1, 0)}},
      {"clockwise first operand",
       AcGeCircArc2d(P(0, 0), 1, 0, kGeTwoPi, AcGeVector2d::kXAxis, true),
       AcGeCircArc2d(P(1, 0), 1),
       {P(0.5, -kS), P(0.5, kS)}},
      {"touching from outside", unit, AcGeCircArc2d(P(2, 0), 1), {P(1, 0)}},
      {"touching from inside", AcGeCircArc2d(P(0, 0), 2), AcGeCircArc2d(P(1, 0), 1), {P(2, 0)}},
      {"touching from inside, small first", AcGeCircArc2d(P(1, 0), 1), AcGeCircArc2d(P(0, 0), 2), {P(2, 0)}},
      {"apart", unit, AcGeCircArc2d(P(3, 0), 1), {}},
      {"one within the other", AcGeCircArc2d(P(0, 0), 3), AcGeCircArc2d(P(0.5, 0), 1), {}},
      {"concentric", unit, AcGeCircArc2d(P(0, 0), 2), {}},
      {"coincident circles", unit, AcGeCircArc2d(P(0, 0), 1), {}},
      {"coincident arcs", AcGeCircArc2d(P(1, 0), P(0, 1), P(-1, 0)), AcGeCircArc2d(P(-1, 0), P(0, 1), P(1, 0)), {}},
      {"bounds of the first", AcGeCircArc2d(P(1, 0), P(0, 1), P(-1, 0)), AcGeCircArc2d(P(1, 0), 1), {P(0.5, kS)}},
      {"bounds of the second", unit, AcGeCircArc2d(P(1, -1), P(2, 0), P(1, 1)), {}},
      {"zero radius on the circle", unit, AcGeCircArc2d(P(0, 1), 0.0), {P(0, 1)}},
      {"zero radius at the centre", unit, AcGeCircArc2d(P(0, 0), 0.0), {}},
      {"two zero radii together", AcGeCircArc2d(P(2, 2), 0.0), AcGeCircArc2d(P(2, 2), 0.0), {P(2, 2)}},
      // A large circle crossing a small one: the points must come out within
      // the point tolerance of both (no difference of large squares).
      {"large crossing small", AcGeCircArc2d(P(-1161.4609737628437, 968.75571293834639), 1512.7390170873839),
       AcGeCircArc2d(P(0.37745827522368303, 0.35762572338295495), 1.8864165493867635),
       {P(-0.6399963853174774, -1.2308809374602836), P(1.7567091121031604, 1.6445734794195102)}},
      {"small crossing large", AcGeCircArc2d(P(0.37745827522368303, 0.35762572338295495), 1.8864165493867635),
       AcGeCircArc2d(P(-1161.4609737628437, 968.75571293834639), 1512.7390170873839),
       {P(1.7567091121031604, 1.6445734794195102), P(-0.6399963853174774, -1.2308809374602836)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectHits(hits(c.a, c.b), c.expected);
  }
}

TEST(Arc3dIntersect, WorksInTheArcPlane) {
  using Q = AcGePoint3d;
  const AcGeCircArc3d up(Q(0, 0, 1), AcGeVector3d::kZAxis, 1);
  const AcGeCircArc3d down(Q(0, 0, 1), -AcGeVector3d::kZAxis, 1);  // starts at -X, clockwise from above
  struct Case {
    const char* name;
    const AcGeCircArc3d& arc;
    AcGeLineSeg3d seg;
    std::vector<Q> expected;
  };
  const Case cases[] = {
      {"in the plane", up, {Q(-5, 0.5, 1), Q(5, 0.5, 1)}, {Q(kS, 0.5, 1), Q(-kS, 0.5, 1)}},
      {"normal -Z order", down, {Q(-5, 0.5, 1), Q(5, 0.5, 1)}, {Q(-kS, 0.5, 1), Q(kS, 0.5, 1)}},
      {"tangent once", up, {Q(-5, 1, 1), Q(5, 1, 1)}, {Q(0, 1, 1)}},
      {"parallel above", up, {Q(-5, 0, 2), Q(5, 0, 2)}, {}},
      {"piercing on the circle", up, {Q(1, 0, 0), Q(1, 0, 2)}, {Q(1, 0, 1)}},
      {"piercing inside", up, {Q(0, 0, 0), Q(0, 0, 2)}, {}},
      {"stopping before the plane", up, {Q(1, 0, 2), Q(1, 0, 3)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int n = -1;
    Q p1, p2;
    c.arc.intersectWith(c.seg, n, p1, p2);
    ASSERT_EQ(n, static_cast<int>(c.expected.size()));
    if (n > 0) {
      EXPECT_TRUE(Near(p1, c.expected[0]));
    }
    if (n > 1) {
      EXPECT_TRUE(Near(p2, c.expected[1]));
    }
  }

  struct ArcCase {
    const char* name;
    AcGeCircArc3d a, b;
    std::vector<Q> expected;
  };
  const ArcCase arcCases[] = {
      {"coplanar", up, AcGeCircArc3d(Q(1, 0, 1), AcGeVector3d::kZAxis, 1), {Q(0.5, kS, 1), Q(0.5, -kS, 1)}},
      {"coplanar, opposite normals", up, AcGeCircArc3d(Q(1, 0, 1), -AcGeVector3d::kZAxis, 1),
       {Q(0.5, kS, 1), Q(0.5, -kS, 1)}},
      {"normal -Z first", down, AcGeCircArc3d(Q(1, 0, 1), AcGeVector3d::kZAxis, 1), {Q(0.5, kS, 1), Q(0.5, -kS, 1)}},
      {"parallel planes", up, AcGeCircArc3d(Q(1, 0, 2), AcGeVector3d::kZAxis, 1), {}},
      {"crossing planes", up, AcGeCircArc3d(Q(0, 0, 1), AcGeVector3d::kYAxis, 1), {Q(1, 0, 1), Q(-1, 0, 1)}},
      {"touching tangent", up, AcGeCircArc3d(Q(2, 0, 1), AcGeVector3d::kZAxis, 1), {Q(1, 0, 1)}},
  };
  for (const auto& c : arcCases) {
    SCOPED_TRACE(c.name);
    int n = -1;
    Q p1, p2;
    c.a.intersectWith(c.b, n, p1, p2);
    ASSERT_EQ(n, static_cast<int>(c.expected.size()));
    if (n > 0) {
      EXPECT_TRUE(Near(p1, c.expected[0]));
    }
    if (n > 1) {
      EXPECT_TRUE(Near(p2, c.expected[1]));
    }
  }
}

}  // namespace
