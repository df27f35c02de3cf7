#include "plchain.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ads/entfuncs.h"
#include "ads/selset.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "geomutil.h"
#include "plseg.h"

namespace {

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

}  // namespace

namespace dv {

void ChainedPieces::truncate(std::size_t n) {
  while (ids_.size() > n) {
    taken_.erase(ids_.back());
    ids_.pop_back();
  }
}

bool chainCurves(const AcGePoint3d& p, AcDbPolyline* pl, AcGePoint3d& newEnd, ChainedPieces& used,
                 ChainPieces pieces) {
  if (pl == nullptr || pl->numVerts() == 0) return false;
  SelectionSet ss;
  if (PickEntityAtPoint(p, ss.name, false) <= 1) return false;
  const bool atFront = vertex(pl, 0).isEqualTo(p);
  Adesk::Int32 n = 0;
  acedSSLength(ss.name, &n);
  std::vector<AcDbObjectId> candidates;
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss.name, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk || id.isNull() ||
        used.contains(id)) {
      continue;
    }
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

bool chainPickedCurves(AcDbObjectId id, AcDbPolyline*& out, ChainedPieces& used, ChainPieces pieces) {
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
    while (chainCurves(at, pl.get(), next, used, pieces)) at = next;
  }
  if (pl->numVerts() < 3) {
    used.truncate(before);
    return false;
  }
  out = pl.release();
  return true;
}

}  // namespace dv
