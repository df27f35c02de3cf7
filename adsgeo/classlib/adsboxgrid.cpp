#include "adsboxgrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace adsgrid {

namespace {

// Boxes are closed: they meet unless one lies wholly beyond the other on an
// axis (the box index's test).
bool gridBoxesMeet(const dv::Box2d& a, const dv::Box2d& b) {
  return !(a.max.x < b.min.x || b.max.x < a.min.x || a.max.y < b.min.y || b.max.y < a.min.y);
}

bool gridBoxFinite(const dv::Box2d& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) && std::isfinite(b.max.y);
}

// No more cells in all than this many per box (plus a few), whatever the
// spread of the boxes.
constexpr double kGridCellsPerBox = 4.0;
constexpr double kGridSpareCells = 64.0;

}  // namespace

bool BoxGrid::span(const dv::Box2d& box, CellSpan& s) const {
  if (!gridBoxFinite(box)) return false;
  auto column = [&](double v, double origin, std::int64_t count) {
    const double at = std::floor((v - origin) / cell_);
    if (at < 0.0) return std::int64_t{0};
    if (at >= static_cast<double>(count - 1)) return count - 1;
    return static_cast<std::int64_t>(at);
  };
  s.x0 = column(box.min.x, originX_, columns_);
  s.x1 = column(box.max.x, originX_, columns_);
  s.y0 = column(box.min.y, originY_, rows_);
  s.y1 = column(box.max.y, originY_, rows_);
  return true;
}

void BoxGrid::build(const std::vector<std::pair<Key, dv::Box2d>>& entries) {
  Key keys = 0;
  for (const auto& e : entries) keys = std::max(keys, e.first + 1);
  boxes_.assign(keys, dv::Box2d());
  live_.assign(keys, 0);
  seen_.assign(keys, 0);
  search_ = 0;
  liveCount_ = entries.size();

  // The extent of the finite boxes and the median box extent.
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  std::vector<double> extents;
  extents.reserve(entries.size());
  for (const auto& [key, box] : entries) {
    boxes_[key] = box;
    live_[key] = 1;
    if (!gridBoxFinite(box)) continue;
    minX = std::min(minX, box.min.x);
    minY = std::min(minY, box.min.y);
    maxX = std::max(maxX, box.max.x);
    maxY = std::max(maxY, box.max.y);
    extents.push_back(std::max(box.max.x - box.min.x, box.max.y - box.min.y));
  }
  const double count = static_cast<double>(extents.size());
  originX_ = extents.empty() ? 0.0 : minX;
  originY_ = extents.empty() ? 0.0 : minY;
  const double width = extents.empty() ? 0.0 : maxX - minX;
  const double height = extents.empty() ? 0.0 : maxY - minY;
  double median = 0.0;
  if (!extents.empty()) {
    auto mid = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2);
    std::nth_element(extents.begin(), mid, extents.end());
    median = *mid;
  }
  cell_ = std::max({median, std::sqrt(width * height / std::max(count, 1.0)), std::max(width, height) / std::max(count, 1.0)});
  if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = 1.0;
  const double cellLimit = kGridCellsPerBox * count + kGridSpareCells;
  while ((std::floor(width / cell_) + 1.0) * (std::floor(height / cell_) + 1.0) > cellLimit) cell_ *= 2.0;
  columns_ = static_cast<std::int64_t>(std::floor(width / cell_)) + 1;
  rows_ = static_cast<std::int64_t>(std::floor(height / cell_)) + 1;

  // Counted, then filled: each cell's entries side by side, the large
  // boxes' after all cells.
  const auto cells = static_cast<std::size_t>(columns_ * rows_);
  std::vector<std::size_t> counts(cells + 1, 0);
  std::size_t large = 0;
  auto forCells = [&](const dv::Box2d& box, auto&& inCell, auto&& inLarge) {
    CellSpan s{};
    if (!span(box, s) || (s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1) > kGridMaxCellsPerBox) {
      inLarge();
      return;
    }
    for (std::int64_t y = s.y0; y <= s.y1; ++y)
      for (std::int64_t x = s.x0; x <= s.x1; ++x) inCell(static_cast<std::size_t>(y * columns_ + x));
  };
  for (const auto& e : entries) forCells(e.second, [&](std::size_t c) { ++counts[c]; }, [&] { ++large; });
  cellStart_.assign(cells, 0);
  cellEnd_.assign(cells, 0);
  std::size_t at = 0;
  for (std::size_t c = 0; c < cells; ++c) {
    cellStart_[c] = cellEnd_[c] = at;
    at += counts[c];
  }
  largeStart_ = largeEnd_ = at;
  items_.assign(at + large, 0);
  for (const auto& e : entries)
    forCells(e.second, [&](std::size_t c) { items_[cellEnd_[c]++] = e.first; }, [&] { items_[largeEnd_++] = e.first; });
}

void BoxGrid::remove(Key key) {
  if (key >= live_.size() || !live_[key]) return;
  live_[key] = 0;
  --liveCount_;
}

std::size_t BoxGrid::scan(std::size_t begin, std::size_t end, const dv::Box2d& box, std::vector<Key>& out) {
  std::size_t kept = begin;
  for (std::size_t k = begin; k < end; ++k) {
    const Key key = items_[k];
    if (!live_[key]) continue;
    items_[kept++] = key;
    if (seen_[key] == search_ || !gridBoxesMeet(boxes_[key], box)) continue;
    seen_[key] = search_;
    out.push_back(key);
  }
  return kept;
}

void BoxGrid::query(const dv::Box2d& box, std::vector<Key>& out) {
  if (++search_ == 0) {  // the counter wrapped: forget every earlier search
    std::fill(seen_.begin(), seen_.end(), 0);
    search_ = 1;
  }
  if (cellStart_.empty()) return;  // never built
  CellSpan s{};
  const bool finite = span(box, s);
  // A box over more cells than there are entries left (or one that is not
  // finite) is cheaper to test against every entry.
  if (!finite || static_cast<double>(s.x1 - s.x0 + 1) * static_cast<double>(s.y1 - s.y0 + 1) >
                     kGridCellsPerBox * static_cast<double>(liveCount_) + kGridSpareCells) {
    for (Key key = 0; key < live_.size(); ++key)
      if (live_[key] && gridBoxesMeet(boxes_[key], box)) out.push_back(key);
    return;
  }
  for (std::int64_t y = s.y0; y <= s.y1; ++y)
    for (std::int64_t x = s.x0; x <= s.x1; ++x) {
      const auto c = static_cast<std::size_t>(y * columns_ + x);
      cellEnd_[c] = scan(cellStart_[c], cellEnd_[c], box, out);
    }
  largeEnd_ = scan(largeStart_, largeEnd_, box, out);
}

}  // namespace adsgrid
