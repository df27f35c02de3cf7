#pragma once
// The simple entity classes: lines, arcs, circles, points, rays,
// construction lines, 3D faces, and the markers that bound blocks and
// complex entities.
//
// Points are world coordinates. Arcs and circles lie in the plane through
// their centre normal to their normal; their angles are measured in that
// plane from the X axis of the normal's object coordinate system (the
// arbitrary-axis rule), counter-clockwise about the normal. An arc runs from
// startAngle to endAngle counter-clockwise; its parameter is that angle
// (endParam = endAngle, raised by 2pi when it is not above startAngle).
// A line's parameter is the distance from its start.
//
// DXF: as a drawing file carries them (CIRCLE and ARC centres in the
// object coordinate system, angles in degrees, 210 always written for
// circles and arcs, only when it is not +Z for the others).

#include "db/dbcurve.h"

class AcDbLine : public AcDbCurve {
  DV_RX_DECLARE(AcDbLine)
 public:
  AcDbLine() = default;
  AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : start_(start), end_(end) {}

  AcGePoint3d startPoint() const { return start_; }
  Acad::ErrorStatus setStartPoint(const AcGePoint3d& p);
  AcGePoint3d endPoint() const { return end_; }
  Acad::ErrorStatus setEndPoint(const AcGePoint3d& p);
  double thickness() const { return thickness_; }
  Acad::ErrorStatus setThickness(double t);
  AcGeVector3d normal() const { return normal_; }
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);

  bool isPlanar() const override { return true; }
  Acad::ErrorStatus getStartParam(double& p) const override;
  Acad::ErrorStatus getEndParam(double& p) const override;
  Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getEndPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& p) const override;
  Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& p, double& param) const override;
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
  Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& d) const override;
  Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& d) const override;
  using AcDbCurve::getFirstDeriv;
  using AcDbCurve::getClosestPointTo;
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend = false) const override;
  Acad::ErrorStatus getArea(double& area) const override;
  Acad::ErrorStatus reverseCurve() override;

  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;

 private:
  AcGePoint3d start_, end_;
  double thickness_ = 0.0;
  AcGeVector3d normal_{0, 0, 1};
};

class AcDbCircle : public AcDbCurve {
  DV_RX_DECLARE(AcDbCircle)
 public:
  AcDbCircle() = default;
  AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);

  AcGePoint3d center() const { return center_; }
  Acad::ErrorStatus setCenter(const AcGePoint3d& c);
  double radius() const { return radius_; }
  // Refuses a radius that is not positive (eInvalidInput).
  Acad::ErrorStatus setRadius(double r);
  AcGeVector3d normal() const { return normal_; }
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  double thickness() const { return thickness_; }
  Acad::ErrorStatus setThickness(double t);
  double circumference() const;

  bool isPlanar() const override { return true; }
  bool isClosed() const override { return true; }
  bool isPeriodic() const override { return true; }
  Acad::ErrorStatus getStartParam(double& p) const override;
  Acad::ErrorStatus getEndParam(double& p) const override;
  Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getEndPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& p) const override;
  Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& p, double& param) const override;
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
  Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& d) const override;
  Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& d) const override;
  using AcDbCurve::getFirstDeriv;
  using AcDbCurve::getClosestPointTo;
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend = false) const override;
  Acad::ErrorStatus getArea(double& area) const override;

  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;

 private:
  AcGePoint3d center_;
  double radius_ = 1.0;
  AcGeVector3d normal_{0, 0, 1};
  double thickness_ = 0.0;
};

class AcDbArc : public AcDbCurve {
  DV_RX_DECLARE(AcDbArc)
 public:
  AcDbArc() = default;
  AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle);
  AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle, double endAngle);

  AcGePoint3d center() const { return center_; }
  Acad::ErrorStatus setCenter(const AcGePoint3d& c);
  double radius() const { return radius_; }
  Acad::ErrorStatus setRadius(double r);
  // Angles in [0, 2pi).
  double startAngle() const { return startAngle_; }
  Acad::ErrorStatus setStartAngle(double a);
  double endAngle() const { return endAngle_; }
  Acad::ErrorStatus setEndAngle(double a);
  AcGeVector3d normal() const { return normal_; }
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  double thickness() const { return thickness_; }
  Acad::ErrorStatus setThickness(double t);
  // The angle swept from start to end, in (0, 2pi].
  double sweep() const;

  bool isPlanar() const override { return true; }
  Acad::ErrorStatus getStartParam(double& p) const override;
  Acad::ErrorStatus getEndParam(double& p) const override;
  Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getEndPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& p) const override;
  Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& p, double& param) const override;
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
  Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& d) const override;
  Acad::ErrorStatus getSecondDeriv(double param, AcGeVector3d& d) const override;
  using AcDbCurve::getFirstDeriv;
  using AcDbCurve::getClosestPointTo;
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend = false) const override;
  // The area between the arc and its chord.
  Acad::ErrorStatus getArea(double& area) const override;

  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;

 private:
  AcGePoint3d pointAt(double angle) const;
  AcGePoint3d center_;
  double radius_ = 1.0;
  double startAngle_ = 0.0, endAngle_ = kGePi;
  AcGeVector3d normal_{0, 0, 1};
  double thickness_ = 0.0;
};

class AcDbPoint : public AcDbEntity {
  DV_RX_DECLARE(AcDbPoint)
 public:
  AcDbPoint() = default;
  explicit AcDbPoint(const AcGePoint3d& position) : position_(position) {}
  AcGePoint3d position() const { return position_; }
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);
  double thickness() const { return thickness_; }
  Acad::ErrorStatus setThickness(double t);
  AcGeVector3d normal() const { return normal_; }
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  double ecsRotation() const { return rotation_; }
  Acad::ErrorStatus setEcsRotation(double a);

  bool isPlanar() const override { return true; }
  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;

 private:
  AcGePoint3d position_;
  double thickness_ = 0.0;
  AcGeVector3d normal_{0, 0, 1};
  double rotation_ = 0.0;
};

// A half-infinite line from its base point along its unit direction; its
// parameter is the distance from the base point.
class AcDbRay : public AcDbCurve {
  DV_RX_DECLARE(AcDbRay)
 public:
  AcDbRay() = default;
  AcGePoint3d basePoint() const { return base_; }
  Acad::ErrorStatus setBasePoint(const AcGePoint3d& p);
  AcGeVector3d unitDir() const { return dir_; }
  // The direction is normalised; a zero vector is refused (eInvalidInput).
  Acad::ErrorStatus setUnitDir(const AcGeVector3d& v);
  AcGePoint3d secondPoint() const { return base_ + dir_; }
  Acad::ErrorStatus setSecondPoint(const AcGePoint3d& p) { return setUnitDir(p - base_); }

  Acad::ErrorStatus getStartParam(double& p) const override;
  Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& p) const override;
  Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& p, double& param) const override;
  using AcDbCurve::getClosestPointTo;
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend = false) const override;

  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override { return Acad::eInvalidExtents; }
  AcGePoint3d base_;
  AcGeVector3d dir_{1, 0, 0};
};

// An infinite line through its base point along its unit direction.
class AcDbXline : public AcDbCurve {
  DV_RX_DECLARE(AcDbXline)
 public:
  AcDbXline() = default;
  AcGePoint3d basePoint() const { return base_; }
  Acad::ErrorStatus setBasePoint(const AcGePoint3d& p);
  AcGeVector3d unitDir() const { return dir_; }
  Acad::ErrorStatus setUnitDir(const AcGeVector3d& v);
  AcGePoint3d secondPoint() const { return base_ + dir_; }
  Acad::ErrorStatus setSecondPoint(const AcGePoint3d& p) { return setUnitDir(p - base_); }

  Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& p) const override;
  Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& p, double& param) const override;
  using AcDbCurve::getClosestPointTo;
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend = false) const override;

  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override { return Acad::eInvalidExtents; }

 private:
  AcGePoint3d base_;
  AcGeVector3d dir_{1, 0, 0};
};

// A 3D face of four corners (the fourth equal to the third for a triangle);
// edge k runs from corner k to corner k + 1 (the last back to corner 0).
class AcDbFace : public AcDbEntity {
  DV_RX_DECLARE(AcDbFace)
 public:
  AcDbFace() = default;
  AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
           bool e0vis = true, bool e1vis = true, bool e2vis = true, bool e3vis = true);
  AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, bool e0vis = true, bool e1vis = true,
           bool e2vis = true, bool e3vis = true);
  // eInvalidIndex outside 0..3.
  Acad::ErrorStatus getVertexAt(Adesk::UInt16 index, AcGePoint3d& p) const;
  Acad::ErrorStatus setVertexAt(Adesk::UInt16 index, const AcGePoint3d& p);
  Acad::ErrorStatus isEdgeVisibleAt(Adesk::UInt16 index, bool& visible) const;
  Acad::ErrorStatus makeEdgeInvisibleAt(Adesk::UInt16 index);
  Acad::ErrorStatus makeEdgeVisibleAt(Adesk::UInt16 index);
  // The 70 group: bit k set when edge k is invisible.
  int invisibleEdgeFlags() const { return flags_; }

  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;

 private:
  AcGePoint3d pts_[4];
  int flags_ = 0;
};

// The BLOCK and ENDBLK records of a block and the SEQEND that ends the
// vertices of a complex entity: entities with no data of their own, owned
// by the block record or the complex entity.
class AcDbBlockBegin : public AcDbEntity {
  DV_RX_DECLARE(AcDbBlockBegin)
 public:
  AcDbBlockBegin() = default;
  DV_DECLARE_FIELDS
};
class AcDbBlockEnd : public AcDbEntity {
  DV_RX_DECLARE(AcDbBlockEnd)
 public:
  AcDbBlockEnd() = default;
  DV_DECLARE_FIELDS
};
class AcDbSequenceEnd : public AcDbEntity {
  DV_RX_DECLARE(AcDbSequenceEnd)
 public:
  AcDbSequenceEnd() = default;
};

namespace dv {
// Angle reduced into [0, 2pi).
double normalizeAngle(double a);
}  // namespace dv
