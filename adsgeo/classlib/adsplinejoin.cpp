// Joining lines and arcs into polyline chains: the end test, the corner
// fitting, the nearest-element search and the chain builder.

#include "adsentarr.h"
#include "getolerance.h"

namespace {

// Larger than any distance between two drawing points.
constexpr double kNoJoinDistance = 1e9;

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
  while (!lines.m_arr.IsEmpty() || !arcs.m_arr.IsEmpty()) joinOne(lines, arcs, tol);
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
