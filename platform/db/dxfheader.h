#pragma once
// The HEADER section of a drawing file: the database's header variables
// both ways, as the header-variable table (db/dbheadervars.h) describes
// them.
//
// Written: every variable of the table in its order (a record variable by
// its record's name, falling back to the name a new drawing makes current;
// DIMTXSTY left out when it names none), then every other variable a file
// brought, as it came.
//
// Read: each variable of the table into its field, when it has one group of
// its code holding a value of its kind and range (otherwise take() answers
// why, and the reader keeps the usual value); an on/off dimension setting
// takes any whole number of 16 bits, held as 1 when it is not 0
// (VarRange::settled), so a setting the file turned on is saved on and
// setvar takes back what getvar answers; $ACADVER, $ACADMAINTVER and
// $HANDSEED are the reader's own; any other variable is kept in
// HeaderVars::others under its upper-case name without "$". The record
// names are resolved once the tables are read. They are current settings,
// not drawing data, and files in the wild name records their tables lack (a
// dimension style "ISO-25" with only "Standard" defined), so a name the
// table lacks falls back to what a new drawing makes current
// (db/dbtablecatalog.h); DIMTXSTY then counts as left out.
//
// A dimension variable the header leaves out (DIMTXSTY included) takes the
// value of the current dimension style (whose own groups a file leaves out
// have the format's defaults for the drawing's measurement system), so that
// a save never contradicts the style its dimensions were drawn with.

#include <string>
#include <vector>

#include "db/dbheadervars.h"

namespace dv {

struct DxfHeaderVar {
  std::wstring name;  // without "$"
  DxfItems items;
  int line = 0;       // where a file had it (0 when made here)
};

// The variables of db as the file carries them, in the order written.
std::vector<DxfHeaderVar> dxfHeaderOut(const AcDbDatabase* db);

// Collects a file's variables; finish() resolves the record names in db.
class DxfHeaderIn {
 public:
  explicit DxfHeaderIn(const HeaderVars& start) : start_(start), vars_(start) {}
  // Takes one variable; false with a message (without the line) when its
  // items do not fit it. A variable given again takes the later value; one
  // whose value is refused is as if the file left it out (its usual value),
  // whatever an earlier group gave it, so that the last always counts.
  bool take(const DxfHeaderVar& var, std::wstring& message);
  // Resolves the names in db; false with the failing variable's line and a
  // message.
  bool finish(AcDbDatabase* db, int& line, std::wstring& message);
  const HeaderVars& vars() const { return vars_; }

 private:
  // A record variable's name as the file gave it.
  struct Name {
    const HeaderVarDef* def;
    std::wstring text;
    int line = 0;
  };
  // The variable as if the file left it out.
  void forget(const HeaderVarDef& def);

  const HeaderVars start_;
  HeaderVars vars_;
  std::vector<Name> names_;
  // The dimension variables the file gave (by index in dimVarDefs()).
  std::vector<bool> givenDims_ = std::vector<bool>(kDimVarCount, false);
};

}  // namespace dv
