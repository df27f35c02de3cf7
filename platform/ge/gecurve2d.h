#pragma once
// The 2D entity and curve bases.
//
// Every curve is a map from a parameter to a point (evalPoint) over the
// interval getInterval() gives. Line segments run 0..1 from start to end;
// lines and rays run over point + t * vector; arcs run by angle (see
// gelinear2d.h and gearc2d.h).
//
// Point queries share one rule: closestPointTo is the nearest point of the
// curve within its bounds; isOn holds when that point lies within
// tol.equalPoint() of the given point; distanceTo is the distance to it.
// paramOf of a point off the curve is the parameter of its projection onto
// the curve's carrier (infinite line or full circle), see each class.
//
// Offsets: getTrimmedOffset appends new curves to offsetCurves as
// AcGeCurve2d* stored in void*; the caller owns them and deletes each with
// `delete static_cast<AcGeCurve2d*>(p)`. A positive distance goes to the left
// of the direction of travel. A curve that has no offset at that distance
// (an arc whose radius would reach zero or below, a zero-length segment)
// appends nothing.

#include "ge/geentity.h"
#include "ge/gevec.h"

class AcGeCurve2d;

class AcGeEntity2d {
 public:
  virtual ~AcGeEntity2d() = default;

  virtual AcGe::EntityId type() const = 0;
  virtual bool isKindOf(AcGe::EntityId id) const { return id == AcGe::kEntity2d; }
  // A new copy of the same class; the caller deletes it.
  virtual AcGeEntity2d* copy() const = 0;

  // Applies a transform of the plane. Arcs take similarity transforms
  // (rotation, translation, uniform scale, mirroring); a mirror reverses an
  // arc's orientation. Under a non-uniform scale an arc keeps its shape with
  // the radius scaled as its reference direction is.
  virtual AcGeEntity2d& transformBy(const AcGeMatrix2d& m) = 0;
  AcGeEntity2d& translateBy(const AcGeVector2d& v) { return transformBy(AcGeMatrix2d::translation(v)); }
  AcGeEntity2d& rotateBy(double angle, const AcGePoint2d& wrtPoint = AcGePoint2d::kOrigin) {
    return transformBy(AcGeMatrix2d::rotation(angle, wrtPoint));
  }
  AcGeEntity2d& scaleBy(double factor, const AcGePoint2d& wrtPoint = AcGePoint2d::kOrigin) {
    return transformBy(AcGeMatrix2d::scaling(factor, wrtPoint));
  }

  virtual bool isOn(const AcGePoint2d& pt, const AcGeTol& tol = AcGeContext::gTol) const = 0;

 protected:
  AcGeEntity2d() = default;
  AcGeEntity2d(const AcGeEntity2d&) = default;
  AcGeEntity2d& operator=(const AcGeEntity2d&) = default;
};

// A point of a curve with its parameter, as getClosestPointTo fills it.
// The curve pointer is not owned and must outlive this object's use of it.
class AcGePointOnCurve2d {
 public:
  AcGePointOnCurve2d() = default;
  AcGePoint2d point() const { return point_; }
  double parameter() const { return param_; }
  const AcGeCurve2d* curve() const { return curve_; }
  void set(const AcGeCurve2d* curve, double param, const AcGePoint2d& point) {
    curve_ = curve;
    param_ = param;
    point_ = point;
  }

 private:
  const AcGeCurve2d* curve_ = nullptr;
  double param_ = 0.0;
  AcGePoint2d point_;
};

class AcGeCurve2d : public AcGeEntity2d {
 public:
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kCurve2d || AcGeEntity2d::isKindOf(id); }

  bool isOn(const AcGePoint2d& pt, const AcGeTol& tol = AcGeContext::gTol) const override;
  // As isOn, also giving the parameter of the nearest point of the curve.
  bool isOn(const AcGePoint2d& pt, double& param, const AcGeTol& tol = AcGeContext::gTol) const;

  virtual AcGePoint2d evalPoint(double param) const = 0;
  virtual double paramOf(const AcGePoint2d& pt, const AcGeTol& tol = AcGeContext::gTol) const = 0;
  virtual void getInterval(AcGeInterval& interval) const = 0;
  // False (point untouched) for an end the curve does not have.
  virtual bool hasStartPoint(AcGePoint2d& pt) const = 0;
  virtual bool hasEndPoint(AcGePoint2d& pt) const = 0;
  virtual bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const = 0;
  // Length along the curve between two parameters (never negative).
  virtual double length(double fromParam, double toParam, const AcGeTol& tol = AcGeContext::gTol) const = 0;

  AcGePoint2d closestPointTo(const AcGePoint2d& pt, const AcGeTol& tol = AcGeContext::gTol) const;
  void getClosestPointTo(const AcGePoint2d& pt, AcGePointOnCurve2d& result,
                         const AcGeTol& tol = AcGeContext::gTol) const;
  double distanceTo(const AcGePoint2d& pt, const AcGeTol& tol = AcGeContext::gTol) const;
  // Shortest distance between two curves of this kernel (lines, segments,
  // rays, arcs); 0 when they meet.
  double distanceTo(const AcGeCurve2d& other, const AcGeTol& tol = AcGeContext::gTol) const;

  virtual void getTrimmedOffset(double distance, AcGeVoidPointerArray& offsetCurves,
                                AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                                const AcGeTol& tol = AcGeContext::gTol) const = 0;

 protected:
  AcGeCurve2d() = default;
  // The parameter of the point of the curve (within its bounds) nearest pt.
  virtual double closestParamTo(const AcGePoint2d& pt) const = 0;
};
