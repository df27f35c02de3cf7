#include "holecount.h"

#include <memory>
#include <vector>

#include "ads/ads.h"
#include "base/rblist.h"
#include "autoparam.h"
#include "db/dbopened.h"
#include "entry/lispargs.h"
#include "commonrules.h"
#include "db/dbents.h"
#include "geomutil.h"
#include "workers.h"

namespace {

// The outline a polyline is measured by: a wire path without its lead-in
// (vertex 0) and repeated end, closed; any other polyline as it is.
std::unique_ptr<AcDbPolyline> pathContour(const AcDbPolyline* pl) {
  const unsigned n = pl->numVerts();
  AcGePoint3d second, last;
  pl->getPointAt(1, second);
  pl->getPointAt(n - 1, last);
  if (pl->isClosed() || !second.isEqualTo(last)) return nullptr;
  auto contour = std::make_unique<AcDbPolyline>();
  for (unsigned i = 1; i + 1 < n; ++i) {
    AcGePoint2d p;
    double b = 0.0;
    pl->getPointAt(i, p);
    pl->getBulgeAt(i, b);
    contour->addVertexAt(i - 1, p, b);
  }
  contour->setClosed(true);
  return contour;
}

bool meetsNothing(const AcDbPolyline* pline, const AcGePoint3d& centre, double radius) {
  const AcDbCircle trial(centre, AcGeVector3d::kZAxis, radius);
  AcGePoint3dArray points;
  pline->intersectWith(&trial, AcDb::kOnBothOperands, points);
  return points.isEmpty();
}

// The diameters of argument 2: (RTLB, texts..., RTLE), each text read as a
// real (one that reads as no finite number is refused).
bool readDiameters(dv::entry::ArgCursor& a, std::vector<double>& out) {
  if (!a.listStart()) return false;
  while (!a.listEnd()) {
    double d = 0.0;
    if (!a.is(RTSTR) || !a.number(d, dv::entry::TextNumber::real)) return false;
    out.push_back(d);
  }
  return true;
}

}  // namespace

bool DoesCircleFit(const AcDbPolyline* pline, double diameter) {
  if (pline == nullptr) return false;
  double endParam = 0.0;
  if (pline->getEndParam(endParam) != Acad::eOk) return false;
  std::vector<AcGePoint3d> samples;  // vertex g at 2g, its segment's middle at 2g + 1
  for (double t = 0.0; t < endParam; t += 1.0) {
    AcGePoint3d p, m;
    pline->getPointAtParam(t, p);
    pline->getPointAtParam(t + 0.5, m);
    samples.push_back(p);
    samples.push_back(m);
  }
  AcGePoint3d endPoint;
  pline->getPointAtParam(endParam, endPoint);
  samples.push_back(endPoint);

  const int dir = wirekit::Forms::GetPlineDirection(pline);
  if (dir < 0) return false;
  const AcGeVector3d axis = dir == 0 ? -AcGeVector3d::kZAxis : AcGeVector3d::kZAxis;
  const double r = diameter / 2.0;
  for (std::size_t g = 0; g + 2 < samples.size(); g += 2) {
    const AcGePoint3d& a = samples[g];
    const AcGePoint3d& b = samples[g + 2];
    if (a.isEqualTo(b)) continue;
    const AcGeVector3d n = (b - a).rotateBy(kHalfPi, axis).normal();
    const double theta = GetAngle(AcGePoint3d::kOrigin, AcGePoint3d::kOrigin + n);
    const AcGePoint3d B = GetPolarPoint(samples[g + 1], theta, kHoleProbeOffset);
    AcDbRay ray;
    ray.setBasePoint(B);
    ray.setUnitDir(n);
    AcGePoint3dArray hits;
    pline->intersectWith(&ray, AcDb::kOnBothOperands, hits);
    if (hits.isEmpty()) continue;
    AcGePoint3d h = hits[0];
    for (int i = 1; i < hits.length(); ++i)
      if (B.distanceTo(hits[i]) < B.distanceTo(h)) h = hits[i];
    const double K = B.distanceTo(h);
    if (diameter > K + kHoleProbeOffset) continue;
    if (meetsNothing(pline, GetPolarPoint(B, theta, r), r) || meetsNothing(pline, GetPolarPoint(B, theta, K / 2.0), r) ||
        meetsNothing(pline, GetPolarPoint(h, theta, -r), r))
      return true;
  }
  return false;
}

void CountHolesCmd(const resbuf* args, ads_name result) {
  acedSSAdd(nullptr, nullptr, result);
  dv::entry::ArgCursor a(args);
  dv::entry::WorkSet selection;
  if (!a.workSet(selection)) {
    acutPrintf(L"\nParam(ads_name) error! ");
    return;
  }
  std::vector<double> diameters;
  if (!readDiameters(a, diameters)) return;
  std::vector<long> counts(diameters.size(), 0);
  Adesk::Int32 n = 0;
  if (acedSSLength(selection.name(), &n) != RTNORM || n == 0) return;

  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name name;
    AcDbObjectId id;
    if (acedSSName(selection.name(), i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
    dv::Opened<AcDbCurve> curve(id, AcDb::kForRead);
    if (!curve) continue;
    AcDbExtents ext;
    const bool haveExtents = curve->getGeomExtents(ext) == Acad::eOk;
    const AcDbCircle* circle = AcDbCircle::cast(curve);
    const AcDbPolyline* pl = AcDbPolyline::cast(curve);
    std::unique_ptr<AcDbPolyline> contour;
    if (pl != nullptr && pl->numVerts() >= 3) contour = pathContour(pl);
    const AcDbPolyline* outline = contour ? contour.get() : pl;
    bool counted = false;
    for (std::size_t k = 0; k < diameters.size() && !counted; ++k) {
      const double d = diameters[k];
      bool fits = false;
      if (circle != nullptr) {
        fits = 2.0 * circle->radius() - d >= kHoleFitMargin;
      } else if (haveExtents && pl != nullptr && pl->numVerts() >= 3) {
        const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
        fits = !(hi.x - lo.x < d || hi.y - lo.y < d) && DoesCircleFit(outline, d);
      }
      if (fits) {
        ++counts[k];
        counted = true;
      }
    }
    curve.close();
    if (!counted) acedSSAdd(name, result, result);
  }

  // Always a list, also of one count.
  dv::RbChain list;
  list.add(acutNewRb(RTLB));
  for (long c : counts) list.add(dv::rbNewLong(RTLONG, static_cast<std::int32_t>(c)));
  list.add(acutNewRb(RTLE));
  acedPutSym(L"#pcs", list.head());
}
