// Line segments: tests, feet, overlaps, intersections, offsets, division.

#include <gtest/gtest.h>

#include <numbers>

#include "gecircle.h"
#include "geometry.h"

namespace {


// Builds a segment in the z = 0 plane from (x1, y1) to (x2, y2), through P and its default z.
CGeLine L(double x1, double y1, double x2, double y2) { return CGeLine(P(x1, y1), P(x2, y2)); }

// The second argument of OnLine selects the test: 0 accepts the segment with its ends, 1 accepts
// only the extension beyond them, and the two ends pass both.
TEST(Line, PointsOnTheSegmentAndOnItsExtension) {
  const CGeLine l = L(0, 0, 10, 0);
  struct Case {
    CGePiont p;
    bool onSegment, onExtension;
  };
  const Case cases[] = {
      {P(5, 0), true, false}, {P(15, 0), false, true}, {P(-3, 0), false, true},
      {P(0, 0), true, true},  {P(10, 0), true, true},  {P(5, 1), false, false},
      {P(50, 1), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(l.OnLine(c.p, 0), c.onSegment) << c.p;
    EXPECT_EQ(l.OnLine(c.p, 1), c.onExtension) << c.p;
  }
  // The test is on sums of distances: 5e-3 off the middle of a length of
  // 100 still counts (2 h^2 / L = 5e-7).
  EXPECT_TRUE(L(0, 0, 100, 0).OnLine(P(50, 0.005), 0));
  // Doubling the offset to 0.01 gives 2 h^2 / L = 2e-6, which fails, so the bound lies between
  // these two values.
  EXPECT_FALSE(L(0, 0, 100, 0).OnLine(P(50, 0.01), 0));
}

// getPerPoint projects onto the unbounded line: (20, 0) beyond the end comes back unchanged, and a
// zero-length line returns its one point.
TEST(Line, FeetDistancesAndEnds) {
  EXPECT_TRUE(Near(L(0, 0, 10, 0).getPerPoint(P(3, 4)), P(3, 0)));
  EXPECT_TRUE(Near(L(2, 2, 2, 2).getPerPoint(P(3, 4)), P(2, 2)));
  EXPECT_TRUE(Near(L(0, 0, 10, 10).getPerPoint(P(0, 10)), P(5, 5)));
  EXPECT_TRUE(Near(L(0, 0, 10, 0).getPerPoint(P(20, 0)), P(20, 0)));
  EXPECT_DOUBLE_EQ(L(0, 0, 10, 10).getDistence(P(0, 10)), std::sqrt(50.0));

  const CGeLine l = L(0, 0, 10, 0);
  // IsCloseEndPoint is 1 when the end is nearer and 0 when the start is; at (5, 1) both are
  // sqrt(26) away and 1 is returned.
  EXPECT_EQ(l.IsCloseEndPoint(P(8, 1)), 1);
  EXPECT_EQ(l.IsCloseEndPoint(P(2, 1)), 0);
  EXPECT_EQ(l.IsCloseEndPoint(P(5, 1)), 1);  // a tie
  // The flag decides only ties: (2, 1) yields the start even with flag 1, because the start is
  // nearer.
  EXPECT_TRUE(Near(l.getCloseEndPoint(P(5, 1), 1), P(10, 0)));
  EXPECT_TRUE(Near(l.getCloseEndPoint(P(5, 1), 0), P(0, 0)));
  EXPECT_TRUE(Near(l.getCloseEndPoint(P(2, 1), 1), P(0, 0)));

  // The direction (10, 0) turned a quarter turn counter-clockwise, keeping its length of 10.
  EXPECT_TRUE(Near(l.getLeftDirect(), P(0, 10)));
  EXPECT_TRUE(Near(l.Vector(), l.getNormal()));
  EXPECT_EQ(l.getLenght(), 10);
}

// getX and getY return 0 and leave the output alone on a line parallel to the asked axis; on
// (0,0)-(10,5), x = 4 gives y = 2 and y = 4 gives x = 8.
TEST(Line, RowsAndColumns) {
  double x = 99, y = 99;
  EXPECT_EQ(L(0, 5, 10, 5).getX(5, x), 0);
  EXPECT_EQ(x, 99);
  EXPECT_EQ(L(3, 0, 3, 10).getY(5, y), 0);
  EXPECT_EQ(L(3, 0, 3, 10).getX(5, x), 1);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(L(0, 0, 10, 5).getY(4, y), 1);
  EXPECT_DOUBLE_EQ(y, 2);
  EXPECT_EQ(L(0, 0, 10, 5).getX(4, x), 1);
  EXPECT_DOUBLE_EQ(x, 8);
}

// The edge terms sum to the signed area, positive for the clockwise walk (0,0), (0,1), (1,1),
// (1,0); the second loop walks it backwards.
TEST(Line, PathAreaOfAClockwiseSquareIsPositive) {
  const CGePiont sq[] = {P(0, 0), P(0, 1), P(1, 1), P(1, 0)};
  double area = 0;
  for (int i = 0; i < 4; ++i) area += CGeLine(sq[i], sq[(i + 1) % 4]).PathArea();
  EXPECT_DOUBLE_EQ(area, 1);
  area = 0;
  for (int i = 4; i > 0; --i) area += CGeLine(sq[i % 4], sq[i - 1]).PathArea();
  EXPECT_DOUBLE_EQ(area, -1);
}

TEST(Line, ParallelsOverlapsAndUnion) {
  EXPECT_TRUE(L(0, 0, 5, 0).isParallelTo(L(9, 1, 7, 1)));
  EXPECT_FALSE(L(0, 0, 5, 0).isParallelTo(L(0, 0, 5, 1)));
  // overlap is one-sided: true when the argument lies within this segment, false the other way
  // round.
  EXPECT_TRUE(L(0, 0, 10, 0).overlap(L(2, 0, 3, 0)));
  EXPECT_FALSE(L(2, 0, 3, 0).overlap(L(0, 0, 10, 0)));

  struct Case {
    CGeLine a, b;
    bool part;
    CGeLine merged;
  };
  const Case cases[] = {
      {L(0, 0, 5, 0), L(5, 0, 9, 0), true, L(0, 0, 9, 0)},    // end to end
      {L(0, 0, 5, 0), L(6, 0, 9, 0), false, L(0, 0, 5, 0)},   // a gap
      {L(2, 0, 6, 0), L(0, 0, 4, 0), true, L(6, 0, 0, 0)},    // merged the other way round
      {L(0, 0, 5, 0), L(3, 1, 8, 1), false, L(0, 0, 5, 0)},   // parallel, apart
  };
  // A failed Union returns 0 and leaves u as it was, which is why the merged value of those cases
  // is a itself.
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.overlapPart(c.b), c.part);
    CGeLine u = c.a;
    EXPECT_EQ(u.Union(c.b), c.part ? 1 : 0);
    EXPECT_TRUE(u == c.merged) << u.m_ptStart << u.m_ptEnd;
  }
}

// The angle is measured at the shared corner, between the way back along the first line and the
// second line: (10,0) against (10,-10) gives pi/4.
TEST(Line, CornerAngles) {
  EXPECT_DOUBLE_EQ(L(10, 0, 0, 0).getAngleWithLine(L(0, 0, 0, 10)), kPi / 2);
  EXPECT_EQ(L(0, 0, 10, 0).getAngleWithLine(L(0, 1, 10, 1)), 0);  // parallel
  EXPECT_NEAR(L(10, 0, 0, 0).getAngleWithLine(L(0, 0, -10, 1e-3)), kPi, 1e-3);
  EXPECT_NEAR(L(10, 0, 0, 0).getAngleWithLine(L(0, 0, 10, -10)), kPi / 4, 1e-12);  // across 0
}

// With 0 the crossing of the unbounded lines counts; with 1 it must lie on both segments, so (1,
// 0), off the second one, is refused.
TEST(Line, LineIntersections) {
  CGePiont m;
  EXPECT_EQ(L(0, 0, 2, 0).intersection(L(1, 1, 1, 3), m, 0), 1);
  EXPECT_TRUE(Near(m, P(1, 0)));
  EXPECT_EQ(L(0, 0, 2, 0).intersection(L(1, 1, 1, 3), m, 1), 0);
  EXPECT_EQ(L(0, 0, 2, 0).intersection(L(0, 1, 2, 1), m, 0), 0);
  EXPECT_EQ(L(0, 0, 2, 2).intersection(L(0, 2, 2, 0), m, 1), 1);
  EXPECT_TRUE(Near(m, P(1, 1)));
}

TEST(Line, CircleIntersections) {
  const CGeCircle c(P(0, 0), 5);
  struct Case {
    CGeLine l;
    int result, count;
    CGePiont p1, p2;
  };
  const Case cases[] = {
      {L(-10, 5, 10, 5), 1, 1, P(0, 5), P(0, 5)},     // tangent
      {L(-10, 0, 10, 0), 1, 2, P(5, 0), P(-5, 0)},    // +sqrt root first
      {L(3, -10, 3, 10), 1, 2, P(3, 4), P(3, -4)},    // steep: solved for y
      {L(-10, 6, 10, 6), 0, 0, P(7, 7), P(7, 7)},     // misses
      {L(0, -5, 5, 0), 1, 2, P(5, 0), P(0, -5)},      // 45 degrees: solved for x
  };
  // p1 and p2 start at (7,7,3) to show that a miss leaves them untouched and that a hit keeps the
  // caller's z.
  for (const Case& k : cases) {
    CGePiont p1 = P(7, 7, 3), p2 = P(7, 7, 3);
    int count = -1;
    EXPECT_EQ(k.l.intersection(c, p1, p2, count), k.result);
    EXPECT_EQ(count, k.count);
    EXPECT_TRUE(Near(p1, P(k.p1.x, k.p1.y, 3), 1e-9));  // z is the caller's
    EXPECT_TRUE(Near(p2, P(k.p2.x, k.p2.y, 3), 1e-9));
  }
  CGePiont out;
  // Given a reference point, the crossing nearer to it is returned: from (-9, 0), (-5, 0) is 4
  // away and (5, 0) is 14.
  EXPECT_EQ(L(-10, 0, 10, 0).intersection(c, P(-9, 0), out), 1);
  EXPECT_TRUE(Near(out, P(-5, 0)));
  EXPECT_EQ(L(0, -5, 0, 5).intersection(c, P(1, 0), out), 1);  // a tie: the second point
  EXPECT_TRUE(Near(out, P(0, -5)));
  EXPECT_EQ(L(-10, 6, 10, 6).intersection(c, P(0, 0), out), 0);
}

TEST(Line, NearestDistances) {
  CGePiont n, p1, p2;
  EXPECT_DOUBLE_EQ(L(0, 0, 10, 0).getNearestDistSegToPoint(P(4, 3), n), 3);
  EXPECT_TRUE(Near(n, P(4, 0)));
  // The foot (13, 0) is past the end, so the end (10, 0) is used: sqrt(3^2 + 4^2) = 5.
  EXPECT_DOUBLE_EQ(L(0, 0, 10, 0).getNearestDistSegToPoint(P(13, 4), n), 5);
  EXPECT_TRUE(Near(n, P(10, 0)));

  EXPECT_EQ(L(0, 0, 2, 2).getNearestDistSegToSeg(L(0, 2, 2, 0), p1, p2), 0);
  EXPECT_TRUE(Near(p1, P(1, 1)));
  EXPECT_TRUE(Near(p2, P(1, 1)));
  // p1 lies on this segment and p2 on the argument, as the swapped call below shows.
  EXPECT_DOUBLE_EQ(L(0, 0, 10, 0).getNearestDistSegToSeg(L(3, 2, 5, 7), p1, p2), 2);
  EXPECT_TRUE(Near(p1, P(3, 0)));
  EXPECT_TRUE(Near(p2, P(3, 2)));
  EXPECT_DOUBLE_EQ(L(3, 2, 5, 7).getNearestDistSegToSeg(L(0, 0, 10, 0), p1, p2), 2);  // an end of this one
  EXPECT_TRUE(Near(p1, P(3, 2)));
  EXPECT_TRUE(Near(p2, P(3, 0)));
}

TEST(Line, OffsetsMovesAndDivision) {
  const CGeLine l = L(0, 0, 10, 0);
  EXPECT_TRUE(l.getLeftDirectLine(2, 1) == L(0, 2, 10, 2));
  EXPECT_TRUE(l.getLeftDirectLine(2, 0) == L(0, -2, 10, -2));
  EXPECT_TRUE(L(3, 3, 3, 3).getLeftDirectLine(2, 1) == L(3, 3, 3, 3));  // no length, no offset

  CGeLine m = l;
  // Flag 0 moves the line forward along its direction by the distance and flag 1 moves it
  // backward: 5 back from (3,0)-(13,0) gives (-2,0)-(8,0).
  EXPECT_EQ(m.Move(3, 0), 1);
  EXPECT_TRUE(m == L(3, 0, 13, 0));
  m.Move(5, 1);
  EXPECT_TRUE(m == L(-2, 0, 8, 0));

  CArray<CGePiont> pts;
  pts.Add(P(-1, -1));  // division appends
  // Dividing into 4 parts appends 5 points, both ends included, at steps of 8 / 4 = 2.
  EXPECT_EQ(L(0, 0, 8, 0).GetDividePoint(pts, 4), 1);
  ASSERT_EQ(pts.GetSize(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Near(pts[i + 1], P(2.0 * i, 0)));
  pts.RemoveAll();
  L(0, 0, 8, 0).GetDividePoint(pts, 1);
  EXPECT_EQ(pts.GetSize(), 2);
}

}  // namespace
