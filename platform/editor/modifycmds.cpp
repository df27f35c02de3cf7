// The editing commands that modules drive on existing entities: COPY and
// OFFSET, working on the editor's database (editor/docdb.h).
//
// COPY reads an object selection up to "", a base point and a second point
// (UCS), and the command ends there (one copy each, no further second
// points). Every entity selected is copied, with its extended data, by the
// displacement from the base point to the second point; the copies are
// appended to the source's space last, in the order the selection lists
// the entities, each with a new handle.
//
// OFFSET reads a distance, the curve (an entity name, or a selection set
// whose first live member is taken), a side point (UCS) and "". The curve
// (line, arc, circle, lightweight or 2D polyline) gets one offset at that
// distance towards the side of the point, made by the curve's own offset
// (getOffsetCurves), and appended last with the source's properties and
// extended data. The side: of a circle or a closed polyline, inside or
// outside by where the point lies; of a line, an arc or an open polyline,
// the side of the point from the nearest point of the curve. A distance
// the geometry refuses (an arc or a contour that collapses) makes nothing
// and ends the command without an error; so does any entity that is no such
// curve. A distance that is not positive fails the command.

#include <cmath>
#include <memory>
#include <vector>

#include "ads/adscodes.h"
#include "ads/selset.h"
#include "base/rblist.h"
#include "db/db2dpl.h"
#include "db/dbents.h"
#include "db/dbpl.h"
#include "db/dbsymtb.h"
#include "editor/cmdselect.h"
#include "editor/command.h"
#include "editor/docdb.h"
#include "editor/ucs.h"
#include "ge/geregion.h"

namespace dv {
namespace {

// Appends a new entity to the block that owns `like`; the block takes it
// over on success, otherwise it is deleted.
bool appendBeside(AcDbEntity* made, const AcDbEntity* like) {
  std::unique_ptr<AcDbEntity> ent(made);
  AcDbBlockTableRecord* block = nullptr;
  if (acdbOpenObject(block, like->ownerId(), AcDb::kForWrite) != Acad::eOk) return false;
  const Acad::ErrorStatus es = block->appendAcDbEntity(ent.get());
  block->close();
  if (es != Acad::eOk) return false;
  ent.release()->close();
  return true;
}

void copyXData(const AcDbEntity* from, AcDbEntity* to) {
  resbuf* xdata = from->xData();
  if (!xdata) return;
  to->setXData(xdata);
  acutRelRb(xdata);
}

int copy(CommandInput& in) {
  std::vector<CommandItem> items;
  if (!in.objects(items)) return in.status();
  AcGePoint3d base, second;
  if (!in.point(base, L"the base point")) return in.status();
  if (!in.point(second, L"the second point")) return in.status();
  AcDbDatabase* db = editorDatabase();
  if (!db) return in.fail(in.name() + L": no drawing is open.");

  std::vector<AcDbObjectId> ids;
  if (!selectedEntities(in, items, db, ids, false)) return in.status();

  const AcGeMatrix3d move = AcGeMatrix3d::translation(ucsToWcs(second) - ucsToWcs(base));
  std::vector<AcDbObjectId> done;
  for (const AcDbObjectId& id : ids) {
    bool seen = false;
    for (const AcDbObjectId& d : done) seen = seen || d == id;
    if (seen) continue;
    done.push_back(id);
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) continue;
    AcDbEntity* dup = AcDbEntity::cast(ent->clone());
    if (dup && dup->transformBy(move) == Acad::eOk) {
      appendBeside(dup, ent);
    } else {
      delete dup;
    }
    ent->close();
  }
  return RTNORM;
}

// The loop of a polyline path, for the containment test.
GeLoop loopOf(const PlinePath& path) { return path.shape().v; }

// A point on the outline itself (a side point taken square off vertex 0 lies
// on the closing segment's line): the side from the two segments at the
// nearest vertex, the one the point lies clearest beside deciding. +1 right
// of the direction of travel, -1 left.
int sideAtNearestVertex(const PlinePath& path, const AcGePoint2d& q) {
  const int n = path.numVerts();
  int k = 0;
  for (int i = 1; i < n; ++i)
    if (path.v[i].pt.distanceTo(q) < path.v[k].pt.distanceTo(q)) k = i;
  double best = 0.0;
  for (int seg : {k, (k + n - 1) % n}) {
    const AcGePoint2d a = path.v[seg].pt;
    const AcGePoint2d b = path.v[path.next(seg)].pt;
    double left = 0.0;  // positive on the left of the segment
    AcGeCircArc2d arc;
    if (path.segKind(seg) == PlinePath::kArc && path.arcSeg(seg, arc)) {
      const double inside = arc.radius() - q.distanceTo(arc.center());
      left = path.v[seg].bulge > 0.0 ? inside : -inside;
    } else if (a.distanceTo(b) > 0.0) {
      const AcGeVector2d dir = (b - a).normal();
      left = dir.x * (q.y - a.y) - dir.y * (q.x - a.x);
    }
    if (std::fabs(left) > std::fabs(best)) best = left;
  }
  return best < 0.0 ? 1 : -1;
}

// +1 when the offset towards the point is the curve's positive offset (to
// the right of its direction of travel), -1 when it is the negative one, 0
// when the curve is none that OFFSET handles.
int sideOf(const AcDbEntity* ent, const AcGePoint3d& p) {
  if (const auto* c = AcDbCircle::cast(ent)) return p.distanceTo(c->center()) > c->radius() ? 1 : -1;
  if (const auto* a = AcDbArc::cast(ent)) return p.distanceTo(a->center()) > a->radius() ? 1 : -1;
  const PlinePath* path = nullptr;
  PlinePath path2d;
  if (const auto* pl = AcDbPolyline::cast(ent)) {
    path = &pl->path();
  } else if (const auto* pl2 = AcDb2dPolyline::cast(ent)) {
    path2d = pl2->path();
    path = &path2d;
  } else if (!AcDbLine::cast(ent)) {
    return 0;
  }
  if (path && path->closed) {
    double height = 0.0;
    const GeLoop loop = loopOf(*path);
    const AcGePoint2d q = path->toPlane(p, height);
    const int where = geLoopContains(loop, q);
    if (where == 0) return sideAtNearestVertex(*path, q);
    const bool ccw = geLoopArea(loop) > 0.0;
    // A counter-clockwise loop grows with a positive distance.
    return (where > 0) == ccw ? -1 : 1;
  }
  const auto* curve = AcDbCurve::cast(ent);
  AcGePoint3d near;
  double param = 0.0;
  AcGeVector3d along;
  if (curve->getClosestPointTo(p, near) != Acad::eOk || curve->getParamAtPoint(near, param) != Acad::eOk ||
      curve->getFirstDeriv(param, along) != Acad::eOk)
    return 0;
  // Right of the direction of travel seen from +Z takes the positive offset.
  return along.crossProduct(p - near).z < 0.0 ? 1 : -1;
}

int offset(CommandInput& in) {
  double distance = 0.0;
  if (!in.real(distance, L"the offset distance")) return in.status();
  CommandItem picked;
  if (!in.any(picked)) return in.status();
  AcGePoint3d side;
  if (!in.point(side, L"a point on the side to offset")) return in.status();
  if (!in.enter()) return in.status();
  AcDbDatabase* db = editorDatabase();
  if (!db) return in.fail(in.name() + L": no drawing is open.");
  if (!(distance > 0.0) || !std::isfinite(distance)) return in.fail(in.name() + L": the distance must be positive.");

  AcDbObjectId id;
  if (picked.type == RTENAME) {
    if (!liveEntityOf(picked.name, db, id))
      return in.fail(in.name() + L": " + commandItemText(picked) + L" names no entity of the drawing.");
  } else if (picked.type == RTPICKS) {
    ads_name set = {picked.name[0], picked.name[1]};
    const std::vector<AcDbObjectId>* members = selectionSetMembers(set);
    if (!members) return in.fail(in.name() + L": " + commandItemText(picked) + L" is no selection set.");
    for (const AcDbObjectId& m : *members)
      if (m.database() == db && !m.isErased()) {
        id = m;
        break;
      }
    if (id.isNull()) return RTNORM;
  } else {
    return in.fail(in.name() + L": " + commandItemText(picked) + L" is not an object to offset.");
  }

  AcDbEntity* ent = nullptr;
  if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) return RTNORM;
  const int sign = sideOf(ent, ucsToWcs(side));
  AcDbVoidPtrArray curves;
  if (sign != 0 && AcDbCurve::cast(ent)->getOffsetCurves(sign * distance, curves) == Acad::eOk &&
      curves.length() > 0) {
    auto* made = static_cast<AcDbEntity*>(curves[0]);
    made->setPropertiesFrom(ent);
    copyXData(ent, made);
    appendBeside(made, ent);
  }
  for (int i = 1; i < curves.length(); ++i) delete static_cast<AcDbEntity*>(curves[i]);
  ent->close();
  return RTNORM;
}

const CommandRegistration copyCommand(L"COPY", copy);
const CommandRegistration offsetCommand(L"OFFSET", offset);

}  // namespace
}  // namespace dv
