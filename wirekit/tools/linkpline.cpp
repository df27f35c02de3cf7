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
#include "db/dbsymtb.h"
#include "editor/command.h"
#include "editor/sysvars.h"
#include "ge/geboxindex.h"
#include "idset.h"
#include "mfc/afxmsgbox.h"
#include "pledit.h"
#include "tools/linkmerge.h"
#include "entry/lispargs.h"
#include "workers.h"

namespace {

using wirekit::linkmerge::ArcData;
using wirekit::linkmerge::ArcMerge;
using wirekit::linkmerge::kSameCircle;
using wirekit::linkmerge::LineEnds;
using wirekit::linkmerge::ReadArc;
using wirekit::linkmerge::ReadLine;
using wirekit::linkmerge::ReadOnce;

// OSMODE and CMDECHO set to 0 for the run and put back on every way out.
class CommandVars {
 public:
  // False when OSMODE cannot be set (nothing is left changed then).
  bool Set() {
    saved_[0] = Save(L"OSMODE", osmode_);
    if (!saved_[0] || !SetShort(L"OSMODE", 0)) return false;
    saved_[1] = Save(L"CMDECHO", cmdecho_);
    if (saved_[1]) SetShort(L"CMDECHO", 0);
    return true;
  }
  ~CommandVars() {
    if (saved_[0]) SetShort(L"OSMODE", osmode_);
    if (saved_[1]) SetShort(L"CMDECHO", cmdecho_);
  }

 private:
  static bool Save(const ACHAR* name, short& out) {
    resbuf rb{};
    if (acedGetVar(name, &rb) != RTNORM || rb.restype != RTSHORT) return false;
    out = rb.resval.rint;
    return true;
  }
  static bool SetShort(const ACHAR* name, short value) {
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = value;
    return acedSetVar(name, &rb) == RTNORM;
  }
  bool saved_[2] = {false, false};
  short osmode_ = 0, cmdecho_ = 0;
};

bool NameOf(const AcDbObjectId& id, ads_name name) {
  ads_name n = {0, 0};
  if (acdbGetAdsName(n, id) != Acad::eOk) return false;
  name[0] = n[0];
  name[1] = n[1];
  return true;
}

// The drawing's last entity (what a command just made).
AcDbObjectId LastEntity() {
  ads_name name;
  AcDbObjectId id;
  if (acdbEntLast(name) == RTNORM) acdbGetObjectId(id, name);
  return id;
}

void EraseByCommand(std::initializer_list<AcDbObjectId> ids) {
  ads_name set = {0, 0};
  acedSSAdd(nullptr, nullptr, set);
  for (const AcDbObjectId& id : ids) {
    ads_name name;
    if (NameOf(id, name)) acedSSAdd(name, set, set);
  }
  acedCommand(RTSTR, L"ERASE", RTPICKS, set, RTSTR, L"", RTNONE);
  acedSSFree(set);
}

// The last entity onto layer "0".
void LastToLayerZero() {
  acedCommand(RTSTR, L"change", RTSTR, L"L", RTSTR, L"", RTSTR, L"P", RTSTR, L"la", RTSTR, L"0", RTSTR, L"", RTNONE);
}


// Replaces arcs first and second by the arc about c from s round to e,
// drawn with the ARC command and moved to layer "0"; answers the new arc.
// The two arcs are erased only once the new one is made: the command
// refuses an arc whose end lies in its start's direction (two arcs that
// together go all round), and then both stay as they are (null answered).
AcDbObjectId MergeArcs(const AcDbObjectId& first, const AcDbObjectId& second, const AcGePoint3d& c,
                       const AcGePoint3d& s, const AcGePoint3d& e) {
  const ads_point pc = {c.x, c.y, 0.0}, ps = {s.x, s.y, 0.0}, pe = {e.x, e.y, 0.0};
  if (acedCommand(RTSTR, L"arc", RTSTR, L"C", RTPOINT, pc, RTPOINT, ps, RTPOINT, pe, RTNONE) != RTNORM)
    return AcDbObjectId();
  const AcDbObjectId made = LastEntity();
  LastToLayerZero();
  EraseByCommand({first, second});
  return made;
}

// A little more than the rounding error of coordinates as large as the
// box's: a search box grown by d and this takes in every box that the exact
// tests, computing in those coordinates, find within d of it.
double RoundingReach(const dv::Box2d& box) {
  const double m = std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.max.x), std::fabs(box.max.y)});
  return 1e-12 * (1.0 + m);
}

bool IsFinite(const dv::Box2d& box) {
  return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) && std::isfinite(box.max.y);
}

// A merge step's set as the step walks it: the entities in order, merged
// ones taken out (every entry of an entity at once) and the new ones
// appended. Each entry keeps its number in that order, so the entries
// after one in the set are those numbered above it, and the walk's index
// (an index into the live entries, as into the vector the step holds)
// finds its entry by counting live entries (a Fenwick tree). The entries
// with a box are in a box index: a merge pairs an entry only with entries
// whose boxes meet a box about its own, so those are the only ones tried,
// in their order.
class StepSet {
 public:
  explicit StepSet(const LinkSet& ids) {
    Grow(2 * ids.size() + 2);
    for (const AcDbObjectId& id : ids) Add(id);
  }
  std::size_t Size() const { return entries_.size(); }
  std::size_t LiveCount() const { return live_; }
  const AcDbObjectId& Id(std::size_t n) const { return entries_[n].id; }
  // The number of the live entry at index i (i < LiveCount()).
  std::size_t At(std::size_t i) const {
    std::size_t pos = 0, left = i + 1;
    for (std::size_t step = tree_.size() / 2; step > 0; step /= 2)
      if (pos + step < tree_.size() && tree_[pos + step] < left) {
        pos += step;
        left -= tree_[pos];
      }
    return pos;  // the tree counts entries from 1
  }
  // Appends an entry; answers its number.
  std::size_t Add(const AcDbObjectId& id) {
    const std::size_t n = entries_.size();
    if (n + 2 > tree_.size()) Grow(2 * tree_.size());
    Entry e;
    e.id = id;
    const auto [last, first] = lastOf_.try_emplace(id, n);
    if (!first) {
      e.sameBefore = last->second;
      last->second = n;
    }
    entries_.push_back(e);
    Count(n);
    ++live_;
    return n;
  }
  // Files entry n's box (one that is not finite is tried by every search).
  // The boxes filed before the first search are packed into the index at
  // once.
  void Place(std::size_t n, const dv::Box2d& box) {
    if (!IsFinite(box)) unplaced_.push_back(n);
    else if (sealed_) index_.insert(n, box);
    else pending_.emplace_back(n, box);
  }
  // Takes out every entry of the entity (its boxes stay in the index, and
  // searches pass over them).
  void Remove(const AcDbObjectId& id) {
    const auto it = lastOf_.find(id);
    if (it == lastOf_.end()) return;
    for (std::size_t n = it->second; n != kNone; n = entries_[n].sameBefore) {
      Entry& e = entries_[n];
      if (!e.live) continue;
      e.live = false;
      Uncount(n);
      --live_;
    }
    lastOf_.erase(it);
  }
  // The live entries numbered above n whose boxes meet box, in order.
  void After(std::size_t n, const dv::Box2d& box, std::vector<std::size_t>& out) {
    if (!sealed_) {
      index_.buildDistinct(std::move(pending_));
      sealed_ = true;
    }
    keys_.clear();
    index_.query(box, keys_);
    keys_.insert(keys_.end(), unplaced_.begin(), unplaced_.end());
    out.clear();
    for (const dv::BoxIndex2d::Key k : keys_)
      if (k > n && entries_[k].live) out.push_back(static_cast<std::size_t>(k));
    std::sort(out.begin(), out.end());
  }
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
  void Count(std::size_t n) {
    for (std::size_t k = n + 1; k < tree_.size(); k += k & (~k + 1)) ++tree_[k];
  }
  void Uncount(std::size_t n) {
    for (std::size_t k = n + 1; k < tree_.size(); k += k & (~k + 1)) --tree_[k];
  }
  // Room for entries up to a power of two above size.
  void Grow(std::size_t size) {
    std::size_t cap = 2;
    while (cap < size) cap *= 2;
    tree_.assign(cap, 0);
    for (std::size_t n = 0; n < entries_.size(); ++n)
      if (entries_[n].live) Count(n);
  }
  std::vector<Entry> entries_;
  std::vector<std::size_t> tree_;  // live entries, counted the Fenwick way
  std::size_t live_ = 0;
  std::unordered_map<AcDbObjectId, std::size_t> lastOf_;  // each entity's last entry
  dv::BoxIndex2d index_;
  std::vector<std::pair<dv::BoxIndex2d::Key, dv::Box2d>> pending_;
  bool sealed_ = false;
  std::vector<dv::BoxIndex2d::Key> unplaced_;
  std::vector<dv::BoxIndex2d::Key> keys_;
};

dv::Box2d LineBox(const LineEnds& l) { return dv::Box2d(l.p1.convert2d(), l.p2.convert2d()); }
dv::Box2d CentreBox(const AcGePoint3d& c) { return dv::Box2d(c.convert2d(), c.convert2d()); }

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
        if (IsFinite(box)) ends.emplace_back(2 * k + end, box);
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

bool MergeOverlappingLines(LinkSet& lines) {
  ReadOnce<LineEnds, ReadLine> read;
  StepSet set(lines);
  const auto place = [&](std::size_t n) {
    LineEnds l;
    if (read.Get(set.Id(n), l)) set.Place(n, LineBox(l));
  };
  for (std::size_t n = 0; n < set.Size(); ++n) place(n);
  const double reach = wirekit::linkmerge::LineTouchReach();
  std::vector<std::size_t> near;
  for (std::size_t i = 0; i + 1 < set.LiveCount();) {
    // The user's break ends the merge between two merges.
    if (dv::pollBreak()) {
      lines = set.Live();
      return false;
    }
    const std::size_t n1 = set.At(i);
    bool merged = false;
    LineEnds l1;
    if (read.Get(set.Id(n1), l1)) {
      const dv::Box2d box = LineBox(l1);
      set.After(n1, box.grown(2 * reach + RoundingReach(box)), near);
      for (const std::size_t n2 : near) {
        LineEnds l2;
        if (!read.Get(set.Id(n2), l2)) continue;
        LineEnds m;
        if (!wirekit::linkmerge::MergedLine(l1, l2, m)) continue;
        const ads_point pf = {m.p1.x, m.p1.y, 0.0}, pt = {m.p2.x, m.p2.y, 0.0};
        acedCommand(RTSTR, L"Line", RTPOINT, pf, RTPOINT, pt, RTSTR, L"", RTNONE);
        const AcDbObjectId made = LastEntity();
        LastToLayerZero();
        const AcDbObjectId first = set.Id(n1), second = set.Id(n2);
        EraseByCommand({first, second});
        set.Remove(first);
        set.Remove(second);
        place(set.Add(made));
        merged = true;
        break;
      }
    }
    // Merged or not, index i holds the next line now (or is passed on).
    if (!merged) ++i;
  }
  lines = set.Live();
  return true;
}

bool MergeOverlappingArcs(LinkSet& arcs) {
  ReadOnce<ArcData, ReadArc> read;
  StepSet set(arcs);
  const auto place = [&](std::size_t n) {
    ArcData a;
    if (read.Get(set.Id(n), a)) set.Place(n, CentreBox(a.c));
  };
  for (std::size_t n = 0; n < set.Size(); ++n) place(n);
  std::vector<std::size_t> near;
  for (std::size_t i = 0; i + 1 < set.LiveCount();) {
    if (dv::pollBreak()) {
      arcs = set.Live();
      return false;
    }
    const std::size_t n1 = set.At(i);
    bool again = false;  // index i holds another arc now
    ArcData a1;
    if (read.Get(set.Id(n1), a1)) {
      const dv::Box2d box = CentreBox(a1.c);
      set.After(n1, box.grown(2 * kSameCircle + RoundingReach(box)), near);
      for (const std::size_t n2 : near) {
        ArcData a2;
        if (!read.Get(set.Id(n2), a2)) continue;
        const ArcMerge m = wirekit::linkmerge::MergedArc(a1, a2);
        const AcDbObjectId id1 = set.Id(n1), id2 = set.Id(n2);
        if (m.kind == ArcMerge::kEraseFirst) {  // arc 1 within arc 2
          EraseByCommand({id1});
          set.Remove(id1);
          again = true;
        } else if (m.kind == ArcMerge::kEraseSecond) {  // arc 2 strictly within arc 1: on with i + 1
          EraseByCommand({id2});
          set.Remove(id2);
        } else if (m.kind == ArcMerge::kJoin) {
          const AcDbObjectId made = MergeArcs(id1, id2, m.c, m.start, m.end);
          if (made.isNull()) continue;
          set.Remove(id1);
          set.Remove(id2);
          place(set.Add(made));
          again = true;
        } else {
          continue;
        }
        break;
      }
    }
    if (!again) ++i;
  }
  arcs = set.Live();
  return true;
}

bool EraseDuplicateCircles(LinkSet& circles) {
  struct Circle {
    bool ok = false, live = true;
    AcGePoint3d c;
    double r = 0.0;
  };
  std::vector<Circle> read(circles.size());
  dv::BoxIndex2d index;
  std::vector<std::pair<dv::BoxIndex2d::Key, dv::Box2d>> boxes;
  std::vector<std::size_t> unplaced;
  for (std::size_t k = 0; k < circles.size(); ++k) {
    dv::Opened<AcDbCircle> circle(circles[k], AcDb::kForRead);
    if (!circle) continue;
    read[k].ok = true;
    read[k].c = circle->center();
    read[k].r = circle->radius();
    circle.close();
    const dv::Box2d box = CentreBox(read[k].c);
    if (IsFinite(box)) boxes.emplace_back(k, box);
    else unplaced.push_back(k);
  }
  index.buildDistinct(std::move(boxes));
  std::vector<dv::BoxIndex2d::Key> near;
  bool done = true;
  for (std::size_t i = 0; i < circles.size(); ++i) {
    if (!read[i].live || !read[i].ok) continue;
    if (dv::pollBreak()) {
      done = false;
      break;
    }
    const dv::Box2d box = CentreBox(read[i].c);
    near.clear();
    index.query(box.grown(2 * kSameCircle + RoundingReach(box)), near);
    near.insert(near.end(), unplaced.begin(), unplaced.end());
    std::sort(near.begin(), near.end());
    for (const dv::BoxIndex2d::Key key : near) {
      const auto j = static_cast<std::size_t>(key);
      if (j <= i || !read[j].live || !read[j].ok) continue;
      const Circle &a = read[i], &b = read[j];
      if (wirekit::linkmerge::SameCircle(a.c, a.r, b.c, b.r)) {
        read[j].live = false;
        index.remove(key);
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
    const AcDbPolyline* pl = AcDbPolyline::cast(ent);
    const bool openPline = pl && !pl->isClosed();
    const bool isArc = AcDbArc::cast(ent) != nullptr, isLine = AcDbLine::cast(ent) != nullptr;
    // The polyline the join starts from: the line or arc as PEDIT turns it
    // into one, or the polyline itself.
    ChainEnds start;
    const bool joins =
        openPline ? PolylineChain(pl, start) : (isArc || isLine) && CurveChain(ent, start) && start.verts >= 2;
    ent.close();
    ads_name name;
    if (!NameOf(id, name) || !(openPline || isArc || isLine)) continue;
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
    if (openPline) {
      acedCommand(RTSTR, L"pedit", RTENAME, name, RTSTR, L"j", RTPICKS, set, RTSTR, L"", RTSTR, L"", RTNONE);
    } else {
      const int status = acedCommand(RTSTR, L"pedit", RTENAME, name, RTSTR, L"y", RTSTR, L"j", RTPICKS, set, RTSTR, L"",
                                     RTSTR, L"", RTNONE);
      if (isLine && status != RTNORM) AfxMessageBox(L"fail", MB_OK);
    }
    acedSSFree(set);
    members.push_back(k);
    table.DropErased(members);
  }
  all.clear();
  return true;
}

bool LinkPolylines(const ads_name ss, double precision) {
  Adesk::Int32 count = 0;
  if (acedSSLength(ss, &count) != RTNORM || count == 0) return true;
  // Nothing is touched unless OSMODE can be set.
  CommandVars vars;
  if (!vars.Set()) return true;

  LinkSet all, lines, arcs, circles;
  for (Adesk::Int32 k = 0; k < count; ++k) {
    // The user's break ends the explode between two entities.
    if (dv::pollBreak()) {
      acedSSFree(ss);
      return false;
    }
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, k, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
    dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
    if (!pl) {
      all.push_back(id);
      continue;
    }
    AcDbVoidPtrArray pieces;
    pl->explode(pieces);
    pl->erase();
    pl.close();
    dv::Opened<AcDbBlockTableRecord> ms;
    const bool open = ms.open(acdbHostApplicationServices()->workingDatabase()->modelSpaceId(),
                                     AcDb::kForWrite) == Acad::eOk;
    for (int p = 0; p < pieces.length(); ++p) {
      auto* piece = static_cast<AcDbEntity*>(pieces[p]);
      AcDbObjectId pieceId;
      if (open && ms->appendAcDbEntity(pieceId, piece) == Acad::eOk) {
        piece->close();
        all.push_back(pieceId);
      } else {
        delete piece;
      }
    }
    if (open) ms.close();
  }
  acedSSFree(ss);

  for (const AcDbObjectId& id : all) {
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) {
      AfxMessageBox(L"Fail To Open Object!", MB_OK);
      return true;
    }
    if (AcDbLine::cast(ent)) lines.push_back(id);
    else if (AcDbArc::cast(ent)) arcs.push_back(id);
    else if (AcDbCircle::cast(ent)) circles.push_back(id);
    ent.close();
  }
  if (!MergeOverlappingLines(lines) || !MergeOverlappingArcs(arcs) || !EraseDuplicateCircles(circles)) return false;
  dv::IdSet inAll(all.begin(), all.end());
  for (const LinkSet* set : {&lines, &circles, &arcs})
    for (const AcDbObjectId& id : *set)
      if (inAll.insert(id)) all.push_back(id);
  lines.clear();
  circles.clear();
  arcs.clear();
  return JoinWithPedit(all);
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
