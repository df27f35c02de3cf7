#pragma once
// Linear entities of the plane: infinite lines, line segments and rays.
//
// All three are point + t * vector. The vector is kept as given (p2 - p1 for
// the forms through two points), so a segment runs over t in [0, 1] from its
// start to its end, a ray over t >= 0 and a line over every t. direction()
// is the unit vector. A segment whose two points are equal is a single
// point: its direction is the zero vector, it is parallel to nothing, and
// it meets a curve only where that point lies on it.
//
// intersectWith between two linear entities gives exactly one point or
// false: parallel entities give false unless they are collinear and share a
// single point (two segments meeting end to end, two opposite rays from one
// point). Bounds are respected within tol.equalPoint().

#include "ge/gecurve2d.h"

class AcGeLine2d;

class AcGeLinearEnt2d : public AcGeCurve2d {
 public:
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kLinearEnt2d || AcGeCurve2d::isKindOf(id); }

  AcGePoint2d pointOnLine() const { return point_; }
  AcGeVector2d direction() const { return vector_.normal(); }
  // The infinite line that carries this entity (same point and vector).
  void getLine(AcGeLine2d& line) const;

  bool isParallelTo(const AcGeLinearEnt2d& other, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isPerpendicularTo(const AcGeLinearEnt2d& other, const AcGeTol& tol = AcGeContext::gTol) const;
  // Parallel and on one infinite line.
  bool isColinearTo(const AcGeLinearEnt2d& other, const AcGeTol& tol = AcGeContext::gTol) const;
  bool intersectWith(const AcGeLinearEnt2d& other, AcGePoint2d& pt, const AcGeTol& tol = AcGeContext::gTol) const;

  AcGePoint2d evalPoint(double param) const override { return point_ + vector_ * param; }
  // The parameter of the foot of pt on the carrying line (0 for a point).
  double paramOf(const AcGePoint2d& pt, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getInterval(AcGeInterval& interval) const override;
  bool hasStartPoint(AcGePoint2d& pt) const override;
  bool hasEndPoint(AcGePoint2d& pt) const override;
  bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override { return false; }
  double length(double fromParam, double toParam, const AcGeTol& tol = AcGeContext::gTol) const override;
  AcGeEntity2d& transformBy(const AcGeMatrix2d& m) override;
  // A parallel copy of the same class, shifted by distance to the left of
  // the direction; a zero-length segment has none.
  void getTrimmedOffset(double distance, AcGeVoidPointerArray& offsetCurves,
                        AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                        const AcGeTol& tol = AcGeContext::gTol) const override;

  // Whether the entity ends at t = 0 and at t = 1.
  virtual bool boundedBelow() const = 0;
  virtual bool boundedAbove() const = 0;

 protected:
  AcGeLinearEnt2d() = default;
  AcGeLinearEnt2d(const AcGePoint2d& p, const AcGeVector2d& v) : point_(p), vector_(v) {}
  double closestParamTo(const AcGePoint2d& pt) const override;

  AcGePoint2d point_;
  AcGeVector2d vector_{1, 0};
};

// An infinite line. The default is the X axis.
class AcGeLine2d : public AcGeLinearEnt2d {
 public:
  AcGeLine2d() = default;
  AcGeLine2d(const AcGePoint2d& p, const AcGeVector2d& v) : AcGeLinearEnt2d(p, v) {}
  AcGeLine2d(const AcGePoint2d& p1, const AcGePoint2d& p2) : AcGeLinearEnt2d(p1, p2 - p1) {}
  AcGeLine2d& set(const AcGePoint2d& p, const AcGeVector2d& v);
  AcGeLine2d& set(const AcGePoint2d& p1, const AcGePoint2d& p2);

  AcGe::EntityId type() const override { return AcGe::kLine2d; }
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kLine2d || AcGeLinearEnt2d::isKindOf(id); }
  AcGeEntity2d* copy() const override { return new AcGeLine2d(*this); }
  bool boundedBelow() const override { return false; }
  bool boundedAbove() const override { return false; }
};

// A bounded segment from startPoint() (t = 0) to endPoint() (t = 1). The
// default runs from the origin to (1, 0).
class AcGeLineSeg2d : public AcGeLinearEnt2d {
 public:
  AcGeLineSeg2d() = default;
  AcGeLineSeg2d(const AcGePoint2d& p1, const AcGePoint2d& p2) : AcGeLinearEnt2d(p1, p2 - p1) {}
  AcGeLineSeg2d& set(const AcGePoint2d& p1, const AcGePoint2d& p2);

  AcGePoint2d startPoint() const { return point_; }
  AcGePoint2d endPoint() const { return point_ + vector_; }
  AcGePoint2d midPoint() const { return point_ + vector_ * 0.5; }
  using AcGeCurve2d::length;
  double length() const { return vector_.length(); }

  AcGe::EntityId type() const override { return AcGe::kLineSeg2d; }
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kLineSeg2d || AcGeLinearEnt2d::isKindOf(id); }
  AcGeEntity2d* copy() const override { return new AcGeLineSeg2d(*this); }
  bool boundedBelow() const override { return true; }
  bool boundedAbove() const override { return true; }
};

// A ray from a start point (t = 0) along a vector, or through a second
// point (t = 1 there). The default is the positive X axis.
class AcGeRay2d : public AcGeLinearEnt2d {
 public:
  AcGeRay2d() = default;
  AcGeRay2d(const AcGePoint2d& p, const AcGeVector2d& v) : AcGeLinearEnt2d(p, v) {}
  AcGeRay2d(const AcGePoint2d& p1, const AcGePoint2d& p2) : AcGeLinearEnt2d(p1, p2 - p1) {}
  AcGeRay2d& set(const AcGePoint2d& p, const AcGeVector2d& v);
  AcGeRay2d& set(const AcGePoint2d& p1, const AcGePoint2d& p2);

  AcGe::EntityId type() const override { return AcGe::kRay2d; }
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kRay2d || AcGeLinearEnt2d::isKindOf(id); }
  AcGeEntity2d* copy() const override { return new AcGeRay2d(*this); }
  bool boundedBelow() const override { return true; }
  bool boundedAbove() const override { return false; }
};
