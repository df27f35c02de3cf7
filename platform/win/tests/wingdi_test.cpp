// Bitmaps from device-independent bitmaps: what is a DIB is taken with its
// size, what is not (or is cut short) is refused before anything reads it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "win/wingdi.h"

namespace {

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A BITMAPINFOHEADER DIB with its colour table and pixel rows.
std::vector<std::uint8_t> infoDib(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                  std::uint32_t compression = 0, std::uint32_t imageSize = 0) {
  const std::uint32_t colours = bits <= 8 ? 1u << bits : 0;
  const std::uint64_t stride = (static_cast<std::uint64_t>(width > 0 ? width : 0) * bits + 31) / 32 * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
  std::vector<std::uint8_t> b(40 + colours * 4 + (compression ? imageSize : stride * rows), 0);
  put32(b, 0, 40);
  put32(b, 4, static_cast<std::uint32_t>(width));
  put32(b, 8, static_cast<std::uint32_t>(height));
  put16(b, 12, 1);
  put16(b, 14, bits);
  put32(b, 16, compression);
  put32(b, 20, imageSize);
  return b;
}

TEST(WinGdi, ADibIsTakenWithItsSizeAndAnythingElseIsRefused) {
  // The older core header: 12 bytes, 16-bit sizes, 3-byte colour entries.
  std::vector<std::uint8_t> core(12 + 2 * 8, 0);
  put32(core, 0, 12);
  put16(core, 4, 2);
  put16(core, 6, 2);
  put16(core, 8, 1);
  put16(core, 10, 24);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> dib;
    LONG width, height;  // 0: refused
    WORD bits;
  };
  std::vector<Case> cases = {
      {"8 bits, a colour table, odd width", infoDib(5, 3, 8), 5, 3, 8},
      {"24 bits, top-down", infoDib(7, -2, 24), 7, 2, 24},
      {"a core header", core, 2, 2, 24},
      {"run-length coded", infoDib(4, 4, 8, 1, 10), 4, 4, 8},
      {"empty", {}, 0, 0, 0},
      {"an unknown header size", [] { auto d = infoDib(5, 3, 8); put32(d, 0, 20); return d; }(), 0, 0, 0},
      {"a header longer than the bytes", [] { auto d = infoDib(5, 3, 8); d.resize(30); return d; }(), 0, 0, 0},
      {"the last row cut short", [] { auto d = infoDib(5, 3, 8); d.pop_back(); return d; }(), 0, 0, 0},
      {"width 0", infoDib(0, 3, 8), 0, 0, 0},
      {"height 0", infoDib(5, 0, 8), 0, 0, 0},
      {"7 bits a pixel", infoDib(5, 3, 7), 0, 0, 0},
      {"two planes", [] { auto d = infoDib(5, 3, 8); put16(d, 12, 2); return d; }(), 0, 0, 0},
      {"run-length coded without its size", infoDib(4, 4, 8, 1, 0), 0, 0, 0},
      {"rows beyond any file",
       [] {
         auto d = infoDib(1, 1, 32);
         put32(d, 4, 0x7fffffff);
         put32(d, 8, 0x7fffffff);
         return d;
       }(),
       0, 0, 0},
  };
  const std::size_t before = dv::liveBitmapCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HBITMAP b = dv::createDibBitmap(c.dib.data(), c.dib.size(), L"case");
    if (c.width == 0) {
      EXPECT_EQ(b, nullptr);
      continue;
    }
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    EXPECT_EQ(GetObject(b, 0, nullptr), static_cast<int>(sizeof bm));
    EXPECT_EQ(GetObject(b, sizeof bm - 1, &bm), 0);
    ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, c.width);
    EXPECT_EQ(bm.bmHeight, c.height);
    EXPECT_EQ(bm.bmBitsPixel, c.bits);
    EXPECT_EQ(dv::bitmapDib(b), c.dib);
    EXPECT_TRUE(DeleteObject(b));
  }
  EXPECT_EQ(dv::liveBitmapCount(), before);
  int notABitmap = 0;
  EXPECT_FALSE(DeleteObject(&notABitmap));
  BITMAP bm{};
  EXPECT_EQ(GetObject(&notABitmap, sizeof bm, &bm), 0);
}

}  // namespace
