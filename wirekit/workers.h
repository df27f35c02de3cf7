#pragma once
// The workers behind Wirekit's LISP functions, as the entry functions call
// them (lisptable.cpp).
//
// Every worker takes the call's argument list (possibly null), reads it
// without releasing it, checks its arguments itself and prints its own
// message on a bad one; none throws. A worker with a result fills the
// entry's holder: a list (the address of a null list pointer, the list then
// belongs to the entry), a CString, an object id, or a selection-set name,
// which it creates empty (acedSSAdd(NULL, NULL, ss)) before it looks at its
// arguments so that LISP always receives a valid set.

#include <vector>

#include "ads/adscodes.h"
#include "db/dbid.h"
#include "mfc/cstring.h"

// ---- drawing, layer and sheet tools ----
void ConvertSplines(const resbuf* args);
void BuildStepPolyline(const resbuf* args);
void ThawAndFreezeLayers(const resbuf* args);
void FreezeLayers(const resbuf* args);
void SetCurrentLayerCmd(const resbuf* args);
void ShowOnlyLayers(const resbuf* args);
void HideOnlyLayers(const resbuf* args);
void EnsureLayers(const resbuf* args);
void LinkPolylinesCmd(const resbuf* args);
void GetAxisPoints(const resbuf* args, resbuf** result);
void SortNumericStrings(const resbuf* args, resbuf** result);
void SortPointList(const resbuf* args, resbuf** result);
void OffsetPolylineSide(const resbuf* args);
void OffsetCopyPolyline(const resbuf* args, AcDbObjectId* copyId);
void SortBomRows(const resbuf* args, resbuf** result);
void ParseAToolArgs(const resbuf* args);
void PlotWindow(const resbuf* args);
void NumberPunches(const resbuf* args);
void FindAndOpenFile(const resbuf* args, CString& result);
void GetExtremePoints(const resbuf* args, resbuf** result);
void ListFrozenLayers(const resbuf* args, CString& result);
void ListOffLayers(const resbuf* args, CString& result);
void ListOnLayers(const resbuf* args, CString& result);
void GetSideExtremePoints(const resbuf* args, resbuf** result);
void SelectInsideBoundary(const resbuf* args, ads_name result);
void ConvertLineArc(const resbuf* args);
void UnfoldProfile(const resbuf* args);
void UnbendProfile(const resbuf* args);

// The Esc lock: a module-wide flag and the module's Esc-key message filter.
class CMyCmd_ESC {
 public:
  CMyCmd_ESC() = default;
  virtual ~CMyCmd_ESC() = default;
  // true registers the filter, false removes it; nothing when already so.
  void LockEsc(bool on);
};

// One wire path of qev_key_sortwiretext: its cutting data (PELL1), order
// number (WIRTEXT), box marker (UDBOX) and whether it has a width.
struct stWireTextItem {
  CString cutType, tolerance, flag;
  double angle = 0.0;
  int order = 0;
  bool boxMarker = false, width = false;
  AcDbObjectId id;
};

// What qev_key_sortwiretext collects; the constructor creates the result
// set empty, the destructor leaves the set to LISP.
struct stWireTextSummary {
  stWireTextSummary();
  virtual ~stWireTextSummary() = default;
  std::vector<stWireTextItem> items;
  long cutType0 = 0, cutType1 = 0, cutType2 = 0, flag0 = 0;
  CString maxTolerance;
  CString angled = L"N", boxed = L"N";
  ads_name ssResult = {0, 0};
};
void SortWireTexts(const resbuf* args, stWireTextSummary& summary);

// ---- utility library tools ----
int CheckPointInPline(const resbuf* args);  // 0 inside, 1 outside, -1 no answer
void FilletTwoPoints(const resbuf* args);
void CirclesThroughTwoPointsCmd(const resbuf* args);
void CirclesThroughPointTangentCmd(const resbuf* args);

// ---- wire paths ----
void FourLinePathCmd(const resbuf* args);
void WirePathCmd(const resbuf* args, AcDbObjectId* pathId);
void WireDirCmd(const resbuf* args, ads_name result);
void AutoWirePathCmd(const resbuf* args, std::vector<AcDbObjectId>& pathIds, bool& wantSet);
void StartPathCmd(const resbuf* args, ads_name result);
void StartHoleCmd(const resbuf* args);
void BatchWirePathCmd(const resbuf* args);
void CountHolesCmd(const resbuf* args, ads_name result);
