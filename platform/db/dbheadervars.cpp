/*
 * Holds the table of header variables and the code that reads, writes and defaults them through
 * the member pointers kept in each row's variant. headerTable builds the rows once from
 * kHeaderRows, replacing the one nameless placeholder row with a row per dimension variable, and
 * indexes them by name. headerDefault turns a row into its default item. headerValue reads a value
 * from HeaderVars, and setHeaderValue checks an item and stores it. The HeaderVars constructor
 * seeds every non-dimension field by feeding each default through setHeaderValue. headerDefaults
 * then overlays the imperial rows and sets the dimension variables.
 */
#include "db/dbheadervars.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <vector>

#include "base/strutil.h"
#include "db/dbtablecatalog.h"

namespace dv {

namespace {

// Gives a name to the sysvar argument at the call sites below.
constexpr bool kIsSysVar = true;

// A file row has no field (monostate), so headerValue and setHeaderValue never keep its value. Its
// default is the text when one is given, otherwise the number.
constexpr HeaderVarDef fileRow(const wchar_t* name, int code, double number, const wchar_t* text) {
  return {name, code, HeaderKind::kFile, {}, {number, 0, 0}, text, {}, false, AcDb::kVportTable};
}
constexpr HeaderVarDef codePageRow(const wchar_t* name, int code, const wchar_t* text) {
  return {name, code, HeaderKind::kCodePage, &HeaderVars::codepage, {}, text, {}, false, AcDb::kVportTable};
}
// No field and no default: headerDefault answers "" and setHeaderValue rejects any item for it.
constexpr HeaderVarDef seedRow(const wchar_t* name, int code) {
  return {name, code, HeaderKind::kHandseed, {}, {}, nullptr, {}, false, AcDb::kVportTable};
}
// Point and flat-point rows always use group 10; real rows always use group 40.
constexpr HeaderVarDef pointRow(const wchar_t* name, AcGePoint3d HeaderVars::* field, double x, double y, double z) {
  return {name, 10, HeaderKind::kPoint, field, {x, y, z}, nullptr, {}, false, AcDb::kVportTable};
}
constexpr HeaderVarDef flatPointRow(const wchar_t* name, AcGePoint2d HeaderVars::* field, double x, double y) {
  return {name, 10, HeaderKind::kFlatPoint, field, {x, y, 0}, nullptr, {}, false, AcDb::kVportTable};
}
constexpr HeaderVarDef realRow(const wchar_t* name, double HeaderVars::* field, double initial, VarRange range) {
  return {name, 40, HeaderKind::kReal, field, {initial, 0, 0}, nullptr, range, false, AcDb::kVportTable};
}
// The whole-number default is kept as a double in initial[0], and headerDefault casts it back to
// an integer.
constexpr HeaderVarDef wholeRow(const wchar_t* name, int code, int HeaderVars::* field, int initial, VarRange range,
                                bool sysvar = false) {
  return {name, code, HeaderKind::kInt, field, {double(initial), 0, 0}, nullptr, range, sysvar, AcDb::kVportTable};
}
// A template, so the field may be a HeaderVars member or a DimVars member (as for DIMTXSTY).
// Record rows have no default value; headerDefault names the record through headerFallbackName.
template <class Field>
constexpr HeaderVarDef recordRow(const wchar_t* name, int code, Field field, AcDb::SymbolTableKind table,
                                 bool sysvar = false) {
  return {name, code, HeaderKind::kRecord, field, {}, nullptr, {}, sysvar, table};
}
// Where the dimension variables go (expanded from db/dbdimvars.h).
constexpr HeaderVarDef kDimensionVariables = {nullptr, 0, HeaderKind::kReal, {}, {}, nullptr, {}, true,
                                              AcDb::kVportTable};

// The order of these rows is the order a file carries them. The nameless kDimensionVariables entry
// is the marker that headerTable expands in place.
constexpr HeaderVarDef kHeaderRows[] = {
    fileRow(L"ACADVER", 1, 0, L"AC1015"),
    fileRow(L"ACADMAINTVER", 70, 6, nullptr),
    codePageRow(L"DWGCODEPAGE", 3, L"ANSI_1252"),
    pointRow(L"INSBASE", &HeaderVars::insbase, 0, 0, 0),
    pointRow(L"EXTMIN", &HeaderVars::extmin, 1e20, 1e20, 1e20),
    pointRow(L"EXTMAX", &HeaderVars::extmax, -1e20, -1e20, -1e20),
    flatPointRow(L"LIMMIN", &HeaderVars::limmin, 0, 0),
    flatPointRow(L"LIMMAX", &HeaderVars::limmax, 420, 297),
    realRow(L"LTSCALE", &HeaderVars::ltscale, 1.0, positive()),
    realRow(L"TEXTSIZE", &HeaderVars::textsize, 2.5, positive()),
    recordRow(L"CLAYER", 8, &HeaderVars::clayer, AcDb::kLayerTable, kIsSysVar),
    recordRow(L"CELTYPE", 6, &HeaderVars::celtype, AcDb::kLinetypeTable),
    wholeRow(L"CECOLOR", 62, &HeaderVars::cecolor, 256, between(0, 256)),
    realRow(L"CELTSCALE", &HeaderVars::celtscale, 1.0, positive()),
    recordRow(L"TEXTSTYLE", 7, &HeaderVars::textstyle, AcDb::kTextStyleTable),
    recordRow(L"DIMSTYLE", 2, &HeaderVars::dimstyle, AcDb::kDimStyleTable, kIsSysVar),
    kDimensionVariables,
    recordRow(L"DIMTXSTY", 7, &DimVars::textStyle, AcDb::kTextStyleTable),
    wholeRow(L"LUNITS", 70, &HeaderVars::lunits, 2, between(1, 6), kIsSysVar),
    wholeRow(L"LUPREC", 70, &HeaderVars::luprec, 4, between(0, 8), kIsSysVar),
    wholeRow(L"PDMODE", 70, &HeaderVars::pdmode, 0, kShortRange),
    realRow(L"PDSIZE", &HeaderVars::pdsize, 0.0, anyNumber()),
    wholeRow(L"PROXYGRAPHICS", 70, &HeaderVars::proxygraphics, 1, between(0, 1), kIsSysVar),
    // A file that leaves it out is read as metric (a new drawing is
    // imperial throughout, headerDefaults).
    wholeRow(L"MEASUREMENT", 70, &HeaderVars::measurement, kMeasurementMetric, between(0, 1)),
    wholeRow(L"INSUNITS", 70, &HeaderVars::insunits, AcDb::kUnitsMillimeters, between(0, 20)),
    seedRow(L"HANDSEED", 5),
};

// The defaults of an imperial drawing where they are not the table's
// (metric) ones; the dimension variables' are DimVars::defaults.
struct ImperialDefault {
  const wchar_t* name;
  // All three slots are copied into a row's initial, so a point row such as LIMMAX can be
  // overridden too.
  double value[3];
};
// Every name here must have a row, because headerDefaults dereferences findHeaderVar's result
// without a null check.
constexpr ImperialDefault kImperial[] = {
    {L"LIMMAX", {12, 9, 0}},
    {L"TEXTSIZE", {0.2, 0, 0}},
    {L"MEASUREMENT", {kMeasurementImperial, 0, 0}},
    {L"INSUNITS", {AcDb::kUnitsInches, 0, 0}},
};

// The header's row of a dimension variable: its group by kind, and
// DIMTMOVE for group 279 (the style table's DIMATMOVE).
HeaderVarDef dimensionRow(const DimVarDef& d, std::size_t index) {
  // Starting from the placeholder gives every dimension row sysvar true.
  HeaderVarDef row = kDimensionVariables;
  row.name = d.code == 279 ? L"DIMTMOVE" : d.name;
  const bool text = d.kind == RbKind::kString, real = d.kind == RbKind::kReal;
  // Any kind other than string or real becomes a whole number under group 70.
  row.kind = text ? HeaderKind::kText : real ? HeaderKind::kReal : HeaderKind::kInt;
  row.code = text ? 1 : real ? 40 : 70;
  row.field = DimSlot{index};
  // A text row still stores defaultInt here, but headerDefault answers "" for kText regardless.
  row.initial[0] = real ? d.defaultReal : d.defaultInt;
  row.range = d.range;
  return row;
}

struct HeaderTable {
  std::vector<HeaderVarDef> rows;
  std::map<std::wstring, std::size_t> byName;  // upper-case name: index
};

const HeaderTable& headerTable() {
  // The table is allocated once and never freed, so headerVarDefs' span and findHeaderVar's
  // pointers stay valid for the whole program.
  static const HeaderTable* t = [] {
    auto* made = new HeaderTable();
    for (const HeaderVarDef& row : kHeaderRows) {
      if (row.name) {
        made->rows.push_back(row);
        continue;
      }
      const auto& dims = dimVarDefs();
      for (std::size_t i = 0; i < dims.size(); ++i) made->rows.push_back(dimensionRow(dims[i], i));
    }
    // emplace keeps the first index if two rows share a name. The names are in capitals, matching
    // the toUpper lookup.
    for (std::size_t i = 0; i < made->rows.size(); ++i) made->byName.emplace(made->rows[i].name, i);
    return made;
  }();
  return *t;
}

// A number of the variable's range; a whole one for a whole-number kind.
bool numberFits(const HeaderVarDef& def, double v, bool whole) {
  // A whole-number kind must also pass isShortWhole, not just the range.
  return def.range.holds(v) && (!whole || isShortWhole(v));
}

}  // namespace

std::span<const HeaderVarDef> headerVarDefs() { return headerTable().rows; }

const HeaderVarDef* findHeaderVar(std::wstring_view name) {
  const HeaderTable& t = headerTable();
  // The name is upper-cased but a leading "$" is not stripped.
  auto it = t.byName.find(toUpper(name));
  return it == t.byName.end() ? nullptr : &t.rows[it->second];
}

const wchar_t* headerFallbackName(const HeaderVarDef& def) {
  if (def.kind != HeaderKind::kRecord) return nullptr;
  // DIMTXSTY's field is a DimVars member, so get_if yields null and so does the fallback name.
  const auto* member = std::get_if<AcDbObjectId HeaderVars::*>(&def.field);
  return member ? defaultCurrentName(*member) : nullptr;
}

DxfItem headerDefault(const HeaderVarDef& def) {
  switch (def.kind) {
    case HeaderKind::kFile:
      // ACADVER has a text and gives a string; ACADMAINTVER has none and gives the integer 6.
      return def.text ? DxfItem::ofString(def.code, def.text) : DxfItem::ofInt(def.code, std::int64_t(def.initial[0]));
    case HeaderKind::kCodePage:
      return DxfItem::ofString(def.code, def.text);
    case HeaderKind::kHandseed:
    case HeaderKind::kText:
      return DxfItem::ofString(def.code, L"");
    case HeaderKind::kReal:
      return DxfItem::ofReal(def.code, def.initial[0]);
    case HeaderKind::kInt:
      return DxfItem::ofInt(def.code, std::int64_t(def.initial[0]));
    case HeaderKind::kPoint:
      return DxfItem::ofPoint(def.code, AcGePoint3d(def.initial[0], def.initial[1], def.initial[2]));
    case HeaderKind::kFlatPoint: {
      DxfItem it = DxfItem::ofPoint(def.code, AcGePoint3d(def.initial[0], def.initial[1], 0.0));
      it.flat = true;
      return it;
    }
    case HeaderKind::kRecord: {
      const wchar_t* name = headerFallbackName(def);
      return DxfItem::ofString(def.code, name ? name : L"");
    }
  }
  // Reached only for a kind outside the enum; it gives an empty item.
  return DxfItem();
}

HeaderVars headerDefaults(int measurement) {
  HeaderVars vars;
  // Any other measurement keeps the metric defaults the constructor set.
  if (measurement == kMeasurementImperial) {
    for (const ImperialDefault& d : kImperial) {
      // The row is copied, so the shared table keeps its metric initials. The override passes
      // through the same range checks as any other setting; LIMMAX, for example, becomes the flat
      // point (12, 9).
      HeaderVarDef row = *findHeaderVar(d.name);
      std::copy(std::begin(d.value), std::end(d.value), row.initial);
      setHeaderValue(vars, row, headerDefault(row));
    }
  }
  // Assigned last, this replaces the dimension values as a whole.
  vars.dim = DimVars::defaults(measurement);
  return vars;
}

DxfItem headerValue(const HeaderVars& vars, const HeaderVarDef& def) {
  if (const auto* slot = std::get_if<DimSlot>(&def.field)) {
    DxfItem it = vars.dim.items()[slot->index];
    // Retagged so the item carries the header row's group (1, 40 or 70) rather than the stored
    // item's own.
    it.code = def.code;
    return it;
  }
  switch (def.kind) {
    case HeaderKind::kCodePage:
      return DxfItem::ofString(def.code, vars.*std::get<std::wstring HeaderVars::*>(def.field));
    case HeaderKind::kReal:
      return DxfItem::ofReal(def.code, vars.*std::get<double HeaderVars::*>(def.field));
    case HeaderKind::kInt:
      return DxfItem::ofInt(def.code, vars.*std::get<int HeaderVars::*>(def.field));
    case HeaderKind::kPoint:
      return DxfItem::ofPoint(def.code, vars.*std::get<AcGePoint3d HeaderVars::*>(def.field));
    case HeaderKind::kFlatPoint: {
      const AcGePoint2d& p = vars.*std::get<AcGePoint2d HeaderVars::*>(def.field);
      DxfItem it = DxfItem::ofPoint(def.code, AcGePoint3d(p.x, p.y, 0.0));
      it.flat = true;
      return it;
    }
    case HeaderKind::kFile:
    case HeaderKind::kHandseed:
    case HeaderKind::kText:
    case HeaderKind::kRecord:
      break;
  }
  // kFile, kHandseed, text and record rows answer their default. A record row therefore gives the
  // fallback name, never the id HeaderVars holds.
  return headerDefault(def);
}

bool setHeaderValue(HeaderVars& vars, const HeaderVarDef& def, const DxfItem& item) {
  double number = 0.0;
  const auto* slot = std::get_if<DimSlot>(&def.field);
  switch (def.kind) {
    case HeaderKind::kCodePage:
      // An empty code-page name is refused and the old one kept.
      if (item.kind != RbKind::kString || item.text.empty()) return false;
      vars.*std::get<std::wstring HeaderVars::*>(def.field) = item.text;
      return true;
    case HeaderKind::kText:
      // Texts are stored only for dimension slots, and the item must be a string.
      return item.kind == RbKind::kString && slot && vars.dim.setItemAt(slot->index, item);
    case HeaderKind::kReal:
      // getReal accepts any numeric item. The value is checked against the range before it is
      // stored.
      if (!item.getReal(number) || !numberFits(def, number, false)) return false;
      if (slot) return vars.dim.setItemAt(slot->index, DxfItem::ofReal(def.code, number));
      vars.*std::get<double HeaderVars::*>(def.field) = number;
      return true;
    case HeaderKind::kInt:
      if (!item.getReal(number) || !numberFits(def, number, true)) return false;
      if (slot) return vars.dim.setItemAt(slot->index, DxfItem::ofInt(def.code, std::int64_t(number)));
      // The cast is exact here, because numberFits already required a whole number.
      vars.*std::get<int HeaderVars::*>(def.field) = static_cast<int>(number);
      return true;
    case HeaderKind::kPoint: {
      AcGePoint3d p;
      // Any non-finite coordinate rejects the whole point, leaving the field as it was.
      if (!item.getPoint(p) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
      vars.*std::get<AcGePoint3d HeaderVars::*>(def.field) = p;
      return true;
    }
    case HeaderKind::kFlatPoint: {
      AcGePoint2d p;
      if (!item.getPoint2d(p) || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
      vars.*std::get<AcGePoint2d HeaderVars::*>(def.field) = p;
      return true;
    }
    case HeaderKind::kFile:
    case HeaderKind::kHandseed:
    case HeaderKind::kRecord:
      break;
  }
  return false;
}

DxfItem wholeItem(std::int64_t v) {
  DxfItem it;
  it.kind = RbKind::kInt64;
  it.integer = v;
  return it;
}

AcDbObjectId& headerRecord(HeaderVars& vars, const HeaderVarDef& def) {
  // def must be a record row: for any other field, std::get throws std::bad_variant_access.
  if (const auto* inDim = std::get_if<AcDbObjectId DimVars::*>(&def.field)) return vars.dim.**inDim;
  return vars.*std::get<AcDbObjectId HeaderVars::*>(def.field);
}

const AcDbObjectId& headerRecord(const HeaderVars& vars, const HeaderVarDef& def) {
  // Casting away const only to reuse the lookup is fine here, because the result is returned as
  // const and nothing is written.
  return headerRecord(const_cast<HeaderVars&>(vars), def);
}

// The fields take the table's defaults; the dimension variables have
// theirs from DimVars, the records are named by the new drawing or the
// reader.
HeaderVars::HeaderVars() {
  // Dimension rows are skipped, because DimVars keeps their defaults. File, handseed and record
  // rows are refused by setHeaderValue, so record ids stay default-constructed until the drawing
  // names them.
  for (const HeaderVarDef& def : headerVarDefs())
    if (!std::holds_alternative<DimSlot>(def.field)) setHeaderValue(*this, def, headerDefault(def));
}

}  // namespace dv
