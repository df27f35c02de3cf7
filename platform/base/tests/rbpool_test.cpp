// The node pool of result buffers: nodes are whole, distinct and aligned
// across slabs, come back after release, and what a thread held when it
// ended is taken by the next thread that needs nodes. (The sanitized test
// build gives acutNewRb plain malloc blocks; the pool is tested directly.)

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "base/rbpool.h"
#include "base/resbuf.h"

namespace {

std::vector<void*> takeNodes(std::size_t n) {
  std::vector<void*> nodes;
  for (std::size_t i = 0; i < n; ++i) nodes.push_back(dv::rbPoolTake());
  return nodes;
}

void giveNodes(const std::vector<void*>& nodes) {
  for (void* p : nodes) dv::rbPoolGive(p);
}

TEST(RbPool, NodesAreWholeDistinctAndComeBackAfterRelease) {
  // Several slabs' worth (a slab holds about 1 MB of nodes).
  const std::size_t n = 3 * (std::size_t{1} << 20) / sizeof(resbuf) + 7;
  std::vector<void*> first = takeNodes(n);
  std::set<std::uintptr_t> seen;
  for (void* p : first) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(resbuf), 0u);
    std::memset(p, 0xA5, sizeof(resbuf));  // the whole node is ours
    seen.insert(reinterpret_cast<std::uintptr_t>(p));
  }
  EXPECT_EQ(seen.size(), n);
  giveNodes(first);
  // Taken again: the same nodes, no new slab.
  for (void* p : takeNodes(n)) EXPECT_EQ(seen.count(reinterpret_cast<std::uintptr_t>(p)), 1u);
  giveNodes(first);
}

TEST(RbPool, AnEndedThreadsNodesGoToTheNextThread) {
  const std::size_t n = 1000;
  std::vector<void*> given;
  std::thread([&] {
    given = takeNodes(n);
    giveNodes(given);
  }).join();
  std::vector<void*> taken;
  std::thread([&] {
    taken = takeNodes(n);
    giveNodes(taken);
  }).join();
  EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()), std::set<void*>(given.begin(), given.end()));
}

}  // namespace
