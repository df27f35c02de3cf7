// Exact loop regions: areas, simplicity, containment and intersections of
// loops of lines and arcs.

#include <algorithm>

#include "ge/geregion.h"
#include "gehelpers.h"

namespace {

using dv::GeLoop;
using P = AcGePoint2d;

GeLoop poly(std::initializer_list<P> pts) {
  GeLoop loop;
  for (const P& p : pts) loop.push_back({p, 0.0});
  return loop;
}

GeLoop square(double x0, double y0, double x1, double y1) { return poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

// A full circle as two half arcs, counter-clockwise.
GeLoop disc(P c, double r) { return {{P(c.x - r, c.y), 1.0}, {P(c.x + r, c.y), 1.0}}; }

GeLoop reversedLoop(const GeLoop& loop) {
  GeLoop out;
  const std::size_t n = loop.size();
  for (std::size_t k = 0; k < n; ++k) out.push_back({loop[n - 1 - k].pt, -loop[(2 * n - 2 - k) % n].bulge});
  return out;
}

double lens(double r1, double r2, double d) {
  const double a1 = std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1));
  const double a2 = std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
  return r1 * r1 * a1 + r2 * r2 * a2 -
         0.5 * std::sqrt((-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2));
}

TEST(LoopArea, ExactForLinesAndArcsInBothSenses) {
  struct Case {
    const char* name;
    GeLoop loop;
    double area;
  };
  const double b2 = 4 * std::atan(2.0), r2 = 1.25;
  const Case cases[] = {
      {"square", square(0, 0, 2, 2), 4},
      {"unit disc", disc(P(5, -3), 1), kGePi},
      {"disc of radius 3", disc(P(0, 0), 3), 9 * kGePi},
      {"square with a half disc out", {{P(0, 0), 0}, {P(2, 0), 1}, {P(2, 2), 0}, {P(0, 2), 0}}, 4 + kGePi / 2},
      {"square with a half disc in", {{P(0, 0), 0}, {P(2, 0), -1}, {P(2, 2), 0}, {P(0, 2), 0}}, 4 - kGePi / 2},
      {"major-arc D", {{P(0, -1), 0}, {P(0, 1), 2}}, 0.5 * r2 * r2 * (b2 - std::sin(b2))},
      {"repeated vertex ignored", poly({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}), 1},
      {"far from the origin", square(1e6, 1e6, 1e6 + 1, 1e6 + 1), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(dv::geLoopArea(c.loop), c.area, 1e-12 * std::max(1.0, c.area));
    EXPECT_NEAR(dv::geLoopArea(reversedLoop(c.loop)), -c.area, 1e-12 * std::max(1.0, c.area));
  }
}

TEST(LoopIsSimple, RefusesCrossingsTouchesAndOverlaps) {
  struct Case {
    const char* name;
    GeLoop loop;
    bool simple;
  };
  const Case cases[] = {
      {"square", square(0, 0, 1, 1), true},
      {"disc", disc(P(0, 0), 1), true},
      {"major-arc D", {{P(0, -1), 0}, {P(0, 1), 2}}, true},
      {"non-convex", poly({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}), true},
      {"bow tie", poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), false},
      {"there and back", poly({{0, 0}, {2, 0}}), false},
      {"one arc there and back", {{P(0, 0), 0.5}, {P(2, 0), -0.5}}, false},
      {"spike", poly({{0, 0}, {2, 0}, {2, 2}, {2, 1}, {0, 2}}), false},
      {"vertex on another edge", poly({{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 0}, {1, 4}, {0, 4}}), false},
      {"arc dipping through an edge", {{P(0, 0), 0}, {P(2, 0), 0}, {P(2, 1), -1.5}, {P(0, 1), 0}}, false},
      {"arc wrapping round the edges", {{P(0, 0), 0}, {P(2, 0), 0}, {P(2, 1), -3}, {P(0, 1), 0}}, true},
      {"single point", poly({{1, 1}, {1, 1}}), false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dv::geLoopIsSimple(c.loop), c.simple);
    EXPECT_EQ(dv::geLoopIsSimple(reversedLoop(c.loop)), c.simple);
  }
}

TEST(LoopContains, InsideOnAndOutsideWithArcs) {
  const GeLoop d = {{P(0, -1), 0}, {P(0, 1), 2}};  // major arc about (-0.75, 0), radius 1.25, on the left
  const GeLoop dented = {{P(0, 0), 0}, {P(2, 0), -1}, {P(2, 2), 0}, {P(0, 2), 0}};
  // Repeated vertices (pieces of no length) before the dent and at the
  // closing corner, which the test must step over.
  const GeLoop repeats = {{P(0, 0), 0}, {P(2, 0), 0}, {P(2, 0), -1}, {P(2, 2), 0}, {P(0, 2), 5}, {P(0, 2), 0}};
  struct Case {
    const char* name;
    const GeLoop& loop;
    P pt;
    int expect;
  };
  const Case cases[] = {
      {"D: near the centre", d, {-1, 0}, 1},
      {"D: near the far side", d, {-1.9, 0}, 1},
      {"D: in the circle beyond the chord", d, {0.25, 0}, -1},
      {"D: on the chord", d, {0, 0.5}, 0},
      {"D: on the arc", d, {-0.75, 1.25}, 0},
      {"D: just above the arc", d, {-0.75, 1.3}, -1},
      {"D: level with the chord's end", d, {-0.5, 1}, 1},
      {"dent: in the bite", dented, {1.5, 1}, -1},
      {"dent: beside the bite", dented, {0.5, 1}, 1},
      {"dent: on the bite", dented, {1, 1}, 0},
      {"dent: on the edge", dented, {0, 1}, 0},
      {"dent: far away", dented, {9, 9}, -1},
      {"dent: within the tolerance beyond the arc's end", dented, {2 + 5e-11, 2}, 0},
      {"dent: beyond the tolerance of the arc's end", dented, {2 + 5e-10, 2}, -1},
      {"D: within the tolerance above the arc's top", d, {-0.75, 1.25 + 5e-11}, 0},
      {"repeats: on the bite", repeats, {1, 1}, 0},
      {"repeats: in the bite", repeats, {1.5, 1}, -1},
      {"repeats: beside the bite", repeats, {0.5, 1}, 1},
      {"repeats: on the closing edge", repeats, {0, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dv::geLoopContains(c.loop, c.pt), c.expect);
    EXPECT_EQ(dv::geLoopContains(reversedLoop(c.loop), c.pt), c.expect);
  }
}

struct Meet {
  const char* name;
  GeLoop a, b;
  double area;
  int loops;
};

void expectMeet(const Meet& c, const GeLoop& a, const GeLoop& b) {
  std::vector<GeLoop> out;
  ASSERT_EQ(dv::geLoopIntersect(a, b, out), Acad::eOk);
  EXPECT_EQ(static_cast<int>(out.size()), c.loops);
  EXPECT_NEAR(dv::geLoopsArea(out), c.area, 1e-9);
  for (const auto& loop : out) {
    EXPECT_TRUE(dv::geLoopIsSimple(loop));
    EXPECT_GT(dv::geLoopArea(loop), 0.0);  // counter-clockwise
  }
}

TEST(LoopIntersect, AreasOfTheCommonPart) {
  const double s = std::sqrt(0.5);
  const Meet cases[] = {
      {"overlapping squares", square(0, 0, 2, 2), square(1, 1, 3, 3), 1, 1},
      {"square and triangle touching at a corner", square(0, 0, 2, 2), poly({{1, 1}, {3, 1}, {1, 3}}), 1, 1},
      {"overlapping unit discs", disc(P(0, 0), 1), disc(P(1, 0), 1), lens(1, 1, 1), 1},
      {"unequal discs", disc(P(0, 0), 2), disc(P(2, 0.5), 1), lens(2, 1, std::hypot(2, 0.5)), 1},
      {"disc and square: a quarter", disc(P(0, 0), 1), square(0, 0, 2, 2), kGePi / 4, 1},
      {"disc through square corners", disc(P(0, 0), 1), square(-s, -s, s, s), 2, 1},
      {"disc inside a square", square(-5, -5, 5, 5), disc(P(1, 1), 2), 4 * kGePi, 1},
      {"square inside a disc", disc(P(0, 0), 5), square(0, 0, 1, 1), 1, 1},
      {"disjoint", square(0, 0, 1, 1), disc(P(5, 5), 1), 0, 0},
      {"sharing an edge from outside", square(0, 0, 1, 1), square(1, 0, 2, 1), 0, 0},
      {"touching at a corner", square(0, 0, 1, 1), square(1, 1, 2, 2), 0, 0},
      {"disc touching a side", square(0, 0, 2, 2), disc(P(3, 1), 1), 0, 0},
      {"sharing three edges", square(0, 0, 2, 1), square(0, 0, 1, 1), 1, 1},
      {"sharing part of an edge", square(0, 0, 2, 2), square(1, -1, 3, 1), 1, 1},
      {"identical squares", square(0, 0, 2, 2), square(0, 0, 2, 2), 4, 1},
      {"identical discs", disc(P(0, 0), 1), disc(P(0, 0), 1), kGePi, 1},
      {"same circle split elsewhere", disc(P(0, 0), 1), {{P(0, -1), 1.0}, {P(0, 1), 1.0}}, kGePi, 1},
      {"disc inside touching", disc(P(0, 0), 2), disc(P(1, 0), 1), kGePi, 1},
      {"U crossed by a bar: two loops", poly({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}),
       square(-1, 2, 4, 2.5), 1, 2},
      {"two Ls meeting at a point", poly({{0, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}),
       poly({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {0, 2}}), 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectMeet(c, c.a, c.b);
    expectMeet(c, c.b, c.a);
    expectMeet(c, reversedLoop(c.a), c.b);  // orientation of the input does not matter
  }
}

TEST(LoopIntersect, RefusesLoopsThatAreNotSimple) {
  std::vector<GeLoop> out{square(0, 0, 1, 1)};
  EXPECT_EQ(dv::geLoopIntersect(poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), square(0, 0, 2, 2), out), Acad::eInvalidInput);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(dv::geLoopIntersect(square(0, 0, 2, 2), poly({{0, 0}, {1, 0}}), out), Acad::eInvalidInput);
}

}  // namespace
