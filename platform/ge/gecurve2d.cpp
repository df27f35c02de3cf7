#include "ge/gecurve2d.h"

#include "ge/geconvert.h"
#include "ge/getol.h"

bool AcGeCurve2d::isOn(const AcGePoint2d& pt, const AcGeTol& tol) const {
  double param = 0.0;
  return isOn(pt, param, tol);
}

bool AcGeCurve2d::isOn(const AcGePoint2d& pt, double& param, const AcGeTol& tol) const {
  const double t = closestParamTo(pt);
  if (!dv::withinTolerance(evalPoint(t).distanceTo(pt), tol.equalPoint())) return false;
  param = t;
  return true;
}

AcGePoint2d AcGeCurve2d::closestPointTo(const AcGePoint2d& pt, const AcGeTol&) const {
  return evalPoint(closestParamTo(pt));
}

void AcGeCurve2d::getClosestPointTo(const AcGePoint2d& pt, AcGePointOnCurve2d& result, const AcGeTol&) const {
  const double t = closestParamTo(pt);
  result.set(this, t, evalPoint(t));
}

double AcGeCurve2d::distanceTo(const AcGePoint2d& pt, const AcGeTol& tol) const {
  return closestPointTo(pt, tol).distanceTo(pt);
}

double AcGeCurve2d::distanceTo(const AcGeCurve2d& other, const AcGeTol& tol) const {
  using namespace dv::ge;
  const auto* lineA = dynamic_cast<const AcGeLinearEnt2d*>(this);
  const auto* lineB = dynamic_cast<const AcGeLinearEnt2d*>(&other);
  const auto* arcA = dynamic_cast<const AcGeCircArc2d*>(this);
  const auto* arcB = dynamic_cast<const AcGeCircArc2d*>(&other);
  if (lineA && lineB) return distanceLines(toLine2(*lineA), toLine2(*lineB), tol);
  if (arcA && lineB) return distanceArcLine(toArc2(*arcA), toLine2(*lineB), tol);
  if (lineA && arcB) return distanceArcLine(toArc2(*arcB), toLine2(*lineA), tol);
  if (arcA && arcB) return distanceArcs(toArc2(*arcA), toArc2(*arcB), tol);
  return 0.0;
}
