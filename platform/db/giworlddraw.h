#pragma once
// The world-draw interfaces an entity draws itself through (subWorldDraw),
// and a recorder of what it draws. There is no screen: the PLOT command
// (editor/plot.h) implements them on a cairo page, and dv::recordWorldDraw
// runs an entity's worldDraw into a recording, so that a test sees each
// primitive with the traits it was drawn with.
//
// An entity sets traits and hands primitives to the geometry, all in its
// own coordinates (world coordinates, or the block's for an entity of a
// block; the drawer applies the model transforms pushed on top):
// - traits: colour index (0 ByBlock, 256 ByLayer), linetype by id (the
//   ByLayer and ByBlock records stand for those), linetype scale,
//   lineweight, and the fill type of polygons. Before an entity draws, the
//   traits hold its own properties; what it sets stands for its later
//   primitives.
// - polyline(n, points): an open polyline through n points (a single point,
//   or two equal ones, is a dot); polygon(n, points): a closed outline,
//   filled when the fill type is kAcGiFillAlways; polyPolygon: several
//   closed outlines as one area (filled by the even-odd rule: an outline
//   inside another is a hole), or their outlines;
// - circle(centre, radius, normal), circularArc(centre, radius, normal,
//   start vector, sweep): a full circle, or the arc from the start vector
//   turning counter-clockwise about the normal by the sweep (radians,
//   negative: clockwise);
// - ray(base, through) and xline(a, b): the half-infinite and the infinite
//   line (the drawer draws as much of them as it shows);
// - text(position, normal, direction, height, width, oblique, string): the
//   string's characters (as shown: no control codes) in the platform's font
//   (ge/gefont.h), set from position along direction with capitals height
//   tall, each glyph advance stretched by the width factor, leaning by the
//   oblique angle; the plane's Y is normal x direction, so a normal turned
//   over draws the text mirrored;
// - draw(drawable): a nested entity (a block's entity, a piece of a
//   dimension) drawn through its own worldDraw, with the traits of the
//   moment standing for its ByBlock properties and, when it lies on layer
//   0, for its layer (at most kMaxDrawDepth deep);
// - pushModelTransform(m) / popModelTransform(): what follows is drawn
//   through m (on top of the transforms pushed before).
// Each primitive answers false ("go on drawing").

#include <string>
#include <vector>

#include "base/acdefs.h"
#include "db/dbid.h"
#include "ge/gevec.h"

class AcDbEntity;
class AcGiDrawable;

enum AcGiFillType { kAcGiFillAlways = 1, kAcGiFillNever = 2 };

class AcGiSubEntityTraits {
 public:
  virtual ~AcGiSubEntityTraits() = default;
  virtual void setColor(Adesk::UInt16 color) = 0;
  virtual Adesk::UInt16 color() const = 0;
  virtual void setLineType(AcDbObjectId linetypeId) = 0;
  virtual AcDbObjectId lineTypeId() const = 0;
  virtual void setLineTypeScale(double scale) = 0;
  virtual double lineTypeScale() const = 0;
  virtual void setLineWeight(AcDb::LineWeight weight) = 0;
  virtual AcDb::LineWeight lineWeight() const = 0;
  virtual void setFillType(AcGiFillType type) = 0;
  virtual AcGiFillType fillType() const = 0;
};

class AcGiWorldGeometry {
 public:
  virtual ~AcGiWorldGeometry() = default;
  virtual bool polyline(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList, const AcGeVector3d* pNormal = nullptr,
                        Adesk::IntPtr lBaseSubEntMarker = -1) const = 0;
  virtual bool polygon(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList) const = 0;
  virtual bool polyPolygon(Adesk::UInt32 nbPolygons, const Adesk::UInt32* nbPolygonPoints,
                           const AcGePoint3d* pVertexList) const = 0;
  virtual bool circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) const = 0;
  virtual bool circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d& normal,
                           const AcGeVector3d& startVector, double sweepAngle) const = 0;
  virtual bool ray(const AcGePoint3d& base, const AcGePoint3d& through) const = 0;
  virtual bool xline(const AcGePoint3d& a, const AcGePoint3d& b) const = 0;
  virtual bool text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
                    double height, double width, double oblique, const ACHAR* pMsg) const = 0;
  virtual bool draw(AcGiDrawable* pDrawable) const = 0;
  virtual bool pushModelTransform(const AcGeMatrix3d& xMat) = 0;
  virtual bool popModelTransform() = 0;
};

class AcGiWorldDraw {
 public:
  virtual ~AcGiWorldDraw() = default;
  virtual AcGiSubEntityTraits& subEntityTraits() const = 0;
  virtual AcGiWorldGeometry& geometry() const = 0;
};

namespace dv {

// Nested draws (blocks within blocks) are followed this deep; deeper ones
// draw nothing, so a block that holds itself (as a damaged file may) ends.
inline constexpr int kMaxDrawDepth = 16;

// What a drawer keeps while entities draw themselves into it: the traits
// (taken from an entity's own properties before it draws), the model
// transforms pushed, and how deep the nested draws go. A drawer derives
// from it and adds the geometry.
class GiDrawer : public AcGiWorldDraw, public AcGiSubEntityTraits, public AcGiWorldGeometry {
 public:
  struct Traits {
    Adesk::UInt16 color = 256;
    AcDbObjectId linetype;
    double linetypeScale = 1.0;
    AcDb::LineWeight lineWeight = AcDb::kLnWtByLayer;
    AcGiFillType fill = kAcGiFillNever;
  };

  AcGiSubEntityTraits& subEntityTraits() const override { return self(); }
  AcGiWorldGeometry& geometry() const override { return self(); }

  void setColor(Adesk::UInt16 color) override { traits_.color = color; }
  Adesk::UInt16 color() const override { return traits_.color; }
  void setLineType(AcDbObjectId id) override { traits_.linetype = id; }
  AcDbObjectId lineTypeId() const override { return traits_.linetype; }
  void setLineTypeScale(double scale) override { traits_.linetypeScale = scale; }
  double lineTypeScale() const override { return traits_.linetypeScale; }
  void setLineWeight(AcDb::LineWeight weight) override { traits_.lineWeight = weight; }
  AcDb::LineWeight lineWeight() const override { return traits_.lineWeight; }
  void setFillType(AcGiFillType type) override { traits_.fill = type; }
  AcGiFillType fillType() const override { return traits_.fill; }

  bool pushModelTransform(const AcGeMatrix3d& m) override;
  bool popModelTransform() override;

 protected:
  GiDrawer& self() const { return const_cast<GiDrawer&>(*this); }
  // The traits of the entity's own properties.
  void takeTraits(const AcDbEntity* ent);
  // Runs a nested entity's worldDraw with its own traits, one level
  // deeper, the traits of the moment restored after; false (nothing drawn)
  // at kMaxDrawDepth.
  bool drawNested(AcDbEntity* ent);
  // Through the model transforms.
  AcGePoint3d toWorld(AcGePoint3d p) const;
  AcGeVector3d toWorld(AcGeVector3d v) const;
  const AcGeMatrix3d* modelTransform() const { return transforms_.empty() ? nullptr : &transforms_.back(); }

  Traits traits_;
  int depth_ = 0;

 private:
  std::vector<AcGeMatrix3d> transforms_;
};

// One primitive as an entity drew it, in world terms (the model transforms
// applied), with the traits of that moment.
struct GiPrimitive {
  enum class Kind { kPolyline, kPolygon, kCircle, kArc, kRay, kXline, kText };
  Kind kind = Kind::kPolyline;
  Adesk::UInt16 color = 256;
  AcDbObjectId linetype;
  double linetypeScale = 1.0;
  AcDb::LineWeight lineWeight = AcDb::kLnWtByLayer;
  bool filled = false;              // kPolygon with the fill type always
  std::vector<AcGePoint3d> points;  // kPolyline, kPolygon (all outlines), kRay and kXline (two)
  std::vector<Adesk::UInt32> counts;  // kPolygon: the points of each outline
  AcGePoint3d centre;               // kCircle, kArc; kText: the position
  double radius = 0.0;
  AcGeVector3d normal;
  AcGeVector3d startVector;  // kArc; kText: the direction
  double sweep = 0.0;        // kArc
  double height = 0.0, widthFactor = 1.0, oblique = 0.0;  // kText
  std::wstring text;                                      // kText
  int depth = 0;  // 0 the entity's own, 1 a nested entity's, ...
};

struct WorldDrawRecording {
  bool result = false;  // what worldDraw answered
  std::vector<GiPrimitive> primitives;
};

// Draws ent (open for read at least) into a recording, nested entities
// included. The traits start at the entity's own properties.
WorldDrawRecording recordWorldDraw(AcDbEntity* ent);

}  // namespace dv
