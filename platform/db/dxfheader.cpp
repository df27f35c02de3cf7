#include "db/dxfheader.h"

#include "base/strutil.h"
#include "db/dbsymtb.h"
#include "db/dxfgroups.h"
#include "db/dbtablecatalog.h"

namespace dv {

namespace {

// The header name of a dimension variable (group 279 is DIMTMOVE there).
std::wstring dimHeaderName(const DimVarDef& def) { return def.code == 279 ? L"DIMTMOVE" : def.name; }

const DimVarDef* dimVarOfHeaderName(const std::wstring& name) {
  if (name == L"DIMTMOVE") return findDimVarByCode(279);
  const DimVarDef* def = findDimVar(name);
  return def && def->code != 279 ? def : nullptr;
}

DxfItem flatPoint(int code, const AcGePoint2d& p) {
  DxfItem it = DxfItem::ofPoint(code, AcGePoint3d(p.x, p.y, 0.0));
  it.flat = true;
  return it;
}

// The names this module writes itself (kept variables of these names are
// not written twice).
bool isWrittenHere(const std::wstring& name) {
  static const wchar_t* const names[] = {
      L"ACADVER",  L"ACADMAINTVER", L"DWGCODEPAGE", L"INSBASE",   L"EXTMIN",      L"EXTMAX",   L"LIMMIN",
      L"LIMMAX",   L"LTSCALE",      L"TEXTSIZE",    L"CLAYER",    L"CELTYPE",     L"CECOLOR",  L"CELTSCALE",
      L"TEXTSTYLE", L"DIMSTYLE",    L"DIMTXSTY",    L"LUNITS",    L"LUPREC",      L"PDMODE",   L"PDSIZE",
      L"MEASUREMENT", L"INSUNITS",  L"HANDSEED",
  };
  for (const wchar_t* n : names)
    if (name == n) return true;
  return dimVarOfHeaderName(name) != nullptr;
}

// The name of the record a header variable names, or of the record a new
// drawing's variable names when it names none.
std::wstring currentName(const HeaderVars& h, AcDbObjectId HeaderVars::* current) {
  const wchar_t* fallback = defaultCurrentName(current);
  return symbolName(h.*current, fallback ? fallback : L"");
}

}  // namespace

std::vector<DxfHeaderVar> dxfHeaderOut(const AcDbDatabase* db) {
  const HeaderVars& h = db->headerVars();
  std::vector<DxfHeaderVar> out;
  auto add = [&](const wchar_t* name, DxfItem item) { out.push_back({name, {std::move(item)}, 0}); };
  add(L"ACADVER", DxfItem::ofString(1, L"AC1015"));
  add(L"ACADMAINTVER", DxfItem::ofInt(70, 6));
  add(L"DWGCODEPAGE", DxfItem::ofString(3, DxfCodePage::iconvName(h.codepage).empty() ? L"ANSI_1252" : h.codepage));
  add(L"INSBASE", DxfItem::ofPoint(10, h.insbase));
  add(L"EXTMIN", DxfItem::ofPoint(10, h.extmin));
  add(L"EXTMAX", DxfItem::ofPoint(10, h.extmax));
  add(L"LIMMIN", flatPoint(10, h.limmin));
  add(L"LIMMAX", flatPoint(10, h.limmax));
  add(L"LTSCALE", DxfItem::ofReal(40, h.ltscale));
  add(L"TEXTSIZE", DxfItem::ofReal(40, h.textsize));
  add(L"CLAYER", DxfItem::ofString(8, currentName(h, &HeaderVars::clayer)));
  add(L"CELTYPE", DxfItem::ofString(6, currentName(h, &HeaderVars::celtype)));
  add(L"CECOLOR", DxfItem::ofInt(62, h.cecolor));
  add(L"CELTSCALE", DxfItem::ofReal(40, h.celtscale));
  add(L"TEXTSTYLE", DxfItem::ofString(7, currentName(h, &HeaderVars::textstyle)));
  add(L"DIMSTYLE", DxfItem::ofString(2, currentName(h, &HeaderVars::dimstyle)));
  const auto& defs = dimVarDefs();
  const DxfItems& dims = h.dim.items();
  for (std::size_t i = 0; i < defs.size() && i < dims.size(); ++i) {
    const DxfItem& v = dims[i];
    DxfItem item = v;
    item.code = v.kind == RbKind::kString ? 1 : v.kind == RbKind::kReal ? 40 : 70;
    out.push_back({dimHeaderName(defs[i]), {item}, 0});
  }
  const std::wstring dimtxsty = symbolName(h.dim.textStyle);
  if (!dimtxsty.empty()) add(L"DIMTXSTY", DxfItem::ofString(7, dimtxsty));
  add(L"LUNITS", DxfItem::ofInt(70, h.lunits));
  add(L"LUPREC", DxfItem::ofInt(70, h.luprec));
  add(L"PDMODE", DxfItem::ofInt(70, h.pdmode));
  add(L"PDSIZE", DxfItem::ofReal(40, h.pdsize));
  add(L"MEASUREMENT", DxfItem::ofInt(70, h.measurement));
  add(L"INSUNITS", DxfItem::ofInt(70, h.insunits));
  add(L"HANDSEED", DxfItem::ofString(5, db->handseed().text()));
  for (const auto& [name, items] : h.others)
    if (!isWrittenHere(name)) out.push_back({name, items, 0});
  return out;
}

bool DxfHeaderIn::take(const DxfHeaderVar& var, std::wstring& message) {
  const std::wstring& name = var.name;
  // The single item of a known variable, under the group code it needs.
  auto one = [&](int code) -> const DxfItem* {
    if (var.items.size() == 1 && var.items[0].code == code) return &var.items[0];
    message = format(L"$%s expects one group %d", name.c_str(), code);
    return nullptr;
  };
  auto real = [&](double& field, bool positive) {
    const DxfItem* it = one(40);
    if (!it) return false;
    double v = 0.0;
    if (!it->getReal(v) || (positive && !(v > 0.0))) {
      message = format(L"$%s must be a positive number", name.c_str());
      return false;
    }
    field = v;
    return true;
  };
  auto integer = [&](int& field, int low, int high) {
    const DxfItem* it = one(name == L"CECOLOR" ? 62 : 70);
    if (!it) return false;
    int v = 0;
    if (!it->getInt(v) || v < low || v > high) {
      message = format(L"$%s must be a whole number from %d to %d", name.c_str(), low, high);
      return false;
    }
    field = v;
    return true;
  };
  auto point = [&](AcGePoint3d& field) {
    const DxfItem* it = one(10);
    return it && it->getPoint(field);
  };
  auto point2d = [&](AcGePoint2d& field) {
    const DxfItem* it = one(10);
    return it && it->getPoint2d(field);
  };
  auto text = [&](int code, Name& field) {
    const DxfItem* it = one(code);
    if (!it || !it->getString(field.text)) return false;
    field.line = var.line;
    return true;
  };

  if (name == L"DWGCODEPAGE") {
    if (var.items.size() == 1 && var.items[0].kind == RbKind::kString && !var.items[0].text.empty())
      vars_.codepage = var.items[0].text;
    return true;
  }
  if (name == L"ACADVER" || name == L"ACADMAINTVER" || name == L"HANDSEED") return true;
  if (name == L"INSBASE") return point(vars_.insbase);
  if (name == L"EXTMIN") return point(vars_.extmin);
  if (name == L"EXTMAX") return point(vars_.extmax);
  if (name == L"LIMMIN") return point2d(vars_.limmin);
  if (name == L"LIMMAX") return point2d(vars_.limmax);
  if (name == L"LTSCALE") return real(vars_.ltscale, true);
  if (name == L"TEXTSIZE") return real(vars_.textsize, true);
  if (name == L"CELTSCALE") return real(vars_.celtscale, true);
  if (name == L"PDSIZE") return real(vars_.pdsize, false);
  if (name == L"CECOLOR") {
    int v = 0;
    if (!integer(v, 0, 256)) return false;
    vars_.cecolor = static_cast<short>(v);
    return true;
  }
  if (name == L"LUNITS") return integer(vars_.lunits, 1, 6);
  if (name == L"LUPREC") return integer(vars_.luprec, 0, 8);
  if (name == L"PDMODE") return integer(vars_.pdmode, -32768, 32767);
  if (name == L"MEASUREMENT") return integer(vars_.measurement, 0, 1);
  if (name == L"INSUNITS") return integer(vars_.insunits, 0, 20);
  if (name == L"CLAYER") return text(8, clayer_);
  if (name == L"CELTYPE") return text(6, celtype_);
  if (name == L"TEXTSTYLE") return text(7, textstyle_);
  if (name == L"DIMSTYLE") return text(2, dimstyle_);
  if (name == L"DIMTXSTY") return text(7, dimtxsty_);
  if (const DimVarDef* def = dimVarOfHeaderName(name)) {
    const int code = def->kind == RbKind::kString ? 1 : def->kind == RbKind::kReal ? 40 : 70;
    const DxfItem* it = one(code);
    if (!it) return false;
    if (!vars_.dim.setItem(def->name, *it)) {
      message = format(L"$%s: the value does not fit the variable", name.c_str());
      return false;
    }
    return true;
  }
  for (auto& kept : vars_.others) {
    if (kept.first == name) {
      kept.second = var.items;
      return true;
    }
  }
  vars_.others.emplace_back(name, var.items);
  return true;
}

bool DxfHeaderIn::finish(AcDbDatabase* db, int& line, std::wstring& message) {
  struct Ref {
    Name* name;
    AcDb::SymbolTableKind kind;
    AcDbObjectId* field;
    const wchar_t* var;
    const wchar_t* fallback;
  };
  const Ref refs[] = {
      {&clayer_, AcDb::kLayerTable, &vars_.clayer, L"CLAYER", defaultCurrentName(&HeaderVars::clayer)},
      {&celtype_, AcDb::kLinetypeTable, &vars_.celtype, L"CELTYPE", defaultCurrentName(&HeaderVars::celtype)},
      {&textstyle_, AcDb::kTextStyleTable, &vars_.textstyle, L"TEXTSTYLE", defaultCurrentName(&HeaderVars::textstyle)},
      {&dimstyle_, AcDb::kDimStyleTable, &vars_.dimstyle, L"DIMSTYLE", defaultCurrentName(&HeaderVars::dimstyle)},
      {&dimtxsty_, AcDb::kTextStyleTable, &vars_.dim.textStyle, L"DIMTXSTY", nullptr},
  };
  for (const Ref& r : refs) {
    AcDbObjectId id;
    if (!r.name->text.empty()) id = findSymbol(db, r.kind, r.name->text);
    if (id.isNull() && r.fallback) id = findSymbol(db, r.kind, r.fallback);
    if (id.isNull() && r.fallback) {
      line = r.name->line;
      message = format(L"$%s: the %s record is missing", r.var, r.fallback);
      return false;
    }
    *r.field = id;
  }
  return true;
}

}  // namespace dv
