// The counting tree against a plain row of counts.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

#include "tools/counttree.h"

namespace {

using wirekit::CountTree;

// Every question the tree answers, against the row it should hold.
void ExpectHolds(const CountTree& tree, const std::vector<std::size_t>& row, const char* when) {
  ASSERT_EQ(tree.size(), row.size()) << when;
  std::size_t sum = 0;
  for (std::size_t at = 0; at <= row.size(); ++at) {
    ASSERT_EQ(tree.below(at), sum) << when << ": below " << at;
    if (at < row.size()) sum += row[at];
  }
  EXPECT_EQ(tree.total(), sum) << when;
  // The k-th item lies at the first place where the counts passed k; past
  // the last item, at the end.
  std::size_t place = 0, before = 0;
  for (std::size_t k = 0; k <= sum + 1; ++k) {
    while (place < row.size() && before + row[place] <= k) before += row[place++];
    ASSERT_EQ(tree.nth(k), place) << when << ": item " << k;
  }
}

TEST(CountTreeTest, EmptyAndBuiltTreesAnswerAsTheirRows) {
  ExpectHolds(CountTree(), {}, "default");
  ExpectHolds(CountTree(0, 1), {}, "no places");
  ExpectHolds(CountTree(1, 1), {1}, "one place");
  for (std::size_t n : {2u, 5u, 8u, 13u, 64u})
    ExpectHolds(CountTree(n, 1), std::vector<std::size_t>(n, 1), "all live");
  ExpectHolds(CountTree(7, 3), std::vector<std::size_t>(7, 3), "three at each");
  ExpectHolds(CountTree(6), std::vector<std::size_t>(6, 0), "none live");
}

// Random runs of the three changes (places added at the end, counts raised
// and lowered, live places taken out as a set does), sizes passing through
// the powers of two.
TEST(CountTreeTest, RandomChangesKeepEveryAnswer) {
  std::mt19937 random(7);
  for (int run = 0; run < 200; ++run) {
    const std::size_t start = random() % 20;
    const std::size_t each = random() % 3 == 0 ? random() % 3 : 1;
    CountTree tree(start, each);
    std::vector<std::size_t> row(start, each);
    for (int step = 0; step < 40; ++step) {
      const unsigned what = random() % 4;
      if (what == 0 || row.empty()) {
        const std::size_t count = random() % 3;
        tree.push_back(count);
        row.push_back(count);
      } else {
        const std::size_t at = random() % row.size();
        const std::ptrdiff_t delta =
            what == 1 ? static_cast<std::ptrdiff_t>(random() % 4) : -static_cast<std::ptrdiff_t>(random() % (row[at] + 1));
        tree.add(at, delta);
        row[at] += static_cast<std::size_t>(delta);
      }
      ExpectHolds(tree, row, "after a change");
      if (HasFatalFailure()) {
        ADD_FAILURE() << "run " << run << ", step " << step;
        return;
      }
    }
  }
}

}  // namespace
