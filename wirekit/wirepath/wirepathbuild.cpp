#include "wirepathbuild.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "commonrules.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "mfc/afxmsgbox.h"
#include "wirexdata.h"

namespace {

// The contour's vertices and bulges, read once.
struct Contour {
  std::vector<AcGePoint3d> pts;
  std::vector<double> bulges;

  explicit Contour(const AcDbPolyline* pl) {
    const unsigned n = pl->numVerts();
    for (unsigned i = 0; i < n; ++i) {
      AcGePoint3d p;
      double b = 0.0;
      pl->getPointAt(i, p);
      pl->getBulgeAt(i, b);
      pts.push_back(p);
      bulges.push_back(b);
    }
  }
  int size() const { return static_cast<int>(pts.size()); }
  int wrap(int i) const { return ((i % size()) + size()) % size(); }
  const AcGePoint3d& P(int i) const { return pts[static_cast<unsigned>(wrap(i))]; }
  double b(int i) const { return bulges[static_cast<unsigned>(wrap(i))]; }
};

// The smallest distance from `from` to a point where the line a-b meets
// the contour; false when they do not meet.
bool nearestCrossing(const AcDbCurve* contour, const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& from,
                     double& dist) {
  AcDbLine probe(a, b);
  AcGePoint3dArray points;
  if (contour->intersectWith(&probe, AcDb::kOnBothOperands, points) != Acad::eOk || points.isEmpty()) return false;
  dist = GetDist3d(from, points[0]);
  for (int i = 1; i < points.length(); ++i) dist = std::min(dist, GetDist3d(from, points[i]));
  return true;
}

// The corner start's first vertex: the start point, with trimText "Y"
// pulled to at most the lead length from the vertex and then back to half
// the distance at which its line meets the contour.
AcGePoint3d cornerStartPoint(const AcDbPolyline* contour, const AcGePoint3d& vertex, const AcGePoint3d& A,
                             double leadLength, bool trim) {
  if (!trim) return A;
  const double psi = GetAngle(vertex, A);
  double lambda = GetDist3d(A, vertex);
  AcGePoint3d start = A;
  if (leadLength < lambda) {
    start = GetPolarPoint(vertex, psi, leadLength);
    lambda = leadLength;
  }
  double d = 0.0;
  if (nearestCrossing(contour, GetPolarPoint(vertex, psi, 0.1), GetPolarPoint(vertex, psi, 2.0 * lambda), vertex, d))
    start = GetPolarPoint(vertex, psi, d / 2.0);
  return start;
}

// The two adjustments of a computed lead-in: back to half the distance at
// which its line meets the contour again, then shorter until it is clear.
void adjustLeadIn(const AcDbPolyline* contour, stLeadInResult& res) {
  const AcGePoint3d T = res.cutPoint;
  AcGePoint3d& start = res.lead[0].pt;

  const double psi = GetAngle(T, start);
  const double lambda = GetDist3d(start, T);
  double d = 0.0;
  if (nearestCrossing(contour, GetPolarPoint(T, psi, 0.05), GetPolarPoint(T, psi, 2.0 * lambda), T, d) &&
      d < 2.0 * lambda)
    start = GetPolarPoint(T, psi, d / 2.0);

  double lengths[] = {GetDist3d(res.seg.start, res.seg.end) / 2.0, 1.0, 0.75, 0.5};
  std::sort(std::begin(lengths), std::end(lengths), std::greater<double>());
  for (double len : lengths) {
    if (IsLeadInClear(contour, start, T)) break;
    if (len < GetDist3d(start, T)) start = GetPolarPoint(T, GetAngle(T, start), len);
  }
}

// The path's vertices after its lead-in: the contour from T's segment
// round to the point Q where the path closes.
void appendContour(const Contour& c, const stLeadInResult& res, bool sameDir, std::vector<stBulgePoint>& path) {
  const int n = c.size();
  const int k = res.seg.index;
  const bool fourPoints = res.lead.size() == 4;
  const AcGePoint3d Q = fourPoints ? res.lead[3].pt : res.lead[1].pt;
  const bool arc = res.seg.kind == 2;
  const double bk = c.b(k);
  const bool ccw = bk > 0.0;
  const double segSweep = 4.0 * std::atan(std::fabs(bk));
  auto pieceBulge = [&](const AcGePoint3d& from, bool travelCcw) {
    if (!arc || from.isEqualTo(Q)) return 0.0;
    const AcGePoint3d& centre = res.seg.center;
    double sweep = travelCcw ? GetAngle(centre, Q) - GetAngle(centre, from)
                             : GetAngle(centre, from) - GetAngle(centre, Q);
    while (sweep < 0.0001) sweep += kTwoPi;
    // A piece sweeps no more than its segment.
    if (sweep > segSweep + 1e-6) sweep = std::max(0.0, sweep - kTwoPi);
    const double b = std::tan(sweep / 4.0);
    return travelCcw ? b : -b;
  };
  if (sameDir) {
    for (int m = 1; m <= n - 1; ++m) path.push_back({c.P(k + m), c.b(k + m)});
    path.push_back({c.P(k), pieceBulge(c.P(k), ccw)});
  } else {
    for (int m = 0; m <= n - 2; ++m) path.push_back({c.P(k - m), -c.b(k - m - 1)});
    path.push_back({c.P(k + 1), pieceBulge(c.P(k + 1), !ccw)});
  }
}

bool allFinite(const std::vector<stBulgePoint>& path) {
  return std::all_of(path.begin(), path.end(), [](const stBulgePoint& v) {
    return std::isfinite(v.pt.x) && std::isfinite(v.pt.y) && std::isfinite(v.pt.z) && std::isfinite(v.bulge);
  });
}

bool finitePoint(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

namespace dv {

int cutDirection(double direction) { return direction == 0.0 ? 0 : 1; }

bool planWireLeadIn(const AcDbPolyline* contour, const stWirePathParam& param, int contourDir, WireLeadIn& out) {
  const int startHole = param.startHole;
  const double holeDepth = startHole == 0 ? 0.0 : param.holeDepth;
  const double holeWidth = startHole == 0 ? 0.0 : param.holeWidth;
  const AcGePoint3d B = param.cutInPoint;
  AcGePoint3d A = param.startPoint;
  if (!finitePoint(A) || !finitePoint(B) || !std::isfinite(param.leadLength)) return false;

  // Corner test.
  const double limit = startHole == 1 ? holeWidth / 2.0 : startHole == 0 ? 0.05 : -1.0;
  const Contour c(contour);
  for (int i = 0; i < c.size(); ++i) {
    if (!(GetDist3d(c.P(i), B) < limit)) continue;
    if (A.isEqualTo(B)) {
      AfxMessageBox(L"Can't calculate start cut angle", MB_OK);
      return false;
    }
    out.corner = true;
    out.cornerIndex = i;
    out.cornerStart = cornerStartPoint(contour, c.P(i), A, param.leadLength, isOption(param.trimLeadIn, L"Y"));
    out.holeDepth = 0.0;
    return true;
  }

  const int cutDir = cutDirection(param.direction);
  stLeadInResult& res = out.lead;
  CString radiusLimit = param.radiusLimit;
  if (!CalcLineLeadIn(contour, A, B, startHole, contourDir, cutDir, param.side, param.ratioCutIn, param.trimLeadIn,
                      param.leadLength, holeWidth, holeDepth, param.cutInRatio, res) &&
      !CalcArcLeadIn(contour, A, B, startHole, contourDir, cutDir, param.side, param.ratioCutIn, param.trimLeadIn,
                     param.leadLength, holeWidth, holeDepth, param.cutInRatio, res, radiusLimit))
    return false;
  if (res.lead.size() < 2) return false;
  if (isOption(param.trimLeadIn, L"Y") || param.startPoint.isEqualTo(B)) adjustLeadIn(contour, res);
  // Without a notch the path has no start hole to record.
  out.holeDepth = res.lead.size() == 4 ? holeDepth : 0.0;
  return true;
}

}  // namespace dv

bool IsLeadInClear(const AcDbCurve* contour, const AcGePoint3d& p, const AcGePoint3d& q) {
  const double radius = 2.0 * GetDist3d(p, q) / 3.0;
  if (!(radius > 0.0)) return false;
  AcDbCircle probe(p, AcGeVector3d::kZAxis, radius);
  AcGePoint3dArray points;
  if (contour->intersectWith(&probe, AcDb::kOnBothOperands, points) != Acad::eOk) return false;
  return points.isEmpty();
}

void MakeWirePath(AcDbObjectId sourceId, const stWirePathParam* param, AcDbObjectId* pathId) {
  if (param == nullptr) return;
  dv::Opened<AcDbPolyline> contour(sourceId, AcDb::kForRead);
  if (!contour) return;
  // The contour stays open for read while the path is worked out.

  if (!contour->isClosed() || contour->numVerts() < 2) return;
  const int contourDir = wirekit::Forms::GetPlineDirection(contour);
  if (contourDir < 0) return;

  dv::WireLeadIn plan;
  if (!dv::planWireLeadIn(contour, *param, contourDir, plan)) return;

  const Contour c(contour);
  const int n = c.size();
  const bool sameDir = dv::cutDirection(param->direction) == contourDir;
  std::vector<stBulgePoint> path;
  if (plan.corner) {
    const int i = plan.cornerIndex;
    path.push_back({plan.cornerStart, 0.0});
    for (int m = 0; m <= n - 1; ++m) {
      if (sameDir) path.push_back({c.P(i + m), c.b(i + m)});
      else path.push_back({c.P(i - m), -c.b(i - m - 1)});
    }
    path.push_back({c.P(i), 0.0});
  } else {
    const stLeadInResult& res = plan.lead;
    path.push_back(res.lead[0]);
    path.push_back(res.lead[1]);
    if (res.lead.size() == 4) path.push_back(res.lead[2]);
    appendContour(c, res, sameDir, path);
    if (res.lead.size() == 4) path.push_back(res.lead[3]);
    path.push_back({res.lead[1].pt, 0.0});
  }
  if (path.empty() || !allFinite(path)) return;
  contour.close();

  auto* pl = new AcDbPolyline(static_cast<unsigned>(path.size()));
  for (unsigned i = 0; i < path.size(); ++i) pl->addVertexAt(i, AcGePoint2d(path[i].pt.x, path[i].pt.y), path[i].bulge);
  pl->setLayer(param->layer);  // an unknown layer leaves the path on the default one
  const AcDbObjectId id = AppendToModelSpace(pl);
  if (pathId != nullptr) *pathId = id;
  if (id.isNull()) {
    delete pl;
    return;
  }

  WriteWirDir(id, param->direction, 0.0);
  if (param->startHole != 0) WriteWirOil(id, WirDirText(param->direction), plan.holeDepth);

  CString erase = param->eraseSource;
  erase.MakeUpper();
  if (erase == L"YES" || erase == L"Y") {
    dv::Opened<AcDbEntity> source;
    if (source.open(sourceId, AcDb::kForWrite) == Acad::eOk) {
      source->erase();
      source.close();
    }
  }
}
