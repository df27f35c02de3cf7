// The angle comparison of the wire-path edits.

#include <gtest/gtest.h>

#include "wiredir.h"

namespace {

TEST(IsWithinQuarterTurnTest, TakesTheShorterWayRound) {
  struct Case {
    double a, b;
    bool within;
  };
  const Case cases[] = {
      {0.5, 1.9, true},  {0.5, 2.1, false},  {7.0, 0.5, true},  {-0.2, 0.2, true},
      {0.1, 6.2, true},  {0.1, 4.5, false},  {0.0, 1.5707963267948966, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWithinQuarterTurn(c.a, c.b), c.within) << c.a << ", " << c.b;
}

}  // namespace
