#pragma once
// Linear entities of space: infinite lines, line segments and rays, with the
// parameters and rules of their 2D counterparts (gelinear2d.h).
//
// intersectWith between two linear entities gives exactly one point or
// false: they must be coplanar (the gap between them at most
// tol.equalPoint()) and not parallel, unless collinear and sharing a single
// point.

#include "ge/gecurve3d.h"

class AcGeLine3d;

class AcGeLinearEnt3d : public AcGeCurve3d {
 public:
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kLinearEnt3d || AcGeCurve3d::isKindOf(id); }

  AcGePoint3d pointOnLine() const { return point_; }
  AcGeVector3d direction() const { return vector_.normal(); }
  void getLine(AcGeLine3d& line) const;

  bool isParallelTo(const AcGeLinearEnt3d& other, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isPerpendicularTo(const AcGeLinearEnt3d& other, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isColinearTo(const AcGeLinearEnt3d& other, const AcGeTol& tol = AcGeContext::gTol) const;
  bool intersectWith(const AcGeLinearEnt3d& other, AcGePoint3d& pt, const AcGeTol& tol = AcGeContext::gTol) const;

  AcGePoint3d evalPoint(double param) const override { return point_ + vector_ * param; }
  double paramOf(const AcGePoint3d& pt, const AcGeTol& tol = AcGeContext::gTol) const override;
  void getInterval(AcGeInterval& interval) const override;
  bool hasStartPoint(AcGePoint3d& pt) const override;
  bool hasEndPoint(AcGePoint3d& pt) const override;
  bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const override { return false; }
  double length(double fromParam, double toParam, const AcGeTol& tol = AcGeContext::gTol) const override;
  AcGeEntity3d& transformBy(const AcGeMatrix3d& m) override;
  // A parallel copy shifted by distance along planeNormal x direction; none
  // when the entity is parallel to planeNormal or has zero length.
  void getTrimmedOffset(double distance, const AcGeVector3d& planeNormal, AcGeVoidPointerArray& offsetCurves,
                        AcGe::OffsetCrvExtType extensionType = AcGe::kFillet,
                        const AcGeTol& tol = AcGeContext::gTol) const override;

  virtual bool boundedBelow() const = 0;
  virtual bool boundedAbove() const = 0;

 protected:
  AcGeLinearEnt3d() = default;
  AcGeLinearEnt3d(const AcGePoint3d& p, const AcGeVector3d& v) : point_(p), vector_(v) {}
  double closestParamTo(const AcGePoint3d& pt) const override;

  AcGePoint3d point_;
  AcGeVector3d vector_{1, 0, 0};
};

class AcGeLine3d : public AcGeLinearEnt3d {
 public:
  AcGeLine3d() = default;
  AcGeLine3d(const AcGePoint3d& p, const AcGeVector3d& v) : AcGeLinearEnt3d(p, v) {}
  AcGeLine3d(const AcGePoint3d& p1, const AcGePoint3d& p2) : AcGeLinearEnt3d(p1, p2 - p1) {}
  AcGeLine3d& set(const AcGePoint3d& p, const AcGeVector3d& v);
  AcGeLine3d& set(const AcGePoint3d& p1, const AcGePoint3d& p2);

  AcGe::EntityId type() const override { return AcGe::kLine3d; }
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kLine3d || AcGeLinearEnt3d::isKindOf(id); }
  AcGeEntity3d* copy() const override { return new AcGeLine3d(*this); }
  bool boundedBelow() const override { return false; }
  bool boundedAbove() const override { return false; }
};

class AcGeLineSeg3d : public AcGeLinearEnt3d {
 public:
  AcGeLineSeg3d() = default;
  AcGeLineSeg3d(const AcGePoint3d& p1, const AcGePoint3d& p2) : AcGeLinearEnt3d(p1, p2 - p1) {}
  AcGeLineSeg3d& set(const AcGePoint3d& p1, const AcGePoint3d& p2);

  AcGePoint3d startPoint() const { return point_; }
  AcGePoint3d endPoint() const { return point_ + vector_; }
  AcGePoint3d midPoint() const { return point_ + vector_ * 0.5; }
  using AcGeCurve3d::length;
  double length() const { return vector_.length(); }

  AcGe::EntityId type() const override { return AcGe::kLineSeg3d; }
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kLineSeg3d || AcGeLinearEnt3d::isKindOf(id); }
  AcGeEntity3d* copy() const override { return new AcGeLineSeg3d(*this); }
  bool boundedBelow() const override { return true; }
  bool boundedAbove() const override { return true; }
};

class AcGeRay3d : public AcGeLinearEnt3d {
 public:
  AcGeRay3d() = default;
  AcGeRay3d(const AcGePoint3d& p, const AcGeVector3d& v) : AcGeLinearEnt3d(p, v) {}
  AcGeRay3d(const AcGePoint3d& p1, const AcGePoint3d& p2) : AcGeLinearEnt3d(p1, p2 - p1) {}
  AcGeRay3d& set(const AcGePoint3d& p, const AcGeVector3d& v);
  AcGeRay3d& set(const AcGePoint3d& p1, const AcGePoint3d& p2);

  AcGe::EntityId type() const override { return AcGe::kRay3d; }
  bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kRay3d || AcGeLinearEnt3d::isKindOf(id); }
  AcGeEntity3d* copy() const override { return new AcGeRay3d(*this); }
  bool boundedBelow() const override { return true; }
  bool boundedAbove() const override { return false; }
};
