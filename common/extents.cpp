#include "extents.h"

#include <cmath>
#include <memory>

#include "ads/ads.h"
#include "db/dbblkref.h"
#include "db/dbdict.h"
#include "db/dbopened.h"
#include "editor/ssget.h"
#include "geomutil.h"
#include "picks.h"

namespace dv {

namespace detail {

bool blockExtents(const AcDbBlockReference* ref, AcDbExtents& ext, BlockExtents blocks) {
  if (blocks == BlockExtents::kBestFit) return ref->geomExtentsBestFit(ext, AcGeMatrix3d::kIdentity) == Acad::eOk;
  if (blocks == BlockExtents::kGeometric) return ref->getGeomExtents(ext) == Acad::eOk;
  return false;
}

bool openedExtents(const AcDbObject* obj, AcDbExtents& ext, BlockExtents blocks) {
  bool ok = false;
  if (const AcDbBlockReference* ref = AcDbBlockReference::cast(obj)) {
    ok = blockExtents(ref, ext, blocks);
  } else if (const AcDbEntity* ent = AcDbEntity::cast(obj)) {
    ok = ent->getGeomExtents(ext) == Acad::eOk;
  } else if (const AcDbGroup* group = AcDbGroup::cast(obj)) {
    AcDbObjectIdArray members;
    group->allEntityIds(members);
    for (const AcDbObjectId& member : members) {
      AcDbExtents part;
      if (entityExtents(member, part, blocks)) ext.addExt(part);
    }
    ok = true;
  }
  return ok;
}

ClassKind classKindOf(const AcRxClass* cls) {
  return {cls->isDerivedFrom(AcDbEntity::desc()), cls->isDerivedFrom(AcDbBlockReference::desc())};
}

}  // namespace detail

bool entityExtents(AcDbObjectId id, AcDbExtents& ext, BlockExtents blocks) {
  dv::Opened<AcDbObject> obj(id, AcDb::kForRead);
  if (!obj) return false;
  const bool ok = detail::openedExtents(obj, ext, blocks);
  obj.close();
  return ok;
}

}  // namespace dv

namespace {

// An entity's geometric extents (FilterIdsByExtents measures every entity,
// block references included, this way).
bool geometricExtents(AcDbObjectId id, AcDbExtents& ext) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return false;
  const bool ok = ent->getGeomExtents(ext) == Acad::eOk;
  ent.close();
  return ok;
}

}  // namespace

bool GetEntityExtents(AcDbObjectId id, AcDbExtents& ext) {
  return dv::entityExtents(id, ext, dv::BlockExtents::kBestFit);
}

bool IsPointInBox(const AcGePoint3d& p, const std::vector<AcGePoint3d>& box) {
  if (box.size() != 2) return true;
  return box[0].x - 0.001 <= p.x && p.x <= box[1].x + 0.001 && box[0].y - 0.001 <= p.y && p.y <= box[1].y + 0.001;
}

int FilterIdsByExtents(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& out, AcDbExtents& ext) {
  return dv::detail::filterByExtents(ids, out, ext, geometricExtents);
}

int dv::filterIdsByExtents(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& out, AcDbExtents& ext,
                           BlockExtents blocks, std::vector<std::pair<bool, AcDbExtents>>* each,
                           const std::function<void(std::size_t, const AcDbEntity*)>& visit) {
  if (each) {
    each->clear();
    each->reserve(ids.size());
  }
  // filterByExtents measures the ids once each, in their order.
  std::size_t index = 0;
  detail::ClassKinds kinds;
  const auto shown = [&visit](std::size_t k, const AcDbEntity* ent) {
    if (visit) visit(k, ent);
  };
  const auto measure = [blocks, each, &shown, &index, &kinds](AcDbObjectId id, AcDbExtents& e) {
    return detail::measureOne(id, index++, e, blocks, each, shown, [](const AcDbEntity*) {}, kinds);
  };
  return detail::filterByExtents(ids, out, ext, measure, each);
}

AcDbPolyline* LinearizePlineArcs(const AcDbPolyline* pl) {
  if (pl == nullptr || pl->numVerts() < 2) return nullptr;
  auto out = std::make_unique<AcDbPolyline>();
  unsigned k = 0;
  const unsigned n = pl->numVerts();
  for (unsigned j = 0; j < n; ++j) {
    AcGePoint2d v;
    pl->getPointAt(j, v);
    const AcDbPolyline::SegType type = pl->segType(j);
    // The last vertex of an open polyline starts no segment but is its end.
    const bool openEnd = !pl->isClosed() && j == n - 1;
    if (type != AcDbPolyline::kLine && type != AcDbPolyline::kArc && !openEnd) continue;
    out->addVertexAt(k++, v);
    AcGeCircArc2d arc;
    if (type == AcDbPolyline::kArc && pl->getArcSegAt(j, arc) == Acad::eOk) {
      out->addVertexAt(k++, arc.evalPoint((arc.startAng() + arc.endAng()) / 2));
    }
  }
  out->setClosed(pl->isClosed());
  return out.release();
}

int GetPlineDirectionByHull(const AcDbPolyline* pl) {
  if (pl == nullptr) return -1;
  if (!pl->isClosed()) return -2;
  std::unique_ptr<AcDbPolyline> q(LinearizePlineArcs(pl));
  if (!q) return -1;
  const int n = static_cast<int>(q->numVerts());
  if (n <= 2) return -2;
  std::vector<AcGePoint3d> pts(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) q->getPointAt(static_cast<unsigned>(i), pts[static_cast<std::size_t>(i)]);
  int c = 0;
  for (int i = 1; i < n; ++i) {
    const AcGePoint3d& p = pts[static_cast<std::size_t>(i)];
    const AcGePoint3d& best = pts[static_cast<std::size_t>(c)];
    if (p.x < best.x || (p.x == best.x && p.y < best.y)) c = i;
  }
  int b = -1, d = -1;
  double maxAngle = 0.0, minAngle = 0.0;
  for (int i = 0; i < n; ++i) {
    if (i == c) continue;
    double a = GetAngleDeg(pts[static_cast<std::size_t>(c)].x, pts[static_cast<std::size_t>(c)].y, 0.0,
                           pts[static_cast<std::size_t>(i)].x, pts[static_cast<std::size_t>(i)].y, 0.0);
    if (a > 180.0) a -= 360.0;
    if (b < 0 || a > maxAngle) {
      b = i;
      maxAngle = a;
    }
    if (d < 0 || a < minAngle) {
      d = i;
      minAngle = a;
    }
  }
  const bool ccw = (c < d && d < b) || (d < b && b < c) || (b < c && c < d);
  return ccw ? 1 : 0;
}

int SelectCrossingBox(const AcGePoint3d& p1, const AcGePoint3d& p2, std::vector<AcDbObjectId>& out) {
  const ads_point c1 = {p2.x, p2.y, p2.z}, c2 = {p1.x, p2.y, 0.0}, c3 = {p1.x, p1.y, p1.z}, c4 = {p2.x, p1.y, 0.0};
  resbuf* polygon = acutBuildList(RT3DPOINT, c1, RT3DPOINT, c2, RT3DPOINT, c3, RT3DPOINT, c4, 0);
  ads_name ss = {0, 0};
  acedSSGet(L"CP", polygon, nullptr, nullptr, ss);
  acutRelRb(polygon);
  Adesk::Int32 n = 0;
  acedSSLength(ss, &n);
  if (n < 1) return static_cast<int>(n);
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk && !id.isNull()) out.push_back(id);
  }
  acedSSFree(ss);
  return static_cast<int>(out.size());
}

namespace dv {

int regionOverlapClass(AcDbRegion* first, AcDbRegion* second, double tol) {
  double a1 = 0.0, a2 = 0.0, common = 0.0;
  first->getArea(a1);
  second->getArea(a2);
  first->booleanOper(AcDb::kBoolIntersect, second);
  first->getArea(common);
  if (std::fabs(common) < tol) return 0;
  if (std::fabs(common - a2) < tol) return 3;
  if (std::fabs(common - a1) < tol) return 2;
  return 1;
}

}  // namespace dv

int ClassifyRegionOverlap(const AcDbRegion* first, const AcDbRegion* second, int& cls, double tol) {
  std::unique_ptr<AcRxObject> c1(first->clone()), c2(second->clone());
  AcDbRegion* r1 = AcDbRegion::cast(c1.get());
  AcDbRegion* r2 = AcDbRegion::cast(c2.get());
  cls = r1 != nullptr && r2 != nullptr ? dv::regionOverlapClass(r1, r2, tol) : 0;
  return 0;
}

namespace {

// The region of one closed curve, or null.
std::unique_ptr<AcDbRegion> regionOf(const AcDbCurve* curve) {
  AcDbVoidPtrArray curves, regions;
  curves.append(const_cast<AcDbCurve*>(curve));
  if (AcDbRegion::createFromCurves(curves, regions) != Acad::eOk || regions.isEmpty()) return nullptr;
  for (int i = 1; i < regions.length(); ++i) delete static_cast<AcDbRegion*>(regions[i]);
  return std::unique_ptr<AcDbRegion>(static_cast<AcDbRegion*>(regions[0]));
}

double curveArea(const void* curve) {
  double area = 0.0;
  static_cast<const AcDbCurve*>(curve)->getArea(area);
  return area;
}

}  // namespace

int GetPlineDirectionByOffset(const AcDbPolyline* pl) {
  if (pl == nullptr) return -1;
  if (!pl->isClosed()) return -2;
  double area = 0.0;
  pl->getArea(area);
  AcDbVoidPtrArray offsets;
  const bool offsetOk = pl->getOffsetCurves(0.0001, offsets) == Acad::eOk;
  const int single = offsetOk && offsets.length() == 1 ? (curveArea(offsets[0]) < area ? 0 : 1) : -1;
  for (void* c : offsets) delete static_cast<AcDbEntity*>(c);
  if (single >= 0) return single;

  // A test point beside the first line, else near the first arc's centre.
  const int n = static_cast<int>(pl->numVerts());
  int line = -1, arc = -1;
  for (int i = 0; i < n && line < 0; ++i) {
    const AcDbPolyline::SegType type = pl->segType(static_cast<unsigned>(i));
    if (type == AcDbPolyline::kLine) line = i;
    if (type == AcDbPolyline::kArc && arc < 0) arc = i;
  }
  if (line < 0 && arc < 0) return -3;
  AcGePoint3d t;
  bool fromPositiveArc = false;
  if (line >= 0) {
    AcGeLineSeg2d seg;
    pl->getLineSegAt(static_cast<unsigned>(line), seg);
    const AcGePoint2d s = seg.startPoint(), e = seg.endPoint(), m = seg.midPoint();
    t = GetPolarPoint(m.x, m.y, 0.0, GetAngle(s.x, s.y, 0.0, e.x, e.y, 0.0) - kHalfPi, 0.0001);
  } else {
    AcGeCircArc2d a;
    double bulge = 0.0;
    pl->getArcSegAt(static_cast<unsigned>(arc), a);
    pl->getBulgeAt(static_cast<unsigned>(arc), bulge);
    const AcGePoint2d c = a.center(), sp = a.startPoint(), ep = a.endPoint();
    double start = GetAngle(c.x, c.y, 0.0, sp.x, sp.y, 0.0), end = GetAngle(c.x, c.y, 0.0, ep.x, ep.y, 0.0);
    if (bulge > 0.0 && end < start) end += kTwoPi;
    if (bulge < 0.0 && end > start) start += kTwoPi;
    t = GetPolarPoint(c.x, c.y, 0.0, (start + end) / 2, 0.0001);
    fromPositiveArc = bulge > 0.0;
  }
  const AcDbCircle probe(t, AcGeVector3d(0, 0, 1), 0.4 * 0.0001);
  std::unique_ptr<AcDbRegion> probeRegion = regionOf(&probe), plRegion = regionOf(pl);
  if (!probeRegion || !plRegion) return -3;
  int cls = -1;
  ClassifyRegionOverlap(probeRegion.get(), plRegion.get(), cls, dv::kRegionAreaTol);
  if (cls == 0) return fromPositiveArc ? 0 : 1;
  if (cls == 2) return fromPositiveArc ? 1 : 0;
  return -4;
}
