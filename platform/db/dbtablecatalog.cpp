/*
 * Holds the symbol-table catalogue and the required records as constant arrays, and answers
 * lookups over them by linear scan. kTables is indexed directly by kind, so symbolTable needs no
 * search; the name and class lookups return the first match in kind order. newRequiredRecord
 * creates a record from its kind's record class, names it, then runs its completion hook against
 * the given database. Hooks that look up other records depend on kRequired listing those records
 * earlier.
 */
#include "db/dbtablecatalog.h"

#include <iterator>

#include "base/strutil.h"
#include "db/dbsymtb.h"

namespace dv {

namespace {

// Constant data only: the record classes take their DXF names from here
// when they register, which may be during the library's static start-up.
constexpr SymbolTableInfo kTables[] = {
    {AcDb::kVportTable, L"VPORT", L"VPORT", &AcDbViewportTable::desc, &AcDbViewportTableRecord::desc},
    {AcDb::kLinetypeTable, L"LTYPE", L"LTYPE", &AcDbLinetypeTable::desc, &AcDbLinetypeTableRecord::desc},
    {AcDb::kLayerTable, L"LAYER", L"LAYER", &AcDbLayerTable::desc, &AcDbLayerTableRecord::desc},
    {AcDb::kTextStyleTable, L"STYLE", L"STYLE", &AcDbTextStyleTable::desc, &AcDbTextStyleTableRecord::desc},
    {AcDb::kViewTable, L"VIEW", L"VIEW", &AcDbViewTable::desc, &AcDbViewTableRecord::desc},
    {AcDb::kUcsTable, L"UCS", L"UCS", &AcDbUCSTable::desc, &AcDbUCSTableRecord::desc},
    {AcDb::kRegAppTable, L"APPID", L"APPID", &AcDbRegAppTable::desc, &AcDbRegAppTableRecord::desc},
    {AcDb::kDimStyleTable, L"DIMSTYLE", L"DIMSTYLE", &AcDbDimStyleTable::desc, &AcDbDimStyleTableRecord::desc},
    {AcDb::kBlockTable, L"BLOCK_RECORD", L"BLOCK", &AcDbBlockTable::desc, &AcDbBlockTableRecord::desc},
};
// With inKindOrder below, this makes kTables[kind] valid for every kind, which symbolTable relies
// on.
static_assert(std::size(kTables) == AcDb::kSymbolTableKinds);
// Compile-time check that entry i holds kind i, e.g. kTables[2].kind must be kLayerTable.
constexpr bool inKindOrder() {
  for (std::size_t i = 0; i < std::size(kTables); ++i)
    if (kTables[i].kind != static_cast<AcDb::SymbolTableKind>(i)) return false;
  return true;
}
static_assert(inKindOrder(), "the catalogue lists the kinds in file order, which is their enum order");

constexpr AcDb::SymbolTableKind kMakingOrder[] = {
    AcDb::kBlockTable, AcDb::kLayerTable, AcDb::kTextStyleTable, AcDb::kLinetypeTable, AcDb::kViewTable,
    AcDb::kUcsTable,   AcDb::kVportTable, AcDb::kRegAppTable,    AcDb::kDimStyleTable,
};
// Only the count is checked here, not that each kind appears exactly once.
static_assert(std::size(kMakingOrder) == AcDb::kSymbolTableKinds);

void completeContinuous(AcDbSymbolTableRecord* rec, AcDbDatabase*) {
  AcDbLinetypeTableRecord::cast(rec)->setComments(L"Solid line");
}

// Finds "Continuous" in db, so that linetype must already be there; kRequired lists it before
// layer "0".
void completeLayerZero(AcDbSymbolTableRecord* rec, AcDbDatabase* db) {
  AcDbLayerTableRecord::cast(rec)->setLinetypeObjectId(findSymbol(db, AcDb::kLinetypeTable, L"Continuous"));
}

constexpr RequiredRecord kRequired[] = {
    {AcDb::kLinetypeTable, L"ByBlock", true, nullptr, nullptr},
    {AcDb::kLinetypeTable, L"ByLayer", true, &HeaderVars::celtype, nullptr},
    {AcDb::kLinetypeTable, L"Continuous", true, nullptr, completeContinuous},
    {AcDb::kLayerTable, L"0", true, &HeaderVars::clayer, completeLayerZero},
    {AcDb::kTextStyleTable, L"Standard", true, &HeaderVars::textstyle, nullptr},
    {AcDb::kRegAppTable, L"ACAD", true, nullptr, nullptr},
    {AcDb::kDimStyleTable, L"Standard", true, &HeaderVars::dimstyle, nullptr},
    {AcDb::kVportTable, L"*Active", false, nullptr, nullptr},
    {AcDb::kBlockTable, ACDB_MODEL_SPACE, true, nullptr, nullptr},
    {AcDb::kBlockTable, ACDB_PAPER_SPACE, true, nullptr, nullptr},
};

}  // namespace

std::span<const SymbolTableInfo> symbolTables() { return kTables; }

// kind must be a valid kind value, since it is used unchecked as the index.
const SymbolTableInfo& symbolTable(AcDb::SymbolTableKind kind) { return kTables[kind]; }

const SymbolTableInfo* symbolTableByDxfName(std::wstring_view name) {
  for (const SymbolTableInfo& t : kTables)
    if (name == t.dxfName) return &t;
  return nullptr;
}

const SymbolTableInfo* symbolTableByAdsName(std::wstring_view name) {
  for (const SymbolTableInfo& t : kTables)
    if (equalsNoCase(name, t.adsName)) return &t;
  return nullptr;
}

// Returns the first kind, in kind order, whose record class cls is or derives from.
const SymbolTableInfo* symbolTableOfRecordClass(const AcRxClass* cls) {
  if (!cls) return nullptr;
  for (const SymbolTableInfo& t : kTables)
    if (cls->isDerivedFrom(t.recordClass())) return &t;
  return nullptr;
}

std::span<const AcDb::SymbolTableKind> symbolTableMakingOrder() { return kMakingOrder; }

AcDbSymbolTable* newSymbolTable(AcDb::SymbolTableKind kind) {
  return AcDbSymbolTable::cast(symbolTable(kind).tableClass()->create());
}

std::span<const RequiredRecord> requiredRecords() { return kRequired; }

const RequiredRecord* requiredRecord(AcDb::SymbolTableKind kind, std::wstring_view name) {
  // The kind must match exactly while the name ignores case, so "standard" finds both "Standard"
  // entries, one per kind.
  for (const RequiredRecord& r : kRequired)
    if (r.kind == kind && equalsNoCase(name, r.name)) return &r;
  return nullptr;
}

AcDbSymbolTableRecord* newRequiredRecord(const RequiredRecord& rec, AcDbDatabase* db) {
  auto* made = AcDbSymbolTableRecord::cast(symbolTable(rec.kind).recordClass()->create());
  made->setName(rec.name);
  // Runs after setName so the hook sees a named record; the hook may read db.
  if (rec.complete) rec.complete(made, db);
  return made;
}

const wchar_t* defaultCurrentName(AcDbObjectId HeaderVars::* current) {
  // The null test matters: several entries have a null current, and a null argument would
  // otherwise match "ByBlock" first.
  for (const RequiredRecord& r : kRequired)
    if (current && r.current == current) return r.name;
  return nullptr;
}

}  // namespace dv
