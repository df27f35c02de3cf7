// Joining lines and arcs into polyline chains: the end test, the corner
// fitting, the nearest-element search and the chain builder.

#include <cmath>
#include <functional>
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

int CAdsResbufPolylines::join(CAdsResbufLines& lines, CAdsResbufArcs& arcs, double tol) {
  const INT_PTR lineCount = lines.m_arr.GetSize();
  const INT_PTR arcCount = arcs.m_arr.GetSize();
  std::vector<CGeLine> lineGeometry(static_cast<std::size_t>(lineCount));
  std::vector<CGeArc> arcGeometry(static_cast<std::size_t>(arcCount));
  std::vector<CAdsEntity> entities;
  entities.reserve(static_cast<std::size_t>(lineCount + arcCount));
  for (INT_PTR k = 0; k < lineCount; ++k) {
    lines.m_arr[k].GetGeData(lineGeometry[static_cast<std::size_t>(k)]);
    entities.push_back(lines.m_arr[k].getAdsEntity());
  }
  for (INT_PTR k = 0; k < arcCount; ++k) {
    arcs.m_arr[k].GetGeData(arcGeometry[static_cast<std::size_t>(k)]);
    entities.push_back(arcs.m_arr[k].getAdsEntity());
  }
  joinPieces(lineGeometry, arcGeometry, entities, tol, [&](std::size_t k, CAdsResbufEntity& chain) {
    const auto at = static_cast<INT_PTR>(k);
    if (at < lineCount) CopyDrawingProperties(chain, lines.m_arr[at]);
    else CopyDrawingProperties(chain, arcs.m_arr[at - lineCount]);
  });
  lines.m_arr.RemoveAll();
  arcs.m_arr.RemoveAll();
  return 1;
}

// Builds the same chains as joinOne called until no piece is left, with
// the ends of the remaining pieces in a grid of cells (adsboxgrid.h)
// instead of a scan of all of them per step. Pieces are numbered lines
// first, then arcs, each in collection order, so the lowest number among
// equally near candidates is the one the scan would take. Only ends within
// the meeting reach of a chain end are looked at: when none of them lies
// within that reach, the piece the scan would offer is farther and cannot
// meet, and the chain ends just the same.
int CAdsResbufPolylines::joinPieces(const std::vector<CGeLine>& lineGeometry, const std::vector<CGeArc>& arcGeometry,
                                    std::vector<CAdsEntity>& entities, double tol,
                                    const std::function<void(std::size_t, CAdsResbufEntity&)>& copyProperties) {
  const std::size_t lineCount = lineGeometry.size();
  const std::size_t total = lineCount + arcGeometry.size();
  std::vector<CGePiont> starts(total);
  std::vector<CGePiont> ends(total);
  std::vector<char> alive(total, 1);
  std::vector<std::pair<adsgrid::BoxGrid::Key, dv::Box2d>> entries;
  entries.reserve(total * 2);
  for (std::size_t k = 0; k < total; ++k) {
    if (k < lineCount) {
      starts[k] = lineGeometry[k].m_ptStart;
      ends[k] = lineGeometry[k].m_ptEnd;
    } else {
      starts[k] = arcGeometry[k - lineCount].getStartPoint();
      ends[k] = arcGeometry[k - lineCount].getEndPoint();
    }
    entries.emplace_back(static_cast<adsgrid::BoxGrid::Key>(2 * k), pointBox(starts[k]));
    entries.emplace_back(static_cast<adsgrid::BoxGrid::Key>(2 * k + 1), pointBox(ends[k]));
  }
  adsgrid::BoxGrid index;
  index.build(entries);
  auto retire = [&](std::size_t k) {
    alive[k] = 0;
    index.remove(static_cast<adsgrid::BoxGrid::Key>(2 * k));
    index.remove(static_cast<adsgrid::BoxGrid::Key>(2 * k + 1));
  };
  const double reach = (tol > 0.0 ? tol : 0.0) * kMeetReachFactor + kMeetReachMargin;
  std::vector<adsgrid::BoxGrid::Key> found;

  std::size_t nextSeed = 0;
  while (true) {
    while (nextSeed < total && !alive[nextSeed]) ++nextSeed;
    if (nextSeed == total) break;
    const std::size_t seedNumber = nextSeed;
    retire(seedNumber);
    CAdsResbufPolyline chain;
    CAdsEntity made;
    chain.Create(made);
    if (seedNumber < lineCount) chain.SetGeData(lineGeometry[seedNumber]);
    else chain.SetGeData(arcGeometry[seedNumber - lineCount], 0);
    while (true) {
      CGePiont first, last;
      chain.getPointAt(0, first);
      chain.getPointAt(chain.getPointCount() - 1, last);
      found.clear();
      index.query(pointBox(first).grown(reach), found);
      index.query(pointBox(last).grown(reach), found);
      std::size_t best = total;
      double bestDistance = kNoJoinDistance;
      int bestAtStart = 0;
      for (const adsgrid::BoxGrid::Key key : found) {
        const std::size_t k = key / 2;
        int at = 0;
        const double d = chain.getNearestDistance(first, last, starts[k], ends[k], at);
        if (d < bestDistance || (d == bestDistance && best != total && k < best)) {
          bestDistance = d;
          best = k;
          bestAtStart = at;
        }
      }
      if (best == total || bestDistance > reach) break;
      const int where = bestAtStart == 1 ? 1 : 2;
      int joinedOne = 0;
      if (best < lineCount) joinedOne = chain.join(lineGeometry[best], where, tol);
      else joinedOne = chain.join(arcGeometry[best - lineCount], where, tol);
      if (!joinedOne) break;
      entities[best].Del();
      retire(best);
    }
    if (chain.getPointCount() < 3) {
      chain.Del();
      continue;
    }
    chain.DoWorkClose(tol);
    copyProperties(seedNumber, chain);
    chain.Modify();
    m_arr.Add(chain);
    entities[seedNumber].Del();
  }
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
