// Moving a start path's entry: the candidates a corner entry and a mid
// entry offer, the step through them by count and the jump of mode 1,
// the distance limit, the corridor along the lead-in, and the merge at
// the old entry.

#include <cmath>
#include <vector>

#include "startreloc.h"
#include "wirepathtest.h"

namespace {

using wptest::V;

// A wire path from the origin round a star of ten vertices at radius 10,
// entering at vertex 0 (10, 0). Vertices 3 (108 degrees) and 7 (at 230
// degrees) lie at radius 5: the only ones within a distance of 6.
std::vector<V> starPath() {
  std::vector<V> path = {{0, 0}};
  for (int k = 0; k < 10; ++k) {
    const double deg = k == 7 ? 230.0 : k * 36.0;
    const double r = (k == 3 || k == 7) ? 5.0 : 10.0;
    path.push_back({r * std::cos(deg * M_PI / 180), r * std::sin(deg * M_PI / 180)});
  }
  path.push_back(path[1]);
  return path;
}

stStartPathParam relocate(double count, double mode, double maxDistance) {
  stStartPathParam p;
  p.relocateCount = count;
  p.relocateMode = mode;
  p.maxDistance = maxDistance;
  return p;
}

using RelocateTest = wptest::WirePathTest;

TEST_F(RelocateTest, CornerEntryStepsThroughItsCandidates) {
  const std::vector<V> star = starPath();
  struct Case {
    double count, mode, maxDistance;
    int entry;  // star vertex that becomes the entry, 0 for none moved
  };
  const Case cases[] = {
      {1, 0, 6, 3}, {2, 0, 6, 7}, {3, 0, 6, 0}, {4, 0, 6, 3}, {0.5, 0, 6, 0},
      // mode 1: an odd count jumps to the candidate most nearly opposite
      // the entry seen from the start (230 degrees beats 108).
      {1, 1, 6, 7}, {2, 1, 6, 0}, {3, 1, 6, 7},
      // no candidate within a distance of 0
      {1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << " mode " << c.mode << " max " << c.maxDistance);
    const AcDbObjectId id = addPline(star, false);
    const stStartPathParam p = relocate(c.count, c.mode, c.maxDistance);
    RelocatePathEntry(id, &p);
    const auto out = wptest::verticesOf(id);
    ASSERT_EQ(out.size(), star.size());
    EXPECT_NEAR(out[0].x, 0, 1e-12);
    EXPECT_NEAR(out[0].y, 0, 1e-12);
    const V& entry = star[1 + c.entry];
    EXPECT_NEAR(out[1].x, entry.x, 1e-9);
    EXPECT_NEAR(out[1].y, entry.y, 1e-9);
    EXPECT_NEAR(out.back().x, entry.x, 1e-9);
    EXPECT_NEAR(out.back().y, entry.y, 1e-9);
    // The walk goes on from there round the star in its order.
    EXPECT_NEAR(out[2].x, star[1 + (c.entry + 1) % 10].x, 1e-9);
  }
}

TEST_F(RelocateTest, MidEntryMovesToALinePointThenAnArcMiddle) {
  // A 20 by 10 plate about the origin with a top arc bulging up (bulge
  // 0.25), entered at (0, -5) in the middle of its bottom side.
  const std::vector<V> path = {{0, 0}, {0, -5}, {10, -5}, {10, 5, 0.25}, {-10, 5}, {-10, -5}, {0, -5}};
  {
    const AcDbObjectId id = addPline(path, false);
    const stStartPathParam p = relocate(1, 0, 11);
    RelocatePathEntry(id, &p);
    // The nearest point of the right side; the bottom side joined again
    // across the old entry.
    const std::vector<V> want = {{0, 0}, {10, 0}, {10, 5, 0.25}, {-10, 5}, {-10, -5}, {10, -5}, {10, 0}};
    const auto out = wptest::verticesOf(id);
    ASSERT_EQ(out.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(out[i].x, want[i].x, 1e-9) << i;
      EXPECT_NEAR(out[i].y, want[i].y, 1e-9) << i;
      EXPECT_NEAR(out[i].bulge, want[i].bulge, 1e-9) << i;
    }
  }
  {
    const AcDbObjectId id = addPline(path, false);
    const stStartPathParam p = relocate(2, 0, 11);
    RelocatePathEntry(id, &p);
    const auto out = wptest::verticesOf(id);
    ASSERT_EQ(out.size(), 7u);
    // The middle of the arc, each half with a quarter of the sweep.
    const double half = std::tan(std::atan(0.25) / 2);
    const double r = 10 / std::sin(2 * std::atan(0.25));
    EXPECT_NEAR(out[1].x, 0, 1e-9);
    EXPECT_NEAR(out[1].y, 5 + r * (1 - std::cos(2 * std::atan(0.25))), 1e-9);
    EXPECT_NEAR(out[1].bulge, half, 1e-9);
    EXPECT_NEAR(out[5].x, 10, 1e-9);
    EXPECT_NEAR(out[5].y, 5, 1e-9);
    EXPECT_NEAR(out[5].bulge, half, 1e-9);
  }
}

TEST_F(RelocateTest, ClosedOrNoWirePathIsLeftAlone) {
  for (bool closed : {true, false}) {
    const std::vector<V> shape = {{0, 0}, {0, -5}, {10, -5}, {10, 5}, {-10, 5}, {-10, -5}};
    const AcDbObjectId id = addPline(shape, closed);
    const stStartPathParam p = relocate(1, 0, 100);
    RelocatePathEntry(id, &p);
    EXPECT_EQ(wptest::verticesOf(id).size(), shape.size());
  }
}

TEST_F(RelocateTest, CorridorAlongTheLeadIn) {
  // A square 0..10; a lead-in along y = 5 passes 0.5 from a notch side at
  // y = 5.5 (width 1.5: blocked) and 1 from one at y = 6 (clear).
  for (const double side : {5.5, 6.0}) {
    const auto contour = wptest::pline({{0, 0}, {10, 0}, {10, 10}, {4, 10}, {4, side}, {2, side}, {2, 10}, {0, 10}},
                                       true);
    const bool clear = IsLeadInCorridorClear(contour.get(), AcGePoint2d(1, 5), AcGePoint2d(10, 5), 1.5, 0.5);
    EXPECT_EQ(clear, side == 6.0) << side;
  }
}

}  // namespace
