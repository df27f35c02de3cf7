/*
 * Gathers the LWPOLYLINE, LINE, CIRCLE and ARC members of a selection set as geometry. It measures
 * the nearest distance between each polyline and every later polyline, every line, circle and arc,
 * and between each pair of circles; no other pairs are measured. Wherever a distance is within the
 * limit, it keeps the midpoint of the two nearest points. MakePointList chains those points into a
 * resbuf list, which LispChkSide returns for the call (set distance).
 */
#include "chkside.h"

#include "adsbase.h"
#include "adsentities.h"
#include "adspline.h"
#include "ads/ads.h"
#include "getolerance.h"
#include "lisptable.h"

namespace {

// Appends the midpoint of the nearest points when they are close enough.
void addWhenClose(double dist, const CGePiont& p, const CGePiont& q, double limit, std::vector<CGePiont>& spots) {
  // The tolerant compare also accepts distances just over the limit: at a 1e-06 tolerance,
  // 1.0000005 against a limit of 1 still counts.
  if (CTolDouble(dist) <= CTolDouble(limit)) spots.push_back((p + q) * 0.5);
}

}  // namespace

bool FindCloseSpots(const ads_name set, double distance, std::vector<CGePiont>& spots) {
  CAdsSelectionSets members;
  // If the set cannot be copied, the function returns false and no spot is searched for.
  if (members.AddSS(CAdsName(set)) != RTNORM) return false;
  std::vector<CAdsResbufPolyline> polylines;
  std::vector<CGeLine> lines;
  std::vector<CGeCircle> circles;
  std::vector<CGeArc> arcs;
  const long n = members.Length();
  for (long i = 0; i < n; ++i) {
    CAdsResbufEntity probe;
    // Members that cannot be read are skipped rather than ending the search.
    if (!probe.init(members[i], 0) || probe.IsNULL()) continue;
    if (probe.isLWPolyline()) {
      polylines.emplace_back();
      polylines.back().init(members[i], 0);
    } else if (probe.isLine()) {
      CAdsResbufLine line;
      line.init(members[i], 0);
      // emplace_back returns the new element, so GetGeData writes straight into the vector without
      // a temporary.
      line.GetGeData(lines.emplace_back());
    } else if (probe.isCircle()) {
      CAdsResbufCircle circle;
      circle.init(members[i], 0);
      circle.GetGeData(circles.emplace_back());
    } else if (probe.isArc()) {
      CAdsResbufArc arc;
      arc.init(members[i], 0);
      arc.GetGeData(arcs.emplace_back());
    }
  }
  CGePiont p, q;
  for (std::size_t i = 0; i < polylines.size(); ++i) {
    const CAdsResbufPolyline& pi = polylines[i];
    // Starting j at i + 1 measures each pair of polylines once and never a polyline against
    // itself.
    for (std::size_t j = i + 1; j < polylines.size(); ++j) {
      addWhenClose(pi.getNearestDist(polylines[j], p, q), p, q, distance, spots);
    }
    for (const CGeLine& line : lines) addWhenClose(pi.getNearestDist(line, p, q), p, q, distance, spots);
    for (const CGeCircle& circle : circles) addWhenClose(pi.getNearestDist(circle, p, q), p, q, distance, spots);
    // Arcs are gathered to be checked like lines and circles.
    for (const CGeArc& arc : arcs) addWhenClose(pi.getNearestDist(arc, p, q), p, q, distance, spots);
  }
  for (std::size_t i = 0; i < circles.size(); ++i) {
    for (std::size_t j = i + 1; j < circles.size(); ++j) {
      // Circles are compared through their full-circle arcs.
      addWhenClose(circles[j].getArc().getNearestDistArcToArc(circles[i].getArc(), p, q), p, q, distance, spots);
    }
  }
  return true;
}

resbuf* MakePointList(const std::vector<CGePiont>& points) {
  resbuf* head = nullptr;
  resbuf* tail = nullptr;
  for (const CGePiont& point : points) {
    resbuf* item = acutNewRb(RT3DPOINT);
    item->resval.rpoint[0] = point.x;
    item->resval.rpoint[1] = point.y;
    item->resval.rpoint[2] = point.z;
    (tail ? tail->rbnext : head) = item;
    tail = item;
  }
  return head;
}

int LispChkSide() {
  resbuf* args = acedGetArgs();
  dv::entry::ArgCursor item(args);
  ads_name set;
  double distance = 0.0;
  // The && stops at the first bad argument, so the distance is not read after a bad set.
  const bool ok = CheckedSet(item, set) && CheckedReal(item, distance);
  std::vector<CGePiont> spots;
  const bool found = ok && FindCloseSpots(set, distance, spots);
  // The argument list is released on every path, and only after the search has run.
  if (args) acutRelRb(args);
  if (!ok) return RTERROR;
  // An empty result hands a null list to acedRetList; a failed search returns nothing, yet the
  // result is still RTNORM.
  if (found) {
    resbuf* list = MakePointList(spots);
    acedRetList(list);
    if (list) acutRelRb(list);
  }
  return RTNORM;
}
