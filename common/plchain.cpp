#include "plchain.h"

#include <algorithm>
#include <cmath>
#include <memory>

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

std::uint64_t endCellKey(std::int64_t ix, std::int64_t iy) {
  // Cells that share a key are told apart by the points' own test.
  const auto mix = [](std::uint64_t v) {
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return v;
  };
  return mix(static_cast<std::uint64_t>(ix)) ^ (mix(static_cast<std::uint64_t>(iy)) * 0x9e3779b97f4a7c15ULL);
}

std::int64_t endCellOf(double v) { return static_cast<std::int64_t>(std::floor(v / kEndCell)); }

// A selection set freed when the scope ends.
struct SelectionSet {
  ads_name name = {0, 0};
  ~SelectionSet() { acedSSFree(name); }
};

AcGePoint3d vertex(const AcDbPolyline* pl, unsigned i) {
  AcGePoint3d p;
  pl->getPointAt(i, p);
  return p;
}

bool liesOn(const AcDbPolyline* pl, const AcGePoint3d& p) {
  AcGePoint3d closest;
  return pl->getClosestPointTo(p, closest, false) == Acad::eOk && closest.isEqualTo(p);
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

void ChainedPieces::truncate(std::size_t n) {
  while (ids_.size() > n) {
    taken_.erase(ids_.back());
    ids_.pop_back();
  }
}

ChainEndTable::ChainEndTable() {
  usable_ = picksAnswerableFromTable();
  if (!usable_) return;
  forEachPickableInModelSpace({AcDbLine::desc(), AcDbArc::desc()}, [&](AcDbObjectId id, const AcDbEntity* ent) {
    const auto* curve = AcDbCurve::cast(ent);
    Piece piece{id, AcGePoint3d(), AcGePoint3d(), true};
    const bool ends = curve->getStartPoint(piece.start) == Acad::eOk && curve->getEndPoint(piece.end) == Acad::eOk;
    piece.sure = ends && withinReach(piece.start, kEndTableReach) && withinReach(piece.end, kEndTableReach);
    if (const auto* arc = AcDbArc::cast(ent)) {
      piece.sure = piece.sure && withinReach(arc->center(), kEndTableReach) && arc->radius() <= kEndTableReach;
    }
    const auto index = static_cast<std::uint32_t>(pieces_.size());
    pieces_.push_back(piece);
    for (const AcGePoint3d& at : {piece.start, piece.end}) {
      // An end beyond the reach (or not finite) is never asked about.
      if (withinReach(at, kEndTableReach)) ends_.push_back({endCellKey(endCellOf(at.x), endCellOf(at.y)), index});
    }
  });
  std::sort(ends_.begin(), ends_.end(),
            [](const End& a, const End& b) { return a.cell != b.cell ? a.cell < b.cell : a.piece < b.piece; });
}

bool ChainEndTable::endsAt(const AcGePoint3d& p, std::vector<AcDbObjectId>& out) const {
  out.clear();
  if (!usable_ || !picksAnswerableFromTable() || !withinReach(p, kEndTableReach / 2)) return false;
  const double tol = AcGeContext::gTol.equalPoint();
  std::vector<std::uint32_t> found;
  for (std::int64_t ix = endCellOf(p.x - tol); ix <= endCellOf(p.x + tol); ++ix) {
    for (std::int64_t iy = endCellOf(p.y - tol); iy <= endCellOf(p.y + tol); ++iy) {
      const std::uint64_t key = endCellKey(ix, iy);
      auto it = std::lower_bound(ends_.begin(), ends_.end(), key, [](const End& e, std::uint64_t k) { return e.cell < k; });
      for (; it != ends_.end() && it->cell == key; ++it) {
        const Piece& piece = pieces_[it->piece];
        if (!piece.start.isEqualTo(p) && !piece.end.isEqualTo(p)) continue;
        if (!piece.sure) return false;
        found.push_back(it->piece);
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (std::uint32_t k : found) out.push_back(pieces_[k].id);
  return true;
}

bool chainCurves(const AcGePoint3d& p, AcDbPolyline* pl, AcGePoint3d& newEnd, ChainedPieces& used,
                 ChainPieces pieces, const ChainEndTable* table) {
  if (pl == nullptr || pl->numVerts() == 0) return false;
  std::vector<AcDbObjectId> ids;
  bool answered = false;
  if (table != nullptr && pieces == ChainPieces::kCurvesOnly && table->endsAt(p, ids)) {
    // The lines and arcs ending at p are all the step can take. Two or more
    // of them are two entities the pick finds, which lets the step go on;
    // with one, only the pick knows whether something else lies there.
    if (std::none_of(ids.begin(), ids.end(), [&](const AcDbObjectId& id) { return !id.isNull() && !used.contains(id); }))
      return false;
    answered = ids.size() >= 2;
  }
  if (!answered) {
    ids.clear();
    if (!pickAt(p, ids)) return false;
  }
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
    AcGePoint3d s, e, h;
    curve->getStartPoint(s);
    curve->getEndPoint(e);
    if (curve->getPointAtDist(s.distanceTo(e) / 2, h) != Acad::eOk) h = s;
    if (liesOn(pl, s) && liesOn(pl, e) && liesOn(pl, h)) {
      opened.close();  // already part of the chain
      continue;
    }
    const bool startsHere = s.isEqualTo(p), endsHere = e.isEqualTo(p);
    const AcDbArc* arc = AcDbArc::cast(curve);
    if ((AcDbLine::cast(curve) != nullptr || arc != nullptr) && (startsHere || endsHere)) {
      const AcGePoint3d far = startsHere ? e : s;
      const double b = arc != nullptr ? GetArcBulge(arc) : 0.0;
      opened.close();
      if (!atFront) {
        pl->setBulgeAt(pl->numVerts() - 1, startsHere ? b : -b);
        pl->addVertexAt(pl->numVerts(), far.convert2d(), 0.0);
      } else {
        pl->addVertexAt(0, far.convert2d(), endsHere ? b : -b);
      }
      used.add(id);
      newEnd = far;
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

bool chainPickedCurves(AcDbObjectId id, AcDbPolyline*& out, ChainedPieces& used, ChainPieces pieces,
                       const ChainEndTable* table) {
  out = nullptr;
  if (used.contains(id)) return false;
  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return false;
  const AcDbLine* line = AcDbLine::cast(ent);
  const AcDbArc* arc = AcDbArc::cast(ent);
  if (line == nullptr && arc == nullptr) {
    ent.close();
    return false;
  }
  AcGePoint3d start, end;
  AcDbCurve::cast(ent)->getStartPoint(start);
  AcDbCurve::cast(ent)->getEndPoint(end);
  const double bulge = arc != nullptr ? GetArcBulge(arc) : 0.0;
  ent.close();

  auto pl = std::make_unique<AcDbPolyline>();
  pl->addVertexAt(0, start.convert2d(), bulge);
  pl->addVertexAt(1, end.convert2d(), 0.0);
  // The chain's pieces go into used as they are taken, and out again when
  // the chain comes to nothing.
  const std::size_t before = used.size();
  used.add(id);
  for (const AcGePoint3d& from : {end, start}) {
    AcGePoint3d at = from, next;
    while (chainCurves(at, pl.get(), next, used, pieces, table)) at = next;
  }
  if (pl->numVerts() < 3) {
    used.truncate(before);
    return false;
  }
  out = pl.release();
  return true;
}

}  // namespace dv
