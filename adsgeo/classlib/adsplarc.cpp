// The polyline as a chain of lines and arcs meeting at corners: edges at a
// vertex, segments against curves, arcs put on segments, segments removed,
// fillets, and nearest distances to other curves.

#include <cmath>

#include "adsentities.h"
#include "adspline.h"

namespace {

// Angle within which the two edges at a vertex count as one tangent (0.01
// degree).
constexpr double kTangentAngle = 0.00017453292519943294;
// Share of the gap between a fillet radius and an arc's radius by which a
// replaced arc grows when its offset curves do not meet.
constexpr double kArcGrowth = 0.1;

}  // namespace

int CAdsResbufPolyline::getAngleEdgeAt(int i, CGeLine& in, CGeLine& out) const {
  CPLineSegment before, after;
  if (!getSegmentAt(getPrePos(i), before) || !getSegmentAt(i, after)) return 0;
  in = before.IsLine() ? before.m_Line : before.m_Arc.getTangentLineEndPointWithDir();
  out = after.IsLine() ? after.m_Line : after.m_Arc.getTangentLineStartPointWithDir();
  return 1;
}

int CAdsResbufPolyline::getVectorAt(int i, CGePiont& back, CGePiont& ahead) const {
  CGeLine in, out;
  CGePiont v;
  if (!getAngleEdgeAt(i, in, out) || !getPointAt(i, v)) return 0;
  back = in.getCloseEndPoint(v, 0) - v;
  ahead = out.getCloseEndPoint(v, 0) - v;
  return 1;
}

int CAdsResbufPolyline::isTangentPointAt(int i, double angle) const {
  CGePiont back, ahead;
  if (!getVectorAt(i, back, ahead)) return 0;
  return back.isParallel(ahead, angle) ? 1 : 0;
}

int CAdsResbufPolyline::getPtCenterAt(int i, CGePiont& centre) const {
  CPLineSegment seg;
  if (!getSegmentAt(i, seg) || seg.IsLine()) return 0;
  centre = seg.m_Arc.m_ptCenter;
  return 1;
}

int CAdsResbufPolyline::getLeftDirectSegmentAt(int i, double d, int left, CPLineSegment& out) const {
  CPLineSegment seg;
  if (!getSegmentAt(i, seg)) return 0;
  return seg.getLeftDirect(d, left, out);
}

int CAdsResbufPolyline::getIntersectionPointOnSegmentAt(int i, const CGePiont& p1, const CGePiont& p2, double bulge,
                                                        CGePiont& x1, CGePiont& x2, int& count) const {
  CPLineSegment seg;
  if (!getSegmentAt(i, seg)) return 0;
  count = 0;
  const bool otherIsLine = std::fabs(bulge) < CTolerance::getTolerance();
  const CGeLine otherLine(p1, p2);
  CGeArc otherArc;
  if (!otherIsLine) otherArc.set(p1, p2, bulge);
  if (seg.IsLine() && otherIsLine) {
    count = seg.m_Line.intersection(otherLine, x1, 0) ? 1 : 0;
  } else if (seg.IsLine()) {
    seg.m_Line.intersection(static_cast<const CGeCircle&>(otherArc), x1, x2, count);
  } else if (otherIsLine) {
    otherLine.intersection(static_cast<const CGeCircle&>(seg.m_Arc), x1, x2, count);
  } else {
    static_cast<const CGeCircle&>(seg.m_Arc).intersection(otherArc, x1, x2, count);
  }
  return count != 0 ? 1 : 0;
}

int CAdsResbufPolyline::getIntersectionPointOnSegmentAt(int i, int ref, const CGePiont& p1, const CGePiont& p2,
                                                        double bulge, CGePiont& x) const {
  CGePiont x1, x2;
  int count = 0;
  if (!getIntersectionPointOnSegmentAt(i, p1, p2, bulge, x1, x2, count)) return 0;
  x = x1;
  if (count < 2) return 1;
  // The crossing nearer the reference vertex, the second on a tie. On an
  // arc segment the nearer point in a straight line is also the nearer one
  // along its circle, whichever way round: a corner moves to the crossing
  // next to it, not to the far side of the arc.
  CGePiont v;
  getPointAt(ref, v);
  if (CTolDouble(v.DistanceTo(x1)) >= CTolDouble(v.DistanceTo(x2))) x = x2;
  return 1;
}

void CAdsResbufPolyline::SetGeData(const CGeLine& line) {
  setPointAt(0, line.m_ptStart, 0, 0);
  setPointAt(1, line.m_ptEnd, 0, 0);
}

void CAdsResbufPolyline::SetGeData(const CGeArc& arc, int i) {
  const int j = getNextPos(i);
  setPointAt(i, arc.getStartPointWithDir(), 1, 0);
  setPointAt(j, arc.getEndPointWithDir(), 1, 1);
  setBulgeAt(i, arc.getBulgeWithDir());
}

int CAdsResbufPolyline::appendLine(const CGeLine& line) {
  return appendPoint(getEndPoint() == line.m_ptEnd ? line.m_ptStart : line.m_ptEnd);
}

int CAdsResbufPolyline::appendArc(const CGeArc& arc) {
  const int n = getPointCount();
  appendPoint(CGePiont());
  // Without a vertex before it the arc has no segment to sit on: the
  // appended vertex is its start.
  if (n == 0) {
    setPointAt(0, arc.getStartPointWithDir(), 0, 0);
    return 1;
  }
  SetGeData(arc, n - 1);
  return 1;
}

int CAdsResbufPolyline::SetArcAt(const CGeArc& arc, int i, int refAtVertex, int refAtNext) {
  if (arc.m_dRadius < CTolerance::getTolerance()) {
    const int p = getPrePos(i);
    const int j = getNextPos(i);
    int k = i;
    CPLineSegment before;
    if (getSegmentAt(p, before) && !before.IsLine()) {
      CGePiont back, ahead, vi;
      getVectorAt(i, back, ahead);
      getPointAt(i, vi);
      insertPointAt(j, vi - back, 0.0);
      setBulgeAt(i, 0.0);
      k = i + 1;
    }
    CPLineSegment after;
    if (getSegmentAt(j, after) && !after.IsLine()) {
      CGePiont back, ahead, vj;
      getVectorAt(j, back, ahead);
      getPointAt(j, vj);
      insertPointAt(j, vj - ahead, 0.0);
    }
    RemoveSegmentAt(k);
    return 1;
  }
  const CGePiont ps = arc.getStartPoint();
  const CGePiont pe = arc.getEndPoint();
  const double b = arc.getBulge();
  const int p = getPrePos(i);
  CGePiont s, e;
  if (!getIntersectionPointOnSegmentAt(p, refAtVertex ? i : p, ps, pe, b, s)) {
    CGePiont vi;
    getPointAt(i, vi);
    insertPointAt(i, vi, 0.0);
    s = arc.getStartPointWithDir();
    ++i;
  }
  const int j = getNextPos(i);
  if (!getIntersectionPointOnSegmentAt(j, refAtNext ? j : getNextPos(j), ps, pe, b, e)) return 0;
  CGeArc copy = arc;
  copy.setStartPointWithDir(s);
  copy.setEndPointWithDir(e);
  SetGeData(copy, i);
  return 1;
}

int CAdsResbufPolyline::InsertArcAt(const CGeArc& arc, int i, int refAtVertex, int refAtNext) {
  if (CTolDouble(arc.m_dRadius) == CTolDouble(0.0)) return 0;
  CGePiont vi;
  if (!getPointAt(i, vi)) return 0;
  const int at = i == 0 ? getPointCount() : i;
  insertPointAt(at, vi, 0.0);
  return SetArcAt(arc, at, refAtVertex, refAtNext);
}

int CAdsResbufPolyline::RemoveSegmentAt(int i) {
  const int p = getPrePos(i);
  CPLineSegment before;
  if (!getSegmentAt(p, before)) return 0;
  CGePiont c1, c2;
  double bulge = 0.0;
  if (before.IsLine()) {
    c1 = before.m_Line.m_ptStart;
    c2 = before.m_Line.m_ptEnd;
  } else {
    c1 = before.m_Arc.getStartPoint();
    c2 = before.m_Arc.getEndPoint();
    bulge = before.m_Arc.getBulge();
  }
  const int j = getNextPos(i);
  const int j2 = getNextPos(j);
  CGePiont x;
  if (!getIntersectionPointOnSegmentAt(j, j2, c1, c2, bulge, x)) return 0;
  setPointAt(i, x, 1, 0);
  setPointAt(j, x, 0, 1);
  RemovePointAt(i);
  return 1;
}

int CAdsResbufPolyline::getGeArcfillet(double r, int left, const CGePiont& ref, const CPLineSegment& s1,
                                       const CPLineSegment& s2, CGeArc& arc) const {
  arc.m_dRadius = r;
  arc.SetStartAngle(0.0);
  arc.m_dEndAngle = 1.0;
  arc.m_nClockWise = left ? 0 : 1;
  CGePiont centre;
  if (!s1.intersection(s2, ref, centre)) return 0;
  arc.m_ptCenter = centre;
  return 1;
}

int CAdsResbufPolyline::fillet0(int i, double r, int outer, int replace) { return fillet(i, r, r, outer, replace, 1); }

int CAdsResbufPolyline::fillet(int i, double r, double d, int outer, int replace, int keep) {
  const int a = getPrePos(i);
  const int b = replace ? getNextPos(i) : i;
  return fillet(a, b, r, d, outer, replace, keep);
}

int CAdsResbufPolyline::fillet(int a, int b, double r, double d, int outer, int replace, int keep) {
  int left = PathArea() < 0.0 ? 1 : 0;
  if (outer) left = !left;
  const int v = getNextPos(a);
  const int smoothIn = isTangentPointAt(v, kTangentAngle);
  const int smoothOut = isTangentPointAt(b, kTangentAngle);
  // A circle of radius d about a vertex, as an arc segment (intersections
  // take arcs as full circles).
  auto circleAt = [&](int vertex) {
    CPLineSegment s;
    s.m_nIsLine = 0;
    getPointAt(vertex, s.m_Arc.m_ptCenter);
    s.m_Arc.m_dRadius = d;
    return s;
  };
  CPLineSegment s1, s2;
  if (replace && !smoothIn) {
    s1 = circleAt(v);
  } else if (!getLeftDirectSegmentAt(a, d, left, s1)) {
    return 0;
  }
  if (replace && !smoothOut) {
    s2 = circleAt(b);
  } else if (!getLeftDirectSegmentAt(b, d, left, s2)) {
    return 0;
  }
  CGePiont ref;
  if (replace) {
    getPtCenterAt(v, ref);  // the origin for a line
  } else {
    getPointAt(v, ref);
  }
  CGeArc arc;
  if (!getGeArcfillet(r, left, ref, s1, s2, arc)) {
    // Offset curves that do not meet: a corner stays as it was; a replaced
    // arc grows a little.
    if (!replace) return 0;
    CPLineSegment seg;
    if (!getSegmentAt(v, seg) || seg.IsLine()) return 0;
    arc = seg.m_Arc;
    const double R = arc.m_dRadius;
    arc.m_dRadius = R + kArcGrowth * (R - r);
  }
  if (replace) {
    SetArcAt(arc, v, keep, keep);
  } else {
    InsertArcAt(arc, v, keep, keep);
  }
  return 1;
}

int CAdsResbufPolyline::fillet1(int i, double r, double x, int replace) {
  CGeLine in, out;
  if (!getAngleEdgeAt(i, in, out)) return 0;
  CGeArc arc;
  if (!arc.init(r, in, out, 1, x)) return 0;
  if (replace) {
    SetArcAt(arc, i, 0, 0);
  } else {
    InsertArcAt(arc, i, 0, 0);
  }
  return 1;
}

int CAdsResbufPolyline::fillet0Ex(int i, double r, int replace) {
  CGeLine in, l1, l2, out;
  if (!getAngleEdgeAt(i, in, l1)) return 0;
  if (!getAngleEdgeAt(getNextPos(i), l2, out)) return 0;
  l1.Move(l1.getLenght(), 1);
  l2.Move(l2.getLenght(), 1);
  CGeArc arc;
  if (!arc.init(r, l2, l1, 0, 0)) return 0;
  arc.m_nClockWise = !arc.m_nClockWise;
  if (replace) {
    SetArcAt(arc, i, 0, 0);
  } else {
    InsertArcAt(arc, i, 0, 0);
  }
  return 1;
}

// ---- nearest distances ------------------------------------------------------------------------

namespace {

// Keeps the least of distance(piece, a, b) over the pieces, with its two
// points in p and q; an equal distance later does not replace it.
template <class Piece, class Distance>
void keepNearest(const CArray<Piece, const Piece&>& pieces, Distance distance, double& best, CGePiont& p, CGePiont& q) {
  CGePiont a, b;
  for (int k = 0; k < pieces.GetSize(); ++k) {
    const double d = distance(pieces[k], a, b);
    if (d < best) {
      best = d;
      p = a;
      q = b;
    }
  }
}

}  // namespace

double CAdsResbufPolyline::getNearestDist(const CAdsResbufPolyline& other, CGePiont& p, CGePiont& q) const {
  CArray<CGeLine, const CGeLine&> lines;
  CArray<CGeArc, const CGeArc&> arcs;
  other.Explode(lines, arcs);
  double best = kGeFarAway;
  keepNearest(lines, [&](const CGeLine& l, CGePiont& a, CGePiont& b) { return getNearestDist(l, a, b); }, best, p, q);
  keepNearest(arcs, [&](const CGeArc& c, CGePiont& a, CGePiont& b) { return getNearestDist(c, a, b); }, best, p, q);
  return best;
}

double CAdsResbufPolyline::getNearestDist(const CGeArc& arc, CGePiont& p, CGePiont& q) const {
  CArray<CGeLine, const CGeLine&> lines;
  CArray<CGeArc, const CGeArc&> arcs;
  Explode(lines, arcs);
  double best = kGeFarAway;
  keepNearest(lines, [&](const CGeLine& l, CGePiont& a, CGePiont& b) { return l.getNearestDistSegToArc(arc, a, b); },
              best, p, q);
  keepNearest(arcs, [&](const CGeArc& c, CGePiont& a, CGePiont& b) { return c.getNearestDistArcToArc(arc, a, b); },
              best, p, q);
  return best;
}

// The distances to a circle and to a line measure the line segments only.
double CAdsResbufPolyline::getNearestDist(const CGeCircle& circle, CGePiont& p, CGePiont& q) const {
  CArray<CGeLine, const CGeLine&> lines;
  CArray<CGeArc, const CGeArc&> arcs;
  Explode(lines, arcs);
  double best = kGeFarAway;
  keepNearest(lines, [&](const CGeLine& l, CGePiont& a, CGePiont& b) { return l.getNearestDistSegToCircle(circle, a, b); },
              best, p, q);
  return best;
}

double CAdsResbufPolyline::getNearestDist(const CGeLine& line, CGePiont& p, CGePiont& q) const {
  CArray<CGeLine, const CGeLine&> lines;
  CArray<CGeArc, const CGeArc&> arcs;
  Explode(lines, arcs);
  double best = kGeFarAway;
  keepNearest(lines, [&](const CGeLine& l, CGePiont& a, CGePiont& b) { return l.getNearestDistSegToSeg(line, a, b); },
              best, p, q);
  return best;
}

double CAdsResbufPolyline::getNearestDistance(CGePiont start, CGePiont end, CGePiont s, CGePiont e, int& atStart) {
  const double d[4] = {s.DistanceTo(start), s.DistanceTo(end), e.DistanceTo(start), e.DistanceTo(end)};
  const int at[4] = {1, 0, 1, 0};
  int best = 0;
  for (int k = 1; k < 4; ++k)
    if (d[k] < d[best]) best = k;
  atStart = at[best];
  return d[best];
}

double CAdsResbufPolyline::getNearestDistance(CAdsResbufLine& line, int& atStart) {
  CGePiont v0, vn;
  getPointAt(0, v0);
  getPointAt(getPointCount() - 1, vn);
  return getNearestDistance(v0, vn, line.getStartPoint(), line.getEndPoint(), atStart);
}

double CAdsResbufPolyline::getNearestDistance(CAdsResbufArc& arc, int& atStart) {
  CGePiont v0, vn;
  getPointAt(0, v0);
  getPointAt(getPointCount() - 1, vn);
  CGeArc a;
  arc.GetGeData(a);
  return getNearestDistance(v0, vn, a.getStartPoint(), a.getEndPoint(), atStart);
}

// 1 when the polyline was made; 0, nothing left in the drawing, when it
// refused the segment.
int CPLineSegment::addToPolyline(CAdsResbufPolyline& pl) const {
  CAdsEntity made;
  if (pl.Create(made) != RTNORM) return 0;
  if (IsLine()) {
    pl.SetGeData(m_Line);
  } else {
    pl.SetGeData(m_Arc, 0);
  }
  return pl.ModifyMade();
}
