// Lightweight polylines on drawings the tests make: the list edits, the
// closed loop, areas, offsets, and the arc and fillet operations on squares
// and L shapes drawn both ways.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "adsentities.h"
#include "adspline.h"
#include "host/tests/testkit/modulehost.h"

namespace {

struct V {
  double x, y, bulge = 0.0;
};

class Polylines : public dvtest::ModuleHostTest {
 protected:
  Polylines() : ModuleHostTest({}, AtStart::kDrawing) {}

  // A polyline in the drawing through the vertices, read back.
  static CAdsResbufPolyline make(std::initializer_list<V> vs, bool closed) {
    CAdsResbufPolyline pl;
    CAdsEntity e;
    EXPECT_EQ(pl.Create(e), RTNORM);
    int i = 0;
    for (const V& v : vs) {
      if (i < 2) {
        pl.setPointAt(i, CGePiont(v.x, v.y, 0), 0, 0);
      } else {
        pl.appendPoint(CGePiont(v.x, v.y, 0));
      }
      pl.setBulgeAt(i, v.bulge);
      ++i;
    }
    pl.SetClose(closed ? 1 : 0);
    EXPECT_EQ(pl.Modify(), 1);
    CAdsResbufPolyline back;
    back.init(pl.getEntName(), 1);
    return back;
  }
  static std::vector<CGePiont> points(const CAdsResbufPolyline& pl) {
    std::vector<CGePiont> out;
    for (int i = 0; i < pl.getPointCount(); ++i) {
      CGePiont p;
      pl.getPointAt(i, p);
      out.push_back(p);
    }
    return out;
  }
  static CGePiont P(double x, double y) { return CGePiont(x, y, 0); }
  // Group 70 of the list, read and written directly.
  static resbuf* flags(const CAdsResbufPolyline& pl) {
    for (resbuf* rb = pl.getList(); rb; rb = rb->rbnext)
      if (rb->restype == 70) return rb;
    return nullptr;
  }
};

TEST_F(Polylines, InsertionKeepsTrailingGroupsLastAndCountsStayTrue) {
  CAdsResbufPolyline pl = make({{0, 0}, {10, 0}, {10, 10}}, false);
  const double up[3] = {0, 0, 1};
  resbuf* normal = acutBuildList(210, up, 0);
  pl.Join(normal);
  EXPECT_EQ(pl.appendPoint(P(0, 10)), 3);
  EXPECT_EQ(dv::rbLast(pl.getList())->restype, 210);  // still last
  EXPECT_EQ(pl.getPointCount(), 4);
  EXPECT_EQ(pl.insertPointAt(P(5, 0)), 1);  // split on segment 0
  EXPECT_EQ(points(pl)[1], P(5, 0));
  EXPECT_EQ(pl.insertPointAt(P(50, 50)), -1);
  EXPECT_EQ(pl.insertPointAt(9, P(1, 1), 0.0), 0);
  EXPECT_EQ(pl.RemovePointAt(1), 1);
  EXPECT_EQ(pl.RemovePoint(2, 1), 0);
  EXPECT_EQ(pl.getPointCount(), 4);
  EXPECT_EQ(pl.Modify(), 1);
  CAdsResbufPolyline back;
  back.init(pl.getEntName(), 0);
  EXPECT_EQ(points(back), points(pl));
  EXPECT_EQ(back.getEndPoint(), P(0, 10));
}

// Splitting an arc segment at a point keeps both halves on the same arc,
// whichever way it turns.
TEST_F(Polylines, SplittingArcSegments) {
  struct Case {
    double bulge;
    CGePiont at;
  } cases[] = {{1.0, P(5, -5)}, {-1.0, P(5, 5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bulge);
    CAdsResbufPolyline pl = make({{0, 0, c.bulge}, {10, 0}}, false);
    ASSERT_EQ(pl.insertPointAt(c.at), 1);
    EXPECT_EQ(points(pl), (std::vector<CGePiont>{P(0, 0), c.at, P(10, 0)}));
    for (int i : {0, 1}) {
      double b = 0;
      pl.getBulgeAt(i, b);
      EXPECT_NEAR(b, c.bulge * std::tan(std::numbers::pi / 8), 1e-9) << i;
    }
  }
}

// The vertex count is a 32-bit group: counts above 32767 survive edits.
TEST_F(Polylines, LargeVertexCounts) {
  CAdsResbufPolyline pl;
  const int n = 33000;
  resbuf* head = acutBuildList(RTDXF0, L"LWPOLYLINE", 90, n, 70, 0, 0);
  resbuf* tail = dv::rbLast(head);
  for (int i = 0; i < n; ++i) {
    const double p[3] = {double(i), 0.0, 0.0};
    tail->rbnext = acutBuildList(10, p, 40, 0.0, 41, 0.0, 42, 0.0, 0);
    tail = dv::rbLast(tail);
  }
  pl.Join(head);
  EXPECT_EQ(pl.getPointCount(), n);
  EXPECT_EQ(pl.RemovePointAt(0), 1);
  EXPECT_EQ(pl.getPointCount(), n - 1);
  EXPECT_EQ(pl.appendPoint(P(-1, 0)), n - 1);
  EXPECT_EQ(pl.getPointCount(), n);
  CGePiont last;
  EXPECT_EQ(pl.getPointAt(n - 1, last), 1);
  EXPECT_EQ(last, P(-1, 0));
}

TEST_F(Polylines, ClosedFlagLoopAndHeader) {
  CAdsResbufPolyline pl = make({{0, 0}, {1, 0, 0.5}, {1, 1}, {0, 1}}, true);
  EXPECT_EQ(pl.isClose(), 1);
  ASSERT_NE(flags(pl), nullptr);
  flags(pl)->resval.rint = 129;
  EXPECT_EQ(pl.isClose(), 0);  // linetype generation: open
  pl.SetClose(1);
  EXPECT_EQ(flags(pl)->resval.rint, 1);

  pl.ChangeHeader(2);  // closed: C D A B, each bulge on its segment
  EXPECT_EQ(points(pl), (std::vector<CGePiont>{P(1, 1), P(0, 1), P(0, 0), P(1, 0)}));
  double b = 0;
  pl.getBulgeAt(3, b);
  EXPECT_EQ(b, 0.5);

  CAdsResbufPolyline open = make({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, false);
  open.ChangeHeader(1);  // the repeated start rotates with it
  EXPECT_EQ(points(open), (std::vector<CGePiont>{P(1, 0), P(1, 1), P(0, 0), P(1, 0)}));

  // A B C D B E: the loop B C D.
  CAdsResbufPolyline loop = make({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 0}, {5, 5}}, false);
  int first = -1, last = -1;
  ASSERT_EQ(loop.getClosePoint(first, last), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 3);
  CAdsResbufPolyline none = make({{0, 0}, {1, 0}, {2, 1}}, false);
  EXPECT_EQ(none.getClosePoint(first, last), 0);
  EXPECT_EQ(none.MakeClosed(), 1);
  EXPECT_EQ(none.m_nLoopLast, 4);
  CAdsResbufPolyline empty;
  EXPECT_EQ(empty.MakeClosed(), 0);
  EXPECT_NE(transcript().find(L"\nPLINE不闭合,不能处理!"), std::wstring::npos);
}

TEST_F(Polylines, AreasSignsAndCache) {
  CAdsResbufPolyline ccw = make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  CAdsResbufPolyline cw = make({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true);
  EXPECT_NEAR(ccw.PathArea(), -1.0, 1e-12);
  EXPECT_NEAR(cw.PathArea(), 1.0, 1e-12);
  ccw.setPointAt(2, P(3, 3), 0, 0);
  EXPECT_NEAR(ccw.PathArea(), -1.0, 1e-12);  // cached
  EXPECT_NEAR(ccw.Area(), 1.0, 1e-12);  // read from the drawing
  EXPECT_NEAR(cw.Length(), 4.0, 1e-12);
  CAdsResbufPolyline open = make({{0, 0}, {3, 0}, {3, 4}}, false);
  EXPECT_NEAR(open.Length(), 12.0, 1e-12);  // the closing chord counts
  EXPECT_NEAR(open.Area(), 6.0, 1e-12);
  EXPECT_NEAR(open.Circumference(), 12.0, 1e-12);
}

TEST_F(Polylines, DoWorkCloseMeetsTheEnds) {
  // Lines that overshoot the start: vertex 0 moves to the meeting point.
  CAdsResbufPolyline pl = make({{0.0005, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.0002}}, false);
  pl.DoWorkClose(0.01);
  EXPECT_EQ(pl.isClose(), 1);
  EXPECT_EQ(points(pl), (std::vector<CGePiont>{P(0, 0), P(10, 0), P(10, 10), P(0, 10)}));
  CAdsResbufPolyline far = make({{0, 0}, {10, 0}, {10, 10}, {0, 1}}, false);
  far.DoWorkClose(0.01);
  EXPECT_EQ(far.isClose(), 0);
  EXPECT_EQ(far.getPointCount(), 4);
}

TEST_F(Polylines, OffsetsToBothSides) {
  CAdsResbufPolyline ccw = make({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true);
  CAdsResbufPolyline out, in, copy;
  ASSERT_EQ(ccw.getOffset(5.0, out), 1);
  EXPECT_NEAR(out.Area(), 30.0 * 30.0, 1e-6);
  ASSERT_EQ(ccw.getOffset(-5.0, in), 1);
  EXPECT_NEAR(in.Area(), 10.0 * 10.0, 1e-6);
  ASSERT_EQ(ccw.getOffset(0.0, copy), 1);
  EXPECT_EQ(points(copy), points(ccw));
  CAdsResbufPolyline collapsed;
  EXPECT_EQ(ccw.getOffset(-12.0, collapsed), 0);
}

// Square with side 10, counter-clockwise or clockwise, and an L; fillets at
// one corner checked by the arc they leave.
struct FilletCase {
  const char* name;
  std::vector<V> shape;
  int vertex;   // the corner
  int outer;
  CGePiont centre;
  double bulgeSign;
};

TEST_F(Polylines, Fillet0AtCorners) {
  const FilletCase cases[] = {
      {"ccw square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, 0, P(8, 2), 1},
      {"cw square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 3, 0, P(8, 2), -1},
      {"ccw L, inner corner", {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, 3, 1, P(7, 7), -1},
      {"cw L, inner corner", {{0, 0}, {0, 10}, {5, 10}, {5, 5}, {10, 5}, {10, 0}}, 3, 1, P(7, 7), 1},
  };
  for (const FilletCase& c : cases) {
    SCOPED_TRACE(c.name);
    CAdsResbufPolyline pl;
    {
      CAdsResbufPolyline made;
      CAdsEntity e;
      made.Create(e);
      for (std::size_t i = 0; i < c.shape.size(); ++i) {
        if (i < 2) {
          made.setPointAt(int(i), P(c.shape[i].x, c.shape[i].y), 0, 0);
        } else {
          made.appendPoint(P(c.shape[i].x, c.shape[i].y));
        }
      }
      made.SetClose(1);
      made.Modify();
      pl.init(made.getEntName(), 1);
    }
    const int n = pl.getPointCount();
    ASSERT_EQ(pl.fillet0(c.vertex, 2.0, c.outer, 0), 1);
    EXPECT_EQ(pl.getPointCount(), n + 1);
    CPLineSegment arc;
    ASSERT_EQ(pl.getSegmentAt(c.vertex, arc), 1);
    ASSERT_FALSE(arc.IsLine());
    EXPECT_EQ(arc.m_Arc.m_ptCenter, c.centre);
    EXPECT_NEAR(arc.m_Arc.m_dRadius, 2.0, 1e-9);
    double b = 0;
    pl.getBulgeAt(c.vertex, b);
    EXPECT_NEAR(b, c.bulgeSign * std::tan(std::numbers::pi / 8), 1e-9);
    // The arc's ends lie on the two sides, 2 from the corner.
    CGePiont corner(c.shape[std::size_t(c.vertex)].x, c.shape[std::size_t(c.vertex)].y, 0);
    EXPECT_NEAR(arc.getStartPoint().DistanceTo(corner), 2.0, 1e-9);
    EXPECT_NEAR(arc.getEndPoint().DistanceTo(corner), 2.0, 1e-9);
    EXPECT_EQ(pl.Modify(), 1);
  }
}

TEST_F(Polylines, Fillet1AndFillet0ExAndReplacingArcs) {
  // fillet1 with the bisector distance of the tangent arc.
  CAdsResbufPolyline sq = make({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  ASSERT_EQ(sq.fillet1(2, 2.0, 2.0 - 2.0 * std::sqrt(2.0), 0), 1);
  CPLineSegment arc;
  sq.getSegmentAt(2, arc);
  ASSERT_FALSE(arc.IsLine());
  EXPECT_EQ(arc.m_Arc.m_ptCenter, P(8, 8));
  EXPECT_EQ(sq.getPointCount(), 5);

  // Re-rounding the arc with another radius (replace mode).
  ASSERT_EQ(sq.fillet0(2, 3.0, 0, 1), 1);
  sq.getSegmentAt(2, arc);
  ASSERT_FALSE(arc.IsLine());
  EXPECT_EQ(arc.m_Arc.m_ptCenter, P(7, 7));
  EXPECT_EQ(sq.getPointCount(), 5);

  // A zero-radius arc gives the sharp corner back.
  CGeArc sharp;
  sharp.m_dRadius = 0.0;
  ASSERT_EQ(sq.SetArcAt(sharp, 2, 1, 1), 1);
  EXPECT_EQ(points(sq), (std::vector<CGePiont>{P(0, 0), P(10, 0), P(10, 10), P(0, 10)}));

  // fillet0Ex: the arc tangent to the tangents at the ends of arc segment
  // 2, in its place.
  ASSERT_EQ(sq.fillet1(2, 2.0, 2.0 - 2.0 * std::sqrt(2.0), 0), 1);
  ASSERT_EQ(sq.fillet0Ex(2, 4.0, 1), 1);
  sq.getSegmentAt(2, arc);
  ASSERT_FALSE(arc.IsLine());
  EXPECT_EQ(arc.m_Arc.m_ptCenter, P(6, 6));
  EXPECT_EQ(points(sq), (std::vector<CGePiont>{P(0, 0), P(10, 0), P(10, 6), P(6, 10), P(0, 10)}));
  double bulge = 0;
  sq.getBulgeAt(2, bulge);
  EXPECT_NEAR(bulge, std::tan(std::numbers::pi / 8), 1e-9);

  // Corner mode whose offset curves never meet (a straight vertex): the
  // corner stays as it was.
  CAdsResbufPolyline straight = make({{0, 0}, {5, 0}, {10, 0}, {10, 10}}, true);
  EXPECT_EQ(straight.fillet0(1, 2.0, 0, 0), 0);
  EXPECT_EQ(points(straight), (std::vector<CGePiont>{P(0, 0), P(5, 0), P(10, 0), P(10, 10)}));

  // RemoveSegmentAt extends the neighbours to their meeting point.
  CAdsResbufPolyline cut = make({{0, 0}, {8, 0}, {10, 2}, {10, 10}, {0, 10}}, true);
  ASSERT_EQ(cut.RemoveSegmentAt(1), 1);
  EXPECT_EQ(points(cut), (std::vector<CGePiont>{P(0, 0), P(10, 0), P(10, 10), P(0, 10)}));

  // InsertArcAt at vertex 0 of a closed polyline: on the closing segment.
  CAdsResbufPolyline first = make({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  CGeArc a;
  a.m_ptCenter = P(2, 2);
  a.m_dRadius = 2.0;
  a.SetStartAngle(std::numbers::pi);
  a.m_dEndAngle = 1.5 * std::numbers::pi;
  ASSERT_EQ(first.InsertArcAt(a, 0, 1, 1), 1);
  EXPECT_EQ(points(first), (std::vector<CGePiont>{P(2, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 2)}));
  double b = 0;
  first.getBulgeAt(4, b);
  EXPECT_NEAR(b, std::tan(std::numbers::pi / 8), 1e-9);
}

// fillet1 rounds a corner with the tangent arc (the bisector distance of
// the tangent arc given), and fillet0Ex re-rounds that arc with another
// radius: a clockwise square and a counter-clockwise L's inner corner.
TEST_F(Polylines, Fillet1AndFillet0ExBothWays) {
  struct Case {
    const char* name;
    std::vector<V> shape;
    int vertex;
    CGePiont centre1, centre2;  // after fillet1 (r 2), after fillet0Ex (r 4)
    double sign;
  } cases[] = {
      {"cw square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 2, P(8, 8), P(6, 6), -1},
      {"ccw L", {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, 3, P(7, 7), P(9, 9), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAdsResbufPolyline made;
    CAdsEntity e;
    made.Create(e);
    for (std::size_t i = 0; i < c.shape.size(); ++i) {
      if (i < 2) {
        made.setPointAt(int(i), P(c.shape[i].x, c.shape[i].y), 0, 0);
      } else {
        made.appendPoint(P(c.shape[i].x, c.shape[i].y));
      }
    }
    made.SetClose(1);
    made.Modify();
    CAdsResbufPolyline pl;
    pl.init(made.getEntName(), 1);
    ASSERT_EQ(pl.fillet1(c.vertex, 2.0, 2.0 - 2.0 * std::sqrt(2.0), 0), 1);
    CPLineSegment arc;
    pl.getSegmentAt(c.vertex, arc);
    ASSERT_FALSE(arc.IsLine());
    EXPECT_EQ(arc.m_Arc.m_ptCenter, c.centre1);
    double b = 0;
    pl.getBulgeAt(c.vertex, b);
    EXPECT_NEAR(b, c.sign * std::tan(std::numbers::pi / 8), 1e-9);
    ASSERT_EQ(pl.fillet0Ex(c.vertex, 4.0, 1), 1);
    pl.getSegmentAt(c.vertex, arc);
    ASSERT_FALSE(arc.IsLine());
    EXPECT_EQ(arc.m_Arc.m_ptCenter, c.centre2);
    EXPECT_NEAR(arc.m_Arc.m_dRadius, 4.0, 1e-9);
    pl.getBulgeAt(c.vertex, b);
    EXPECT_NEAR(b, c.sign * std::tan(std::numbers::pi / 8), 1e-9);
    EXPECT_EQ(pl.getPointCount(), int(c.shape.size()) + 1);
  }
}

TEST_F(Polylines, NearestDistancesAndEdges) {
  CAdsResbufPolyline pl = make({{0, 0}, {10, 0, 1.0}, {10, 10}}, false);
  EXPECT_EQ(pl.isTangentPointAt(1, 0.00017453292519943294), 1);  // line into a half circle
  CAdsResbufPolyline sq = make({{0, 0}, {10, 0}, {10, 10}}, false);
  EXPECT_EQ(sq.isTangentPointAt(1, 0.00017453292519943294), 0);
  CGePiont p, q;
  // The arc segment bulges to x = 15; a line there is measured only as lines.
  EXPECT_NEAR(pl.getNearestDist(CGeLine(P(16, 0), P(16, 10)), p, q), 6.0, 1e-9);
  CGeArc far;
  far.set(P(16, 0), P(16, 10), 1.0);  // to the right, bulging away
  EXPECT_NEAR(pl.getNearestDist(far, p, q), std::sqrt(61.0) - 5.0, 1e-9);
  int atStart = 0;
  EXPECT_NEAR(pl.getNearestDistance(P(0, 0), P(10, 10), P(5, 5), P(20, 20), atStart), std::sqrt(50.0), 1e-9);
  EXPECT_EQ(atStart, 1);  // ties go to the first candidate
}

}  // namespace
