// Joining lines and arcs into polylines on drawings the tests make.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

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

TEST_F(Joins, TheIndexedJoinBuildsTheChainsOfTheElementByElementScan) {
  // Shuffled pieces of squares and arcs in random directions, some ends a
  // little apart, a few strays; the whole join and joinOne repeated must
  // give the same polylines in the same order.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1u << 24);
  };
  struct Piece {
    bool isLine;
    CGePiont a, b;
    CGePiont centre;
    double r, s, e;
  };
  std::vector<Piece> pieces;
  for (int sq = 0; sq < 12; ++sq) {
    const double x = (sq % 4) * 20.0, y = (sq / 4) * 20.0;
    const CGePiont c[4] = {P(x, y), P(x + 10, y), P(x + 10, y + 10), P(x, y + 10)};
    for (int k = 0; k < 3; ++k) {
      CGePiont a = c[k], b = c[k + 1];
      if (next() < 0.3) b.x += 0.004 * next();
      if (next() < 0.5) std::swap(a, b);
      pieces.push_back({true, a, b, {}, 0, 0, 0});
    }
    // The fourth side as a half circle bulging out to the left.
    pieces.push_back({false, {}, {}, P(x, y + 5), 5.0, kPi / 2, 1.5 * kPi});
    if (next() < 0.3) pieces.push_back({true, P(x + 2, y + 2), P(x + 3, y + 4), {}, 0, 0, 0});
  }
  for (std::size_t k = pieces.size() - 1; k > 0; --k)
    std::swap(pieces[k], pieces[static_cast<std::size_t>(next() * double(k + 1))]);

  std::vector<std::vector<double>> results[2];
  for (int run = 0; run < 2; ++run) {
    lines.m_arr.RemoveAll();
    arcs.m_arr.RemoveAll();
    joined.m_arr.RemoveAll();
    for (const Piece& p : pieces) {
      if (p.isLine) addLine(p.a, p.b);
      else addArc(p.centre, p.r, p.s, p.e);
    }
    if (run == 0) {
      joined.join(lines, arcs, 0.005);
    } else {
      while (!lines.m_arr.IsEmpty() || !arcs.m_arr.IsEmpty()) joined.joinOne(lines, arcs, 0.005);
    }
    EXPECT_TRUE(lines.m_arr.IsEmpty() && arcs.m_arr.IsEmpty());
    for (INT_PTR i = 0; i < joined.m_arr.GetSize(); ++i) {
      const CAdsResbufPolyline pl = chain(static_cast<int>(i));
      std::vector<double> v{double(pl.isClose())};
      for (int k = 0; k < pl.getPointCount(); ++k) {
        const CGePiont q = vertex(pl, k);
        double bulge = 0.0;
        pl.getBulgeAt(k, bulge);
        v.insert(v.end(), {q.x, q.y, bulge});
      }
      results[run].push_back(v);
    }
  }
  EXPECT_EQ(results[0].size(), 12u);
  EXPECT_EQ(results[0], results[1]);
}

}  // namespace
