// The font service: DejaVu Sans with capitals as tall as the text height.

#include <gtest/gtest.h>

#include <algorithm>

#include "ge/gefont.h"

namespace {

TEST(Font, CapitalsAreAsTallAsTheHeightAndAdvancesAddUp) {
  ASSERT_TRUE(dv::font::available());
  for (double height : {2.5, 10.0}) {
    double minY = 1e9, maxY = -1e9, minX = 1e9, maxX = -1e9;
    const auto loops = dv::font::outlines(L"H", height);
    ASSERT_FALSE(loops.empty());
    for (const auto& loop : loops)
      for (const AcGePoint2d& p : loop) {
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      }
    EXPECT_NEAR(minY, 0.0, 1e-9);
    EXPECT_NEAR(maxY, height, height * 1e-3);
    EXPECT_GT(minX, 0.0);  // the side bearing
    EXPECT_LT(maxX, dv::font::advance(L"H", height));
  }
  EXPECT_NEAR(dv::font::advance(L"HH", 10.0), 2 * dv::font::advance(L"H", 10.0), 1e-9);
  EXPECT_NEAR(dv::font::advance(L"H", 20.0), 2 * dv::font::advance(L"H", 10.0), 1e-9);
  EXPECT_LT(dv::font::advance(L"i", 10.0), dv::font::advance(L"W", 10.0));
  // The second glyph's outline starts after the first one's advance.
  double minX = 1e9;
  for (const auto& loop : dv::font::outlines(L" H", 10.0))
    for (const AcGePoint2d& p : loop) minX = std::min(minX, p.x);
  EXPECT_GT(minX, dv::font::advance(L" ", 10.0));
  EXPECT_TRUE(dv::font::outlines(L"", 10.0).empty());
  EXPECT_TRUE(dv::font::outlines(L" ", 10.0).empty());
}

}  // namespace
