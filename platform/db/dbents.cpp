#include "db/dbents.h"

#include <cmath>

#include "db/dbgeomsvc.h"
#include "db/dbimpl.h"
#include "ge/gearc3d.h"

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

double tol() { return dv::curveTolerance(); }

// The determinant of the matrix's linear part.
double det3(const AcGeMatrix3d& m) {
  const auto& e = m.entry;
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

AcGeVector3d transformedNormal(const AcGeMatrix3d& m, const AcGeVector3d& n) {
  AcGeVector3d v = n;
  v.transformBy(m);  // a mirror keeps the normal's side; arcs swap their ends instead
  return v.isZeroLength() ? n : v.normal();
}

bool writeNormal(AcDbDxfFiler* f, int code, const AcGeVector3d& n, bool always) {
  if (always || !dv::isWorldZ(n)) f->writeItem(code, n);
  return true;
}

// Reads an extrusion direction: zero vectors are refused.
bool readNormal(const DxfItem& it, AcGeVector3d& n) {
  AcGeVector3d v;
  if (!it.getVector(v) || v.isZeroLength()) return false;
  n = v.normal();
  return true;
}

// A circle's or arc's common filing: centre (OCS in DXF), radius, normal.
struct CircleData {
  AcGePoint3d& center;
  double& radius;
  AcGeVector3d& normal;
  double& thickness;
};

void writeCircleDxf(AcDbDxfFiler* f, const CircleData& c) {
  f->writeItem(100, L"AcDbCircle");
  if (c.thickness != 0.0) f->writeItem(39, c.thickness);
  f->writeItem(10, dv::Ocs(c.normal).toOcs(c.center));
  f->writeItem(40, c.radius);
  writeNormal(f, 210, c.normal, true);
}

Acad::ErrorStatus readCircleDxf(AcDbDxfFiler* f, CircleData c) {
  if (dv::expectSubclass(f, L"AcDbCircle") != Acad::eOk) return f->filerStatus();
  AcGePoint3d ocsCenter = dv::Ocs(c.normal).toOcs(c.center);
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  double radius = c.radius, thickness = 0.0;
  dv::readDxfSection(f, [&](const DxfItem& it) {
    switch (it.code) {
      case 39: return it.getReal(thickness);
      case 10: return it.getPoint(ocsCenter);
      case 40: return it.getReal(radius) && radius > 0.0;
      case 210: return readNormal(it, normal);
      default: return true;
    }
  });
  if (f->filerStatus() != Acad::eOk) return f->filerStatus();
  c.normal = normal;
  c.center = dv::Ocs(normal).toWorld(ocsCenter);
  c.radius = radius;
  c.thickness = thickness;
  return Acad::eOk;
}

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
  if (param < -tol() || param > len + tol()) return Acad::eInvalidInput;
  p = len > 0.0 ? start_ + (end_ - start_) * (std::clamp(param, 0.0, len) / len) : start_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  const double len = start_.distanceTo(end_);
  if (len == 0.0) {
    if (!p.isEqualTo(start_)) return Acad::eInvalidInput;
    param = 0.0;
    return Acad::eOk;
  }
  const AcGeVector3d u = (end_ - start_) / len;
  const double t = (p - start_).dotProduct(u);
  if (t < -tol() || t > len + tol() || p.distanceTo(start_ + u * t) > tol()) return Acad::eInvalidInput;
  param = std::clamp(t, 0.0, len);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getDistAtParam(double param, double& dist) const {
  const double len = start_.distanceTo(end_);
  if (param < -tol() || param > len + tol()) return Acad::eInvalidInput;
  dist = std::clamp(param, 0.0, len);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getParamAtDist(double dist, double& param) const { return getDistAtParam(dist, param); }

Acad::ErrorStatus AcDbLine::getFirstDeriv(double param, AcGeVector3d& d) const {
  const double len = start_.distanceTo(end_);
  if (param < -tol() || param > len + tol()) return Acad::eInvalidInput;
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
  std::swap(start_, end_);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  start_.transformBy(m);
  end_.transformBy(m);
  normal_ = transformedNormal(m, normal_);
  thickness_ *= m.scale();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::subGetGeomExtents(AcDbExtents& ext) const {
  ext = AcDbExtents();
  ext.addPoint(start_);
  ext.addPoint(end_);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbCurve::dwgOutFields(filer);
  filer->writePoint3d(start_);
  filer->writePoint3d(end_);
  filer->writeDouble(thickness_);
  filer->writeVector3d(normal_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLine::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dwgInFields(filer); es != Acad::eOk) return es;
  filer->readPoint3d(&start_);
  filer->readPoint3d(&end_);
  filer->readDouble(&thickness_);
  filer->readVector3d(&normal_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLine::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbCurve::dxfOutFields(filer);
  filer->writeItem(100, L"AcDbLine");
  if (thickness_ != 0.0) filer->writeItem(39, thickness_);
  filer->writeItem(10, start_);
  filer->writeItem(11, end_);
  writeNormal(filer, 210, normal_, false);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLine::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbLine") != Acad::eOk) return filer->filerStatus();
  AcGePoint3d s = start_, e = end_;
  AcGeVector3d n = AcGeVector3d::kZAxis;
  double t = 0.0;
  dv::readDxfSection(filer, [&](const DxfItem& it) {
    switch (it.code) {
      case 39: return it.getReal(t);
      case 10: return it.getPoint(s);
      case 11: return it.getPoint(e);
      case 210: return readNormal(it, n);
      default: return true;
    }
  });
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  start_ = s;
  end_ = e;
  normal_ = n;
  thickness_ = t;
  return Acad::eOk;
}

// ---- circle ---------------------------------------------------------------------------
AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : center_(center), radius_(radius), normal_(normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal()) {}

DV_DEFINE_SETTER(AcDbCircle, setCenter, center_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbCircle, setThickness, thickness_, double)

Acad::ErrorStatus AcDbCircle::setRadius(double r) {
  if (!(r > 0.0)) return Acad::eInvalidInput;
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
Acad::ErrorStatus AcDbCircle::getEndParam(double& p) const {
  p = kGeTwoPi;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getStartPoint(AcGePoint3d& p) const { return getPointAtParam(0.0, p); }
Acad::ErrorStatus AcDbCircle::getEndPoint(AcGePoint3d& p) const { return getPointAtParam(0.0, p); }

Acad::ErrorStatus AcDbCircle::getPointAtParam(double param, AcGePoint3d& p) const {
  if (param < -1e-12 || param > kGeTwoPi + 1e-12) return Acad::eInvalidInput;
  const dv::Ocs ocs(normal_);
  p = center_ + (ocs.x * std::cos(param) + ocs.y * std::sin(param)) * radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  const dv::Ocs ocs(normal_);
  const AcGeVector3d v = p - center_;
  const double x = v.dotProduct(ocs.x), y = v.dotProduct(ocs.y), z = v.dotProduct(ocs.z);
  if (std::fabs(z) > tol() || std::fabs(std::hypot(x, y) - radius_) > tol()) return Acad::eInvalidInput;
  param = dv::normalizeAngle(std::atan2(y, x));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getDistAtParam(double param, double& dist) const {
  if (param < -1e-12 || param > kGeTwoPi + 1e-12) return Acad::eInvalidInput;
  dist = radius_ * std::clamp(param, 0.0, kGeTwoPi);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getParamAtDist(double dist, double& param) const {
  if (dist < -tol() || dist > circumference() + tol()) return Acad::eInvalidInput;
  param = std::clamp(dist / radius_, 0.0, kGeTwoPi);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getFirstDeriv(double param, AcGeVector3d& d) const {
  const dv::Ocs ocs(normal_);
  d = (ocs.x * -std::sin(param) + ocs.y * std::cos(param)) * radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getSecondDeriv(double param, AcGeVector3d& d) const {
  const dv::Ocs ocs(normal_);
  d = (ocs.x * std::cos(param) + ocs.y * std::sin(param)) * -radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool) const {
  const dv::Ocs ocs(normal_);
  const AcGeVector3d v = given - center_;
  const double x = v.dotProduct(ocs.x), y = v.dotProduct(ocs.y);
  const double a = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
  onCurve = center_ + (ocs.x * std::cos(a) + ocs.y * std::sin(a)) * radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getArea(double& area) const {
  area = kGePi * radius_ * radius_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::subTransformBy(const AcGeMatrix3d& m) {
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

Acad::ErrorStatus AcDbCircle::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbCurve::dwgOutFields(filer);
  filer->writePoint3d(center_);
  filer->writeDouble(radius_);
  filer->writeVector3d(normal_);
  filer->writeDouble(thickness_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbCircle::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dwgInFields(filer); es != Acad::eOk) return es;
  filer->readPoint3d(&center_);
  filer->readDouble(&radius_);
  filer->readVector3d(&normal_);
  filer->readDouble(&thickness_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbCircle::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbCurve::dxfOutFields(filer);
  auto* self = const_cast<AcDbCircle*>(this);
  writeCircleDxf(filer, {self->center_, self->radius_, self->normal_, self->thickness_});
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbCircle::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer); es != Acad::eOk) return es;
  return readCircleDxf(filer, {center_, radius_, normal_, thickness_});
}

// ---- arc ---------------------------------------------------------------------------------
AcDbArc::AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
    : center_(center),
      radius_(radius),
      startAngle_(dv::normalizeAngle(startAngle)),
      endAngle_(dv::normalizeAngle(endAngle)) {}

AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
                 double endAngle)
    : AcDbArc(center, radius, startAngle, endAngle) {
  normal_ = normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal();
}

DV_DEFINE_SETTER(AcDbArc, setCenter, center_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbArc, setThickness, thickness_, double)

Acad::ErrorStatus AcDbArc::setRadius(double r) {
  if (!(r > 0.0)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  radius_ = r;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setStartAngle(double a) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  startAngle_ = dv::normalizeAngle(a);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setEndAngle(double a) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  endAngle_ = dv::normalizeAngle(a);
  return Acad::eOk;
}

DV_DEFINE_NORMAL_SETTER(AcDbArc)

double AcDbArc::sweep() const {
  double s = endAngle_ - startAngle_;
  if (s <= 0.0) s += kGeTwoPi;
  return s;
}

AcGePoint3d AcDbArc::pointAt(double angle) const {
  const dv::Ocs ocs(normal_);
  return center_ + (ocs.x * std::cos(angle) + ocs.y * std::sin(angle)) * radius_;
}

Acad::ErrorStatus AcDbArc::getStartParam(double& p) const {
  p = startAngle_;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getEndParam(double& p) const {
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
  const double angTol = 1e-12 + tol() / radius_;
  if (param < startAngle_ - angTol || param > startAngle_ + sweep() + angTol) return Acad::eInvalidInput;
  p = pointAt(param);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  const dv::Ocs ocs(normal_);
  const AcGeVector3d v = p - center_;
  const double x = v.dotProduct(ocs.x), y = v.dotProduct(ocs.y), z = v.dotProduct(ocs.z);
  if (std::fabs(z) > tol() || std::fabs(std::hypot(x, y) - radius_) > tol()) return Acad::eInvalidInput;
  const double angTol = tol() / radius_;
  double rel = dv::normalizeAngle(std::atan2(y, x) - startAngle_);
  if (rel > kGeTwoPi - angTol) rel = 0.0;  // just before the start
  if (rel > sweep() + angTol) return Acad::eInvalidInput;
  param = startAngle_ + std::min(rel, sweep());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getDistAtParam(double param, double& dist) const {
  const double angTol = 1e-12 + tol() / radius_;
  if (param < startAngle_ - angTol || param > startAngle_ + sweep() + angTol) return Acad::eInvalidInput;
  dist = radius_ * std::clamp(param - startAngle_, 0.0, sweep());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getParamAtDist(double dist, double& param) const {
  const double len = radius_ * sweep();
  if (dist < -tol() || dist > len + tol()) return Acad::eInvalidInput;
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
  const double a = (x == 0.0 && y == 0.0) ? startAngle_ : std::atan2(y, x);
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
  area = 0.5 * radius_ * radius_ * (s - std::sin(s));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::subTransformBy(const AcGeMatrix3d& m) {
  if (!m.isUniScaledOrtho()) return Acad::eNotApplicable;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  AcGePoint3d s = pointAt(startAngle_), e = pointAt(endAngle_);
  s.transformBy(m);
  e.transformBy(m);
  center_.transformBy(m);
  radius_ *= m.scale();
  thickness_ *= m.scale();
  normal_ = transformedNormal(m, normal_);
  if (det3(m) < 0) std::swap(s, e);  // a mirror reverses the sense of travel
  const dv::Ocs ocs(normal_);
  const double sw = sweep();
  startAngle_ = dv::normalizeAngle(std::atan2((s - center_).dotProduct(ocs.y), (s - center_).dotProduct(ocs.x)));
  endAngle_ = dv::normalizeAngle(startAngle_ + sw);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::subGetGeomExtents(AcDbExtents& ext) const {
  ext = AcDbExtents();
  const dv::Ocs ocs(normal_);
  dv::geo::addArcExtents(ext, AcGeCircArc3d(center_, ocs.z, ocs.x, radius_, startAngle_, startAngle_ + sweep()));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbCurve::dwgOutFields(filer);
  filer->writePoint3d(center_);
  filer->writeDouble(radius_);
  filer->writeDouble(startAngle_);
  filer->writeDouble(endAngle_);
  filer->writeVector3d(normal_);
  filer->writeDouble(thickness_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbArc::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dwgInFields(filer); es != Acad::eOk) return es;
  filer->readPoint3d(&center_);
  filer->readDouble(&radius_);
  filer->readDouble(&startAngle_);
  filer->readDouble(&endAngle_);
  filer->readVector3d(&normal_);
  filer->readDouble(&thickness_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbArc::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbCurve::dxfOutFields(filer);
  auto* self = const_cast<AcDbArc*>(this);
  writeCircleDxf(filer, {self->center_, self->radius_, self->normal_, self->thickness_});
  filer->writeItem(100, L"AcDbArc");
  filer->writeItem(50, dv::dxfAngleOut(filer, startAngle_));
  filer->writeItem(51, dv::dxfAngleOut(filer, endAngle_));
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbArc::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer); es != Acad::eOk) return es;
  if (readCircleDxf(filer, {center_, radius_, normal_, thickness_}) != Acad::eOk) return filer->filerStatus();
  if (dv::expectSubclass(filer, L"AcDbArc") != Acad::eOk) return filer->filerStatus();
  double s = dv::dxfAngleOut(filer, startAngle_), e = dv::dxfAngleOut(filer, endAngle_);
  dv::readDxfSection(filer, [&](const DxfItem& it) {
    switch (it.code) {
      case 50: return it.getReal(s);
      case 51: return it.getReal(e);
      default: return true;
    }
  });
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  startAngle_ = dv::normalizeAngle(dv::dxfAngleIn(filer, s));
  endAngle_ = dv::normalizeAngle(dv::dxfAngleIn(filer, e));
  return Acad::eOk;
}

// ---- point -------------------------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbPoint, setPosition, position_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbPoint, setThickness, thickness_, double)
DV_DEFINE_SETTER(AcDbPoint, setEcsRotation, rotation_, double)

DV_DEFINE_NORMAL_SETTER(AcDbPoint)

Acad::ErrorStatus AcDbPoint::subTransformBy(const AcGeMatrix3d& m) {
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

Acad::ErrorStatus AcDbPoint::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbEntity::dwgOutFields(filer);
  filer->writePoint3d(position_);
  filer->writeDouble(thickness_);
  filer->writeVector3d(normal_);
  filer->writeDouble(rotation_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPoint::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk) return es;
  filer->readPoint3d(&position_);
  filer->readDouble(&thickness_);
  filer->readVector3d(&normal_);
  filer->readDouble(&rotation_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPoint::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbEntity::dxfOutFields(filer);
  filer->writeItem(100, L"AcDbPoint");
  filer->writeItem(10, position_);
  if (thickness_ != 0.0) filer->writeItem(39, thickness_);
  writeNormal(filer, 210, normal_, false);
  if (rotation_ != 0.0) filer->writeItem(50, dv::dxfAngleOut(filer, rotation_));
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPoint::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbPoint") != Acad::eOk) return filer->filerStatus();
  AcGePoint3d p = position_;
  AcGeVector3d n = AcGeVector3d::kZAxis;
  double t = 0.0, r = 0.0;
  dv::readDxfSection(filer, [&](const DxfItem& it) {
    switch (it.code) {
      case 10: return it.getPoint(p);
      case 39: return it.getReal(t);
      case 210: return readNormal(it, n);
      case 50: return it.getReal(r);
      default: return true;
    }
  });
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  position_ = p;
  thickness_ = t;
  normal_ = n;
  rotation_ = dv::dxfAngleIn(filer, r);
  return Acad::eOk;
}

// ---- ray and construction line ----------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbRay, setBasePoint, base_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbXline, setBasePoint, base_, const AcGePoint3d&)

Acad::ErrorStatus AcDbRay::setUnitDir(const AcGeVector3d& v) {
  if (v.isZeroLength()) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  dir_ = v.normal();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbXline::setUnitDir(const AcGeVector3d& v) {
  if (v.isZeroLength()) return Acad::eInvalidInput;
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
  if (param < -tol()) return Acad::eInvalidInput;
  p = base_ + dir_ * std::max(param, 0.0);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRay::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  const double t = (p - base_).dotProduct(dir_);
  if (t < -tol() || p.distanceTo(base_ + dir_ * t) > tol()) return Acad::eInvalidInput;
  param = std::max(t, 0.0);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbRay::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend) const {
  double t = (given - base_).dotProduct(dir_);
  if (!extend) t = std::max(t, 0.0);
  onCurve = base_ + dir_ * t;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbXline::getPointAtParam(double param, AcGePoint3d& p) const {
  p = base_ + dir_ * param;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbXline::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  const double t = (p - base_).dotProduct(dir_);
  if (p.distanceTo(base_ + dir_ * t) > tol()) return Acad::eInvalidInput;
  param = t;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbXline::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool) const {
  onCurve = base_ + dir_ * (given - base_).dotProduct(dir_);
  return Acad::eOk;
}

namespace {
Acad::ErrorStatus transformBaseDir(const AcGeMatrix3d& m, AcGePoint3d& base, AcGeVector3d& dir) {
  AcGeVector3d d = dir;
  d.transformBy(m);
  if (d.isZeroLength()) return Acad::eInvalidInput;
  base.transformBy(m);
  dir = d.normal();
  return Acad::eOk;
}

void writeBaseDir(AcDbDxfFiler* f, const ACHAR* marker, const AcGePoint3d& base, const AcGeVector3d& dir) {
  f->writeItem(100, marker);
  f->writeItem(10, base);
  f->writeItem(11, dir);
}

Acad::ErrorStatus readBaseDir(AcDbDxfFiler* f, const ACHAR* marker, AcGePoint3d& base, AcGeVector3d& dir) {
  if (dv::expectSubclass(f, marker) != Acad::eOk) return f->filerStatus();
  AcGePoint3d b = base;
  AcGeVector3d d = dir;
  dv::readDxfSection(f, [&](const DxfItem& it) {
    switch (it.code) {
      case 10: return it.getPoint(b);
      case 11: return it.getVector(d) && !d.isZeroLength();
      default: return true;
    }
  });
  if (f->filerStatus() != Acad::eOk) return f->filerStatus();
  base = b;
  dir = d.normal();
  return Acad::eOk;
}
}  // namespace

Acad::ErrorStatus AcDbRay::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  return transformBaseDir(m, base_, dir_);
}
Acad::ErrorStatus AcDbXline::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  return transformBaseDir(m, base_, dir_);
}

Acad::ErrorStatus AcDbRay::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbCurve::dwgOutFields(filer);
  filer->writePoint3d(base_);
  filer->writeVector3d(dir_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbRay::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dwgInFields(filer); es != Acad::eOk) return es;
  filer->readPoint3d(&base_);
  filer->readVector3d(&dir_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbRay::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbCurve::dxfOutFields(filer);
  writeBaseDir(filer, L"AcDbRay", base_, dir_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbRay::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer); es != Acad::eOk) return es;
  return readBaseDir(filer, L"AcDbRay", base_, dir_);
}

Acad::ErrorStatus AcDbXline::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbCurve::dwgOutFields(filer);
  filer->writePoint3d(base_);
  filer->writeVector3d(dir_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbXline::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dwgInFields(filer); es != Acad::eOk) return es;
  filer->readPoint3d(&base_);
  filer->readVector3d(&dir_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbXline::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbCurve::dxfOutFields(filer);
  writeBaseDir(filer, L"AcDbXline", base_, dir_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbXline::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer); es != Acad::eOk) return es;
  return readBaseDir(filer, L"AcDbXline", base_, dir_);
}

// ---- face ------------------------------------------------------------------------------------------
AcDbFace::AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                   bool e0, bool e1, bool e2, bool e3)
    : pts_{p0, p1, p2, p3}, flags_((e0 ? 0 : 1) | (e1 ? 0 : 2) | (e2 ? 0 : 4) | (e3 ? 0 : 8)) {}

AcDbFace::AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, bool e0, bool e1, bool e2,
                   bool e3)
    : AcDbFace(p0, p1, p2, p2, e0, e1, e2, e3) {}

Acad::ErrorStatus AcDbFace::getVertexAt(Adesk::UInt16 i, AcGePoint3d& p) const {
  if (i > 3) return Acad::eInvalidIndex;
  p = pts_[i];
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::setVertexAt(Adesk::UInt16 i, const AcGePoint3d& p) {
  if (i > 3) return Acad::eInvalidIndex;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  pts_[i] = p;
  return Acad::eOk;
}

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
  for (AcGePoint3d& p : pts_) p.transformBy(m);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::subGetGeomExtents(AcDbExtents& ext) const {
  ext = AcDbExtents();
  for (const AcGePoint3d& p : pts_) ext.addPoint(p);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbEntity::dwgOutFields(filer);
  for (const AcGePoint3d& p : pts_) filer->writePoint3d(p);
  filer->writeInt16(static_cast<Adesk::Int16>(flags_));
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbFace::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk) return es;
  for (AcGePoint3d& p : pts_) filer->readPoint3d(&p);
  Adesk::Int16 f = 0;
  filer->readInt16(&f);
  flags_ = f & 0xF;
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbFace::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbEntity::dxfOutFields(filer);
  filer->writeItem(100, L"AcDbFace");
  for (int i = 0; i < 4; ++i) filer->writeItem(10 + i, pts_[i]);
  filer->writeItem(70, Adesk::Int32(flags_));
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbFace::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbFace") != Acad::eOk) return filer->filerStatus();
  AcGePoint3d p[4] = {pts_[0], pts_[1], pts_[2], pts_[3]};
  int flags = 0;
  bool has4 = false;
  dv::readDxfSection(filer, [&](const DxfItem& it) {
    if (it.code >= 10 && it.code <= 13) {
      if (it.code == 13) has4 = true;
      return it.getPoint(p[it.code - 10]);
    }
    if (it.code == 70) return it.getInt(flags);
    return true;
  });
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (!has4) p[3] = p[2];
  for (int i = 0; i < 4; ++i) pts_[i] = p[i];
  flags_ = flags & 0xF;
  return Acad::eOk;
}

// ---- block and sequence markers ---------------------------------------------------------------------
Acad::ErrorStatus AcDbBlockBegin::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbEntity::dxfOutFields(filer);
  filer->writeItem(100, L"AcDbBlockBegin");
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbBlockBegin::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbBlockBegin") != Acad::eOk) return filer->filerStatus();
  return dv::readDxfSection(filer, [](const DxfItem&) { return true; });
}
Acad::ErrorStatus AcDbBlockEnd::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbEntity::dxfOutFields(filer);
  filer->writeItem(100, L"AcDbBlockEnd");
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbBlockEnd::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbBlockEnd") != Acad::eOk) return filer->filerStatus();
  return dv::readDxfSection(filer, [](const DxfItem&) { return true; });
}
