#include "ge/gecurve3d.h"

#include "ge/getol.h"

bool AcGeCurve3d::isOn(const AcGePoint3d& pt, const AcGeTol& tol) const {
  double param = 0.0;
  return isOn(pt, param, tol);
}

bool AcGeCurve3d::isOn(const AcGePoint3d& pt, double& param, const AcGeTol& tol) const {
  const double t = closestParamTo(pt);
  if (!dv::withinTolerance(evalPoint(t).distanceTo(pt), tol.equalPoint())) return false;
  param = t;
  return true;
}

AcGePoint3d AcGeCurve3d::closestPointTo(const AcGePoint3d& pt, const AcGeTol&) const {
  return evalPoint(closestParamTo(pt));
}

void AcGeCurve3d::getClosestPointTo(const AcGePoint3d& pt, AcGePointOnCurve3d& result, const AcGeTol&) const {
  const double t = closestParamTo(pt);
  result.set(this, t, evalPoint(t));
}

double AcGeCurve3d::distanceTo(const AcGePoint3d& pt, const AcGeTol& tol) const {
  return closestPointTo(pt, tol).distanceTo(pt);
}
