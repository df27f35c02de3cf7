#include "ge/gelinear3d.h"

#include "ge/geconvert.h"
#include "ge/getol.h"

using namespace dv::ge;

namespace {
double closestParam(const AcGeLinearEnt3d& l, const AcGePoint3d& pt) {
  const AcGePoint3d p = l.evalPoint(0.0);
  const AcGeVector3d v = l.evalPoint(1.0) - p;
  const double len2 = v.lengthSqrd();
  if (len2 == 0.0) return 0.0;
  double t = (pt - p).dotProduct(v) / len2;
  if (l.boundedBelow() && t < 0.0) t = 0.0;
  if (l.boundedAbove() && t > 1.0) t = 1.0;
  return t;
}
}  // namespace

void AcGeLinearEnt3d::getLine(AcGeLine3d& line) const { line.set(point_, vector_); }

bool AcGeLinearEnt3d::isParallelTo(const AcGeLinearEnt3d& other, const AcGeTol& tol) const {
  return vector_.isParallelTo(other.vector_, tol);
}

bool AcGeLinearEnt3d::isPerpendicularTo(const AcGeLinearEnt3d& other, const AcGeTol& tol) const {
  return vector_.isPerpendicularTo(other.vector_, tol);
}

bool AcGeLinearEnt3d::isColinearTo(const AcGeLinearEnt3d& other, const AcGeTol& tol) const {
  if (!isParallelTo(other, tol)) return false;
  return direction().crossProduct(other.point_ - point_).length() <= tol.equalPoint();
}

bool AcGeLinearEnt3d::intersectWith(const AcGeLinearEnt3d& other, AcGePoint3d& pt, const AcGeTol& tol) const {
  const bool degThis = vector_.length() <= tol.equalPoint();
  const bool degOther = other.vector_.length() <= tol.equalPoint();
  if (degThis || degOther) {
    const AcGePoint3d p = degThis ? point_ : other.point_;
    if (!dv::withinTolerance((degThis ? other : *this).distanceTo(p), tol.equalPoint())) return false;
    pt = p;
    return true;
  }
  // Work in the plane both lie in (any plane through this one when they are
  // parallel); entities that leave it are skew and do not meet.
  Frame3 f;
  f.o = point_;
  f.x = direction();
  const AcGeVector3d n = vector_.crossProduct(other.vector_);
  f.z = n.isZeroLength() || vector_.isParallelTo(other.vector_, tol) ? f.x.perpVector() : n.normal();
  f.y = f.z.crossProduct(f.x);
  if (!dv::withinTolerance(std::fabs(f.height(other.point_)), tol.equalPoint()) ||
      !dv::withinTolerance(std::fabs(f.height(other.point_ + other.vector_)), tol.equalPoint()))
    return false;
  AcGePoint2d local;
  if (!intersectLines(toLine2(f, *this), toLine2(f, other), local, tol)) return false;
  pt = f.toWorld(local);
  return true;
}

double AcGeLinearEnt3d::paramOf(const AcGePoint3d& pt, const AcGeTol&) const {
  const double len2 = vector_.lengthSqrd();
  return len2 == 0.0 ? 0.0 : (pt - point_).dotProduct(vector_) / len2;
}

double AcGeLinearEnt3d::closestParamTo(const AcGePoint3d& pt) const { return closestParam(*this, pt); }

void AcGeLinearEnt3d::getInterval(AcGeInterval& interval) const {
  if (boundedBelow() && boundedAbove())
    interval.set(0.0, 1.0);
  else if (boundedBelow())
    interval.set(true, 0.0);
  else if (boundedAbove())
    interval.set(false, 1.0);
  else
    interval.set();
}

bool AcGeLinearEnt3d::hasStartPoint(AcGePoint3d& pt) const {
  if (!boundedBelow()) return false;
  pt = point_;
  return true;
}

bool AcGeLinearEnt3d::hasEndPoint(AcGePoint3d& pt) const {
  if (!boundedAbove()) return false;
  pt = point_ + vector_;
  return true;
}

double AcGeLinearEnt3d::length(double fromParam, double toParam, const AcGeTol&) const {
  return std::fabs(toParam - fromParam) * vector_.length();
}

AcGeEntity3d& AcGeLinearEnt3d::transformBy(const AcGeMatrix3d& m) {
  point_.transformBy(m);
  vector_.transformBy(m);
  return *this;
}

void AcGeLinearEnt3d::getTrimmedOffset(double distance, const AcGeVector3d& planeNormal,
                                       AcGeVoidPointerArray& offsetCurves, AcGe::OffsetCrvExtType,
                                       const AcGeTol& tol) const {
  if (vector_.length() <= tol.equalPoint()) return;
  const AcGeVector3d left = planeNormal.normal().crossProduct(direction());
  if (left.length() <= tol.equalVector()) return;
  auto* curve = static_cast<AcGeLinearEnt3d*>(copy());
  curve->point_ += left.normal() * distance;
  offsetCurves.append(static_cast<AcGeCurve3d*>(curve));
}

AcGeLine3d& AcGeLine3d::set(const AcGePoint3d& p, const AcGeVector3d& v) {
  point_ = p;
  vector_ = v;
  return *this;
}

AcGeLine3d& AcGeLine3d::set(const AcGePoint3d& p1, const AcGePoint3d& p2) { return set(p1, p2 - p1); }

AcGeLineSeg3d& AcGeLineSeg3d::set(const AcGePoint3d& p1, const AcGePoint3d& p2) {
  point_ = p1;
  vector_ = p2 - p1;
  return *this;
}

AcGeRay3d& AcGeRay3d::set(const AcGePoint3d& p, const AcGeVector3d& v) {
  point_ = p;
  vector_ = v;
  return *this;
}

AcGeRay3d& AcGeRay3d::set(const AcGePoint3d& p1, const AcGePoint3d& p2) { return set(p1, p2 - p1); }
