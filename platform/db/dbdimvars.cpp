/*
 * Implements the dimension-variable table and the DimVars value set built from it. kDefs gives
 * each variable's name, group code, kind, imperial default and range, and dimVarDefs copies it
 * once into a vector whose positions are also the slot indexes of DimVars. A DimVars starts with
 * one DxfItem per row holding that row's default; defaults() then lays the metric values over
 * them. Lookups go by case-insensitive name to that index, and the setters convert the given
 * number to the slot's kind without checking the range. VarRange::holds and settled are the range
 * checks and the on/off normalising that callers apply to incoming values.
 */
#include "db/dbdimvars.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

#include "base/strutil.h"

namespace dv {

namespace {
constexpr RbKind S = RbKind::kString;
constexpr RbKind R = RbKind::kReal;
constexpr RbKind I = RbKind::kShort;

constexpr VarRange kDimAny = anyNumber();
constexpr VarRange kDimSize = atLeast(0.0);
constexpr VarRange kDimOnOff = onOffSetting();
// 0 or 1, and only those (DIMSD1, DIMSD2, DIMUPT).
constexpr VarRange kDimZeroOrOne = between(0, 1);
constexpr VarRange kDimColor = between(0, 256);
constexpr VarRange kDimPlaces = between(0, 8);
constexpr VarRange kDimZeros = between(0, 15);

// An on/off setting, on for any value but 0 (see DimVarDef).
constexpr DimVarDef onOff(const wchar_t* name, int code, int initial) {
  return {name, code, I, 0, initial, kDimOnOff};
}

// Each row is name, group code, kind, real default, integer default and range. A row's position
// here is its slot in every DimVars, so inserting or reordering rows moves all later slots.
constexpr DimVarDef kDefs[] = {
    {L"DIMPOST", 3, S, 0, 0, kDimAny},         {L"DIMAPOST", 4, S, 0, 0, kDimAny},
    {L"DIMSCALE", 40, R, 1.0, 0, kDimSize},    {L"DIMASZ", 41, R, 0.18, 0, kDimSize},
    {L"DIMEXO", 42, R, 0.0625, 0, kDimSize},   {L"DIMDLI", 43, R, 0.38, 0, kDimSize},
    {L"DIMEXE", 44, R, 0.18, 0, kDimSize},     {L"DIMRND", 45, R, 0.0, 0, kDimSize},
    {L"DIMDLE", 46, R, 0.0, 0, kDimSize},      {L"DIMTP", 47, R, 0.0, 0, kDimAny},
    {L"DIMTM", 48, R, 0.0, 0, kDimAny},        onOff(L"DIMTOL", 71, 0),
    onOff(L"DIMLIM", 72, 0),                   onOff(L"DIMTIH", 73, 1),
    onOff(L"DIMTOH", 74, 1),                   onOff(L"DIMSE1", 75, 0),
    onOff(L"DIMSE2", 76, 0),                   {L"DIMTAD", 77, I, 0, 0, between(0, 4)},
    {L"DIMZIN", 78, I, 0, 0, kDimZeros},       {L"DIMAZIN", 79, I, 0, 0, between(0, 3)},
    {L"DIMTXT", 140, R, 0.18, 0, kDimSize},    {L"DIMCEN", 141, R, 0.09, 0, kDimAny},
    {L"DIMTSZ", 142, R, 0.0, 0, kDimSize},     {L"DIMALTF", 143, R, 25.4, 0, kDimSize},
    {L"DIMLFAC", 144, R, 1.0, 0, kDimAny},     {L"DIMTVP", 145, R, 0.0, 0, kDimAny},
    {L"DIMTFAC", 146, R, 1.0, 0, kDimSize},    {L"DIMGAP", 147, R, 0.09, 0, kDimAny},
    {L"DIMALTRND", 148, R, 0.0, 0, kDimSize},  onOff(L"DIMALT", 170, 0),
    {L"DIMALTD", 171, I, 0, 2, kDimPlaces},    onOff(L"DIMTOFL", 172, 0),
    onOff(L"DIMSAH", 173, 0),                  onOff(L"DIMTIX", 174, 0),
    onOff(L"DIMSOXD", 175, 0),                 {L"DIMCLRD", 176, I, 0, 0, kDimColor},
    {L"DIMCLRE", 177, I, 0, 0, kDimColor},     {L"DIMCLRT", 178, I, 0, 0, kDimColor},
    {L"DIMADEC", 179, I, 0, 0, between(-1, 8)}, {L"DIMDEC", 271, I, 0, 4, kDimPlaces},
    {L"DIMTDEC", 272, I, 0, 4, kDimPlaces},    {L"DIMALTU", 273, I, 0, 2, between(1, 8)},
    {L"DIMALTTD", 274, I, 0, 2, kDimPlaces},   {L"DIMAUNIT", 275, I, 0, 0, between(0, 4)},
    {L"DIMFRAC", 276, I, 0, 0, between(0, 2)}, {L"DIMLUNIT", 277, I, 0, 2, between(1, 6)},
    {L"DIMDSEP", 278, I, 0, 46, atLeast(0)}, {L"DIMATMOVE", 279, I, 0, 0, between(0, 2)},
    {L"DIMJUST", 280, I, 0, 0, between(0, 4)}, {L"DIMSD1", 281, I, 0, 0, kDimZeroOrOne},
    {L"DIMSD2", 282, I, 0, 0, kDimZeroOrOne},  {L"DIMTOLJ", 283, I, 0, 1, between(0, 2)},
    {L"DIMTZIN", 284, I, 0, 0, kDimZeros},     {L"DIMALTZ", 285, I, 0, 0, kDimZeros},
    {L"DIMALTTZ", 286, I, 0, 0, kDimZeros},    {L"DIMUPT", 288, I, 0, 0, kDimZeroOrOne},
    {L"DIMATFIT", 289, I, 0, 3, between(0, 3)}, {L"DIMLWD", 371, I, 0, -2, lineweights()},
    {L"DIMLWE", 372, I, 0, -2, lineweights()},
};
// Stops the build when a row is added or removed without changing kDimVarCount.
static_assert(std::size(kDefs) == kDimVarCount);

// The defaults of a metric drawing where they are not the imperial ones.
struct MetricDefault {
  const wchar_t* name;
  double value;
};
// Applied through setReal, which also fills integer variables: setItemAt truncates the real for
// them, so {L"DIMTAD", 1} becomes ofInt(77, 1). A name missing from kDefs makes setReal return
// false, and defaults() ignores that.
constexpr MetricDefault kMetric[] = {
    {L"DIMASZ", 2.5},   {L"DIMEXO", 0.625},  {L"DIMDLI", 3.75}, {L"DIMEXE", 1.25},
    {L"DIMTIH", 0},     {L"DIMTOH", 0},      {L"DIMTAD", 1},    {L"DIMZIN", 8},
    {L"DIMTXT", 2.5},   {L"DIMCEN", 2.5},    {L"DIMALTF", 0.03937007874},
    {L"DIMGAP", 0.625}, {L"DIMALTD", 3},     {L"DIMTOFL", 1},   {L"DIMDEC", 2},
    {L"DIMTDEC", 2},    {L"DIMALTTD", 3},    {L"DIMDSEP", 44},  {L"DIMTOLJ", 0},
    {L"DIMTZIN", 8},
};

}  // namespace

// Non-finite values are never held, whatever the form.
bool VarRange::holds(double v) const {
  if (!std::isfinite(v)) return false;
  if (form == kLineweight) {
    // Only these exact values count as lineweights; 14, for instance, is refused even though it
    // lies between -3 and 211.
    for (int w : {-3, -2, -1, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140,
                  158, 200, 211})
      if (v == w) return true;
    return false;
  }
  // For the other forms: low is excluded only for kPositive, and both ends are included otherwise.
  // For example, between(0, 8) holds 0 and 8, while positive() refuses 0.
  return (form == kPositive ? v > low : v >= low) && v <= high;
}

// Only an on/off range rewrites a value. A whole 16-bit non-zero number, such as 3 or -5, becomes
// ofInt with the same code and value 1. A 0, a fraction such as 2.5, a non-number and any value
// under another form are returned unchanged.
DxfItem VarRange::settled(const DxfItem& given) const {
  double v = 0.0;
  if (form == kOnOff && given.getReal(v) && isShortWhole(v) && v != 0.0)
    return DxfItem::ofInt(given.code, 1);
  return given;
}

const std::vector<DimVarDef>& dimVarDefs() {
  // Built on the first call as a function-local static, so the vector is created once and its
  // addresses stay valid for the program's life.
  static const std::vector<DimVarDef> defs(std::begin(kDefs), std::end(kDefs));
  return defs;
}

// Linear scan that returns the first matching row, or null when no name matches.
const DimVarDef* findDimVar(std::wstring_view name) {
  for (const DimVarDef& d : dimVarDefs())
    if (equalsNoCase(d.name, name)) return &d;
  return nullptr;
}

const DimVarDef* findDimVarByCode(int code) {
  for (const DimVarDef& d : dimVarDefs())
    if (d.code == code) return &d;
  return nullptr;
}

// One slot per table row, each carrying that row's group code: strings start empty, reals take
// defaultReal and the others take defaultInt. textStyle keeps its default id.
DimVars::DimVars() {
  for (const DimVarDef& d : dimVarDefs()) {
    if (d.kind == S) values_.push_back(DxfItem::ofString(d.code, L""));
    else if (d.kind == R) values_.push_back(DxfItem::ofReal(d.code, d.defaultReal));
    else values_.push_back(DxfItem::ofInt(d.code, d.defaultInt));
  }
}

// Any measurement value other than kMeasurementMetric, an unknown one included, yields the
// imperial defaults.
DimVars DimVars::defaults(int measurement) {
  DimVars vars;
  if (measurement == kMeasurementMetric)
    for (const MetricDefault& m : kMetric) vars.setReal(m.name, m.value);
  return vars;
}

int DimVars::indexOf(std::wstring_view name) const {
  const auto& defs = dimVarDefs();
  for (std::size_t i = 0; i < defs.size(); ++i)
    if (equalsNoCase(defs[i].name, name)) return static_cast<int>(i);
  return -1;
}

// An unknown name gives 0, as does a slot whose item does not convert; real() and integer() never
// fail.
double DimVars::real(std::wstring_view name) const {
  const int i = indexOf(name);
  double v = 0.0;
  if (i >= 0) values_[static_cast<std::size_t>(i)].getReal(v);
  return v;
}

int DimVars::integer(std::wstring_view name) const {
  const int i = indexOf(name);
  int v = 0;
  if (i >= 0) values_[static_cast<std::size_t>(i)].getInt(v);
  return v;
}

std::wstring DimVars::text(std::wstring_view name) const {
  const int i = indexOf(name);
  return i >= 0 ? values_[static_cast<std::size_t>(i)].text : std::wstring();
}

bool DimVars::get(std::wstring_view name, DxfItem& out) const {
  const int i = indexOf(name);
  if (i < 0) return false;
  out = values_[static_cast<std::size_t>(i)];
  return true;
}

bool DimVars::setItem(std::wstring_view name, const DxfItem& value) {
  const int i = indexOf(name);
  return i >= 0 && setItemAt(static_cast<std::size_t>(i), value);
}

// The slot keeps the table's code, so the code of the given item is ignored. A string slot changes
// only its text. A numeric slot refuses text or non-finite input. An integer slot truncates a
// real, so 2.9 becomes 2.
bool DimVars::setItemAt(std::size_t i, const DxfItem& value) {
  if (i >= values_.size()) return false;
  DxfItem& slot = values_[i];
  const DimVarDef& def = dimVarDefs()[i];
  if (def.kind == S) {
    if (value.kind != RbKind::kString) return false;
    slot.text = value.text;
    return true;
  }
  double v = 0.0;
  if (!value.getReal(v) || !std::isfinite(v)) return false;  // a saved drawing must hold it
  if (def.kind == R) slot = DxfItem::ofReal(def.code, value.kind == RbKind::kReal ? value.real : v);
  else slot = DxfItem::ofInt(def.code, value.kind == RbKind::kReal ? static_cast<std::int64_t>(value.real) : value.integer);
  return true;
}

bool DimVars::setReal(std::wstring_view name, double v) { return setItem(name, DxfItem::ofReal(0, v)); }
// A kLong item sends setItemAt down the integer branch, so the int is copied without passing
// through a double.
bool DimVars::setInt(std::wstring_view name, int v) {
  DxfItem it;
  it.kind = RbKind::kLong;
  it.integer = v;
  return setItem(name, it);
}
// Code 1 is discarded: a string slot keeps its own code and takes only the text.
bool DimVars::setText(std::wstring_view name, const std::wstring& v) { return setItem(name, DxfItem::ofString(1, v)); }

}  // namespace dv
