/*
 * Each qev_ function passes its arguments to its worker through one of the entry wrappers, picked
 * by the kind of result that worker gives. kEntries pairs every LISP name with its function.
 * kTable is built from it once and serves both to define the functions and to look up the name of
 * the function being called from its code.
 */
#include "lisptable.h"

#include <iterator>

#include "ads/ads.h"
#include "entry/workerentry.h"
#include "workers.h"

namespace {

using dv::entry::ListEntry;
using dv::entry::ReleaseArgs;
using dv::entry::VoidEntry;
using dv::entry::YesNoEntry;

int qev_drc() { return VoidEntry(DrawStartShapeCmd); }
int qev_pio() { return ListEntry(InsideStartOutsidePointsCmd); }
int qev_wnr() { return VoidEntry(RoundSegmentCmd); }
int qev_cdir() { return VoidEntry(ReverseWirePathCmd); }

// Sets no result: LISP receives nil whatever happened.
int qev_woffset() {
  // The arguments are released here, and RSRSLT is returned without any acedRet call.
  resbuf* args = acedGetArgs();
  OffsetPolylineCmd(args);
  ReleaseArgs(args);
  return RSRSLT;
}

int qev_addwiretext() { return VoidEntry(AddWireTextCmd); }
int qev_sortwcpoint() { return ListEntry(SortWirePointsCmd); }
int qev_partang() { return YesNoEntry(PartSectionCmd); }
int qev_chtool() { return YesNoEntry(ChangeToolCmd); }
int qev_chtoolsfq() { return YesNoEntry(ChangeToolSectionCmd); }
int qev_mcpline() { return VoidEntry(CutterPathBandCmd); }
int qev_draw_mill() { return VoidEntry(MillReliefCmd); }
int qev_sortmcpoint() { return ListEntry(SortMillPointsCmd); }
int qev_caddfile() { return VoidEntry(AddFilesCmd); }
int qev_dashdir() { return VoidEntry(DashDirCmd); }
int qev_udboss() { return VoidEntry(BossNotchCmd); }
int qev_cca() { return VoidEntry(ChangeSegmentCmd); }

// The new set of the parts, handed to LISP (never freed here); nil when
// there is none.
int qev_splite_partno() {
  resbuf* args = acedGetArgs();
  ads_name set = {0, 0};
  // The new set goes back to LISP as a pick set and is never freed here; that set is the caller's
  // from then on.
  if (SplitPartNoCmd(args, set)) acedRetName(set, RTPICKS);
  else acedRetNil();
  ReleaseArgs(args);
  return RSRSLT;
}

int qev_onelay() { return VoidEntry(OneLayerToFrontCmd); }

// A function's code is its position in this array, so reordering the entries changes which code
// calls which function.
constexpr stLispFunc kEntries[] = {
    {L"qev_drc", qev_drc},
    {L"qev_pio", qev_pio},
    {L"qev_wnr", qev_wnr},
    {L"qev_cdir", qev_cdir},
    {L"qev_woffset", qev_woffset},
    {L"qev_addwiretext", qev_addwiretext},
    {L"qev_sortwcpoint", qev_sortwcpoint},
    {L"qev_partang", qev_partang},
    {L"qev_chtool", qev_chtool},
    {L"qev_chtoolsfq", qev_chtoolsfq},
    {L"qev_mcpline", qev_mcpline},
    {L"qev_draw_mill", qev_draw_mill},
    {L"qev_sortmcpoint", qev_sortmcpoint},
    {L"qev_caddfile", qev_caddfile},
    {L"qev_dashdir", qev_dashdir},
    {L"qev_udboss", qev_udboss},
    {L"qev_cca", qev_cca},
    {L"qev_splite_partno", qev_splite_partno},
    {L"qev_onelay", qev_onelay},
};
// Adding or removing an entry must change this count too, which keeps it matched to the 19 that
// lisptable.h states.
static_assert(std::size(kEntries) == 19);

constexpr auto kTable = LispFuncPointers(kEntries);

}  // namespace

LispFuncTable CutshapeLispFuncs() { return kTable; }

const ACHAR* CurrentLispFuncName() {
  const stLispFunc* entry = LispFuncOfCode(kTable, acedGetFunCode());
  // An unknown code or an entry with no name gives "" rather than null.
  return entry && entry->name ? entry->name : L"";
}
