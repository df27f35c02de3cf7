// Workers whose tools are not built yet. Each one says so on the command
// line under the LISP name it was called by and leaves its result holder as
// a failure leaves it; a worker that returns a selection set creates it
// empty first, as the real worker does. Each later tool replaces its stub.

#include "ads/ads.h"
#include "lisptable.h"
#include "workers.h"

namespace {

void NotAvailableYet() { acutPrintf(L"\n%s: not available yet", CurrentLispFuncName()); }

void NewEmptySet(ads_name ss) { acedSSAdd(nullptr, nullptr, ss); }

}  // namespace

// ---- drawing, layer and sheet tools ----
void ThawAndFreezeLayers(const resbuf*) { NotAvailableYet(); }
void FreezeLayers(const resbuf*) { NotAvailableYet(); }
void SetCurrentLayerCmd(const resbuf*) { NotAvailableYet(); }
void ShowOnlyLayers(const resbuf*) { NotAvailableYet(); }
void HideOnlyLayers(const resbuf*) { NotAvailableYet(); }
void EnsureLayers(const resbuf*) { NotAvailableYet(); }
void GetAxisPoints(const resbuf*, resbuf**) { NotAvailableYet(); }
void SortNumericStrings(const resbuf*, resbuf**) { NotAvailableYet(); }
void SortPointList(const resbuf*, resbuf**) { NotAvailableYet(); }
void SortBomRows(const resbuf*, resbuf**) { NotAvailableYet(); }
void ParseAToolArgs(const resbuf*) { NotAvailableYet(); }
void PlotWindow(const resbuf*) { NotAvailableYet(); }
void NumberPunches(const resbuf*) { NotAvailableYet(); }
void FindAndOpenFile(const resbuf*, CString& result) {
  result = L"N";
  NotAvailableYet();
}
void GetExtremePoints(const resbuf*, resbuf**) { NotAvailableYet(); }
void ListFrozenLayers(const resbuf*, CString& result) {
  result.Empty();
  NotAvailableYet();
}
void ListOffLayers(const resbuf*, CString& result) {
  result.Empty();
  NotAvailableYet();
}
void ListOnLayers(const resbuf*, CString& result) {
  result.Empty();
  NotAvailableYet();
}
void GetSideExtremePoints(const resbuf*, resbuf**) { NotAvailableYet(); }
void SelectInsideBoundary(const resbuf*, ads_name result) {
  NewEmptySet(result);
  NotAvailableYet();
}
void UnfoldProfile(const resbuf*) { NotAvailableYet(); }
void UnbendProfile(const resbuf*) { NotAvailableYet(); }

void CMyCmd_ESC::LockEsc(bool) { NotAvailableYet(); }

stWireTextSummary::stWireTextSummary() { NewEmptySet(ssResult); }
void SortWireTexts(const resbuf*, stWireTextSummary&) { NotAvailableYet(); }

// ---- utility library tools ----
void FilletTwoPoints(const resbuf*) { NotAvailableYet(); }
void CirclesThroughTwoPointsCmd(const resbuf*) { NotAvailableYet(); }
void CirclesThroughPointTangentCmd(const resbuf*) { NotAvailableYet(); }

// ---- wire paths ----
void FourLinePathCmd(const resbuf*) { NotAvailableYet(); }
void WireDirCmd(const resbuf*, ads_name result) {
  NewEmptySet(result);
  NotAvailableYet();
}
void AutoWirePathCmd(const resbuf*, std::vector<AcDbObjectId>&, bool&) { NotAvailableYet(); }
void StartPathCmd(const resbuf*, ads_name result) {
  NewEmptySet(result);
  NotAvailableYet();
}
void StartHoleCmd(const resbuf*) { NotAvailableYet(); }
void BatchWirePathCmd(const resbuf*) { NotAvailableYet(); }
void CountHolesCmd(const resbuf*, ads_name result) {
  NewEmptySet(result);
  NotAvailableYet();
}
