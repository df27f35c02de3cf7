#include "db/dxfheader.h"

#include <algorithm>
#include <cmath>

#include "base/strutil.h"
#include "db/dbsymtb.h"
#include "db/dxfgroups.h"

namespace dv {

namespace {

// What a value of the variable must be, for the reader's message.
std::wstring whatFits(const HeaderVarDef& def) {
  const VarRange& r = def.range;
  switch (def.kind) {
    case HeaderKind::kPoint:
    case HeaderKind::kFlatPoint:
      return L"must be a point of finite numbers";
    case HeaderKind::kRecord:
    case HeaderKind::kCodePage:
      return L"must be a name";
    case HeaderKind::kText:
      return L"must be a text";
    default:
      break;
  }
  if (r.form == VarRange::kLineweight) return L"must be a lineweight";
  if (r.form == VarRange::kPositive) return L"must be a positive number";
  if (def.kind == HeaderKind::kInt) {
    const double low = std::isfinite(r.low) ? r.low : kShortRange.low;
    const double high = std::isfinite(r.high) ? r.high : kShortRange.high;
    return format(L"must be a whole number from %d to %d", static_cast<int>(low), static_cast<int>(high));
  }
  if (std::isfinite(r.low) && std::isfinite(r.high)) return format(L"must be a number from %g to %g", r.low, r.high);
  if (std::isfinite(r.low)) return format(L"must be a number of at least %g", r.low);
  return L"must be a finite number";
}

}  // namespace

std::vector<DxfHeaderVar> dxfHeaderOut(const AcDbDatabase* db) {
  const HeaderVars& h = db->headerVars();
  std::vector<DxfHeaderVar> out;
  auto add = [&](const HeaderVarDef& def, DxfItem item) { out.push_back({def.name, {std::move(item)}, 0}); };
  for (const HeaderVarDef& def : headerVarDefs()) {
    switch (def.kind) {
      case HeaderKind::kRecord: {
        const wchar_t* fallback = headerFallbackName(def);
        const std::wstring name = symbolName(headerRecord(h, def), fallback ? fallback : L"");
        if (!name.empty()) add(def, DxfItem::ofString(def.code, name));
        break;
      }
      case HeaderKind::kHandseed:
        add(def, DxfItem::ofString(def.code, db->handseed().text()));
        break;
      case HeaderKind::kCodePage:
        // A page iconv does not know is written as the one the text is in.
        add(def, DxfCodePage::iconvName(h.codepage).empty() ? headerDefault(def) : headerValue(h, def));
        break;
      default:
        add(def, headerValue(h, def));
        break;
    }
  }
  // Kept variables of the table's names are not written twice.
  for (const auto& [name, items] : h.others)
    if (!findHeaderVar(name)) out.push_back({name, items, 0});
  return out;
}

bool DxfHeaderIn::take(const DxfHeaderVar& var, std::wstring& message) {
  const HeaderVarDef* def = findHeaderVar(var.name);
  if (!def) {
    for (auto& kept : vars_.others) {
      if (kept.first == var.name) {
        kept.second = var.items;
        return true;
      }
    }
    vars_.others.emplace_back(var.name, var.items);
    return true;
  }
  switch (def->kind) {
    case HeaderKind::kFile:
    case HeaderKind::kHandseed:
      return true;
    case HeaderKind::kCodePage:
      // Read before the rest (the file's text is in it): a page that is no
      // name leaves the usual one without a word.
      if (var.items.size() == 1) setHeaderValue(vars_, *def, var.items[0]);
      return true;
    default:
      break;
  }
  forget(*def);
  if (var.items.size() != 1 || var.items[0].code != def->code) {
    message = format(L"$%s expects one group %d", def->name, def->code);
    return false;
  }
  const DxfItem& item = var.items[0];
  if (def->kind == HeaderKind::kRecord) {
    if (item.kind != RbKind::kString) {
      message = format(L"$%s %s", def->name, whatFits(*def).c_str());
      return false;
    }
    names_.push_back({def, item.text, var.line});
    return true;
  }
  if (!setHeaderValue(vars_, *def, def->range.settled(item))) {
    message = format(L"$%s %s", def->name, whatFits(*def).c_str());
    return false;
  }
  if (const auto* slot = std::get_if<DimSlot>(&def->field)) givenDims_[slot->index] = true;
  return true;
}

void DxfHeaderIn::forget(const HeaderVarDef& def) {
  if (def.kind == HeaderKind::kRecord) {
    std::erase_if(names_, [&](const Name& n) { return n.def == &def; });
  } else if (const auto* slot = std::get_if<DimSlot>(&def.field)) {
    givenDims_[slot->index] = false;
    vars_.dim.setItemAt(slot->index, start_.dim.items()[slot->index]);
  } else {
    setHeaderValue(vars_, def, headerValue(start_, def));
  }
}

bool DxfHeaderIn::finish(AcDbDatabase* db, int& line, std::wstring& message) {
  for (const HeaderVarDef& def : headerVarDefs()) {
    if (def.kind != HeaderKind::kRecord) continue;
    const Name* given = nullptr;
    for (const Name& n : names_)
      if (n.def == &def) given = &n;
    const wchar_t* fallback = headerFallbackName(def);
    AcDbObjectId id;
    if (given && !given->text.empty()) id = findSymbol(db, def.table, given->text);
    if (id.isNull() && fallback) id = findSymbol(db, def.table, fallback);
    if (id.isNull() && fallback) {
      line = given ? given->line : 0;
      message = format(L"$%s: the %s record is missing", def.name, fallback);
      return false;
    }
    headerRecord(vars_, def) = id;
  }
  // The dimension variables left out: the current dimension style's,
  // settled as the header's own are (an on/off setting of 3 is on, 1). A
  // style may hold a value the variable cannot take (DIMTAD 9): that one
  // gets the format's default for the drawing's measurement system.
  if (const auto* style = AcDbDimStyleTableRecord::cast(peekObject(vars_.dimstyle))) {
    const DimVars& from = style->dimVars();
    const DimVars defaults = DimVars::defaults(vars_.measurement);
    for (const HeaderVarDef& def : headerVarDefs()) {
      const auto* slot = std::get_if<DimSlot>(&def.field);
      if (slot == nullptr || givenDims_[slot->index]) continue;
      DxfItem value = def.range.settled(from.items()[slot->index]);
      value.code = def.code;
      if (!setHeaderValue(vars_, def, value)) vars_.dim.setItemAt(slot->index, defaults.items()[slot->index]);
    }
    // DIMTXSTY left out, or naming a style the table lacks (which a save
    // leaves out), is the style's too, so the next read finds the same.
    if (vars_.dim.textStyle.isNull()) vars_.dim.textStyle = from.textStyle;
  }
  return true;
}

}  // namespace dv
