#include "dbnames.h"

#include "ads/rbutil.h"
#include "db/dbblkref.h"
#include "db/dbopened.h"
#include "db/dbsymtb.h"

AcDbObjectId GetTextStyleId(const ACHAR* name) {
  AcDbObjectId id;
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbTextStyleTable* table = nullptr;
  if (db == nullptr || db->getTextStyleTable(table, AcDb::kForRead) != Acad::eOk) return id;
  if (table->has(name)) table->getAt(name, id);
  table->close();
  return id;
}

bool GetBlockName(AcDbObjectId refId, CString& name) {
  dv::Opened<AcDbBlockReference> ref(refId, AcDb::kForRead);
  if (!ref) return false;
  const AcDbObjectId blockId = ref->blockTableRecord();
  ref.close();
  dv::Opened<AcDbBlockTableRecord> block(blockId, AcDb::kForRead);
  if (!block) return false;
  ACHAR* text = nullptr;
  const Acad::ErrorStatus es = block->getName(text);
  block.close();
  if (es != Acad::eOk) return false;
  name = text;
  acutDelBuffer(text);
  return true;
}

int GetRegAppNames(std::vector<CString>& names) {
  names.clear();
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbRegAppTable* table = nullptr;
  if (db == nullptr || db->getRegAppTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  AcDbRegAppTableIterator* it = nullptr;
  if (table->newIterator(it) == Acad::eOk) {
    for (it->start(); !it->done(); it->step()) {
      AcDbRegAppTableRecord* rec = nullptr;
      if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
      ACHAR* text = nullptr;
      const Acad::ErrorStatus es = rec->getName(text);
      rec->close();
      if (es != Acad::eOk) continue;
      names.emplace_back(text);
      acutDelBuffer(text);
    }
    delete it;
  }
  table->close();
  return static_cast<int>(names.size());
}
