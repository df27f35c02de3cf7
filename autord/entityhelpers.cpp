#include "entityhelpers.h"

#include <vector>

bool MoveEntity(AcDbObjectId id, const AcGeVector3d& v) {
  if (id.isNull()) return false;
  AcDbGroup* group = nullptr;
  if (acdbOpenObject(group, id, AcDb::kForRead) == Acad::eOk) {
    AcDbObjectIdArray members;
    group->allEntityIds(members);
    group->close();
    bool all = true;
    for (const AcDbObjectId& member : members) all = MoveEntity(member, v) && all;
    return all;
  }
  AcDbEntity* ent = nullptr;
  if (acdbOpenObject(ent, id, AcDb::kForWrite) != Acad::eOk) return false;
  const bool moved = ent->transformBy(AcGeMatrix3d::translation(v)) == Acad::eOk;
  ent->close();
  return moved;
}

bool EraseObject(AcDbObjectId id) {
  AcDbObject* obj = nullptr;
  if (acdbOpenObject(obj, id, AcDb::kForWrite) != Acad::eOk) return false;
  obj->erase();
  obj->close();
  return true;
}
