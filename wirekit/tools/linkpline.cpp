#include "tools/linkpline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "ads/ads.h"
#include "base/userbreak.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "editor/command.h"
#include "ge/geboxindex.h"
#include "pledit.h"
#include "tools/counttree.h"
#include "tools/linkmerge.h"
#include "tools/orderedboxes.h"
#include "entry/lispargs.h"
#include "workers.h"

namespace {

using wirekit::KeyedBoxIndex;
using Filed = KeyedBoxIndex::Filed;
using Sought = KeyedBoxIndex::Sought;
using Key = KeyedBoxIndex::Key;
using wirekit::linkmerge::ArcData;
using wirekit::linkmerge::EraseByCommand;
using wirekit::linkmerge::JoinKind;
using wirekit::linkmerge::kSameCircle;
using wirekit::linkmerge::LineEnds;
using wirekit::linkmerge::Merged;
using wirekit::linkmerge::NameOf;

// A little more than the rounding error of numbers as large as a and b:
// a search range grown by d and this takes in every range that the exact
// tests, computing in those numbers, find within d of it.
double RoundingReach(double a, double b) { return 1e-12 * (1.0 + std::max(std::fabs(a), std::fabs(b))); }
// The same for coordinates as large as the box's.
double RoundingReach(const dv::Box2d& box) {
  return RoundingReach(std::max(std::fabs(box.min.x), std::fabs(box.min.y)),
                       std::max(std::fabs(box.max.x), std::fabs(box.max.y)));
}

// A merge step's set as the step walks it: the entities in order, merged
// ones taken out (every entry of an entity at once) and the new ones
// appended. Each entry keeps its number in that order, so the entries
// after one in the set are those numbered above it, and the walk's index
// (an index into the live entries, as into the vector the step holds)
// finds its entry by counting live entries (tools/counttree.h). The entries
// read are in a keyed box index that hands out numbers in order
// (tools/orderedboxes.h): a merge pairs an entry only with later entries
// filed under a key near its own whose boxes meet a box about its own, and
// takes the first that merges. An entry leaves the index when merged away
// and when its turn comes (the turns go up the numbers, and each pairs only
// with entries after its own), so a search hands out just the entries a
// turn may pair with, up to the one it merges with: entries stacked on one
// another cost no more than entries apart.
class StepSet {
 public:
  explicit StepSet(const LinkSet& ids) {
    for (const AcDbObjectId& id : ids) Add(id);
  }
  std::size_t Size() const { return entries_.size(); }
  std::size_t LiveCount() const { return live_; }
  const AcDbObjectId& Id(std::size_t n) const { return entries_[n].id; }
  // The number of the live entry at index i (i < LiveCount()).
  std::size_t At(std::size_t i) const { return liveAt_.nth(i); }
  // Appends an entry; answers its number.
  std::size_t Add(const AcDbObjectId& id) {
    const std::size_t n = entries_.size();
    Entry e;
    e.id = id;
    const auto [last, first] = lastOf_.try_emplace(id, n);
    if (!first) {
      e.sameBefore = last->second;
      last->second = n;
    }
    entries_.push_back(e);
    liveAt_.push_back(1);
    ++live_;
    return n;
  }
  // Files an entry under its key and box; false when the index refuses it
  // (a number not above every one filed under its key: entries are
  // numbered as they are added, so the index takes every one). The
  // entries filed before the first search are packed into the index at
  // once.
  [[nodiscard]] bool Place(const Filed& f) {
    if (sealed_) return index_.Insert(f);
    pending_.push_back(f);
    return true;
  }
  // Takes out every entry of the entity.
  void Remove(const AcDbObjectId& id) {
    Seal();
    const auto it = lastOf_.find(id);
    if (it == lastOf_.end()) return;
    for (std::size_t n = it->second; n != kNone; n = entries_[n].sameBefore) {
      Entry& e = entries_[n];
      if (!e.live) continue;
      e.live = false;
      liveAt_.add(n, -1);
      --live_;
      index_.Remove(n);
    }
    lastOf_.erase(it);
  }
  // Entry n's turn: starts the search for the live entries numbered above
  // n filed under the keys sought with boxes that meet the key's box
  // sought, handed out by Next in order. Any change to the set ends the
  // search.
  void Search(std::size_t n, const std::vector<Sought>& sought) {
    Seal();
    index_.Remove(n);
    index_.Search(sought);
  }
  bool Next(std::size_t& n) { return index_.Next(n); }
  // The live entries in order: the step's set as it leaves it.
  LinkSet Live() const {
    LinkSet out;
    out.reserve(live_);
    for (const Entry& e : entries_)
      if (e.live) out.push_back(e.id);
    return out;
  }

 private:
  static constexpr std::size_t kNone = ~std::size_t{0};
  struct Entry {
    AcDbObjectId id;
    std::size_t sameBefore = kNone;  // the entity's entry before this one
    bool live = true;
  };
  void Seal() {
    if (sealed_) return;
    index_.Build(std::move(pending_));
    sealed_ = true;
  }
  std::vector<Entry> entries_;
  wirekit::CountTree liveAt_;  // 1 at each live entry
  std::size_t live_ = 0;
  std::unordered_map<AcDbObjectId, std::size_t> lastOf_;  // each entity's last entry
  KeyedBoxIndex index_;
  std::vector<Filed> pending_;
  bool sealed_ = false;
};

dv::Box2d LineBox(const LineEnds& l) { return dv::Box2d(l.p1.convert2d(), l.p2.convert2d()); }
dv::Box2d CentreBox(const AcGePoint3d& c) { return dv::Box2d(c.convert2d(), c.convert2d()); }

// How the merge steps find their pairs. A piece is filed under a key and a
// box, and a turn reads only the keys near its own, each with its box grown
// by the reach of the rule (and the rounding of its coordinates): a filter
// that keeps every pair the rule merges, so the first merge a turn finds is
// the first trying every later piece finds.
//
// Lines: the rule merges only parallel lines (MergedLine: directions, as
// GetAngle gives them in [0, 2pi), within 0.001, or half or a whole turn
// apart within 0.0001 of its 3.141593 and 6.283185, each within 4e-7 of
// the true turn; the reverse direction it compares is the direction plus a
// half turn but for rounding and GetAngle's snap to 0 within 1e-6). So the
// directions of two lines that merge are within 0.0011 of each other
// modulo a half turn. A line is filed under the bucket of its direction
// modulo a half turn, buckets kDirectionBucket wide (the last, which ends
// at the half turn, a little wider), and a turn reads its own bucket and
// the two beside it, the first and the last buckets side by side: two
// directions within 0.0011 lie in one bucket or two beside each other.
// The rule also merges only touching lines (an end of one within the touch
// reach of the other): points of the two lines within 2 * LineTouchReach()
// of each other, in any frame turned about the origin. (The touch test
// measures lines up to about 1e154 long; on a longer one, whose squared
// length overflows, it finds no distance and so no point, and such a line
// touches another only end to end.) Each bucket has its
// own frame, turned to run along its lines (the middle one of the
// directions the step starts with, or the first line filed in it), and
// its lines are filed under their boxes in that frame; a turn reads each
// bucket with its own box in that bucket's frame, grown by the reach. The
// turned boxes are grown by the rounding of the turn (far below
// RoundingReach), so they hold the exact turned lines, and the reach is
// grown by the rounding of the rule's own tests, as in the frame of the
// drawing. Parallel lines a hair apart (a dense hatch) then have boxes a
// hair high that miss each other, and lines through one point meet only
// those of nearly their own direction.
//
// Arcs: the rule merges only arcs of one circle (SameCircle: centres and
// radii within kSameCircle) whose spans come within kArcAngleTol of each
// other. MergedArc compares the angles as the numbers ReadArc gives (the
// start in [0, 2pi), the end above it, so an arc across angle 0 ends above
// 2pi), and each of its four cases puts each span's start below the
// other's end plus kArcAngleTol: the spans [start, end] are ranges of
// numbers, not of the circle, and an arc across angle 0 merges only with
// arcs whose numbers its own meet. Radii and centres' coordinates fall in
// buckets kCircleBucket wide (those beyond kCircleKeys buckets from 0 share
// the outermost: a bucket only grows with the number), so that the
// numbers of one circle lie in one bucket or two beside each other. An
// arc is filed under a key of its own for each pair of buckets of its
// radius and its centre's x, and under the box of its span (along x) and
// its centre's y (along y); a turn reads the keys of those buckets and the
// ones beside them, nine at most, with its span grown by kArcAngleTol and
// its centre's y by 2 * kSameCircle. So arcs of one circle broken by gaps
// (a dashed circle exploded) meet only those whose spans reach theirs,
// arcs stacked on one another (one arc drawn many times) are handed out in
// order, and concentric ones, or equal ones in a column, lie under keys
// or boxes apart.
//
// Circles: the rule erases circles of one circle. A circle is filed under
// the bucket of its radius and the box of its centre; a turn reads its
// radius's bucket and the two beside it, with its centre grown by
// 2 * kSameCircle.
//
// A piece whose box, direction or radius is not finite (a drawing holds no
// such value, but a line's box can overflow when turned) is filed under
// kEveryKey, where every search finds it, and its turn reads every key
// (with a box that is not finite, everything), as the plain box index
// does with boxes that are not finite.

// Wider than the 0.0011 by which the directions of lines that merge can
// differ modulo a half turn.
constexpr double kDirectionBucket = 0.002;
constexpr Key kDirectionBuckets = static_cast<Key>(kPi / kDirectionBucket);
// Wider than the kSameCircle by which radii or centres' coordinates of
// one circle differ.
constexpr double kCircleBucket = 2 * kSameCircle;
constexpr double kCircleKeys = 0x1p40;

// A line's direction modulo a half turn, in [0, pi); false when it has
// none (its ends are not finite).
bool HalfTurnDirection(const LineEnds& l, double& d) {
  d = GetAngle(l.p1, l.p2);
  if (!std::isfinite(d)) return false;
  if (d >= kPi) d -= kPi;
  return true;
}

Key DirectionKey(double d) {
  return std::clamp(static_cast<Key>(std::floor(d / kDirectionBucket)), Key{0}, kDirectionBuckets - 1);
}

// The bucket of a radius or a centre's coordinate; kEveryKey when it is
// not finite.
Key CircleBucket(double v) {
  if (!std::isfinite(v)) return KeyedBoxIndex::kEveryKey;
  return static_cast<Key>(std::floor(std::clamp(v / kCircleBucket, -kCircleKeys, kCircleKeys)));
}

// The keys and boxes a circle about c of radius r reads.
void CircleSought(const AcGePoint3d& c, double r, std::vector<Sought>& out) {
  const dv::Box2d box = CentreBox(c), grown = box.grown(2 * kSameCircle + RoundingReach(box));
  const Key k = CircleBucket(r);
  out.clear();
  if (k == KeyedBoxIndex::kEveryKey) out.push_back({k, grown});
  else out.insert(out.end(), {{k - 1, grown}, {k, grown}, {k + 1, grown}});
}

// A merge step's filing (File: under what key and box a piece is filed)
// and searching (Seek: the keys and boxes a piece's turn reads) of the
// pieces it starts with (by number) and those it makes.
class LineSearch {
 public:
  using Rule = wirekit::linkmerge::LineRule;
  // The buckets of the lines read (those the step starts with), and their
  // frames: each along the middle one of its lines' directions.
  LineSearch(const std::vector<LineEnds>& lines, const std::vector<bool>& read)
      : frames_(kDirectionBuckets), keyOf_(lines.size(), KeyedBoxIndex::kEveryKey), direction_(lines.size(), 0.0) {
    // The directions by bucket (a counting sort), and the middle one of
    // each bucket's.
    std::vector<std::size_t> start(kDirectionBuckets + 1, 0);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      if (!read[n] || !LineBox(lines[n]).isFinite() || !HalfTurnDirection(lines[n], direction_[n])) continue;
      keyOf_[n] = DirectionKey(direction_[n]);
      ++start[static_cast<std::size_t>(keyOf_[n]) + 1];
    }
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<double> directions(start.back());
    std::vector<std::size_t> at(start.begin(), start.end() - 1);
    for (std::size_t n = 0; n < lines.size(); ++n)
      if (keyOf_[n] != KeyedBoxIndex::kEveryKey) directions[at[static_cast<std::size_t>(keyOf_[n])]++] = direction_[n];
    for (std::size_t k = 0; k + 1 < start.size(); ++k) {
      if (start[k] == start[k + 1]) continue;
      const auto middle = directions.begin() + static_cast<std::ptrdiff_t>((start[k] + start[k + 1]) / 2);
      std::nth_element(directions.begin() + static_cast<std::ptrdiff_t>(start[k]), middle,
                       directions.begin() + static_cast<std::ptrdiff_t>(start[k + 1]));
      frames_[k] = Frame::Along(*middle);
    }
  }
  // Line n: one of those read first, or one the step makes, numbered
  // after all before it.
  Filed File(std::size_t n, const LineEnds& l) {
    if (n >= keyOf_.size()) {
      keyOf_.resize(n + 1, KeyedBoxIndex::kEveryKey);
      direction_.resize(n + 1, 0.0);
      if (LineBox(l).isFinite() && HalfTurnDirection(l, direction_[n])) keyOf_[n] = DirectionKey(direction_[n]);
    }
    const Key k = keyOf_[n];
    if (k == KeyedBoxIndex::kEveryKey) return {n, k, LineBox(l)};
    Frame& frame = frames_[static_cast<std::size_t>(k)];
    if (!frame.set) frame = Frame::Along(direction_[n]);
    return {n, k, frame.Box(l)};
  }
  // Line n, filed.
  void Seek(std::size_t n, const LineEnds& l, std::vector<Sought>& out) const {
    const dv::Box2d box = LineBox(l);
    const double reach = 2 * wirekit::linkmerge::LineTouchReach() + RoundingReach(box);
    const Key k = keyOf_[n], last = kDirectionBuckets - 1;
    out.clear();
    if (k == KeyedBoxIndex::kEveryKey) {
      out.push_back({k, box.grown(reach)});
      return;
    }
    for (const Key near : {k == 0 ? last : k - 1, k, k == last ? 0 : k + 1}) {
      const Frame& frame = frames_[static_cast<std::size_t>(near)];
      if (frame.set) out.push_back({near, frame.Box(l).grown(reach)});
    }
  }

 private:
  // A frame turned by an angle: x along it.
  struct Frame {
    double c = 1.0, s = 0.0;
    bool set = false;
    static Frame Along(double angle) { return {std::cos(angle), std::sin(angle), true}; }
    // The line's box in the frame, grown to hold the exact turned line.
    dv::Box2d Box(const LineEnds& l) const {
      const auto turned = [&](const AcGePoint3d& p) { return AcGePoint2d(p.x * c + p.y * s, p.y * c - p.x * s); };
      return dv::Box2d(turned(l.p1), turned(l.p2)).grown(RoundingReach(LineBox(l)));
    }
  };
  std::vector<Frame> frames_;     // by bucket; set once a line is filed in it
  std::vector<Key> keyOf_;        // by number: the bucket, or kEveryKey
  std::vector<double> direction_;  // by number, modulo a half turn
};

class ArcSearch {
 public:
  using Rule = wirekit::linkmerge::ArcRule;
  ArcSearch(const std::vector<ArcData>&, const std::vector<bool>&) {}
  Filed File(std::size_t n, const ArcData& a) {
    const Key r = CircleBucket(a.r), x = CircleBucket(a.c.x);
    if (r == KeyedBoxIndex::kEveryKey || x == KeyedBoxIndex::kEveryKey) return {n, KeyedBoxIndex::kEveryKey, Box(a)};
    return {n, keyOf_.try_emplace({r, x}, static_cast<Key>(keyOf_.size())).first->second, Box(a)};
  }
  void Seek(std::size_t, const ArcData& a, std::vector<Sought>& out) const {
    const dv::Box2d box = Box(a);
    const double spanReach = wirekit::linkmerge::kArcAngleTol + RoundingReach(a.s, a.e);
    const double centreReach = 2 * kSameCircle + RoundingReach(a.c.y, a.c.y);
    const dv::Box2d grown(AcGePoint2d(box.min.x - spanReach, box.min.y - centreReach),
                          AcGePoint2d(box.max.x + spanReach, box.max.y + centreReach));
    const Key r = CircleBucket(a.r), x = CircleBucket(a.c.x);
    out.clear();
    if (r == KeyedBoxIndex::kEveryKey || x == KeyedBoxIndex::kEveryKey) {
      out.push_back({KeyedBoxIndex::kEveryKey, grown});
      return;
    }
    for (const Key nearR : {r - 1, r, r + 1})
      for (const Key nearX : {x - 1, x, x + 1})
        if (const auto it = keyOf_.find({nearR, nearX}); it != keyOf_.end()) out.push_back({it->second, grown});
  }

 private:
  // The arc's box: its span along x, its centre's y along y.
  static dv::Box2d Box(const ArcData& a) { return dv::Box2d(AcGePoint2d(a.s, a.c.y), AcGePoint2d(a.e, a.c.y)); }
  struct BucketsHash {
    std::size_t operator()(const std::pair<Key, Key>& p) const {
      return std::hash<Key>{}(p.first) * 0x9E3779B97F4A7C15ull ^ std::hash<Key>{}(p.second);
    }
  };
  // The key of each pair of buckets (the radius's, the centre x's) an arc
  // filed lies in, numbered as they are met.
  std::unordered_map<std::pair<Key, Key>, Key, BucketsHash> keyOf_;
};

// A merge step: each piece in turn, in the set's order, is tried with the
// pieces after it that its search finds, in order, until one merge is made
// (the rule's). A piece erased or replaced leaves its index to the next
// piece; one that stays passes its turn on (one that erased a piece within
// it too). The user's break ends the step between two turns.
template <class Search>
bool MergeStep(LinkSet& ids) {
  using Rule = typename Search::Rule;
  typename Rule::Reader read;
  StepSet set(ids);
  // What was read of each entry, by its number; only entries read are
  // filed, so every entry a search hands out has its data here.
  std::vector<typename Rule::Data> data(set.Size());
  std::vector<bool> isRead(set.Size(), false);
  for (std::size_t n = 0; n < set.Size(); ++n) isRead[n] = read.Get(set.Id(n), data[n]);
  Search search(data, isRead);
  // An entry the index refused (which it never does) would be taken as not
  // read: no search hands it out, and its turn tries nothing.
  for (std::size_t n = 0; n < set.Size(); ++n)
    if (isRead[n]) isRead[n] = set.Place(search.File(n, data[n]));
  std::vector<Sought> sought;
  const auto place = [&](std::size_t n) {
    data.resize(n + 1);
    isRead.resize(n + 1, false);
    if (read.Get(set.Id(n), data[n])) isRead[n] = set.Place(search.File(n, data[n]));
  };
  for (std::size_t i = 0; i + 1 < set.LiveCount();) {
    if (dv::pollBreak()) {
      ids = set.Live();
      return false;
    }
    const std::size_t n1 = set.At(i);
    bool again = false;  // index i holds another piece now
    if (isRead[n1]) {
      const typename Rule::Data d1 = data[n1];
      search.Seek(n1, d1, sought);
      set.Search(n1, sought);
      for (std::size_t n2 = 0; set.Next(n2);) {
        const AcDbObjectId id1 = set.Id(n1), id2 = set.Id(n2);
        const Merged m = Rule::Merge(id1, d1, id2, data[n2]);
        if (m.kind == Merged::kNone) continue;
        if (m.kind != Merged::kSecondGone) set.Remove(id1);
        if (m.kind != Merged::kFirstGone) set.Remove(id2);
        if (m.kind == Merged::kBothGone) place(set.Add(m.made));
        again = m.kind != Merged::kSecondGone;
        break;
      }
    }
    if (!again) ++i;
  }
  ids = set.Live();
  return true;
}

// ---- the join -------------------------------------------------------------------------------
// What PEDIT's join takes of a piece: the ends of its chain (a line or an
// arc as the one-segment polyline PEDIT turns it into, an open polyline as
// it is) and its number of vertices, found as PEDIT finds them.
struct ChainEnds {
  AcGePoint2d front, back;
  unsigned verts = 0;
};

// The chain of a line or an arc: PEDIT's one-segment polyline of it
// (db/dbpl.h); false when the curve is not parallel to XY or is neither.
bool CurveChain(const AcDbEntity* ent, ChainEnds& out) {
  AcDbPolyline pl(2);
  if (!dv::polylineOfCurve(ent, pl)) return false;
  out.verts = pl.numVerts();
  if (out.verts == 0) return true;
  pl.getPointAt(0, out.front);
  pl.getPointAt(out.verts - 1, out.back);
  return true;
}

// The chain of a lightweight polyline; false when PEDIT joins nothing to or
// with it (closed, or fewer than two vertices).
bool PolylineChain(const AcDbPolyline* pl, ChainEnds& out) {
  if (pl->isClosed() || pl->numVerts() < 2) return false;
  out.verts = pl->numVerts();
  pl->getPointAt(0, out.front);
  pl->getPointAt(out.verts - 1, out.back);
  return true;
}

// The pieces of D as PEDIT's join meets them, read once, and their chain
// ends in a box index (two keys a piece: its number twice, plus one for its
// back end). A run of the PEDIT join goes through its members in the
// set's order, again and again until a whole pass joins nothing, taking
// each member with an end at a free end of the polyline: so the member it
// takes next is the first in that order, after the one it took last (or
// from the start on a new pass), with an end at one of the polyline's ends
// as they are then. The index answers which members have an end there.
class JoinTable {
 public:
  explicit JoinTable(const LinkSet& all) : all_(all), pieces_(all.size()) {
    std::vector<std::pair<dv::BoxIndex2d::Key, dv::Box2d>> ends;
    for (std::size_t k = 0; k < all.size(); ++k) {
      // A member is opened for write by the join: one that cannot be (an
      // entity on a locked layer) is never joined.
      dv::Opened<AcDbEntity> ent(all[k], AcDb::kForWrite);
      if (!ent) continue;
      Piece& p = pieces_[k];
      if (const AcDbPolyline* pl = AcDbPolyline::cast(ent)) p.member = PolylineChain(pl, p.chain);
      else p.member = CurveChain(ent, p.chain) && p.chain.verts > 0;
      ent.close();
      if (!p.member) continue;
      for (int end = 0; end < 2; ++end) {
        const AcGePoint2d& at = end ? p.chain.back : p.chain.front;
        const dv::Box2d box(at, at);
        if (box.isFinite()) ends.emplace_back(2 * k + end, box);
        else unplaced_.push_back(2 * k + end);
      }
    }
    index_.buildDistinct(std::move(ends));
  }

  // The members PEDIT joins, in the order it joins them, to the polyline
  // of chain start made from (or being) piece head.
  std::vector<std::size_t> Predict(std::size_t head, ChainEnds path) {
    std::vector<std::size_t> joined;
    const double tol = AcGeContext::gTol.equalPoint();
    std::ptrdiff_t last = -1;  // the member taken last in this pass
    bool grew = false;
    for (;;) {
      const std::ptrdiff_t next = FirstAt(path, head, last, tol);
      if (next < 0) {
        if (!grew) break;  // a whole pass joined nothing
        grew = false;
        last = -1;
        continue;
      }
      const ChainEnds& c = pieces_[static_cast<std::size_t>(next)].chain;
      if (c.front.isEqualTo(path.back)) path.back = c.back;
      else if (c.back.isEqualTo(path.back)) path.back = c.front;
      else if (c.back.isEqualTo(path.front)) path.front = c.front;
      else path.front = c.back;
      path.verts += c.verts - 1;
      pieces_[static_cast<std::size_t>(next)].taken = true;
      joined.push_back(static_cast<std::size_t>(next));
      last = next;
      grew = true;
      if (path.verts > 2 && path.front.isEqualTo(path.back)) break;  // it closed
    }
    for (const std::size_t k : joined) pieces_[k].taken = false;
    return joined;
  }

  // Takes out the pieces that are erased now (joined, or replaced by their
  // polyline): their ends stay in the index, and searches pass over them.
  void DropErased(const std::vector<std::size_t>& pieces) {
    for (const std::size_t k : pieces)
      if (pieces_[k].member && all_[k].isErased()) pieces_[k].member = false;
  }

 private:
  struct Piece {
    bool member = false;
    bool taken = false;  // by the join being predicted
    ChainEnds chain;
  };
  // The first member after `after` (in the set's order) with an end at an
  // end of the path; -1 when none.
  std::ptrdiff_t FirstAt(const ChainEnds& path, std::size_t head, std::ptrdiff_t after, double tol) {
    keys_.clear();
    for (const AcGePoint2d* end : {&path.back, &path.front}) {
      const dv::Box2d at(*end, *end);
      index_.query(at.grown(2 * tol + RoundingReach(at)), keys_);
    }
    keys_.insert(keys_.end(), unplaced_.begin(), unplaced_.end());
    std::ptrdiff_t best = -1;
    for (const dv::BoxIndex2d::Key key : keys_) {
      const std::size_t k = static_cast<std::size_t>(key / 2);
      const auto pos = static_cast<std::ptrdiff_t>(k);
      if (pos <= after || (best >= 0 && pos >= best) || k == head || !pieces_[k].member || pieces_[k].taken) continue;
      if (all_[k].isErased()) continue;
      const ChainEnds& c = pieces_[k].chain;
      if (c.front.isEqualTo(path.back) || c.back.isEqualTo(path.back) || c.back.isEqualTo(path.front) ||
          c.front.isEqualTo(path.front))
        best = pos;
    }
    return best;
  }

  const LinkSet& all_;
  std::vector<Piece> pieces_;
  dv::BoxIndex2d index_;
  std::vector<dv::BoxIndex2d::Key> unplaced_;
  std::vector<dv::BoxIndex2d::Key> keys_;
};

}  // namespace

bool MergeOverlappingLines(LinkSet& lines) { return MergeStep<LineSearch>(lines); }

bool MergeOverlappingArcs(LinkSet& arcs) { return MergeStep<ArcSearch>(arcs); }

bool EraseDuplicateCircles(LinkSet& circles) {
  struct Circle {
    bool ok = false, live = true;
    AcGePoint3d c;
    double r = 0.0;
  };
  std::vector<Circle> read(circles.size());
  std::vector<Filed> filed;
  for (std::size_t k = 0; k < circles.size(); ++k) {
    read[k].ok = wirekit::linkmerge::ReadCircle(circles[k], read[k].c, read[k].r);
    if (read[k].ok) filed.push_back({k, CircleBucket(read[k].r), CentreBox(read[k].c)});
  }
  // Each circle leaves the index when erased and when its turn comes: a
  // search hands out only the circles after it, in order.
  KeyedBoxIndex index;
  index.Build(std::move(filed));
  std::vector<Sought> sought;
  bool done = true;
  for (std::size_t i = 0; i < circles.size(); ++i) {
    if (!read[i].live || !read[i].ok) continue;
    if (dv::pollBreak()) {
      done = false;
      break;
    }
    index.Remove(i);
    CircleSought(read[i].c, read[i].r, sought);
    index.Search(sought);
    for (std::size_t j = 0; index.Next(j);) {
      const Circle &a = read[i], &b = read[j];
      if (wirekit::linkmerge::SameCircle(a.c, a.r, b.c, b.r)) {
        read[j].live = false;
        index.Remove(j);
        EraseByCommand({circles[j]});
        break;
      }
    }
  }
  LinkSet left;
  for (std::size_t k = 0; k < circles.size(); ++k)
    if (read[k].live) left.push_back(circles[k]);
  circles = std::move(left);
  return done;
}

bool JoinWithPedit(LinkSet& all) {
  JoinTable table(all);
  for (std::size_t k = 0; k < all.size(); ++k) {
    // The user's break ends the join between two polylines.
    if (dv::pollBreak()) {
      all.clear();
      return false;
    }
    const AcDbObjectId id = all[k];
    if (id.isErased()) continue;
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    const JoinKind kind = wirekit::linkmerge::JoinKindOf(ent);
    // The polyline the join starts from: the line or arc as PEDIT turns it
    // into one, or the polyline itself.
    ChainEnds start;
    bool joins = false;
    if (kind == JoinKind::kOpenPolyline) joins = PolylineChain(AcDbPolyline::cast(ent), start);
    else if (kind != JoinKind::kNone) joins = CurveChain(ent, start) && start.verts >= 2;
    ent.close();
    ads_name name;
    if (!NameOf(id, name) || kind == JoinKind::kNone) continue;
    // PEDIT is given only the members it joins, in the order it joins them
    // from the whole set: it takes each in turn, and the result is the one
    // the whole set gives.
    std::vector<std::size_t> members;
    if (joins) members = table.Predict(k, start);
    ads_name set = {0, 0};
    acedSSAdd(nullptr, nullptr, set);
    for (const std::size_t m : members) {
      ads_name member;
      if (NameOf(all[m], member)) acedSSAdd(member, set, set);
    }
    wirekit::linkmerge::JoinByPedit(name, kind, set);
    acedSSFree(set);
    members.push_back(k);
    table.DropErased(members);
  }
  all.clear();
  return true;
}

bool LinkPolylines(const ads_name ss, double precision) {
  static constexpr wirekit::linkmerge::LinkSteps kSteps{MergeOverlappingLines, MergeOverlappingArcs,
                                                        EraseDuplicateCircles, JoinWithPedit};
  return wirekit::linkmerge::Link(ss, kSteps);
}

void LinkPolylinesCmd(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  double precision = 0.0;
  ads_name ss = {0, 0};
  // An entity name passes the check but names no set: nothing is linked.
  const bool isSet = a.selectionSet(ss);
  const bool isName = !isSet && a.is(RTENAME);
  if (isName) a.skip();
  if ((!isSet && !isName) || !a.number(precision)) {
    acutPrintf(L"\nParam(ads_name) error! [_command (qev_linkpolyline  ss1 precision)]");
    return;
  }
  if (!isSet) return;
  {
    Adesk::Int32 count = 0;
    if (acedSSLength(ss, &count) != RTNORM || count == 0) return;
    // A break stops the call here: the evaluation is cancelled.
    if (!LinkPolylines(ss, precision)) return;
  }
  // The drawing's last entity, when a polyline, is thinned.
  ads_name last = {0, 0};
  if (acedSSGet(L"L", nullptr, nullptr, nullptr, last) != RTNORM) return;
  ads_name ent;
  AcDbObjectId id;
  if (acedSSName(last, 0, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) {
    dv::Opened<AcDbPolyline> pl;
    if (pl.open(id, AcDb::kForWrite) == Acad::eOk) {
      ThinPlineVertices(pl, precision);
      pl.close();
    }
  }
  acedSSFree(last);
}
