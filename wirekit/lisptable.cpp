/*
 * Binds each LISP function name to an entry function and builds the table the application
 * registers. Most entries hand their worker, and for some RedrawModelSpace as well, to one of the
 * dv::entry wrappers. The rest are written out: each fetches the arguments, calls its worker, sets
 * LISP's result, then releases the arguments and answers RSRSLT. kTable is built from kEntries at
 * compile time, and CurrentLispFuncName looks up a name by the code of the call in progress.
 */
#include "lisptable.h"

#include <vector>

#include "ads/ads.h"
#include "entry/lispargs.h"
#include "entry/workerentry.h"
#include "dbservices.h"
#include "workers.h"

namespace {

using dv::entry::ListEntry;
using dv::entry::ReleaseArgs;
using dv::entry::SetEntry;
using dv::entry::StringEntry;
using dv::entry::VoidEntry;

// ---- the 46 entry functions, in table order ----

int qev_spline() { return VoidEntry(ConvertSplines); }
int qev_spop() { return VoidEntry(BuildStepPolyline); }
// qev_layon, the three qev_layonly entries and qev_chklayer are the only entries that pass
// RedrawModelSpace to VoidEntry.
int qev_layon() { return VoidEntry(ThawAndFreezeLayers, RedrawModelSpace); }
int qev_layoff() { return VoidEntry(FreezeLayers); }
int qev_layset() { return VoidEntry(SetCurrentLayerCmd); }
// qev_layonly and qev_layonlyon run the same worker and the same redraw, so the two names behave
// alike.
int qev_layonly() { return VoidEntry(ShowOnlyLayers, RedrawModelSpace); }
int qev_layonlyon() { return VoidEntry(ShowOnlyLayers, RedrawModelSpace); }
int qev_layonlyoff() { return VoidEntry(HideOnlyLayers, RedrawModelSpace); }
int qev_linkpolyline() { return VoidEntry(LinkPolylinesCmd); }

// The arguments are fetched and released but not read.
int qev_redraw() {
  resbuf* args = acedGetArgs();
  RedrawModelSpace();
  acedRetVoid();
  ReleaseArgs(args);
  return RSRSLT;
}

int qev_4line() { return VoidEntry(FourLinePathCmd); }
int qev_xyaxis() { return ListEntry(GetAxisPoints); }

// "Y" inside or on the boundary, "N" outside, "Q" no answer.
int qev_chkpio() {
  resbuf* args = acedGetArgs();
  const int where = CheckPointInPline(args);
  // Any value other than 0 or 1, such as -1 or 2, becomes "Q".
  acedRetStr(where == 0 ? L"Y" : where == 1 ? L"N" : L"Q");
  ReleaseArgs(args);
  return RSRSLT;
}

// A list holding the new path's entity name, never the bare name; nil when
// no path was made.
int qev_wpath() {
  resbuf* args = acedGetArgs();
  AcDbObjectId pathId;
  WirePathCmd(args, &pathId);
  ads_name name = {0, 0};
  resbuf* result = nullptr;
  // result stays null unless a name is found for pathId, for instance when the worker left pathId
  // null; in that case nil is returned and nothing is released.
  if (acdbGetAdsName(name, pathId) == Acad::eOk) result = acutBuildList(RTENAME, name, 0);
  if (result) acedRetList(result);
  else acedRetNil();
  if (result) acutRelRb(result);
  ReleaseArgs(args);
  return RSRSLT;
}

int qev_adir() { return SetEntry(WireDirCmd); }
int qev_sortstr() { return ListEntry(SortNumericStrings); }
int qev_sortpoint() { return ListEntry(SortPointList); }
int qev_poffset() { return VoidEntry(OffsetPolylineSide); }

// nil for no path; a new set of every path when the caller asked for one
// (even for a single path); else the first path's entity name.
int qev_awpath() {
  resbuf* args = acedGetArgs();
  std::vector<AcDbObjectId> pathIds;
  bool wantSet = false;
  AutoWirePathCmd(args, pathIds, wantSet);
  ads_name name = {0, 0};
  if (pathIds.empty()) {
    acedRetNil();
  } else if (wantSet) {
    ads_name set = {0, 0};
    // acedSSAdd with both names null makes an empty set. Each name is then added into it in place,
    // and an id without a name is skipped.
    acedSSAdd(nullptr, nullptr, set);
    for (const AcDbObjectId& id : pathIds)
      if (acdbGetAdsName(name, id) == Acad::eOk) acedSSAdd(name, set, set);
    // When no id yields a name, LISP still gets this set, empty rather than nil.
    acedRetName(set, RTPICKS);
  } else if (acdbGetAdsName(name, pathIds.front()) == Acad::eOk) {
    acedRetName(name, RTENAME);
  } else {
    acedRetNil();
  }
  ReleaseArgs(args);
  return RSRSLT;
}

// The copy's entity name; nil when none was made.
int qev_op_offset() {
  resbuf* args = acedGetArgs();
  AcDbObjectId copyId;
  OffsetCopyPolyline(args, &copyId);
  ads_name name = {0, 0};
  if (acdbGetAdsName(name, copyId) == Acad::eOk) acedRetName(name, RTENAME);
  else acedRetNil();
  ReleaseArgs(args);
  return RSRSLT;
}

int qev_pstr() { return SetEntry(StartPathCmd); }
int qev_sortbom() { return ListEntry(SortBomRows); }
int qev_atool() { return VoidEntry(ParseAToolArgs); }
int qev_2pr() { return VoidEntry(FilletTwoPoints); }

// Frees a selection set handed back by LISP; any other first argument, and
// every further one, is ignored.
int qev_ssfree() {
  resbuf* args = acedGetArgs();
  ads_name set;
  // acedRetVoid follows whether or not a set was freed, so a wrong argument raises no error here.
  if (dv::entry::ArgCursor(args).selectionSet(set)) acedSSFree(set);
  acedRetVoid();
  ReleaseArgs(args);
  return RSRSLT;
}

int qev_arpoil() { return VoidEntry(StartHoleCmd); }
int qev_plot() { return VoidEntry(PlotWindow); }
int qev_chklayer() { return VoidEntry(EnsureLayers, RedrawModelSpace); }
int qev_wcpw() { return VoidEntry(BatchWirePathCmd); }
int qev_cirppr() { return VoidEntry(CirclesThroughTwoPointsCmd); }
// Its worker forwards to wirekit::Forms, so this tool runs under Wirekit's rules.
int qev_cirptr() { return VoidEntry(CirclesThroughPointTangentCmd); }

// The Esc lock lives in the module; the object only switches it.
int EscLockEntry(bool on) {
  resbuf* args = acedGetArgs();
  CMyCmd_ESC esc;
  esc.LockEsc(on);
  acedRetVoid();
  ReleaseArgs(args);
  return RSRSLT;
}
int qev_lockesc() { return EscLockEntry(true); }
int qev_escon() { return EscLockEntry(false); }

int qev_punch_no() { return VoidEntry(NumberPunches); }
int qev_openfile() { return StringEntry(FindAndOpenFile); }
int qev_key_wtblr() { return ListEntry(GetExtremePoints); }
int qev_wcirbox() { return SetEntry(CountHolesCmd); }
int qev_freeze() { return StringEntry(ListFrozenLayers); }
int qev_offlay() { return StringEntry(ListOffLayers); }
int qev_onlay() { return StringEntry(ListOnLayers); }
int qev_xytblr() { return ListEntry(GetSideExtremePoints); }
int qev_sslbush() { return SetEntry(SelectInsideBoundary); }
int qev_key_linearc() { return VoidEntry(ConvertLineArc); }

// The summary makes the result set; the set outlives it, with LISP.
int qev_key_sortwiretext() {
  resbuf* args = acedGetArgs();
  {
    stWireTextSummary summary;
    SortWireTexts(args, summary);
    // The inner block ends summary's life after the set is returned and before the arguments are
    // released.
    acedRetName(summary.ssResult, RTPICKS);
  }
  ReleaseArgs(args);
  return RSRSLT;
}

int qev_key_unfold() { return VoidEntry(UnfoldProfile); }
int qev_key_unbend() { return VoidEntry(UnbendProfile); }

// Adding a function takes an entry function above, a row here and a new count in the static_assert
// below. LISP calls each function by the string in its row.
constexpr stLispFunc kEntries[] = {
    {L"qev_spline", qev_spline},
    {L"qev_spop", qev_spop},
    {L"qev_layon", qev_layon},
    {L"qev_layoff", qev_layoff},
    {L"qev_layset", qev_layset},
    {L"qev_layonly", qev_layonly},
    {L"qev_layonlyon", qev_layonlyon},
    {L"qev_layonlyoff", qev_layonlyoff},
    {L"qev_linkpolyline", qev_linkpolyline},
    {L"qev_redraw", qev_redraw},
    {L"qev_4line", qev_4line},
    {L"qev_xyaxis", qev_xyaxis},
    {L"qev_chkpio", qev_chkpio},
    {L"qev_wpath", qev_wpath},
    {L"qev_adir", qev_adir},
    {L"qev_sortstr", qev_sortstr},
    {L"qev_sortpoint", qev_sortpoint},
    {L"qev_poffset", qev_poffset},
    {L"qev_awpath", qev_awpath},
    {L"qev_op_offset", qev_op_offset},
    {L"qev_pstr", qev_pstr},
    {L"qev_sortbom", qev_sortbom},
    {L"qev_atool", qev_atool},
    {L"qev_2pr", qev_2pr},
    {L"qev_ssfree", qev_ssfree},
    {L"qev_arpoil", qev_arpoil},
    {L"qev_plot", qev_plot},
    {L"qev_chklayer", qev_chklayer},
    {L"qev_wcpw", qev_wcpw},
    {L"qev_cirppr", qev_cirppr},
    {L"qev_cirptr", qev_cirptr},
    {L"qev_lockesc", qev_lockesc},
    {L"qev_escon", qev_escon},
    {L"qev_punch_no", qev_punch_no},
    {L"qev_openfile", qev_openfile},
    {L"qev_key_wtblr", qev_key_wtblr},
    {L"qev_wcirbox", qev_wcirbox},
    {L"qev_freeze", qev_freeze},
    {L"qev_offlay", qev_offlay},
    {L"qev_onlay", qev_onlay},
    {L"qev_xytblr", qev_xytblr},
    {L"qev_sslbush", qev_sslbush},
    {L"qev_key_linearc", qev_key_linearc},
    {L"qev_key_sortwiretext", qev_key_sortwiretext},
    {L"qev_key_unfold", qev_key_unfold},
    {L"qev_key_unbend", qev_key_unbend},
};
// The build stops when a row is added or removed without changing 46.
static_assert(std::size(kEntries) == 46);

// Because this is constexpr, the pointer table is made at compile time, and WirekitLispFuncs hands
// out this one table on each call.
constexpr auto kTable = LispFuncPointers(kEntries);

}  // namespace

LispFuncTable WirekitLispFuncs() { return kTable; }

const ACHAR* CurrentLispFuncName() {
  const stLispFunc* entry = LispFuncOfCode(kTable, acedGetFunCode());
  // An unknown code, or a row without a name, gives an empty string, never null.
  return entry && entry->name ? entry->name : L"";
}
