/*
 * Answers angle, tangency and side questions about lines and arcs, building on the direction and
 * polar-point helpers of geomutil. includedFrom folds a difference of two directions into [0, pi]
 * for both the 2D and 3D included-angle forms. reduceToDirectionBand brings a turned angle back
 * into the direction range before a polar point is taken. The tangency tests compare a distance
 * from a centre with the radius, or intersect full circles.
 */
#include "tangent.h"

#include <cmath>

#include "geomutil.h"

namespace dv {

double arcTangentAt(const AcGePoint2d& center, bool clockwise, const AcGePoint2d& pt, AngleSnap snap) {
  double a = directionAngle(center.x, center.y, 0.0, pt.x, pt.y, 0.0, snap);
  // The tangent is the radius direction turned a quarter: forward for counter-clockwise travel,
  // back for clockwise. Centre (0,0) and point (1,0), counter-clockwise, gives 0 + pi/2, pointing
  // up.
  a += clockwise ? -kHalfPi : kHalfPi;
  while (a < -1e-6) a += kTwoPi;
  while (a - kTwoPi > 1e-6) a -= kTwoPi;
  return a;
}

}  // namespace dv

bool IsLineTangentToArcRel(const AcGeCircArc3d& arc, const AcGeLineSeg3d& line, double percent) {
  // Measured to the infinite line through the segment's ends, so a segment that stops short of the
  // circle can still count as tangent.
  const double d = AcGeLine3d(line.startPoint(), line.endPoint()).distanceTo(arc.center());
  const double r = arc.radius();
  // With r 10 and percent 1, the distance must be within 0.1 of the radius.
  return std::fabs(d - r) < r * percent * 0.01;
}

bool IsLineTangentToArc(const AcGeCircArc3d& arc, const AcGeLineSeg3d& line) {
  const double d = AcGeLine3d(line.startPoint(), line.endPoint()).distanceTo(arc.center());
  return std::fabs(d - arc.radius()) < 0.001;
}

bool IsArcTangentToArc(const AcGeCircArc3d& arc1, const AcGeCircArc3d& arc2) {
  // Full circles, so the test ignores where the arcs begin and end.
  const AcGeCircArc3d c1(arc1.center(), arc1.normal(), arc1.radius());
  const AcGeCircArc3d c2(arc2.center(), arc2.normal(), arc2.radius());
  const AcGeTol tol(0.0001, 0.0001);
  int n = 0;
  AcGePoint3d p1, p2;
  if (!c1.intersectWith(c2, n, p1, p2, tol)) return false;
  // Two meeting points at most 0.001 apart count as a grazing touch.
  return n == 1 || (n == 2 && p1.distanceTo(p2) <= 0.001);
}

namespace {

double includedFrom(double d) {
  while (d < -1e-6) d += kTwoPi;
  while (d - kTwoPi > 1e-6) d -= kTwoPi;
  // A difference of 3pi/2 folds to 2pi - 3pi/2 = pi/2.
  return d - kPi > 1e-6 ? kTwoPi - d : d;
}

double reduceToDirectionBand(double a) {
  while (a > kTwoPi + 1e-6) a -= kTwoPi;
  while (a < -1e-6) a += kTwoPi;
  return a;
}

}  // namespace

double dv::includedAngle(double ax, double ay, double bx, double by, double cx, double cy, AngleSnap snap) {
  return includedFrom(planarAngle(bx, by, ax, ay, snap) - planarAngle(bx, by, cx, cy, snap));
}

double GetIncludedAngle3d(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy,
                          double cz) {
  return includedFrom(GetAngle(bx, by, bz, ax, ay, az) - GetAngle(bx, by, bz, cx, cy, cz));
}

double GetBisectorAngle(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy,
                        double cz) {
  const double a = GetAngle(bx, by, bz, ax, ay, az);
  const double c = GetAngle(bx, by, bz, cx, cy, cz);
  double d = a - c;
  // Coincident directions, or ones a full turn apart, answer a itself.
  if (std::fabs(d) < 1e-4 || std::fabs(std::fabs(d) - kTwoPi) < 1e-4) return a;
  // For a straight corner, either side is a bisector, so the direction of BA turned a quarter is
  // chosen.
  if (std::fabs(std::fabs(d) - kPi) < 1e-4) {
    double r = a + kHalfPi;
    while (r - kTwoPi > 1e-4) r -= kTwoPi;
    return r;
  }
  while (d < -1e-4) d += kTwoPi;
  // With a at pi/2 and c at 0, d is pi/2, giving pi/4. With a at 0 and c at pi/2, d wraps to
  // 3pi/2, giving pi/2 + 3pi/4 + pi, which reduces to pi/4 again.
  double r = d <= kPi ? c + d / 2 : c + d / 2 + kPi;
  while (r > kTwoPi) r -= kTwoPi;
  return r;
}

double GetArcTangentAt(const AcGeCircArc2d& arc, const AcGePoint2d& pt) {
  return dv::arcTangentAt(arc.center(), arc.isClockWise(), pt, dv::AngleSnap::kSnapZero);
}

AcGePoint3d GetArcSideTestPoint(const AcGeCircArc2d& arc, double d) {
  const AcGePoint2d c = arc.center(), sp = arc.startPoint(), ep = arc.endPoint();
  const double s = GetAngle(c.x, c.y, 0.0, sp.x, sp.y, 0.0);
  const double e = GetAngle(c.x, c.y, 0.0, ep.x, ep.y, 0.0);
  const bool cw = arc.isClockWise();
  // The sweep measured along the direction of travel. The middle is taken from the end where that
  // sweep starts counter-clockwise: the end point when clockwise, the start point otherwise.
  double m = cw ? s - e : e - s;
  while (m < -1e-6) m += kTwoPi;
  const double mid = reduceToDirectionBand(cw ? e + m / 2 : s + m / 2);
  AcGePoint3d out;
  // Right of travel lies outside a counter-clockwise arc and inside a clockwise one.
  return GetPolarPointTo(c.x, c.y, 0.0, mid, cw ? arc.radius() - d : arc.radius() + d, out);
}

AcGePoint3d GetLineSideTestPoint(const AcGeLineSeg2d& line, double d) {
  const AcGePoint2d s = line.startPoint(), e = line.endPoint(), m = line.midPoint();
  // Turning back a quarter gives the right-hand side. From (0,0) to (1,0) this is 3pi/2, a point
  // below the midpoint.
  const double angle = reduceToDirectionBand(GetAngle(s.x, s.y, 0.0, e.x, e.y, 0.0) - kHalfPi);
  AcGePoint3d out;
  return GetPolarPointTo(m.x, m.y, 0.0, angle, d, out);
}

AcGePoint2d GetArcNearEndPoint(const AcGeCircArc2d& arc, bool atStart) {
  constexpr double kOneDegree = 0.017453292519943295;
  const AcGePoint2d c = arc.center();
  const AcGePoint2d end = atStart ? arc.startPoint() : arc.endPoint();
  double a = GetAngle(c.x, c.y, 0.0, end.x, end.y, 0.0);
  // One degree towards the inside of the arc.
  const bool backwards = arc.isClockWise() == atStart;
  a += backwards ? -kOneDegree : kOneDegree;
  while (a - kTwoPi > 1e-4) a -= kTwoPi;
  while (a < -1e-4) a += kTwoPi;
  return GetPolarPoint(c.x, c.y, 0.0, a, arc.radius()).convert2d();
}

bool GetArcEndChord(const AcGeCircArc2d& arc, bool atStart, AcGeLineSeg2d& chord) {
  chord.set(atStart ? arc.startPoint() : arc.endPoint(), GetArcNearEndPoint(arc, atStart));
  return true;
}
