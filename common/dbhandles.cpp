#include "dbhandles.h"

#include "db/dbobject.h"
#include "db/dbdatabase.h"
#include "db/dbopened.h"
#include "editor/docman.h"

AcDbHandle GetObjectHandle(AcDbObjectId id) {
  dv::Opened<AcDbObject> obj(id, AcDb::kForRead);
  if (!obj) return AcDbHandle();
  const AcDbHandle handle = obj->handle();
  obj.close();
  return handle;
}

AcDbObjectId GetIdFromHandle(const AcDbHandle& handle) {
  AcDbObjectId id;
  AcApDocument* doc = acDocManager ? acDocManager->curDocument() : nullptr;
  AcDbDatabase* db = doc ? doc->database() : nullptr;
  if (db == nullptr || db->getAcDbObjectId(id, false, handle) != Acad::eOk) return AcDbObjectId();
  return id;
}
