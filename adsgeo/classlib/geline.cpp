/*
 * Handles the straight segment both as the implicit line Ax + By + C = 0 and as two end points.
 * Meetings with circles solve a quadratic on the implicit form, meetings with lines go through
 * acdbInters, and on-segment tests compare distances to the ends. The feet of perpendiculars from
 * getPerPoint feed the nearest-distance searches, which the arc code reuses for its segment-to-arc
 * case.
 */
#include "geline.h"

#include <cmath>
#include <numbers>

#include "ads/rbutil.h"
#include "gearc.h"
#include "gecircle.h"

// Z x vector turns the segment's direction a quarter turn counter-clockwise, to the left of
// travel, and keeps the segment's length.
CGePiont CGeLine::getLeftDirect() const { return CGePiont::kZAxis.crossProduct(Vector()); }

// This is the trapezoid under the segment, the integral of y dx from start to end. Example: (0,0)
// to (4,2) gives 4.
double CGeLine::PathArea() const { return (m_ptEnd.x - m_ptStart.x) * (m_ptStart.y + m_ptEnd.y) / 2.0; }

void CGeLine::getEquationParam(double& A, double& B, double& C) const {
  // Horizontal lines get y = const; all others are scaled to A = 1, so getX never fails on them
  // and B is 0 for a vertical line. Example: (0,0) to (2,2) gives x - y = 0.
  if (std::fabs(m_ptEnd.y - m_ptStart.y) < CTolerance::getTolerance()) {
    A = 0.0;
    B = 1.0;
    C = -m_ptEnd.y;
    return;
  }
  A = 1.0;
  B = (m_ptStart.x - m_ptEnd.x) / (m_ptEnd.y - m_ptStart.y);
  C = -m_ptStart.x - B * m_ptStart.y;
}

int CGeLine::getX(double y, double& x) const {
  double A, B, C;
  getEquationParam(A, B, C);
  if (std::fabs(A) <= CTolerance::getTolerance()) return 0;
  x = (-B * y - C) / A;
  return 1;
}

int CGeLine::getY(double x, double& y) const {
  double A, B, C;
  getEquationParam(A, B, C);
  if (std::fabs(B) <= CTolerance::getTolerance()) return 0;
  y = (-A * x - C) / B;
  return 1;
}

bool CGeLine::OnLine(const CGePiont& p, int extension) const {
  const double L = m_ptStart.DistanceTo(m_ptEnd);
  const double d1 = m_ptStart.DistanceTo(p);
  const double d2 = m_ptEnd.DistanceTo(p);
  // p is on the segment exactly when its two end distances add up to the segment's length.
  if (extension == 0) return CTolDouble(d1 + d2 - L) == 0.0;
  // Otherwise only the extensions beyond the ends pass, ends included, where the two distances
  // differ by the length. Example: (0,0)-(4,0) takes (6,0), since 6 - 2 = 4, but not (2,0).
  return CTolDouble(d2 - d1 - L) == 0.0 || CTolDouble(d1 - d2 - L) == 0.0;
}

int CGeLine::IsCloseEndPoint(const CGePiont& p) const {
  return CTolDouble(m_ptStart.DistanceTo(p)) >= m_ptEnd.DistanceTo(p) ? 1 : 0;
}

CGePiont CGeLine::getCloseEndPoint(const CGePiont& p, int close) const {
  // close 1 picks the nearer end (the end point on a tie), and close 0 picks the farther one (the
  // start on a tie).
  return close == IsCloseEndPoint(p) ? m_ptEnd : m_ptStart;
}

CGePiont CGeLine::getPerPoint(const CGePiont& p) const {
  // A segment of no length first: every point passes the extension test of
  // it (both ends are equally far), which would answer p itself.
  const CGePiont v = Vector();
  if (CTolDouble(v.Lenght()) == 0.0) return m_ptEnd;
  if (OnLine(p, 1)) return p;
  // A perpendicular through p meets the infinite line at the foot; out starts as p so that its z
  // is kept.
  const CGeLine aux(p, p + v.crossProduct(CGePiont::kZAxis));
  CGePiont out = p;
  intersection(aux, out, 0);
  return out;
}

// This is the distance to the infinite line, not to the segment.
double CGeLine::getDistence(const CGePiont& p) const { return (p - getPerPoint(p)).Lenght(); }

bool CGeLine::isParallelTo(const CGeLine& l) const {
  CGePiont a = Vector(), b = l.Vector();
  a.Normalize();
  b.Normalize();
  // Unit vectors are compared, so lengths do not matter and opposite directions count as parallel.
  return a == b || a == -b;
}

bool CGeLine::overlap(const CGeLine& l) const { return OnLine(l.m_ptStart, 0) && OnLine(l.m_ptEnd, 0); }

bool CGeLine::overlapPart(const CGeLine& l) const {
  return isParallelTo(l) && (OnLine(l.m_ptStart, 0) || OnLine(l.m_ptEnd, 0)) &&
         (l.OnLine(m_ptEnd, 0) || l.OnLine(m_ptStart, 0));
}

int CGeLine::Union(const CGeLine& l) {
  if (!overlapPart(l)) return 0;
  // The union runs from this segment's end not inside l to l's end not inside this one. Example:
  // (0,0)-(5,0) with (3,0)-(8,0) gives (0,0)-(8,0).
  const CGePiont newEnd = OnLine(l.m_ptStart, 0) ? l.m_ptEnd : l.m_ptStart;
  const CGePiont newStart = l.OnLine(m_ptStart, 0) ? m_ptEnd : m_ptStart;
  m_ptStart = newStart;
  m_ptEnd = newEnd;
  return 1;
}

double CGeLine::getAngleWithLine(const CGeLine& l) const {
  CGePiont m;
  if (!intersection(l, m, 0)) return 0.0;
  // Vectors run from the meeting point to each line's farther end, and their difference is folded
  // into [0, pi]. Example: a difference of 270 degrees becomes 90. Lines that do not meet answer
  // 0.
  const CGePiont e1 = getCloseEndPoint(m, 0);
  const CGePiont e2 = l.getCloseEndPoint(m, 0);
  double diff = std::fabs((e1 - m).Angle() - (e2 - m).Angle());
  if (CTolDouble(diff) > std::numbers::pi) diff = 2.0 * std::numbers::pi - diff;
  return diff;
}

int CGeLine::intersection(const CGeLine& l, CGePiont& out, int onSegments) const {
  ads_point a1, a2, b1, b2, r;
  m_ptStart.GetAdsPoint(a1);
  m_ptEnd.GetAdsPoint(a2);
  l.m_ptStart.GetAdsPoint(b1);
  l.m_ptEnd.GetAdsPoint(b2);
  out.GetAdsPoint(r);
  // A nonzero onSegments asks for a point on both segments, while 0 treats both as infinite lines.
  const int rc = acdbInters(a1, a2, b1, b2, onSegments, r);
  out.Set(r);
  return rc == RTNORM ? 1 : 0;
}

int CGeLine::intersection(const CGeCircle& c, CGePiont& p1, CGePiont& p2, int& count) const {
  const CGePiont f = getPerPoint(c.m_ptCenter);
  // A foot exactly one radius from the centre is a touch and is answered as one point without the
  // quadratic.
  if (CTolDouble((f - c.m_ptCenter).Lenght()) == c.m_dRadius) {
    p1.x = p2.x = f.x;
    p1.y = p2.y = f.y;
    count = 1;
    return 1;
  }
  double A, B, C, D, E, F;
  getEquationParam(A, B, C);
  c.getEquationParam(D, E, F);
  double r1, r2;
  const double tol = CTolerance::getTolerance();
  // The variable solved for is the one whose partner getX or getY can then find without dividing
  // by a near-zero A or B. Horizontal lines (A = 0) go to the x branch.
  if (std::fabs(A) > tol && std::fabs(B / A) < 1.0) {
    // Steeper than 45 degrees: solve for y.
    if (!QuadraticEquation(A * A + B * B, 2 * B * C - A * B * D + A * A * E, C * C - A * C * D + A * A * F, r1, r2)) {
      count = 0;
      return 0;
    }
    p1.y = r1;
    p2.y = r2;
    getX(p1.y, p1.x);
    getX(p2.y, p2.x);
  } else {
    if (!QuadraticEquation(A * A + B * B, 2 * A * C - A * B * E + B * B * D, C * C - B * C * E + B * B * F, r1, r2)) {
      count = 0;
      return 0;
    }
    p1.x = r1;
    p2.x = r2;
    getY(p1.x, p1.y);
    getY(p2.x, p2.y);
  }
  count = p1 == p2 ? 1 : 2;
  return 1;
}

namespace {

// Of two meeting points, the one nearer to ref (the second on a tie); only
// x and y are written.
void TakeNearer(const CGePiont& p1, const CGePiont& p2, const CGePiont& ref, CGePiont& out) {
  const CGePiont& best = p1.DistanceTo(ref) < p2.DistanceTo(ref) ? p1 : p2;
  out.x = best.x;
  out.y = best.y;
}

}  // namespace

int CGeLine::intersection(const CGeCircle& c, const CGePiont& ref, CGePiont& out) const {
  CGePiont p1 = out, p2 = out;
  int count = 0;
  if (!intersection(c, p1, p2, count)) return 0;
  TakeNearer(p1, p2, ref, out);
  return 1;
}

double CGeLine::getNearestDistSegToPoint(const CGePiont& p, CGePiont& near) const {
  const CGePiont f = getPerPoint(p);
  if (OnLine(f, 0)) {
    near = f;
  } else {
    // Off the segment, the nearer end wins, and the start wins a tie.
    near = p.DistanceTo(m_ptEnd) < p.DistanceTo(m_ptStart) ? m_ptEnd : m_ptStart;
  }
  return p.DistanceTo(near);
}

double CGeLine::getNearestDistSegToSeg(const CGeLine& l, CGePiont& p1, CGePiont& p2) const {
  CGePiont m;
  // Segments that do not cross are nearest at an end of one of them, so four end-to-segment
  // distances cover every case.
  if (intersection(l, m, 1)) {
    p1 = p2 = m;
    return 0.0;
  }
  CGePiont fa, fb, g;
  const double da = getNearestDistSegToPoint(l.m_ptStart, fa);
  const double db = getNearestDistSegToPoint(l.m_ptEnd, fb);
  double best;
  // On a tie, l's end point is preferred over its start.
  if (db <= da) {
    best = db;
    p1 = fb;
    p2 = l.m_ptEnd;
  } else {
    best = da;
    p1 = fa;
    p2 = l.m_ptStart;
  }
  for (const CGePiont& end : {m_ptStart, m_ptEnd}) {
    const double d = l.getNearestDistSegToPoint(end, g);
    if (d < best) {
      best = d;
      p1 = end;
      p2 = g;
    }
  }
  return best;
}

double CGeLine::getNearestDistSegToCircle(const CGeCircle& c, CGePiont& p1, CGePiont& p2) const {
  // A circle is searched as the arc of a full turn.
  return getNearestDistSegToArc(c.getArc(), p1, p2);
}

CGeLine CGeLine::getLeftDirectLine(double d, int left) const {
  CGePiont n = getLeftDirect();
  // A segment of no length has no left side and is answered unchanged.
  if (CTolDouble(n.Lenght()) == 0.0) return *this;
  n.Normalize();
  n *= d;
  if (left == 0) n = -n;
  return CGeLine(m_ptStart + n, m_ptEnd + n);
}

int CGeLine::Move(double d, int backwards) {
  CGePiont v = Vector();
  v.Normalize();
  v *= d;
  if (backwards != 0) v = -v;
  m_ptStart = m_ptStart + v;
  m_ptEnd = m_ptEnd + v;
  return 1;
}

int CGeLine::GetDividePoint(CArray<CGePiont>& pts, int n) const {
  pts.Add(m_ptStart);
  if (n > 1) {
    CGePiont u = Vector();
    u.Normalize();
    const double step = getLenght() / n;
    // An n above 1 gives n equal steps and n + 1 points; otherwise only the two ends are added.
    for (int i = 1; i < n; ++i) pts.Add(m_ptStart + u * (i * step));
  }
  pts.Add(m_ptEnd);
  return 1;
}
