/*
 * Moves entities by a vector, going down through groups so that each member moves, and erases
 * objects. Both open the object for write, change it and close it at once.
 */
#include "entityhelpers.h"
#include "db/dbopened.h"

#include <vector>

bool MoveEntity(AcDbObjectId id, const AcGeVector3d& v) {
  if (id.isNull()) return false;
  dv::Opened<AcDbGroup> group;
  if (group.open(id, AcDb::kForRead) == Acad::eOk) {
    AcDbObjectIdArray members;
    group->allEntityIds(members);
    group.close();
    bool all = true;
    // The recursive call comes before && so that one failing member does not stop the rest from
    // moving.
    for (const AcDbObjectId& member : members) all = MoveEntity(member, v) && all;
    return all;
  }
  dv::Opened<AcDbEntity> ent(id, AcDb::kForWrite);
  if (!ent) return false;
  const bool moved = ent->transformBy(AcGeMatrix3d::translation(v)) == Acad::eOk;
  ent.close();
  return moved;
}

bool EraseObject(AcDbObjectId id) {
  dv::Opened<AcDbObject> obj(id, AcDb::kForWrite);
  if (!obj) return false;
  obj->erase();
  obj.close();
  return true;
}
