#pragma once
// A uniform grid of plan boxes for the collections' overlap removal and the
// polyline join: both fill it once, then only take entries out and ask
// which boxes meet a box. It answers what the platform's box index would
// answer for the same boxes (each key whose box meets the query box, boxes
// closed, once per query, in no particular order), without the tree's
// upkeep: a search looks at the few cells the query box covers.
//
// The cell size follows the boxes: no smaller than the median box extent
// and than the side of an equal share of the whole extent per box, so a
// box covers few cells and a cell holds few boxes. A box that would cover
// more than kGridMaxCellsPerBox cells, or that is not finite, is kept in one
// list that every search looks through. Entries taken out are dropped from
// a cell's list by the first search that meets them there. A search over
// more cells than there are entries left tests every entry instead, so a
// long diagonal box over empty cells costs no more than a scan.

#include <cstdint>
#include <utility>
#include <vector>

#include "ge/geboxindex.h"

namespace adsgrid {

// More cells than this for one box, and the box goes to the list of large
// boxes instead.
constexpr std::int64_t kGridMaxCellsPerBox = 64;

class BoxGrid {
 public:
  using Key = std::uint32_t;

  // Replaces the contents by the entries; keys are small numbers (the
  // grid keeps a slot per key up to the largest: the numbers of elements
  // in memory), each given at most once.
  void build(const std::vector<std::pair<Key, dv::Box2d>>& entries);
  // Takes a key out; later searches no longer answer it.
  void remove(Key key);
  // Appends to `out` every key still in the grid whose box meets `box`.
  void query(const dv::Box2d& box, std::vector<Key>& out);

 private:
  struct CellSpan {
    std::int64_t x0, y0, x1, y1;
  };
  // The cells `box` covers, clamped to the grid; false when it is not
  // finite.
  bool span(const dv::Box2d& box, CellSpan& s) const;
  // Looks through one list of entries from `begin`, answering the live
  // ones that meet `box` and not answered yet, and moves the live ones to
  // the front; returns the new end of the list.
  std::size_t scan(std::size_t begin, std::size_t end, const dv::Box2d& box, std::vector<Key>& out);

  // An entry of a cell's list: the key with its box, so that a search
  // reads the boxes of a cell side by side, and the cell (while the grid
  // is built).
  struct Item {
    Key key;
    std::uint32_t cell;
    dv::Box2d box;
  };
  // Puts the items in cell order, keeping the order within a cell.
  static void sortByCell(std::vector<Item>& items, std::size_t cells);
  // A key's state: kGone once taken out, else the last search that
  // answered it.
  static constexpr std::uint32_t kGone = 0xFFFFFFFFu;

  double originX_ = 0.0, originY_ = 0.0, cell_ = 1.0;
  std::int64_t columns_ = 0, rows_ = 0;
  // Cell c's entries are items_[cellStart_[c], cellEnd_[c]); the large
  // boxes' follow at items_[largeStart_, largeEnd_).
  std::vector<std::size_t> cellStart_, cellEnd_;
  std::size_t largeStart_ = 0, largeEnd_ = 0;
  std::vector<Item> items_;
  std::vector<std::uint32_t> state_;  // by key; kGone for keys never given
  std::uint32_t search_ = 0;
  std::size_t liveCount_ = 0;
};

}  // namespace adsgrid
