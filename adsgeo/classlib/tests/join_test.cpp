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
    const CGeArc g = Arc(centre, r, start, end);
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

// The corner fitted where an element joins a chain with a tolerance above
// the library's: the chain's end segment is cut or extended to the crossing
// next to the shared vertex, never to the crossing on the far side of an
// arc's circle. A is the arc about the origin of radius 10 from 0 to 60
// degrees; every element below meets it at (5, 8.66) or at (10, 0).
TEST_F(Joins, ACornerIsFittedAtTheCrossingNextToTheSharedVertex) {
  struct Vx {
    CGePiont p;
    double bulge;
  };
  const double deg = kPi / 180.0;
  auto polar = [](const CGePiont& c, double r, double a) { return P(c.x + r * std::cos(a), c.y + r * std::sin(a)); };
  const CGePiont o = P(0, 0);
  const CGePiont a0 = P(10, 0), a60 = polar(o, 10, 60 * deg);
  const double qA = std::tan(15 * deg);  // A's bulge
  // Arc-line: the line starts on A's circle 0.005 degrees short of A's end
  // and leaves it again at about 97 degrees.
  const CGePiont c = polar(o, 10, 59.995 * deg);
  const CGeLine slant(c, c + P(10, -2));
  const double qAc = std::tan(59.995 * deg / 4);
  // Line-arc: a line 0.0003 above the x axis, ending 0.0004 past A's start;
  // it crosses A's circle at x and again at -x.
  const double h = 0.0003;
  const CGePiont x = P(std::sqrt(100 - h * h), h);
  const double qAx = std::tan((60 * deg - std::atan2(h, x.x)) / 4);
  // Arc-arc: B about (10.0004, 0) of radius 10 from 120 to 180 degrees; the
  // circles cross at y on A (inside its span) and at y mirrored (outside).
  const CGePiont cb = P(10.0004, 0);
  const CGeArc b = Arc(cb, 10, 120 * deg, 180 * deg);
  const CGePiont y = P(cb.x / 2, std::sqrt(100 - cb.x * cb.x / 4));
  const double qAy = std::tan(std::atan2(y.y, y.x) / 4);
  const double qBy = std::tan((180 * deg - std::atan2(y.y, y.x - cb.x)) / 4);
  const CGePiont bEnd = polar(cb, 10, 180 * deg);

  struct Case {
    const char* name;
    std::vector<Vx> chain;
    bool line;
    CGeLine l;
    CGeArc a;
    int where;
    std::vector<Vx> expected;
  };
  const CGeArc arcA = Arc(o, 10, 0, 60 * deg);
  const Case cases[] = {
      {"arc-line at the end", {{a0, qA}, {a60, 0}}, true, slant, {}, 2,
       {{a0, qAc}, {c, 0}, {slant.m_ptEnd, 0}}},
      {"arc-line at the start", {{a60, -qA}, {a0, 0}}, true, slant, {}, 1,
       {{slant.m_ptEnd, 0}, {c, -qAc}, {a0, 0}}},
      {"line-arc at the end", {{P(20, h), 0}, {P(10.0004, h), 0}}, false, {}, arcA, 2,
       {{P(20, h), 0}, {x, qAx}, {a60, 0}}},
      {"line-arc at the start", {{P(10.0004, h), 0}, {P(20, h), 0}}, false, {}, arcA, 1,
       {{a60, -qAx}, {x, 0}, {P(20, h), 0}}},
      {"arc-arc at the end", {{a0, qA}, {a60, 0}}, false, {}, b, 2, {{a0, qAy}, {y, qBy}, {bEnd, 0}}},
      {"arc-arc at the start", {{a60, -qA}, {a0, 0}}, false, {}, b, 1, {{bEnd, -qBy}, {y, -qAy}, {a0, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CAdsResbufPolyline pl;
    CAdsEntity made;
    ASSERT_EQ(pl.Create(made), RTNORM);
    pl.SetGeData(CGeLine(k.chain[0].p, k.chain[1].p));
    pl.setBulgeAt(0, k.chain[0].bulge);
    ASSERT_EQ(k.line ? pl.join(k.l, k.where, 0.001) : pl.join(k.a, k.where, 0.001), 1);
    ASSERT_EQ(pl.getPointCount(), 3);
    for (int i = 0; i < 3; ++i) {
      double bulge = 0.0;
      pl.getBulgeAt(i, bulge);
      EXPECT_TRUE(Near(vertex(pl, i), k.expected[static_cast<std::size_t>(i)].p, 1e-9)) << "vertex " << i;
      if (i < 2) {
        EXPECT_NEAR(bulge, k.expected[static_cast<std::size_t>(i)].bulge, 1e-9) << "vertex " << i;
      }
    }
    pl.Del();
  }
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
