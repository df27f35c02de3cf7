// Joining lines and arcs into polylines on drawings the tests make.

#include <gtest/gtest.h>

#include <cmath>

#include "adsentarr.h"
#include "geometry.h"
#include "host/tests/testkit/modulehost.h"

namespace {

constexpr double kExact = 1e-6;  // the library tolerance: no corner fitting

class Joins : public dvtest::ModuleHostTest {
 protected:
  Joins() : ModuleHostTest({}, AtStart::kDrawing) {}

  CAdsResbufEntity addLine(const CGePiont& a, const CGePiont& b) {
    CAdsResbufLine l;
    CAdsEntity e;
    EXPECT_EQ(l.Create(e), RTNORM);
    l.SetGeData(CGeLine(a, b));
    l.Modify();
    lines.Add(l);
    return l;
  }
  CAdsResbufEntity addArc(const CGePiont& centre, double r, double start, double end) {
    CGeArc g;
    g.m_ptCenter = centre;
    g.m_dRadius = r;
    g.SetStartAngle(start);
    g.m_dEndAngle = end;
    CAdsResbufArc a;
    CAdsEntity e;
    EXPECT_EQ(a.Create(e), RTNORM);
    a.SetGeData(g);
    a.Modify();
    arcs.Add(a);
    return a;
  }
  static bool alive(const CAdsResbufEntity& e) {
    resbuf* list = e.getAdsEntity().Get(0);
    if (!list) return false;
    acutRelRb(list);
    return true;
  }
  // The chain as the drawing holds it.
  CAdsResbufPolyline chain(int i) {
    CAdsResbufPolyline pl;
    pl.init(joined.m_arr[i].getAdsEntity(), 0);
    return pl;
  }
  static CGePiont vertex(const CAdsResbufPolyline& pl, int i) {
    CGePiont p;
    pl.getPointAt(i, p);
    return p;
  }

  CAdsResbufLines lines;
  CAdsResbufArcs arcs;
  CAdsResbufPolylines joined;
};

TEST_F(Joins, RectanglesDrawnInAnyDirectionsCloseIntoOnePolyline) {
  const CGePiont c[4] = {P(0, 0), P(10, 0), P(10, 5), P(0, 5)};
  for (int mask = 0; mask < 16; mask += 5) {  // four mixes of reversed sides
    SCOPED_TRACE(mask);
    lines.m_arr.RemoveAll();
    joined.m_arr.RemoveAll();
    CAdsResbufEntity made[4];
    for (int k = 0; k < 4; ++k) {
      const bool reversed = (mask >> k) & 1;
      made[k] = addLine(reversed ? c[(k + 1) % 4] : c[k], reversed ? c[k] : c[(k + 1) % 4]);
    }
    joined.join(lines, arcs, kExact);
    ASSERT_EQ(joined.m_arr.GetSize(), 1);
    const CAdsResbufPolyline pl = chain(0);
    EXPECT_EQ(pl.getPointCount(), 4);
    EXPECT_EQ(pl.isClose(), 1);
    for (const auto& e : made) EXPECT_FALSE(alive(e));
    EXPECT_TRUE(lines.m_arr.IsEmpty());
  }
}

TEST_F(Joins, AnArcMeetingWithItsEndIsAddedReversedWithItsBulgeNegated) {
  addLine(P(0, 0), P(10, 0));
  const CAdsResbufEntity arc = addArc(P(15, 0), 5.0, kPi / 2, kPi);  // (15,5) to (10,0)
  joined.join(lines, arcs, kExact);
  ASSERT_EQ(joined.m_arr.GetSize(), 1);
  const CAdsResbufPolyline pl = chain(0);
  ASSERT_EQ(pl.getPointCount(), 3);
  EXPECT_TRUE(Near(vertex(pl, 2), P(15, 5), 1e-9));
  double bulge = 0.0;
  pl.getBulgeAt(1, bulge);
  EXPECT_NEAR(bulge, -std::tan(kPi / 8), 1e-9);
  EXPECT_FALSE(alive(arc));
}

TEST_F(Joins, NearEndsJoinAtTheLinesIntersectionWithinTheToleranceOnly) {
  addLine(P(0, 0), P(10, 0));
  addLine(P(10.003, 0.004), P(10.003, 10));  // 0.005 from (10,0)
  joined.join(lines, arcs, 0.01);
  ASSERT_EQ(joined.m_arr.GetSize(), 1);
  const CAdsResbufPolyline pl = chain(0);
  ASSERT_EQ(pl.getPointCount(), 3);
  EXPECT_TRUE(Near(vertex(pl, 1), P(10.003, 0), 1e-9)) << vertex(pl, 1);

  joined.m_arr.RemoveAll();
  const CAdsResbufEntity a = addLine(P(0, 20), P(10, 20));
  const CAdsResbufEntity b = addLine(P(10.02, 20), P(20, 20));  // 0.02 apart
  joined.join(lines, arcs, 0.01);
  EXPECT_EQ(joined.m_arr.GetSize(), 0);
  EXPECT_TRUE(alive(a) && alive(b));
  EXPECT_TRUE(lines.m_arr.IsEmpty());
}

TEST_F(Joins, ALoneElementStaysAndLinesComeBeforeArcsAtEqualDistance) {
  const CAdsResbufEntity lone = addArc(P(50, 50), 2.0, 0.0, 1.0);
  joined.join(lines, arcs, kExact);
  EXPECT_EQ(joined.m_arr.GetSize(), 0);
  EXPECT_TRUE(alive(lone));
  EXPECT_TRUE(arcs.m_arr.IsEmpty());

  addLine(P(0, 0), P(10, 0));
  const CAdsResbufEntity arc = addArc(P(10, 5), 5.0, 1.5 * kPi, 0.0);  // starts at (10,0)
  addLine(P(10, 0), P(10, -5));
  joined.join(lines, arcs, kExact);
  ASSERT_EQ(joined.m_arr.GetSize(), 1);
  const CAdsResbufPolyline pl = chain(0);
  ASSERT_EQ(pl.getPointCount(), 3);
  EXPECT_TRUE(Near(vertex(pl, 2), P(10, -5)));
  EXPECT_TRUE(alive(arc));  // offered next, meets nothing, stays as it was

  CAdsResbufPolyline pl2 = chain(0);
  EXPECT_EQ(pl2.join(CGeLine(P(10, -5), P(20, -5)), 3, kExact), 0);  // no such end
  EXPECT_EQ(pl2.getPointCount(), 3);
  EXPECT_EQ(pl2.join(CGeLine(P(10, -5), P(20, -5)), 2, kExact), 1);
  EXPECT_EQ(pl2.getPointCount(), 4);
}

}  // namespace
