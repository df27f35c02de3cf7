/*
 * Orders contours for cutting. Each element holds an entity, a reference point and an area key
 * that GetArea fills lazily. Two LISP entry points build the array from different inputs.
 * LispSortWcArea reads (point "handle") records, and LispSortWcAreaSS reads the LWPOLYLINEs of a
 * selection set, using their getPtCenter points. Both call GroupByKey, which sorts by area and
 * then chains each run of equal area by nearest neighbour. The order comes back as a record list
 * or as a new selection set.
 */
#include "sortwcarea.h"

#include <algorithm>
#include <utility>

#include "adsbase.h"
#include "adspline.h"
#include "ads/ads.h"
#include "getolerance.h"
#include "lisptable.h"

double CEnttitySortwcarea::GetArea() {
  // A key of 0 within tolerance counts as unread, so a zero-area polyline or a non-LWPOLYLINE is
  // checked again at every call.
  if (CTolDouble(m_dKey) == CTolDouble(0.0) && m_entity.isLWPolyline()) {
    CAdsResbufPolyline polyline;
    // The absolute value makes the key independent of the direction in which the outline runs.
    if (polyline.init(m_entity.getEntName(), 1)) m_dKey = std::fabs(polyline.Area());
  }
  return m_dKey;
}

void CEnttitySortwcarea::ToList(CAdsResbuf& list) const {
  CAdsResbuf record;
  record.JoinPt(m_point);
  record.JoinString(m_entity.getHandle());
  // MakeList brackets the point and handle into one sublist, and Detach passes that chain to list.
  record.MakeList();
  resbuf* chain = record.Detach();
  list.Join(chain);
}

void CSortwcarea::SortByKey(int direction) {
  // The keys are filled first because the comparator reads m_dKey directly, and GetArea is not
  // const.
  for (INT_PTR i = 0; i < GetSize(); ++i) ElementAt(i).GetArea();
  CEnttitySortwcarea* first = GetData();
  // The comparison is exact, not within tolerance; direction 1 sorts ascending, and any other
  // value sorts descending.
  std::stable_sort(first, first + GetSize(), [direction](const CEnttitySortwcarea& a, const CEnttitySortwcarea& b) {
    return direction == 1 ? a.m_dKey < b.m_dKey : a.m_dKey > b.m_dKey;
  });
}

void CSortwcarea::GroupByKey(const CGePiont& start, int direction) {
  SortByKey(direction);
  CGePiont current = start;
  for (INT_PTR first = 0; first < GetSize();) {
    INT_PTR end = first + 1;
    // A run holds the elements whose keys equal its first key within tolerance; with a wide enough
    // tolerance, keys 10 and 10.0000001 share a run while 12 starts the next one.
    const CTolDouble key(ElementAt(first).m_dKey);
    while (end < GetSize() && CTolDouble(ElementAt(end).m_dKey) == key) ++end;
    ChainNearest(current, first, end);
    // The next run is chained from the last point of this one, so the path continues where the run
    // ended.
    current = ElementAt(end - 1).m_point;
    first = end;
  }
}

void CSortwcarea::ChainNearest(CGePiont p, INT_PTR first, INT_PTR end) {
  for (INT_PTR k = first; k < end; ++k) {
    for (INT_PTR s = k + 1; s < end; ++s) {
      // Position k ends up holding the element nearest to p among k..end-1; the strict > keeps the
      // earlier element when distances tie within tolerance.
      if (CTolDouble(p.DistanceTo(ElementAt(k).m_point)) > CTolDouble(p.DistanceTo(ElementAt(s).m_point))) {
        SwapElements(k, s);
      }
    }
    // For example, from p (0,0) the points (5,0),(1,0),(3,0) become (1,0),(5,0),(3,0) at k=0, then
    // (1,0),(3,0),(5,0) once p moves to (1,0).
    p = ElementAt(k).m_point;
  }
}

void CSortwcarea::SwapElements(INT_PTR a, INT_PTR b) {
  if (a == b) return;
  std::swap(ElementAt(a), ElementAt(b));
}

void CSortwcarea::AddToSelectionSet(CAdsSelectionSets& set) const {
  for (INT_PTR i = 0; i < GetSize(); ++i) set.Add(GetAt(i).m_entity.getEntName());
}

void CSortwcarea::ToResultList(CAdsResbuf& list) const {
  for (INT_PTR i = 0; i < GetSize(); ++i) GetAt(i).ToList(list);
}

namespace {

// The direction and start point after the first argument: 1 for exactly
// "S"; a missing or wrong argument leaves 0 and the origin.
void readOrder(const CAdsResbuf& rest, int& direction, CGePiont& start) {
  CString text;
  CAdsResbuf afterString, afterPoint;
  // Only the exact, case-sensitive "S" gives 1; any other string gives 0; a missing string leaves
  // the value passed in.
  if (rest.readString(text, afterString)) direction = text == L"S" ? 1 : 0;
  afterString.readPoint(start, afterPoint);
}

}  // namespace

int LispSortWcArea() {
  CAdsResbuf args;
  args.Attach(acedGetArgs(), 1);
  CAdsResbuf records, rest;
  // The first argument must be a list; otherwise the result is RTERROR.
  if (!args.readList(records, rest)) return RTERROR;
  int direction = 0;
  CGePiont start;
  readOrder(rest, direction, start);
  if (!records.delList()) return RTERROR;
  CSortwcarea order;
  CAdsResbuf remaining;
  // The parsing consumes a copy, so records keeps its chain.
  records.CopyRB(remaining);
  while (!remaining.IsNULL()) {
    CAdsResbuf record, next;
    if (!remaining.readList(record, next)) {
      // Not a record: step over this item.
      resbuf* items = remaining.Detach();
      // The item is unlinked from the rest before it is released, so that only this one resbuf is
      // freed.
      resbuf* after = items->rbnext;
      items->rbnext = nullptr;
      acutRelRb(items);
      remaining.Attach(after, 1);
      continue;
    }
    remaining.Release();
    // The chain that follows the record becomes the new remainder.
    remaining.Attach(next.Detach(), 1);
    CGePiont point;
    CString handle;
    CAdsResbuf afterPoint, afterHandle;
    if (!record.delList() || record.IsNULL()) continue;
    const resbuf* head = record.getList();
    // A record must start with a 2D or 3D point followed by a string; anything else is dropped
    // silently.
    if (head->restype != RT3DPOINT && head->restype != RTPOINT) continue;
    if (!record.readPoint(point, afterPoint)) continue;
    if (afterPoint.IsNULL() || afterPoint.getList()->restype != RTSTR) continue;
    afterPoint.readString(handle, afterHandle);
    CEnttitySortwcarea element;
    // The handle must resolve to a drawing entity; records that do not are dropped.
    if (!element.m_entity.init(handle, 0) || element.m_entity.IsNULL()) continue;
    element.m_point = point;
    order.Add(element);
  }
  order.GroupByKey(start, direction);
  CAdsResbuf result;
  order.ToResultList(result);
  acedRetList(result.getList());
  return RTNORM;
}

int LispSortWcAreaSS() {
  CAdsResbuf args;
  args.Attach(acedGetArgs(), 1);
  int argNo = 1;
  // A first argument that is not a selection set ends the call with RTERROR, after CheckArgType's
  // message box.
  if (!CheckArgType(&argNo, args.getList(), RTPICKS)) return RTERROR;
  ads_name set;
  CAdsResbuf rest;
  args.readAds_name(set, rest);
  int direction = 0;
  CGePiont start;
  readOrder(rest, direction, start);
  CAdsSelectionSets members;
  // An unreadable set returns RTNORM without a value.
  if (members.AddSS(CAdsName(set)) != RTNORM) return RTNORM;
  CSortwcarea order;
  const long n = members.Length();
  for (long i = 0; i < n; ++i) {
    CAdsResbufPolyline polyline;
    // Only LWPOLYLINE members enter; all others are skipped.
    if (!polyline.init(members[i], 0) || !polyline.isLWPolyline()) continue;
    CEnttitySortwcarea element;
    if (!element.m_entity.init(polyline.getHandle(), 0) || element.m_entity.IsNULL()) continue;
    element.m_point = polyline.getPtCenter();
    order.Add(element);
  }
  order.GroupByKey(start, direction);
  CAdsSelectionSets result(0);
  order.AddToSelectionSet(result);
  // The ordered entities are returned as a new selection set rather than the input one.
  acedRetName(result.m_ssName.name(), RTPICKS);
  return RTNORM;
}
