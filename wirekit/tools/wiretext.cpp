// qev_key_sortwiretext: the wire paths of a selection in cutting order, and
// their summary in LISP symbols for the LISP layer.

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "ads/ads.h"
#include "db/acdb.h"
#include "entry/lispargs.h"
#include "dbxdata.h"
#include "workers.h"

namespace {

// The items a PELL1 list must hold after its application name.
constexpr int kPell1Items = 41;
// A vertex width above this makes a path angled.
constexpr double kWidthTol = 0.0001;

// Reports whether any vertex has a start or end width above kWidthTol, stopping at the first one
// found; an id that does not open as a lightweight polyline counts as having no width.
bool HasPolylineWidth(AcDbObjectId id) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return false;
  bool wide = false;
  for (unsigned i = 0; i < pl->numVerts() && !wide; ++i) {
    double s = 0.0, e = 0.0;
    pl->getWidthsAt(i, s, e);
    wide = s > kWidthTol || e > kWidthTol;
  }
  pl.close();
  return wide;
}

// The item at position k of a list (the application name at 0).
const resbuf* itemAt(const resbuf* list, int k) {
  // Each step moves one link, so a list shorter than k gives null, which textOf and realOf turn
  // into an empty string or 0.
  for (; list && k > 0; --k) list = list->rbnext;
  return list;
}

// Only a string item (code 1000) with text gives a value; a null item or any other code gives an
// empty string.
CString textOf(const resbuf* rb) {
  return rb && rb->restype == 1000 && rb->resval.rstring ? CString(rb->resval.rstring) : CString();
}

// Reals (codes 1040 to 1042) come back as they are and 16-bit or 32-bit integers are widened; a
// null item or any other code gives 0.
double realOf(const resbuf* rb) {
  if (!rb) return 0.0;
  switch (rb->restype) {
    case 1040: case 1041: case 1042: return rb->resval.rreal;
    case 1070: return rb->resval.rint;
    case 1071: return rb->resval.rlong;
    default: return 0.0;
  }
}

int listLength(const resbuf* list) {
  int n = 0;
  for (; list; list = list->rbnext) ++n;
  return n;
}

// Owns a list ReadEntXData handed out.
struct XDataList {
  resbuf* list = nullptr;
  // Freeing the list here lets every early continue in SortWireTexts leave its lists behind
  // without leaking them.
  ~XDataList() {
    if (list) acutRelRb(list);
  }
  // Fails both when reading fails and when reading succeeds but the list is empty.
  bool Read(AcDbObjectId id, const wchar_t* app) { return ReadEntXData(id, app, &list) && list; }
};

// Tolerances compare by their leading numbers, as the C library reads them.
double toleranceValue(const CString& text) { return std::wcstod(text, nullptr); }

void AddWireTextToSummary(const stWireTextItem& item, stWireTextSummary& summary) {
  // Only the exact texts "0", "1" and "2" are counted; any other cut type adds to no counter.
  if (item.cutType == L"0") ++summary.cutType0;
  else if (item.cutType == L"1") ++summary.cutType1;
  else if (item.cutType == L"2") ++summary.cutType2;
  if (item.flag == L"0") ++summary.flag0;
  // Tolerances compare by their numbers, not as text: "0.02" against "0.015" reads as 0.02 >
  // 0.015, so "0.02" is kept. A text with no leading number reads as 0, and an equal value keeps
  // the earlier text.
  if (toleranceValue(item.tolerance) > toleranceValue(summary.maxTolerance)) summary.maxTolerance = item.tolerance;
  // A path counts as angled when its PELL1 angle is non-zero or its polyline has width.
  if (item.angle != 0.0 || item.width) summary.angled = L"Y";
  if (item.boxMarker) summary.boxed = L"Y";
  ads_name name;
  // Every summarised entity goes into ssResult, in the sorted order of the items.
  if (acdbGetAdsName(name, item.id) == Acad::eOk) acedSSAdd(name, summary.ssResult, summary.ssResult);
}

void putLong(const wchar_t* sym, long value) {
  resbuf rb{};
  rb.restype = RTLONG;
  rb.resval.rlong = static_cast<Adesk::Int32>(value);
  acedPutSym(sym, &rb);
}

void putString(const wchar_t* sym, const CString& value) {
  resbuf* rb = acutBuildList(RTSTR, static_cast<const wchar_t*>(value), 0);
  acedPutSym(sym, rb);
  acutRelRb(rb);
}

}  // namespace

// Adding a null name with a null source set creates ssResult as an empty set, so
// AddWireTextToSummary can add entities to it.
stWireTextSummary::stWireTextSummary() { acedSSAdd(nullptr, nullptr, ssResult); }

void SortWireTexts(const resbuf* args, stWireTextSummary& summary) {
  dv::entry::WorkSet ss;
  if (!dv::entry::ArgCursor(args).workSet(ss)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  const long n = ss.length();
  // An empty selection returns before any LISP symbol is set.
  if (n == 0) return;
  for (long i = 0; i < n; ++i) {
    stWireTextItem item;
    if (!ss.idAt(i, item.id) || item.id.isNull()) continue;
    XDataList wirtext;
    if (!wirtext.Read(item.id, L"WIRTEXT")) continue;
    const resbuf* order = wirtext.list;
    while (order && order->restype != 1070) order = order->rbnext;
    if (!order) continue;
    item.order = order->resval.rint;

    XDataList pell;
    if (!pell.Read(item.id, L"PELL1")) continue;
    // A short list ends the whole call: nothing is summed up.
    if (listLength(pell.list) < kPell1Items + 1) return;
    // Positions count the application name as 0: the cut type is at 2, the tolerance at 3, the
    // angle at 16 and the flag at 19.
    item.cutType = textOf(itemAt(pell.list, 2));
    item.tolerance = textOf(itemAt(pell.list, 3));
    item.angle = realOf(itemAt(pell.list, 16));
    item.flag = textOf(itemAt(pell.list, 19));

    XDataList box;
    if (!box.Read(item.id, L"UDBOX")) continue;
    // Any real (code 1040) anywhere in the UDBOX list marks the path as boxed. An entity with no
    // UDBOX data is skipped entirely, even when its other lists are complete.
    for (const resbuf* rb = box.list; rb; rb = rb->rbnext) item.boxMarker = item.boxMarker || rb->restype == 1040;
    item.width = HasPolylineWidth(item.id);
    summary.items.push_back(item);
  }

  // A stable sort keeps items with equal order numbers in their selection order.
  std::stable_sort(summary.items.begin(), summary.items.end(),
                   [](const stWireTextItem& a, const stWireTextItem& b) { return a.order < b.order; });
  // Seeding with the first sorted item means the maximum changes only when a later item reads
  // strictly higher.
  if (!summary.items.empty()) summary.maxTolerance = summary.items.front().tolerance;
  for (const stWireTextItem& item : summary.items) AddWireTextToSummary(item, summary);

  // All seven symbols are set whenever the loop completes, even when no item was collected.
  putLong(L"oon", summary.cutType0);
  putLong(L"iin", summary.cutType1);
  putLong(L"opn", summary.cutType2);
  putLong(L"total", summary.flag0);
  putString(L"maxtol", summary.maxTolerance);
  putString(L"topangle", summary.angled);
  putString(L"topudbox", summary.boxed);
}
