#include "db/dbdimvars.h"

#include <cmath>
#include <iterator>

#include "base/strutil.h"

namespace dv {

namespace {
constexpr RbKind S = RbKind::kString;
constexpr RbKind R = RbKind::kReal;
constexpr RbKind I = RbKind::kShort;

constexpr DimVarDef kDefs[] = {
    {L"DIMPOST", 3, S, 0, 0},      {L"DIMAPOST", 4, S, 0, 0},     {L"DIMSCALE", 40, R, 1.0, 0},
    {L"DIMASZ", 41, R, 0.18, 0},   {L"DIMEXO", 42, R, 0.0625, 0}, {L"DIMDLI", 43, R, 0.38, 0},
    {L"DIMEXE", 44, R, 0.18, 0},   {L"DIMRND", 45, R, 0.0, 0},    {L"DIMDLE", 46, R, 0.0, 0},
    {L"DIMTP", 47, R, 0.0, 0},     {L"DIMTM", 48, R, 0.0, 0},     {L"DIMTOL", 71, I, 0, 0},
    {L"DIMLIM", 72, I, 0, 0},      {L"DIMTIH", 73, I, 0, 1},      {L"DIMTOH", 74, I, 0, 1},
    {L"DIMSE1", 75, I, 0, 0},      {L"DIMSE2", 76, I, 0, 0},      {L"DIMTAD", 77, I, 0, 0},
    {L"DIMZIN", 78, I, 0, 0},      {L"DIMAZIN", 79, I, 0, 0},     {L"DIMTXT", 140, R, 0.18, 0},
    {L"DIMCEN", 141, R, 0.09, 0},  {L"DIMTSZ", 142, R, 0.0, 0},   {L"DIMALTF", 143, R, 25.4, 0},
    {L"DIMLFAC", 144, R, 1.0, 0},  {L"DIMTVP", 145, R, 0.0, 0},   {L"DIMTFAC", 146, R, 1.0, 0},
    {L"DIMGAP", 147, R, 0.09, 0},  {L"DIMALTRND", 148, R, 0.0, 0}, {L"DIMALT", 170, I, 0, 0},
    {L"DIMALTD", 171, I, 0, 2},    {L"DIMTOFL", 172, I, 0, 0},    {L"DIMSAH", 173, I, 0, 0},
    {L"DIMTIX", 174, I, 0, 0},     {L"DIMSOXD", 175, I, 0, 0},    {L"DIMCLRD", 176, I, 0, 0},
    {L"DIMCLRE", 177, I, 0, 0},    {L"DIMCLRT", 178, I, 0, 0},    {L"DIMADEC", 179, I, 0, 0},
    {L"DIMDEC", 271, I, 0, 4},     {L"DIMTDEC", 272, I, 0, 4},    {L"DIMALTU", 273, I, 0, 2},
    {L"DIMALTTD", 274, I, 0, 2},   {L"DIMAUNIT", 275, I, 0, 0},   {L"DIMFRAC", 276, I, 0, 0},
    {L"DIMLUNIT", 277, I, 0, 2},   {L"DIMDSEP", 278, I, 0, 46},   {L"DIMATMOVE", 279, I, 0, 0},
    {L"DIMJUST", 280, I, 0, 0},    {L"DIMSD1", 281, I, 0, 0},     {L"DIMSD2", 282, I, 0, 0},
    {L"DIMTOLJ", 283, I, 0, 1},    {L"DIMTZIN", 284, I, 0, 0},    {L"DIMALTZ", 285, I, 0, 0},
    {L"DIMALTTZ", 286, I, 0, 0},   {L"DIMUPT", 288, I, 0, 0},     {L"DIMATFIT", 289, I, 0, 3},
    {L"DIMLWD", 371, I, 0, -2},    {L"DIMLWE", 372, I, 0, -2},
};
static_assert(std::size(kDefs) == kDimVarCount);

}  // namespace

const std::vector<DimVarDef>& dimVarDefs() {
  static const std::vector<DimVarDef> defs(std::begin(kDefs), std::end(kDefs));
  return defs;
}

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

DimVars::DimVars() {
  for (const DimVarDef& d : dimVarDefs()) {
    if (d.kind == S) values_.push_back(DxfItem::ofString(d.code, L""));
    else if (d.kind == R) values_.push_back(DxfItem::ofReal(d.code, d.defaultReal));
    else values_.push_back(DxfItem::ofInt(d.code, d.defaultInt));
  }
}

int DimVars::indexOf(std::wstring_view name) const {
  const auto& defs = dimVarDefs();
  for (std::size_t i = 0; i < defs.size(); ++i)
    if (equalsNoCase(defs[i].name, name)) return static_cast<int>(i);
  return -1;
}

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
bool DimVars::setInt(std::wstring_view name, int v) {
  DxfItem it;
  it.kind = RbKind::kLong;
  it.integer = v;
  return setItem(name, it);
}
bool DimVars::setText(std::wstring_view name, const std::wstring& v) { return setItem(name, DxfItem::ofString(1, v)); }

}  // namespace dv
