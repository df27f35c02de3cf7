// Tangency tests, corner angles, side test points and fillets at polyline
// vertices.

#include <cmath>

#include "commontest.h"
#include "geomutil.h"
#include "moduleforms.h"
#include "tangent.h"

namespace {

using ctest::CommonTest;
using ctest::V;

const double kFilletBulge = std::tan(kPi / 8);

// A circle of radius 5 about the origin meets the line y = 5 exactly. The expectations need the
// plain check to accept a miss of 0.0009 but reject 0.002. With a relative tolerance of 1.0, i.e.
// 1 % of the radius 5, the allowed miss is 0.05, so 5.04 passes and 5.06 fails.
TEST(Tangency, LinesAndArcs) {
  const AcGeCircArc3d arc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 5.0);
  const auto line = [](double y) { return AcGeLineSeg3d(AcGePoint3d(-1, y, 0), AcGePoint3d(1, y, 0)); };
  EXPECT_TRUE(IsLineTangentToArc(arc, line(5.0)));
  EXPECT_TRUE(IsLineTangentToArc(arc, line(-5.0009)));
  EXPECT_FALSE(IsLineTangentToArc(arc, line(5.002)));
  EXPECT_TRUE(IsLineTangentToArcRel(arc, line(5.04), 1.0));  // within 1 % of the radius
  EXPECT_FALSE(IsLineTangentToArcRel(arc, line(5.06), 1.0));

  const auto circleAt = [](double x) { return AcGeCircArc3d(AcGePoint3d(x, 0, 0), AcGeVector3d(0, 0, 1), 1.0); };
  struct Case {
    double apart;
    bool tangent;
  } cases[] = {{2.0, true}, {2.0 - 1e-7, true}, {1.9, false}, {3.0, false}, {0.0, false}};
  for (const Case& c : cases) EXPECT_EQ(IsArcTangentToArc(circleAt(0), circleAt(c.apart)), c.tangent) << c.apart;
}

TEST(Tangency, CornerAngles) {
  for (const ctest::ModuleForms& m : ctest::kModuleForms) {
    SCOPED_TRACE(m.name);
    // Arguments read as first point, vertex, second point. Here the rays (1,0) and (0,1) from the
    // origin meet at a right angle.
    EXPECT_NEAR(m.includedAngle(1, 0, 0, 0, 0, 1), kPi / 2, 1e-12);
    EXPECT_NEAR(m.includedAngle(0, 1, 0, 0, 1, 0), kPi / 2, 1e-12);
    EXPECT_NEAR(m.includedAngle(1, 0, 0, 0, -1, 0), kPi, 1e-12);
    EXPECT_NEAR(m.includedAngle(1, 0, 0, 0, 1, -1), kPi / 4, 1e-12);
    EXPECT_NEAR(m.includedAngle(1, 0, 0, 0, 1, 0), 0.0, 1e-12);
    // Its two directions follow the module's rule: one just below 2pi is 0
    // where directions snap, and stays a hair off the other where not.
    const bool snaps = m.module != ctest::Module::kCutshape;
    EXPECT_NEAR(m.includedAngle(1, -1e-9, 0, 0, 1, 0), snaps ? 0.0 : 1e-9, 1e-12);
  }
  // In 3D, the rays (1,0,5) and (0,1,-5) would not be perpendicular (their dot product is -25).
  // Expecting pi/2 means the z values take no part in the angle.
  EXPECT_NEAR(GetIncludedAngle3d(1, 0, 5, 0, 0, 0, 0, 1, -5), kPi / 2, 1e-12);

  struct Case {
    double ax, ay, cx, cy, want;
  } cases[] = {
      {1, 0, 0, 1, kPi / 4},      {0, 1, 1, 0, kPi / 4},      {-1, 0, 1, 0, 3 * kPi / 2},
      {1, 0, -1, 0, kPi / 2},     {1, 0, 1, 0, 0.0},          {-1, 0, 0, -1, 5 * kPi / 4},
      {1, 1, 1, -1, kTwoPi},  // the range runs up to 2pi inclusive
  };
  for (const Case& c : cases) {
    // The result points into the smaller angle between the rays, whichever ray comes first: (1,0)
    // with (0,1) gives pi/4 either way. Order matters only for opposite rays: (-1,0) then (1,0)
    // gives 3pi/2, and the reverse gives pi/2.
    EXPECT_NEAR(GetBisectorAngle(c.ax, c.ay, 0, 0, 0, 0, c.cx, c.cy, 0), c.want, 1e-12)
        << c.ax << "," << c.ay << " / " << c.cx << "," << c.cy;
  }
}

TEST(Tangency, ArcDirectionsAndTestPoints) {
  const AcGeCircArc2d ccw(AcGePoint2d(0, 0), 10.0, 0.0, kPi / 2);  // (10,0) to (0,10)
  // With reference vector (0,1) and the clockwise flag, angles count clockwise from +Y. So angle 0
  // is (0,10) and pi/2 is (10,0).
  const AcGeCircArc2d cw(AcGePoint2d(0, 0), 10.0, 0.0, kPi / 2, AcGeVector2d(0, 1), true);  // (0,10) to (10,0)
  EXPECT_NEAR(GetArcTangentAt(AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), AcGePoint2d(1, 0)), kPi / 2, 1e-12);
  // A clockwise arc at (10,0) travels toward -Y, giving 3pi/2, where a counter-clockwise one would
  // give pi/2.
  EXPECT_NEAR(GetArcTangentAt(cw, AcGePoint2d(10, 0)), 3 * kPi / 2, 1e-12);

  const double c45 = std::cos(kPi / 4);
  // The test point sits at the arc's midpoint, 45 degrees, offset to the right of travel. That is
  // outward (radius 10.5) on the counter-clockwise arc and inward (9.5) on the clockwise one.
  EXPECT_TRUE(GetArcSideTestPoint(ccw, 0.5).isEqualTo(AcGePoint3d(10.5 * c45, 10.5 * c45, 0), AcGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(GetArcSideTestPoint(cw, 0.5).isEqualTo(AcGePoint3d(9.5 * c45, 9.5 * c45, 0), AcGeTol(1e-9, 1e-9)));
  // Lines follow the same right-hand rule. Travelling +X from (0,0) to (10,0), the point drops to
  // y = -0.001 at the midpoint. Travelling -Y to (0,-4), it moves to x = -1 at (0,-2).
  EXPECT_TRUE(GetLineSideTestPoint(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(10, 0)), 0.001)
                  .isEqualTo(AcGePoint3d(5, -0.001, 0), AcGeTol(1e-12, 1e-12)));
  EXPECT_TRUE(GetLineSideTestPoint(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(0, -4)), 1)
                  .isEqualTo(AcGePoint3d(-1, -2, 0), AcGeTol(1e-12, 1e-12)));

  const double deg = kPi / 180;
  struct Case {
    const AcGeCircArc2d* arc;
    bool atStart;
    double angle;
  } cases[] = {{&ccw, true, deg}, {&ccw, false, 89 * deg}, {&cw, true, 89 * deg}, {&cw, false, deg}};
  for (const Case& c : cases) {
    const AcGePoint2d want(10 * std::cos(c.angle), 10 * std::sin(c.angle));
    EXPECT_TRUE(GetArcNearEndPoint(*c.arc, c.atStart).isEqualTo(want, AcGeTol(1e-9, 1e-9)));
    AcGeLineSeg2d chord;
    // The chord runs from the chosen end of the arc to that near point.
    EXPECT_TRUE(GetArcEndChord(*c.arc, c.atStart, chord));
    EXPECT_TRUE(chord.startPoint().isEqualTo(c.atStart ? c.arc->startPoint() : c.arc->endPoint()));
    EXPECT_TRUE(chord.endPoint().isEqualTo(want, AcGeTol(1e-9, 1e-9)));
  }
  // A clockwise arc starting at angle 0 steps back across 0.
  const AcGeCircArc2d cwFromZero(AcGePoint2d(0, 0), 10.0, 0.0, kPi / 2, AcGeVector2d(1, 0), true);
  EXPECT_TRUE(GetArcNearEndPoint(cwFromZero, true).isEqualTo(AcGePoint2d(10 * std::cos(deg), -10 * std::sin(deg)),
                                                            AcGeTol(1e-9, 1e-9)));
}

// The direction of travel at the start or end of segment i.
AcGeVector2d travel(const AcDbPolyline* pl, int i, bool atStart) {
  AcGeCircArc2d arc;
  // Only a segment that is both typed as an arc and yields an arc is treated as one. Anything else
  // falls through to the line branch.
  if (pl->segType(static_cast<unsigned>(i)) == AcDbPolyline::kArc &&
      pl->getArcSegAt(static_cast<unsigned>(i), arc) == Acad::eOk) {
    const AcGeVector2d radial = (atStart ? arc.startPoint() : arc.endPoint()) - arc.center();
    // perpVector turns the radius a quarter turn counter-clockwise, which is the heading for
    // counter-clockwise travel. Clockwise travel takes the opposite heading.
    return (arc.isClockWise() ? -radial.perpVector() : radial.perpVector()).normal();
  }
  AcGeLineSeg2d seg;
  pl->getLineSegAt(static_cast<unsigned>(i), seg);
  return seg.direction();
}

// Applies a fillet result at vertex v as the callers do and checks that the
// new arc has radius r and meets both neighbours tangentially, and that the
// trimmed neighbours keep their circles.
void expectFillet(const AcDbPolyline* source, int v, double r, const stBulgePoint res[3]) {
  // The checks work on a clone, so the caller's polyline stays unchanged for its later runs.
  std::unique_ptr<AcDbPolyline> pl(static_cast<AcDbPolyline*>(source->clone()));
  const int n = static_cast<int>(pl->numVerts());
  // The segment before vertex v starts at p, wrapping round: v = 0 of 4 vertices gives p = 3.
  const int p = (n + v - 1) % n;
  AcGeCircArc2d before, after;
  // The original arcs are read before any edit, so the trimmed segments can be compared with them
  // afterwards.
  const bool arcBefore = pl->getArcSegAt(static_cast<unsigned>(p), before) == Acad::eOk;
  const bool arcAfter = pl->getArcSegAt(static_cast<unsigned>(v), after) == Acad::eOk;
  // The order matters. The old segments are trimmed first: res[0] sets the bulge before the
  // corner, and vertex v moves to res[2]. Then res[1] is inserted at index v, which pushes the
  // moved vertex to v + 1. Only the bulge of res[0] is used, never its point.
  pl->setBulgeAt(static_cast<unsigned>(p), res[0].bulge);
  pl->setPointAt(static_cast<unsigned>(v), res[2].pt.convert2d());
  pl->setBulgeAt(static_cast<unsigned>(v), res[2].bulge);
  pl->addVertexAt(static_cast<unsigned>(v), res[1].pt.convert2d(), res[1].bulge, -1, -1);
  const int N = n + 1;
  // After the insert there are n + 1 vertices. The fillet is segment v, and prev wraps just as p
  // did, e.g. v = 0 and N = 5 give prev = 4.
  const int fillet = v, next = v + 1, prev = (v - 1 + N) % N;
  AcGeCircArc2d arc;
  ASSERT_EQ(pl->getArcSegAt(static_cast<unsigned>(fillet), arc), Acad::eOk);
  EXPECT_NEAR(arc.radius(), r, 1e-9);
  // Tangency is tested by the travel heading leaving one segment matching the heading entering the
  // next.
  EXPECT_TRUE(travel(pl.get(), prev, false).isEqualTo(travel(pl.get(), fillet, true), AcGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(travel(pl.get(), fillet, false).isEqualTo(travel(pl.get(), next, true), AcGeTol(1e-9, 1e-9)));
  // A trimmed arc must keep its centre and turning sense, which means only its end moved.
  if (arcBefore) {
    AcGeCircArc2d trimmed;
    ASSERT_EQ(pl->getArcSegAt(static_cast<unsigned>(prev), trimmed), Acad::eOk);
    EXPECT_TRUE(trimmed.center().isEqualTo(before.center(), AcGeTol(1e-9, 1e-9)));
    EXPECT_EQ(trimmed.isClockWise(), before.isClockWise());
  }
  if (arcAfter) {
    AcGeCircArc2d trimmed;
    ASSERT_EQ(pl->getArcSegAt(static_cast<unsigned>(next), trimmed), Acad::eOk);
    EXPECT_TRUE(trimmed.center().isEqualTo(after.center(), AcGeTol(1e-9, 1e-9)));
    EXPECT_EQ(trimmed.isClockWise(), after.isClockWise());
  }
}

TEST_F(CommonTest, TangentArcAtASquareCorner) {
  struct Case {
    std::vector<V> verts;
    int v;
    double t1x, t1y, t2x, t2y, bulge, s0x, s0y;
  } cases[] = {
      // Counter-clockwise square: a left turn.
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, 8, 0, 10, 2, kFilletBulge, 0, 0},
      // Clockwise: a right turn.
      {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 2, 8, 10, 10, 8, -kFilletBulge, 0, 10},
      // Vertex 0 takes the segment at the last vertex as its "before".
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 0, 2, 2, 0, kFilletBulge, 0, 10},
  };
  for (const Case& c : cases) {
    auto pl = pline(c.verts, true);
    stBulgePoint res[3];
    ASSERT_TRUE(GetTangentArc(pl.get(), c.v, 2.0, res)) << c.v;
    EXPECT_TRUE(res[1].pt.isEqualTo(AcGePoint3d(c.t1x, c.t1y, 0), AcGeTol(1e-9, 1e-9)));
    EXPECT_TRUE(res[2].pt.isEqualTo(AcGePoint3d(c.t2x, c.t2y, 0), AcGeTol(1e-9, 1e-9)));
    EXPECT_TRUE(res[0].pt.isEqualTo(AcGePoint3d(c.s0x, c.s0y, 0)));
    EXPECT_NEAR(res[1].bulge, c.bulge, 1e-12);
    EXPECT_EQ(res[0].bulge, 0.0);
    // Both neighbours here are lines, so their bulges stay 0.
    EXPECT_EQ(res[2].bulge, 0.0);
    expectFillet(pl.get(), c.v, 2.0, res);
  }
}

TEST_F(CommonTest, TangentArcForEveryPairOfLinesAndArcs) {
  struct Case {
    const char* what;
    std::vector<V> verts;
    double r;
  } cases[] = {
      {"line-line acute", {{0, 0}, {10, 0}, {0, 5}}, 1.0},
      {"line-line obtuse right turn", {{0, 10}, {10, 10}, {20, 0}}, 3.0},
      {"line then counter-clockwise arc", {{0, 0}, {10, 0, 0.4}, {10, 10}}, 1.0},
      {"line then clockwise arc", {{0, 0}, {10, 0, -0.4}, {10, 10}}, 1.0},
      {"line then arc bending away", {{0, 0}, {10, 0, -0.4}, {10, -10}}, 1.0},
      {"counter-clockwise arc then line", {{0, 0, 0.4}, {10, 0}, {20, 5}}, 1.0},
      {"clockwise arc then line", {{0, 0, -0.4}, {10, 0}, {10, 10}}, 1.0},
      {"two counter-clockwise arcs", {{0, 0, 0.3}, {10, 0, 0.3}, {10, 10}}, 1.0},
      {"two clockwise arcs", {{0, 0, -0.3}, {10, 0, -0.3}, {10, -10}}, 1.0},
      {"arcs turning opposite ways", {{0, 0, 0.3}, {10, 0, -0.5}, {15, 8}}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pl = pline(c.verts);
    stBulgePoint res[3];
    ASSERT_TRUE(GetTangentArc(pl.get(), 1, c.r, res));
    expectFillet(pl.get(), 1, c.r, res);
    // The same corner run the other way gives the same two tangent points.
    std::vector<V> rev;
    for (std::size_t i = c.verts.size(); i-- > 0;) {
      // Each reversed vertex takes the negated bulge of the segment that originally ended at it.
      // The first point has no such segment, so it takes 0. For example,
      // {(0,0),(10,0,0.4),(10,10)} becomes {(10,10,-0.4),(10,0,0),(0,0,0)}.
      rev.push_back({c.verts[i].x, c.verts[i].y, i > 0 ? -c.verts[i - 1].bulge : 0.0});
    }
    auto back = pline(rev);
    stBulgePoint res2[3];
    ASSERT_TRUE(GetTangentArc(back.get(), 1, c.r, res2));
    expectFillet(back.get(), 1, c.r, res2);
    // Reversal swaps which tangent point comes first and flips the turning sense of the fillet.
    EXPECT_TRUE(res2[1].pt.isEqualTo(res[2].pt, AcGeTol(1e-9, 1e-9)));
    EXPECT_TRUE(res2[2].pt.isEqualTo(res[1].pt, AcGeTol(1e-9, 1e-9)));
    EXPECT_NEAR(res2[1].bulge, -res[1].bulge, 1e-9);
  }
}

TEST_F(CommonTest, TangentArcRefusesSmoothCornersAndMissingRoom) {
  struct Case {
    const char* what;
    std::vector<V> verts;
    double r;
  } cases[] = {
      {"collinear lines", {{0, 0}, {5, 0}, {10, 0}}, 1.0},
      {"a line running on into a tangential arc", {{0, 0}, {10, 0, 1}, {10, 10}}, 1.0},
      {"an arc running on into a tangential line", {{0, 0, -1}, {0, 10}, {-5, 10}}, 1.0},
      {"two arcs with one direction at the joint", {{0, 0, 1}, {10, 0, -1}, {20, 0}}, 1.0},
      // Heading +X at the joint: the directions read 2pi and 0.
      {"two arcs heading +X at the joint", {{-10, 10, kFilletBulge}, {0, 0, -kFilletBulge}, {10, -10}}, 1.0},
      {"an arc too small for the inside offset", {{0, 0, 0.05}, {1, 0}, {1, 5}}, 50.0},
      {"a zero-length segment", {{0, 0}, {10, 0}, {10, 0}}, 1.0},
  };
  for (const Case& c : cases) {
    auto pl = pline(c.verts);
    stBulgePoint res[3];
    // The value 42 marks res as untouched, so a refusal must leave the output alone.
    res[1].bulge = 42.0;
    EXPECT_FALSE(GetTangentArc(pl.get(), 1, c.r, res)) << c.what;
    EXPECT_EQ(res[1].bulge, 42.0) << c.what;
  }
  auto open = pline({{0, 0}, {10, 0}, {10, 10}});
  stBulgePoint res[3];
  EXPECT_FALSE(GetTangentArc(open.get(), 0, 1.0, res));  // the last vertex of an open one starts nothing
  // Index 3 lies past the last of the three vertices.
  EXPECT_FALSE(GetTangentArc(open.get(), 3, 1.0, res));
}

TEST_F(CommonTest, CutshapeFormsOfArcDirectionsAndFillets) {
  // An arc direction from a radial angle just below 2pi: unsnapped it stays
  // that hair short of a quarter turn.
  const AcGePoint2d nearX(1, -1e-9);
  // The plain form treats a direction just below 2pi as 0 and returns exactly pi/2.
  EXPECT_NEAR(GetArcTangentAt(AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), nearX), kPi / 2, 1e-12);
  EXPECT_NEAR(cutshape::GetArcTangentAt(0, 0, false, nearX), kPi / 2 - 1e-9, 1e-12);
  // With centre (5,5), the point (5,7) is straight above it. A result of 0, heading +X, is
  // clockwise travel there.
  EXPECT_NEAR(cutshape::GetArcTangentAt(5, 5, true, AcGePoint2d(5, 7)), 0.0, 1e-12);

  // The wide fillet: the same points and bulges as GetTangentArc, one row
  // each, the last two values of a row left alone.
  auto pl = pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  stBulgePoint items[3];
  ASSERT_TRUE(GetTangentArc(pl.get(), 1, 2.0, items));
  double rows[3][6];
  // The value -7 marks each cell, so the test can see which columns the wide form writes.
  for (auto& row : rows)
    for (double& value : row) value = -7.0;
  ASSERT_TRUE(cutshape::GetTangentArcWide(pl.get(), 1, 2.0, rows));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(rows[i][0], items[i].pt.x, 1e-12) << i;
    EXPECT_NEAR(rows[i][1], items[i].pt.y, 1e-12) << i;
    // The third column, z, is written as 0. Columns 4 and 5 keep -7.
    EXPECT_EQ(rows[i][2], 0.0) << i;
    EXPECT_NEAR(rows[i][3], items[i].bulge, 1e-12) << i;
    EXPECT_EQ(rows[i][4], -7.0) << i;
    EXPECT_EQ(rows[i][5], -7.0) << i;
  }
  // A radius below the floor is refused, rows untouched; GetTangentArc
  // still makes it.
  rows[1][3] = 42.0;
  EXPECT_FALSE(cutshape::GetTangentArcWide(pl.get(), 1, cutshape::Rules::kMinFilletRadius / 2, rows));
  // A negative radius is refused too, even though its size is also below the floor.
  EXPECT_FALSE(cutshape::GetTangentArcWide(pl.get(), 1, -cutshape::Rules::kMinFilletRadius / 2, rows));
  EXPECT_EQ(rows[1][3], 42.0);
  EXPECT_TRUE(GetTangentArc(pl.get(), 1, cutshape::Rules::kMinFilletRadius / 2, items));
  // A radius exactly at the floor is accepted.
  EXPECT_TRUE(cutshape::GetTangentArcWide(pl.get(), 1, cutshape::Rules::kMinFilletRadius, rows));
  // A smooth corner is refused as GetTangentArc refuses it.
  auto smooth = pline({{0, 0}, {5, 0}, {10, 0}});
  EXPECT_FALSE(cutshape::GetTangentArcWide(smooth.get(), 1, 1.0, rows));
}

}  // namespace
