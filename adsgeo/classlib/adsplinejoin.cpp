// Joining lines and arcs into polyline chains: the end test, the corner
// fitting, the nearest-element search and the chain builder.

#include <cmath>
#include <vector>

#include "adsentarr.h"
#include "adsboxgrid.h"
#include "getolerance.h"

namespace {

// Larger than any distance between two drawing points.
constexpr double kNoJoinDistance = 1e9;
// Ends meet when they agree within the tolerance on each of the three
// axes, so no farther apart than tol * sqrt(3); the margin only lets the
// search look at a few more candidates.
const double kMeetReachFactor = std::sqrt(3.0) * (1.0 + 1e-9);
constexpr double kMeetReachMargin = 1e-12;

dv::Box2d pointBox(const CGePiont& p) {
  const AcGePoint2d at(p.x, p.y);
  return dv::Box2d(at, at);
}

}  // namespace

int CAdsResbufPolyline::findNearest(CAdsResbufLines& lines, CAdsResbufArcs& arcs, int& index, int& isLine,
                                    int& atStart) {
  index = -1;
  double best = kNoJoinDistance;
  int bestAtStart = 0;
  for (INT_PTR i = 0; i < lines.m_arr.GetSize(); ++i) {
    int at = 0;
    const double d = getNearestDistance(lines.m_arr[i], at);
    if (d < best) {
      best = d;
      index = static_cast<int>(i);
      isLine = 1;
      bestAtStart = at;
    }
  }
  for (INT_PTR i = 0; i < arcs.m_arr.GetSize(); ++i) {
    int at = 0;
    const double d = getNearestDistance(arcs.m_arr[i], at);
    if (d < best) {
      best = d;
      index = static_cast<int>(i);
      isLine = 0;
      bestAtStart = at;
    }
  }
  if (index == -1) return 0;
  atStart = bestAtStart;
  return 1;
}

int CAdsResbufPolyline::join(int atStart, const CGePiont& start, const CGePiont& end, double bulge, double tol) {
  const int n = getPointCount();
  if (n < 1) return 0;
  CGePiont e, o;
  getPointAt(atStart ? 0 : n - 1, e);
  getPointAt(atStart ? n - 1 : 0, o);
  const double b = atStart ? bulge : -bulge;
  CPushVar tolerance(tol);
  // The new segment runs from the new vertex to the chain's start, or from
  // the chain's end to the new vertex; a reversed travel negates the bulge.
  auto add = [&](const CGePiont& point, double segmentBulge) {
    if (atStart) {
      insertPointAt(0, point, segmentBulge);
    } else {
      setBulgeAt(n - 1, segmentBulge);
      insertPointAt(n, point, segmentBulge);
    }
  };
  if (e.equalTo(start, end)) {
    if (e.DistanceTo(start) > o.DistanceTo(start)) return 0;
    add(end, -b);
    return 1;
  }
  if (e.equalTo(end, start)) {
    if (e.DistanceTo(end) > o.DistanceTo(end)) return 0;
    add(start, b);
    return 1;
  }
  return 0;
}

int CAdsResbufPolyline::join(const CGeLine& line, int where, double tol) {
  const int n = getPointCount();
  const bool fit = tol > CTolerance::getTolerance();
  CGePiont point;
  if ((where == 0 || where == 1) && join(1, line.m_ptStart, line.m_ptEnd, 0.0, tol)) {
    if (fit && getIntersectionPointOnSegmentAt(1, 1, line.m_ptStart, line.m_ptEnd, 0.0, point))
      setPointAt(1, point, 0, 1);
    return 1;
  }
  if ((where == 0 || where == 2) && n > 1 && join(0, line.m_ptStart, line.m_ptEnd, 0.0, tol)) {
    if (fit && getIntersectionPointOnSegmentAt(n - 2, n - 1, line.m_ptStart, line.m_ptEnd, 0.0, point))
      setPointAt(n - 1, point, 1, 0);
    return 1;
  }
  return 0;
}

int CAdsResbufPolyline::join(const CGeArc& arc, int where, double tol) {
  const int n = getPointCount();
  const bool fit = tol > CTolerance::getTolerance();
  const CGePiont s = arc.getStartPoint();
  const CGePiont e = arc.getEndPoint();
  const double bulge = arc.getBulge();
  CGePiont point;
  CGeArc copy = arc;
  if ((where == 0 || where == 1) && join(1, s, e, bulge, tol)) {
    if (fit && getIntersectionPointOnSegmentAt(1, 1, s, e, bulge, point)) {
      setPointAt(1, point, 0, 1);
      // The arc keeps its centre and radius; its end at the chain moves.
      if (point.DistanceTo(s) < point.DistanceTo(e)) {
        copy.setStartPoint(point);
        setBulgeAt(0, -copy.getBulge());
      } else {
        copy.setEndPoint(point);
        setBulgeAt(0, copy.getBulge());
      }
    }
    return 1;
  }
  if ((where == 0 || where == 2) && n > 1 && join(0, s, e, bulge, tol)) {
    if (fit && getIntersectionPointOnSegmentAt(n - 2, n - 1, s, e, bulge, point)) {
      setPointAt(n - 1, point, 1, 0);
      if (point.DistanceTo(s) < point.DistanceTo(e)) {
        copy.setStartPoint(point);
        setBulgeAt(n - 1, copy.getBulge());
      } else {
        copy.setEndPoint(point);
        setBulgeAt(n - 1, -copy.getBulge());
      }
    }
    return 1;
  }
  return 0;
}

int CAdsResbufPolyline::join(int atStart, const CAdsResbufPolyline& other, int forward, double tol) {
  const int m = other.getPointCount();
  const int where = atStart ? 1 : 2;
  for (int k = 0; k <= m - 2; ++k) {
    CPLineSegment segment;
    if (!other.getSegmentAt(forward ? k : m - 2 - k, segment)) continue;
    if (segment.IsLine()) {
      join(CGeLine(segment.getStartPoint(), segment.getEndPoint()), where, tol);
    } else {
      join(segment.m_Arc, where, tol);
    }
  }
  return 0;
}

// Builds the same chains as joinOne called until both collections are
// empty, with the ends of the remaining elements in a grid of cells
// (adsboxgrid.h) instead of a scan of all of them per step. Elements are numbered lines first, then
// arcs, each in collection order, so the lowest number among equally near
// candidates is the one the scan would take. Only ends within the meeting
// reach of a chain end are looked at: when none of them lies within that
// reach, the element the scan would offer is farther and cannot meet, and
// the chain ends just the same.
int CAdsResbufPolylines::join(CAdsResbufLines& lines, CAdsResbufArcs& arcs, double tol) {
  const INT_PTR lineCount = lines.m_arr.GetSize();
  const INT_PTR total = lineCount + arcs.m_arr.GetSize();
  std::vector<CGePiont> starts(static_cast<std::size_t>(total));
  std::vector<CGePiont> ends(static_cast<std::size_t>(total));
  std::vector<char> alive(static_cast<std::size_t>(total), 1);
  // Each element's geometry, read from its list once.
  std::vector<CGeLine> lineGeometry(static_cast<std::size_t>(lineCount));
  std::vector<CGeArc> arcGeometry(static_cast<std::size_t>(total - lineCount));
  std::vector<std::pair<adsgrid::BoxGrid::Key, dv::Box2d>> entries;
  entries.reserve(static_cast<std::size_t>(total) * 2);
  for (INT_PTR k = 0; k < total; ++k) {
    const auto at = static_cast<std::size_t>(k);
    if (k < lineCount) {
      CGeLine& line = lineGeometry[at];
      lines.m_arr[k].GetGeData(line);
      starts[at] = line.m_ptStart;
      ends[at] = line.m_ptEnd;
    } else {
      CGeArc& arc = arcGeometry[static_cast<std::size_t>(k - lineCount)];
      arcs.m_arr[k - lineCount].GetGeData(arc);
      starts[at] = arc.getStartPoint();
      ends[at] = arc.getEndPoint();
    }
    entries.emplace_back(static_cast<adsgrid::BoxGrid::Key>(2 * at), pointBox(starts[at]));
    entries.emplace_back(static_cast<adsgrid::BoxGrid::Key>(2 * at + 1), pointBox(ends[at]));
  }
  adsgrid::BoxGrid index;
  index.build(entries);
  auto retire = [&](INT_PTR k) {
    const auto at = static_cast<std::size_t>(k);
    alive[at] = 0;
    index.remove(static_cast<adsgrid::BoxGrid::Key>(2 * at));
    index.remove(static_cast<adsgrid::BoxGrid::Key>(2 * at + 1));
  };
  auto entityOf = [&](INT_PTR k) -> CAdsResbufEntity& {
    if (k < lineCount) return lines.m_arr[k];
    return arcs.m_arr[k - lineCount];
  };
  const double reach = (tol > 0.0 ? tol : 0.0) * kMeetReachFactor + kMeetReachMargin;
  std::vector<adsgrid::BoxGrid::Key> found;

  INT_PTR nextSeed = 0;
  while (true) {
    while (nextSeed < total && !alive[static_cast<std::size_t>(nextSeed)]) ++nextSeed;
    if (nextSeed == total) break;
    const INT_PTR seedNumber = nextSeed;
    retire(seedNumber);
    CAdsResbufPolyline chain;
    CAdsEntity made;
    chain.Create(made);
    const CAdsResbufEntity seed = entityOf(seedNumber);
    if (seedNumber < lineCount) chain.SetGeData(lineGeometry[static_cast<std::size_t>(seedNumber)]);
    else chain.SetGeData(arcGeometry[static_cast<std::size_t>(seedNumber - lineCount)], 0);
    while (true) {
      CGePiont first, last;
      chain.getPointAt(0, first);
      chain.getPointAt(chain.getPointCount() - 1, last);
      found.clear();
      index.query(pointBox(first).grown(reach), found);
      index.query(pointBox(last).grown(reach), found);
      INT_PTR best = -1;
      double bestDistance = kNoJoinDistance;
      int bestAtStart = 0;
      for (const adsgrid::BoxGrid::Key key : found) {
        const auto k = static_cast<INT_PTR>(key / 2);
        int at = 0;
        const double d = chain.getNearestDistance(first, last, starts[static_cast<std::size_t>(k)],
                                                  ends[static_cast<std::size_t>(k)], at);
        if (d < bestDistance || (d == bestDistance && k < best)) {
          bestDistance = d;
          best = k;
          bestAtStart = at;
        }
      }
      if (best < 0 || bestDistance > reach) break;
      const int where = bestAtStart == 1 ? 1 : 2;
      int joinedOne = 0;
      if (best < lineCount) joinedOne = chain.join(lineGeometry[static_cast<std::size_t>(best)], where, tol);
      else joinedOne = chain.join(arcGeometry[static_cast<std::size_t>(best - lineCount)], where, tol);
      if (!joinedOne) break;
      entityOf(best).Del();
      retire(best);
    }
    if (chain.getPointCount() < 3) {
      chain.Del();
      continue;
    }
    chain.DoWorkClose(tol);
    CopyDrawingProperties(chain, seed);
    chain.Modify();
    m_arr.Add(chain);
    entityOf(seedNumber).Del();
  }
  lines.m_arr.RemoveAll();
  arcs.m_arr.RemoveAll();
  return 1;
}

int CAdsResbufPolylines::joinOne(CAdsResbufLines& lines, CAdsResbufArcs& arcs, double tol) {
  CAdsResbufPolyline chain;
  CAdsEntity made;
  chain.Create(made);
  CAdsResbufEntity seed;
  if (!lines.m_arr.IsEmpty()) {
    CGeLine line;
    lines.m_arr[0].GetGeData(line);
    seed = lines.m_arr[0];
    lines.m_arr.RemoveAt(0);
    chain.SetGeData(line);
  } else {
    CGeArc arc;
    arcs.m_arr[0].GetGeData(arc);
    seed = arcs.m_arr[0];
    arcs.m_arr.RemoveAt(0);
    chain.SetGeData(arc, 0);
  }
  while (!lines.m_arr.IsEmpty() || !arcs.m_arr.IsEmpty()) {
    int index = -1;
    int isLine = 0;
    int atStart = 0;
    if (!chain.findNearest(lines, arcs, index, isLine, atStart)) break;
    const int where = atStart == 1 ? 1 : 2;
    if (isLine) {
      CGeLine line;
      lines.m_arr[index].GetGeData(line);
      if (!chain.join(line, where, tol)) break;
      lines.m_arr[index].Del();
      lines.m_arr.RemoveAt(index);
    } else {
      CGeArc arc;
      arcs.m_arr[index].GetGeData(arc);
      if (!chain.join(arc, where, tol)) break;
      arcs.m_arr[index].Del();
      arcs.m_arr.RemoveAt(index);
    }
  }
  if (chain.getPointCount() < 3) {
    chain.Del();
    return 1;
  }
  chain.DoWorkClose(tol);
  // A contour joined from pieces on one layer stays on that layer.
  CopyDrawingProperties(chain, seed);
  chain.Modify();
  m_arr.Add(chain);
  seed.Del();
  return 1;
}
