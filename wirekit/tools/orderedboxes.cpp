/*
 * Indexes numbered 2D boxes so that searches hand back the numbers of boxes meeting a query box,
 * one at a time. OrderedBoxIndex packs finite boxes into a bottom-up tree whose leaves keep spare
 * places. Each node records its box, the lowest number below it and its count of free places, and
 * searches walk the tree through a heap keyed on those lowest numbers. Boxes that are not finite
 * sit apart in everywhere_. KeyedBoxIndex splits boxes by key into parts, each an OrderedBoxIndex
 * over local numbers, and merges the parts' searches through a heap of heads.
 */
#include "tools/orderedboxes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace wirekit {

namespace {

// Half the perimeter: the measure of growth, which boxes of no width or no
// height (lines along an axis) have too.
double BoxMargin(const dv::Box2d& b) { return (b.max.x - b.min.x) + (b.max.y - b.min.y); }

// An item being packed: its box's centre and its place in the input.
struct TileItem {
  double x, y;
  std::size_t i;
};
TileItem TileItemOf(const dv::Box2d& b, std::size_t i) {
  return {0.5 * b.min.x + 0.5 * b.max.x, 0.5 * b.min.y + 0.5 * b.max.y, i};
}

// Orders items the sort-tile-recursive way: in slices by x, each slice by
// y, so that each run of `group` items is a compact tile. Ties keep the
// input's order (numbers stacked at one point stay in runs of their order).
void TileOrder(std::vector<TileItem>& items, std::size_t group) {
  // For example, 100 items in groups of 8 give 13 groups and 4 slices of 32 items. The items are
  // cut into slices by x and each slice is sorted by y, so every 8 in a row lie close together in
  // both directions.
  const std::size_t groups = (items.size() + group - 1) / group;
  const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(groups))));
  const std::size_t perSlice = std::max<std::size_t>(1, slices) * group;
  std::stable_sort(items.begin(), items.end(), [](const TileItem& a, const TileItem& b) { return a.x < b.x; });
  for (std::size_t s = 0; s < items.size(); s += perSlice) {
    const auto end = items.begin() + static_cast<std::ptrdiff_t>(std::min(s + perSlice, items.size()));
    std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(s), end,
                     [](const TileItem& a, const TileItem& b) { return a.y < b.y; });
  }
}

}  // namespace

void OrderedBoxIndex::Build(std::vector<std::pair<Number, dv::Box2d>> boxes) {
  placeOf_.clear();
  everywhere_.clear();
  size_ = boxes.size();
  std::vector<std::pair<Number, dv::Box2d>> finite;
  finite.reserve(boxes.size());
  for (const auto& [n, box] : boxes) {
    // placeOf_ is sized to the largest number plus one, with kNone for numbers that are not
    // present.
    if (n >= placeOf_.size()) placeOf_.resize(n + 1, kNone);
    if (box.isFinite()) finite.emplace_back(n, dv::Box2d(box.min, box.max));
    else everywhere_.insert(n);
  }
  Pack(std::move(finite));
}

void OrderedBoxIndex::Pack(std::vector<std::pair<Number, dv::Box2d>> boxes) {
  heap_.clear();
  nextEverywhere_ = everywhere_.end();
  places_.clear();
  levels_.clear();
  // An empty pack leaves no levels, which Insert and Search read as an empty tree.
  if (boxes.empty()) return;

  // The leaves: runs of kLeafFill boxes in tile order, each with kFan places.
  std::vector<TileItem> items;
  items.reserve(boxes.size());
  for (std::size_t k = 0; k < boxes.size(); ++k) items.push_back(TileItemOf(boxes[k].second, k));
  TileOrder(items, kLeafFill);
  // Each leaf gets kFan places but only kLeafFill of them filled, and the last leaf may hold
  // fewer; the spare places take later inserts without a repack.
  const std::size_t leaves = (boxes.size() + kLeafFill - 1) / kLeafFill;
  places_.resize(leaves * kFan);
  levels_.emplace_back(leaves);
  for (std::size_t l = 0; l < leaves; ++l) {
    Node& leaf = levels_[0][l];
    leaf.first = static_cast<std::uint32_t>(l * kFan);
    leaf.count = kFan;
    for (std::size_t s = 0; s < kFan; ++s) places_[l * kFan + s].leaf = static_cast<std::uint32_t>(l);
    for (std::size_t s = 0; s < kLeafFill && l * kLeafFill + s < items.size(); ++s) {
      const auto& [n, box] = boxes[items[l * kLeafFill + s].i];
      Place& p = places_[l * kFan + s];
      p.box = box;
      p.n = n;
      placeOf_[n] = static_cast<std::uint32_t>(l * kFan + s);
    }
    Refit(0, static_cast<std::uint32_t>(l));
  }

  // The levels above, each the one below in tile order, kFan to a node.
  while (levels_.back().size() > 1) {
    const std::size_t level = levels_.size() - 1;
    {
      std::vector<Node>& below = levels_[level];
      items.clear();
      // The level just built is reordered by the centres of its node boxes so that its nodes group
      // into compact parents. Moving nodes changes their indices, so the loop below resets the
      // leaf or parent index each child points back to.
      for (std::size_t k = 0; k < below.size(); ++k) items.push_back(TileItemOf(below[k].box, k));
      TileOrder(items, kFan);
      std::vector<Node> ordered;
      ordered.reserve(below.size());
      for (const TileItem& item : items) ordered.push_back(below[item.i]);
      below = std::move(ordered);
      for (std::size_t k = 0; k < below.size(); ++k) {
        const Node& node = below[k];
        for (std::uint32_t c = node.first; c < node.first + node.count; ++c) {
          if (level == 0) places_[c].leaf = static_cast<std::uint32_t>(k);
          else levels_[level - 1][c].parent = static_cast<std::uint32_t>(k);
        }
      }
    }
    const std::size_t count = levels_[level].size();
    // Parents take consecutive runs of kFan nodes, the last run shorter: 10 nodes with a fan of 4
    // give parents of 4, 4 and 2.
    std::vector<Node> above((count + kFan - 1) / kFan);
    for (std::size_t a = 0; a < above.size(); ++a) {
      above[a].first = static_cast<std::uint32_t>(a * kFan);
      above[a].count = static_cast<std::uint32_t>(std::min(kFan, count - a * kFan));
      for (std::size_t c = a * kFan; c < a * kFan + above[a].count; ++c)
        levels_[level][c].parent = static_cast<std::uint32_t>(a);
    }
    levels_.push_back(std::move(above));
    for (std::size_t a = 0; a < levels_[level + 1].size(); ++a) Refit(level + 1, static_cast<std::uint32_t>(a));
  }
}

void OrderedBoxIndex::Refit(std::size_t level, std::uint32_t index) {
  Node& node = levels_[level][index];
  // Recomputes a node from all its children. Empty places and empty children count as free and add
  // nothing to the box; a node left with no number keeps its old box, which is ignored while its
  // low is kNoNumber.
  node.low = kNoNumber;
  node.free = 0;
  for (std::uint32_t c = node.first; c < node.first + node.count; ++c) {
    const dv::Box2d* box = nullptr;
    Number low = kNoNumber;
    if (level == 0) {
      low = places_[c].n;
      box = &places_[c].box;
      if (low == kNoNumber) ++node.free;
    } else {
      const Node& child = levels_[level - 1][c];
      low = child.low;
      box = &child.box;
      node.free += child.free;
    }
    if (low == kNoNumber) continue;
    node.box = node.low == kNoNumber ? *box : node.box.joined(*box);
    node.low = std::min(node.low, low);
  }
}

void OrderedBoxIndex::FiledUp(std::uint32_t leaf, Number n, const dv::Box2d& box) {
  std::uint32_t index = leaf;
  // Walks from the leaf to the root through parent links; each node loses one free place and takes
  // in the new box and number. No refit is needed, since adding a box only grows a box and can
  // only lower a minimum.
  for (std::size_t level = 0; index != kNone; ++level) {
    Node& node = levels_[level][index];
    --node.free;
    node.box = node.low == kNoNumber ? box : node.box.joined(box);
    node.low = std::min(node.low, n);
    index = node.parent;
  }
}

void OrderedBoxIndex::TakenUp(std::uint32_t leaf, Number n, const dv::Box2d& box) {
  // A node's box is worked out again only where the box taken out lay on
  // its edge, and its lowest number where it was the number taken out;
  // above a node where neither changed, only the free places count up.
  bool boxChanged = true;
  std::uint32_t index = leaf;
  for (std::size_t level = 0; index != kNone; ++level) {
    Node& node = levels_[level][index];
    const bool onEdge = boxChanged && (box.min.x == node.box.min.x || box.min.y == node.box.min.y ||
                                       box.max.x == node.box.max.x || box.max.y == node.box.max.y);
    if (onEdge) {
      const dv::Box2d before = node.box;
      Refit(level, index);
      // A node that is now empty counts as changed, so its parent refits and stops using the
      // node's stale box.
      boxChanged = node.low == kNoNumber || before.min.x != node.box.min.x || before.min.y != node.box.min.y ||
                   before.max.x != node.box.max.x || before.max.y != node.box.max.y;
    } else {
      // Once a node's box is unchanged, the nodes above need only their free count and, where n
      // was their lowest number, a rescan of their children's lows.
      ++node.free;
      boxChanged = false;
      if (node.low == n) {
        node.low = kNoNumber;
        for (std::uint32_t c = node.first; c < node.first + node.count; ++c)
          node.low = std::min(node.low, level == 0 ? places_[c].n : levels_[level - 1][c].low);
      }
    }
    index = node.parent;
  }
}

void OrderedBoxIndex::Insert(Number n, const dv::Box2d& box) {
  heap_.clear();
  nextEverywhere_ = everywhere_.end();
  if (n >= placeOf_.size()) placeOf_.resize(n + 1, kNone);
  ++size_;
  if (!box.isFinite()) {
    everywhere_.insert(n);
    return;
  }
  const dv::Box2d b(box.min, box.max);
  // With no tree, or no free place anywhere, all live boxes and the new one are packed afresh,
  // which again leaves spare places in each leaf.
  if (levels_.empty() || levels_.back()[0].free == 0) {
    std::vector<std::pair<Number, dv::Box2d>> all;
    all.reserve(size_);
    for (const Place& p : places_)
      if (p.n != kNoNumber) all.emplace_back(p.n, p.box);
    all.emplace_back(n, b);
    Pack(std::move(all));
    return;
  }
  // Down the nodes with a free place whose boxes grow least (the smaller
  // box on a tie); a node with nothing below grows by the whole box.
  std::uint32_t index = 0;
  for (std::size_t level = levels_.size() - 1; level > 0; --level) {
    const Node& node = levels_[level][index];
    std::uint32_t best = kNone;
    double bestGrowth = 0.0, bestMargin = 0.0;
    for (std::uint32_t c = node.first; c < node.first + node.count; ++c) {
      const Node& child = levels_[level - 1][c];
      // Children with no free place are skipped. The root has at least one free place and a node's
      // free count is the sum of its children's, so each level down has a child to choose.
      if (child.free == 0) continue;
      const double margin = child.low == kNoNumber ? 0.0 : BoxMargin(child.box);
      // For a child box 0..4 by 0..2 (margin 6), a new box 5..6 by 0..1 joins to 0..6 by 0..2
      // (margin 8), a growth of 2.
      const double growth = child.low == kNoNumber ? BoxMargin(b) : BoxMargin(child.box.joined(b)) - margin;
      if (best == kNone || growth < bestGrowth || (growth == bestGrowth && margin < bestMargin)) {
        best = c;
        bestGrowth = growth;
        bestMargin = margin;
      }
    }
    index = best;
  }
  const Node& leaf = levels_[0][index];
  std::uint32_t s = leaf.first;
  while (places_[s].n != kNoNumber) ++s;
  places_[s].box = b;
  places_[s].n = n;
  placeOf_[n] = s;
  FiledUp(index, n, b);
}

bool OrderedBoxIndex::Remove(Number n) {
  heap_.clear();
  nextEverywhere_ = everywhere_.end();
  if (n < placeOf_.size() && placeOf_[n] != kNone) {
    Place& p = places_[placeOf_[n]];
    // The place keeps its old box; setting n to kNoNumber marks it free, and Refit and Next pass
    // over it.
    p.n = kNoNumber;
    placeOf_[n] = kNone;
    TakenUp(p.leaf, n, p.box);
    --size_;
    return true;
  }
  // Numbers not in the tree are looked for among the boxes that are not finite; a number in
  // neither returns false.
  if (everywhere_.erase(n) == 0) return false;
  --size_;
  return true;
}

bool OrderedBoxIndex::Contains(Number n) const {
  return (n < placeOf_.size() && placeOf_[n] != kNone) || everywhere_.count(n) != 0;
}

// A query box that is not finite meets every box.
bool OrderedBoxIndex::Meets(const dv::Box2d& box) const { return queryAll_ || query_.meets(box); }

void OrderedBoxIndex::Push(const Step& s) {
  heap_.push_back(s);
  std::push_heap(heap_.begin(), heap_.end(), std::greater<>{});
}

void OrderedBoxIndex::Search(const dv::Box2d& box) {
  heap_.clear();
  queryAll_ = !box.isFinite();
  if (!queryAll_) query_ = dv::Box2d(box.min, box.max);
  nextEverywhere_ = everywhere_.begin();
  if (levels_.empty()) return;
  const Node& root = levels_.back()[0];
  // Each step carries the lowest number below it; a step for a single place has level -1 and holds
  // the place's own number.
  if (root.low != kNoNumber && Meets(root.box)) Push({root.low, static_cast<int>(levels_.size()) - 1, 0});
}

bool OrderedBoxIndex::Next(Number& n) {
  for (;;) {
    const bool everywhere = nextEverywhere_ != everywhere_.end();
    if (heap_.empty() && !everywhere) return false;
    // A number from everywhere_ goes out first only when it is below the low of the heap's front;
    // on a tie the heap goes first.
    if (everywhere && (heap_.empty() || *nextEverywhere_ < heap_.front().low)) {
      n = *nextEverywhere_++;
      return true;
    }
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>{});
    const Step s = heap_.back();
    heap_.pop_back();
    if (s.level < 0) {
      n = s.low;
      return true;
    }
    const Node& node = levels_[static_cast<std::size_t>(s.level)][s.index];
    // A popped node is opened, and each live child that meets the query is pushed with its own
    // low. A child's low is never below its parent's, so nothing under a step has a number below
    // that step's low.
    for (std::uint32_t c = node.first; c < node.first + node.count; ++c) {
      if (s.level == 0) {
        const Place& p = places_[c];
        if (p.n != kNoNumber && Meets(p.box)) Push({p.n, -1, c});
      } else {
        const Node& child = levels_[static_cast<std::size_t>(s.level) - 1][c];
        if (child.low != kNoNumber && Meets(child.box)) Push({child.low, s.level - 1, c});
      }
    }
  }
}

// ---- KeyedBoxIndex ----------------------------------------------------------------------------

KeyedBoxIndex::Key KeyedBoxIndex::KeyOf(const Filed& f) { return f.box.isFinite() ? f.key : kEveryKey; }

// Remembers the part holding the boxes that are not finite, so Search can read it without a
// lookup.
KeyedBoxIndex::Part& KeyedBoxIndex::PartOf(Key key) {
  Part& part = byKey_[key];
  if (key == kEveryKey) every_ = &part;
  return part;
}

void KeyedBoxIndex::Build(std::vector<Filed> boxes) {
  EndSearch();
  byKey_.clear();
  every_ = nullptr;
  // Each key's boxes in a run (a counting sort that keeps their order),
  // each run in the order of its numbers.
  std::unordered_map<Key, std::size_t> runOf;
  std::vector<std::size_t> start;
  Number top = 0;
  for (Filed& f : boxes) {
    // A box that is not finite is filed under kEveryKey, whatever key it came with.
    f.key = KeyOf(f);
    top = std::max(top, f.n + 1);
    const auto [it, added] = runOf.try_emplace(f.key, start.size());
    if (added) start.push_back(0);
    ++start[it->second];
  }
  std::size_t at = 0;
  // Turns the per-key counts into run starts: counts 3, 1, 2 become starts 0, 3, 4.
  for (std::size_t& s : start) at += std::exchange(s, at);
  std::vector<const Filed*> order(boxes.size());
  // Placement is stable, so boxes of one key keep their input order, and a run already ordered by
  // number skips the sort.
  for (const Filed& f : boxes) order[start[runOf[f.key]]++] = &f;
  placeOf_.assign(top, Place{});
  std::vector<std::pair<Number, dv::Box2d>> local;
  for (auto f = order.begin(); f != order.end();) {
    const auto end = std::find_if(f, order.end(), [&](const Filed* g) { return g->key != (*f)->key; });
    const auto byNumber = [](const Filed* x, const Filed* y) { return x->n < y->n; };
    if (!std::is_sorted(f, end, byNumber)) std::sort(f, end, byNumber);
    Part& part = PartOf((*f)->key);
    local.clear();
    for (; f != end; ++f) {
      // Each box's local number is its place in the part's run, and part.numbers maps it back to
      // its number, in ascending order.
      placeOf_[(*f)->n] = {&part, local.size()};
      local.emplace_back(local.size(), (*f)->box);
      part.numbers.push_back((*f)->n);
    }
    part.index.Build(local);
  }
}

bool KeyedBoxIndex::Insert(const Filed& f) {
  EndSearch();
  Part& part = PartOf(KeyOf(f));
  // A number must be above the part's last one, so that local order and number order stay the
  // same; a lower or equal number is refused.
  if (!part.numbers.empty() && f.n <= part.numbers.back()) return false;
  if (f.n >= placeOf_.size()) placeOf_.resize(f.n + 1);
  placeOf_[f.n] = {&part, part.numbers.size()};
  part.index.Insert(part.numbers.size(), f.box);
  part.numbers.push_back(f.n);
  return true;
}

bool KeyedBoxIndex::Remove(Number n) {
  EndSearch();
  if (n >= placeOf_.size() || placeOf_[n].part == nullptr) return false;
  // The part's numbers entry stays, so the other local numbers keep their meaning.
  placeOf_[n].part->index.Remove(placeOf_[n].local);
  placeOf_[n].part = nullptr;
  return true;
}

void KeyedBoxIndex::EndSearch() {
  heads_.clear();
  last_ = nullptr;
}

void KeyedBoxIndex::Read(Part& part, const dv::Box2d& box) {
  part.index.Search(box);
  Number local = 0;
  if (!part.index.Next(local)) return;
  // Only a part with at least one hit gets a head, which holds the number of its first hit.
  heads_.push_back({part.numbers[local], &part});
  std::push_heap(heads_.begin(), heads_.end(), std::greater<>{});
}

void KeyedBoxIndex::Search(const std::vector<Sought>& sought) {
  EndSearch();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const dv::Box2d everywhere(AcGePoint2d(-kInf, -kInf), AcGePoint2d(kInf, kInf));
  const auto all = std::find_if(sought.begin(), sought.end(),
                                [](const Sought& s) { return s.key == kEveryKey || !s.box.isFinite(); });
  // If any sought entry has kEveryKey or a box that is not finite, every part is read with that
  // entry's box, and the kEveryKey part with the whole plane.
  if (all != sought.end()) {
    for (auto& [key, part] : byKey_) Read(part, key == kEveryKey ? everywhere : all->box);
    return;
  }
  // Otherwise the kEveryKey part is always read, since its boxes meet any query, and each key is
  // read once, with the box of its first entry.
  if (every_ != nullptr) Read(*every_, everywhere);
  for (auto s = sought.begin(); s != sought.end(); ++s) {
    if (std::find_if(sought.begin(), s, [&](const Sought& o) { return o.key == s->key; }) != s) continue;
    if (const auto it = byKey_.find(s->key); it != byKey_.end()) Read(it->second, s->box);
  }
}

bool KeyedBoxIndex::Next(Number& n) {
  // The part that handed out the last number is asked for its next one
  // only now: a caller that stops at a number costs it nothing more.
  if (last_ != nullptr) {
    Number local = 0;
    if (last_->index.Next(local)) {
      heads_.push_back({last_->numbers[local], last_});
      std::push_heap(heads_.begin(), heads_.end(), std::greater<>{});
    }
    last_ = nullptr;
  }
  if (heads_.empty()) return false;
  // The smallest head comes out, and its part is remembered so that the next call refills its
  // head.
  std::pop_heap(heads_.begin(), heads_.end(), std::greater<>{});
  n = heads_.back().n;
  last_ = heads_.back().part;
  heads_.pop_back();
  return true;
}

}  // namespace wirekit
