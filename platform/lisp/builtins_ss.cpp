// Built-in selection-set functions: ssget, ssname, sslength, ssadd, ssdel,
// ssmemb, over the ADS calls of ads/selset.h.
//
// (ssget)                       scripted picks until "" (see selset.h)
// (ssget pt [filter])           the first entity at the point
// (ssget mode ... [filter])     ":E" pt; "W", "C", "B" pt1 pt2; "WP", "CP"
//                               a list of points; "X", "L", ":S" nothing
// The filter is an association list ((0 . "LINE") (-4 . "<OR") ...). ssget
// answers a selection set, or nil when nothing is selected or the filter is
// malformed. ssname answers member i (an integer, or a real for large
// indexes) or nil; sslength the count; (ssadd) a new empty set, (ssadd e) a
// new set holding e, (ssadd e ss) ss with e added; ssdel ss without e, or nil
// when e was no member; ssmemb e when it is a member, else nil. A freed set
// makes each of them answer nil.

#include <cmath>

#include "ads/rbutil.h"
#include "ads/selset.h"
#include "base/strutil.h"
#include "lisp/builtins.h"
#include "lisp/interp.h"
#include "lisp/rbconv.h"

namespace dv::lisp {
namespace {

const ads_name& argSet(const Value& v) {
  if (!isType(v, Type::kPickset)) badArgType(L"lselsetp", v);
  return nameOf(v).name;
}

bool isPointValue(const Value& v) {
  std::vector<Value> items;
  if (!isCons(v) || !listItems(v, items) || items.size() < 2 || items.size() > 3) return false;
  for (const Value& it : items)
    if (!isNumber(it)) return false;
  return true;
}

// How many points a mode takes before the filter: 1 for a point, 2 for two,
// -1 for a list of points.
int pointArgs(const std::wstring& mode) {
  std::wstring m = toUpper(mode);
  if (!m.empty() && m[0] == L'_') m.erase(0, 1);
  if (m == L":E") return 1;
  if (m == L"W" || m == L"C" || m == L"B") return 2;
  if (m == L"WP" || m == L"CP") return -1;
  return 0;
}

Value ssget(Interp&, const Args& a) {
  std::wstring mode;
  bool hasMode = false;
  ads_point p1 = {0, 0, 0}, p2 = {0, 0, 0};
  const void* pt1 = nullptr;
  const void* pt2 = nullptr;
  RbChain polygon;
  std::size_t i = 0;
  if (i < a.size() && isType(a[i], Type::kStr)) {
    mode = std::wstring(strOf(a[i++]));
    hasMode = true;
    const int n = pointArgs(mode);
    if (n < 0) {
      if (i >= a.size()) tooFewArgs();
      for (const Value& p : argList(a[i++])) {
        ads_point q;
        argPoint(p, q);
        polygon.add(rbNewPoint(RT3DPOINT, q[0], q[1], q[2]));
      }
      pt1 = polygon.head();
    }
    if (n >= 1) {
      if (i >= a.size()) tooFewArgs();
      argPoint(a[i++], p1);
      pt1 = p1;
    }
    if (n >= 2) {
      if (i >= a.size()) tooFewArgs();
      argPoint(a[i++], p2);
      pt2 = p2;
    }
  } else if (i < a.size() && isPointValue(a[i])) {
    argPoint(a[i++], p1);
    pt1 = p1;
  }
  RbPtr filter;
  if (i < a.size()) {
    if (a[i] && !isCons(a[i])) badArgType(L"listp", a[i]);
    filter.reset(alistToRb(a[i++]));
  }
  if (i < a.size()) tooManyArgs();
  ads_name ss = {0, 0};
  if (acedSSGet(hasMode ? mode.c_str() : nullptr, pt1, pt2, filter.get(), ss) != RTNORM) return nullptr;
  return makePickset(ss);
}

Value ssname(Interp&, const Args& a) {
  checkArgCount(a, 2, 2);
  const ads_name& ss = argSet(a[0]);
  ads_name e = {0, 0};
  // An integer index (every loop's counter) needs no check of a whole real.
  if (isType(a[1], Type::kInt)) {
    const std::int32_t i = intOf(a[1]);
    return i >= 0 && acedSSName(ss, i, e) == RTNORM ? makeEname(e) : nullptr;
  }
  const double index = argNumber(a[1]);
  if (index < 0 || index != std::floor(index) || index > 2147483647.0) return nullptr;
  return acedSSName(ss, static_cast<Adesk::Int32>(index), e) == RTNORM ? makeEname(e) : nullptr;
}

// ssname's shortcut: a set and an integer index, answered from the set's
// members (named as acedSSName names them).
const Obj* ssnameAt(const Value& set, const Value& index) {
  if (!isType(set, Type::kPickset) || !isType(index, Type::kInt)) return declined();
  const std::int32_t i = intOf(index);
  const std::vector<AcDbObjectId>* members = selectionSetMembers(nameOf(set).name);
  if (!members || i < 0 || static_cast<std::size_t>(i) >= members->size()) return nullptr;
  const AcDbObjectId& id = (*members)[static_cast<std::size_t>(i)];
  const ads_name e = {id.databaseSerial(), static_cast<std::int64_t>(id.handleValue())};
  return makeEname(e).release();
}

Value sslength(Interp&, const Args& a) {
  checkArgCount(a, 1, 1);
  Adesk::Int32 n = 0;
  return acedSSLength(argSet(a[0]), &n) == RTNORM ? makeInt(n) : nullptr;
}

Value ssadd(Interp&, const Args& a) {
  checkArgCount(a, 0, 2);
  ads_name result = {0, 0};
  int rc = RTERROR;
  if (a.empty()) rc = acedSSAdd(nullptr, nullptr, result);
  else if (a.size() == 1) rc = acedSSAdd(argEname(a[0]), nullptr, result);
  else rc = acedSSAdd(argEname(a[0]), argSet(a[1]), result);
  if (rc != RTNORM) return nullptr;
  return a.size() == 2 ? a[1] : makePickset(result);
}

Value ssdel(Interp&, const Args& a) {
  checkArgCount(a, 2, 2);
  return acedSSDel(argEname(a[0]), argSet(a[1])) == RTNORM ? a[1] : nullptr;
}

Value ssmemb(Interp&, const Args& a) {
  checkArgCount(a, 2, 2);
  return acedSSMemb(argEname(a[0]), argSet(a[1])) == RTNORM ? a[0] : nullptr;
}

const Obj* sslengthOf(const Value& set) {
  if (!isType(set, Type::kPickset)) return declined();
  const std::vector<AcDbObjectId>* members = selectionSetMembers(nameOf(set).name);
  return members ? makeInt(static_cast<std::int32_t>(members->size())).release() : nullptr;
}

const BuiltinRegistrar kSelectionSetBuiltins[] = {
    {L"ssget", ssget}, {L"ssadd", ssadd}, {L"ssdel", ssdel}, {L"ssmemb", ssmemb},
};
const BuiltinWithShortcuts kSelectionSetShortcutBuiltins[] = {
    {L"ssname", ssname, {nullptr, ssnameAt}},
    {L"sslength", sslength, {sslengthOf, nullptr}},
};

}  // namespace
}  // namespace dv::lisp
