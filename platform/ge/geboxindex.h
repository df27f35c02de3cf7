#pragma once
// A 2D box index: keys with axis-aligned boxes in the plane, asked which
// boxes meet a box. It is the spatial index of the platform and the modules
// (the model-space index of selections, db/dbspatial.h; engines that search
// near geometry), an R-tree (Boost.Geometry's, R*-tree insertion), for
// callers that want every box that meets. The one other is Wirekit's
// ordered index (wirekit/tools/orderedboxes.h), for its linking's merges,
// which take the first later piece in the set that pairs with a piece: it
// hands out the boxes that meet in the order of their numbers, one at a
// time, so that a search that stops at the first that pairs reads no more
// of them, however many lie stacked on one another.
//
// - A key has at most one box: inserting a key again moves it.
// - Boxes are closed: boxes that only touch meet. A box whose minimum lies
//   above its maximum on an axis is taken with the two swapped.
// - query() answers each key whose box meets the query box once, in no
//   particular order; callers that need an order sort the keys.
// - build() replaces the whole contents at once (packed, faster than one
//   insert after another). buildDistinct() does the same for keys that all
//   differ, and leaves the table of boxes by key until something asks it
//   (the engines that only query never do).

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ge/gevec.h"

namespace dv {

struct Box2d {
  AcGePoint2d min, max;
  Box2d() = default;
  Box2d(const AcGePoint2d& a, const AcGePoint2d& b);
  // This box grown by d on every side.
  Box2d grown(double d) const;
  // The box round this one and o.
  Box2d joined(const Box2d& o) const;
  // Whether every corner coordinate is a finite number (an index files
  // other boxes apart: they meet every box).
  bool isFinite() const {
    return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(max.x) && std::isfinite(max.y);
  }
  // Whether the two (closed) boxes meet; both must have their corners in
  // order.
  bool meets(const Box2d& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
};

class BoxIndex2d {
 public:
  using Key = std::uint64_t;

  BoxIndex2d();
  ~BoxIndex2d();
  BoxIndex2d(const BoxIndex2d&) = delete;
  BoxIndex2d& operator=(const BoxIndex2d&) = delete;

  void insert(Key key, const Box2d& box);
  // False when the key has no box.
  bool remove(Key key);
  bool contains(Key key) const;
  // The key's box; false when it has none.
  bool boxOf(Key key, Box2d& box) const;
  void build(std::vector<std::pair<Key, Box2d>> entries);
  void buildDistinct(std::vector<std::pair<Key, Box2d>> entries);
  void clear();
  std::size_t size() const;
  // Appends to out the keys whose boxes meet box.
  void query(const Box2d& box, std::vector<Key>& out) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dv
