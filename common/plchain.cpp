#include "plchain.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include "ads/entfuncs.h"
#include "ads/selset.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "geomutil.h"
#include "picks.h"
#include "plseg.h"

namespace {

// The chain-end table files end points by square cells of this side.
constexpr double kEndCell = 1e-3;
// It answers for points within half this of the origin on every axis, and
// is sure of a pick's hit test for curves whose coordinates (and radius)
// stay within it: far beyond it the hit test's rounding could exceed its
// reach.
constexpr double kEndTableReach = 1e7;

bool withinReach(const AcGePoint3d& p, double reach) {
  return std::fabs(p.x) <= reach && std::fabs(p.y) <= reach && std::fabs(p.z) <= reach;
}

// The cells' edges are shifted off the round coordinates drawings are
// full of: an end at a round coordinate then lies inside one cell, not on
// the edge of two (a point within the tolerance of an edge is looked for in
// both cells).
constexpr double kEndCellPhase = 0.381966011250105;
std::int64_t endCellOf(double v) { return static_cast<std::int64_t>(std::floor(v / kEndCell + kEndCellPhase)); }

// A selection set freed when the scope ends.
struct SelectionSet {
  ads_name name = {0, 0};
  ~SelectionSet() { acedSSFree(name); }
};

// Vertex i in world coordinates (the origin for no such vertex), as
// getPointAt gives it, read from the path.
AcGePoint3d vertex(const AcDbPolyline* pl, unsigned i) {
  if (i >= pl->numVerts()) return AcGePoint3d();
  return pl->path().toWorld(pl->path().v[i].pt);
}

// Whether p lies beyond the tolerance from every segment of a polyline in
// the world's plane, told from each segment's box (its ends') grown by an
// arc's reach beyond its chord: a chain step asks that of points mostly
// off the chain, which then need no closest point. The boxes are grown by
// twice the tolerance and by far more than the rounding of a closest point
// at the coordinates' size. inPlane: the polyline lies in the world's plane
// (its normal is the z axis, within the tolerance).
bool surelyOff(const dv::PlinePath& path, const AcGePoint3d& p, bool inPlane) {
  if (path.v.empty() || !inPlane) return false;
  constexpr double kRoundingMargin = 1e-14;  // relative to the coordinates
  const double tol = 2 * AcGeContext::gTol.equalPoint();
  const double px = std::fabs(p.x), py = std::fabs(p.y);
  const std::size_t n = path.v.size();
  const std::size_t segs = n < 2 ? 1 : path.closed ? n : n - 1;  // a lone vertex is its own box
  for (std::size_t i = 0; i < segs; ++i) {
    const AcGePoint2d& a = path.v[i].pt;
    const AcGePoint2d& b = path.v[i + 1 == n ? 0 : i + 1].pt;
    double reach = 0.0;
    const double bulge = std::fabs(path.v[i].bulge);
    if (bulge != 0.0) {
      // An arc of bulge b on a chord c leaves the chord by at most the
      // sagitta (b c / 2) when it is at most half a circle, and stays
      // within twice its radius ((1 + b^2) c / 4b) of the chord's ends
      // otherwise.
      const double c = a.distanceTo(b);
      reach = bulge <= 1.0 ? bulge * c / 2 : (1 + bulge * bulge) * c / (2 * bulge);
      if (!std::isfinite(reach)) return false;
    }
    const double scale = std::max({px, py, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    reach += tol + kRoundingMargin * scale;
    if (p.x >= std::min(a.x, b.x) - reach && p.x <= std::max(a.x, b.x) + reach && p.y >= std::min(a.y, b.y) - reach &&
        p.y <= std::max(a.y, b.y) + reach)
      return false;
  }
  return true;
}

// Whether p lies on a vertex of a polyline in the world's plane, well
// within the tolerance (the closest point then certainly lies within it): a
// chain step asks that of the chain's own ends.
bool onVertex(const dv::PlinePath& path, const AcGePoint3d& p, bool inPlane) {
  if (!inPlane) return false;
  const double near = AcGeContext::gTol.equalPoint() / 2;
  const double dz = p.z - path.elevation;
  return std::any_of(path.v.begin(), path.v.end(), [&](const dv::PathVertex& v) {
    const double dx = p.x - v.pt.x, dy = p.y - v.pt.y;
    return dx * dx + dy * dy + dz * dz <= near * near;
  });
}

bool liesOn(const AcDbPolyline* pl, const AcGePoint3d& p) {
  const bool inPlane = pl->path().normal == AcGeVector3d::kZAxis;
  if (surelyOff(pl->path(), p, inPlane)) return false;
  if (onVertex(pl->path(), p, inPlane)) return true;
  AcGePoint3d closest;
  return pl->getClosestPointTo(p, closest, false) == Acad::eOk && closest.isEqualTo(p);
}

// A piece's point half its chord's length along it (its start where that
// fails), as its curve gives it.
AcGePoint3d halfwayAlong(const AcDbCurve* curve, const AcGePoint3d& s, const AcGePoint3d& e) {
  AcGePoint3d h;
  if (curve->getPointAtDist(s.distanceTo(e) / 2, h) != Acad::eOk) h = s;
  return h;
}

// The same for a line from s to e, without opening it: a line's point at
// a distance d along it is s + (e - s) * (d / length), and s itself for a
// line of no length.
AcGePoint3d halfwayAlongLine(const AcGePoint3d& s, const AcGePoint3d& e) {
  const double length = s.distanceTo(e);
  return length > 0.0 ? s + (e - s) * ((length / 2) / length) : s;
}

// Whether a piece (its ends s and e, s at the chain's end when startsHere)
// is already part of the chain: its ends and its halfway point lie on it.
// The end away from the chain's end, which seldom does, is tested first,
// and the halfway point is asked of halfway (which may open the curve)
// only when both ends lie there; a curve that does not open answers
// nullopt.
template <class Halfway>
std::optional<bool> alreadyOnChain(const AcDbPolyline* pl, const AcGePoint3d& s, const AcGePoint3d& e, bool startsHere,
                                   const Halfway& halfway) {
  if (!liesOn(pl, startsHere ? e : s) || !liesOn(pl, startsHere ? s : e)) return false;
  const std::optional<AcGePoint3d> h = halfway();
  if (!h) return std::nullopt;
  return liesOn(pl, *h);
}

// One step of a run through a candidate polyline, from p towards its far end.
struct RunStep {
  AcGePoint2d to;  // the vertex the step reaches
  double bulge, startWidth, endWidth;
};

// The steps from the candidate's end at p to its far end: forward from
// vertex 0, or backward from the last vertex (bulges negated, widths
// exchanged). Only line and arc segments count.
std::vector<RunStep> runThrough(const AcDbPolyline* cand, bool forward) {
  std::vector<RunStep> steps;
  const int n = static_cast<int>(cand->numVerts());
  for (int k = 0; k + 1 < n; ++k) {
    const unsigned seg = static_cast<unsigned>(forward ? k : n - 2 - k);
    const AcDbPolyline::SegType type = cand->segType(seg);
    if (type != AcDbPolyline::kLine && type != AcDbPolyline::kArc) continue;
    double bulge = 0.0, sw = 0.0, ew = 0.0;
    cand->getBulgeAt(seg, bulge);
    cand->getWidthsAt(seg, sw, ew);
    if (std::fabs(bulge) < 0.0001) bulge = 0.0;
    RunStep step;
    cand->getPointAt(forward ? seg + 1 : seg, step.to);
    step.bulge = forward ? bulge : -bulge;
    step.startWidth = forward ? sw : ew;
    step.endWidth = forward ? ew : sw;
    steps.push_back(step);
  }
  return steps;
}

// Continues the chain through a polyline that starts or ends at p.
bool chainThroughPolyline(AcDbObjectId candId, const AcGePoint3d& p, AcDbPolyline* pl, bool atFront,
                          AcGePoint3d& newEnd) {
  dv::Opened<AcDbPolyline> cand(candId, AcDb::kForRead);
  if (!cand) return false;
  std::vector<RunStep> steps;
  if (cand->numVerts() >= 2) {
    if (vertex(cand, 0).isEqualTo(p)) {
      steps = runThrough(cand, true);
    } else if (vertex(cand, cand->numVerts() - 1).isEqualTo(p)) {
      steps = runThrough(cand, false);
    }
  }
  cand.close();
  if (steps.empty()) return false;
  const std::size_t m = steps.size();
  if (!atFront) {
    const unsigned last = pl->numVerts() - 1;
    pl->setBulgeAt(last, steps[0].bulge);
    pl->setWidthsAt(last, steps[0].startWidth, steps[0].endWidth);
    for (std::size_t k = 1; k < m; ++k) {
      pl->addVertexAt(pl->numVerts(), steps[k - 1].to, steps[k].bulge, steps[k].startWidth, steps[k].endWidth);
    }
    pl->addVertexAt(pl->numVerts(), steps[m - 1].to, 0.0, -1.0, -1.0);
  } else {
    // From the far end back to the vertex next to p, each with the segment
    // that leads from it towards p.
    for (std::size_t k = m; k-- > 0;) {
      const RunStep& s = steps[k];
      pl->addVertexAt(static_cast<unsigned>(m - 1 - k), s.to, -s.bulge, s.endWidth, s.startWidth);
    }
  }
  newEnd.set(steps[m - 1].to.x, steps[m - 1].to.y, 0.0);
  return true;
}

// The pick at p: its entities in order; false when it finds at most one
// (no step).
bool pickAt(const AcGePoint3d& p, std::vector<AcDbObjectId>& ids) {
  SelectionSet ss;
  if (PickEntityAtPoint(p, ss.name, false) <= 1) return false;
  Adesk::Int32 n = 0;
  acedSSLength(ss.name, &n);
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss.name, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) ids.push_back(id);
  }
  return true;
}

}  // namespace

namespace dv {

void ChainedPieces::add(const AcDbObjectId& id) {
  if (set_.insert(id)) ids_.push_back(id);
}

void ChainedPieces::truncate(std::size_t n) {
  while (ids_.size() > n) {
    set_.erase(ids_.back());
    ids_.pop_back();
  }
}

ChainEndTable::ChainEndTable()
    : usable_(picksAnswerableFromTable()), lineClass_(AcDbLine::desc()), arcClass_(AcDbArc::desc()) {}

void ChainEndTable::add(AcDbObjectId id, const AcDbEntity* ent) {
  if (!usable_ || ent == nullptr) return;
  const AcRxClass* cls = ent->isA();
  if (cls == nullptr) return;
  const Filed filedAs = classes_.get(cls, [&](const AcRxClass* c) {
    return c->isDerivedFrom(arcClass_) ? Filed::kArc : c->isDerivedFrom(lineClass_) ? Filed::kLine : Filed::kNot;
  });
  if (filedAs == Filed::kNot) return;
  const AcDbArc* arc = filedAs == Filed::kArc ? static_cast<const AcDbArc*>(ent) : nullptr;
  const AcDbCurve* curve = arc;
  if (curve == nullptr) curve = static_cast<const AcDbLine*>(ent);
  Piece piece{id, AcGePoint3d(), AcGePoint3d(), 0.0, true, cls == lineClass_};
  bool ends = true;
  if (piece.line) {
    // A line itself holds its ends as they are.
    piece.start = static_cast<const AcDbLine*>(ent)->startPoint();
    piece.end = static_cast<const AcDbLine*>(ent)->endPoint();
  } else {
    ends = curve->getStartPoint(piece.start) == Acad::eOk && curve->getEndPoint(piece.end) == Acad::eOk;
  }
  const bool startIn = withinReach(piece.start, kEndTableReach), endIn = withinReach(piece.end, kEndTableReach);
  piece.sure = ends && startIn && endIn;
  if (arc != nullptr) {
    piece.sure = piece.sure && withinReach(arc->center(), kEndTableReach) && arc->radius() <= kEndTableReach;
    piece.bulge = GetArcBulge(arc);
  }
  const auto index = static_cast<std::uint32_t>(pieces_.size());
  pieces_.push_back(piece);
  // An end beyond the reach (or not finite) is never asked about.
  if (startIn) ends_.push_back({endCellOf(piece.start.x), endCellOf(piece.start.y), index, false});
  if (endIn) ends_.push_back({endCellOf(piece.end.x), endCellOf(piece.end.y), index, true});
}

void ChainEndTable::seal() {
  if (ends_.empty()) return;
  // Blocks of about kEndsPerBlock ends where the ends are spread evenly.
  constexpr double kEndsPerBlock = 8.0;
  std::int64_t x0 = ends_[0].ix, x1 = x0, y0 = ends_[0].iy, y1 = y0;
  for (const End& e : ends_) {
    x0 = std::min(x0, e.ix);
    x1 = std::max(x1, e.ix);
    y0 = std::min(y0, e.iy);
    y1 = std::max(y1, e.iy);
  }
  const double span = static_cast<double>(std::max(x1 - x0, y1 - y0)) + 1.0;
  const double side = span / std::sqrt(std::max(1.0, static_cast<double>(ends_.size()) / kEndsPerBlock));
  blockShift_ = 0;
  while (blockShift_ < 62 && std::ldexp(1.0, blockShift_ + 1) <= side) ++blockShift_;
  // Fewer than 2 * sqrt(n / kEndsPerBlock) + 1 blocks a side, by the choice
  // of side.
  bx0_ = x0 >> blockShift_;
  by0_ = y0 >> blockShift_;
  columns_ = (x1 >> blockShift_) - bx0_ + 1;
  rows_ = (y1 >> blockShift_) - by0_ + 1;
  const auto blockOf = [&](const End& e) {
    return static_cast<std::size_t>(((e.ix >> blockShift_) - bx0_) * rows_ + ((e.iy >> blockShift_) - by0_));
  };
  // By block, counting, then each block's by cell, a cell's in database
  // order (the pieces' order).
  const std::size_t blocks = static_cast<std::size_t>(columns_ * rows_);
  first_.assign(blocks + 1, 0);
  for (const End& e : ends_) ++first_[blockOf(e) + 1];
  for (std::size_t b = 0; b < blocks; ++b) first_[b + 1] += first_[b];
  std::vector<End> sorted(ends_.size());
  {
    std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
    for (const End& e : ends_) sorted[next[blockOf(e)]++] = e;
  }
  for (std::size_t b = 0; b < blocks; ++b) {
    std::sort(sorted.begin() + first_[b], sorted.begin() + first_[b + 1], [](const End& a, const End& c) {
      return a.ix != c.ix ? a.ix < c.ix : a.iy != c.iy ? a.iy < c.iy : a.piece < c.piece;
    });
  }
  ends_.swap(sorted);
  // Each cell's ends linked round through the pieces.
  const auto endOf = [&](const End& e) { return e.piece * 2 + (e.atEnd ? 1 : 0); };
  for (std::size_t i = 0, first = 0; i < ends_.size(); ++i) {
    const End& e = ends_[i];
    const bool lastOfCell = i + 1 == ends_.size() || ends_[i + 1].ix != e.ix || ends_[i + 1].iy != e.iy;
    pieces_[e.piece].nextInCell[e.atEnd ? 1 : 0] = endOf(lastOfCell ? ends_[first] : ends_[i + 1]);
    if (lastOfCell) first = i + 1;
  }
}

const ChainEndTable::Piece* ChainEndTable::filed(const AcDbObjectId& id) const {
  // A run's next curve mostly lies a few pieces on (those between were
  // taken into chains); one further away, or before, is not looked for.
  constexpr std::size_t kLookAhead = 64;
  const std::size_t last = std::min(pieces_.size(), nextFiled_ + kLookAhead);
  for (std::size_t i = nextFiled_; i < last; ++i) {
    if (pieces_[i].id != id) continue;
    nextFiled_ = i + 1;
    return &pieces_[i];
  }
  return nullptr;
}

bool ChainEndTable::endsAt(const AcGePoint3d& p, std::vector<const Piece*>& out, const Piece* from,
                           bool atEnd) const {
  if (!picksAnswerableFromTable()) {
    out.clear();
    return false;
  }
  return endsAtInChain(p, out, from, atEnd);
}

bool ChainEndTable::endsAtInChain(const AcGePoint3d& p, std::vector<const Piece*>& out, const Piece* from,
                                  bool atEnd) const {
  out.clear();
  if (!usable_ || ends_.empty() || !withinReach(p, kEndTableReach / 2)) return false;
  const double tol = AcGeContext::gTol.equalPoint();
  const std::int64_t x0 = endCellOf(p.x - tol), x1 = endCellOf(p.x + tol);
  const std::int64_t y0 = endCellOf(p.y - tol), y1 = endCellOf(p.y + tol);
  // The pieces found, by index: a point is seldom the end of more than a
  // few, so they are kept in place and sorted by insertion.
  std::uint32_t found[16];
  std::size_t count = 0;
  // Files a piece with an end in a cell looked at, if it ends at p; false
  // when the pick must answer.
  const auto take = [&](std::uint32_t index) {
    const Piece& piece = pieces_[index];
    if (!piece.start.isEqualTo(p) && !piece.end.isEqualTo(p)) return true;
    if (!piece.sure || count == std::size(found)) return false;  // so many: the pick answers
    std::size_t at = count++;
    for (; at > 0 && found[at - 1] > index; --at) found[at] = found[at - 1];
    found[at] = index;
    return true;
  };
  // A point well inside the cell of the named piece's end: that cell's
  // ends, round from that one.
  const std::uint32_t hint = from != nullptr ? from->nextInCell[atEnd ? 1 : 0] : kNotFiled;
  const AcGePoint3d* hinted = from != nullptr ? (atEnd ? &from->end : &from->start) : nullptr;
  // (Within one cell the cell of p itself is x0, y0: an end at p is there.)
  if (hint != kNotFiled && x0 == x1 && y0 == y1 && (hinted->x == p.x || endCellOf(hinted->x) == x0) &&
      (hinted->y == p.y || endCellOf(hinted->y) == y0)) {
    std::uint32_t at = hint;
    do {
      if (!take(at / 2)) return false;
      at = pieces_[at / 2].nextInCell[at % 2];
    } while (at != hint);
  } else {
    for (std::int64_t ix = x0; ix <= x1; ++ix) {
      for (std::int64_t iy = y0; iy <= y1; ++iy) {
        const std::int64_t bx = (ix >> blockShift_) - bx0_, by = (iy >> blockShift_) - by0_;
        if (bx < 0 || bx >= columns_ || by < 0 || by >= rows_) continue;
        const std::size_t b = static_cast<std::size_t>(bx * rows_ + by);
        const auto last = ends_.begin() + first_[b + 1];
        auto it = std::lower_bound(ends_.begin() + first_[b], last, ix, [&](const End& e, std::int64_t) {
          return e.ix != ix ? e.ix < ix : e.iy < iy;
        });
        for (; it != last && it->ix == ix && it->iy == iy; ++it)
          if (!take(it->piece)) return false;
      }
    }
  }
  for (std::size_t i = 0; i < count; ++i)
    if (i == 0 || found[i] != found[i - 1]) out.push_back(&pieces_[found[i]]);
  return true;
}

namespace {

// Adds a line or arc piece (its ends s and e, its bulge from s to e) that
// starts or ends at p to pl's end at p.
void addPiece(AcDbPolyline* pl, bool atFront, const AcGePoint3d& s, const AcGePoint3d& e, double bulge,
              bool startsHere, bool endsHere, AcGePoint3d& newEnd) {
  const AcGePoint3d far = startsHere ? e : s;
  if (!atFront) {
    pl->setBulgeAt(pl->numVerts() - 1, startsHere ? bulge : -bulge);
    pl->addVertexAt(pl->numVerts(), far.convert2d(), 0.0);
  } else {
    pl->addVertexAt(0, far.convert2d(), endsHere ? bulge : -bulge);
  }
  newEnd = far;
}

// A filed piece and one of its ends: the one a step took in and the end it
// left the chain at, which the next step asks about.
struct FiledEnd {
  const ChainEndTable::Piece* piece = nullptr;
  bool atEnd = false;
};

// The step at p when the table answers for it: the pick's entities there
// are the filed lines and arcs (two or more, in database order), whose
// ends and bulges the table holds, so only a piece whose two ends already
// lie on the chain is opened (for its midpoint).
bool stepThroughFiled(const AcGePoint3d& p, AcDbPolyline* pl, AcGePoint3d& newEnd, ChainedPieces& used,
                      const std::vector<const ChainEndTable::Piece*>& filed, FiledEnd& taken) {
  for (const ChainEndTable::Piece* piece : filed) {
    if (piece->id.isNull() || used.contains(piece->id)) continue;
    const AcGePoint3d& s = piece->start;
    const AcGePoint3d& e = piece->end;
    const bool startsHere = s.isEqualTo(p), endsHere = e.isEqualTo(p);
    const std::optional<bool> onChain = alreadyOnChain(pl, s, e, startsHere, [&]() -> std::optional<AcGePoint3d> {
      if (piece->line) return halfwayAlongLine(s, e);
      dv::Opened<AcDbCurve> curve(piece->id, AcDb::kForRead);
      if (!curve) return std::nullopt;
      return halfwayAlong(curve, s, e);
    });
    if (!onChain) return false;
    if (*onChain) continue;
    const bool atFront = vertex(pl, 0).isEqualTo(p);
    addPiece(pl, atFront, s, e, piece->bulge, startsHere, endsHere, newEnd);
    used.add(piece->id);
    taken = {piece, startsHere};
    return true;
  }
  return false;
}

// chainCurves, told in at the filed piece that ends at p if the step before
// took one; a step that takes a filed piece names it in at for the next.
// checked: the chain found the picks answerable from the table when it
// began (a table that was not is left out: its steps pick).
bool chainStep(const AcGePoint3d& p, AcDbPolyline* pl, AcGePoint3d& newEnd, ChainedPieces& used,
               ChainPieces pieces, const ChainEndTable* table, FiledEnd& at, bool checked = false) {
  const FiledEnd from = at;
  at = {};
  if (pl == nullptr || pl->numVerts() == 0) return false;
  // The pieces at p, in a list kept for the thread's next step: a run
  // takes a step or two for every piece it chains.
  thread_local std::vector<AcDbObjectId> ids;
  thread_local std::vector<const ChainEndTable::Piece*> filed;
  ids.clear();
  if (table != nullptr && pieces == ChainPieces::kCurvesOnly &&
      (checked ? table->endsAtInChain(p, filed, from.piece, from.atEnd) : table->endsAt(p, filed, from.piece, from.atEnd))) {
    // The lines and arcs ending at p are all the step can take. Two or more
    // of them are two entities the pick finds, which lets the step go on
    // (through one not yet taken, if any); with one, only the pick knows
    // whether something else lies there.
    if (filed.size() >= 2) return stepThroughFiled(p, pl, newEnd, used, filed, at);
    const auto open = [&](const ChainEndTable::Piece* piece) { return !piece->id.isNull() && !used.contains(piece->id); };
    if (std::none_of(filed.begin(), filed.end(), open)) return false;
  }
  if (!pickAt(p, ids)) return false;
  const bool atFront = vertex(pl, 0).isEqualTo(p);
  std::vector<AcDbObjectId> candidates;
  for (const AcDbObjectId& id : ids) {
    if (id.isNull() || used.contains(id)) continue;
    AcDbCurve* curve = nullptr;
    dv::Opened<AcDbEntity> opened(id, AcDb::kForRead);
    if (!opened) return false;
    curve = AcDbCurve::cast(opened);
    if (curve == nullptr) {
      opened.close();
      continue;
    }
    AcGePoint3d s, e;
    curve->getStartPoint(s);
    curve->getEndPoint(e);
    const bool startsHere = s.isEqualTo(p), endsHere = e.isEqualTo(p);
    if (*alreadyOnChain(pl, s, e, startsHere, [&] { return std::optional(halfwayAlong(curve, s, e)); })) {
      opened.close();
      continue;
    }
    const AcDbArc* arc = AcDbArc::cast(curve);
    if ((AcDbLine::cast(curve) != nullptr || arc != nullptr) && (startsHere || endsHere)) {
      const double b = arc != nullptr ? GetArcBulge(arc) : 0.0;
      opened.close();
      addPiece(pl, atFront, s, e, b, startsHere, endsHere, newEnd);
      used.add(id);
      return true;
    }
    if (pieces == ChainPieces::kCurvesAndPolylines && AcDbPolyline::cast(curve) != nullptr) candidates.push_back(id);
    opened.close();
  }
  for (const AcDbObjectId& cand : candidates) {
    if (chainThroughPolyline(cand, p, pl, atFront, newEnd)) {
      used.add(cand);
      return true;
    }
  }
  return false;
}

}  // namespace

bool chainCurves(const AcGePoint3d& p, AcDbPolyline* pl, AcGePoint3d& newEnd, ChainedPieces& used,
                 ChainPieces pieces, const ChainEndTable* table) {
  FiledEnd at;
  return chainStep(p, pl, newEnd, used, pieces, table, at);
}

bool chainPickedCurves(AcDbObjectId id, AcDbPolyline*& out, ChainedPieces& used, ChainPieces pieces,
                       const ChainEndTable* table) {
  out = nullptr;
  if (used.contains(id)) return false;
  // A filed line or arc is read from the table (it stays as filed while
  // the table is used); anything else is opened.
  const ChainEndTable::Piece* first = table != nullptr ? table->filed(id) : nullptr;
  AcGePoint3d start, end;
  double bulge = 0.0;
  if (first != nullptr) {
    start = first->start;
    end = first->end;
    bulge = first->bulge;
  } else {
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) return false;
    const AcDbLine* line = AcDbLine::cast(ent);
    const AcDbArc* arc = AcDbArc::cast(ent);
    if (line == nullptr && arc == nullptr) {
      ent.close();
      return false;
    }
    AcDbCurve::cast(ent)->getStartPoint(start);
    AcDbCurve::cast(ent)->getEndPoint(end);
    bulge = arc != nullptr ? GetArcBulge(arc) : 0.0;
    ent.close();
  }

  auto pl = std::make_unique<AcDbPolyline>();
  pl->addVertexAt(0, start.convert2d(), bulge);
  pl->addVertexAt(1, end.convert2d(), 0.0);
  // The chain's pieces go into used as they are taken, and out again when
  // the chain comes to nothing.
  const std::size_t before = used.size();
  used.add(id);
  // A chain that came round to its start stops there at the very point the
  // walk from its start would begin: that step, asked again of the same
  // chain and pieces, would fail again.
  // The table answers for the whole chain or for none of its steps.
  if (table != nullptr && !picksAnswerableFromTable()) table = nullptr;
  AcGePoint3d at = end, next;
  FiledEnd from{first, true};
  while (chainStep(at, pl.get(), next, used, pieces, table, from, true)) at = next;
  if (!(at.x == start.x && at.y == start.y && at.z == start.z)) {
    at = start;
    from = {first, false};
    while (chainStep(at, pl.get(), next, used, pieces, table, from, true)) at = next;
  }
  if (pl->numVerts() < 3) {
    used.truncate(before);
    return false;
  }
  out = pl.release();
  return true;
}

}  // namespace dv
