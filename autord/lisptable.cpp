/*
 * Binds seven LISP names to entry functions and builds the pointer table from them. The function
 * code passed on a call selects an entry, and CurrentLispFuncName maps that code back to its name.
 */
#include "lisptable.h"

#include <iterator>

#include "ads/ads.h"
#include "entry/workerentry.h"
#include "workers.h"

namespace {

using dv::entry::VoidEntry;

int qev_key_xyadim() { return VoidEntry(AutoDimensionCmd); }
int qev_fixdim() { return VoidEntry(FixDimensionsCmd); }
int qev_dimbaspoint() { return VoidEntry(SetOrdinateDimOrigin); }
int qev_mxyadim() { return VoidEntry(DetailAutoDimensionCmd); }
int qev_nndim() { return VoidEntry(SingleOrdinateDimCmd); }
int qev_mnndim() { return VoidEntry(DetailSingleOrdinateDimCmd); }

// nil, or a void result when the entity's extension dictionary is empty.
int qev_test() {
  resbuf* args = acedGetArgs();
  // A true ListEntityRecords gives a void result and false gives nil; in both cases the arguments
  // are released and RSRSLT is returned.
  if (ListEntityRecords()) acedRetVoid();
  else acedRetNil();
  if (args) acutRelRb(args);
  return RSRSLT;
}

constexpr stLispFunc kEntries[] = {
    {L"qev_key_xyadim", qev_key_xyadim},
    {L"qev_fixdim", qev_fixdim},
    {L"qev_test", qev_test},
    {L"qev_dimbaspoint", qev_dimbaspoint},
    {L"qev_mxyadim", qev_mxyadim},
    {L"qev_nndim", qev_nndim},
    {L"qev_mnndim", qev_mnndim},
};
// Ties the entry count to seven, so adding or dropping an entry must also change this check.
static_assert(std::size(kEntries) == 7);

constexpr auto kTable = LispFuncPointers(kEntries);

}  // namespace

LispFuncTable AutordLispFuncs() { return kTable; }

const ACHAR* CurrentLispFuncName() {
  const stLispFunc* entry = LispFuncOfCode(kTable, acedGetFunCode());
  // An unknown code or an unnamed entry gives the empty string, never null.
  return entry && entry->name ? entry->name : L"";
}
