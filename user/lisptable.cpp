#include "lisptable.h"

#include <iterator>

#include "ads/ads.h"
#include "workers.h"

namespace {

using VoidWorker = void (*)(const resbuf*);
using ListWorker = void (*)(const resbuf*, resbuf**);

void ReleaseArgs(resbuf* args) {
  if (args) acutRelRb(args);
}

int VoidEntry(VoidWorker worker) {
  resbuf* args = acedGetArgs();
  worker(args);
  acedRetVoid();
  ReleaseArgs(args);
  return RSRSLT;
}

// The worker's list; nil when it made none.
int ListEntry(ListWorker worker) {
  resbuf* args = acedGetArgs();
  resbuf* result = nullptr;
  worker(args, &result);
  if (result) acedRetList(result);
  else acedRetNil();
  if (result) acutRelRb(result);
  ReleaseArgs(args);
  return RSRSLT;
}

int qev_scm99() { return ListEntry(WriteDrillProgram); }
int qev_autolay() { return ListEntry(StripLayout); }
int qev_movesp() { return VoidEntry(MoveStartPoint); }
int qev_wbreak() { return VoidEntry(BreakWirePolyline); }

constexpr stLispFunc kEntries[] = {
    {L"qev_scm99", qev_scm99},
    {L"qev_autolay", qev_autolay},
    {L"qev_movesp", qev_movesp},
    {L"qev_wbreak", qev_wbreak},
};
static_assert(std::size(kEntries) == 4);

constexpr auto kTable = LispFuncPointers(kEntries);

}  // namespace

LispFuncTable VidaLispFuncs() { return kTable; }
