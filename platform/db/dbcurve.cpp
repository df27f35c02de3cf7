#include "db/dbcurve.h"

#include "db/dbgeomsvc.h"

DV_RX_DEFINE_ABSTRACT(AcDbCurve, AcDbEntity)

namespace dv {

Ocs::Ocs(const AcGeVector3d& normal) {
  // Most entities lie in the XY plane: their axes are the world's, exactly
  // what the arbitrary-axis rule below computes for +Z.
  if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) {
    x = AcGeVector3d::kXAxis;
    y = AcGeVector3d::kYAxis;
    z = AcGeVector3d::kZAxis;
    return;
  }
  z = normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal();
  x = z.perpVector();
  y = z.crossProduct(x).normal();
}

AcGePoint3d Ocs::toWorld(const AcGePoint3d& p) const {
  return AcGePoint3d::kOrigin + x * p.x + y * p.y + z * p.z;
}

AcGePoint3d Ocs::toOcs(const AcGePoint3d& p) const {
  const AcGeVector3d v = p.asVector();
  return {v.dotProduct(x), v.dotProduct(y), v.dotProduct(z)};
}

AcGeVector3d Ocs::toWorld(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }

bool isWorldZ(const AcGeVector3d& v) { return v.isEqualTo(AcGeVector3d::kZAxis); }

double curveTolerance() { return AcGeContext::gTol.equalPoint(); }

}  // namespace dv

Acad::ErrorStatus AcDbCurve::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
  double param = 0.0;
  Acad::ErrorStatus es = getParamAtPoint(point, param);
  if (es != Acad::eOk) return es;
  return getDistAtParam(param, dist);
}

Acad::ErrorStatus AcDbCurve::getPointAtDist(double dist, AcGePoint3d& point) const {
  double param = 0.0;
  Acad::ErrorStatus es = getParamAtDist(dist, param);
  if (es != Acad::eOk) return es;
  return getPointAtParam(param, point);
}

Acad::ErrorStatus AcDbCurve::getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const {
  double param = 0.0;
  Acad::ErrorStatus es = getParamAtPoint(point, param);
  if (es != Acad::eOk) return es;
  return getFirstDeriv(param, firstDeriv);
}

Acad::ErrorStatus AcDbCurve::getOffsetCurves(double offsetDist, AcDbVoidPtrArray& offsetCurves) const {
  return dv::geo::offsetCurve(this, offsetDist, nullptr, offsetCurves);
}

Acad::ErrorStatus AcDbCurve::getOffsetCurvesGivenPlaneNormal(const AcGeVector3d& normal, double offsetDist,
                                                             AcDbVoidPtrArray& offsetCurves) const {
  return dv::geo::offsetCurve(this, offsetDist, &normal, offsetCurves);
}
