#include "ads/tblfuncs.h"

#include <map>
#include <string>
#include <utility>

#include "ads/entlist.h"
#include "ads/rbutil.h"
#include "base/strutil.h"
#include "db/acdb.h"
#include "db/dbtablecatalog.h"

using dv::DxfItem;
using dv::DxfItems;

namespace {

using dv::SymbolTableInfo;

// The table an ADS table name names (db/dbtablecatalog.h); null for none.
const SymbolTableInfo* tableNamed(const ACHAR* name) { return name ? dv::symbolTableByAdsName(name) : nullptr; }

const AcDbSymbolTable* tableOf(AcDbDatabase* db, AcDb::SymbolTableKind kind) {
  return db ? AcDbSymbolTable::cast(dv::peekObject(db->symbolTableId(kind))) : nullptr;
}

// The short form of a record's list (see tblfuncs.h).
resbuf* recordList(const SymbolTableInfo& table, const AcDbObjectId& id) {
  const AcDbObject* rec = dv::peekObject(id);
  if (!rec || rec->isErased()) return nullptr;
  AcDbDxfFiler filer(AcDb::kBagFiler, rec->database());
  if (dv::writeObjectFields(rec, &filer) != Acad::eOk) return nullptr;
  DxfItems items{DxfItem::ofString(0, table.adsName)};
  int group = 0;  // inside a 102 group
  for (const DxfItem& it : filer.items()) {
    if (it.code == 102) {
      group = it.text == L"}" ? 0 : 1;
      continue;
    }
    if (group || it.code == 5 || it.code == 100 || it.code == 330 || it.code == 360) continue;
    items.push_back(it);
  }
  return dv::dxfItemsToList(items);
}

// Where acdbTblNext stands: (database serial, table kind) -> index of the
// next record to answer.
std::map<std::pair<std::int64_t, int>, std::size_t>& positions() {
  static std::map<std::pair<std::int64_t, int>, std::size_t> p;
  return p;
}

}  // namespace

namespace dv {
void resetTblNext() { positions().clear(); }
}  // namespace dv

resbuf* acdbTblSearch(const ACHAR* tblname, const ACHAR* sym, int setnext) {
  AcDbDatabase* db = dv::workingDatabase();
  const SymbolTableInfo* t = tableNamed(tblname);
  const AcDbSymbolTable* table = t ? tableOf(db, t->kind) : nullptr;
  if (!table || !sym) return nullptr;
  const AcDbObjectId id = table->findRecord(sym);
  if (id.isNull()) return nullptr;
  if (setnext) {
    const auto& ids = table->recordIds();
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) positions()[{db->serialNumber(), t->kind}] = i + 1;
  }
  return recordList(*t, id);
}

resbuf* acdbTblNext(const ACHAR* tblname, int rewind) {
  AcDbDatabase* db = dv::workingDatabase();
  const SymbolTableInfo* t = tableNamed(tblname);
  const AcDbSymbolTable* table = t ? tableOf(db, t->kind) : nullptr;
  if (!table) return nullptr;
  std::size_t& pos = positions()[{db->serialNumber(), t->kind}];
  if (rewind) pos = 0;
  const auto& ids = table->recordIds();
  while (pos < ids.size()) {
    const AcDbObjectId id = ids[pos++];
    if (resbuf* list = recordList(*t, id)) return list;
  }
  return nullptr;
}

int acdbTblObjName(const ACHAR* tblname, const ACHAR* sym, ads_name result) {
  if (!result) return RTERROR;
  ads_name_clear(result);
  const SymbolTableInfo* t = tableNamed(tblname);
  const AcDbSymbolTable* table = t ? tableOf(dv::workingDatabase(), t->kind) : nullptr;
  if (!table || !sym) return RTERROR;
  const AcDbObjectId id = table->findRecord(sym);
  return !id.isNull() && dv::idToAdsName(id, result) ? RTNORM : RTERROR;
}

int acdbRegApp(const ACHAR* appname) {
  AcDbDatabase* db = dv::workingDatabase();
  if (!db || !appname || !dv::isValidSymbolName(appname)) return RTERROR;
  if (!dv::findSymbol(db, AcDb::kRegAppTable, appname).isNull()) return RTERROR;
  AcDbRegAppTable* table = nullptr;
  if (db->getRegAppTable(table, AcDb::kForWrite) != Acad::eOk) return RTERROR;
  auto* rec = new AcDbRegAppTableRecord();
  Acad::ErrorStatus es = rec->setName(appname);
  if (es == Acad::eOk) es = table->add(rec);
  table->close();
  if (es != Acad::eOk) {
    delete rec;
    return RTERROR;
  }
  rec->close();
  return RTNORM;
}
