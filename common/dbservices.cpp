#include "dbservices.h"

#include "db/acdb.h"
#include "editor/editor.h"

void LockCurDocument() { acDocManager->lockDocument(acDocManager->curDocument(), AcAp::kWrite, nullptr, nullptr, true); }

Acad::ErrorStatus UnlockCurDocument() { return acDocManager->unlockDocument(acDocManager->curDocument()); }

namespace dv {

Acad::ErrorStatus RelayerModelSpace(bool firstOnly, bool redraw) {
  LockCurDocument();
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbBlockTable* blockTable = nullptr;
  if (!db || db->getBlockTable(blockTable, AcDb::kForRead) != Acad::eOk) return UnlockCurDocument();
  AcDbBlockTableRecord* modelSpace = nullptr;
  const Acad::ErrorStatus es = blockTable->getAt(ACDB_MODEL_SPACE, modelSpace, AcDb::kForRead);
  blockTable->close();
  if (es != Acad::eOk) return UnlockCurDocument();

  AcDbBlockTableRecordIterator* it = nullptr;
  if (modelSpace->newIterator(it) == Acad::eOk) {
    for (it->start(); !it->done(); it->step()) {
      AcDbEntity* ent = nullptr;
      if (it->getEntity(ent, AcDb::kForWrite) != Acad::eOk) continue;
      // Setting the entity's own layer again marks the drawing changed, so
      // the display is regenerated with the new layer states.
      ent->setLayer(ent->layerId(), true, false);
      ent->draw();
      ent->close();
      if (firstOnly) break;
    }
    delete it;
    if (redraw) {
      if (AcApDocument* doc = acDocManager->curDocument())
        if (AcTransactionManager* tm = doc->transactionManager()) tm->flushGraphics();
      acedRedraw(nullptr, 1);
    }
  }
  modelSpace->close();
  return UnlockCurDocument();
}

}  // namespace dv

Acad::ErrorStatus RedrawModelSpace() { return dv::RelayerModelSpace(true, true); }
