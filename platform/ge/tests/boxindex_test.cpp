// The 2D box index: what a query answers must be exactly the keys whose
// boxes meet the query box (closed boxes), through inserts, moves, removals
// and a bulk build.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "ge/geboxindex.h"

namespace {

using dv::Box2d;
using dv::BoxIndex2d;

bool meet(const Box2d& a, const Box2d& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

std::vector<BoxIndex2d::Key> query(const BoxIndex2d& index, const Box2d& box) {
  std::vector<BoxIndex2d::Key> keys;
  index.query(box, keys);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

TEST(BoxIndex, AnswersTheKeysWhoseBoxesMeetTheQuery) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> at(0.0, 100.0), size(0.0, 6.0);
  auto randomBox = [&] {
    const AcGePoint2d p(at(rng), at(rng));
    // Corners in either order; some boxes are points or segments.
    return Box2d(p + AcGeVector2d(size(rng), size(rng)), p);
  };
  std::map<BoxIndex2d::Key, Box2d> truth;
  BoxIndex2d index;
  std::vector<std::pair<BoxIndex2d::Key, Box2d>> first;
  for (BoxIndex2d::Key k = 0; k < 500; ++k) first.emplace_back(k * 7, randomBox());
  for (const auto& [k, b] : first) truth[k] = b;
  index.build(first);

  auto check = [&](const char* phase) {
    SCOPED_TRACE(phase);
    ASSERT_EQ(index.size(), truth.size());
    for (int q = 0; q < 200; ++q) {
      const Box2d box = randomBox().grown(q % 3 == 0 ? 10.0 : 0.0);
      std::vector<BoxIndex2d::Key> want;
      for (const auto& [k, b] : truth)
        if (meet(b, box)) want.push_back(k);
      EXPECT_EQ(query(index, box), want);
    }
  };
  check("built");
  // Moved (inserted again), removed, added.
  for (BoxIndex2d::Key k = 0; k < 500 * 7; k += 21) {
    const Box2d b = randomBox();
    index.insert(k, b);
    truth[k] = b;
  }
  for (BoxIndex2d::Key k = 14; k < 500 * 7; k += 35) {
    EXPECT_TRUE(index.remove(k));
    EXPECT_FALSE(index.remove(k));
    truth.erase(k);
  }
  for (BoxIndex2d::Key k = 5000; k < 5100; ++k) {
    const Box2d b = randomBox();
    index.insert(k, b);
    truth[k] = b;
  }
  check("after moves, removals and additions");
}

TEST(BoxIndex, TouchingBoxesMeetAndEachKeyComesOnce) {
  BoxIndex2d index;
  index.insert(1, Box2d(AcGePoint2d(0, 0), AcGePoint2d(1, 1)));
  index.insert(2, Box2d(AcGePoint2d(2, 2), AcGePoint2d(2, 2)));  // a point
  index.insert(1, Box2d(AcGePoint2d(5, 5), AcGePoint2d(4, 4)));  // moved, corners swapped
  Box2d b;
  ASSERT_TRUE(index.boxOf(1, b));
  EXPECT_EQ(b.min.x, 4.0);
  EXPECT_EQ(b.max.y, 5.0);
  EXPECT_EQ(query(index, Box2d(AcGePoint2d(0, 0), AcGePoint2d(1, 1))), std::vector<BoxIndex2d::Key>{});
  // A query that only touches a box's edge or a point finds it.
  EXPECT_EQ(query(index, Box2d(AcGePoint2d(1, 1), AcGePoint2d(4, 4))), (std::vector<BoxIndex2d::Key>{1, 2}));
  EXPECT_EQ(query(index, Box2d(AcGePoint2d(2, 2), AcGePoint2d(2, 2))), std::vector<BoxIndex2d::Key>{2});
  index.clear();
  EXPECT_EQ(index.size(), 0u);
  EXPECT_FALSE(index.contains(1));
}
