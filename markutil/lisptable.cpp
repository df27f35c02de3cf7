#include "lisptable.h"

#include "ads/ads.h"
#include "marklist.h"
#include "markdim.h"
#include "mfc/cstring.h"
#include "tools.h"

namespace {

using StringWorker = int (*)(const resbuf*, CString&);
using PlainWorker = int (*)(const resbuf*);

int StringEntry(StringWorker worker) {
  resbuf* args = acedGetArgs();
  CString result;
  const int code = worker(args, result);
  acedRetStr(result);
  if (args) acutRelRb(args);
  return code;
}

int VoidEntry(PlainWorker worker) {
  resbuf* args = acedGetArgs();
  const int code = worker(args);
  acedRetVoid();
  if (args) acutRelRb(args);
  return code;
}

const stLispFunc kEntries[] = {
    {L"mark_list", mark_list, false, ~0u, 0},       {L"dorvanetype", dorvanetype, false, ~0u, 0},
    {L"dorvanetype2", dorvanetype2, false, ~0u, 0}, {L"remove_zero", remove_zero, false, ~0u, 0},
    {L"sorting_word", sorting_word, false, ~0u, 0}, {L"find_layer", find_layer, false, ~0u, 0},
    {L"sort_markdim", sort_markdim, false, ~0u, 0}, {L"del_file", del_file, false, ~0u, 0},
    {L"copy_file", copy_file, false, ~0u, 0},
};
const auto kTable = LispFuncPointers(kEntries);

}  // namespace

LispFuncTable MarkutilLispFuncs() { return kTable; }

int mark_list() { return mark_list(acedGetArgs()); }
int dorvanetype() { return dorvanetype(acedGetArgs()); }
int dorvanetype2() { return dorvanetype2(acedGetArgs()); }
int find_layer() { return find_layer(acedGetArgs()); }

int remove_zero() { return StringEntry(remove_zero); }
int sorting_word() { return StringEntry(sorting_word); }
int sort_markdim() { return StringEntry(sort_markdim); }

int del_file() { return VoidEntry(del_file); }
int copy_file() { return VoidEntry(copy_file); }
