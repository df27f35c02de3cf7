// Built-in entity and table functions: entget, entlast, entnext, entdel,
// entmake, entmod, entupd, handent, tblsearch, tblnext, tblobjname, regapp.
// Each calls the ADS function of the same work (ads/entfuncs.h,
// ads/tblfuncs.h) and converts lists with lisp/rbconv.h.
//
// Answers as the host's LISP gives them: entget, tblsearch and tblnext a
// list or nil; entmake and entmod the list they were given, or nil when it
// was refused ((entmake) with no list drops a complex entity in progress and
// answers nil); entdel and entupd their entity name or nil; entlast,
// entnext, handent and tblobjname an entity name or nil; regapp the name or
// nil when it is registered already. An argument of the wrong type is an
// error ("bad argument type: lentityp: ..."); so is a list group whose value
// does not fit its code ("bad DXF group: ...").

#include <memory>

#include "ads/entfuncs.h"
#include "ads/entlist.h"
#include "ads/rbutil.h"
#include "ads/tblfuncs.h"
#include "lisp/interp.h"
#include "lisp/rbconv.h"

namespace dv::lisp {
namespace {

Value listOf(resbuf* rb) {
  RbPtr owned(rb);
  return owned ? rbToList(owned.get()) : nullptr;
}

Value nameOrNil(int rc, const ads_name name) { return rc == RTNORM ? makeEname(name) : nullptr; }

// The builder and the vector of items an entget works with: one of each
// per thread serves call after call, so that a walk of the drawing
// allocates them once.
struct EntGetScratch {
  EntListBuilder list;
  DxfItems items;
  bool busy = false;
};

// What acdbEntGetX answers, made into LISP values straight from the
// entity's items.
Value entget(Interp&, const Args& a) {
  checkArgCount(a, 1, 2);
  const ads_name& e = argEname(a[0]);
  std::vector<std::wstring> patterns;
  if (a.size() == 2)
    for (const Value& app : argList(a[1])) patterns.emplace_back(argStr(app));
  AcDbObjectId id;
  const AcDbObject* obj = dv::liveObjectOf(e, &id);
  if (!obj) return nullptr;
  // A module's entity may list itself through LISP while it is listed:
  // that inner call gets a scratch of its own.
  static thread_local EntGetScratch shared;
  std::unique_ptr<EntGetScratch> own;
  EntGetScratch& scratch = shared.busy ? *(own = std::make_unique<EntGetScratch>()) : shared;
  // The builder is left empty however the call ends (take empties it).
  struct Hold {
    EntGetScratch& scratch;
    bool taken = false;
    ~Hold() {
      scratch.busy = false;
      if (!taken) scratch.list.clear();
    }
  } hold{scratch};
  scratch.busy = true;
  EntListBuilder& list = scratch.list;
  DxfItems& items = scratch.items;
  list.setSubject(id, a[0]);
  switch (dv::entityListTo(obj, id, list, items, !patterns.empty(), patterns)) {
    case dv::EntityListed::kNone: return nullptr;
    case dv::EntityListed::kItems: return itemsToList(items);
    case dv::EntityListed::kStreamed: break;
  }
  if (!list.needsChain()) {
    Value made = list.take();
    hold.taken = true;
    return made;
  }
  dv::entityListItems(id, items, !patterns.empty(), patterns);
  return itemsToList(items);
}

Value entmake(Interp&, const Args& a) {
  checkArgCount(a, 0, 1);
  if (a.empty() || !a[0]) {
    acdbEntMake(nullptr);
    return nullptr;
  }
  RbPtr list(alistToRb(a[0]));
  return acdbEntMake(list.get()) == RTNORM ? a[0] : nullptr;
}

Value entmod(Interp&, const Args& a) {
  checkArgCount(a, 1, 1);
  RbPtr list(alistToRb(a[0]));
  return acdbEntMod(list.get()) == RTNORM ? a[0] : nullptr;
}

Value entdel(Interp&, const Args& a) {
  checkArgCount(a, 1, 1);
  return acdbEntDel(argEname(a[0])) == RTNORM ? a[0] : nullptr;
}

Value entupd(Interp&, const Args& a) {
  checkArgCount(a, 1, 1);
  return acdbEntUpd(argEname(a[0])) == RTNORM ? a[0] : nullptr;
}

Value entnext(Interp&, const Args& a) {
  checkArgCount(a, 0, 1);
  ads_name next = {0, 0};
  const bool fromStart = a.empty() || !a[0];
  const int rc = fromStart ? acdbEntNext(nullptr, next) : acdbEntNext(argEname(a[0]), next);
  return nameOrNil(rc, next);
}

Value entlast(Interp&, const Args& a) {
  checkArgCount(a, 0, 0);
  ads_name last = {0, 0};
  return nameOrNil(acdbEntLast(last), last);
}

Value handent(Interp&, const Args& a) {
  checkArgCount(a, 1, 1);
  ads_name e = {0, 0};
  return nameOrNil(acdbHandEnt(argChars(a[0]), e), e);
}

Value tblsearch(Interp&, const Args& a) {
  checkArgCount(a, 2, 3);
  const bool setnext = a.size() == 3 && truthy(a[2]);
  return listOf(acdbTblSearch(argChars(a[0]), argChars(a[1]), setnext ? 1 : 0));
}

Value tblnext(Interp&, const Args& a) {
  checkArgCount(a, 1, 2);
  const bool rewind = a.size() == 2 && truthy(a[1]);
  return listOf(acdbTblNext(argChars(a[0]), rewind ? 1 : 0));
}

Value tblobjname(Interp&, const Args& a) {
  checkArgCount(a, 2, 2);
  ads_name e = {0, 0};
  return nameOrNil(acdbTblObjName(argChars(a[0]), argChars(a[1]), e), e);
}

Value regapp(Interp&, const Args& a) {
  checkArgCount(a, 1, 1);
  return acdbRegApp(argChars(a[0])) == RTNORM ? a[0] : nullptr;
}

const BuiltinRegistrar kEntityBuiltins[] = {
    {L"entget", entget},   {L"entmake", entmake},     {L"entmod", entmod},         {L"entdel", entdel},
    {L"entupd", entupd},   {L"entnext", entnext},     {L"entlast", entlast},       {L"handent", handent},
    {L"tblsearch", tblsearch}, {L"tblnext", tblnext}, {L"tblobjname", tblobjname}, {L"regapp", regapp},
};

}  // namespace
}  // namespace dv::lisp
