// Polyline segments and the geometry of texts, inserts and polylines.

#include <gtest/gtest.h>

#include <numbers>

#include "geometry.h"
#include "getext.h"
#include "plsegment.h"

namespace {


// A line segment: flag 1 makes m_Line the member in use, and the arc is left at its default.
CPLineSegment Straight(const CGePiont& a, const CGePiont& b) {
  CPLineSegment s;
  s.m_nIsLine = 1;
  s.m_Line = CGeLine(a, b);
  return s;
}

// An arc segment from two travel ends and a bulge. The tests show that a negative bulge stores the
// arc reversed, so the travel start is the arc's stored end.
CPLineSegment Bulged(const CGePiont& a, const CGePiont& b, double bulge) {
  CPLineSegment s;
  s.m_nIsLine = 0;
  s.m_Arc.set(a, b, bulge);
  return s;
}

// A default segment reads as a line of length 0 and bulge 0.
TEST(Segment, OneInterfaceForLinesAndArcs) {
  const CPLineSegment none;
  EXPECT_TRUE(none.IsLine());
  EXPECT_EQ(none.getLength(), 0);
  EXPECT_EQ(none.getBulge(), 0);

  // A bulge of tan(π/8) is a quarter turn. Clockwise from (10,0) to (0,10), the centre is (10,10)
  // and the radius 10, so the length is 10·π/2 = 5π.
  const double b = std::tan(kPi / 8);
  const CPLineSegment cw = Bulged(P(10, 0), P(0, 10), -b);
  EXPECT_TRUE(Near(cw.getStartPoint(), P(10, 0)));  // the stored end of its arc
  EXPECT_TRUE(Near(cw.m_Arc.getEndPoint(), P(10, 0)));
  EXPECT_TRUE(Near(cw.getEndPoint(), P(0, 10)));
  EXPECT_DOUBLE_EQ(cw.getBulge(), -b);
  EXPECT_DOUBLE_EQ(cw.getLength(), 5 * kPi);
  CGePiont c = P(9, 9);
  // For an arc, getPtCenter returns 1 and writes the centre; for a line it returns 0 and leaves
  // the point as it was.
  EXPECT_EQ(cw.getPtCenter(c), 1);
  EXPECT_TRUE(Near(c, P(10, 10)));
  EXPECT_EQ(Straight(P(0, 0), P(1, 0)).getPtCenter(c), 0);
  EXPECT_TRUE(Near(c, P(10, 10)));

  // Same ends, one straight and one an arc: not equal.
  EXPECT_FALSE(Straight(P(10, 0), P(0, 10)) == cw);
  EXPECT_TRUE(Bulged(P(10, 0), P(0, 10), -b) == cw);

  // A copy takes the flag and the member it selects only.
  CPLineSegment copy = Straight(P(1, 2), P(3, 4));
  // Assignment takes the flag and the arc; the old m_Line stays and still compares equal only
  // through the arc.
  copy = cw;
  EXPECT_FALSE(copy.IsLine());
  EXPECT_TRUE(copy.m_Line == CGeLine(P(1, 2), P(3, 4)));
  EXPECT_TRUE(copy == cw);

  // Moving the start in travel direction.
  CPLineSegment moved = cw;
  // (5,5) lies at angle 1.25π from centre (10,10), so only the stored end angle moves.
  moved.setStartPoint(P(5, 5));  // the travel start of a clockwise arc is its stored end
  EXPECT_DOUBLE_EQ(moved.m_Arc.m_dEndAngle, 1.25 * kPi);
  EXPECT_DOUBLE_EQ(moved.m_Arc.m_dStartAngle, kPi);
  // (10,20) lies at angle π/2, which becomes the stored start angle.
  moved.setEndPoint(P(10, 20));
  EXPECT_DOUBLE_EQ(moved.m_Arc.m_dStartAngle, kPi / 2);
}

TEST(Segment, AreasOffsetsAndMoves) {
  const double b = std::tan(kPi / 8);
  CPLineSegment out;
  // Offset 2 to the left of travel. The counter-clockwise quarter from (10,0) to (0,10) has centre
  // (0,0), so its left is inward and the radius drops from 10 to 8.
  Straight(P(0, 0), P(10, 0)).getLeftDirect(2, 1, out);
  EXPECT_TRUE(out.IsLine());
  EXPECT_TRUE(out.m_Line == CGeLine(P(0, 2), P(10, 2)));
  EXPECT_EQ(Bulged(P(10, 0), P(0, 10), b).getLeftDirect(2, 1, out), 1);
  EXPECT_FALSE(out.IsLine());
  EXPECT_DOUBLE_EQ(out.m_Arc.m_dRadius, 8);
  EXPECT_DOUBLE_EQ(Straight(P(0, 0), P(0, 1)).PathArea(), 0);
  EXPECT_DOUBLE_EQ(Bulged(P(10, 0), P(0, 10), b).PathArea(), Bulged(P(10, 0), P(0, 10), b).m_Arc.PathArea());

  CPLineSegment line = Straight(P(0, 0, 0), P(10, 0, 0));
  // Move shifts both line ends; an arc moves its centre and keeps its radius and angles.
  line.Move(P(0, 0, 5));
  EXPECT_TRUE(line.m_Line == CGeLine(P(0, 0, 5), P(10, 0, 5)));
  CPLineSegment arc = Bulged(P(10, 0), P(0, 10), b);
  const CGeArc before = arc.m_Arc;
  arc.Move(P(0, 0, 5));
  EXPECT_TRUE(Near(arc.m_Arc.m_ptCenter, P(0, 0, 5)));
  EXPECT_EQ(arc.m_Arc.m_dRadius, before.m_dRadius);
  EXPECT_EQ(arc.m_Arc.m_dStartAngle, before.m_dStartAngle);
}

TEST(Segment, IntersectionsOfTheSupportingCurves) {
  CGePiont p1, p2;
  // The segments do not touch; their lines do.
  EXPECT_EQ(Straight(P(0, 0), P(1, 0)).intersection(Straight(P(5, -1), P(5, 1)), p1, p2), 1);
  EXPECT_TRUE(Near(p1, P(5, 0)));
  EXPECT_TRUE(Near(p2, P(5, 0)));
  // An arc: its full circle.
  const CPLineSegment quarter = Bulged(P(5, 0), P(0, 5), std::tan(kPi / 8));
  // The circle of centre (0,0) and radius 5 meets the x axis at (5,0) first, then (-5,0).
  EXPECT_EQ(quarter.intersection(CGeLine(P(-10, 0), P(10, 0)), p1, p2), 1);
  EXPECT_TRUE(Near(p1, P(5, 0), 1e-9));
  EXPECT_TRUE(Near(p2, P(-5, 0), 1e-9));
  // The circle of radius 5 about (8,0) meets it at (4,±3).
  EXPECT_EQ(quarter.intersection(CGeCircle(P(8, 0), 5), p1, p2), 1);
  EXPECT_TRUE(Near(p1, P(4, 3), 1e-9));
  EXPECT_EQ(Straight(P(-10, 0), P(10, 0)).intersection(quarter, p1, p2), 1);
  EXPECT_TRUE(Near(p2, P(-5, 0), 1e-9));
  // y = 9 lies beyond the radius, so there is no meeting point.
  EXPECT_EQ(quarter.intersection(Straight(P(-10, 9), P(10, 9)), p1, p2), 0);

  CGePiont out;
  // With a reference point, the nearer meeting point is written: (-6,0) selects (-5,0).
  EXPECT_EQ(quarter.intersection(CGeLine(P(-10, 0), P(10, 0)), P(-6, 0), out), 1);
  EXPECT_TRUE(Near(out, P(-5, 0), 1e-9));
  EXPECT_EQ(Straight(P(0, 0), P(1, 0)).intersection(CGeLine(P(5, -1), P(5, 1)), P(100, 100), out), 1);
  EXPECT_TRUE(Near(out, P(5, 0)));
  EXPECT_EQ(quarter.intersection(quarter, P(0, 0), out), 0);  // one circle: no meeting points
}

TEST(TextInsertPline, DuplicatesAreSamePlaceSameString) {
  // Texts are equal at the same case-sensitive string and positions less than the tolerance apart.
  const double half = CTolerance::getTolerance() / 2;
  EXPECT_TRUE(CGeText(P(10, 10), CString(L"A1")) == CGeText(P(10 + half, 10), CString(L"A1")));
  EXPECT_FALSE(CGeText(P(10, 10), CString(L"A1")) == CGeText(P(10, 10), CString(L"a1")));
  EXPECT_TRUE(CGeText(P(10, 10), CString(L"A1")).overlap(CGeText(P(10, 10), CString(L"A1"))));
  EXPECT_EQ(CGeText().Union(CGeText()), 0);
  // Inserts 2e-06 apart, or with names differing only in case, are not equal.
  EXPECT_FALSE(CGeInsert(P(0, 0), CString(L"B")) == CGeInsert(P(0, 2e-06), CString(L"B")));
  EXPECT_FALSE(CGeInsert(P(0, 0), CString(L"B")) == CGeInsert(P(0, 0), CString(L"b")));
  EXPECT_TRUE(CGeInsert(P(0, 0), CString(L"B")).overlap(CGeInsert(P(0, 0), CString(L"B"))));

  CGePline a;
  CGePlPoint v;
  v.m_ptVertex = P(1, 1);
  a.m_arrVertex.Add(v);
  // A one-vertex polyline neither overlaps nor unites with itself. intersectWith an empty polyline
  // returns 1 yet leaves p as it was.
  EXPECT_EQ(a.overlap(a), 0);
  EXPECT_EQ(a.Union(a), 0);
  CGePiont p = P(3, 4);
  EXPECT_EQ(a.intersectWith(CGePline(), p), 1);
  EXPECT_TRUE(Near(p, P(3, 4)));
}

}  // namespace
