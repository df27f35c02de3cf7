// Offsets of curves (AcDbCurve::getOffsetCurves).
//
// Side: a positive distance goes to the right of the direction of travel
// about the curve's own normal (seen from +Z for the usual curves), so
// circles and arcs grow, a counter-clockwise closed polyline grows and a
// clockwise one shrinks. getOffsetCurvesGivenPlaneNormal takes "right"
// about the normal given, which must be parallel to the curve's normal
// (eNotApplicable otherwise); a line takes it about that normal directly.
//
// Lines give one line; circles and arcs one of the same class with radius
// r + d (nothing when that is not above the equal-point tolerance). A zero
// distance gives a copy.
//
// Polylines (lightweight and 2D; the result is of the source's class) go
// through the offset core of the geometry library (ge/gepolyoffset.h) in
// their plane, with the host's rules: the miter join (a corner whose
// neighbours would meet farther than 10 |d| from its vertex, one sharper
// than about 11 degrees, is rounded rather than drawn out into a long
// spike), arcs offset past their centre carried through it, the path cut
// also where it meets the circles of radius |d| about an open source's
// ends, pieces closer than |d| by more than a relative 1e-9 dropped, pieces
// running along each other dropped, a closed source giving closed curves
// only, cuts leaving no extra vertices, and each closed curve starting at
// its vertex nearest the offset of the source's vertex 0 (across from it).
// So inner corners that collapse, segments that reverse and shapes that
// pinch apart come out right, and an offset may give several curves or
// none. Zero-length segments are left out; a polyline with no segment left
// is degenerate (eDegenerateGeometry); non-finite vertices, and coordinates
// or distances beyond the core's reach, are eInvalidInput. Everything
// collapsing gives no curve: eOk with nothing added. Widths are the
// source's constant width (0 when it has none); layer, colour, linetype and
// the other common properties come from the source.

#include <cmath>
#include <vector>

#include "db/db2dpl.h"
#include "db/dbcurve.h"
#include "db/dbents.h"
#include "db/dbgeomsvc.h"
#include "db/dbpl.h"
#include "db/dbplpath.h"
#include "ge/gepolyoffset.h"

namespace dv::geo {

namespace {

// The host's rules of the offset core.
GeOffsetRules hostOffsetRules() {
  GeOffsetRules rules;
  rules.tol = curveTolerance();
  rules.join = GeOffsetRules::Join::kMiter;
  rules.miterLimit = 10.0;
  rules.nearSlackPerUnit = 1e-9;
  rules.cutAtEnds = true;
  rules.dropOverlaps = true;
  rules.closedOnly = true;
  rules.merge = GeOffsetRules::Merge::kCuts;
  rules.tidy = true;
  return rules;
}

// The offset curves of a polyline's path (in its plane); a positive
// distance goes to the right.
Acad::ErrorStatus offsetPath(const PlinePath& source, double d, std::vector<GePolyline2d>& out) {
  switch (geOffset(source.shape(), -d, hostOffsetRules(), out)) {
    case GeOffsetStatus::kDegenerate: return Acad::eDegenerateGeometry;
    case GeOffsetStatus::kInvalid:
    case GeOffsetStatus::kTooFar: return Acad::eInvalidInput;
    case GeOffsetStatus::kOk: break;
  }
  return Acad::eOk;
}

}  // namespace

namespace {

// The sign that turns "right about normal" into "right about the curve's own normal".
Acad::ErrorStatus sideOf(const AcGeVector3d& own, const AcGeVector3d* planeNormal, double& sign) {
  sign = 1.0;
  if (!planeNormal) return Acad::eOk;
  if (planeNormal->isZeroLength() || !planeNormal->isParallelTo(own, AcGeTol(curveTolerance(), 1e-9))) return Acad::eNotApplicable;
  sign = planeNormal->dotProduct(own) > 0.0 ? 1.0 : -1.0;
  return Acad::eOk;
}

double constantWidthOf(const PlinePath& path) {
  if (path.v.empty()) return 0.0;
  const double w = path.v[0].startWidth;
  for (const PathVertex& v : path.v)
    if (v.startWidth != w || v.endWidth != w) return 0.0;
  return w;
}

}  // namespace

Acad::ErrorStatus offsetCurve(const AcDbCurve* curve, double distance, const AcGeVector3d* planeNormal,
                              AcDbVoidPtrArray& offsetCurves) {
  if (!curve) return Acad::eNullEntityPointer;
  if (!std::isfinite(distance)) return Acad::eInvalidInput;

  if (const auto* line = AcDbLine::cast(curve)) {
    const AcGeVector3d n = planeNormal ? *planeNormal : line->normal();
    const AcGeVector3d dir = line->endPoint() - line->startPoint();
    if (dir.isZeroLength()) return Acad::eDegenerateGeometry;
    if (n.isZeroLength()) return Acad::eInvalidInput;
    const AcGeVector3d right = dir.normal().crossProduct(n.normal());
    if (right.isZeroLength()) return Acad::eInvalidInput;  // the line runs along the normal
    const AcGeVector3d shift = right.normal() * distance;
    auto* out = new AcDbLine(line->startPoint() + shift, line->endPoint() + shift);
    out->setPropertiesFrom(line);
    out->setNormal(line->normal());
    out->setThickness(line->thickness());
    offsetCurves.append(out);
    return Acad::eOk;
  }
  if (const auto* circle = AcDbCircle::cast(curve)) {
    double sign = 1.0;
    if (Acad::ErrorStatus es = sideOf(circle->normal(), planeNormal, sign); es != Acad::eOk) return es;
    const double r = circle->radius() + sign * distance;
    if (r <= curveTolerance()) return Acad::eOk;
    auto* out = new AcDbCircle(circle->center(), circle->normal(), r);
    out->setPropertiesFrom(circle);
    out->setThickness(circle->thickness());
    offsetCurves.append(out);
    return Acad::eOk;
  }
  if (const auto* arc = AcDbArc::cast(curve)) {
    double sign = 1.0;
    if (Acad::ErrorStatus es = sideOf(arc->normal(), planeNormal, sign); es != Acad::eOk) return es;
    const double r = arc->radius() + sign * distance;
    if (r <= curveTolerance()) return Acad::eOk;
    auto* out = new AcDbArc(arc->center(), arc->normal(), r, arc->startAngle(), arc->endAngle());
    out->setPropertiesFrom(arc);
    out->setThickness(arc->thickness());
    offsetCurves.append(out);
    return Acad::eOk;
  }

  const auto* pl = AcDbPolyline::cast(curve);
  const auto* pl2 = AcDb2dPolyline::cast(curve);
  if (!pl && !pl2) return Acad::eNotApplicable;
  PlinePath path2d;
  if (pl2) path2d = pl2->path();
  const PlinePath& source = pl ? pl->path() : path2d;
  double sign = 1.0;
  if (Acad::ErrorStatus es = sideOf(source.normal, planeNormal, sign); es != Acad::eOk) return es;
  std::vector<GePolyline2d> paths;
  if (Acad::ErrorStatus es = offsetPath(source, sign * distance, paths); es != Acad::eOk) return es;
  const double width = constantWidthOf(source);
  for (const GePolyline2d& p : paths) {
    const bool closed = p.closed && p.v.size() > 1;
    if (pl) {
      auto* out = new AcDbPolyline(static_cast<unsigned int>(p.v.size()));
      for (std::size_t k = 0; k < p.v.size(); ++k)
        out->addVertexAt(static_cast<unsigned int>(k), p.v[k].pt, p.v[k].bulge, width, width);
      out->setClosed(closed);
      out->setNormal(source.normal);
      out->setElevation(source.elevation);
      out->setThickness(pl->thickness());
      out->setPropertiesFrom(pl);
      offsetCurves.append(out);
    } else {
      AcGePoint3dArray pts;
      AcGeDoubleArray bulges;
      for (const GeBulgeVertex& v : p.v) {
        pts.append(AcGePoint3d(v.pt.x, v.pt.y, source.elevation));
        bulges.append(v.bulge);
      }
      auto* out = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, source.elevation, closed, width, width, &bulges);
      out->setNormal(source.normal);
      out->setThickness(pl2->thickness());
      out->setPropertiesFrom(pl2);
      offsetCurves.append(out);
    }
  }
  return Acad::eOk;
}

}  // namespace dv::geo
