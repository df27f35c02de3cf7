#pragma once
// The symbol-table catalogue: what the platform knows about the nine kinds
// of symbol table, written once. The new drawing, the drawing-file reader
// and writer, the header variables, the ADS table functions and acdbEntMake
// all read it here.
//
// For each kind: its AcDb::SymbolTableKind, the name a drawing file gives
// the table and its records (also the record class's DXF name), the name
// the ADS table functions take ("BLOCK" where files say "BLOCK_RECORD"),
// and the runtime classes of the table and its records. Files list the
// tables in the order of the kinds; a new drawing makes them in another
// order (blocks first), which fixes the handles of the tables of every new
// drawing and of every file that lacked them.
//
// The records a drawing must hold, in the order they are made: linetypes
// ByBlock, ByLayer and Continuous ("Solid line"), layer "0" on Continuous,
// text style "Standard", application "ACAD", dimension style "Standard",
// viewport "*Active", blocks *Model_Space and *Paper_Space. All but
// "*Active" refuse erase and renaming. Layer "0", ByLayer and the two
// "Standard" styles are the current layer, linetype, text style and
// dimension style of a new drawing, and what the header falls back to.

#include <span>
#include <string>

#include "db/dbdatabase.h"

class AcDbSymbolTable;
class AcDbSymbolTableRecord;

namespace dv {

struct SymbolTableInfo {
  AcDb::SymbolTableKind kind;
  const wchar_t* dxfName;  // "LAYER", ..., "BLOCK_RECORD"
  const wchar_t* adsName;  // "LAYER", ..., "BLOCK"
  AcRxClass* (*tableClass)();
  AcRxClass* (*recordClass)();
};

// Every kind in the order a drawing file lists them, which is the order of
// AcDb::SymbolTableKind (symbolTables()[k].kind == k).
std::span<const SymbolTableInfo> symbolTables();
const SymbolTableInfo& symbolTable(AcDb::SymbolTableKind kind);
// The kind a drawing file names so (exactly: files spell them in capitals);
// null for none.
const SymbolTableInfo* symbolTableByDxfName(std::wstring_view name);
// The kind the ADS table functions name so, in any case; null for none.
const SymbolTableInfo* symbolTableByAdsName(std::wstring_view name);
// The kind whose records are of cls or a class derived from it; null for none.
const SymbolTableInfo* symbolTableOfRecordClass(const AcRxClass* cls);
// The kinds in the order a new drawing makes its tables.
std::span<const AcDb::SymbolTableKind> symbolTableMakingOrder();
// A new empty table of the kind (not in a database).
AcDbSymbolTable* newSymbolTable(AcDb::SymbolTableKind kind);

struct RequiredRecord {
  AcDb::SymbolTableKind kind;
  const wchar_t* name;
  bool fixed;                              // refuses erase and renaming
  AcDbObjectId HeaderVars::* current;      // the header variable naming it in a new drawing, or null
  // Gives a new record what it holds beyond its name (null: nothing); db
  // is the database it is made for.
  void (*complete)(AcDbSymbolTableRecord* rec, AcDbDatabase* db);
};

// The records a drawing must hold, in the order they are made (a record
// comes after those it names).
std::span<const RequiredRecord> requiredRecords();
// The required record of the kind with that name (case ignored); null when
// the name is not one.
const RequiredRecord* requiredRecord(AcDb::SymbolTableKind kind, std::wstring_view name);
// A new record (not in a database) as a drawing holds it; the records it
// names are looked up in db.
AcDbSymbolTableRecord* newRequiredRecord(const RequiredRecord& rec, AcDbDatabase* db);
// The name of the required record a new drawing's header variable names
// (&HeaderVars::clayer: "0"); null when none is.
const wchar_t* defaultCurrentName(AcDbObjectId HeaderVars::* current);

}  // namespace dv
