#pragma once
// AcDbSpline and AcDbEllipse: the free-form curves of drawing files.
//
// A spline is a rational or plain B-spline (degree, knots, control points,
// weights), or a spline stored by its fit points only, which is the cubic
// through them (parameterised by chord length) with the stored end tangents
// (a missing tangent leaves that end free: no curvature there). Parameters
// run over [knot[degree], knot[count of control points]], or [0, the fit
// polygon's length] for a fit-point spline. Lengths along either curve are
// integrated numerically (Gauss-Legendre over short pieces).
//
// An ellipse is a centre, a major axis (a vector from the centre), a normal,
// the ratio of the minor to the major axis and a start and end parameter
// (radians; the point at parameter p is centre + cos p major + sin p minor,
// minor = normal x major x ratio). startAngle() and endAngle() are the
// angles of the end points from the major axis, on the same turn as their
// parameters (a whole ellipse runs from 0 to 2pi).
//
// Both explode into short lines along them (a spline 32 a knot span, an
// ellipse 128 a turn): selection tests and other services that see an
// entity by its pieces follow that outline.
//
// DXF: SPLINE (subclass AcDbSpline): 210 normal (left out for +Z), 70 flags
// (1 closed, 2 periodic, 4 rational, 8 planar, 16 linear), 71 degree, 72
// knot, 73 control point and 74 fit point counts, 42 knot, 43 control point
// and 44 fit tolerances, 12 and 13 end tangents (fit splines), then every
// knot 40, weight 41 (rational only), control point 10 and fit point 11.
// ELLIPSE (AcDbEllipse): 10 centre, 11 major axis, 210 normal, 40 ratio, 41
// start and 42 end parameter.

#include <memory>
#include <vector>

#include "db/dbcurve.h"
#include "db/dbfields.h"

namespace dv {
struct CurveLengthTable;
}

class AcDbSpline : public AcDbCurve {
  DV_RX_DECLARE(AcDbSpline)
 public:
  AcDbSpline() = default;
  // A B-spline; weights empty for a plain one.
  AcDbSpline(int degree, bool rational, bool closed, bool periodic, const AcGePoint3dArray& controlPoints,
             const AcGeDoubleArray& knots, const AcGeDoubleArray& weights, double controlPtTol = 0.0,
             double knotTol = 0.0);
  // The cubic through the fit points with the end tangents (zero: free).
  AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent, const AcGeVector3d& endTangent,
             int order = 4, double fitTolerance = 0.0);

  int degree() const { return degree_; }
  bool isRational() const { return !weights_.empty(); }
  int numControlPoints() const { return static_cast<int>(ctrl_.size()); }
  Acad::ErrorStatus getControlPointAt(int index, AcGePoint3d& point) const;
  int numFitPoints() const { return static_cast<int>(fit_.size()); }
  Acad::ErrorStatus getFitPointAt(int index, AcGePoint3d& point) const;
  bool hasFitData() const { return !fit_.empty(); }
  double weightAt(int index) const;
  const std::vector<double>& knots() const { return knots_; }
  AcGeVector3d normal() const { return normal_; }

  bool isClosed() const override;
  bool isPeriodic() const override { return (flags_ & 2) != 0; }
  bool isPlanar() const override { return (flags_ & 8) != 0; }
  Acad::ErrorStatus getStartParam(double& p) const override;
  Acad::ErrorStatus getEndParam(double& p) const override;
  Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getEndPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& p) const override;
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
  Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& d) const override;
  using AcDbCurve::getFirstDeriv;

  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // One polyline along the curve, through the points its explode takes.
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& pieces) const override;

 private:
  // Whether the curve can be evaluated (enough points, knots in order).
  bool valid() const;
  AcGePoint3d eval(double u) const;
  // Parameters where the curve's pieces meet, first to last.
  std::vector<double> breaks() const;
  const dv::CurveLengthTable& lengths() const;
  void changed();  // drops what was derived from the data
  void fitSlopes();

  int flags_ = 8;
  int degree_ = 3;
  std::vector<double> knots_, weights_;
  std::vector<AcGePoint3d> ctrl_, fit_;
  double knotTol_ = 1e-10, ctrlTol_ = 1e-10, fitTol_ = 1e-10;
  AcGeVector3d startTangent_, endTangent_;
  AcGeVector3d normal_{0, 0, 1};
  // Derived: the fit curve's parameters and slopes, the length table.
  std::vector<double> fitParams_;
  std::vector<AcGeVector3d> fitSlopes_;
  mutable std::shared_ptr<const dv::CurveLengthTable> lengths_;
};

class AcDbEllipse : public AcDbCurve {
  DV_RX_DECLARE(AcDbEllipse)
 public:
  AcDbEllipse() = default;
  // Angles from the major axis (radians); a whole ellipse runs 0 to 2pi.
  AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& majorAxis, double radiusRatio,
              double startAngle = 0.0, double endAngle = 6.283185307179586);

  AcGePoint3d center() const { return center_; }
  AcGeVector3d normal() const { return normal_; }
  AcGeVector3d majorAxis() const { return major_; }
  AcGeVector3d minorAxis() const;
  double radiusRatio() const { return ratio_; }
  double startAngle() const { return angleAtParam(startParam_); }
  double endAngle() const { return angleAtParam(endParam_); }
  double angleAtParam(double param) const;
  double paramAtAngle(double angle) const;
  // Refuses a zero axis or normal, a ratio outside (0, 1] (eInvalidInput).
  Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& majorAxis,
                        double radiusRatio, double startAngle = 0.0, double endAngle = 6.283185307179586);

  bool isClosed() const override;
  bool isPlanar() const override { return true; }
  Acad::ErrorStatus getStartParam(double& p) const override;
  Acad::ErrorStatus getEndParam(double& p) const override;
  Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getEndPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& p) const override;
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
  Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& d) const override;
  using AcDbCurve::getFirstDeriv;

  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // One polyline along the curve, through the points its explode takes.
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& pieces) const override;

 private:
  std::vector<AcGePoint3d> outlinePoints() const;
  AcGePoint3d center_;
  AcGeVector3d major_{1, 0, 0};
  AcGeVector3d normal_{0, 0, 1};
  double ratio_ = 1.0;
  double startParam_ = 0.0, endParam_ = 6.283185307179586;
};
