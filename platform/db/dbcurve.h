#pragma once
// AcDbCurve: the services every curve offers. Parameters run from
// getStartParam to getEndParam in the direction of travel; each class says
// what its parameter measures (a line's is the distance from its start, an
// arc's and a circle's the angle about the normal from the OCS X axis, a
// polyline's the segment index plus the fraction along the segment, by
// angle on arcs).
//
// Queries at a point (getParamAtPoint, getDistAtPoint) answer eInvalidInput
// for a point that is not on the curve within the global tolerance; queries
// at a parameter or distance answer eInvalidInput outside the curve.
// getClosestPointTo(p, out, extend) finds the nearest point of the curve
// (of its unbounded extension when extend is true).
//
// Offsets, splits, extension and projection belong to the geometry
// services (dv::geo); until a class provides them they answer
// eNotImplementedYet.

#include "db/dbentity.h"

class AcDbCurve : public AcDbEntity {
  DV_RX_DECLARE(AcDbCurve)
 public:
  virtual bool isClosed() const { return false; }
  virtual bool isPeriodic() const { return false; }
  virtual Acad::ErrorStatus getStartParam(double& param) const { return Acad::eNotImplementedYet; }
  virtual Acad::ErrorStatus getEndParam(double& param) const { return Acad::eNotImplementedYet; }
  virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const { return Acad::eNotImplementedYet; }
  virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const { return Acad::eNotImplementedYet; }
  virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const { return Acad::eNotImplementedYet; }
  virtual Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const {
    return Acad::eNotImplementedYet;
  }
  virtual Acad::ErrorStatus getDistAtParam(double param, double& dist) const { return Acad::eNotImplementedYet; }
  virtual Acad::ErrorStatus getParamAtDist(double dist, double& param) const { return Acad::eNotImplementedYet; }
  Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const;
  Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const;
  virtual Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const {
    return Acad::eNotImplementedYet;
  }
  Acad::ErrorStatus getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const;
  virtual Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& secDeriv) const {
    return Acad::eNotImplementedYet;
  }
  virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                              bool extend = false) const {
    return Acad::eNotImplementedYet;
  }
  // The nearest point seen along direction (projected onto the plane
  // through the curve normal to direction).
  virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, const AcGeVector3d& direction,
                                              AcGePoint3d& pointOnCurve, bool extend = false) const {
    return Acad::eNotImplementedYet;
  }
  virtual Acad::ErrorStatus getOrthoProjectedCurve(const AcGePlane& plane, AcDbCurve*& projCurve) const {
    return Acad::eNotImplementedYet;
  }
  // New curves the caller owns; see docs/platform/geometry.md for the side a positive
  // distance goes to.
  virtual Acad::ErrorStatus getOffsetCurves(double offsetDist, AcDbVoidPtrArray& offsetCurves) const;
  virtual Acad::ErrorStatus getOffsetCurvesGivenPlaneNormal(const AcGeVector3d& normal, double offsetDist,
                                                            AcDbVoidPtrArray& offsetCurves) const;
  virtual Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const {
    return Acad::eNotImplementedYet;
  }
  virtual Acad::ErrorStatus getSplitCurves(const AcGePoint3dArray& points, AcDbVoidPtrArray& curveSegments) const {
    return Acad::eNotImplementedYet;
  }
  virtual Acad::ErrorStatus extend(double newParam) { return Acad::eNotImplementedYet; }
  virtual Acad::ErrorStatus extend(bool extendStart, const AcGePoint3d& toPoint) { return Acad::eNotImplementedYet; }
  // The area the curve encloses (closed curves), or between an arc and its
  // chord; 0 for lines.
  virtual Acad::ErrorStatus getArea(double& area) const { return Acad::eNotImplementedYet; }
  virtual Acad::ErrorStatus reverseCurve() { return Acad::eNotImplementedYet; }

 protected:
  AcDbCurve() = default;
};

namespace dv {
// The object coordinate system of a normal (the arbitrary-axis rule): its
// X and Y axes in world coordinates.
struct Ocs {
  AcGeVector3d x, y, z;
  explicit Ocs(const AcGeVector3d& normal);
  AcGePoint3d toWorld(const AcGePoint3d& p) const;
  AcGePoint3d toOcs(const AcGePoint3d& p) const;
  AcGeVector3d toWorld(const AcGeVector3d& v) const;
};
// Whether v is the world Z axis (within the global tolerance).
bool isWorldZ(const AcGeVector3d& v);
// The tolerance on-curve queries use.
double curveTolerance();
}  // namespace dv
