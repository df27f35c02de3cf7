// AxisOrder against the exchange sort it reproduces, on coordinates full of
// ties: equal ones, ones exactly the tolerance apart, chains of ones each
// within the tolerance of the next, and lower ones after them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tools/axisorder.h"

namespace {

using wirekit::AxisOrder;
using wirekit::ExchangeSortOrder;

bool Differs(const std::vector<double>& c, double tol) { return AxisOrder(c, tol) != ExchangeSortOrder(c, tol); }

// A failing input made small: stretches and single coordinates dropped,
// the whole moved down to start at 0, then single coordinates moved to
// simpler ones (0, the nearest quarter tolerance, half), while the orders
// still differ; a bounded number of rounds.
std::vector<double> Shrink(std::vector<double> c, double tol) {
  for (int round = 0; round < 100; ++round) {
    bool smaller = false;
    for (std::size_t len = std::max<std::size_t>(c.size() / 2, 1); len > 0; len /= 2)
      for (std::size_t at = 0; at + len <= c.size();) {
        std::vector<double> less = c;
        less.erase(less.begin() + static_cast<std::ptrdiff_t>(at), less.begin() + static_cast<std::ptrdiff_t>(at + len));
        if (Differs(less, tol)) {
          c.swap(less);
          smaller = true;
        } else {
          ++at;
        }
      }
    if (!c.empty()) {
      const double least = *std::min_element(c.begin(), c.end());
      std::vector<double> moved = c;
      for (double& v : moved) v -= least;
      if (least != 0.0 && std::isfinite(least) && Differs(moved, tol)) {
        c.swap(moved);
        smaller = true;
      }
    }
    for (double& v : c)
      for (double simpler : {0.0, std::round(v / (tol / 4)) * (tol / 4), v / 2}) {
        if (!(std::fabs(simpler) < std::fabs(v))) continue;
        const double was = v;
        v = simpler;
        if (Differs(c, tol)) {
          smaller = true;
          break;
        }
        v = was;
      }
    if (!smaller) break;
  }
  return c;
}

std::string Show(const std::vector<double>& c) {
  std::ostringstream s;
  s.precision(17);
  s << "{";
  for (std::size_t i = 0; i < c.size(); ++i) s << (i ? ", " : "") << c[i];
  return s.str() + "}";
}
std::string Show(const std::vector<std::size_t>& order) {
  std::ostringstream s;
  s << "{";
  for (std::size_t i = 0; i < order.size(); ++i) s << (i ? ", " : "") << order[i];
  return s.str() + "}";
}

// Checks one input; a failure shows the smallest input found that still
// fails, with both orders of it.
void ExpectSameOrder(const std::vector<double>& c, double tol, const std::string& what) {
  if (!Differs(c, tol)) return;
  const std::vector<double> small = Shrink(c, tol);
  ADD_FAILURE() << what << " (" << c.size() << " coordinates, tolerance " << tol << "), shrunk to " << Show(small)
                << ": AxisOrder " << Show(AxisOrder(small, tol)) << ", the exchange sort "
                << Show(ExchangeSortOrder(small, tol));
}

// Random coordinates on a grid of quarter tolerances, so that many are
// equal or exactly the tolerance apart: a few clusters, each one level, a
// chain of near levels or a short run, far enough apart or not to form one
// block; ordered at random, ascending, descending, or highest cluster first
// with lower points trailing after.
TEST(AxisOrderTest, MatchesTheExchangeSortOnRandomTies) {
  std::mt19937 random(61);
  const double tol = 1.0;
  for (int k = 0; k < 20000; ++k) {
    std::vector<double> c;
    const int clusters = 1 + static_cast<int>(random() % 4);
    double base = 0.0;
    for (int cl = 0; cl < clusters; ++cl) {
      base += 0.25 * static_cast<double>(random() % 10);  // up to 2.25: apart or joined
      const unsigned span = random() % 3 == 0 ? 0 : random() % 12;  // in quarters: 0 is one level
      for (int n = static_cast<int>(random() % 12); n > 0; --n) c.push_back(base + 0.25 * (random() % (span + 1)));
      base += 0.25 * span;
    }
    switch (k % 4) {
      case 0: std::shuffle(c.begin(), c.end(), random); break;
      case 1: std::sort(c.begin(), c.end()); break;
      case 2: std::sort(c.rbegin(), c.rend()); break;
      default:
        std::shuffle(c.begin(), c.end(), random);
        std::stable_partition(c.begin(), c.end(), [&](double v) { return v > base / 2; });
    }
    ExpectSameOrder(c, tol, "case " + std::to_string(k));
    if (HasFailure()) return;
  }
}

// The level tolerance on coordinates that do not sit on a grid: near-ties
// a little under the tolerance apart whose differences round either way.
TEST(AxisOrderTest, MatchesTheExchangeSortOnRoundedNearTies) {
  std::mt19937 random(1009);
  const double tol = 0.001;
  for (int k = 0; k < 3000; ++k) {
    std::vector<double> c;
    const double start = 1000.0 * static_cast<double>(random() % 3);
    for (int n = static_cast<int>(random() % 40); n > 0; --n)
      c.push_back(start + 0.0009 * static_cast<double>(random() % 12) + (random() % 4 == 0 ? 0.0001 : 0.0));
    if (k % 2) std::sort(c.begin(), c.end());
    ExpectSameOrder(c, tol, "case " + std::to_string(k));
    if (HasFailure()) return;
  }
}

// Long runs: one block thousands of points long, in ascending order (no
// trades at all), descending (a trade at every other point of every pass),
// mixed, and with lower points after it, many or few, each turning the
// run; and a coordinate that is no number or infinite, where there is no
// order to sort by but the exchange sort's own.
TEST(AxisOrderTest, MatchesTheExchangeSortOnLongRunsAndOddNumbers) {
  const double tol = 0.001;
  std::mt19937 random(3);
  auto run = [](std::size_t n, bool ascending) {
    std::vector<double> c(n);
    for (std::size_t i = 0; i < n; ++i) c[i] = 0.0009 * static_cast<double>(ascending ? i : n - 1 - i);
    return c;
  };
  auto lowerAfter = [&random](std::vector<double> c, std::size_t lower) {
    for (std::size_t i = 0; i < lower; ++i) c.push_back(-10.0 - static_cast<double>(random() % 1000) * 0.0004);
    return c;
  };
  std::vector<double> mixed = run(1500, true);
  const std::vector<double> down = run(1500, false);
  mixed.insert(mixed.begin() + 700, down.begin(), down.end());
  std::vector<double> everyFew = run(2000, true);
  for (std::size_t i = 0; i < everyFew.size(); i += 97) everyFew.insert(everyFew.begin() + static_cast<std::ptrdiff_t>(i), -1.0);
  // A descending stretch at the foot of the run with lower points after
  // it, then the long ascending rest of the run.
  std::vector<double> turnAround = lowerAfter(run(60, false), 200);
  for (std::size_t i = 60; i < 3000; ++i) turnAround.push_back(0.0009 * static_cast<double>(i));
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    std::vector<double> c;
  } cases[] = {
      {"ascending", run(3000, true)},
      {"descending", run(3000, false)},
      {"ascending, many lower points after", lowerAfter(run(300, true), 3000)},
      {"descending, many lower points after", lowerAfter(run(300, false), 3000)},
      {"a short run, very many lower points after", lowerAfter(run(12, true), 5000)},
      {"a descending stretch inside an ascending run", mixed},
      {"a lower point every few", everyFew},
      {"a descending foot, lower points, a long ascending rest", turnAround},
      {"no number", {0.0, nan, 0.0005, -1.0, 0.0012}},
      {"infinite", {inf, 0.0, -inf, 0.0005, inf, -1.0}},
  };
  for (const auto& c : cases) ExpectSameOrder(c.c, tol, c.what);
}

// A few orders written out: a tie turns round each time a lower point
// after it passes it, and within a chain a point exactly the tolerance
// below another is no lower.
TEST(AxisOrderTest, TiesTurnForEachLowerPointAfterThem) {
  const struct {
    std::vector<double> c;
    std::vector<std::size_t> order;
  } cases[] = {
      {{}, {}},
      {{5.0}, {0}},
      {{5.0, 5.0}, {0, 1}},
      {{5.0, 5.0, 1.0}, {2, 1, 0}},
      {{5.0, 5.0, 1.0, 2.0}, {2, 3, 0, 1}},
      {{1.0, 5.0, 5.0}, {0, 1, 2}},
      {{2.0, 1.0, 3.0}, {0, 1, 2}},
      {{3.0, 2.0, 1.0}, {2, 1, 0}},
      {{2.5, 2.0, 1.0}, {2, 1, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AxisOrder(c.c, 1.0), c.order) << Show(c.c);
    EXPECT_EQ(ExchangeSortOrder(c.c, 1.0), c.order) << Show(c.c);
  }
}

}  // namespace
