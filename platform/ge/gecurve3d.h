#pragma once
// The 3D entity and curve bases: the same services as the 2D ones (see
// gecurve2d.h for the point-query rules), for curves in space.
//
// Offsets: getTrimmedOffset takes the normal of the plane the offset is made
// in. A positive distance goes to the left of the direction of travel seen
// from the tip of that normal (planeNormal x tangent). The new curves are
// AcGeCurve3d* stored in void*; the caller owns them and deletes each with
// `delete static_cast<AcGeCurve3d*>(p)`. A curve that does not lie in a plane
// of that normal, or has no offset at that distance, appends nothing.

#include "ge/geentity.h"
#include "ge/gevec.h"

class AcGeCurve3d;

class AcGeEntity3d {
 public:
  virtual ~AcGeEntity3d() = default;

  virtual AcGe::EntityId type() const = 0;
  virtual bool isKindOf(AcGe::EntityId id) const { return id == AcGe::kEntity3d; }
  // A new copy of the same class; the caller deletes it.
  virtual AcGeEntity3d* copy() const = 0;

  // Applies a transform of space; arcs take similarity transforms (see
  // AcGeEntity2d::transformBy).
  virtual AcGeEntity3d& transformBy(const AcGeMatrix3d& m) = 0;
  AcGeEntity3d& translateBy(const AcGeVector3d& v) { return transformBy(AcGeMatrix3d::translation(v)); }
  AcGeEntity3d& rotateBy(double angle, const AcGeVector3d& axis,
                         const AcGePoint3d& wrtPoint = AcGePoint3d::kOrigin) {
    return transformBy(AcGeMatrix3d::rotation(angle, axis, wrtPoint));
  }
  AcGeEntity3d& scaleBy(double factor, const AcGePoint3d& wrtPoint = AcGePoint3d::kOrigin) {
    return transformBy(AcGeMatrix3d::scaling(factor, wrtPoint));
  }

  virtual bool isOn(const AcGePoint3d& pt, const AcGeTol& tol = AcGeContext::gTol) const = 0;

 protected:
  AcGeEntity3d() = default;
  AcGeEntity3d(const AcGeEntity3d&) = default;
  AcGeEntity3d& operator=(const AcGeEntity3d&) = default;
};

// A point of a curve with its parameter, as getClosestPointTo fills it.
// The curve pointer is not owned.
class AcGePointOnCurve3d {
 public:
  AcGePointOnCurve3d() = default;
  AcGePoint3d point() const { return point_; }
  double parameter() const { return param_; }
  const AcGeCurve3d* curve() const { return curve_; }
  void set(const AcGeCurve3d* curve, double param, const AcGePoint3d& point) {
    curve_ = curve;
    param_ = param;
    point_ = point;
  }

 private:
  const AcGeCurve3d* curve_ = nullptr;
  double param_ = 0.0;
  AcGePoint3d point_;
};

class AcGeCurve3d : public AcGeEntity3d {
 public:
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kCurve3d || AcGeEntity3d::isKindOf(id); }

  bool isOn(const AcGePoint3d& pt, const AcGeTol& tol = AcGeContext::gTol) const override;
  bool isOn(const AcGePoint3d& pt, double& param, const AcGeTol& tol = AcGeContext::gTol) const;

  virtual AcGePoint3d evalPoint(double param) const = 0;
  virtual double paramOf(const AcGePoint3d& pt, const AcGeTol& tol = AcGeContext::gTol) const = 0;
  virtual void getInterval(AcGeInterval& interval) const = 0;
  virtual bool hasStartPoint(AcGePoint3d& pt) const = 0;
  virtual bool hasEndPoint(AcGePoint3d& pt) const = 0;
  virtual bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const = 0;
  virtual double length(double fromParam, double toParam, const AcGeTol& tol = AcGeContext::gTol) const = 0;

  AcGePoint3d closestPointTo(const AcGePoint3d& pt, const AcGeTol& tol = AcGeContext::gTol) const;
  void getClosestPointTo(const AcGePoint3d& pt, AcGePointOnCurve3d& result,
                         const AcGeTol& tol = AcGeContext::gTol) const;
  double distanceTo(const AcGePoint3d& pt, const AcGeTol& tol = AcGeContext::gTol) const;

  virtual void getTrimmedOffset(double distance, const AcGeVector3d& planeNormal, AcGeVoidPointerArray& offsetCurves,
                                AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                                const AcGeTol& tol = AcGeContext::gTol) const = 0;

 protected:
  AcGeCurve3d() = default;
  virtual double closestParamTo(const AcGePoint3d& pt) const = 0;
};
