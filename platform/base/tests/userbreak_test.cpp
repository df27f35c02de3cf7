#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "base/tests/breakatpolls.h"
#include "base/userbreak.h"

namespace {

constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max();

TEST(BreakPoller, PollsOnceTheWorkSinceTheLastPollReachesItsMeasure) {
  // A loop asks the poller at each unit of work (its weight given); the
  // break lands on each poll in turn: the loop stops at the same units on
  // every run, and the units where it stops are the polls.
  struct Case {
    const char* what;
    std::uint64_t every;
    std::vector<std::uint64_t> work;
    std::vector<std::size_t> pollsAt;  // the units (from 1) that poll
  };
  const std::vector<std::uint64_t> ones(200, 1);
  const Case cases[] = {
      {"single units", dv::BreakPoller::kDefaultEvery, ones, {64, 128, 192}},
      {"every unit", 1, {1, 1, 1}, {1, 2, 3}},
      {"a measure of 0 is 1", 0, {1, 1}, {1, 2}},
      // 10, 70 (polls; the excess 6 is dropped), 3, 103 (polls), 0, 64.
      {"weighted units", 64, {10, 60, 3, 100, 0, 64}, {2, 4, 6}},
      {"no work never polls", 64, {0, 0, 0}, {}},
      {"work past any count", 64, {63, kHuge, kHuge, 1}, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t stoppedAt = 0;
    std::vector<std::size_t> stops;
    const std::uint64_t polls = dvtest::breakAtEveryPoll(
        [&] {
          dv::BreakPoller poller(c.every);
          for (std::size_t i = 0; i < c.work.size(); ++i)
            if (poller.poll(c.work[i])) {
              stoppedAt = i + 1;
              return true;
            }
          return false;
        },
        [&] { stops.push_back(stoppedAt); });
    EXPECT_EQ(polls, c.pollsAt.size());
    EXPECT_EQ(stops, c.pollsAt);
  }
}

TEST(BreakPoller, APendingBreakIsSeenOnlyAtAPoll) {
  dv::requestBreak();
  dv::BreakPoller poller(4);
  EXPECT_FALSE(poller.poll());
  EXPECT_FALSE(poller.poll(2));
  EXPECT_TRUE(poller.poll());
  EXPECT_TRUE(dv::breakRequested());  // the poller never takes it
  EXPECT_TRUE(dv::takeBreak());
  EXPECT_FALSE(poller.poll(4));
}

}  // namespace
