#include "ge/geprim.h"

#include <algorithm>
#include <limits>

#include "ge/getol.h"

namespace dv::ge {

namespace {

// Keeps the candidates that lie on both curves, drops repeats (closer than
// the point tolerance) and sorts what is left by the arc's parameter.
int finishArcPoints(const Arc2& a, AcGePoint2d* cand, int n, AcGePoint2d out[2], const AcGeTol& tol) {
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    bool repeat = false;
    for (int j = 0; j < kept; ++j)
      if (out[j].distanceTo(cand[i]) <= tol.equalPoint()) repeat = true;
    if (!repeat && kept < 2) out[kept++] = cand[i];
  }
  if (kept == 2 && arcParamOf(a, out[1], tol) < arcParamOf(a, out[0], tol)) std::swap(out[0], out[1]);
  return kept;
}

double distanceToLine(const Line2& l, const AcGePoint2d& p) { return p.distanceTo(lineEval(l, lineClosestParam(l, p))); }
double distanceToArc(const Arc2& a, const AcGePoint2d& p) { return p.distanceTo(arcEval(a, arcClosestParam(a, p))); }

}  // namespace

void normalizeAngles(double& sa, double& ea) {
  if (!std::isfinite(sa)) sa = 0.0;
  if (!std::isfinite(ea)) ea = sa;
  double sweep = ea - sa;
  if (sweep < 0.0) sweep += kGeTwoPi * std::ceil(-sweep / kGeTwoPi);
  if (sweep > kGeTwoPi) sweep = kGeTwoPi;
  ea = sa + sweep;
}

// ---- lines -----------------------------------------------------------------
bool isDegenerate(const Line2& l, const AcGeTol& tol) { return l.v.length() <= tol.equalPoint(); }

double lineParamOf(const Line2& l, const AcGePoint2d& p) {
  const double len2 = l.v.lengthSqrd();
  if (len2 == 0.0) return 0.0;
  return (p - l.p).dotProduct(l.v) / len2;
}

double lineClosestParam(const Line2& l, const AcGePoint2d& p) {
  double t = lineParamOf(l, p);
  if (l.boundedBelow && t < 0.0) t = 0.0;
  if (l.boundedAbove && t > 1.0) t = 1.0;
  return t;
}

bool lineHasParam(const Line2& l, double t, const AcGeTol& tol) {
  const double len = l.v.length();
  if (len == 0.0) return true;
  // How far the parameter lies before the start and past the end.
  if (l.boundedBelow && !dv::withinTolerance(-t * len, tol.equalPoint())) return false;
  if (l.boundedAbove && !dv::withinTolerance((t - 1.0) * len, tol.equalPoint())) return false;
  return true;
}

// ---- arcs ------------------------------------------------------------------
AcGePoint2d arcEval(const Arc2& a, double param) {
  AcGeVector2d d = a.ref;
  d.rotateBy(a.cw ? -param : param);
  return a.c + d * a.r;
}

double arcAngleOf(const Arc2& a, const AcGePoint2d& p) {
  const AcGeVector2d v = p - a.c;
  if (v.x == 0.0 && v.y == 0.0) return 0.0;
  double ang = std::atan2(a.ref.crossProduct(v), a.ref.dotProduct(v));
  if (a.cw) ang = -ang;
  return acgeNormalizeAngle(ang);
}

double arcParamOf(const Arc2& a, const AcGePoint2d& p, const AcGeTol& tol) {
  double t = a.sa + acgeNormalizeAngle(arcAngleOf(a, p) - a.sa);
  const double before = a.sa + kGeTwoPi - t;  // angle still to go round to the start
  if (a.r * before <= tol.equalPoint()) return t - kGeTwoPi;
  if (t > a.ea && before < t - a.ea) t -= kGeTwoPi;
  return t;
}

double arcClosestParam(const Arc2& a, const AcGePoint2d& p) {
  if (a.r == 0.0 || p == a.c) return a.sa;
  const double t = arcParamOf(a, p, AcGeTol(0.0, 0.0));
  if (t >= a.sa && t <= a.ea) return t;
  return p.distanceTo(arcEval(a, a.sa)) <= p.distanceTo(arcEval(a, a.ea)) ? a.sa : a.ea;
}

bool arcIsOn(const Arc2& a, const AcGePoint2d& p, const AcGeTol& tol) { return distanceToArc(a, p) <= tol.equalPoint(); }


// ---- intersections -----------------------------------------------------------
bool intersectLines(const Line2& a, const Line2& b, AcGePoint2d& pt, const AcGeTol& tol) {
  const bool degA = isDegenerate(a, tol), degB = isDegenerate(b, tol);
  if (degA || degB) {
    // A point meets the other entity only where it lies on it.
    const AcGePoint2d p = degA ? a.p : b.p;
    if (!dv::withinTolerance(distanceToLine(degA ? b : a, p), tol.equalPoint())) return false;
    pt = p;
    return true;
  }
  const double cross = a.v.crossProduct(b.v);
  const double lenA = a.v.length(), lenB = b.v.length();
  if (std::fabs(cross) <= tol.equalVector() * lenA * lenB) {
    // Parallel: only collinear entities that share a single point meet.
    const AcGeVector2d u = a.v / lenA;
    if (!dv::withinTolerance(std::fabs(u.crossProduct(b.p - a.p)), tol.equalPoint())) return false;
    // Compare the ranges both cover as distances along a from a.p.
    const double inf = std::numeric_limits<double>::infinity();
    const double loA = a.boundedBelow ? 0.0 : -inf, hiA = a.boundedAbove ? lenA : inf;
    const double s0 = (b.p - a.p).dotProduct(u), k = b.v.dotProduct(u);
    auto along = [&](double t) { return std::isinf(t) ? (k > 0.0 ? t : -t) : s0 + k * t; };
    const double e0 = along(b.boundedBelow ? 0.0 : -inf), e1 = along(b.boundedAbove ? 1.0 : inf);
    const double loB = std::min(e0, e1), hiB = std::max(e0, e1);
    const double lo = std::max(loA, loB), hi = std::min(hiA, hiB);
    if (hi < lo - tol.equalPoint() || hi - lo > tol.equalPoint()) return false;
    pt = a.p + u * (0.5 * (lo + hi));
    return true;
  }
  const AcGeVector2d w = b.p - a.p;
  const double t = w.crossProduct(b.v) / cross;
  const double s = w.crossProduct(a.v) / cross;
  if (!lineHasParam(a, t, tol) || !lineHasParam(b, s, tol)) return false;
  pt = lineEval(a, t);
  return true;
}

int intersectArcLine(const Arc2& a, const Line2& l, AcGePoint2d out[2], const AcGeTol& tol) {
  AcGePoint2d cand[2];
  int n = 0;
  const double eps = tol.equalPoint();
  if (isDegenerate(l, tol)) {
    cand[n++] = l.p;
  } else {
    const AcGeVector2d u = l.v.normal();
    const AcGePoint2d foot = l.p + u * (a.c - l.p).dotProduct(u);
    const double d = a.c.distanceTo(foot);
    if (d > a.r + eps) return 0;
    if (std::fabs(d - a.r) <= eps) {
      // Tangent: the touching point of the circle.
      cand[n++] = d > 0.0 ? a.c + (foot - a.c) * (a.r / d) : a.c;
    } else {
      const double h = std::sqrt(std::max(0.0, (a.r - d) * (a.r + d)));
      cand[n++] = foot - u * h;
      cand[n++] = foot + u * h;
    }
  }
  AcGePoint2d kept[2];
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (distanceToLine(l, cand[i]) <= eps && lineHasParam(l, lineParamOf(l, cand[i]), tol) && arcIsOn(a, cand[i], tol))
      kept[k++] = cand[i];
  return finishArcPoints(a, kept, k, out, tol);
}

int intersectArcs(const Arc2& a, const Arc2& b, AcGePoint2d out[2], const AcGeTol& tol) {
  AcGePoint2d cand[2];
  int n = 0;
  const double eps = tol.equalPoint();
  const double d = a.c.distanceTo(b.c);
  if (d <= eps) {
    // Concentric. Equal radii make one circle: no finite set of points,
    // unless both are single points.
    if (a.r <= eps && b.r <= eps) cand[n++] = a.c;
  } else if (d > a.r + b.r + eps || d < std::fabs(a.r - b.r) - eps) {
    return 0;
  } else {
    const AcGeVector2d u = (b.c - a.c) / d;
    if (std::fabs(d - (a.r + b.r)) <= eps) {
      cand[n++] = a.c + u * a.r;  // touching from outside
    } else if (std::fabs(d - std::fabs(a.r - b.r)) <= eps) {
      cand[n++] = a.r >= b.r ? a.c + u * a.r : a.c - u * a.r;  // touching from inside
    } else {
      // x is the distance from a's centre to the common chord, h half the
      // chord. Both come from the factored forms, which stay accurate for a
      // large circle meeting a small one (no difference of large squares).
      const double rMinusX = (a.r + b.r - d) * (d + b.r - a.r) / (2.0 * d);
      const double rPlusX = (d + a.r - b.r) * (d + a.r + b.r) / (2.0 * d);
      const double x = rMinusX <= rPlusX ? a.r - rMinusX : rPlusX - a.r;
      const double h = std::sqrt(std::max(0.0, rMinusX * rPlusX));
      const AcGePoint2d base = a.c + u * x;
      cand[n++] = base + u.perpVector() * h;
      cand[n++] = base - u.perpVector() * h;
    }
  }
  AcGePoint2d kept[2];
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (arcIsOn(a, cand[i], tol) && arcIsOn(b, cand[i], tol)) kept[k++] = cand[i];
  return finishArcPoints(a, kept, k, out, tol);
}

// ---- distances ---------------------------------------------------------------
// Where two curves do not meet, the shortest distance is reached at an end
// of one of them or at a pair of interior points whose connecting segment is
// normal to both; each function tries exactly those candidates.
double distanceLines(const Line2& a, const Line2& b, const AcGeTol& tol) {
  AcGePoint2d pt;
  if (intersectLines(a, b, pt, tol)) return 0.0;
  const double inf = std::numeric_limits<double>::infinity();
  double best = inf;
  auto ends = [&](const Line2& from, const Line2& to) {
    if (from.boundedBelow) best = std::min(best, distanceToLine(to, from.p));
    if (from.boundedAbove) best = std::min(best, distanceToLine(to, lineEval(from, 1.0)));
  };
  ends(a, b);
  ends(b, a);
  if (best == inf) {
    // Two infinite lines: parallel ones (including collinear ones, which
    // overlap) are a constant distance apart; crossing ones met above.
    best = distanceToLine(a, b.p);
  }
  return best;
}

double distanceArcLine(const Arc2& a, const Line2& l, const AcGeTol& tol) {
  AcGePoint2d pts[2];
  if (intersectArcLine(a, l, pts, tol) > 0) return 0.0;
  double best = std::min(distanceToLine(l, arcEval(a, a.sa)), distanceToLine(l, arcEval(a, a.ea)));
  if (l.boundedBelow) best = std::min(best, distanceToArc(a, l.p));
  if (l.boundedAbove) best = std::min(best, distanceToArc(a, lineEval(l, 1.0)));
  if (!isDegenerate(l, tol)) {
    const AcGeVector2d n = l.v.normal().perpVector();
    for (double s : {1.0, -1.0}) {
      const AcGePoint2d q = a.c + n * (s * a.r);
      if (arcIsOn(a, q, tol)) best = std::min(best, distanceToLine(l, q));
    }
  }
  return best;
}

double distanceArcs(const Arc2& a, const Arc2& b, const AcGeTol& tol) {
  AcGePoint2d pts[2];
  if (intersectArcs(a, b, pts, tol) > 0) return 0.0;
  double best = std::min({distanceToArc(b, arcEval(a, a.sa)), distanceToArc(b, arcEval(a, a.ea)),
                          distanceToArc(a, arcEval(b, b.sa)), distanceToArc(a, arcEval(b, b.ea))});
  const double d = a.c.distanceTo(b.c);
  if (d > 0.0) {
    const AcGeVector2d u = (b.c - a.c) / d;
    for (double s : {1.0, -1.0}) {
      const AcGePoint2d qa = a.c + u * (s * a.r);
      if (arcIsOn(a, qa, tol)) best = std::min(best, distanceToArc(b, qa));
      const AcGePoint2d qb = b.c + u * (s * b.r);
      if (arcIsOn(b, qb, tol)) best = std::min(best, distanceToArc(a, qb));
    }
  }
  return best;
}

}  // namespace dv::ge
