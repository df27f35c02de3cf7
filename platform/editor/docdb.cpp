// The document's transaction manager and the drawing's system variables.

#include "editor/docdb.h"

#include <cmath>
#include <string>

#include "db/dbheadervars.h"
#include "db/dbsymtb.h"
#include "editor/docman.h"
#include "editor/sysvars.h"

// ---- transactions ------------------------------------------------------------------

AcDbTransactionManager* AcTransactionManager::target() const { return db_ ? db_->transactionManager() : nullptr; }

AcTransaction* AcTransactionManager::startTransaction() {
  AcDbTransactionManager* t = target();
  return t ? t->startTransaction() : nullptr;
}

Acad::ErrorStatus AcTransactionManager::endTransaction() {
  AcDbTransactionManager* t = target();
  return t ? t->endTransaction() : Acad::eNoDatabase;
}

Acad::ErrorStatus AcTransactionManager::abortTransaction() {
  AcDbTransactionManager* t = target();
  return t ? t->abortTransaction() : Acad::eNoDatabase;
}

int AcTransactionManager::numActiveTransactions() const {
  AcDbTransactionManager* t = target();
  return t ? t->numActiveTransactions() : 0;
}

AcTransaction* AcTransactionManager::topTransaction() const {
  AcDbTransactionManager* t = target();
  return t ? t->topTransaction() : nullptr;
}

Acad::ErrorStatus AcTransactionManager::getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                                  bool openErased) {
  obj = nullptr;
  AcDbTransactionManager* t = target();
  return t ? t->getObject(obj, id, mode, openErased) : Acad::eNoDatabase;
}

Acad::ErrorStatus AcTransactionManager::queueForGraphicsFlush() {
  AcDbTransactionManager* t = target();
  return t ? t->queueForGraphicsFlush() : Acad::eOk;
}

Acad::ErrorStatus AcTransactionManager::flushGraphics() {
  ++flushes_;
  if (AcDbTransactionManager* t = target()) t->flushGraphics();
  return Acad::eOk;
}

void AcTransactionManager::enableGraphicsFlush(bool enable) {
  if (AcDbTransactionManager* t = target()) t->enableGraphicsFlush(enable);
}

// ---- drawing variables ----------------------------------------------------------------

namespace dv {

AcDbDatabase* editorDatabase() {
  if (const AcApDocument* doc = acDocManagerPtr()->curDocument())
    if (doc->database()) return doc->database();
  return acdbHostApplicationServices()->workingDatabase();
}

namespace {

// The name of a symbol table record, read without opening it (a record
// open for write elsewhere must not make the variable unreadable).
std::wstring recordName(AcDbDatabase* db, const AcDbObjectId& id) {
  return db && id.database() == db ? symbolName(id) : L"";
}

SysVarValue defaultOf(std::wstring_view name) {
  const SysVarDef* def = findSysVar(name);
  if (!def) return SysVarValue();
  return def->initialFn ? def->initialFn() : def->initial;
}

// A header variable's value as its system variable's type holds it.
SysVarValue toSysVar(int type, const DxfItem& item) {
  double number = 0.0;
  item.getReal(number);
  switch (type) {
    case RTREAL:
      return SysVarValue::realValue(number);
    case RTSHORT:
      return SysVarValue::shortValue(static_cast<int>(number));
    case RTPOINT:
    case RT3DPOINT:
      return SysVarValue::pointValue(item.point, type);
    default:
      return SysVarValue::stringValue(item.text);
  }
}

// A system variable's value as an item of the header variable's group.
DxfItem toItem(const HeaderVarDef& def, const SysVarValue& v) {
  switch (v.type) {
    case RTREAL:
      return DxfItem::ofReal(def.code, v.real);
    case RTSHORT:
    case RTLONG:
      return wholeItem(v.integer);
    case RTPOINT:
    case RT3DPOINT: {
      DxfItem it = DxfItem::ofPoint(def.code, v.point);
      it.flat = v.type == RTPOINT;
      return it;
    }
    default:
      return DxfItem::ofString(def.code, v.text);
  }
}

// The system variable type of a header variable's value; RTNONE for a
// kind no system variable holds.
int sysVarType(const HeaderVarDef& def) {
  switch (def.kind) {
    case HeaderKind::kReal:
      return RTREAL;
    case HeaderKind::kInt:
      return RTSHORT;
    case HeaderKind::kPoint:
      return RT3DPOINT;
    case HeaderKind::kFlatPoint:
      return RTPOINT;
    case HeaderKind::kRecord:
    case HeaderKind::kText:
      return RTSTR;
    default:
      return RTNONE;
  }
}

// Binds the system variable of a header variable to the editor's database;
// without a database it reads as its default and refuses new values.
void bindToDatabase(const HeaderVarDef& def, int type) {
  const std::wstring name = def.name;
  bindSysVar(
      name,
      [&def, type, name] {
        AcDbDatabase* db = editorDatabase();
        if (!db) return defaultOf(name);
        if (def.kind == HeaderKind::kRecord)
          return SysVarValue::stringValue(recordName(db, headerRecord(db->headerVars(), def)));
        return toSysVar(type, headerValue(db->headerVars(), def));
      },
      [&def](const SysVarValue& v) {
        AcDbDatabase* db = editorDatabase();
        if (!db) return false;
        if (def.kind != HeaderKind::kRecord) return db->setHeaderValue(def, toItem(def, v)) == Acad::eOk;
        const AcDbObjectId id = findSymbol(db, def.table, v.text);
        return !id.isNull() && db->setHeaderRecord(def, id) == Acad::eOk;
      });
}

// The variables bindDrawingSysVars moved into the drawing.
std::vector<std::wstring>& bound() {
  static std::vector<std::wstring> names;
  return names;
}

}  // namespace

std::vector<SysVarDef> drawingSysVarDefs() {
  std::vector<SysVarDef> out;
  for (const HeaderVarDef& h : headerVarDefs()) {
    if (!h.sysvar) continue;
    SysVarDef d;
    d.name = h.name;
    d.type = sysVarType(h);
    d.initial = toSysVar(d.type, headerDefault(h));
    if (d.type == RTSTR) {
      // A record is named; a text may be anything.
      if (h.kind == HeaderKind::kRecord) d.validate = [](const SysVarValue& v) { return !v.text.empty(); };
    } else if (d.type == RTREAL || d.type == RTSHORT) {
      if (std::isfinite(h.range.low)) d.min = h.range.low;
      if (std::isfinite(h.range.high)) d.max = h.range.high;
      const VarRange range = h.range;
      d.validate = [range](const SysVarValue& v) { return range.holds(v.type == RTREAL ? v.real : v.integer); };
    }
    out.push_back(std::move(d));
  }
  return out;
}

void bindDrawingSysVars() {
  unbindDrawingSysVars();
  for (const HeaderVarDef& h : headerVarDefs()) {
    const SysVarDef* def = h.sysvar ? findSysVar(h.name) : nullptr;
    if (!def) continue;
    bindToDatabase(h, def->type);
    bound().push_back(h.name);
  }
}

void unbindDrawingSysVars() {
  for (const std::wstring& name : bound()) bindSysVar(name, nullptr, nullptr);
  bound().clear();
}

}  // namespace dv
