#include "ge/geboxindex.h"

#include <algorithm>
#include <unordered_map>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

namespace dv {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

Box2d::Box2d(const AcGePoint2d& a, const AcGePoint2d& b)
    : min(std::min(a.x, b.x), std::min(a.y, b.y)), max(std::max(a.x, b.x), std::max(a.y, b.y)) {}

Box2d Box2d::grown(double d) const {
  return Box2d(AcGePoint2d(min.x - d, min.y - d), AcGePoint2d(max.x + d, max.y + d));
}

Box2d Box2d::joined(const Box2d& o) const {
  return Box2d(AcGePoint2d(std::min(min.x, o.min.x), std::min(min.y, o.min.y)),
               AcGePoint2d(std::max(max.x, o.max.x), std::max(max.y, o.max.y)));
}

namespace {
using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Value = std::pair<Box, BoxIndex2d::Key>;

Box toBox(const Box2d& b) {
  return Box(Point(std::min(b.min.x, b.max.x), std::min(b.min.y, b.max.y)),
             Point(std::max(b.min.x, b.max.x), std::max(b.min.y, b.max.y)));
}
Box2d fromBox(const Box& b) {
  return Box2d(AcGePoint2d(b.min_corner().get<0>(), b.min_corner().get<1>()),
               AcGePoint2d(b.max_corner().get<0>(), b.max_corner().get<1>()));
}
}  // namespace

struct BoxIndex2d::Impl {
  bgi::rtree<Value, bgi::rstar<16>> tree;
  std::unordered_map<Key, Box> boxes;  // each key's box, to take it out again
  std::vector<Value> pending;          // of buildDistinct, not yet in boxes

  std::unordered_map<Key, Box>& keyed() {
    if (!pending.empty()) {
      boxes.reserve(pending.size());
      for (const auto& [box, key] : pending) boxes.emplace(key, box);
      pending.clear();
      pending.shrink_to_fit();
    }
    return boxes;
  }
};

BoxIndex2d::BoxIndex2d() : impl_(std::make_unique<Impl>()) {}
BoxIndex2d::~BoxIndex2d() = default;

void BoxIndex2d::insert(Key key, const Box2d& box) {
  const Box b = toBox(box);
  auto [it, added] = impl_->keyed().try_emplace(key, b);
  if (!added) {
    impl_->tree.remove(Value(it->second, key));
    it->second = b;
  }
  impl_->tree.insert(Value(b, key));
}

bool BoxIndex2d::remove(Key key) {
  auto it = impl_->keyed().find(key);
  if (it == impl_->boxes.end()) return false;
  impl_->tree.remove(Value(it->second, key));
  impl_->boxes.erase(it);
  return true;
}

bool BoxIndex2d::contains(Key key) const { return impl_->keyed().count(key) != 0; }

bool BoxIndex2d::boxOf(Key key, Box2d& box) const {
  auto& boxes = impl_->keyed();
  auto it = boxes.find(key);
  if (it == boxes.end()) return false;
  box = fromBox(it->second);
  return true;
}

void BoxIndex2d::build(std::vector<std::pair<Key, Box2d>> entries) {
  clear();
  std::vector<Value> values;
  values.reserve(entries.size());
  impl_->boxes.reserve(entries.size());
  for (const auto& [key, box] : entries) {
    const Box b = toBox(box);
    auto [it, added] = impl_->boxes.try_emplace(key, b);
    if (!added) {  // a key given twice keeps its last box
      it->second = b;
      continue;
    }
  }
  for (const auto& [key, box] : impl_->boxes) values.emplace_back(box, key);
  impl_->tree = bgi::rtree<Value, bgi::rstar<16>>(values.begin(), values.end());
}

void BoxIndex2d::buildDistinct(std::vector<std::pair<Key, Box2d>> entries) {
  clear();
  std::vector<Value> values;
  values.reserve(entries.size());
  for (const auto& [key, box] : entries) values.emplace_back(toBox(box), key);
  impl_->tree = bgi::rtree<Value, bgi::rstar<16>>(values.begin(), values.end());
  impl_->pending = std::move(values);
}

void BoxIndex2d::clear() {
  impl_->tree.clear();
  impl_->boxes.clear();
  impl_->pending.clear();
}

std::size_t BoxIndex2d::size() const { return impl_->keyed().size(); }

void BoxIndex2d::query(const Box2d& box, std::vector<Key>& out) const {
  impl_->tree.query(bgi::intersects(toBox(box)), boost::make_function_output_iterator([&](const Value& v) {
                      out.push_back(v.second);
                    }));
}

}  // namespace dv
