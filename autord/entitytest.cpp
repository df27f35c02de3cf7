// qev_test: lists the drawing's registered applications, says for each
// whether the picked entity carries its xdata, then names the first record
// of the entity's extension dictionary and its class.

#include "ads/ads.h"
#include "base/rblist.h"
#include "db/acdb.h"
#include "dbxdata.h"
#include "editor/userinput.h"
#include "workers.h"

namespace {

// The text of group 2 of a table record's list, or null.
const ACHAR* RecordName(const resbuf* rec) {
  for (const resbuf* rb = rec; rb != nullptr; rb = rb->rbnext) {
    if (rb->restype == 2 && rb->resval.rstring) return rb->resval.rstring;
  }
  return nullptr;
}

void ListApplications(AcDbObjectId id) {
  for (int rewind = 1;; rewind = 0) {
    dv::RbPtr rec(acdbTblNext(L"APPID", rewind));
    if (!rec) break;
    const ACHAR* name = RecordName(rec.get());
    if (name == nullptr) continue;
    acutPrintf(L"\n%s", name);
    resbuf* list = nullptr;
    ReadEntXData(id, name, &list);
    if (list) acutRelRb(list);
    else acutPrintf(L"    the obj not the app");
  }
}

}  // namespace

bool ListEntityRecords() {
  ads_name ent = {0, 0};
  ads_point at = {0, 0, 0};
  if (acedEntSel(L"\ninput a obj:", ent, at) != RTNORM) return false;
  AcDbObjectId id;
  if (acdbGetObjectId(id, ent) != Acad::eOk) return false;
  ListApplications(id);

  dv::Opened<AcDbEntity> obj(id, AcDb::kForRead);
  if (!obj) return false;
  const AcDbObjectId dictId = obj->extensionDictionary();
  obj.close();
  dv::Opened<AcDbDictionary> dict;
  if (dictId.isNull() || dict.open(dictId, AcDb::kForRead) != Acad::eOk) {
    acutPrintf(L"    \nthe obj not xrecord");
    return false;
  }
  AcDbDictionaryIterator* it = dict->newIterator();
  dict.close();
  const bool empty = it == nullptr || it->done();
  if (!empty) {
    acutPrintf(L"    \nxrecord name is :%s", it->name());
    AcDbObject* entry = nullptr;
    if (it->getObject(entry, AcDb::kForRead) == Acad::eOk) {
      acutPrintf(L"\nthe obj not xrecord %s", entry->isA()->name());
      entry->close();
    }
  }
  delete it;
  return empty;
}
