/*
 * Holds the non-template members of the entity collections: copying drawing properties, matching
 * circles, and the duplicate check of mark block inserts. mcdchk first drops the inserts that lack
 * the mark application's extended data, then sorts the rest by insertion point. Its early break
 * relies on that x order.
 */
#include "adsentarr.h"

#include <algorithm>
#include <vector>

#include "getolerance.h"

void CopyDrawingProperties(CAdsResbufEntity& target, const CAdsResbufEntity& source) {
  target.SetLayer(source.GetLayer());
  target.SetLineType(source.getLineType());
  // Without a scale in source, target keeps the one its own list holds.
  if (source.hasLineTypeScale()) target.SetLineTypeScale(source.GetLineTypeScale());
  target.SetColorIndex(source.GetColorIndex());
}

int CAdsResbufCircles::findSame(const CAdsResbufCircle& circle, CAdsResbufCircles& out, int sameCentre,
                                int sameRadius, int sameColor, int sameLayer) {
  const CGePiont centre = circle.GetPointCenter().GePoint();
  const double radius = circle.GetRadius();
  const int colour = circle.GetColorIndex();
  const CString layer = circle.GetLayer();
  const CAdsEntity own = circle.getAdsEntity();
  for (INT_PTR i = 0; i < m_arr.GetSize(); ++i) {
    const CAdsResbufCircle& item = m_arr[i];
    // The circle itself is skipped by its entity, so an element of this collection never matches
    // itself.
    if (item.getAdsEntity() == own) continue;
    if (sameCentre && item.GetPointCenter().GePoint() != centre) continue;
    if (sameRadius && CTolDouble(item.GetRadius()) != CTolDouble(radius)) continue;
    if (sameColor && item.GetColorIndex() != colour) continue;
    if (sameLayer && item.GetLayer().Compare(layer) != 0) continue;
    out.Add(item);
  }
  // out is appended to and never cleared, so this also answers 1 when out held elements before the
  // call.
  return out.m_arr.IsEmpty() ? 0 : 1;
}

int CAdsResbufBlockInserts::fillter() {
  // The walk runs backwards so that RemoveAt(i) never shifts an element not yet visited.
  for (INT_PTR i = m_arr.GetSize() - 1; i >= 0; --i) {
    CAdsResbufXData view;
    resbuf* last = nullptr;
    if (!m_arr[i].getXData(view) || !view.findXdata(kAutoMarkApp, last)) m_arr.RemoveAt(i);
  }
  return 1;
}

int CAdsResbufBlockInserts::sort() {
  // By the raw coordinates, x then y: a strict weak order. Points equal
  // within the tolerance then lie within a run of x values no wider than the
  // tolerance, which is where mcdchk's inner walk looks.
  std::vector<CAdsResbufBlockInsert> items(m_arr.begin(), m_arr.end());
  std::vector<CGePiont> at;
  at.reserve(items.size());
  for (auto& item : items) at.push_back(item.GetPointInsert());
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (at[a].x != at[b].x) return at[a].x < at[b].x;
    return at[a].y < at[b].y;
  });
  for (std::size_t i = 0; i < order.size(); ++i) m_arr[static_cast<INT_PTR>(i)] = items[order[i]];
  return 1;
}

int CAdsResbufBlockInserts::mcdchk() {
  fillter();
  sort();
  const INT_PTR n = m_arr.GetSize();
  for (INT_PTR i = 0; i < n; ++i) {
    if (m_arr[i].isMarked()) continue;
    const CGePiont p = m_arr[i].GetPointInsert();
    bool found = false;
    for (INT_PTR j = i + 1; j < n; ++j) {
      const CGePiont q = m_arr[j].GetPointInsert();
      // Sorted by x: past the tolerance in x nothing later can be equal.
      if (q.x - p.x > CTolerance::getTolerance()) break;
      if (m_arr[j].isMarked()) continue;
      // With a tolerance of 0.01 and p.x = 1.0, an insert at x = 1.005 is compared, and one at x =
      // 1.02 ends the walk.
      if (p == q) {
        m_arr[j].addHandleToXdata();
        found = true;
      }
    }
    // The first insert of a group gets its handle only when a later insert matched it.
    if (found) m_arr[i].addHandleToXdata();
  }
  return 1;
}

void CAdsResbufPolylines::Explode(CArray<CGeLine, const CGeLine&>& lines,
                                  CArray<CGeArc, const CGeArc&>& arcs) const {
  // Segments are appended; the arrays are not cleared first.
  for (INT_PTR i = 0; i < m_arr.GetSize(); ++i) m_arr[i].Explode(lines, arcs);
}
