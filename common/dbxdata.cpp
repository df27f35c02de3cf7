#include "dbxdata.h"

#include "ads/rbutil.h"
#include "db/dbopened.h"
#include "db/dbsymtb.h"

namespace {

// Registers app in the application table of db unless it is there.
void registerApp(AcDbDatabase* db, const ACHAR* app) {
  if (db == nullptr || app == nullptr) return;
  AcDbRegAppTable* table = nullptr;
  if (db->getRegAppTable(table, AcDb::kForRead) != Acad::eOk) return;
  if (!table->has(app) && table->upgradeOpen() == Acad::eOk) {
    auto* rec = new AcDbRegAppTableRecord();
    if (rec->setName(app) == Acad::eOk && table->add(rec) == Acad::eOk) {
      rec->close();
    } else {
      delete rec;
    }
  }
  table->close();
}

}  // namespace

AcDbObjectId AppendToModelSpace(AcDbEntity* ent) {
  AcDbObjectId id;
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  if (db == nullptr || ent == nullptr) {
    acutPrintf(L"\n failed!");
    return id;
  }
  // Model space is opened by its id: a run that appends thousands of
  // entities need not look its name up in the block table each time.
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
    acutPrintf(L"\nfailed!");
    return id;
  }
  const Acad::ErrorStatus es = space->appendAcDbEntity(id, ent);
  space->close();
  if (es != Acad::eOk) return AcDbObjectId();
  ent->draw();
  ent->close();
  return id;
}

bool EntHasXData(AcDbObjectId id, const ACHAR* app) {
  dv::Opened<AcDbObject> obj(id, AcDb::kForRead);
  if (!obj) return false;
  resbuf* list = obj->xData(app);
  obj.close();
  if (list == nullptr) return false;
  acutRelRb(list);
  return true;
}

bool WriteEntXData(AcDbObjectId id, const ACHAR* app, resbuf* list, bool addHead) {
  registerApp(id.database(), app);
  resbuf* head = nullptr;
  if (addHead) {
    head = acutBuildList(1001, app, 0);
    if (head == nullptr) return false;
    head->rbnext = list;
  }
  bool written = false;
  dv::Opened<AcDbObject> obj;
  if (obj.open(id, AcDb::kForWrite) == Acad::eOk) {
    written = obj->setXData(addHead ? head : list) == Acad::eOk;
    obj.close();
  }
  if (head != nullptr) {
    head->rbnext = nullptr;
    acutRelRb(head);
  }
  return written;
}

bool ReadEntXData(AcDbObjectId id, const ACHAR* app, resbuf** out) {
  dv::Opened<AcDbObject> obj;
  if (out == nullptr || obj.open(id, AcDb::kForRead) != Acad::eOk) return false;
  *out = obj->xData(app);
  obj.close();
  return *out != nullptr;
}
