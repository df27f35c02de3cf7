#include "redrawall.h"

#include "db/acdb.h"
#include "dbservices.h"

Acad::ErrorStatus RedrawModelSpaceAll() {
  LockCurDocument();
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbBlockTable* table = nullptr;
  if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return UnlockCurDocument();
  AcDbBlockTableRecord* space = nullptr;
  const Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForRead);
  table->close();
  if (es != Acad::eOk) return UnlockCurDocument();
  AcDbBlockTableRecordIterator* it = nullptr;
  if (space->newIterator(it) == Acad::eOk) {
    for (it->start(); !it->done(); it->step()) {
      AcDbEntity* ent = nullptr;
      if (it->getEntity(ent, AcDb::kForWrite) != Acad::eOk) continue;
      ent->setLayer(ent->layerId(), true, false);
      ent->draw();
      ent->close();
    }
    delete it;
  }
  space->close();
  return UnlockCurDocument();
}
