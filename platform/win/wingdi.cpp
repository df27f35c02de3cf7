#include "win/wingdi.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

// A bitmap: a copy of its DIB and what GetObject tells of it.
struct HBITMAP__ {
  std::vector<std::uint8_t> dib;
  LONG width = 0;
  LONG rows = 0;  // the height as a count of rows (a top-down DIB's is negative in its header)
  WORD bitsPerPixel = 0;
  std::wstring source;
};

namespace {

// The bitmaps made and not deleted: a handle is used only when it is one.
std::mutex& gdiMutex() {
  static std::mutex m;
  return m;
}
std::unordered_set<HBITMAP>& liveBitmaps() {
  static std::unordered_set<HBITMAP> set;
  return set;
}

std::uint32_t dibU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t dibU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The header sizes of a DIB: the core header, then the info header and its
// later, longer forms (with masks, V4, V5).
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kInfoHeaders[] = {kInfoHeader, 52, 56, 108, 124};

// Compressions (biCompression).
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6;

// Reads the DIB's header into `bitmap`; false when the bytes are no DIB.
bool readDib(const std::uint8_t* dib, std::size_t size, HBITMAP__& bitmap) {
  if (dib == nullptr || size < 4) return false;
  const std::uint32_t header = dibU32(dib);
  if (header > size) return false;
  std::int64_t width = 0, height = 0;
  std::uint32_t planes = 0, bits = 0, compression = kRgb, imageSize = 0, colours = 0, entryBytes = 4, masks = 0;
  if (header == kCoreHeader) {
    width = dibU16(dib + 4);
    height = dibU16(dib + 6);
    planes = dibU16(dib + 8);
    bits = dibU16(dib + 10);
    entryBytes = 3;
  } else {
    bool known = false;
    for (const std::uint32_t h : kInfoHeaders) known = known || header == h;
    if (!known) return false;
    width = static_cast<std::int32_t>(dibU32(dib + 4));
    height = static_cast<std::int32_t>(dibU32(dib + 8));
    planes = dibU16(dib + 12);
    bits = dibU16(dib + 14);
    compression = dibU32(dib + 16);
    imageSize = dibU32(dib + 20);
    colours = dibU32(dib + 32);
    // The short header keeps its colour masks after it.
    if (header == kInfoHeader && compression == kBitFields) masks = 12;
    if (header == kInfoHeader && compression == kAlphaBitFields) masks = 16;
  }
  if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1) return false;
  const bool photo = compression == kJpeg || compression == kPng;
  switch (bits) {
    case 0:
      if (!photo) return false;
      break;
    case 1: case 4: case 8: case 16: case 24: case 32:
      break;
    default:
      return false;
  }
  if (compression > kAlphaBitFields || (compression == kRle8 && bits != 8) || (compression == kRle4 && bits != 4) ||
      ((compression == kBitFields || compression == kAlphaBitFields) && bits != 16 && bits != 32) ||
      (photo && bits != 0))
    return false;
  if (colours == 0 && bits >= 1 && bits <= 8) colours = 1u << bits;
  const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(height));
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  const bool compressed = compression == kRle8 || compression == kRle4 || photo;
  if (compressed && imageSize == 0) return false;
  const std::uint64_t pixels = compressed ? imageSize : stride * rows;
  const std::uint64_t needed = std::uint64_t{header} + masks + std::uint64_t{colours} * entryBytes + pixels;
  if (needed > size) return false;
  bitmap.width = static_cast<LONG>(width);
  bitmap.rows = static_cast<LONG>(rows);
  bitmap.bitsPerPixel = static_cast<WORD>(bits);
  return true;
}

// The live bitmap a handle is, or null (the mutex held).
HBITMAP__* liveBitmap(HGDIOBJ object) {
  auto* b = static_cast<HBITMAP>(object);
  return liveBitmaps().count(b) ? b : nullptr;
}

}  // namespace

int GetObjectW(HGDIOBJ object, int bufferSize, LPVOID buffer) {
  std::lock_guard<std::mutex> lock(gdiMutex());
  const HBITMAP__* b = liveBitmap(object);
  if (b == nullptr) return 0;
  if (buffer == nullptr) return static_cast<int>(sizeof(BITMAP));
  if (bufferSize < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = b->width;
  bm.bmHeight = b->rows;
  // A device bitmap's rows are padded to 2 bytes.
  bm.bmWidthBytes = static_cast<LONG>((static_cast<std::int64_t>(b->width) * b->bitsPerPixel + 15) / 16 * 2);
  bm.bmPlanes = 1;
  bm.bmBitsPixel = b->bitsPerPixel;
  bm.bmBits = nullptr;
  *static_cast<BITMAP*>(buffer) = bm;
  return static_cast<int>(sizeof(BITMAP));
}

BOOL DeleteObject(HGDIOBJ object) {
  HBITMAP__* b = nullptr;
  {
    std::lock_guard<std::mutex> lock(gdiMutex());
    b = liveBitmap(object);
    if (b == nullptr) return FALSE;
    liveBitmaps().erase(b);
  }
  delete b;
  return TRUE;
}

namespace dv {

HBITMAP createDibBitmap(const std::uint8_t* dib, std::size_t size, std::wstring source) {
  auto* b = new HBITMAP__();
  if (!readDib(dib, size, *b)) {
    delete b;
    return nullptr;
  }
  b->dib.assign(dib, dib + size);
  b->source = std::move(source);
  std::lock_guard<std::mutex> lock(gdiMutex());
  liveBitmaps().insert(b);
  return b;
}

std::vector<std::uint8_t> bitmapDib(HBITMAP bitmap) {
  std::lock_guard<std::mutex> lock(gdiMutex());
  const HBITMAP__* b = liveBitmap(bitmap);
  return b ? b->dib : std::vector<std::uint8_t>();
}

std::wstring bitmapSource(HBITMAP bitmap) {
  std::lock_guard<std::mutex> lock(gdiMutex());
  const HBITMAP__* b = liveBitmap(bitmap);
  return b ? b->source : std::wstring();
}

std::size_t liveBitmapCount() {
  std::lock_guard<std::mutex> lock(gdiMutex());
  return liveBitmaps().size();
}

}  // namespace dv
