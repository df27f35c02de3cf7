#include "lisp/error.h"

namespace dv::lisp {

void fail(std::wstring message) { throw LispError(std::move(message)); }

void badArgType(const wchar_t* predicate, const Value& v) {
  fail(std::wstring(L"bad argument type: ") + predicate + L": " + toText(v, true));
}

void badArgValue(const wchar_t* what, const Value& v) {
  fail(std::wstring(L"bad argument value: ") + what + L": " + toText(v, true));
}

void tooFewArgs() { fail(L"too few arguments"); }
void tooManyArgs() { fail(L"too many arguments"); }
void cancelled() { fail(L"Function cancelled"); }

std::wstring_view argStr(const Value& v) {
  if (!isType(v, Type::kStr)) badArgType(L"stringp", v);
  return strOf(v);
}

const wchar_t* argChars(const Value& v) {
  if (!isType(v, Type::kStr)) badArgType(L"stringp", v);
  return strChars(v);
}

const ads_name& argEname(const Value& v) {
  if (!isType(v, Type::kEname)) badArgType(L"lentityp", v);
  return nameOf(v).name;
}

void argPoint(const Value& v, double out[3], bool* is3d) {
  std::vector<Value> items;
  if (!isCons(v) || !listItems(v, items) || items.size() < 2 || items.size() > 3) badArgType(L"2D/3D point", v);
  for (const auto& item : items) {
    if (!isNumber(item)) badArgType(L"2D/3D point", v);
  }
  out[0] = numOf(items[0]);
  out[1] = numOf(items[1]);
  out[2] = items.size() == 3 ? numOf(items[2]) : 0.0;
  if (is3d) *is3d = items.size() == 3;
}

std::vector<Value> argList(const Value& v) {
  std::vector<Value> items;
  if (v && !isCons(v)) badArgType(L"listp", v);
  if (!listItems(v, items)) fail(L"bad list: " + toText(v, true));
  return items;
}

}  // namespace dv::lisp
