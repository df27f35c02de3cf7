// The ordered box index of the linking's merges: a search must hand out
// exactly the numbers whose boxes meet its box (closed boxes; one not
// finite meets all), lowest first, through builds, removals and inserts
// that fill every free place (and so pack the index again), on boxes
// scattered, stacked on one another and lying in a row.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "tools/orderedboxes.h"

namespace {

using dv::Box2d;
using wirekit::OrderedBoxIndex;
using Number = OrderedBoxIndex::Number;


std::vector<Number> want(const std::map<Number, Box2d>& truth, const Box2d& box) {
  std::vector<Number> out;
  for (const auto& [n, b] : truth)
    if (!box.isFinite() || !b.isFinite() || b.meets(box)) out.push_back(n);
  return out;
}

// The search's numbers, the first `most` of them.
std::vector<Number> search(OrderedBoxIndex& index, const Box2d& box, std::size_t most = ~std::size_t{0}) {
  std::vector<Number> out;
  index.Search(box);
  for (Number n = 0; out.size() < most && index.Next(n);) out.push_back(n);
  return out;
}

Box2d at(double x0, double y0, double x1, double y1) { return Box2d(AcGePoint2d(x0, y0), AcGePoint2d(x1, y1)); }

}  // namespace

TEST(OrderedBoxIndex, HandsOutTheNumbersWhoseBoxesMeetLowestFirst) {
  std::mt19937 rng(61);
  std::uniform_real_distribution<double> where(0.0, 100.0), size(0.0, 6.0), unit(0.0, 1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Scattered boxes (some points or segments, corners in either order), a
  // stack of one box, a stack of one point, a row of boxes along a line, and
  // a few that are not finite.
  const auto randomBox = [&]() -> Box2d {
    const double kind = unit(rng);
    if (kind < 0.25) return at(10, 10, 20, 10);
    if (kind < 0.35) return at(50, 50, 50, 50);
    if (kind < 0.45) {
      const double x = where(rng);
      return at(x, 70, x + 3, 70);
    }
    if (kind < 0.47) return kind < 0.46 ? at(nan, 1, 2, 3) : at(inf, 0, inf, 0);
    const AcGePoint2d p(where(rng), where(rng));
    return Box2d(p + AcGeVector2d(size(rng), size(rng)), p);
  };
  const auto randomQuery = [&]() -> Box2d {
    const double kind = unit(rng);
    if (kind < 0.2) return at(10, 10, 20, 10);
    if (kind < 0.3) return at(50, 50, 50, 50).grown(1e-9);
    if (kind < 0.32) return at(nan, nan, nan, nan);
    return randomBox().grown(kind < 0.6 ? 8.0 : 0.0);
  };

  std::map<Number, Box2d> truth;
  std::vector<std::pair<Number, Box2d>> first;
  for (Number n = 0; n < 800; ++n) first.emplace_back(2 * n, randomBox());
  for (const auto& [n, b] : first) truth[n] = b;
  OrderedBoxIndex index;
  index.Build(first);
  Number next = 2000;

  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    ASSERT_EQ(index.Size(), truth.size());
    for (int q = 0; q < 60; ++q) {
      const Box2d box = randomQuery();
      EXPECT_EQ(search(index, box), want(truth, box));
      // A search left half way and a new one started.
      const std::vector<Number> all = want(truth, box);
      EXPECT_EQ(search(index, box, 3), std::vector<Number>(all.begin(), all.begin() + std::min<std::ptrdiff_t>(3, all.size())));
    }
    // As the merges use it: the lowest number leaves, the first its box
    // finds leaves too, and a new number comes in; then some removals and
    // many inserts (more than the free places of a packing).
    for (int turn = 0; turn < 100 && !truth.empty(); ++turn) {
      const auto [low, lowBox] = *truth.begin();
      ASSERT_TRUE(index.Remove(low));
      EXPECT_FALSE(index.Remove(low));
      EXPECT_FALSE(index.Contains(low));
      truth.erase(low);
      const std::vector<Number> found = search(index, lowBox.grown(0.5), 1);
      if (!found.empty()) {
        ASSERT_TRUE(index.Remove(found[0]));
        truth.erase(found[0]);
      }
      const Box2d b = randomBox();
      index.Insert(next, b);
      EXPECT_TRUE(index.Contains(next));
      truth[next++] = b;
    }
    for (int k = 0; k < (round % 3 == 0 ? 400 : 40); ++k) {
      const Box2d b = randomBox();
      index.Insert(next, b);
      truth[next++] = b;
    }
  }
}

TEST(OrderedBoxIndex, EmptiedAndRefilledFromNothing) {
  OrderedBoxIndex index;
  EXPECT_TRUE(search(index, at(0, 0, 1, 1)).empty());
  index.Insert(5, at(0, 0, 1, 1));  // into an index never built
  index.Insert(3, at(0.5, 0.5, 2, 2));
  EXPECT_EQ(search(index, at(1, 1, 1, 1)), (std::vector<Number>{3, 5}));
  EXPECT_EQ(search(index, at(1.5, 1.5, 3, 3)), (std::vector<Number>{3}));
  EXPECT_TRUE(index.Remove(3));
  EXPECT_TRUE(index.Remove(5));
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_TRUE(search(index, at(-1e300, -1e300, 1e300, 1e300)).empty());
  index.Insert(1, at(7, 7, 8, 8));
  EXPECT_EQ(search(index, at(8, 8, 9, 9)), (std::vector<Number>{1}));
  index.Build({});
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_TRUE(search(index, at(8, 8, 9, 9)).empty());
}

TEST(KeyedBoxIndex, HandsOutTheNumbersOfTheKeysSoughtWhoseBoxesMeetTheirOwnLowestFirst) {
  // Boxes under a few keys (and under kEveryKey, and some not finite),
  // sought as the merges seek them: a key and its neighbours, each with a
  // box of its own, a key twice, a key with nothing filed; and searches of
  // kEveryKey and with a box that is not finite, which read every key.
  using wirekit::KeyedBoxIndex;
  using Key = KeyedBoxIndex::Key;
  constexpr Key kEvery = KeyedBoxIndex::kEveryKey;
  std::mt19937 rng(62);
  std::uniform_real_distribution<double> where(0.0, 100.0), size(0.0, 20.0), unit(0.0, 1.0);
  std::uniform_int_distribution<Key> keys(-3, 3);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const auto randomBox = [&]() -> Box2d {
    const double kind = unit(rng);
    if (kind < 0.03) return kind < 0.015 ? at(nan, 1, 2, 3) : at(0, -inf, 5, 5);
    if (kind < 0.2) return at(40, 40, 60, 60);
    const AcGePoint2d p(where(rng), where(rng));
    return Box2d(p, p + AcGeVector2d(size(rng), size(rng)));
  };
  const auto randomKey = [&] { return unit(rng) < 0.03 ? kEvery : keys(rng); };

  struct Truth {
    Key key;
    Box2d box;
  };
  std::map<Number, Truth> truth;
  const auto want = [&](const std::vector<KeyedBoxIndex::Sought>& sought) {
    const KeyedBoxIndex::Sought* all = nullptr;
    for (const auto& s : sought)
      if (!all && (s.key == kEvery || !s.box.isFinite())) all = &s;
    std::vector<Number> out;
    for (const auto& [n, t] : truth) {
      bool found = t.key == kEvery || !t.box.isFinite();
      if (all) found = found || !all->box.isFinite() || t.box.meets(all->box);
      for (const auto& s : sought) {
        if (found || all || s.key != t.key) continue;
        found = s.box.meets(t.box);
        break;  // a key sought again is read with its first box
      }
      if (found) out.push_back(n);
    }
    return out;
  };
  const auto search = [](KeyedBoxIndex& index, const std::vector<KeyedBoxIndex::Sought>& sought) {
    std::vector<Number> out;
    index.Search(sought);
    for (Number n = 0; index.Next(n);) out.push_back(n);
    return out;
  };
  const auto randomSought = [&] {
    std::vector<KeyedBoxIndex::Sought> sought;
    const double kind = unit(rng);
    if (kind < 0.05) return std::vector<KeyedBoxIndex::Sought>{{kEvery, randomBox()}};
    if (kind < 0.08) return std::vector<KeyedBoxIndex::Sought>{{keys(rng), at(nan, nan, nan, nan)}};
    const Key k = keys(rng);
    for (const Key near : {k - 1, k, k + 1, k}) sought.push_back({near, randomBox().grown(unit(rng) < 0.5 ? 5.0 : 0.0)});
    return sought;
  };

  std::vector<KeyedBoxIndex::Filed> first;
  for (Number n = 0; n < 600; ++n) {
    const Key k = randomKey();
    const Box2d b = randomBox();
    first.push_back({3 * n, k, b});
    truth[3 * n] = {k, b};
  }
  KeyedBoxIndex index;
  index.Build(first);
  Number next = 2000;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    for (int q = 0; q < 60; ++q) {
      const auto sought = randomSought();
      EXPECT_EQ(search(index, sought), want(sought));
    }
    // As the merges use it: the lowest number leaves, then the first its
    // search finds, and a new number comes in under a key.
    for (int turn = 0; turn < 60 && !truth.empty(); ++turn) {
      const auto [low, t] = *truth.begin();
      ASSERT_TRUE(index.Remove(low));
      EXPECT_FALSE(index.Remove(low));
      truth.erase(low);
      index.Search({{t.key, t.box.grown(1.0)}, {t.key + 1, t.box}});
      if (Number found = 0; index.Next(found)) {
        ASSERT_TRUE(index.Remove(found));
        truth.erase(found);
      }
      const Key k = randomKey();
      const Box2d b = randomBox();
      ASSERT_TRUE(index.Insert({next, k, b}));
      truth[next++] = {k, b};
    }
  }
  EXPECT_FALSE(index.Remove(1));  // never filed
  // A number is filed under a key only above those filed under it before
  // (each key's index numbers its boxes in their order); under another key
  // a lower one is found in its place.
  index.Build({{10, 1, at(0, 0, 1, 1)}, {20, 1, at(0, 0, 1, 1)}});
  EXPECT_FALSE(index.Insert({15, 1, at(0, 0, 1, 1)}));
  EXPECT_TRUE(index.Remove(20));
  EXPECT_FALSE(index.Insert({20, 1, at(0, 0, 1, 1)}));
  EXPECT_TRUE(index.Insert({15, 2, at(0, 0, 1, 1)}));
  EXPECT_TRUE(index.Insert({21, 1, at(0, 0, 1, 1)}));
  EXPECT_EQ(search(index, {{1, at(1, 1, 2, 2)}, {2, at(1, 1, 2, 2)}}), (std::vector<Number>{10, 15, 21}));
  index.Build({});
  EXPECT_TRUE(search(index, {{0, at(-inf, -inf, inf, inf)}}).empty());
}
