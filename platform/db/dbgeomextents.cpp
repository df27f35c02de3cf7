// Exact extents of arcs and block references, and closest points on an
// entity's geometry.

#include <cmath>
#include <memory>

#include "db/dbblkref.h"
#include "db/dbgeomshape.h"
#include "db/dbgeomsvc.h"
#include "db/dbsymtb.h"
#include "ge/gearc3d.h"

namespace dv::geo {

void addArcExtents(AcDbExtents& extents, const AcGeCircArc3d& arc) {
  extents.addPoint(arc.startPoint());
  extents.addPoint(arc.endPoint());
  const AcGeVector3d x = arc.refVec(), y = arc.normal().crossProduct(arc.refVec());
  const double sweep = arc.endAng() - arc.startAng();
  for (int k = 0; k < 3; ++k) {
    if (x[k] == 0.0 && y[k] == 0.0) continue;  // the arc is flat along this axis
    // Coordinate k is c + r (cos a x_k + sin a y_k): extreme where tan a = y_k / x_k.
    const double turn = std::atan2(y[k], x[k]);
    for (const double a : {turn, turn + kGePi}) {
      double rel = std::fmod(a - arc.startAng(), kGeTwoPi);
      if (rel < 0.0) rel += kGeTwoPi;
      if (rel <= sweep) extents.addPoint(arc.evalPoint(arc.startAng() + rel));
    }
  }
}

Acad::ErrorStatus blockExtents(const AcDbBlockReference* ref, const AcGeMatrix3d& parentXform, AcDbExtents& extents) {
  extents = AcDbExtents();
  const auto* btr = AcDbBlockTableRecord::cast(dv::peekObject(ref->blockTableRecord()));
  if (!btr) return Acad::eInvalidExtents;
  const AcGeMatrix3d m = parentXform * ref->blockTransform();
  for (const AcDbObjectId& id : btr->entityIds()) {
    const auto* ent = AcDbEntity::cast(dv::peekObject(id));
    if (!ent || ent->isErased()) continue;
    AcDbExtents part;
    std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(ent->clone()));
    if (copy && copy->transformBy(m) == Acad::eOk) {
      if (copy->getGeomExtents(part) != Acad::eOk) continue;
    } else {
      if (ent->getGeomExtents(part) != Acad::eOk) continue;
      part.transformBy(m);
    }
    extents.addExt(part);
  }
  return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

Acad::ErrorStatus explodedExtents(const AcDbEntity* ent, AcDbExtents& extents) {
  // Pieces that explode into further pieces: as deep as block nesting goes.
  constexpr int kMaxDepth = 32;
  thread_local int depth = 0;
  extents = AcDbExtents();
  if (depth >= kMaxDepth) return Acad::eInvalidExtents;
  AcDbVoidPtrArray parts;
  if (ent->explode(parts) != Acad::eOk) {
    for (void* p : parts) delete static_cast<AcDbEntity*>(p);
    return Acad::eInvalidExtents;
  }
  ++depth;
  for (void* p : parts) {
    std::unique_ptr<AcDbEntity> part(static_cast<AcDbEntity*>(p));
    AcDbExtents e;
    if (part->getGeomExtents(e) == Acad::eOk) extents.addExt(e);
  }
  --depth;
  return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

Acad::ErrorStatus closestPoint(const AcDbEntity* ent, const AcGePoint3d& point, bool extend, AcGePoint3d& closest) {
  Shape shape;
  if (Acad::ErrorStatus es = shapeOf(ent, extend, shape); es != Acad::eOk) return es;
  double best = HUGE_VAL;
  for (const Piece& p : shape.pieces) {
    AcGePoint3d q = p.a;
    if (p.kind != Piece::kPoint) {
      std::unique_ptr<AcGeCurve3d> c(pieceCurve(p));
      q = c->closestPointTo(point);
    }
    if (point.distanceTo(q) < best) {
      best = point.distanceTo(q);
      closest = q;
    }
  }
  return best < HUGE_VAL ? Acad::eOk : Acad::eDegenerateGeometry;
}

}  // namespace dv::geo
