#include "tools/axisorder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <utility>

#include "tools/counttree.h"

// How AxisOrder works the order out:
//
// - Sorted by coordinate, the points fall into blocks wherever two
//   neighbours lie more than tol apart. Every point of a higher block is
//   then more than tol above every point of a lower one, so the blocks come
//   out in order, and only the order inside each is left.
// - A pass of the exchange sort carries the point at its position along
//   the rest, trading it for each later point more than tol below the one
//   carried. A point of a higher block is never taken in for a block's
//   point or a lower one, so a block's order follows from its own points
//   and the lower points among them: X, the block's points ahead of the
//   first lower point, meets each lower point in turn as one pass (a sweep:
//   X's first point is carried along X, and the one carried last goes to
//   X's end), after which the block's points that came after that lower
//   point join X at its end. Once every lower point has gone, the exchange
//   sort runs on X alone.
// - In a block whose points lie within tol of each other (equal
//   coordinates, the usual case) nothing is traded: a sweep moves X's first
//   point to its end and the last sort changes nothing, so the order is X
//   turned once for each lower point, worked out from positions
//   (FlatBlockOrder) rather than by turning it. That is n log n in all.
// - A block that spans more than tol (a chain of points each within tol of
//   the next) takes its sweeps and its last sort pass by pass
//   (ChainBlockOrder), each pass jumping from one trade to the next: X is a
//   ring whose least coordinates are kept in a tree (Ring), so a pass costs
//   log n for each trade it makes and once more for its end, not a look at
//   every point. A run of points in ascending order, however long, makes
//   no trades and costs n log n. A block whose passes trade along much of
//   their length (a long chain in descending order makes a trade at every
//   other point of every pass) needs as many trades as the plain sort needs
//   looks, about the square of the block's size; once the trades cost more
//   than looking would, the block goes the plain way, a look at each point
//   of each pass, a run of sweeps with nothing joining X cut short where X
//   repeats (ChainSort, which also takes X back into the ring when the
//   passes grow cheap again). The bound is thus n log n plus, for each
//   block that spans more than tol, about the lesser of its trades times
//   log n and the square of its size.

namespace wirekit {
namespace {

using Order = std::vector<std::size_t>;

// Whether the exchange sort trades a point at a for one at b: b more than
// tol below a, as the sort writes it.
bool Trades(double a, double b, double tol) { return a - b > tol; }

void ExchangeSort(std::span<const double> c, double tol, Order& order) {
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size(); ++j)
      if (Trades(c[order[i]], c[order[j]], tol)) std::swap(order[i], order[j]);
}

// One block: its points in the order they came in, each with the number of
// lower points that came before it, and the number of all lower points.
struct Block {
  std::span<const std::size_t> members;
  std::span<const std::size_t> lowerBefore;
  std::size_t lower = 0;
};

// A block within tol: X is kept as a ring in a row A with its first point
// at index f; turning X moves f, and a point joins X's end by going into A
// at f. Where each point lands in A follows from the indices it went in
// at, placed from the last one back into the free places of A.
void FlatBlockOrder(const Block& b, Order& out) {
  const std::size_t s = b.members.size();
  std::vector<std::size_t> at(s);
  std::size_t f = 0, size = 0, passes = 0;
  auto turn = [&](std::size_t upTo) {
    if (size > 0) f = (f + (upTo - passes) % size) % size;
    passes = upTo;
  };
  for (std::size_t k = 0; k < s; ++k) {
    turn(b.lowerBefore[k]);
    at[k] = f;
    ++size;
    ++f;
  }
  turn(b.lower);
  CountTree free(s, 1);
  Order row(s);
  for (std::size_t k = s; k-- > 0;) {
    const std::size_t place = free.nth(at[k]);
    row[place] = b.members[k];
    free.add(place, -1);
  }
  for (std::size_t k = 0; k < s; ++k) out.push_back(row[(f + k) % s]);
}

// ---- a block that spans more than tol, the plain way ----

// One sweep of X.
void Sweep(std::span<const double> c, double tol, Order& x) {
  if (x.size() < 2) return;
  std::size_t carried = x.front();
  for (std::size_t j = 1; j < x.size(); ++j) {
    if (Trades(c[carried], c[x[j]], tol)) std::swap(carried, x[j]);
    x[j - 1] = x[j];
  }
  x.back() = carried;
}

// `count` sweeps of X; the states seen are kept (while they take little
// room) so that a repeat cuts the rest short. Answers the sweeps made.
std::size_t Sweeps(std::span<const double> c, double tol, Order& x, std::size_t count) {
  if (x.size() < 2) return 0;
  constexpr std::size_t kKeptItems = std::size_t{1} << 20;
  std::map<Order, std::size_t> seen;
  for (std::size_t done = 0; done < count; ++done) {
    if ((seen.size() + 1) * x.size() <= kKeptItems) {
      const auto [it, added] = seen.emplace(x, done);
      if (!added) {
        const std::size_t left = (count - done) % (done - it->second);
        for (std::size_t k = 0; k < left; ++k) Sweep(c, tol, x);
        return done + left;
      }
    }
    Sweep(c, tol, x);
  }
  return count;
}

// ---- a block that spans more than tol, trade by trade ----

// X as a ring in a row of the block's size, the front at f; a tree over the
// row keeps the least coordinate of each stretch (an empty place counts as
// +inf), so the next point a pass trades for is found by descending it.
class Ring {
 public:
  Ring(std::span<const double> c, double tol, std::size_t capacity) : c_(c), tol_(tol), slot_(capacity) {
    while (leaves_ < capacity) leaves_ *= 2;
    least_.assign(2 * leaves_, kEmpty);
  }
  std::size_t size() const { return size_; }
  // Tree searches and trades so far: the work done.
  std::size_t steps() const { return steps_; }

  void push(std::size_t point) {
    place(physical(size_), point);
    ++size_;
  }
  // One sweep: the pass's last carried point goes to X's end.
  void sweep() {
    if (size_ < 2) return;
    const std::size_t carried = pass();
    const std::size_t end = physical(size_);
    clear(f_);
    f_ = next(f_);
    place(end, carried);
  }
  // One pass of the last sort: its last carried point is X's first in
  // the end, and leaves.
  std::size_t takeFront() {
    const std::size_t carried = pass();
    clear(f_);
    f_ = next(f_);
    --size_;
    return carried;
  }
  // X made the given row, front first; the steps count from here.
  void load(const Order& x) {
    f_ = 0;
    size_ = x.size();
    steps_ = 0;
    std::fill(least_.begin(), least_.end(), kEmpty);
    for (std::size_t i = 0; i < size_; ++i) {
      slot_[i] = x[i];
      least_[leaves_ + i] = c_[x[i]];
    }
    for (std::size_t n = leaves_; n-- > 1;) least_[n] = std::min(least_[2 * n], least_[2 * n + 1]);
  }
  // X, front first.
  Order items() const {
    Order x(size_);
    for (std::size_t p = 0; p < size_; ++p) x[p] = slot_[physical(p)];
    return x;
  }

 private:
  static constexpr double kEmpty = std::numeric_limits<double>::infinity();
  static constexpr std::size_t kNone = ~std::size_t{0};

  std::size_t physical(std::size_t p) const { return (f_ + p) % slot_.size(); }
  std::size_t next(std::size_t i) const { return i + 1 == slot_.size() ? 0 : i + 1; }

  void set(std::size_t i, double v) {
    std::size_t n = i + leaves_;
    least_[n] = v;
    for (n /= 2; n > 0; n /= 2) least_[n] = std::min(least_[2 * n], least_[2 * n + 1]);
  }
  void place(std::size_t i, std::size_t point) {
    slot_[i] = point;
    set(i, c_[point]);
  }
  void clear(std::size_t i) { set(i, kEmpty); }

  // The first place in [lo, hi) of the row whose point the carried
  // coordinate a trades for, or kNone. The trade test falls as the
  // coordinate rises, so a stretch whose least coordinate fails it holds
  // nothing to find.
  std::size_t find(std::size_t node, std::size_t nodeLo, std::size_t nodeHi, std::size_t lo, std::size_t hi,
                   double a) const {
    if (nodeHi <= lo || hi <= nodeLo || !Trades(a, least_[node], tol_)) return kNone;
    if (nodeHi - nodeLo == 1) return nodeLo;
    const std::size_t mid = nodeLo + (nodeHi - nodeLo) / 2;
    const std::size_t left = find(2 * node, nodeLo, mid, lo, hi, a);
    return left != kNone ? left : find(2 * node + 1, mid, nodeHi, lo, hi, a);
  }
  // The first position of X after `from` whose point a trades for, or
  // size_ when there is none.
  std::size_t firstTraded(std::size_t from, double a) {
    ++steps_;
    if (from >= size_) return size_;
    const std::size_t n = slot_.size(), start = physical(from), len = size_ - from;
    const std::size_t i = find(1, 0, leaves_, start, std::min(n, start + len), a);
    if (i != kNone) return from + (i - start);
    if (start + len <= n) return size_;
    const std::size_t j = find(1, 0, leaves_, 0, start + len - n, a);
    return j != kNone ? from + (n - start) + j : size_;
  }
  // A pass from the front, trade by trade: each point traded for leaves
  // the one carried in its place. The front place keeps its point; the
  // last carried point is answered.
  std::size_t pass() {
    std::size_t carried = slot_[f_];
    for (std::size_t at = firstTraded(1, c_[carried]); at < size_; at = firstTraded(at + 1, c_[carried])) {
      ++steps_;
      const std::size_t i = physical(at);
      const std::size_t taken = slot_[i];
      place(i, carried);
      carried = taken;
    }
    return carried;
  }

  std::span<const double> c_;
  double tol_;
  Order slot_;
  std::size_t leaves_ = 1;
  std::vector<double> least_;
  std::size_t f_ = 0, size_ = 0, steps_ = 0;
};

// What one step of the ring (a tree search or a trade) costs, counted in
// looks of the plain passes: about two walks of a tree's height.
std::size_t StepCost(std::size_t size) {
  std::size_t height = 1;
  while ((std::size_t{1} << height) < size) ++height;
  return 2 * height;
}

// A block that spans more than tol: X in the ring while its passes trade
// little, in a plain row while they trade along much of their length.
// The ring gives way once its steps since it took X cost more than the
// looks the plain passes would have made over the same passes, and a
// pass's worth more (the block's size); X goes back into the ring (which
// costs about the block's size) when the plain passes have done twice that
// much work since, or before the last sort when it would look at X that
// many times over. Either way of passing costs no more than a constant
// times the other.
class ChainSort {
 public:
  ChainSort(std::span<const double> c, double tol, std::size_t size)
      : c_(c), tol_(tol), ring_(c, tol, size), size_(size), stepCost_(StepCost(size)) {}

  void push(std::size_t point) {
    if (plain_) x_.push_back(point);
    else ring_.push(point);
  }
  void sweeps(std::size_t count) {
    if (plain_ && worked_ >= 2 * size_) toRing();
    for (; !plain_ && count > 0 && ring_.size() >= 2; --count) {
      looks_ += ring_.size();
      ring_.sweep();
      if (tooDear()) toPlain();
    }
    if (plain_ && count > 0) worked_ += Sweeps(c_, tol_, x_, count) * x_.size();
  }
  // The last sort, its order appended to out.
  void finish(Order& out) {
    if (plain_ && x_.size() / 2 * x_.size() >= 4 * size_) toRing();
    while (!plain_ && ring_.size() > 0) {
      looks_ += ring_.size();
      out.push_back(ring_.takeFront());
      if (tooDear()) toPlain();
    }
    if (plain_) {
      ExchangeSort(c_, tol_, x_);
      out.insert(out.end(), x_.begin(), x_.end());
    }
  }

 private:
  bool tooDear() const { return ring_.steps() * stepCost_ > looks_ + size_; }
  void toPlain() {
    x_ = ring_.items();
    plain_ = true;
    worked_ = 0;
  }
  void toRing() {
    ring_.load(x_);
    plain_ = false;
    looks_ = 0;
  }

  std::span<const double> c_;
  double tol_;
  Ring ring_;
  std::size_t size_, stepCost_;
  bool plain_ = false;
  Order x_;                 // X while it goes the plain way
  std::size_t looks_ = 0;   // the plain passes' looks over the ring's passes
  std::size_t worked_ = 0;  // the plain passes' looks since X left the ring
};

void ChainBlockOrder(std::span<const double> c, double tol, const Block& b, Order& out) {
  ChainSort sort(c, tol, b.members.size());
  std::size_t passes = 0;
  for (std::size_t k = 0; k < b.members.size(); ++k) {
    sort.sweeps(b.lowerBefore[k] - passes);
    passes = b.lowerBefore[k];
    sort.push(b.members[k]);
  }
  sort.sweeps(b.lower - passes);
  sort.finish(out);
}

}  // namespace

std::vector<std::size_t> ExchangeSortOrder(std::span<const double> c, double tol) {
  Order order(c.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  ExchangeSort(c, tol, order);
  return order;
}

std::vector<std::size_t> AxisOrder(std::span<const double> c, double tol) {
  const std::size_t n = c.size();
  // A coordinate that is no number gives no order to sort by (nor does an
  // infinite one, whose differences may be none): the exchange sort itself.
  if (!std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); })) return ExchangeSortOrder(c, tol);
  std::vector<std::pair<double, std::size_t>> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = {c[i], i};
  std::sort(sorted.begin(), sorted.end());
  Order order;
  order.reserve(n);
  // The blocks from the lowest up. `lower` marks where the points of the
  // blocks done so far came in, so that it counts the lower points that
  // came before a point of the block at hand.
  CountTree lower(n);
  Order members, lowerBefore;
  for (std::size_t first = 0, end = 0; first < n; first = end) {
    end = first + 1;
    while (end < n && !Trades(sorted[end].first, sorted[end - 1].first, tol)) ++end;
    if (end - first == 1) {
      order.push_back(sorted[first].second);
      lower.add(sorted[first].second, 1);
      continue;
    }
    members.clear();
    lowerBefore.clear();
    for (std::size_t k = first; k < end; ++k) members.push_back(sorted[k].second);
    std::sort(members.begin(), members.end());
    for (std::size_t i : members) lowerBefore.push_back(lower.below(i));
    const Block b{members, lowerBefore, first};
    if (Trades(sorted[end - 1].first, sorted[first].first, tol)) ChainBlockOrder(c, tol, b, order);
    else FlatBlockOrder(b, order);
    for (std::size_t i : members) lower.add(i, 1);
  }
  return order;
}

}  // namespace wirekit
