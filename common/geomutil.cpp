/*
 * Implements the header's angle, distance, polar-point, rounding and bulge helpers. Directions
 * start from acutAngle through adsAngle, and directionAngle brings them into range by the snap
 * rule; GetAngle, GetAngleDeg and GetArcEndTangent build on it. Polar points go through acutPolar
 * once the angle is reduced. Bulges are the tangent of a quarter of a sweep that
 * AcGeVector3d::angleTo measures about a reference normal.
 */
#include "geomutil.h"

#include <algorithm>
#include <cmath>

#include "ads/rbutil.h"

double dv::adsAngle(const AcGePoint2d& a, const AcGePoint2d& b) {
  const ads_point p = {a.x, a.y, 0.0};
  const ads_point q = {b.x, b.y, 0.0};
  return acutAngle(p, q);
}

double dv::adsAngle(const AcGePoint3d& a, const AcGePoint3d& b) {
  const ads_point p = {a.x, a.y, a.z};
  const ads_point q = {b.x, b.y, b.z};
  return acutAngle(p, q);
}

namespace {

// The sweep from (s - c) to (e - c) about +Z or -Z, with the vectors taken
// in the plane z = 0.
double sweepAbout(const AcGePoint2d& c, const AcGePoint2d& s, const AcGePoint2d& e, bool clockwise) {
  const AcGeVector3d from(s.x - c.x, s.y - c.y, 0.0);
  const AcGeVector3d to(e.x - c.x, e.y - c.y, 0.0);
  const AcGeVector3d ref = clockwise ? AcGeVector3d(0, 0, -1) : AcGeVector3d(0, 0, 1);
  // The sweep is measured about ref, so a clockwise quarter turn seen from +Z reads as pi/2 about
  // -Z rather than 3pi/2 about +Z.
  return from.angleTo(to, ref);
}

double bulgeOfPart(const AcGeCircArc2d& arc, const AcGePoint2d& s, const AcGePoint2d& e) {
  const bool cw = arc.isClockWise();
  // The sweep is taken in the arc's own direction, so it is positive. Its sign comes back only
  // here: a counter-clockwise quarter circle gives tan(pi/8), about 0.414, and a clockwise one
  // gives about -0.414.
  const double b = std::tan(sweepAbout(arc.center(), s, e, cw) / 4.0);
  return cw ? -b : b;
}

}  // namespace

namespace dv {

double directionAngle(double x1, double y1, double z1, double x2, double y2, double z2, AngleSnap snap) {
  double a = adsAngle(AcGePoint3d(x1, y1, z1), AcGePoint3d(x2, y2, z2));
  // Only a value above 2pi is reduced. A value near 0, or exactly 2pi, comes back as it is.
  if (snap == AngleSnap::kNoSnap) {
    while (a > kTwoPi) a -= kTwoPi;
    return a;
  }
  while (a - kTwoPi > -1e-6) a -= kTwoPi;
  // The loop above also takes 2pi off a value within 1e-6 below 2pi, so 2pi - 5e-7 becomes -5e-7,
  // and this line snaps that to 0. A value such as 3e-7 is snapped to 0 here as well.
  if (std::fabs(a) <= 1e-6) a = 0.0;
  return a;
}

}  // namespace dv

AcGePoint3d& MakePoint3d(AcGePoint3d& pt, double x, double y) { return pt.set(x, y, 0.0); }

AcGePoint2d& MakePoint2d(AcGePoint2d& pt, double x, double y) { return pt.set(x, y); }

void Point2dTo3d(const AcGePoint2d& in, AcGePoint3d& out) { out.set(in.x, in.y, 0.0); }

double GetDist3d(double x1, double y1, double z1, double x2, double y2, double z2) {
  const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double GetDist2d(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

double GetAngle(double x1, double y1, double z1, double x2, double y2, double z2) {
  return dv::directionAngle(x1, y1, z1, x2, y2, z2, dv::AngleSnap::kSnapZero);
}

double GetAngleDeg(double x1, double y1, double z1, double x2, double y2, double z2) {
  return GetAngle(x1, y1, z1, x2, y2, z2) * 180.0 / kPi;
}

double GetAngleBySine(double x1, double y1, double z1, double x2, double y2, double z2) {
  const double dy = y2 - y1;
  // A nearly level direction gives acutAngle's answer, 0 or pi, instead of an asin near zero.
  if (std::fabs(dy) < 1e-6) return dv::adsAngle(AcGePoint3d(x1, y1, z1), AcGePoint3d(x2, y2, z2));
  const double len = GetDist3d(x1, y1, z1, x2, y2, z2);
  // dy / len can pass 1 by a rounding error; asin would answer NaN.
  double a = std::asin(std::clamp(dy / len, -1.0, 1.0));
  // asin only answers within [-pi/2, pi/2], so a direction pointing left (or straight up or down)
  // is mirrored. From (0,0) to (-1,1), asin gives pi/4, which becomes 3pi/4. From (0,0) to (1,-1),
  // asin gives -pi/4, and the loop below turns that into 7pi/4.
  if (x2 - x1 < 1e-6) a = kPi - a;
  while (a < -1e-6) a += kTwoPi;
  return a;
}

AcGePoint3d& GetPolarPointTo(double x, double y, double z, double angle, double dist, AcGePoint3d& out) {
  // Turns are taken off in one step where stepping would take long, or
  // never end (a turn is lost in the rounding of a huge angle, and an
  // infinite one stays infinite).
  if (!(std::fabs(angle) <= kPolarStepLimit)) angle = std::fmod(angle, kTwoPi);
  while (angle < -1e-4) angle += kTwoPi;
  while (angle > kTwoPi) angle -= kTwoPi;
  const ads_point base = {x, y, z};
  ads_point result;
  acutPolar(base, angle, dist, result);
  return out.set(result[0], result[1], result[2]);
}

AcGePoint3d GetPolarPoint(double x, double y, double z, double angle, double dist) {
  AcGePoint3d pt;
  return GetPolarPointTo(x, y, z, angle, dist, pt);
}

double RoundTo(double x, int n) {
  // 10^|n| by repeated squaring.
  double f = 1.0, base = 10.0;
  // The magnitude of n is negated in unsigned arithmetic, so INT_MIN does not overflow. For n = 3,
  // e = 3 gives f = 10 with base 100, then e = 1 gives f = 1000.
  for (unsigned e = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n); e != 0; e >>= 1) {
    if (e & 1u) f *= base;
    base *= base;
  }
  if (n < 0) f = 1.0 / f;
  const double v = f * x;
  // A v just below zero, down to -1e-6, counts as positive, so it rounds to +0 rather than -0. For
  // RoundTo(-1.25, 1), v = -12.5, k = 13, and the result is -1.3.
  const double s = v > -1e-6 ? 1.0 : -1.0;
  const double k = std::trunc(std::fabs(v) + 0.5);
  return s * k / f;
}

double GetArcBulge(const AcDbArc* arc) {
  AcGePoint3d s, e;
  arc->getStartPoint(s);
  arc->getEndPoint(e);
  const AcGePoint3d c = arc->center();
  const AcGeVector3d n = arc->normal();
  // The sign is +1 only when the normal lies less than pi/2 from +Z. A normal at exactly pi/2
  // gives -1.
  const double sign = 2.0 * n.angleTo(AcGeVector3d::kZAxis) < kPi ? 1.0 : -1.0;
  const double sweep = (s - c).angleTo(e - c, n);
  return std::tan(sweep / 4.0) * sign;
}

double GetArc2dBulge(const AcGeCircArc2d& arc) { return bulgeOfPart(arc, arc.startPoint(), arc.endPoint()); }

double GetPartialArcBulge(const AcGeCircArc2d& arc, double x, double y, bool fromStart) {
  const AcGePoint2d p(x, y);
  return fromStart ? bulgeOfPart(arc, arc.startPoint(), p) : bulgeOfPart(arc, p, arc.endPoint());
}

double GetArcEndTangent(const AcGeCircArc2d& arc, bool atStart) {
  const AcGePoint2d p = atStart ? arc.startPoint() : arc.endPoint();
  const AcGePoint2d c = arc.center();
  double a = GetAngle(c.x, c.y, 0.0, p.x, p.y, 0.0);
  // The tangent is the radius direction turned a quarter turn in the travel direction. For a
  // counter-clockwise arc whose start lies at 3pi/2 from the centre, this gives 2pi, which the
  // loop below takes to 0. For a clockwise arc starting at 0, it gives -pi/2, which becomes 3pi/2.
  a += arc.isClockWise() ? -kHalfPi : kHalfPi;
  while (a > kTwoPi - 1e-4) a -= kTwoPi;
  while (a < -1e-4) a += kTwoPi;
  if (std::fabs(a) <= 1e-4) a = 0.0;
  return a;
}
