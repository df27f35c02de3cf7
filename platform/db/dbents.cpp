/*
 * Implements the basic entities: line, circle, arc, point, ray, construction line and 3D face,
 * plus the block and sequence markers. Each curve answers the parameter queries in its own
 * parameter. For a line and a ray the parameter is the distance from the start; for a circle and
 * an arc it is the angle in radians in the object coordinate system of the normal, so distance is
 * that angle times the radius. The hand-written setters check input and then call beginWrite. The
 * subTransformBy overrides move the stored points and normal, and the circle and arc refuse
 * matrices that are not uniformly scaled and orthogonal. The DXF tables at the end map members to
 * group codes, with circle and arc sharing one AcDbCircle section.
 */
#include "db/dbents.h"

#include <cmath>

#include "db/dbdatabase.h"
#include "db/dbgeomsvc.h"
#include "db/dbimpl.h"
#include "db/giworlddraw.h"
#include "ge/gearc3d.h"

// Registers each class under its parent with its DXF record name; dv::dxfNameOf finds these names
// by walking the class chain.
DV_RX_DEFINE(AcDbLine, AcDbCurve, L"LINE")
DV_RX_DEFINE(AcDbCircle, AcDbCurve, L"CIRCLE")
DV_RX_DEFINE(AcDbArc, AcDbCurve, L"ARC")
DV_RX_DEFINE(AcDbPoint, AcDbEntity, L"POINT")
DV_RX_DEFINE(AcDbRay, AcDbCurve, L"RAY")
DV_RX_DEFINE(AcDbXline, AcDbCurve, L"XLINE")
DV_RX_DEFINE(AcDbFace, AcDbEntity, L"3DFACE")
DV_RX_DEFINE(AcDbBlockBegin, AcDbEntity, L"BLOCK")
DV_RX_DEFINE(AcDbBlockEnd, AcDbEntity, L"ENDBLK")
DV_RX_DEFINE(AcDbSequenceEnd, AcDbEntity, L"SEQEND")

using dv::DxfItem;

namespace dv {
double normalizeAngle(double a) { return acgeNormalizeAngle(a); }
}  // namespace dv

namespace {


// The determinant of the matrix's linear part.
double det3(const AcGeMatrix3d& m) {
  // Expanded along the first row, reading only the upper-left 3x3, so translation has no effect on
  // the result. A negative value means the matrix mirrors; a scale of -1 on one axis gives -1.
  const auto& e = m.entry;
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

// Transforms the normal as an ordinary vector and renormalizes it. A matrix that flattens it to
// zero length leaves the old normal in place, so an entity never ends up with a zero normal.
AcGeVector3d transformedNormal(const AcGeMatrix3d& m, const AcGeVector3d& n) {
  AcGeVector3d v = n;
  v.transformBy(m);  // a mirror keeps the normal's side; arcs swap their ends instead
  return v.isZeroLength() ? n : v.normal();
}

// A circle's half-extent along each world axis is r*sqrt(1 - u_i^2) for the unit normal u. For
// normal (0,0,1) and r = 2 the half is (2,2,0), a square flat in z; for normal (1,0,0) it is
// (0,2,2). The max with 0 keeps rounding from taking the root of a slightly negative number.
void addCircleExtents(AcDbExtents& ext, const AcGePoint3d& c, const AcGeVector3d& n, double r) {
  const AcGeVector3d u = n.normal();
  const AcGeVector3d half(r * std::sqrt(std::max(0.0, 1 - u.x * u.x)), r * std::sqrt(std::max(0.0, 1 - u.y * u.y)),
                          r * std::sqrt(std::max(0.0, 1 - u.z * u.z)));
  ext.addPoint(c - half);
  ext.addPoint(c + half);
}

}  // namespace


// ---- line ---------------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbLine, setStartPoint, start_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbLine, setEndPoint, end_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbLine, setThickness, thickness_, double)

DV_DEFINE_NORMAL_SETTER(AcDbLine)

Acad::ErrorStatus AcDbLine::getStartParam(double& p) const {
  p = 0.0;
  return Acad::eOk;
}
// A line's parameter is the distance from the start, so the end parameter is the length: from
// (0,0,0) to (3,4,0) it is 5.
Acad::ErrorStatus AcDbLine::getEndParam(double& p) const {
  p = start_.distanceTo(end_);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getStartPoint(AcGePoint3d& p) const {
  p = start_;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getEndPoint(AcGePoint3d& p) const {
  p = end_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getPointAtParam(double param, AcGePoint3d& p) const {
  const double len = start_.distanceTo(end_);
  // Parameters up to dv::curveTolerance outside 0..length are accepted and clamped to the nearer
  // end. A zero-length line answers its start for any accepted parameter. For (0,0,0)-(3,4,0),
  // param 2.5 gives (1.5,2,0).
  if (param < -dv::curveTolerance() || param > len + dv::curveTolerance()) return Acad::eInvalidInput;
  p = len > 0.0 ? start_ + (end_ - start_) * (std::clamp(param, 0.0, len) / len) : start_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  const double len = start_.distanceTo(end_);
  // A zero-length line has no direction, so only its start point has a parameter.
  if (len == 0.0) {
    if (!p.isEqualTo(start_)) return Acad::eInvalidInput;
    param = 0.0;
    return Acad::eOk;
  }
  const AcGeVector3d u = (end_ - start_) / len;
  const double t = (p - start_).dotProduct(u);
  // t is the projection onto the line. The point must lie within tolerance of the segment both
  // along it and across it. For (0,0,0)-(3,4,0), point (1.5,2,0) gives t = 2.5, while (1.5,2,1)
  // lies 1 off the line and is refused.
  if (t < -dv::curveTolerance() || t > len + dv::curveTolerance() || p.distanceTo(start_ + u * t) > dv::curveTolerance()) return Acad::eInvalidInput;
  param = std::clamp(t, 0.0, len);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getDistAtParam(double param, double& dist) const {
  const double len = start_.distanceTo(end_);
  if (param < -dv::curveTolerance() || param > len + dv::curveTolerance()) return Acad::eInvalidInput;
  // Because the parameter already is the distance, this only range-checks and clamps;
  // getParamAtDist reuses it for the same reason.
  dist = std::clamp(param, 0.0, len);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getParamAtDist(double dist, double& param) const { return getDistAtParam(dist, param); }

Acad::ErrorStatus AcDbLine::getFirstDeriv(double param, AcGeVector3d& d) const {
  const double len = start_.distanceTo(end_);
  if (param < -dv::curveTolerance() || param > len + dv::curveTolerance()) return Acad::eInvalidInput;
  // The derivative is the unit direction, the same all along the line. A zero-length line gives
  // the zero vector.
  d = len > 0.0 ? (end_ - start_) / len : AcGeVector3d();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getSecondDeriv(double param, AcGeVector3d& d) const {
  d = AcGeVector3d();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend) const {
  const double len = start_.distanceTo(end_);
  if (len == 0.0) {
    onCurve = start_;
    return Acad::eOk;
  }
  const AcGeVector3d u = (end_ - start_) / len;
  double t = (given - start_).dotProduct(u);
  // Without extend, the foot is clamped to the segment, so a point beyond the end snaps to the end
  // point. With extend, the infinite line is used.
  if (!extend) t = std::clamp(t, 0.0, len);
  onCurve = start_ + u * t;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getArea(double& area) const {
  area = 0.0;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::reverseCurve() {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  // Swapping the ends also reverses the parameter direction, since parameters count from start_.
  std::swap(start_, end_);
  return Acad::eOk;
}

// Takes any matrix, unlike circle and arc, because both end points map under any affine transform.
// thickness_ is scaled by m.scale(), and the normal goes through transformedNormal.
Acad::ErrorStatus AcDbLine::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  start_.transformBy(m);
  end_.transformBy(m);
  normal_ = transformedNormal(m, normal_);
  thickness_ *= m.scale();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::subGetGeomExtents(AcDbExtents& ext) const {
  // Reset first because ext is an out-parameter, and addPoint would otherwise merge into whatever
  // box the caller passed in.
  ext = AcDbExtents();
  ext.addPoint(start_);
  ext.addPoint(end_);
  return Acad::eOk;
}

// ---- circle ---------------------------------------------------------------------------
AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : center_(center), radius_(radius), normal_(normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal()) {}

DV_DEFINE_SETTER(AcDbCircle, setCenter, center_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbCircle, setThickness, thickness_, double)

Acad::ErrorStatus AcDbCircle::setRadius(double r) {
  // Same NaN-refusing form as setLinetypeScale: a radius must be positive and finite.
  if (!(r > 0.0) || !std::isfinite(r)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  radius_ = r;
  return Acad::eOk;
}

DV_DEFINE_NORMAL_SETTER(AcDbCircle)

double AcDbCircle::circumference() const { return kGeTwoPi * radius_; }

Acad::ErrorStatus AcDbCircle::getStartParam(double& p) const {
  p = 0.0;
  return Acad::eOk;
}
// A circle's parameter is its angle in radians from the OCS x axis, running 0 to 2π.
Acad::ErrorStatus AcDbCircle::getEndParam(double& p) const {
  p = kGeTwoPi;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getStartPoint(AcGePoint3d& p) const { return getPointAtParam(0.0, p); }
// Start and end coincide at angle 0, the point on the OCS x axis at one radius from the center.
Acad::ErrorStatus AcDbCircle::getEndPoint(AcGePoint3d& p) const { return getPointAtParam(0.0, p); }

Acad::ErrorStatus AcDbCircle::getPointAtParam(double param, AcGePoint3d& p) const {
  // Only a fixed slack of 1e-12 radians is allowed here, not the length tolerance the line uses.
  if (param < -1e-12 || param > kGeTwoPi + 1e-12) return Acad::eInvalidInput;
  // dv::Ocs builds axes from the normal: x and y span the circle's plane and z lies along the
  // normal, as getParamAtPoint's plane test relies on.
  const dv::Ocs ocs(normal_);
  p = center_ + (ocs.x * std::cos(param) + ocs.y * std::sin(param)) * radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  const dv::Ocs ocs(normal_);
  const AcGeVector3d v = p - center_;
  const double x = v.dotProduct(ocs.x), y = v.dotProduct(ocs.y), z = v.dotProduct(ocs.z);
  // A point is on the circle only if it lies within tolerance of the plane (z) and of the radius.
  // A point at the right radius but 0.5 above the plane is refused.
  if (std::fabs(z) > dv::curveTolerance() || std::fabs(std::hypot(x, y) - radius_) > dv::curveTolerance()) return Acad::eInvalidInput;
  param = dv::normalizeAngle(std::atan2(y, x));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getDistAtParam(double param, double& dist) const {
  if (param < -1e-12 || param > kGeTwoPi + 1e-12) return Acad::eInvalidInput;
  // Arc length is the radius times the angle: with radius 2, param π/2 gives π.
  dist = radius_ * std::clamp(param, 0.0, kGeTwoPi);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getParamAtDist(double dist, double& param) const {
  if (dist < -dv::curveTolerance() || dist > circumference() + dv::curveTolerance()) return Acad::eInvalidInput;
  // The inverse, dist / radius: with radius 2, dist π gives π/2. Distances beyond the
  // circumference by more than the tolerance are refused.
  param = std::clamp(dist / radius_, 0.0, kGeTwoPi);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getFirstDeriv(double param, AcGeVector3d& d) const {
  const dv::Ocs ocs(normal_);
  // Derivative of center + r(cos t·x + sin t·y): a tangent whose length is the radius. No range
  // check is made on param here.
  d = (ocs.x * -std::sin(param) + ocs.y * std::cos(param)) * radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getSecondDeriv(double param, AcGeVector3d& d) const {
  const dv::Ocs ocs(normal_);
  // Points back toward the center, with length r.
  d = (ocs.x * std::cos(param) + ocs.y * std::sin(param)) * -radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool) const {
  const dv::Ocs ocs(normal_);
  const AcGeVector3d v = given - center_;
  const double x = v.dotProduct(ocs.x), y = v.dotProduct(ocs.y);
  // The center has no direction to any point of the circle, so it is mapped to angle 0, the start
  // point.
  const double a = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
  onCurve = center_ + (ocs.x * std::cos(a) + ocs.y * std::sin(a)) * radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getArea(double& area) const {
  area = kGePi * radius_ * radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::subTransformBy(const AcGeMatrix3d& m) {
  // A non-uniform scale or a skew would turn the circle into an ellipse, which this class cannot
  // hold. Such matrices are refused before beginWrite, so the circle is left unchanged.
  if (!m.isUniScaledOrtho()) return Acad::eNotApplicable;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  center_.transformBy(m);
  radius_ *= m.scale();
  thickness_ *= m.scale();
  normal_ = transformedNormal(m, normal_);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::subGetGeomExtents(AcDbExtents& ext) const {
  ext = AcDbExtents();
  addCircleExtents(ext, center_, normal_, radius_);
  return Acad::eOk;
}

// ---- arc ---------------------------------------------------------------------------------
AcDbArc::AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
    : center_(center),
      radius_(radius),
      startAngle_(dv::normalizeAngle(startAngle)),
      endAngle_(dv::normalizeAngle(endAngle)) {}

// Delegates for center, radius and angles, then sets the normal; a zero normal falls back to the Z
// axis.
AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
                 double endAngle)
    : AcDbArc(center, radius, startAngle, endAngle) {
  normal_ = normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal();
}

DV_DEFINE_SETTER(AcDbArc, setCenter, center_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbArc, setThickness, thickness_, double)

Acad::ErrorStatus AcDbArc::setRadius(double r) {
  if (!(r > 0.0) || !std::isfinite(r)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  radius_ = r;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setStartAngle(double a) {
  // Infinities and NaN are refused; the stored angle then passes through dv::normalizeAngle, as in
  // the constructor.
  if (!std::isfinite(a)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  startAngle_ = dv::normalizeAngle(a);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setEndAngle(double a) {
  if (!std::isfinite(a)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  endAngle_ = dv::normalizeAngle(a);
  return Acad::eOk;
}

DV_DEFINE_NORMAL_SETTER(AcDbArc)

double AcDbArc::sweep() const {
  // Counter-clockwise sweep from start to end. Start 3π/2 and end π/2 give -π, so 2π is added for
  // a sweep of π. Equal angles give a full 2π rather than zero.
  double s = endAngle_ - startAngle_;
  if (s <= 0.0) s += kGeTwoPi;
  return s;
}

// The point at that angle on the arc's circle, with no check against the arc's range; callers
// check first.
AcGePoint3d AcDbArc::pointAt(double angle) const {
  const dv::Ocs ocs(normal_);
  return center_ + (ocs.x * std::cos(angle) + ocs.y * std::sin(angle)) * radius_;
}

Acad::ErrorStatus AcDbArc::getStartParam(double& p) const {
  p = startAngle_;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getEndParam(double& p) const {
  // The end parameter is start plus sweep, not endAngle_, so it can exceed 2π: start 3π/2 with
  // sweep π gives 5π/2. Parameters therefore rise from start to end without wrapping, and the
  // range checks below compare against start plus sweep.
  p = startAngle_ + sweep();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getStartPoint(AcGePoint3d& p) const {
  p = pointAt(startAngle_);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getEndPoint(AcGePoint3d& p) const {
  p = pointAt(endAngle_);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getPointAtParam(double param, AcGePoint3d& p) const {
  // Angular slack is the length tolerance divided by the radius, plus 1e-12 radians, so a larger
  // arc gets a smaller angle tolerance.
  const double angTol = 1e-12 + dv::curveTolerance() / radius_;
  if (param < startAngle_ - angTol || param > startAngle_ + sweep() + angTol) return Acad::eInvalidInput;
  p = pointAt(param);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  const dv::Ocs ocs(normal_);
  const AcGeVector3d v = p - center_;
  const double x = v.dotProduct(ocs.x), y = v.dotProduct(ocs.y), z = v.dotProduct(ocs.z);
  if (std::fabs(z) > dv::curveTolerance() || std::fabs(std::hypot(x, y) - radius_) > dv::curveTolerance()) return Acad::eInvalidInput;
  const double angTol = dv::curveTolerance() / radius_;
  // rel is the point's angle measured from the start. A point just before the start gives rel just
  // under 2π, which is folded to 0 so that it is not refused as lying beyond the end.
  double rel = dv::normalizeAngle(std::atan2(y, x) - startAngle_);
  if (rel > kGeTwoPi - angTol) rel = 0.0;  // just before the start
  // Points in the gap between end and start are refused. A point just past the end is clamped to
  // the end parameter.
  if (rel > sweep() + angTol) return Acad::eInvalidInput;
  param = startAngle_ + std::min(rel, sweep());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getDistAtParam(double param, double& dist) const {
  const double angTol = 1e-12 + dv::curveTolerance() / radius_;
  if (param < startAngle_ - angTol || param > startAngle_ + sweep() + angTol) return Acad::eInvalidInput;
  // Distance along the arc is the radius times the angle past startAngle_: with radius 2 and param
  // start+π/2, dist is π.
  dist = radius_ * std::clamp(param - startAngle_, 0.0, sweep());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getParamAtDist(double dist, double& param) const {
  // len is the arc's length. The returned parameter counts from startAngle_, not from 0.
  const double len = radius_ * sweep();
  if (dist < -dv::curveTolerance() || dist > len + dv::curveTolerance()) return Acad::eInvalidInput;
  param = startAngle_ + std::clamp(dist, 0.0, len) / radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getFirstDeriv(double param, AcGeVector3d& d) const {
  const dv::Ocs ocs(normal_);
  d = (ocs.x * -std::sin(param) + ocs.y * std::cos(param)) * radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getSecondDeriv(double param, AcGeVector3d& d) const {
  const dv::Ocs ocs(normal_);
  d = (ocs.x * std::cos(param) + ocs.y * std::sin(param)) * -radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend) const {
  const dv::Ocs ocs(normal_);
  const AcGeVector3d v = given - center_;
  const double x = v.dotProduct(ocs.x), y = v.dotProduct(ocs.y);
  // The center has no direction, so it snaps to the start angle.
  const double a = (x == 0.0 && y == 0.0) ? startAngle_ : std::atan2(y, x);
  // Inside the sweep, or with extend, the radial projection is the nearest point. Otherwise the
  // nearer end is used, and a tie goes to the start.
  if (extend || dv::normalizeAngle(a - startAngle_) <= sweep()) {
    onCurve = pointAt(a);
    return Acad::eOk;
  }
  const AcGePoint3d s = pointAt(startAngle_), e = pointAt(endAngle_);
  onCurve = given.distanceTo(s) <= given.distanceTo(e) ? s : e;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getArea(double& area) const {
  const double s = sweep();
  // Area of the circular segment cut off by the chord, r²(s - sin s)/2. A half arc, s = π, gives
  // πr²/2; a full 2π sweep gives the whole circle, πr².
  area = 0.5 * radius_ * radius_ * (s - std::sin(s));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::subTransformBy(const AcGeMatrix3d& m) {
  if (!m.isUniScaledOrtho()) return Acad::eNotApplicable;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  // The end points are mapped before center_ so that the new start angle can be measured from the
  // new center in the new object coordinate system.
  AcGePoint3d s = pointAt(startAngle_), e = pointAt(endAngle_);
  s.transformBy(m);
  e.transformBy(m);
  center_.transformBy(m);
  radius_ *= m.scale();
  thickness_ *= m.scale();
  normal_ = transformedNormal(m, normal_);
  if (det3(m) < 0) std::swap(s, e);  // a mirror reverses the sense of travel
  const dv::Ocs ocs(normal_);
  // sweep() is read here, before startAngle_ is overwritten. The end angle is rebuilt from this
  // kept sweep rather than from the transformed end point, so a uniform transform leaves the sweep
  // unchanged.
  const double sw = sweep();
  startAngle_ = dv::normalizeAngle(std::atan2((s - center_).dotProduct(ocs.y), (s - center_).dotProduct(ocs.x)));
  endAngle_ = dv::normalizeAngle(startAngle_ + sw);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::subGetGeomExtents(AcDbExtents& ext) const {
  ext = AcDbExtents();
  const dv::Ocs ocs(normal_);
  // The arc is handed over as an AcGeCircArc3d with the OCS x axis as its reference and an end of
  // start plus sweep rather than endAngle_, so its end angle is never below its start.
  dv::geo::addArcExtents(ext, AcGeCircArc3d(center_, ocs.z, ocs.x, radius_, startAngle_, startAngle_ + sweep()));
  return Acad::eOk;
}

// ---- point -------------------------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbPoint, setPosition, position_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbPoint, setThickness, thickness_, double)
DV_DEFINE_SETTER(AcDbPoint, setEcsRotation, rotation_, double)

DV_DEFINE_NORMAL_SETTER(AcDbPoint)

Acad::ErrorStatus AcDbPoint::subTransformBy(const AcGeMatrix3d& m) {
  // Only the position and the normal change; thickness and rotation keep their values.
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  position_.transformBy(m);
  normal_ = transformedNormal(m, normal_);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::subGetGeomExtents(AcDbExtents& ext) const {
  ext = AcDbExtents();
  ext.addPoint(position_);
  return Acad::eOk;
}

// ---- ray and construction line ----------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbRay, setBasePoint, base_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbXline, setBasePoint, base_, const AcGePoint3d&)

Acad::ErrorStatus AcDbRay::setUnitDir(const AcGeVector3d& v) {
  // A zero or non-finite direction has no unit form and is refused. The direction is stored
  // normalized, so a parameter along the ray equals the distance from the base.
  if (!dv::isFiniteValue(v) || v.isZeroLength()) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  dir_ = v.normal();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbXline::setUnitDir(const AcGeVector3d& v) {
  if (!dv::isFiniteValue(v) || v.isZeroLength()) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  dir_ = v.normal();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbRay::getStartParam(double& p) const {
  p = 0.0;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRay::getStartPoint(AcGePoint3d& p) const {
  p = base_;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRay::getPointAtParam(double param, AcGePoint3d& p) const {
  // A ray has no part behind its base. Parameters more negative than the tolerance are refused,
  // and slightly negative ones clamp to 0.
  if (param < -dv::curveTolerance()) return Acad::eInvalidInput;
  p = base_ + dir_ * std::max(param, 0.0);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRay::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  const double t = (p - base_).dotProduct(dir_);
  // As for a line, the point must lie within tolerance of the ray both along it and across it.
  if (t < -dv::curveTolerance() || p.distanceTo(base_ + dir_ * t) > dv::curveTolerance()) return Acad::eInvalidInput;
  param = std::max(t, 0.0);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRay::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend) const {
  double t = (given - base_).dotProduct(dir_);
  // Without extend, a point behind the base snaps to the base. With extend, the whole infinite
  // line is used.
  if (!extend) t = std::max(t, 0.0);
  onCurve = base_ + dir_ * t;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbXline::getPointAtParam(double param, AcGePoint3d& p) const {
  // An xline runs both ways, so every parameter is accepted.
  p = base_ + dir_ * param;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbXline::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  const double t = (p - base_).dotProduct(dir_);
  // Only the distance across the line is checked; any position along it is valid.
  if (p.distanceTo(base_ + dir_ * t) > dv::curveTolerance()) return Acad::eInvalidInput;
  param = t;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbXline::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool) const {
  onCurve = base_ + dir_ * (given - base_).dotProduct(dir_);
  return Acad::eOk;
}

namespace {
// The direction is transformed first and tested for collapsing to zero, so a flattening matrix is
// refused before base or dir is touched. The new direction is renormalized because a scaling
// matrix stretches it.
Acad::ErrorStatus transformBaseDir(const AcGeMatrix3d& m, AcGePoint3d& base, AcGeVector3d& dir) {
  AcGeVector3d d = dir;
  d.transformBy(m);
  if (d.isZeroLength()) return Acad::eInvalidInput;
  base.transformBy(m);
  dir = d.normal();
  return Acad::eOk;
}

}  // namespace

// Ray and xline share transformBaseDir; its status is returned once beginWrite has already
// succeeded.
Acad::ErrorStatus AcDbRay::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  return transformBaseDir(m, base_, dir_);
}
Acad::ErrorStatus AcDbXline::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  return transformBaseDir(m, base_, dir_);
}

// ---- face ------------------------------------------------------------------------------------------
AcDbFace::AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                   bool e0, bool e1, bool e2, bool e3)
    : pts_{p0, p1, p2, p3}, flags_((e0 ? 0 : 1) | (e1 ? 0 : 2) | (e2 ? 0 : 4) | (e3 ? 0 : 8)) {}

// A triangle repeats its third corner as the fourth, the same shape the DXF reader builds when
// group 13 is absent.
AcDbFace::AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, bool e0, bool e1, bool e2,
                   bool e3)
    : AcDbFace(p0, p1, p2, p2, e0, e1, e2, e3) {}

Acad::ErrorStatus AcDbFace::getVertexAt(Adesk::UInt16 i, AcGePoint3d& p) const {
  if (i > 3) return Acad::eInvalidIndex;
  p = pts_[i];
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::setVertexAt(Adesk::UInt16 i, const AcGePoint3d& p) {
  // The index is checked first, then finiteness, then beginWrite, so a bad index reports
  // eInvalidIndex even on a face not open for write.
  if (i > 3) return Acad::eInvalidIndex;
  if (!dv::isFiniteValue(p)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  pts_[i] = p;
  return Acad::eOk;
}

// Bit i of flags_ set means edge i, from corner i to corner i+1, is hidden. The constructor sets
// bits for the false arguments, so hiding e1 and e3 gives 2 | 8 = 10.
Acad::ErrorStatus AcDbFace::isEdgeVisibleAt(Adesk::UInt16 i, bool& visible) const {
  if (i > 3) return Acad::eInvalidIndex;
  visible = (flags_ & (1 << i)) == 0;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::makeEdgeInvisibleAt(Adesk::UInt16 i) {
  if (i > 3) return Acad::eInvalidIndex;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  flags_ |= 1 << i;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::makeEdgeVisibleAt(Adesk::UInt16 i) {
  if (i > 3) return Acad::eInvalidIndex;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  flags_ &= ~(1 << i);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  // All four corners move, including a repeated corner in a triangle; the edge flags are
  // untouched.
  for (AcGePoint3d& p : pts_) p.transformBy(m);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::subGetGeomExtents(AcDbExtents& ext) const {
  ext = AcDbExtents();
  for (const AcGePoint3d& p : pts_) ext.addPoint(p);
  return Acad::eOk;
}

// ---- drawing ---------------------------------------------------------------------------------------
// Each entity draws what it is; arcs and circles go to the drawer as such.

bool AcDbLine::subWorldDraw(AcGiWorldDraw* wd) {
  const AcGePoint3d pts[2] = {start_, end_};
  wd->geometry().polyline(2, pts);
  return true;
}

bool AcDbCircle::subWorldDraw(AcGiWorldDraw* wd) {
  wd->geometry().circle(center_, radius_, normal_);
  return true;
}

bool AcDbArc::subWorldDraw(AcGiWorldDraw* wd) {
  // The angles run counter-clockwise from the X axis of the arc's object
  // coordinate system.
  const dv::Ocs ocs(normal_);
  // Same rule as sweep(): a non-positive difference gains 2π, so equal angles draw a full circle.
  double sweep = std::fmod(endAngle_ - startAngle_, kGeTwoPi);
  if (sweep <= 0.0) sweep += kGeTwoPi;
  // The drawer takes a start vector, the unit direction from the center to the arc's start point,
  // plus the sweep.
  const AcGeVector3d start = ocs.x * std::cos(startAngle_) + ocs.y * std::sin(startAngle_);
  wd->geometry().circularArc(center_, radius_, normal_, start, sweep);
  return true;
}

// A point shows as the drawing's point style: PDMODE's figure (0 a dot, 1
// nothing, 2 a cross, 3 an X, 4 a tick up), with a circle (32) and a square
// (64) around it, PDSIZE across (a size of 0 or below is that percentage of
// the drawing's extents height, 5 for 0; 1 unit without extents).
bool AcDbPoint::subWorldDraw(AcGiWorldDraw* wd) {
  int mode = 0;
  double size = 0.0;
  double extentHeight = 0.0;
  // The point style comes from the entity's database or, for an entity not yet added, the working
  // database. With neither, mode 0 and size 0 are used.
  if (const AcDbDatabase* db = database() ? database() : acdbHostApplicationServices()->workingDatabase()) {
    mode = db->pdmode();
    size = db->pdsize();
    // Only a positive extents height counts; an empty or flat drawing leaves it at 0.
    if (db->extmax().y > db->extmin().y) extentHeight = db->extmax().y - db->extmin().y;
  }
  // Example: PDSIZE -10 with an extents height of 200 gives 20 units. PDSIZE 0 at that height
  // gives 5%, or 10 units. With no height, either case gives 1.
  if (size <= 0.0) {
    const double percent = size < 0.0 ? -size : 5.0;
    size = extentHeight > 0.0 ? extentHeight * percent / 100.0 : 1.0;
  }
  const dv::Ocs ocs(normal_);
  // h is half the size: the arm of each figure and the radius of the circle.
  const double h = size / 2.0;
  // at() offsets within the point's own plane along the OCS axes of its normal.
  const auto at = [&](double dx, double dy) { return position_ + ocs.x * dx + ocs.y * dy; };
  const auto line = [&](AcGePoint3d a, AcGePoint3d b) {
    const AcGePoint3d pts[2] = {a, b};
    wd->geometry().polyline(2, pts);
  };
  // Only the low three bits choose the figure, so 1 and 5 to 7 draw nothing. The circle and square
  // bits are tested separately below.
  switch (mode & 7) {
    case 0: {
      // A dot is drawn as a zero-length two-point polyline.
      const AcGePoint3d dot[2] = {position_, position_};
      wd->geometry().polyline(2, dot);
      break;
    }
    case 2:
      line(at(-h, 0), at(h, 0));
      line(at(0, -h), at(0, h));
      break;
    case 3:
      line(at(-h, -h), at(h, h));
      line(at(-h, h), at(h, -h));
      break;
    case 4:
      line(position_, at(0, h));
      break;
    default:
      break;
  }
  if (mode & 32) wd->geometry().circle(position_, h, normal_);
  if (mode & 64) {
    const AcGePoint3d square[4] = {at(-h, -h), at(h, -h), at(h, h), at(-h, h)};
    // Fill is set to never before the square, so the square draws as an outline.
    wd->subEntityTraits().setFillType(kAcGiFillNever);
    wd->geometry().polygon(4, square);
  }
  return true;
}

bool AcDbRay::subWorldDraw(AcGiWorldDraw* wd) {
  // base_ + dir_ only fixes the direction handed to the drawer.
  wd->geometry().ray(base_, base_ + dir_);
  return true;
}

bool AcDbXline::subWorldDraw(AcGiWorldDraw* wd) {
  wd->geometry().xline(base_, base_ + dir_);
  return true;
}

// The visible edges, each run of neighbouring visible edges one polyline.
bool AcDbFace::subWorldDraw(AcGiWorldDraw* wd) {
  // first ends as the lowest hidden edge, or 4 when every edge is visible.
  int first = 0;
  while (first < 4 && (flags_ & (1 << first)) == 0) ++first;
  // Start after an invisible edge so that a run does not wrap; all visible:
  // one closed run from corner 0.
  const int start = first == 4 ? 0 : (first + 1) % 4;
  std::vector<AcGePoint3d> run;
  // Edge e joins corner e to corner e+1. Example: with flags 2 (edge 1 hidden), start is 2, and
  // edges 2, 3 and 0 form one run through corners 2, 3, 0 and 1. With every edge visible, the run
  // is corners 0, 1, 2, 3 and 0.
  for (int k = 0; k < 4; ++k) {
    const int e = (start + k) % 4;
    if ((flags_ & (1 << e)) != 0) {
      // A hidden edge ends the current run, and a run is drawn only once it has two points.
      if (run.size() > 1) wd->geometry().polyline(static_cast<Adesk::UInt32>(run.size()), run.data());
      run.clear();
      continue;
    }
    if (run.empty()) run.push_back(pts_[e]);
    run.push_back(pts_[(e + 1) % 4]);
  }
  // The last run is flushed after the loop.
  if (run.size() > 1) wd->geometry().polyline(static_cast<Adesk::UInt32>(run.size()), run.data());
  return true;
}

// ---- block and sequence markers ---------------------------------------------------------------------
// ---- filing ---------------------------------------------------------------------------------------
namespace {
using K = dv::FieldKind;
// Tag types that only select the FieldAccess specializations below; they are declared and never
// defined.
struct CircleSection;
struct FaceCorner;
}  // namespace

// The AcDbCircle section that circles and arcs share.
template <>
struct dv::FieldAccess<CircleSection> {
  // Builds the shared AcDbCircle section for C, circle or arc, from C's own members. The center is
  // filed as an OCS point relative to C's normal.
  template <class C>
  static dv::SectionFields of() {
    return {L"AcDbCircle",
            {
                dv::field<&C::thickness_>(39, K::kReal).orDefault(0.0),
                dv::field<&C::center_>(10, K::kOcsPoint).template ocsOf<&C::normal_>(),
                dv::field<&C::radius_>(40, K::kReal, dv::kFieldPositive),
                dv::field<&C::normal_>(210, K::kNormal),
            }};
  }
};

// A 3D face's corner k.
template <>
struct dv::FieldAccess<FaceCorner> {
  // Corner k is filed under group 10 + k, so groups 10 to 13, through a writer and a reader lambda
  // that index pts_.
  template <int k>
  static dv::FieldDef of() {
    return dv::field(10 + k, K::kPoint,
                     [](const AcDbObject* o, DxfItem& it) {
                       it = DxfItem::ofPoint(10 + k, static_cast<const AcDbFace*>(o)->pts_[k]);
                     },
                     [](AcDbObject* o, const DxfItem& it) { static_cast<AcDbFace*>(o)->pts_[k] = it.point; });
  }
};

DV_DEFINE_FIELDS(AcDbLine, AcDbCurve) {
  // thickness_ is left out at 0 and normal_ at the Z axis; both end points are always written.
  static const dv::ClassFields table{{{L"AcDbLine",
                                       {
                                           dv::field<&AcDbLine::thickness_>(39, K::kReal).orDefault(0.0),
                                           dv::field<&AcDbLine::start_>(10, K::kPoint),
                                           dv::field<&AcDbLine::end_>(11, K::kPoint),
                                           dv::field<&AcDbLine::normal_>(210, K::kNormal).orDefault(AcGeVector3d::kZAxis),
                                       }}}};
  return table;
}

DV_DEFINE_FIELDS(AcDbCircle, AcDbCurve) {
  // A circle's table is the shared section alone.
  static const dv::ClassFields table{{dv::FieldAccess<CircleSection>::of<AcDbCircle>()}};
  return table;
}

DV_DEFINE_FIELDS(AcDbArc, AcDbCurve) {
  // An arc writes the shared AcDbCircle section, then its own AcDbArc section with the two angles
  // in groups 50 and 51.
  static const dv::ClassFields table{
      {dv::FieldAccess<CircleSection>::of<AcDbArc>(),
       {L"AcDbArc",
        {
            dv::field<&AcDbArc::startAngle_>(50, K::kAngle, dv::kFieldReduced),
            dv::field<&AcDbArc::endAngle_>(51, K::kAngle, dv::kFieldReduced),
        }}}};
  return table;
}

DV_DEFINE_FIELDS(AcDbPoint, AcDbEntity) {
  static const dv::ClassFields table{{{L"AcDbPoint",
                                       {
                                           dv::field<&AcDbPoint::position_>(10, K::kPoint),
                                           dv::field<&AcDbPoint::thickness_>(39, K::kReal).orDefault(0.0),
                                           dv::field<&AcDbPoint::normal_>(210, K::kNormal).orDefault(AcGeVector3d::kZAxis),
                                           dv::field<&AcDbPoint::rotation_>(50, K::kAngle).orDefault(0.0),
                                       }}}};
  return table;
}

DV_DEFINE_FIELDS(AcDbRay, AcDbCurve) {
  // The direction is filed as a normal under group 11, next to the base point in group 10.
  static const dv::ClassFields table{{{L"AcDbRay",
                                       {
                                           dv::field<&AcDbRay::base_>(10, K::kPoint),
                                           dv::field<&AcDbRay::dir_>(11, K::kNormal),
                                       }}}};
  return table;
}

DV_DEFINE_FIELDS(AcDbXline, AcDbCurve) {
  static const dv::ClassFields table{{{L"AcDbXline",
                                       {
                                           dv::field<&AcDbXline::base_>(10, K::kPoint),
                                           dv::field<&AcDbXline::dir_>(11, K::kNormal),
                                       }}}};
  return table;
}

DV_DEFINE_FIELDS(AcDbFace, AcDbEntity) {
  using Corner = dv::FieldAccess<FaceCorner>;
  // Three required corners, an optional fourth and group 70. Only the low four bits of group 70,
  // one per edge, are kept on reading, so 0xFF reads back as 15.
  static const dv::ClassFields table{
      {{L"AcDbFace",
        {
            Corner::of<0>(),
            Corner::of<1>(),
            Corner::of<2>(),
            // Always written; a triangle read without it has its third
            // corner as its fourth.
            Corner::of<3>()
                .optional()
                .defaultWhen([](const AcDbObject*) { return false; })
                .whenAbsent([](AcDbObject* o) { static_cast<AcDbFace*>(o)->pts_[3] = static_cast<AcDbFace*>(o)->pts_[2]; }),
            dv::field(70, K::kInt,
                      [](const AcDbObject* o, DxfItem& it) { it = DxfItem::ofInt(70, static_cast<const AcDbFace*>(o)->flags_); },
                      [](AcDbObject* o, const DxfItem& it) { static_cast<AcDbFace*>(o)->flags_ = static_cast<int>(it.integer) & 0xF; }),
        }}}};
  return table;
}

// The BLOCK record carries its block's name, flags, origin and path; the
// drawing-file reader and writer file them with the block table record.
DV_DEFINE_FIELDS(AcDbBlockBegin, AcDbEntity) {
  static const dv::ClassFields table{{{L"AcDbBlockBegin",
                                       {dv::claimed(2), dv::claimed(70), dv::claimed(10), dv::claimed(3),
                                        dv::claimed(1), dv::claimed(4)}}}};
  return table;
}

DV_DEFINE_FIELDS(AcDbBlockEnd, AcDbEntity) {
  // The end marker's section has no groups of its own.
  static const dv::ClassFields table{{{L"AcDbBlockEnd", {}}}};
  return table;
}
