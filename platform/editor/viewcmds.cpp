// The display commands: ZOOM, REDRAW, REGEN, and PROPERTIES /
// PROPERTIESCLOSE, which open and close the properties palette (OPMSTATE).
//
// ZOOM reads: "All", "Extents", "Previous"; "Window" and two corners (or two
// corners alone); "Center", a point and a magnification or height (a number,
// "nX", or Enter); "Scale" and a factor (a number, "nX" or "nXP"); or a
// factor alone. "Previous" with no previous view prints "No previous view
// saved." and succeeds. The interactive forms (real time, Dynamic, Object)
// are refused.

#include "base/session.h"
#include "base/strutil.h"
#include "editor/command.h"
#include "editor/inputwords.h"
#include "editor/sysvars.h"
#include "editor/view.h"

namespace dv {
namespace {

// A zoom factor: a number, or a number followed by "X" or "XP".
bool isScaleWord(const CommandItem* item) {
  if (!item) return false;
  if (item->type == RTREAL || item->type == RTSHORT || item->type == RTLONG) return true;
  if (item->type != RTSTR) return false;
  std::wstring t = toUpper(item->text);
  if (t.ends_with(L"XP")) t.resize(t.size() - 2);
  else if (t.ends_with(L"X")) t.pop_back();
  auto v = parseNumberWord(t);
  return v && *v > 0.0;
}

bool scale(CommandInput& in) {
  if (in.peek() && !isScaleWord(in.peek())) {
    in.fail(in.name() + L": expected a zoom factor (n, nX or nXP), got \"" + commandItemText(*in.peek()) + L"\".");
    return false;
  }
  CommandItem item;
  return in.any(item);
}

int zoom(CommandInput& in) {
  AcGePoint3d a, b;
  if (in.nextIsPoint()) {
    if (!in.point(a, L"the first corner") || !in.point(b, L"the opposite corner")) return in.status();
    pushPreviousView();
    return RTNORM;
  }
  if (isScaleWord(in.peek())) {
    if (!scale(in)) return in.status();
    pushPreviousView();
    return RTNORM;
  }
  std::wstring option;
  if (!in.keyword(option, L"All Center Extents Previous Scale Window", L"a ZOOM option (A, C, E, P, S, W)"))
    return in.status();
  if (option == L"Previous") {
    if (!popPreviousView()) transcriptWrite(L"\nNo previous view saved.");
    return RTNORM;
  }
  if (option == L"Window") {
    if (!in.point(a, L"the first corner") || !in.point(b, L"the opposite corner")) return in.status();
  } else if (option == L"Center") {
    if (!in.point(a, L"the center point")) return in.status();
    if (in.nextIsEnter()) {
      in.enter();
    } else if (!scale(in)) {
      return in.status();
    }
  } else if (option == L"Scale") {
    if (!scale(in)) return in.status();
  }
  pushPreviousView();
  return RTNORM;
}

int noInput(CommandInput&) { return RTNORM; }

int openProperties(CommandInput&) {
  setSysVarInternal(L"OPMSTATE", SysVarValue::shortValue(1));
  return RTNORM;
}

int closeProperties(CommandInput&) {
  setSysVarInternal(L"OPMSTATE", SysVarValue::shortValue(0));
  return RTNORM;
}

const CommandRegistration kZoom(L"ZOOM", zoom);
const CommandRegistration kRedraw(L"REDRAW", noInput);
const CommandRegistration kRegen(L"REGEN", noInput);
const CommandRegistration kProperties(L"PROPERTIES", openProperties);
const CommandRegistration kPropertiesClose(L"PROPERTIESCLOSE", closeProperties);

}  // namespace
}  // namespace dv
