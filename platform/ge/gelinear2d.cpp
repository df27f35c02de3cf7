#include "ge/gelinear2d.h"

#include "ge/geconvert.h"

using namespace dv::ge;

void AcGeLinearEnt2d::getLine(AcGeLine2d& line) const { line.set(point_, vector_); }

bool AcGeLinearEnt2d::isParallelTo(const AcGeLinearEnt2d& other, const AcGeTol& tol) const {
  return vector_.isParallelTo(other.vector_, tol);
}

bool AcGeLinearEnt2d::isPerpendicularTo(const AcGeLinearEnt2d& other, const AcGeTol& tol) const {
  return vector_.isPerpendicularTo(other.vector_, tol);
}

bool AcGeLinearEnt2d::isColinearTo(const AcGeLinearEnt2d& other, const AcGeTol& tol) const {
  if (!isParallelTo(other, tol)) return false;
  const AcGeVector2d u = direction();
  return std::fabs(u.crossProduct(other.point_ - point_)) <= tol.equalPoint();
}

bool AcGeLinearEnt2d::intersectWith(const AcGeLinearEnt2d& other, AcGePoint2d& pt, const AcGeTol& tol) const {
  return intersectLines(toLine2(*this), toLine2(other), pt, tol);
}

double AcGeLinearEnt2d::paramOf(const AcGePoint2d& pt, const AcGeTol&) const { return lineParamOf(toLine2(*this), pt); }

double AcGeLinearEnt2d::closestParamTo(const AcGePoint2d& pt) const { return lineClosestParam(toLine2(*this), pt); }

void AcGeLinearEnt2d::getInterval(AcGeInterval& interval) const {
  if (boundedBelow() && boundedAbove())
    interval.set(0.0, 1.0);
  else if (boundedBelow())
    interval.set(true, 0.0);
  else if (boundedAbove())
    interval.set(false, 1.0);
  else
    interval.set();
}

bool AcGeLinearEnt2d::hasStartPoint(AcGePoint2d& pt) const {
  if (!boundedBelow()) return false;
  pt = point_;
  return true;
}

bool AcGeLinearEnt2d::hasEndPoint(AcGePoint2d& pt) const {
  if (!boundedAbove()) return false;
  pt = point_ + vector_;
  return true;
}

double AcGeLinearEnt2d::length(double fromParam, double toParam, const AcGeTol&) const {
  return std::fabs(toParam - fromParam) * vector_.length();
}

AcGeEntity2d& AcGeLinearEnt2d::transformBy(const AcGeMatrix2d& m) {
  point_.transformBy(m);
  vector_.transformBy(m);
  return *this;
}

void AcGeLinearEnt2d::getTrimmedOffset(double distance, AcGeVoidPointerArray& offsetCurves, AcGe::OffsetCrvExtType,
                                       const AcGeTol& tol) const {
  if (vector_.length() <= tol.equalPoint()) return;
  auto* curve = static_cast<AcGeLinearEnt2d*>(copy());
  curve->point_ += direction().perpVector() * distance;
  offsetCurves.append(static_cast<AcGeCurve2d*>(curve));
}

AcGeLine2d& AcGeLine2d::set(const AcGePoint2d& p, const AcGeVector2d& v) {
  point_ = p;
  vector_ = v;
  return *this;
}

AcGeLine2d& AcGeLine2d::set(const AcGePoint2d& p1, const AcGePoint2d& p2) { return set(p1, p2 - p1); }

AcGeLineSeg2d& AcGeLineSeg2d::set(const AcGePoint2d& p1, const AcGePoint2d& p2) {
  point_ = p1;
  vector_ = p2 - p1;
  return *this;
}

AcGeRay2d& AcGeRay2d::set(const AcGePoint2d& p, const AcGeVector2d& v) {
  point_ = p;
  vector_ = v;
  return *this;
}

AcGeRay2d& AcGeRay2d::set(const AcGePoint2d& p1, const AcGePoint2d& p2) { return set(p1, p2 - p1); }
