#pragma once
// Circular arcs in space.
//
// An arc is a centre, a unit normal, a unit reference vector perpendicular
// to it, a radius and a start and end angle. It always runs
// counter-clockwise about its own normal: the point at parameter a is
// centre + radius * (refVec turned by a about the normal). startAng <= endAng
// and the sweep endAng - startAng is at most 2pi, as in 2D (gearc2d.h).
// An arc that runs clockwise seen from +Z has normal (0, 0, -1).
//
// Construction:
// - full circle (centre, normal, radius): refVec is normal.perpVector()
//   (+X for the normal +Z), angles 0..2pi;
// - (centre, normal, refVec, radius, startAng, endAng): refVec is made
//   perpendicular to the normal; a zero normal means +Z, a refVec along the
//   normal means normal.perpVector();
// - through three points p1, p2, p3: normal (p2 - p1) x (p3 - p2) (so +Z for
//   points turning counter-clockwise in the XY plane and -Z for clockwise),
//   refVec from the centre to p1, startAng 0, endAng the included angle.
//   Collinear or coincident points give the invalid arc: radius 0 at p1,
//   normal +Z, angles 0..0.
//
// Points off the arc's plane: closestPointTo, isOn and distanceTo work in
// space; isInside needs the point in the plane (within tol.equalPoint()).
//
// intersectWith: with a linear entity in the arc's plane, the 2D rule
// (gearc2d.h); a linear entity crossing the plane meets the arc at most at
// its piercing point. Two arcs in one plane (parallel normals of either
// sense) intersect as in 2D; arcs in parallel distinct planes never meet;
// arcs in crossing planes meet only on the planes' common line. Points come
// in order of this arc's parameter.
//
// getTrimmedOffset(distance, planeNormal): with planeNormal along the arc's
// normal a positive distance shrinks the arc (radius - distance): the left
// of an arc running counter-clockwise about its normal is its centre. With
// planeNormal opposite to the normal it grows. A planeNormal not parallel to
// the normal, or a radius that would reach tol.equalPoint() or below, gives
// no curve.

#include "ge/gecurve3d.h"

class AcGeLinearEnt3d;

class AcGeCircArc3d : public AcGeCurve3d {
 public:
  // The unit circle about the origin in the XY plane.
  AcGeCircArc3d() = default;
  AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, double radius) { set(center, normal, radius); }
  AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec, double radius,
                double startAng, double endAng) {
    set(center, normal, refVec, radius, startAng, endAng);
  }
  AcGeCircArc3d(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3) { set(p1, p2, p3); }

  AcGeCircArc3d& set(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
  AcGeCircArc3d& set(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec,
                     double radius, double startAng, double endAng);
  AcGeCircArc3d& set(const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                     const AcGeTol& tol = AcGeContext::gTol);

  AcGePoint3d center() const { return center_; }
  AcGeVector3d normal() const { return normal_; }
  AcGeVector3d refVec() const { return refVec_; }
  double radius() const { return radius_; }
  double startAng() const { return startAng_; }
  double endAng() const { return endAng_; }
  AcGePoint3d startPoint() const { return evalPoint(startAng_); }
  AcGePoint3d endPoint() const { return evalPoint(endAng_); }

  AcGeCircArc3d& setCenter(const AcGePoint3d& center);
  AcGeCircArc3d& setRadius(double radius);
  AcGeCircArc3d& setAngles(double startAng, double endAng);
  // Sets the normal and the reference vector together (made perpendicular).
  AcGeCircArc3d& setAxes(const AcGeVector3d& normal, const AcGeVector3d& refVec);

  bool isInside(const AcGePoint3d& pt, const AcGeTol& tol = AcGeContext::gTol) const;

  bool intersectWith(const AcGeLinearEnt3d& line, int& numInt, AcGePoint3d& p1, AcGePoint3d& p2,
                     const AcGeTol& tol = AcGeContext::gTol) const;
  bool intersectWith(const AcGeCircArc3d& arc, int& numInt, AcGePoint3d& p1, AcGePoint3d& p2,
                     const AcGeTol& tol = AcGeContext::gTol) const;

  AcGe::EntityId type() const override { return AcGe::kCircArc3d; }
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kCircArc3d || AcGeCurve3d::isKindOf(id); }
  AcGeEntity3d* copy() const override { return new AcGeCircArc3d(*this); }
  AcGeEntity3d& transformBy(const AcGeMatrix3d& m) override;

  AcGePoint3d evalPoint(double param) const override;
  double paramOf(const AcGePoint3d& pt, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getInterval(AcGeInterval& interval) const override { interval.set(startAng_, endAng_); }
  bool hasStartPoint(AcGePoint3d& pt) const override {
    pt = startPoint();
    return true;
  }
  bool hasEndPoint(AcGePoint3d& pt) const override {
    pt = endPoint();
    return true;
  }
  bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override;
  double length(double fromParam, double toParam, const AcGeTol& tol = AcGeContext::gTol) const override {
    return radius_ * std::fabs(toParam - fromParam);
  }
  void getTrimmedOffset(double distance, const AcGeVector3d& planeNormal, AcGeVoidPointerArray& offsetCurves,
                        AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                        const AcGeTol& tol = AcGeContext::gTol) const override;

 protected:
  double closestParamTo(const AcGePoint3d& pt) const override;

 private:
  AcGePoint3d center_;
  AcGeVector3d normal_{0, 0, 1};
  AcGeVector3d refVec_{1, 0, 0};
  double radius_ = 1.0;
  double startAng_ = 0.0;
  double endAng_ = kGeTwoPi;
};
