/*
 * Computes, without writing, the three vertex records that replace arc segment a of a polyline
 * with a fillet of radius x tangent to both neighbours. For two lines, the centre is where the
 * lines, each offset by r toward the other, cross. Beside an arc, the centre lies on a circle
 * concentric with that arc, of radius R plus or minus r, crossed with the offset line or with the
 * other such circle. The candidate nearer the old arc's centre wins, and the fillet turns the way
 * the old arc did.
 */
#include "refillet.h"

#include <cmath>

#include "commonrules.h"
#include "ge/gearc2d.h"
#include "ge/gelinear2d.h"
#include "geomutil.h"

namespace cutshape {
namespace {

// The unit vector from the foot of p on line towards p (zero on the line).
AcGeVector2d towards(const AcGeLine2d& line, const AcGePoint2d& p) { return (p - line.closestPointTo(p)).normal(); }

// The angle between two vectors; 0 when either has no length.
double angleBetween(const AcGeVector2d& u, const AcGeVector2d& v) {
  // A zero vector, such as towards() of a point on the line, yields 0 instead of reaching angleTo.
  if (u.length() == 0.0 || v.length() == 0.0) return 0.0;
  return u.angleTo(v);
}

// The bulge of the arc about c from t1 sweeping the angle to t2, turning
// clockwise or not.
double filletBulge(const AcGePoint2d& c, const AcGePoint2d& t1, const AcGePoint2d& t2, bool cw) {
  // A bulge is the tangent of a quarter of the sweep: a quarter-turn fillet gives tan(pi/8), about
  // 0.414. A negative bulge turns clockwise.
  const double b = std::tan(angleBetween(t1 - c, t2 - c) / 4);
  return cw ? -b : b;
}

// Of one or two candidate centres, the one nearer ref (the second only when
// strictly nearer); false for none.
bool chooseCentre(int n, const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& ref, AcGePoint2d& c) {
  if (n < 1) return false;
  c = p1;
  if (n == 2 && ref.distanceTo(p2) < ref.distanceTo(p1)) c = p2;
  return true;
}

// The one point where the circle (c, r) touches the arc's circle.
bool touchPoint(const AcGePoint2d& c, double r, const AcGeCircArc2d& arc, AcGePoint2d& t) {
  if (r <= 0.0) return false;
  int n = 0;
  AcGePoint2d p1, p2;
  if (!AcGeCircArc2d(c, r).intersectWith(AcGeCircArc2d(arc.center(), arc.radius()), n, p1, p2)) return false;
  // Two crossings or none mean the circles do not touch, so there is no tangent point.
  if (n != 1) return false;
  t = p1;
  return true;
}

// +1 outside the arc's circle, -1 inside; these signs choose between R plus r and R minus r.
double sideSign(const AcGeCircArc2d& arc, const AcGePoint2d& p) { return arc.isInside(p) ? -1.0 : 1.0; }

}  // namespace

bool FilletPlineVertexEx(const AcDbPolyline* pl, int a, double x, stFilletVertex rec[3], int& mode) {
  // Set first, so that a false return still leaves mode at kRefilletReplace.
  mode = kRefilletReplace;
  if (pl == nullptr) return false;
  const int n = static_cast<int>(pl->numVerts());
  if (n < 2 || a < 0 || a >= n) return false;
  AcGeCircArc2d old;
  if (pl->segType(static_cast<unsigned>(a)) != AcDbPolyline::kArc || pl->getArcSegAt(static_cast<unsigned>(a), old) != Acad::eOk)
    return false;
  // For example, old radius 5 and x 5.00005 is no change, so the result is false.
  if (std::fabs(x - old.radius()) < kRefilletRadiusTol) return false;
  // An x between -kRefilletRadiusTol and the tolerance stays as given, but still counts as zero
  // below.
  const double r = x < -kRefilletRadiusTol ? 0.0 : x;
  const bool zero = std::fabs(r) < kRefilletRadiusTol;
  const int prev = (a - 1 + n) % n, next = (a + 1) % n;
  const AcDbPolyline::SegType tp = pl->segType(static_cast<unsigned>(prev));
  const AcDbPolyline::SegType tn = pl->segType(static_cast<unsigned>(next));
  const auto usable = [](AcDbPolyline::SegType t) { return t == AcDbPolyline::kLine || t == AcDbPolyline::kArc; };
  if (!usable(tp) || !usable(tn)) return false;
  const bool cw = old.isClockWise();
  const AcGePoint2d oldStart = old.startPoint(), oldEnd = old.endPoint();
  AcGeLineSeg2d L1, L2;
  AcGeCircArc2d A1, A2;
  if (tp == AcDbPolyline::kLine) pl->getLineSegAt(static_cast<unsigned>(prev), L1);
  else pl->getArcSegAt(static_cast<unsigned>(prev), A1);
  if (tn == AcDbPolyline::kLine) pl->getLineSegAt(static_cast<unsigned>(next), L2);
  else pl->getArcSegAt(static_cast<unsigned>(next), A2);
  const auto put = [&](int i, const AcGePoint2d& p, double bulge) {
    rec[i].pt.set(p.x, p.y, 0.0);
    rec[i].bulge = bulge;
  };

  if (tp == AcDbPolyline::kLine && tn == AcDbPolyline::kLine) {
    const AcGeLine2d line1(L1.startPoint(), L1.endPoint()), line2(L2.startPoint(), L2.endPoint());
    if (zero) {
      AcGePoint2d corner;
      if (line1.isParallelTo(line2) || !line1.intersectWith(line2, corner)) return false;
      // Radius 0: records 1 and 2 both hold the lines' crossing, and kRefilletRemove tells the
      // caller to drop the arc vertex.
      put(0, L1.startPoint(), 0.0);
      put(1, corner, 0.0);
      put(2, corner, 0.0);
      mode = kRefilletRemove;
      return true;
    }
    // L2's far end lying on line1 leaves no corner to fillet.
    if (line1.distanceTo(L2.endPoint()) < kRefilletSmoothTol) return false;  // straight on or folded back
    // Each line shifts by r toward the other line's far point, so the offsets cross at the point r
    // away from both lines on that side.
    const AcGeVector2d u1 = towards(line1, L2.endPoint()) * r;
    const AcGeVector2d u2 = towards(line2, L1.startPoint()) * r;
    const AcGeLine2d off1(L1.startPoint() + u1, L1.endPoint() + u1), off2(L2.startPoint() + u2, L2.endPoint() + u2);
    AcGePoint2d c;
    // Parallel neighbours have no fillet between them.
    if (off1.isParallelTo(off2) || !off1.intersectWith(off2, c)) return false;
    // The tangent points are the centre's feet on the two lines.
    const AcGePoint2d t1 = line1.closestPointTo(c), t2 = line2.closestPointTo(c);
    // A tangent point behind a line's outer end makes an angle near pi with the line's direction,
    // so the fillet does not fit. The records then stay unwritten.
    if (angleBetween(L1.endPoint() - L1.startPoint(), t1 - L1.startPoint()) > kRefilletFitAngle ||
        angleBetween(L2.startPoint() - L2.endPoint(), t2 - L2.endPoint()) > kRefilletFitAngle) {
      mode = kRefilletNoFit;
      return true;
    }
    put(0, L1.startPoint(), 0.0);
    put(1, t1, filletBulge(c, t1, t2, cw));
    put(2, t2, 0.0);
    return true;
  }
  // A fillet of radius 0 next to an arc has no corner to fall back on.
  if (zero) return false;

  AcGePoint2d c, p1, p2, t1, t2;
  int count = 0;
  if (tp == AcDbPolyline::kLine) {
    // Line before, arc after.
    const AcGeLine2d line1(L1.startPoint(), L1.endPoint());
    const AcGeVector2d u = towards(line1, A2.startPoint()) * r;
    const AcGeLine2d off(L1.startPoint() + u, L1.endPoint() + u);
    const double s1 = sideSign(A2, oldStart), s2 = sideSign(old, A2.endPoint());
    // The centre lies on a circle concentric with A2. The sides of the old start and of A2's end
    // pick R2 + r or abs(R2 - r); for example, R2 10 and r 2 give 12 or 8.
    const double rr = std::fabs(s2 * A2.radius() + s1 * r);
    if (rr <= 0.0 || !AcGeCircArc2d(A2.center(), rr).intersectWith(off, count, p1, p2)) return false;
    // Of the line-circle crossings, the one nearer the old centre is taken. The fillet must then
    // touch A2's circle at exactly one point.
    if (!chooseCentre(count, p1, p2, old.center(), c) || !touchPoint(c, r, A2, t2)) return false;
    t1 = line1.closestPointTo(c);
    put(0, L1.startPoint(), 0.0);
    put(1, t1, filletBulge(c, t1, t2, cw));
    put(2, t2, GetPartialArcBulge(A2, t2.x, t2.y, false));
    return true;
  }
  if (tn == AcDbPolyline::kLine) {
    // Arc before, line after.
    const AcGeLine2d line2(L2.startPoint(), L2.endPoint());
    const AcGeVector2d u = towards(line2, A1.endPoint()) * r;
    const AcGeLine2d off(L2.startPoint() + u, L2.endPoint() + u);
    const double s1 = sideSign(A1, oldEnd), s2 = sideSign(old, A1.startPoint());
    const double rr = std::fabs(s2 * A1.radius() + s1 * r);
    if (rr <= 0.0 || !AcGeCircArc2d(A1.center(), rr).intersectWith(off, count, p1, p2)) return false;
    if (!chooseCentre(count, p1, p2, old.center(), c) || !touchPoint(c, r, A1, t1)) return false;
    t2 = line2.closestPointTo(c);
    put(0, A1.endPoint(), GetPartialArcBulge(A1, t1.x, t1.y, true));
    put(1, t1, filletBulge(c, t1, t2, cw));
    put(2, t2, 0.0);
    return true;
  }
  // Arcs on both sides.
  const double e1 = GetArcTangentAt(A1.center().x, A1.center().y, A1.isClockWise(), A1.endPoint());
  const double e2 = GetArcTangentAt(A2.center().x, A2.center().y, A2.isClockWise(), A2.startPoint());
  // Equal directions, also across 0 and 2pi: the arcs meet tangentially.
  const double turn = std::fabs(e1 - e2);
  if (turn < kRefilletSmoothTol || std::fabs(turn - kTwoPi) < kRefilletSmoothTol) return false;
  // Each arc yields a concentric circle of possible centres, as in the line-arc cases, and the
  // centre is where the two circles cross.
  const double r1 = std::fabs(sideSign(old, A1.startPoint()) * A1.radius() + sideSign(A1, oldEnd) * r);
  const double r2 = std::fabs(sideSign(old, A2.endPoint()) * A2.radius() + sideSign(A2, oldStart) * r);
  if (r1 <= 0.0 || r2 <= 0.0) return false;
  if (!AcGeCircArc2d(A1.center(), r1).intersectWith(AcGeCircArc2d(A2.center(), r2), count, p1, p2)) return false;
  if (!chooseCentre(count, p1, p2, old.center(), c) || !touchPoint(c, r, A1, t1) || !touchPoint(c, r, A2, t2))
    return false;
  put(0, A1.startPoint(), GetPartialArcBulge(A1, t1.x, t1.y, true));
  put(1, t1, filletBulge(c, t1, t2, cw));
  put(2, t2, GetPartialArcBulge(A2, t2.x, t2.y, false));
  return true;
}

}  // namespace cutshape
