#include "startreloc.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "commonrules.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "geomutil.h"
#include "ge/gearc2d.h"
#include "ge/gelinear2d.h"
#include "pledit.h"
#include "plseg.h"
#include "tangent.h"

namespace {

constexpr double kLenTol = 0.0001;        // slack of the distance and length limits
constexpr double kCornerTurn = 0.1;       // lines whose directions differ more meet at a corner
constexpr double kMinCorridor = 1.5;      // the corridor is at least this wide
constexpr double kCornerCorridor = 1.5;   // corridor stop before a corner, in widths
constexpr double kSegmentCorridor = 0.5;  // ... before a point on a segment
constexpr int kTrialSteps = 20;           // twentieths of a line's usable length

AcGePoint3d p3(const AcGePoint2d& p) { return dv::onXY(p); }

// The points where the line from a to b meets the polyline.
int meetCount(const AcDbPolyline* pl, const AcGePoint2d& a, const AcGePoint2d& b, AcGePoint3dArray& pts) {
  AcDbLine line(p3(a), p3(b));
  pts.setLogicalLength(0);
  if (pl->intersectWith(&line, AcDb::kOnBothOperands, pts) != Acad::eOk) return -1;
  return pts.length();
}

// The line from S meets C once, at T itself when atT.
bool reachesOnce(const AcDbPolyline* C, const AcGePoint2d& S, const AcGePoint2d& T, bool atT) {
  AcGePoint3dArray pts;
  if (meetCount(C, S, T, pts) != 1) return false;
  return !atT || pts[0].convert2d().isEqualTo(T, AcGeContext::gTol);
}

double segDirection(const AcDbPolyline* pl, int i) {
  AcGeLineSeg2d seg;
  pl->getLineSegAt(static_cast<unsigned>(i), seg);
  return wirekit::Forms::GetAngle2d(seg.startPoint(), seg.endPoint());
}

}  // namespace

bool IsLeadInCorridorClear(const AcDbPolyline* contour, AcGePoint2d S, AcGePoint2d V, double w, double f) {
  const double a = wirekit::Forms::GetAngle2d(S, V);
  const AcGePoint2d V2 = GetPolarPoint2d(V, a, -(w * f));
  double p = a + kHalfPi;
  if (p > kTwoPi + 0.0001) p -= kTwoPi;
  AcGePoint3dArray pts;
  if (meetCount(contour, GetPolarPoint2d(S, p, w / 2.0), GetPolarPoint2d(V2, p, w / 2.0), pts) != 0) return false;
  return meetCount(contour, GetPolarPoint2d(S, p, -w / 2.0), GetPolarPoint2d(V2, p, -w / 2.0), pts) == 0;
}

bool IsCornerStartCandidate(const AcGePoint2d* S, const stStartPathParam* param, const AcDbPolyline* C, int i,
                            AcGePoint2d* point) {
  AcGePoint2d V;
  if (C->getPointAt(static_cast<unsigned>(i), V) != Acad::eOk) return false;
  const int n = static_cast<int>(C->numVerts());
  stPlineSegInfo before, after;
  if (!GetSegInfoAt(C, i == 0 ? n - 1 : i - 1, before) || !GetSegInfoAt(C, i, after)) return false;
  if (before.length < param->minSegment - kLenTol || after.length < param->minSegment - kLenTol) return false;
  if (S->distanceTo(V) > param->maxDistance + kLenTol) return false;
  if (!reachesOnce(C, *S, V, false)) return false;
  if (!IsLeadInCorridorClear(C, *S, V, std::max(param->minSegment, kMinCorridor), kCornerCorridor)) return false;
  *point = V;
  return true;
}

bool FindSegmentStartCandidate(const AcGePoint2d* S, const stStartPathParam* param, const AcDbPolyline* C, int i,
                               AcGePoint2d* point) {
  const double width = std::max(param->minSegment, kMinCorridor);
  const auto type = C->segType(static_cast<unsigned>(i));
  if (type == AcDbPolyline::kLine) {
    AcGeLineSeg2d seg;
    C->getLineSegAt(static_cast<unsigned>(i), seg);
    const AcGePoint2d A0 = seg.startPoint(), A1 = seg.endPoint();
    const double len = A0.distanceTo(A1);
    if (len < 2.0 * param->minSegment - kLenTol) return false;
    const AcGeVector2d u = (A1 - A0).normal();
    auto passes = [&](const AcGePoint2d& T) {
      return S->distanceTo(T) <= param->maxDistance + kLenTol && T.distanceTo(A0) >= param->minSegment - kLenTol &&
             T.distanceTo(A1) >= param->minSegment - kLenTol &&
             IsLeadInCorridorClear(C, *S, T, width, kSegmentCorridor);
    };
    const AcGePoint2d F = seg.closestPointTo(*S);
    if (reachesOnce(C, *S, F, false) && passes(F)) {
      *point = F;
      return true;
    }
    const AcGePoint2d M = A0 + (A1 - A0) * 0.5;
    if (reachesOnce(C, *S, M, true) && passes(M)) {
      *point = M;
      return true;
    }
    const AcGePoint2d B0 = A0 + u * param->minSegment, B1 = A1 - u * param->minSegment;
    const AcGeVector2d d = (B1 - B0) / static_cast<double>(kTrialSteps);
    for (int j = 0; j < kTrialSteps; ++j) {
      const int c = (j % 2 == 0 ? 1 : -1) * (j / 2 + 1);
      const AcGePoint2d T = M - d * static_cast<double>(c);
      if (reachesOnce(C, *S, T, true) && passes(T)) {
        *point = T;
        return true;
      }
    }
    return false;
  }
  if (type == AcDbPolyline::kArc) {
    AcGeCircArc2d arc;
    C->getArcSegAt(static_cast<unsigned>(i), arc);
    const double r = arc.radius();
    if (r < param->minEntryArc - kLenTol) return false;
    const AcGePoint2d M = GetArcSideTestPoint(arc, 0.0).convert2d();
    if (r * 4.0 * std::atan(std::fabs(GetArc2dBulge(arc))) < 2.0 * param->minSegment - kLenTol) return false;
    if (S->distanceTo(M) > param->maxDistance + kLenTol) return false;
    if (!reachesOnce(C, *S, M, true)) return false;
    if (!IsLeadInCorridorClear(C, *S, M, width, kSegmentCorridor)) return false;
    *point = M;
    return true;
  }
  return false;
}

void RelocatePathEntry(AcDbObjectId pathId, const stStartPathParam* param) {
  MergePlineSegments(pathId);
  dv::Opened<AcDbPolyline> pl(pathId, AcDb::kForRead);
  if (!pl) return;
  if (pl->numVerts() < 3) {
    pl.close();
    return;
  }
  AcGePoint2d v1, last;
  pl->getPointAt(1, v1);
  pl->getPointAt(pl->numVerts() - 1, last);
  if (!v1.isEqualTo(last, AcGeContext::gTol)) {
    pl.close();
    return;
  }
  AcRxObject* copy = pl->clone();
  pl.close();
  if (copy == nullptr || !copy->isA()->isDerivedFrom(AcDbPolyline::desc())) {
    delete copy;
    return;
  }
  std::unique_ptr<AcDbPolyline> C(static_cast<AcDbPolyline*>(copy));
  AcGePoint2d S, P1;
  C->getPointAt(0, S);
  C->removeVertexAt(0);
  C->getPointAt(0, P1);
  const int n = static_cast<int>(C->numVerts());

  const auto t0 = C->segType(0), tLast = C->segType(static_cast<unsigned>(n - 2));
  bool corner = t0 != tLast;
  if (!corner && t0 == AcDbPolyline::kLine) {
    corner = std::fabs(segDirection(C.get(), 0) - segDirection(C.get(), n - 2)) > kCornerTurn;
  } else if (!corner && t0 == AcDbPolyline::kArc) {
    AcGeCircArc2d a, b;
    C->getArcSegAt(0, a);
    C->getArcSegAt(static_cast<unsigned>(n - 2), b);
    corner = !a.center().isEqualTo(b.center(), AcGeContext::gTol);
  }
  const int first = 1, lastIndex = corner ? n - 2 : n - 3;

  // The candidates of the range in index order (each test is
  // deterministic, so the cycle below can be taken by its length).
  std::vector<stStartCandidate> candidates;
  for (int i = first; i <= lastIndex; ++i) {
    stStartCandidate c;
    c.index = i;
    const bool ok = corner ? IsCornerStartCandidate(&S, param, C.get(), i, &c.point)
                           : FindSegmentStartCandidate(&S, param, C.get(), i, &c.point);
    if (ok) candidates.push_back(c);
  }
  if (candidates.empty()) return;

  const stStartCandidate* chosen = nullptr;
  if (param->relocateMode == 1.0) {
    const double j = std::trunc(param->relocateCount);
    if (std::fmod(std::fabs(j), 2.0) != 1.0) return;
    std::stable_sort(candidates.begin(), candidates.end(), [&](const stStartCandidate& a, const stStartCandidate& b) {
      return wirekit::Forms::GetIncludedAngle(P1.x, P1.y, S.x, S.y, a.point.x, a.point.y) >
             wirekit::Forms::GetIncludedAngle(P1.x, P1.y, S.x, S.y, b.point.x, b.point.y);
    });
    chosen = &candidates.front();
  } else {
    if (!(param->relocateCount >= 1.0)) return;
    // relocateCount steps through the cycle: the candidates, then the
    // current entry.
    const double cycle = static_cast<double>(candidates.size() + 1);
    const auto place = static_cast<std::size_t>(std::fmod(std::floor(param->relocateCount) - 1.0, cycle));
    if (place >= candidates.size()) return;
    chosen = &candidates[place];
  }

  if (pl.open(pathId, AcDb::kForWrite) != Acad::eOk) return;
  const int k = chosen->index;
  auto bulgeOf = [&](int v) {
    double b = 0.0;
    C->getBulgeAt(static_cast<unsigned>(v), b);
    return b;
  };
  auto pointOf = [&](int v) {
    AcGePoint2d p;
    C->getPointAt(static_cast<unsigned>(v), p);
    return p;
  };
  unsigned at = 1;
  auto put = [&](const AcGePoint2d& p, double b) {
    if (at < pl->numVerts()) {
      pl->setPointAt(at, p);
      pl->setBulgeAt(at, b);
    } else {
      pl->addVertexAt(at, p, b, -1, -1);
    }
    ++at;
  };
  if (corner) {
    for (int v = k; v <= n - 2; ++v) put(pointOf(v), bulgeOf(v));
    for (int v = 0; v <= k; ++v) put(pointOf(v), bulgeOf(v));
  } else {
    const AcGePoint2d Q = chosen->point;
    double b1 = 0.0, b2 = 0.0;
    if (C->segType(static_cast<unsigned>(k)) == AcDbPolyline::kArc) {
      AcGeCircArc2d arc;
      C->getArcSegAt(static_cast<unsigned>(k), arc);
      b1 = GetPartialArcBulge(arc, Q.x, Q.y, false);
      b2 = GetPartialArcBulge(arc, Q.x, Q.y, true);
    }
    put(Q, b1);
    for (int v = k + 1; v <= n - 2; ++v) put(pointOf(v), bulgeOf(v));
    for (int v = 0; v <= k; ++v) put(pointOf(v), v == k ? b2 : bulgeOf(v));
    put(Q, 0.0);
  }
  pl.close();
  MergePlineSegments(pathId);
}
