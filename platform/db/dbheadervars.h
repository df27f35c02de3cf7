#pragma once
// Header variables: every setting a drawing keeps in the HEADER section of
// its file, written once. Each has its name (the file's without "$", which
// is also its system variable's name), the group code of its value, its
// kind, where HeaderVars keeps it, its default and range, whether it is a
// system variable of the drawing, and which symbol table names its records.
// The file reader and writer (db/dxfheader.h), the database's setters, the
// system variables and their drawing bindings (editor/docdb.h) all read
// this table; adding a variable is a row here and a field in HeaderVars.
//
// The table itself (dbheadervars.cpp) lists the variables in the order a
// file carries them: the file's own ($ACADVER, $ACADMAINTVER), the code
// page, the points, scales and current records, the 59 dimension variables
// of db/dbdimvars.h with their defaults and ranges (reals under 40, whole
// numbers under 70, texts under 1; group 279's is $DIMTMOVE), $DIMTXSTY,
// the units and point settings, and $HANDSEED last.
//
// LUNITS takes 1 to 6 both from a file and through setvar: the format's
// sixth form (the desktop's number format) is one a drawing may carry, and
// a value the drawing holds must be one the host takes back.
//
// A record variable's default is the record a new drawing makes current,
// as the symbol-table catalogue names it (db/dbtablecatalog.h): "0",
// ByLayer, "Standard", "Standard"; DIMTXSTY has none.

#include <span>
#include <string>
#include <variant>

#include "db/dbdatabase.h"

namespace dv {

// What a variable's value is.
enum class HeaderKind {
  kFile,       // the file's own: written as its default, never kept
  kCodePage,   // the code page's name (HeaderVars::codepage)
  kHandseed,   // the database's handle seed, as a handle
  kReal,       // a finite number
  kInt,        // a whole number of 16 bits
  kText,       // a text
  kPoint,      // a 3D point
  kFlatPoint,  // a 2D point
  kRecord,     // the name of a record of `table` (HeaderVars keeps its id)
};

// A dimension variable's place: its index in dimVarDefs() (HeaderVars::dim).
struct DimSlot {
  std::size_t index;
};
// Where HeaderVars keeps a variable: a field, a dimension variable, or
// DIMTXSTY's id in HeaderVars::dim; nothing for the file's own.
using HeaderField = std::variant<std::monostate, double HeaderVars::*, int HeaderVars::*, AcGePoint3d HeaderVars::*,
                                 AcGePoint2d HeaderVars::*, AcDbObjectId HeaderVars::*, AcDbObjectId DimVars::*,
                                 std::wstring HeaderVars::*, DimSlot>;

struct HeaderVarDef {
  const wchar_t* name;  // without "$", in capitals
  int code;             // the group code of its value
  HeaderKind kind;
  HeaderField field;
  double initial[3];    // the default of a number (initial[0]) or a point
  const wchar_t* text;  // the default of a text (the file's own, the code page)
  VarRange range;       // of a number
  bool sysvar;          // a system variable that lives in the drawing
  AcDb::SymbolTableKind table;  // kRecord: the table naming its records
};

// Every header variable in the order a file carries them. The rows live as
// long as the program.
std::span<const HeaderVarDef> headerVarDefs();
// The variable of that name (case ignored, without "$"); null for none.
// Group 279's dimension variable is DIMTMOVE here; DIMATMOVE is none.
const HeaderVarDef* findHeaderVar(std::wstring_view name);

// The default as an item of the variable's group: a record variable's is
// the name of the record a new drawing names ("" for none), HANDSEED's "".
// The table's defaults are a metric drawing's, as a file that leaves
// $MEASUREMENT out is read, but for the dimension variables' (DimVarDef's,
// an imperial drawing's).
DxfItem headerDefault(const HeaderVarDef& def);
// The file format's defaults for a drawing of that measurement system, the
// one place they are chosen: the table's for a metric drawing; for an
// imperial one (MEASUREMENT 0) INSUNITS 1 (inches), LIMMAX 12,9 and
// TEXTSIZE 0.2 in place of 4 (millimetres), 420,297 and 2.5, the rows
// besides the dimension variables that the format gives apart for the two
// systems. The dimension variables are DimVars::defaults of that system;
// the records are left for the drawing to name. A new drawing takes them
// (AcDbDatabase).
HeaderVars headerDefaults(int measurement);
// The name of the record a new drawing's record variable names; null when
// none is (DIMTXSTY) or the variable names no record.
const wchar_t* headerFallbackName(const HeaderVarDef& def);

// The value of a variable that vars holds by value (every kind but kRecord
// and kHandseed; kFile answers its default) as an item of its group.
DxfItem headerValue(const HeaderVars& vars, const HeaderVarDef& def);
// Sets such a variable from an item (numbers of any kind convert; a whole
// number must be one); false, nothing changed, when the item is not of the
// variable's kind or the number is outside its range. kFile, kHandseed and
// kRecord take nothing here.
bool setHeaderValue(HeaderVars& vars, const HeaderVarDef& def, const DxfItem& item);
// A whole number as an item that keeps it whole (ofInt under a 16-bit
// code would cut it to 16 bits before the range is asked).
DxfItem wholeItem(std::int64_t v);
// Where a record variable keeps its record's id.
AcDbObjectId& headerRecord(HeaderVars& vars, const HeaderVarDef& def);
const AcDbObjectId& headerRecord(const HeaderVars& vars, const HeaderVarDef& def);

}  // namespace dv
