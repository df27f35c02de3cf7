// The document's transaction manager and the drawing's system variables.

#include "editor/docdb.h"

#include <string>

#include "db/dbdatabase.h"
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

// Binds `name` to a reader and writer of the editor's database; without a
// database the variable reads as its default and refuses new values.
void bindToDatabase(const std::wstring& name, std::function<SysVarValue(AcDbDatabase*)> read,
                    std::function<bool(AcDbDatabase*, const SysVarValue&)> write) {
  bindSysVar(
      name,
      [name, read] {
        AcDbDatabase* db = editorDatabase();
        return db ? read(db) : defaultOf(name);
      },
      [write](const SysVarValue& v) {
        AcDbDatabase* db = editorDatabase();
        return db && write(db, v);
      });
}

// Changes one header variable through a copy of the header.
template <typename Change>
bool changeHeader(AcDbDatabase* db, Change change) {
  HeaderVars vars = db->headerVars();
  if (!change(vars)) return false;
  db->setHeaderVars(vars);
  return true;
}

// The drawing's dimension variable behind a system variable, or null.
// Group code 279 is DIMTMOVE to the editor.
const DimVarDef* drawingDimVar(const std::wstring& name) {
  if (name == L"DIMTMOVE") return findDimVarByCode(279);
  return findDimVar(name);
}

bool kindsAgree(int sysVarType, RbKind kind) {
  return (sysVarType == RTREAL && kind == RbKind::kReal) || (sysVarType == RTSHORT && kind == RbKind::kShort) ||
         (sysVarType == RTSTR && kind == RbKind::kString);
}

void bindDimVar(const std::wstring& name, const DimVarDef& dv) {
  const std::wstring dimName = dv.name;
  const RbKind kind = dv.kind;
  bindToDatabase(
      name,
      [dimName, kind](AcDbDatabase* db) {
        const DimVars& vars = db->headerVars().dim;
        if (kind == RbKind::kReal) return SysVarValue::realValue(vars.real(dimName));
        if (kind == RbKind::kShort) return SysVarValue::shortValue(vars.integer(dimName));
        return SysVarValue::stringValue(vars.text(dimName));
      },
      [dimName, kind](AcDbDatabase* db, const SysVarValue& v) {
        return changeHeader(db, [&](HeaderVars& h) {
          if (kind == RbKind::kReal) return h.dim.setReal(dimName, v.real);
          if (kind == RbKind::kShort) return h.dim.setInt(dimName, v.integer);
          return h.dim.setText(dimName, v.text);
        });
      });
}

// The variables bindDrawingSysVars moved into the drawing.
std::vector<std::wstring>& bound() {
  static std::vector<std::wstring> names;
  return names;
}

}  // namespace

void bindDrawingSysVars() {
  unbindDrawingSysVars();
  bindToDatabase(
      L"CLAYER", [](AcDbDatabase* db) { return SysVarValue::stringValue(recordName(db, db->clayer())); },
      [](AcDbDatabase* db, const SysVarValue& v) {
        const AcDbObjectId id = findSymbol(db, AcDb::kLayerTable, v.text);
        return !id.isNull() && db->setClayer(id) == Acad::eOk;
      });
  bound().push_back(L"CLAYER");
  bindToDatabase(
      L"DIMSTYLE", [](AcDbDatabase* db) { return SysVarValue::stringValue(recordName(db, db->dimstyle())); },
      [](AcDbDatabase* db, const SysVarValue& v) {
        const AcDbObjectId id = findSymbol(db, AcDb::kDimStyleTable, v.text);
        return !id.isNull() && db->setDimstyle(id) == Acad::eOk;
      });
  bound().push_back(L"DIMSTYLE");
  bindToDatabase(
      L"LUNITS", [](AcDbDatabase* db) { return SysVarValue::shortValue(db->headerVars().lunits); },
      [](AcDbDatabase* db, const SysVarValue& v) {
        return changeHeader(db, [&](HeaderVars& h) {
          h.lunits = v.integer;
          return true;
        });
      });
  bound().push_back(L"LUNITS");
  bindToDatabase(
      L"LUPREC", [](AcDbDatabase* db) { return SysVarValue::shortValue(db->headerVars().luprec); },
      [](AcDbDatabase* db, const SysVarValue& v) {
        return changeHeader(db, [&](HeaderVars& h) {
          h.luprec = v.integer;
          return true;
        });
      });
  bound().push_back(L"LUPREC");
  for (const std::wstring& name : sysVarNames()) {
    if (name.rfind(L"DIM", 0) != 0 || name == L"DIMSTYLE") continue;
    const DimVarDef* d = drawingDimVar(name);
    const SysVarDef* def = findSysVar(name);
    if (!d || !def || !kindsAgree(def->type, d->kind)) continue;
    bindDimVar(name, *d);
    bound().push_back(name);
  }
}

void unbindDrawingSysVars() {
  for (const std::wstring& name : bound()) bindSysVar(name, nullptr, nullptr);
  bound().clear();
}

}  // namespace dv
