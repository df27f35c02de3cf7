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

// No more cells in all than this many per box (plus a few), whatever the
// spread of the boxes.
constexpr double kGridCellsPerBox = 4.0;
constexpr double kGridSpareCells = 64.0;
// Bits of the cell number the build's radix sort takes a pass.
constexpr unsigned kGridRadixBits = 11;

}  // namespace

bool BoxGrid::span(const dv::Box2d& box, CellSpan& s) const {
  if (!box.isFinite()) return false;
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
  std::size_t keys = 0;
  for (const auto& e : entries) keys = std::max(keys, static_cast<std::size_t>(e.first) + 1);
  state_.assign(keys, kGone);
  search_ = 0;
  liveCount_ = entries.size();

  // The extent of the finite boxes and the median box extent.
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  std::vector<double> extents;
  extents.reserve(entries.size());
  for (const auto& [key, box] : entries) {
    state_[key] = 0;
    if (!box.isFinite()) continue;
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
  // (Cell numbers stay far below 2^32 for any number of boxes that fits
  // in memory.)
  const double cellLimit = kGridCellsPerBox * count + kGridSpareCells;
  while ((std::floor(width / cell_) + 1.0) * (std::floor(height / cell_) + 1.0) > cellLimit) cell_ *= 2.0;
  columns_ = static_cast<std::int64_t>(std::floor(width / cell_)) + 1;
  rows_ = static_cast<std::int64_t>(std::floor(height / cell_)) + 1;

  // Each entry once for each of its cells, put in cell order by a radix
  // sort, the large boxes' after all cells: every pass reads and writes
  // the items in order, where filling the cells entry by entry would touch
  // the cell arrays all over.
  const auto cells = static_cast<std::size_t>(columns_ * rows_);
  items_.clear();
  items_.reserve(entries.size());
  std::vector<Item> large;
  for (const auto& [key, box] : entries) {
    CellSpan s{};
    if (!span(box, s) || (s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1) > kGridMaxCellsPerBox) {
      large.push_back(Item{key, 0, box});
      continue;
    }
    for (std::int64_t y = s.y0; y <= s.y1; ++y)
      for (std::int64_t x = s.x0; x <= s.x1; ++x)
        items_.push_back(Item{key, static_cast<std::uint32_t>(y * columns_ + x), box});
  }
  sortByCell(items_, cells);
  cellStart_.assign(cells, 0);
  cellEnd_.assign(cells, 0);
  std::size_t next = 0;
  for (std::size_t c = 0; c < cells; ++c) {
    cellStart_[c] = next;
    while (next < items_.size() && items_[next].cell == c) ++next;
    cellEnd_[c] = next;
  }
  largeStart_ = items_.size();
  items_.insert(items_.end(), large.begin(), large.end());
  largeEnd_ = items_.size();
}

void BoxGrid::sortByCell(std::vector<Item>& items, std::size_t cells) {
  // Least significant digit first, kGridRadixBits a pass, each pass stable.
  std::vector<Item> other;
  std::vector<std::size_t> starts(std::size_t{1} << kGridRadixBits);
  for (unsigned shift = 0; shift < 32 && (cells - 1) >> shift != 0; shift += kGridRadixBits) {
    const std::uint32_t mask = (std::uint32_t{1} << kGridRadixBits) - 1;
    std::fill(starts.begin(), starts.end(), 0);
    for (const Item& item : items) ++starts[(item.cell >> shift) & mask];
    std::size_t at = 0;
    for (std::size_t& start : starts) {
      const std::size_t count = start;
      start = at;
      at += count;
    }
    other.resize(items.size());
    for (const Item& item : items) other[starts[(item.cell >> shift) & mask]++] = item;
    items.swap(other);
  }
}

void BoxGrid::remove(Key key) {
  if (key >= state_.size() || state_[key] == kGone) return;
  state_[key] = kGone;
  --liveCount_;
}

std::size_t BoxGrid::scan(std::size_t begin, std::size_t end, const dv::Box2d& box, std::vector<Key>& out) {
  std::size_t kept = begin;
  for (std::size_t k = begin; k < end; ++k) {
    const Item& item = items_[k];
    if (!gridBoxesMeet(item.box, box)) {
      // Taken out entries are dropped only when met: their state is not
      // read for the boxes a search passes by.
      if (kept != k) items_[kept] = item;
      ++kept;
      continue;
    }
    std::uint32_t& state = state_[item.key];
    if (state == kGone) continue;
    if (kept != k) items_[kept] = item;
    ++kept;
    if (state == search_) continue;
    state = search_;
    out.push_back(item.key);
  }
  return kept;
}

void BoxGrid::query(const dv::Box2d& box, std::vector<Key>& out) {
  if (++search_ == kGone) {  // the counter wrapped: forget every earlier search
    for (std::uint32_t& state : state_)
      if (state != kGone) state = 0;
    search_ = 1;
  }
  if (cellStart_.empty()) return;  // never built
  CellSpan s{};
  const bool finite = span(box, s);
  // A box over more cells than there are entries left (or one that is not
  // finite) is cheaper to test against every entry.
  if (!finite || static_cast<double>(s.x1 - s.x0 + 1) * static_cast<double>(s.y1 - s.y0 + 1) >
                     kGridCellsPerBox * static_cast<double>(liveCount_) + kGridSpareCells) {
    for (const Item& item : items_)
      if (state_[item.key] != kGone && state_[item.key] != search_ && gridBoxesMeet(item.box, box)) {
        state_[item.key] = search_;
        out.push_back(item.key);
      }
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
