#include "entry/lispentry.h"

#include "ads/lispfuncs.h"

namespace {

// The name to define an entry under; empty when it has none (see the header).
const ACHAR* EntryName(const stLispFunc& entry) { return entry.name ? entry.name : L""; }

}  // namespace

const stLispFunc* LispFuncOfCode(LispFuncTable table, int code) {
  if (code < 0) return nullptr;
  int index = 0;
  for (const stLispFunc* entry : table) {
    if (!entry) continue;
    if (index == code) return entry;
    ++index;
  }
  return nullptr;
}

AcRx::AppRetCode RegisterLispFuncs(LispFuncTable table) {
  int code = 0;
  for (const stLispFunc* entry : table) {
    if (!entry) continue;
    acedDefun(EntryName(*entry), code);
    if (entry->regFunc) acedRegFunc(entry->function, code);
    ++code;
  }
  return AcRx::kRetOK;
}

AcRx::AppRetCode UnregisterLispFuncs(LispFuncTable table) {
  int code = 0;
  for (const stLispFunc* entry : table) {
    if (!entry) continue;
    acedUndef(EntryName(*entry), code);
    ++code;
  }
  return AcRx::kRetOK;
}

AcRx::AppRetCode DispatchLispFunc(LispFuncTable table) {
  const stLispFunc* entry = LispFuncOfCode(table, acedGetFunCode());
  if (entry && entry->function) entry->function();
  return AcRx::kRetOK;
}
