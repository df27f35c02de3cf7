// qev_sslbush: the entities that lie inside a closed boundary (a polyline
// or a circle), optionally only on given layers. A box selection over the
// boundary's extents finds the candidates; each is tested by its kind:
// closed curves by region overlap, open curves by points between their
// crossings with the boundary, texts by their box, block references by
// their insertion point; hatches always count as inside.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ads/ads.h"
#include "db/acdb.h"
#include "entry/lispargs.h"
#include "extents.h"
#include "pldir.h"
#include "tools/layertools.h"
#include "workers.h"

namespace {

// A point farther than this outside a circle is outside it.
constexpr double kBoundaryTol = 0.001;
// Areas of regions compared to this.
constexpr double kRegionTol = 0.0001;
// Texts turned by less than this are taken as not turned.
constexpr double kTextTurnTol = 0.0001;

template <class T>
struct DbDeleter {
  void operator()(T* p) const { delete p; }
};
template <class T>
using Owned = std::unique_ptr<T, DbDeleter<T>>;

// A region made from one curve, or null for an open curve; the regions
// made are owned here, so none is left behind on any path.
Owned<AcDbRegion> regionOf(const AcDbCurve* curve) {
  AcDbVoidPtrArray curves, regions;
  curves.append(const_cast<AcDbCurve*>(curve));
  if (AcDbRegion::createFromCurves(curves, regions) != Acad::eOk) return nullptr;
  Owned<AcDbRegion> first;
  for (void* r : regions) {
    Owned<AcDbRegion> region(static_cast<AcDbRegion*>(r));
    if (!first) first = std::move(region);
  }
  return first;
}

// A copy of a curve, closed when it is a lightweight polyline.
Owned<AcDbCurve> closedCopy(const AcDbCurve* curve) {
  Owned<AcDbCurve> copy(static_cast<AcDbCurve*>(curve->clone()));
  if (auto* pl = AcDbPolyline::cast(copy.get())) pl->setClosed(true);
  return copy;
}

bool IsPointOutsideCircle(const AcDbCircle* circle, const AcGePoint3d& p) {
  const AcGePoint3d c = circle->center();
  return std::hypot(p.x - c.x, p.y - c.y) > circle->radius() + kBoundaryTol;
}

// Whether a point counts as inside the boundary: on a segment (0.001) or
// inside a polyline, not outside a circle.
bool pointInside(const AcDbCurve* boundary, const AcGePoint3d& p) {
  if (auto* pl = AcDbPolyline::cast(boundary)) return ClassifyPointInPlineTol(pl, p) == 0;
  if (auto* circle = AcDbCircle::cast(boundary)) return !IsPointOutsideCircle(circle, p);
  return false;
}

// An open curve lies inside when its own points and the points between its
// crossings with the boundary all do.
bool IsCurveInsideBoundary(const AcDbCurve* boundary, const AcDbCurve* curve) {
  double start = 0.0, end = 0.0;
  if (curve->getStartParam(start) != Acad::eOk || curve->getEndParam(end) != Acad::eOk) return false;
  auto test = [&](double param) {
    AcGePoint3d p;
    return curve->getPointAtParam(param, p) == Acad::eOk && pointInside(boundary, p);
  };
  if (auto* arc = AcDbArc::cast(curve)) {
    AcGePoint3d s, e;
    arc->getStartPoint(s);
    arc->getEndPoint(e);
    if (!pointInside(boundary, s) || !pointInside(boundary, e)) return false;
    if (arc->radius() <= kBoundaryTol) return true;
  } else if (AcDbLine::cast(curve)) {
    if (!test(start)) return false;
  } else {
    for (double k = 0.0; k < end; k += 1.0)
      if (!test(k)) return false;
  }
  AcGePoint3dArray crossings;
  boundary->intersectWith(curve, AcDb::kOnBothOperands, crossings);
  std::vector<double> params;
  for (const AcGePoint3d& p : crossings) {
    double t = 0.0;
    if (curve->getParamAtPoint(p, t) == Acad::eOk) params.push_back(t);
  }
  if (params.empty()) return test((start + end) / 2.0);
  if (params.size() == 1) return test((params[0] + start) / 2.0) && test((params[0] + end) / 2.0);
  std::sort(params.begin(), params.end());
  for (std::size_t k = 0; k + 1 < params.size(); ++k)
    if (!test((params[k] + params[k + 1]) / 2.0)) return false;
  return test(std::min(end, std::trunc(params.back() + 1.0)));
}

bool IsCurveInsidePolyline(const AcDbPolyline* boundary, const AcDbCurve* curve) {
  return IsCurveInsideBoundary(boundary, curve);
}
bool IsCurveInsideCircle(const AcDbCircle* boundary, const AcDbCurve* curve) {
  return IsCurveInsideBoundary(boundary, curve);
}

// A closed polyline through the points.
Owned<AcDbPolyline> outlineThrough(const std::vector<AcGePoint3d>& pts) {
  Owned<AcDbPolyline> pl(new AcDbPolyline());
  for (unsigned k = 0; k < pts.size(); ++k) pl->addVertexAt(k, AcGePoint2d(pts[k].x, pts[k].y));
  pl->setClosed(true);
  return pl;
}

// The outline of a text or multiline text, or null for other entities.
Owned<AcDbPolyline> textOutline(const AcDbEntity* ent) {
  if (auto* mtext = AcDbMText::cast(ent)) {
    AcGePoint3dArray pts;
    if (mtext->getBoundingPoints(pts) != Acad::eOk || pts.length() != 4) return nullptr;
    // Top left, top right, bottom left, bottom right: the outline goes round.
    return outlineThrough({pts[0], pts[1], pts[3], pts[2]});
  }
  auto* text = AcDbText::cast(ent);
  if (!text) return nullptr;
  Owned<AcDbText> flat(static_cast<AcDbText*>(text->clone()));
  flat->setRotation(0.0);
  AcDbExtents ext;
  if (flat->getGeomExtents(ext) != Acad::eOk) return nullptr;
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  std::vector<AcGePoint3d> corners = {lo, AcGePoint3d(hi.x, lo.y, 0), hi, AcGePoint3d(lo.x, hi.y, 0)};
  const double turn = text->rotation();
  if (std::fabs(turn) > kTextTurnTol) {
    const AcGePoint3d base = text->position();
    for (AcGePoint3d& p : corners) {
      const double dx = p.x - base.x, dy = p.y - base.y;
      p.set(base.x + dx * std::cos(turn) - dy * std::sin(turn), base.y + dx * std::sin(turn) + dy * std::cos(turn), 0);
    }
  }
  return outlineThrough(corners);
}

bool IsInsertInsideBoundary(const AcDbCurve* boundary, const AcDbEntity* ent) {
  if (AcDbHatch::cast(ent)) return true;
  auto* pl = AcDbPolyline::cast(boundary);
  auto* circle = AcDbCircle::cast(boundary);
  if (!pl && !circle) return false;
  if (auto* ref = AcDbBlockReference::cast(ent)) {
    return pl ? TestPointOnOrInPline(pl, ref->position()) == 0 : !IsPointOutsideCircle(circle, ref->position());
  }
  const Owned<AcDbPolyline> outline = textOutline(ent);
  if (!outline) return false;
  return pl ? IsCurveInsidePolyline(pl, outline.get()) : IsCurveInsideCircle(circle, outline.get());
}

// The members of a set, then the set freed.
std::vector<AcDbObjectId> takeMembers(ads_name ss) {
  std::vector<AcDbObjectId> ids;
  Adesk::Int32 n = 0;
  if (acedSSLength(ss, &n) == RTNORM)
    for (Adesk::Int32 i = 0; i < n; ++i) {
      ads_name name;
      AcDbObjectId id;
      if (acedSSName(ss, i, name) == RTNORM && acdbGetObjectId(id, name) == Acad::eOk) ids.push_back(id);
    }
  acedSSFree(ss);
  return ids;
}

// The candidates: everything inside or crossing the box, on the layers of
// the filter ("*" or "" for all), in database order, each once.
std::vector<AcDbObjectId> boxCandidates(const AcDbExtents& box, const CString& layers) {
  const ads_point hi = {box.maxPoint().x, box.maxPoint().y, 0.0};
  const ads_point lo = {box.minPoint().x, box.minPoint().y, 0.0};
  std::vector<AcDbObjectId> out;
  auto select = [&](const resbuf* filter) {
    ads_name ss = {0, 0};
    if (acedSSGet(L"B", hi, lo, filter, ss) != RTNORM) return;
    for (const AcDbObjectId& id : takeMembers(ss)) out.push_back(id);
  };
  if (layers.IsEmpty() || layers == L"*") {
    select(nullptr);
    return out;
  }
  std::vector<CString> items;
  SplitString(layers, L",", items);
  for (const CString& item : items) {
    resbuf* filter = acutBuildList(8, static_cast<const wchar_t*>(item), 0);
    select(filter);
    acutRelRb(filter);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool candidateInside(const AcDbCurve* boundary, const AcDbRegion* boundaryRegion, const AcDbEntity* ent) {
  auto* curve = AcDbCurve::cast(ent);
  if (!curve) return IsInsertInsideBoundary(boundary, ent);
  const Owned<AcDbCurve> copy(static_cast<AcDbCurve*>(curve->clone()));
  const Owned<AcDbRegion> region = copy ? regionOf(copy.get()) : nullptr;
  if (!region) {
    if (auto* pl = AcDbPolyline::cast(boundary)) return IsCurveInsidePolyline(pl, curve);
    if (auto* circle = AcDbCircle::cast(boundary)) return IsCurveInsideCircle(circle, curve);
    return false;
  }
  int code = 0;
  ClassifyRegionOverlap(region.get(), boundaryRegion, code, kRegionTol);
  return code == 2;
}

}  // namespace

void SelectInsideBoundary(const resbuf* args, ads_name result) {
  acedSSAdd(nullptr, nullptr, result);
  dv::entry::ArgCursor a(args);
  ads_name boundaryName = {0, 0};
  if (!a.entity(boundaryName)) {
    acutPrintf(L"\nParam(ads_name) error! ");
    return;
  }
  CString layers;
  if (!a.text(layers)) {
    acutPrintf(L"\nParam(layer name) error!");
    return;
  }
  AcDbObjectId boundaryId;
  if (acdbGetObjectId(boundaryId, boundaryName) != Acad::eOk) return;
  AcDbExtents box;
  if (!GetEntityExtents(boundaryId, box)) return;
  const std::vector<AcDbObjectId> candidates = boxCandidates(box, layers);
  if (candidates.empty()) return;

  dv::Opened<AcDbCurve> opened(boundaryId, AcDb::kForRead);
  if (!opened) return;
  const Owned<AcDbCurve> boundary = closedCopy(opened);
  opened.close();
  if (!boundary) return;
  const Owned<AcDbRegion> boundaryRegion = regionOf(boundary.get());
  if (!boundaryRegion) return;

  for (const AcDbObjectId& id : candidates) {
    if (id == boundaryId) continue;
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    const bool inside = candidateInside(boundary.get(), boundaryRegion.get(), ent);
    ent.close();
    ads_name name;
    if (inside && acdbGetAdsName(name, id) == Acad::eOk) acedSSAdd(name, result, result);
  }
}
