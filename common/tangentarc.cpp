// GetTangentArc: the fillet at one polyline vertex (see tangent.h).

#include <cmath>

#include "geomutil.h"
#include "tangent.h"

namespace {

struct Corner {
  dv::AngleSnap snap;

  double angle(const AcGePoint2d& a, const AcGePoint2d& b) const {
    return dv::directionAngle(a.x, a.y, 0.0, b.x, b.y, 0.0, snap);
  }
  double tangent(const AcGeCircArc2d& arc, const AcGePoint2d& pt) const {
    return dv::arcTangentAt(arc.center(), arc.isClockWise(), pt, snap);
  }
};


// The unit vector from the foot of p on line towards p.
AcGeVector2d awayFrom(const AcGeLine2d& line, const AcGePoint2d& p) {
  return (p - line.closestPointTo(p)).normal();
}

// The line through a and b shifted by v.
AcGeLine2d shifted(const AcGePoint2d& a, const AcGePoint2d& b, const AcGeVector2d& v) {
  return AcGeLine2d(a + v, b + v);
}

// Of the intersections of circle and line, or of two circles, the one
// nearer to V (the second only when strictly nearer).
bool nearestMeeting(int n, const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& V, AcGePoint2d& c) {
  if (n < 1) return false;
  c = p1;
  if (n == 2 && GetDist3d(dv::onXY(p2), dv::onXY(V)) < GetDist3d(dv::onXY(p1), dv::onXY(V))) c = p2;
  return true;
}

bool circleMeetsLine(const AcGePoint2d& center, double radius, const AcGeLine2d& line, const AcGePoint2d& V,
                     AcGePoint2d& c) {
  if (radius <= 0.0) return false;  // an offset circle that does not exist
  int n = 0;
  AcGePoint2d p1, p2;
  if (!AcGeCircArc2d(center, radius).intersectWith(line, n, p1, p2)) return false;
  return nearestMeeting(n, p1, p2, V, c);
}

// The fillet arc from t1 to t2 through the point of the fillet circle that
// faces the corner.
double filletBulge(const Corner& k, const AcGePoint2d& c, const AcGePoint2d& V, double r, const AcGePoint2d& t1,
                   const AcGePoint2d& t2) {
  const AcGePoint2d m = GetPolarPoint2d(c, k.angle(c, V), r);
  return GetArc2dBulge(AcGeCircArc2d(t1, m, t2));
}

}  // namespace

namespace dv {

bool tangentArc(const AcDbPolyline* pl, int v, double r, stBulgePoint result[3], AngleSnap snap) {
  if (pl == nullptr) return false;
  const int n = static_cast<int>(pl->numVerts());
  if (n < 2 || v < 0 || v >= n) return false;
  const int p = (n + v - 1) % n;
  const AcDbPolyline::SegType typeA = pl->segType(static_cast<unsigned>(v));
  const AcDbPolyline::SegType typeB = pl->segType(static_cast<unsigned>(p));
  const auto usable = [](AcDbPolyline::SegType t) { return t == AcDbPolyline::kLine || t == AcDbPolyline::kArc; };
  if (!usable(typeA) || !usable(typeB)) return false;

  // B ends at the corner V, A starts there.
  AcGeLineSeg2d lineA, lineB;
  AcGeCircArc2d arcA, arcB;
  const bool aIsArc = typeA == AcDbPolyline::kArc, bIsArc = typeB == AcDbPolyline::kArc;
  if (aIsArc ? pl->getArcSegAt(static_cast<unsigned>(v), arcA) != Acad::eOk
             : pl->getLineSegAt(static_cast<unsigned>(v), lineA) != Acad::eOk) {
    return false;
  }
  if (bIsArc ? pl->getArcSegAt(static_cast<unsigned>(p), arcB) != Acad::eOk
             : pl->getLineSegAt(static_cast<unsigned>(p), lineB) != Acad::eOk) {
    return false;
  }
  const Corner k{snap};
  AcGePoint2d V;
  pl->getPointAt(static_cast<unsigned>(v), V);
  const AcGePoint2d bStart = bIsArc ? arcB.startPoint() : lineB.startPoint();
  const AcGePoint2d aEnd = aIsArc ? arcA.endPoint() : lineA.endPoint();

  AcGePoint2d t1, t2, c;
  double b0 = 0.0, b2 = 0.0;
  if (!bIsArc && !aIsArc) {
    const AcGeLine2d LB(lineB.startPoint(), lineB.endPoint()), LA(lineA.startPoint(), lineA.endPoint());
    if (LB.distanceTo(aEnd) < 1e-4) return false;  // the lines continue each other
    const AcGeVector2d nB = awayFrom(LB, aEnd) * r;
    const AcGeVector2d nA = awayFrom(LA, bStart) * r;
    if (!shifted(V, aEnd, nA).intersectWith(shifted(bStart, V, nB), c)) return false;
    t1 = LB.closestPointTo(c);
    t2 = LA.closestPointTo(c);
  } else if (!bIsArc) {
    // A line before the corner, an arc after it.
    const AcGeLine2d LB(lineB.startPoint(), lineB.endPoint());
    const AcGePoint2d ahead = GetPolarPoint2d(V, k.tangent(arcA, V), 2.0);
    if (LB.distanceTo(ahead) < 1e-4) return false;  // the arc leaves the line tangentially
    const AcGeLine2d OB = shifted(bStart, V, awayFrom(LB, ahead) * r);
    const double s = arcA.isInside(GetPolarPoint2d(V, k.angle(V, bStart), 0.01)) ? -1.0 : 1.0;
    if (!circleMeetsLine(arcA.center(), arcA.radius() + s * r, OB, V, c)) return false;
    t1 = LB.closestPointTo(c);
    t2 = GetPolarPoint2d(arcA.center(), k.angle(arcA.center(), c), arcA.radius());
    b2 = GetPartialArcBulge(arcA, t2.x, t2.y, false);
  } else if (!aIsArc) {
    // An arc before the corner, a line after it.
    const AcGeLine2d LA(lineA.startPoint(), lineA.endPoint());
    const AcGePoint2d behind = GetPolarPoint2d(V, k.tangent(arcB, V), -2.0);
    if (LA.distanceTo(behind) < 1e-4) return false;
    const AcGeLine2d OA = shifted(V, aEnd, awayFrom(LA, behind) * r);
    const double s = arcB.isInside(GetPolarPoint2d(V, k.angle(V, aEnd), 0.01)) ? -1.0 : 1.0;
    if (!circleMeetsLine(arcB.center(), arcB.radius() + s * r, OA, V, c)) return false;
    t2 = LA.closestPointTo(c);
    t1 = GetPolarPoint2d(arcB.center(), k.angle(arcB.center(), c), arcB.radius());
    b0 = GetPartialArcBulge(arcB, t1.x, t1.y, true);
  } else {
    const double tB = k.tangent(arcB, V), tA = k.tangent(arcA, V);
    // Equal directions at the joint, also across 0 and 2pi: a smooth joint.
    const double turn = std::fabs(tB - tA);
    if (turn < 1e-4 || std::fabs(turn - kTwoPi) < 1e-4) return false;
    const AcGePoint2d PB = GetPolarPoint2d(V, tB, -2.0), PA = GetPolarPoint2d(V, tA, 2.0);
    const double sB = arcB.isInside(GetPolarPoint2d(V, k.angle(V, PA), 0.01)) ? -1.0 : 1.0;
    const double sA = arcA.isInside(GetPolarPoint2d(V, k.angle(V, PB), 0.01)) ? -1.0 : 1.0;
    const double rB = arcB.radius() + sB * r, rA = arcA.radius() + sA * r;
    if (rB <= 0.0 || rA <= 0.0) return false;
    int count = 0;
    AcGePoint2d p1, p2;
    if (!AcGeCircArc2d(arcB.center(), rB).intersectWith(AcGeCircArc2d(arcA.center(), rA), count, p1, p2)) {
      return false;
    }
    if (!nearestMeeting(count, p1, p2, V, c)) return false;
    t1 = GetPolarPoint2d(arcB.center(), k.angle(arcB.center(), c), arcB.radius());
    t2 = GetPolarPoint2d(arcA.center(), k.angle(arcA.center(), c), arcA.radius());
    b0 = GetPartialArcBulge(arcB, t1.x, t1.y, true);
    b2 = GetPartialArcBulge(arcA, t2.x, t2.y, false);
  }
  result[0] = {dv::onXY(bStart), b0};
  result[1] = {dv::onXY(t1), filletBulge(k, c, V, r, t1, t2)};
  result[2] = {dv::onXY(t2), b2};
  return true;
}

}  // namespace dv

bool GetTangentArc(const AcDbPolyline* pl, int v, double r, stBulgePoint result[3]) {
  return dv::tangentArc(pl, v, r, result, dv::AngleSnap::kSnapZero);
}
