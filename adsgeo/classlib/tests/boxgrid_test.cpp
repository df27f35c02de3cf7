// The grid of plan boxes answers every search as the platform's box index
// does for the same boxes, while entries are taken out: small and long
// boxes, boxes that only touch, points, a box too large for the cells and
// boxes that are not finite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "adsboxgrid.h"
#include "ge/geboxindex.h"

namespace {

using Entries = std::vector<std::pair<adsgrid::BoxGrid::Key, dv::Box2d>>;

dv::Box2d Box(double x0, double y0, double x1, double y1) { return dv::Box2d(AcGePoint2d(x0, y0), AcGePoint2d(x1, y1)); }

std::vector<adsgrid::BoxGrid::Key> Sorted(std::vector<adsgrid::BoxGrid::Key> keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Asks both the same searches, taking out some keys between them.
void ExpectSameAnswers(const Entries& entries, const std::vector<dv::Box2d>& searches, std::uint32_t seed) {
  adsgrid::BoxGrid grid;
  grid.build(entries);
  dv::BoxIndex2d index;
  index.build(std::vector<std::pair<dv::BoxIndex2d::Key, dv::Box2d>>(entries.begin(), entries.end()));
  std::mt19937 rnd(seed);
  for (const dv::Box2d& search : searches) {
    std::vector<adsgrid::BoxGrid::Key> fromGrid;
    std::vector<dv::BoxIndex2d::Key> fromIndex;
    grid.query(search, fromGrid);
    index.query(search, fromIndex);
    // Each key at most once, even when its box lies over several cells.
    const std::vector<adsgrid::BoxGrid::Key> answered = Sorted(fromGrid);
    EXPECT_EQ(answered, Sorted(std::vector<adsgrid::BoxGrid::Key>(fromIndex.begin(), fromIndex.end())));
    EXPECT_EQ(std::adjacent_find(answered.begin(), answered.end()), answered.end());
    if (!entries.empty()) {
      const auto key = entries[rnd() % entries.size()].first;
      grid.remove(key);
      index.remove(key);
    }
  }
}

TEST(BoxGrid, AnswersAsTheBoxIndexWhileEntriesAreTakenOut) {
  std::mt19937 rnd(28);
  std::uniform_real_distribution<double> at(-500.0, 500.0);
  std::uniform_real_distribution<double> size(0.0, 4.0);
  Entries entries;
  for (adsgrid::BoxGrid::Key k = 0; k < 3000; ++k) {
    const double x = at(rnd), y = at(rnd);
    // Every tenth a point, every hundredth a long thin box across the field.
    if (k % 100 == 0) entries.emplace_back(2 * k, Box(-500.0, y, 500.0, y + 0.5));
    else if (k % 10 == 0) entries.emplace_back(2 * k, Box(x, y, x, y));
    else entries.emplace_back(2 * k, Box(x, y, x + size(rnd), y + size(rnd)));
  }
  // Boxes that only touch another meet it.
  entries.emplace_back(1, Box(1000.0, 1000.0, 1001.0, 1001.0));
  entries.emplace_back(3, Box(1001.0, 1001.0, 1002.0, 1002.0));
  std::vector<dv::Box2d> searches;
  for (int q = 0; q < 1500; ++q) {
    const double x = at(rnd), y = at(rnd), w = size(rnd) * (q % 50 == 0 ? 200.0 : 1.0);
    searches.push_back(Box(x, y, x + w, y + w));
  }
  searches.push_back(Box(1001.0, 1001.0, 1001.0, 1001.0));
  searches.push_back(Box(-600.0, -600.0, 600.0, 600.0));  // everything: every cell or every entry
  searches.push_back(Box(5000.0, 5000.0, 5001.0, 5001.0));  // beyond the grid
  ExpectSameAnswers(entries, searches, 1);
}

TEST(BoxGrid, EdgeCasesOfTheCellSize) {
  const Entries coinciding = {{0, Box(2.0, 2.0, 2.0, 2.0)}, {1, Box(2.0, 2.0, 2.0, 2.0)}, {2, Box(2.0, 2.0, 2.0, 2.0)}};
  const Entries onOneLine = {{0, Box(0.0, 0.0, 0.0, 0.0)}, {1, Box(1.0, 0.0, 1.0, 0.0)}, {2, Box(1e6, 0.0, 1e6, 0.0)}};
  const std::vector<dv::Box2d> searches = {Box(2.0, 2.0, 2.0, 2.0), Box(0.5, -1.0, 1.5, 1.0), Box(-1.0, -1.0, 3.0, 3.0),
                                           Box(1e6, 0.0, 1e6, 0.0)};
  ExpectSameAnswers(coinciding, searches, 2);
  ExpectSameAnswers(onOneLine, searches, 3);
  ExpectSameAnswers({}, searches, 4);
}

TEST(BoxGrid, BoxesThatAreNotFiniteAreStillAnswered) {
  const double inf = std::numeric_limits<double>::infinity();
  adsgrid::BoxGrid grid;
  grid.build({{0, Box(0.0, 0.0, 1.0, 1.0)}, {1, Box(-inf, 0.0, inf, 0.5)}, {2, Box(50.0, 50.0, 51.0, 51.0)}});
  std::vector<adsgrid::BoxGrid::Key> found;
  grid.query(Box(0.5, 0.25, 0.75, 0.3), found);
  EXPECT_EQ(Sorted(found), (std::vector<adsgrid::BoxGrid::Key>{0, 1}));
  found.clear();
  grid.query(Box(-inf, 40.0, inf, 60.0), found);
  EXPECT_EQ(found, (std::vector<adsgrid::BoxGrid::Key>{2}));
  // A grid never built answers nothing.
  adsgrid::BoxGrid empty;
  found.clear();
  empty.query(Box(0.0, 0.0, 1.0, 1.0), found);
  EXPECT_TRUE(found.empty());
}

}  // namespace
