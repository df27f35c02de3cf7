#pragma once
// Circular arcs of the plane.
//
// An arc is a centre, a radius, a unit reference vector, a start and an end
// angle and an orientation. Angles, and the arc's parameter, are measured
// from the reference vector in the arc's own direction: counter-clockwise,
// or clockwise when isClockWise(). The point at parameter a is
// centre + radius * (refVec turned by a, clockwise for a clockwise arc).
// startAng <= endAng always, and endAng - startAng (the sweep) is at most
// 2pi. startPoint() is at startAng and the arc runs from there to endPoint().
//
// Construction:
// - full circle (centre, radius): refVec +X, angles 0..2pi, counter-clockwise;
//   so a full circle starts at angle 0 and runs counter-clockwise;
// - (centre, radius, startAng, endAng, refVec, isClockWise): as given; an
//   end angle below the start is raised by 2pi until it is not, a sweep
//   above 2pi is cut to 2pi, a zero refVec means +X;
// - through three points p1, p2, p3: the arc from p1 through p2 to p3, with
//   refVec from the centre to p1, startAng 0 and endAng the included angle;
//   isClockWise() is true when the three points turn clockwise. Three points
//   on one line (within tol.equalPoint() of it, or two of them equal) have no
//   arc: the result is the invalid arc, radius 0 at p1 with angles 0..0.
//   Callers test radius() == 0. No query of an invalid or zero-radius arc
//   fails or gives NaN: it behaves as the single point at its centre.
// - a negative or non-finite radius is stored as 0 (invalid).
//
// paramOf(pt) of a point off the arc's bounds is the angle of its direction
// from the centre, taken on the side of the nearer end: just past endAng, or
// just before startAng (negative relative to it). On a full circle a point
// at the start has parameter startAng, never startAng + 2pi.
//
// isInside(pt) means strictly inside the full circle: nearer the centre than
// radius - tol.equalPoint(). Points on the circle are not inside.
//
// intersectWith gives 0, 1 or 2 points that lie on both operands within
// tol.equalPoint(), each reported once (a tangent touch is one point), in
// order of this arc's parameter. Two arcs on one circle (coincident) give no
// points: their common part is not a finite set.
//
// getTrimmedOffset: a positive distance goes to the left of travel, so a
// counter-clockwise arc shrinks (radius - distance) and a clockwise one grows
// (radius + distance). The offset keeps centre, refVec, angles and
// orientation. A radius that would reach tol.equalPoint() or below gives no
// curve.

#include "ge/gecurve2d.h"

class AcGeLinearEnt2d;

class AcGeCircArc2d : public AcGeCurve2d {
 public:
  // The unit circle about the origin.
  AcGeCircArc2d() = default;
  AcGeCircArc2d(const AcGePoint2d& center, double radius) { set(center, radius); }
  AcGeCircArc2d(const AcGePoint2d& center, double radius, double startAng, double endAng,
                const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false) {
    set(center, radius, startAng, endAng, refVec, isClockWise);
  }
  AcGeCircArc2d(const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& p3) { set(p1, p2, p3); }

  AcGeCircArc2d& set(const AcGePoint2d& center, double radius);
  AcGeCircArc2d& set(const AcGePoint2d& center, double radius, double startAng, double endAng,
                     const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false);
  AcGeCircArc2d& set(const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& p3,
                     const AcGeTol& tol = AcGeContext::gTol);

  AcGePoint2d center() const { return center_; }
  double radius() const { return radius_; }
  AcGeVector2d refVec() const { return refVec_; }
  double startAng() const { return startAng_; }
  double endAng() const { return endAng_; }
  bool isClockWise() const { return clockwise_; }
  AcGePoint2d startPoint() const { return evalPoint(startAng_); }
  AcGePoint2d endPoint() const { return evalPoint(endAng_); }

  AcGeCircArc2d& setCenter(const AcGePoint2d& center);
  AcGeCircArc2d& setRadius(double radius);
  AcGeCircArc2d& setAngles(double startAng, double endAng);
  AcGeCircArc2d& setRefVec(const AcGeVector2d& refVec);

  bool isInside(const AcGePoint2d& pt, const AcGeTol& tol = AcGeContext::gTol) const;

  bool intersectWith(const AcGeLinearEnt2d& line, int& numInt, AcGePoint2d& p1, AcGePoint2d& p2,
                     const AcGeTol& tol = AcGeContext::gTol) const;
  bool intersectWith(const AcGeCircArc2d& arc, int& numInt, AcGePoint2d& p1, AcGePoint2d& p2,
                     const AcGeTol& tol = AcGeContext::gTol) const;

  AcGe::EntityId type() const override { return AcGe::kCircArc2d; }
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kCircArc2d || AcGeCurve2d::isKindOf(id); }
  AcGeEntity2d* copy() const override { return new AcGeCircArc2d(*this); }
  AcGeEntity2d& transformBy(const AcGeMatrix2d& m) override;

  AcGePoint2d evalPoint(double param) const override;
  double paramOf(const AcGePoint2d& pt, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getInterval(AcGeInterval& interval) const override { interval.set(startAng_, endAng_); }
  bool hasStartPoint(AcGePoint2d& pt) const override {
    pt = startPoint();
    return true;
  }
  bool hasEndPoint(AcGePoint2d& pt) const override {
    pt = endPoint();
    return true;
  }
  // The sweep is a whole turn.
  bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override;
  double length(double fromParam, double toParam, const AcGeTol& tol = AcGeContext::gTol) const override {
    return radius_ * std::fabs(toParam - fromParam);
  }
  void getTrimmedOffset(double distance, AcGeVoidPointerArray& offsetCurves,
                        AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                        const AcGeTol& tol = AcGeContext::gTol) const override;

 protected:
  double closestParamTo(const AcGePoint2d& pt) const override;

 private:
  AcGePoint2d center_;
  double radius_ = 1.0;
  AcGeVector2d refVec_{1, 0};
  double startAng_ = 0.0;
  double endAng_ = kGeTwoPi;
  bool clockwise_ = false;
};
