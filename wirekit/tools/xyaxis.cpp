// qev_xyaxis: the distinct levels of a selection along one axis, each as
// the feature point nearest to a reference line, optionally inside a window
// and shifted by an offset.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "ads/ads.h"
#include "db/acdb.h"
#include "entry/lispargs.h"
#include "extents.h"
#include "ge/gelinear2d.h"
#include "workers.h"

namespace {

// Points closer than this along the axis are one level; a point nearer to
// the reference line by more than this represents its level.
constexpr double kLevelTol = 0.001;
// The step by which the outline's box shrinks while no edge point is found.
constexpr double kShrinkStep = 0.001;

using Points = std::vector<AcGePoint3d>;

// The coordinate along the axis, and the one across it.
double along(const AcGePoint3d& p, bool xAxis) { return xAxis ? p.x : p.y; }
double across(const AcGePoint3d& p, bool xAxis) { return xAxis ? p.y : p.x; }

bool isSmallArc(double bulge) { return bulge != 0.0 && std::fabs(bulge) < 1.0; }

// A polyline with arcs: each segment gives its end vertex, but a small
// fillet (an arc of bulge below 1 between two lines) gives the sharp corner
// its two lines would meet in.
void collectPlinePoints(const AcDbPolyline* pl, Points& points) {
  const unsigned n = pl->numVerts();
  auto next = [n](unsigned k) { return k + 1 < n ? k + 1 : 0; };
  auto bulge = [pl](unsigned k) {
    double b = 0.0;
    pl->getBulgeAt(k, b);
    return b;
  };
  auto vertex = [pl](unsigned k) {
    AcGePoint2d p;
    pl->getPointAt(k, p);
    return p;
  };
  for (unsigned k = 0; k < n; ++k) {
    const unsigned j = next(k), m = next(j), p = next(m);
    if (k == 0 && pl->isClosed() && isSmallArc(bulge(0)) && bulge(n - 1) == 0.0 && bulge(1) == 0.0) continue;
    if (bulge(k) == 0.0 && isSmallArc(bulge(j))) {
      if (bulge(m) != 0.0) continue;  // a fillet not followed by a line
      const AcGeRay2d in(vertex(k), vertex(j)), out(vertex(p), vertex(m));
      AcGePoint2d corner;
      if (in.intersectWith(out, corner)) {
        points.emplace_back(corner.x, corner.y, 0.0);
        ++k;  // the fillet itself gives nothing more
      } else {
        const AcGePoint2d v = vertex(j);
        points.emplace_back(v.x, v.y, 0.0);
      }
      continue;
    }
    const AcGePoint2d v = vertex(j);
    points.emplace_back(v.x, v.y, 0.0);
  }
}

// ---- the order along the axis ----
//
// The points are ordered as an exchange sort orders them: for each position
// in turn, every later point more than kLevelTol below the one there is
// swapped into it. Among points within kLevelTol of each other that sort
// leaves an order of its own (not the order they came in), and that order
// decides a level's point where two lie equally near the reference line
// (MergeAxisPoints), so it is worked out exactly here, in n log n time for
// the usual drawing:
//
// - Sorted by coordinate, the points fall into blocks wherever two
//   neighbours lie more than kLevelTol apart. Every point of a higher block
//   is then more than kLevelTol above every point of a lower one, so the
//   blocks come out in order, and only the order inside each is left.
// - A pass of the exchange sort carries the point at its position along
//   the rest, trading it for each later point more than kLevelTol below the
//   one carried. A point of a higher block is never taken in for a block's
//   point or a lower one, so a block's order follows from its own points
//   and the lower points among them: X, the block's points ahead of the
//   first lower point, meets each lower point in turn as one pass (Sweep:
//   X's first point is carried along X, and the one carried last goes to
//   X's end), after which the block's points that came after that lower
//   point join X at its end. Once every lower point has gone, the exchange
//   sort runs on X alone.
// - In a block whose points lie within kLevelTol of each other (equal
//   coordinates, the usual case) nothing is traded: a pass moves X's first
//   point to its end and the last sort changes nothing, so the order is X
//   turned once for each lower point, worked out from positions
//   (FlatBlockOrder) rather than by turning it.
// - A block that spans more than kLevelTol (a chain of points each within
//   kLevelTol of the next) takes its passes one by one (ChainBlockOrder); a
//   run of passes with nothing joining X is cut short where X repeats.

using Order = std::vector<std::size_t>;

// The exchange sort itself, on the points' coordinates c.
void ExchangeSort(const std::vector<double>& c, Order& order) {
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size(); ++j)
      if (c[order[i]] - c[order[j]] > kLevelTol) std::swap(order[i], order[j]);
}

// Counts at the places 0..n-1 (a Fenwick tree): add at a place, sum what
// lies below a place, find where the (k+1)-th one lies.
class Counts {
 public:
  explicit Counts(std::size_t n) : m_tree(n + 1, 0) {}
  void add(std::size_t at, int delta) {
    for (std::size_t i = at + 1; i < m_tree.size(); i += i & (~i + 1)) m_tree[i] += delta;
  }
  std::size_t below(std::size_t at) const {
    std::size_t sum = 0;
    for (std::size_t i = at; i > 0; i -= i & (~i + 1)) sum += static_cast<std::size_t>(m_tree[i]);
    return sum;
  }
  // The place of the (k+1)-th one, counting from 0 (for counts of 0 and 1).
  std::size_t nth(std::size_t k) const {
    std::size_t at = 0;
    std::size_t step = 1;
    while (step * 2 < m_tree.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (at + step < m_tree.size() && static_cast<std::size_t>(m_tree[at + step]) <= k) {
        at += step;
        k -= static_cast<std::size_t>(m_tree[at]);
      }
    }
    return at;
  }

 private:
  std::vector<int> m_tree;
};

// One block: its points in the order they came in, each with the number of
// lower points that came before it, and the number of all lower points.
struct Block {
  std::span<const std::size_t> members;
  std::span<const std::size_t> lowerBefore;
  std::size_t lower = 0;
};

// A block within kLevelTol: X is kept as a ring in a row A with its first
// point at index f; turning X moves f, and a point joins X's end by going
// into A at f. Where each point lands in A follows from the indices it went
// in at, placed from the last one back into the free places of A.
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
  Counts free(s);
  for (std::size_t i = 0; i < s; ++i) free.add(i, 1);
  Order row(s);
  for (std::size_t k = s; k-- > 0;) {
    const std::size_t place = free.nth(at[k]);
    row[place] = b.members[k];
    free.add(place, -1);
  }
  for (std::size_t k = 0; k < s; ++k) out.push_back(row[(f + k) % s]);
}

// One pass over X meeting a lower point.
void Sweep(const std::vector<double>& c, Order& x) {
  if (x.size() < 2) return;
  std::size_t carried = x.front();
  for (std::size_t j = 1; j < x.size(); ++j) {
    if (c[carried] - c[x[j]] > kLevelTol) std::swap(carried, x[j]);
    x[j - 1] = x[j];
  }
  x.back() = carried;
}

// `count` passes over X; the states seen are kept (while they take little
// room) so that a repeat cuts the rest short.
void Sweeps(const std::vector<double>& c, Order& x, std::size_t count) {
  if (x.size() < 2) return;
  constexpr std::size_t kKeptItems = std::size_t{1} << 20;
  std::map<Order, std::size_t> seen;
  for (std::size_t done = 0; done < count; ++done) {
    if ((seen.size() + 1) * x.size() <= kKeptItems) {
      const auto [it, added] = seen.emplace(x, done);
      if (!added) {
        const std::size_t left = (count - done) % (done - it->second);
        for (std::size_t k = 0; k < left; ++k) Sweep(c, x);
        return;
      }
    }
    Sweep(c, x);
  }
}

// A block that spans more than kLevelTol, pass by pass.
void ChainBlockOrder(const std::vector<double>& c, const Block& b, Order& out) {
  Order x;
  x.reserve(b.members.size());
  std::size_t passes = 0;
  for (std::size_t k = 0; k < b.members.size(); ++k) {
    Sweeps(c, x, b.lowerBefore[k] - passes);
    passes = b.lowerBefore[k];
    x.push_back(b.members[k]);
  }
  Sweeps(c, x, b.lower - passes);
  ExchangeSort(c, x);
  out.insert(out.end(), x.begin(), x.end());
}

// The order of the coordinates c as the exchange sort leaves it: indices
// into c.
Order AxisOrder(const std::vector<double>& c) {
  const std::size_t n = c.size();
  Order order;
  // A coordinate that is no number gives no order to sort by: the exchange
  // sort itself.
  if (!std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); })) {
    order.resize(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    ExchangeSort(c, order);
    return order;
  }
  std::vector<std::pair<double, std::size_t>> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = {c[i], i};
  std::sort(sorted.begin(), sorted.end());
  order.reserve(n);
  // The blocks from the lowest up. `lower` marks where the points of the
  // blocks done so far came in, so that it counts the lower points that
  // came before a point of the block at hand.
  Counts lower(n);
  Order members, lowerBefore;
  for (std::size_t first = 0, end = 0; first < n; first = end) {
    end = first + 1;
    while (end < n && sorted[end].first - sorted[end - 1].first <= kLevelTol) ++end;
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
    if (sorted[end - 1].first - sorted[first].first > kLevelTol) ChainBlockOrder(c, b, order);
    else FlatBlockOrder(b, order);
    for (std::size_t i : members) lower.add(i, 1);
  }
  return order;
}

// The window drops what lies outside it; the rest is put in order along
// the axis (AxisOrder).
void SortPointsAlongAxis(Points& points, bool xAxis, const Points& window) {
  if (window.size() == 2) {
    Points kept;
    for (const AcGePoint3d& p : points)
      if (IsPointInBox(p, window)) kept.push_back(p);
    points.swap(kept);
  }
  std::vector<double> c;
  c.reserve(points.size());
  for (const AcGePoint3d& p : points) c.push_back(along(p, xAxis));
  Points sorted;
  sorted.reserve(points.size());
  for (std::size_t i : AxisOrder(c)) sorted.push_back(points[i]);
  points.swap(sorted);
}

// The crossings of one box edge with the entity, or the edge's ends when
// there are none.
void edgeCrossings(const AcDbEntity* ent, const AcGePoint3d& a, const AcGePoint3d& b, Points& points) {
  AcDbLine edge(a, b);
  AcGePoint3dArray found;
  ent->intersectWith(&edge, AcDb::kOnBothOperands, found);
  if (found.isEmpty()) {
    points.push_back(a);
    points.push_back(b);
    return;
  }
  for (const AcGePoint3d& p : found) points.push_back(p);
}

// Where the outline meets the box's two edges across the axis. While
// nothing is found the box shrinks; it stops once it has shrunk to nothing,
// and an outline whose entities all fail to open gives nothing.
void CollectBoxEdgePoints(const std::vector<AcDbObjectId>& outline, const AcDbExtents& box, bool xAxis,
                          Points& points) {
  AcGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  for (int attempt = 1;; ++attempt) {
    const AcGePoint3d a1 = xAxis ? AcGePoint3d(lo.x, lo.y, 0) : AcGePoint3d(lo.x, lo.y, 0);
    const AcGePoint3d b1 = xAxis ? AcGePoint3d(lo.x, hi.y, 0) : AcGePoint3d(hi.x, lo.y, 0);
    const AcGePoint3d a2 = xAxis ? AcGePoint3d(hi.x, hi.y, 0) : AcGePoint3d(hi.x, hi.y, 0);
    const AcGePoint3d b2 = xAxis ? AcGePoint3d(hi.x, lo.y, 0) : AcGePoint3d(lo.x, hi.y, 0);
    bool opened = false;
    for (const AcDbObjectId& id : outline) {
      dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
      if (!ent) continue;
      opened = true;
      edgeCrossings(ent, a1, b1, points);
      edgeCrossings(ent, a2, b2, points);
      ent.close();
    }
    if (!points.empty() || !opened) return;
    const double step = kShrinkStep * attempt;
    lo.set(lo.x + step, lo.y + step, 0);
    hi.set(hi.x - step, hi.y - step, 0);
    if (lo.x > hi.x || lo.y > hi.y) return;
  }
}

// The feature points of one entity, opened for read.
void CollectEntityPoints(const AcDbEntity* ent, std::vector<AcGePoint3d>& points) {
  if (auto* circle = AcDbCircle::cast(ent)) {
    points.push_back(circle->center());
  } else if (auto* arc = AcDbArc::cast(ent)) {
    AcGePoint3d s, e;
    arc->getStartPoint(s);
    arc->getEndPoint(e);
    points.push_back(arc->center());
    points.push_back(s);
    points.push_back(e);
  } else if (auto* line = AcDbLine::cast(ent)) {
    points.push_back(line->startPoint());
    points.push_back(line->endPoint());
  } else if (auto* ref = AcDbBlockReference::cast(ent)) {
    points.push_back(ref->position());
  } else if (auto* pl = AcDbPolyline::cast(ent)) {
    bool arcs = false;
    for (unsigned k = 0; k < pl->numVerts(); ++k) {
      double b = 0.0;
      pl->getBulgeAt(k, b);
      arcs = arcs || b != 0.0;
    }
    if (arcs) {
      collectPlinePoints(pl, points);
      return;
    }
    for (unsigned k = 0; k < pl->numVerts(); ++k) {
      AcGePoint2d v;
      pl->getPointAt(k, v);
      points.emplace_back(v.x, v.y, 0.0);
    }
  }
}

// One point per level: the one nearest to the reference line r.
Points MergeAxisPoints(const Points& sorted, bool xAxis, double r) {
  Points out;
  for (const AcGePoint3d& p : sorted) {
    if (out.empty() || along(p, xAxis) - along(out.back(), xAxis) > kLevelTol) {
      out.push_back(p);
    } else if (std::fabs(across(out.back(), xAxis) - r) - std::fabs(across(p, xAxis) - r) > kLevelTol) {
      out.back() = p;
    }
  }
  return out;
}

}  // namespace

void GetAxisPoints(const resbuf* args, resbuf** result) {
  dv::entry::ArgCursor a(args);
  ads_name set = {0, 0};
  // An entity name passes the check but selects nothing.
  const bool isSet = a.selectionSet(set);
  if (!isSet && !a.is(RTENAME)) return;
  if (!isSet) a.skip();
  CString axis, mode = L"A";
  double reference = 0.0, offset = 0.0;
  if (!a.upperText(axis) || !a.number(reference) || !a.number(offset)) return;
  if (!a.atEnd() && !a.upperText(mode)) return;
  Points window;
  if (mode == L"W") {
    AcGePoint3d p1, p2;
    // A missing second corner repeats the first; without a first corner
    // there is no window to ask for.
    if (!a.point(p1)) return;
    if (a.atEnd()) p2 = p1;
    else if (!a.point(p2)) return;
    p1.z = p2.z = 0.0;
    window = {p1, p2};
  }
  if (!isSet) return;
  const bool xAxis = axis == L"X";

  Points features;
  std::vector<AcDbObjectId> ids;
  Adesk::Int32 n = 0;
  if (acedSSLength(set, &n) != RTNORM) return;
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name name;
    AcDbObjectId id;
    if (acedSSName(set, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    CollectEntityPoints(ent, features);
    ent.close();
    ids.push_back(id);
  }
  SortPointsAlongAxis(features, xAxis, window);

  std::vector<AcDbObjectId> outline;
  AcDbExtents box;
  Points edges;
  if (FilterIdsByExtents(ids, outline, box) > 0) CollectBoxEdgePoints(outline, box, xAxis, edges);
  SortPointsAlongAxis(edges, xAxis, window);
  if (!edges.empty()) {
    if (features.empty()) {
      features = {edges.front(), edges.back()};
    } else {
      const AcGePoint3d first = features.front(), last = features.back();
      if (along(edges.front(), xAxis) <= along(first, xAxis) + kLevelTol) features.insert(features.begin(), edges.front());
      if (along(edges.back(), xAxis) >= along(last, xAxis) - kLevelTol) features.push_back(edges.back());
    }
  }

  Points levels = MergeAxisPoints(features, xAxis, reference);
  if (offset != 0.0)
    for (AcGePoint3d& p : levels) (xAxis ? p.y : p.x) -= offset;

  resbuf head{};
  resbuf* tail = &head;
  for (const AcGePoint3d& p : levels) {
    const ads_point q = {p.x, p.y, p.z};
    tail = tail->rbnext = acutBuildList(RT3DPOINT, q, 0);
  }
  *result = head.rbnext;
}
