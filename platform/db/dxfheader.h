#pragma once
// The HEADER section of a drawing file: the database's header variables
// both ways.
//
// Written: $ACADVER (AC1015), $ACADMAINTVER, $DWGCODEPAGE (ANSI_1252),
// $INSBASE, $EXTMIN, $EXTMAX, $LIMMIN, $LIMMAX (2D), $LTSCALE, $TEXTSIZE,
// $CLAYER (8), $CELTYPE (6), $CECOLOR (62), $CELTSCALE, $TEXTSTYLE (7),
// $DIMSTYLE (2), every dimension variable ($DIMSCALE ..., reals under 40,
// integers under 70, text under 1; the variable of DIMSTYLE group 279 is
// $DIMTMOVE) with $DIMTXSTY (7), $LUNITS, $LUPREC, $PDMODE, $PDSIZE,
// $MEASUREMENT, $INSUNITS, $HANDSEED (5), then every other variable a file
// brought, as it came.
//
// Read: the variables above into their fields (a known variable under
// another group code is an error); $ACADVER, $ACADMAINTVER, $DWGCODEPAGE and
// $HANDSEED are the reader's; any other variable is kept in
// HeaderVars::others under its upper-case name without "$". The record
// names ($CLAYER, $CELTYPE, $TEXTSTYLE, $DIMSTYLE, $DIMTXSTY) are resolved
// once the tables are read. They are current settings, not drawing data, and
// files in the wild name records their tables lack (a dimension style
// "ISO-25" with only "Standard" defined), so a name the table lacks falls
// back to "0", ByLayer, "Standard", "Standard" and none: what a new drawing
// makes current (db/dbtablecatalog.h). A header naming no record is
// written with these names too.

#include <string>
#include <vector>

#include "db/dbdatabase.h"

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
  explicit DxfHeaderIn(const HeaderVars& start) : vars_(start) {}
  // Takes one variable; false with a message (without the line) when its
  // items do not fit it.
  bool take(const DxfHeaderVar& var, std::wstring& message);
  // Resolves the names in db; false with the failing variable's line and a
  // message.
  bool finish(AcDbDatabase* db, int& line, std::wstring& message);
  const HeaderVars& vars() const { return vars_; }

 private:
  struct Name {
    std::wstring text;
    int line = 0;
  };
  HeaderVars vars_;
  Name clayer_, celtype_, textstyle_, dimstyle_, dimtxsty_;
};

}  // namespace dv
