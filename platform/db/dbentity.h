#pragma once
// AcDbEntity: an object with graphics, owned by a block (model space, paper
// space or a named block), with the common properties.
//
// - Layer: by id or by name. setLayer(name) looks the name up (ignoring case)
//   in the entity's database, or the working database for an entity not yet
//   added, and fails (eKeyNotFound) changing nothing when no live layer has
//   that name. layer() answers a new[] copy of the name (acutDelBuffer).
// - Colour index: 0 BYBLOCK, 1..255, 256 BYLAYER (the default of a new
//   entity); other values are refused (eInvalidInput).
// - Linetype (ByLayer by default), linetype scale (1.0), lineweight
//   (ByLayer), visibility (visible).
// - When appended to a block, an entity without a layer goes on the current
//   layer and one without a linetype gets the current linetype (ByLayer).
//
// The public operations (transformBy, getGeomExtents, explode, list,
// intersectWith, ...) call protected virtual sub... functions that each
// class overrides; a custom class overrides the same ones. What a class does
// not provide answers eNotImplementedYet (geometry) or eNotApplicable.
//
// draw() asks for a redraw; headless, it only counts (dv::entityDrawCount).
//
// DXF (subclass AcDbEntity): 67 (1 in paper space only), 8 layer, then the
// optional groups, each left out at its default: 6 linetype (ByLayer), 62
// colour (256), 370 lineweight (ByLayer), 48 linetype scale (1.0), 60
// visibility (0). The section's other groups (true colour 420, colour name
// 430, transparency 440, material 347, plot style 380/390, shadows 284, ...)
// are kept as they came. This table is the one description of the common
// entity groups and their defaults: entity lists, entmod/entmake and the
// selection filter ask it. Its groups may stand after the class's own
// marker in a file or a list, and are read as the entity's there
// (db/dbcommongroups.h).

#include "db/dbfields.h"
#include "db/dbobject.h"
#include "ge/gevec.h"

class AcDbFullSubentPath {};
extern const AcDbFullSubentPath kNullSubent;

namespace Adesk {
using GsMarker = IntPtr;
}
using AcDbIntArray = AcArray<int>;

namespace AcDb {
enum OsnapMode {
  kOsModeEnd = 1,
  kOsModeMid = 2,
  kOsModeCen = 3,
  kOsModeNode = 4,
  kOsModeQuad = 5,
  kOsModeIns = 6,
  kOsModePerp = 7,
  kOsModeTan = 8,
  kOsModeNear = 9,
  kOsModeApint = 10,
  kOsModePar = 11,
  kOsModeStart = 12,
};
}  // namespace AcDb

// An axis-aligned box. A new box is empty (min above max) until a point is added.
class AcDbExtents {
 public:
  AcDbExtents();
  AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max);
  const AcGePoint3d& minPoint() const { return min_; }
  const AcGePoint3d& maxPoint() const { return max_; }
  // eInvalidExtents when min is above max on some axis.
  Acad::ErrorStatus set(const AcGePoint3d& min, const AcGePoint3d& max);
  void addPoint(const AcGePoint3d& p);
  void addPoints(const AcGePoint3dArray& points);
  void addExt(const AcDbExtents& other);
  void expandBy(const AcGeVector3d& v);
  // The box of the eight transformed corners.
  void transformBy(const AcGeMatrix3d& m);
  bool isEmpty() const { return min_.x > max_.x; }

 private:
  AcGePoint3d min_, max_;
};

class AcDbEntity : public AcDbObject {
  DV_RX_DECLARE(AcDbEntity)
 public:
  AcDbObjectId blockId() const { return ownerId(); }

  // ---- common properties ----
  ACHAR* layer() const;
  AcDbObjectId layerId() const { return layer_; }
  Acad::ErrorStatus setLayer(const ACHAR* name, bool doSubents = true, bool allowHiddenLayer = false);
  Acad::ErrorStatus setLayer(AcDbObjectId layerId, bool doSubents = true, bool allowHiddenLayer = false);
  Adesk::UInt16 colorIndex() const { return color_; }
  Acad::ErrorStatus setColorIndex(Adesk::UInt16 index, bool doSubents = true);
  ACHAR* linetype() const;
  AcDbObjectId linetypeId() const { return linetype_; }
  Acad::ErrorStatus setLinetype(const ACHAR* name, bool doSubents = true);
  Acad::ErrorStatus setLinetype(AcDbObjectId linetypeId, bool doSubents = true);
  double linetypeScale() const { return ltscale_; }
  Acad::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);
  AcDb::LineWeight lineWeight() const { return lineWeight_; }
  Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight, bool doSubents = true);
  AcDb::Visibility visibility() const { return visibility_; }
  Acad::ErrorStatus setVisibility(AcDb::Visibility visibility, bool doSubents = true);
  // Copies layer, colour, linetype, linetype scale, lineweight and visibility.
  Acad::ErrorStatus setPropertiesFrom(const AcDbEntity* other, bool doSubents = true);
  // Fills what the entity does not have yet (layer, linetype) from db (or the
  // entity's database, or the working one).
  void setDatabaseDefaults();
  void setDatabaseDefaults(AcDbDatabase* db);

  // ---- display ----
  Acad::ErrorStatus draw();
  void list() const;
  bool worldDraw(AcGiWorldDraw* wd);
  void viewportDraw(AcGiViewportDraw* vd);
  Acad::ErrorStatus highlight(const AcDbFullSubentPath& subId = kNullSubent, bool highlightAll = false) const;
  Acad::ErrorStatus unhighlight(const AcDbFullSubentPath& subId = kNullSubent, bool highlightAll = false) const;

  // ---- geometry ----
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);
  Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& ent) const;
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
  // Pieces made with new, not in a database; the caller owns them.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const;
  Acad::ErrorStatus intersectWith(const AcDbEntity* ent, AcDb::Intersect intType, AcGePoint3dArray& points,
                                  Adesk::GsMarker thisGsMarker = 0, Adesk::GsMarker otherGsMarker = 0) const;
  // Both entities projected onto projPlane; the points lie on this entity.
  Acad::ErrorStatus intersectWith(const AcDbEntity* ent, AcDb::Intersect intType, const AcGePlane& projPlane,
                                  AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker = 0,
                                  Adesk::GsMarker otherGsMarker = 0) const;
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                                   const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                   const AcGeMatrix3d& viewXform, AcGePoint3dArray& snapPoints,
                                   AcDbIntArray& geomIds) const;
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes, AcDbIntArray& geomIds) const;
  Acad::ErrorStatus moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset);
  virtual bool isPlanar() const { return false; }
  virtual Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
    return Acad::eNotApplicable;
  }

  // ---- filing ----
  DV_DECLARE_FIELDS

 protected:
  AcDbEntity() = default;
  virtual bool subWorldDraw(AcGiWorldDraw* wd) { return true; }
  virtual void subViewportDraw(AcGiViewportDraw* vd) {}
  virtual Adesk::UInt32 subViewportDrawLogicalFlags(AcGiViewportDraw* vd) { return 0; }
  // LIST: the base prints the type, layer and handle on the command line.
  virtual void subList() const;
  virtual Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) { return Acad::eNotImplementedYet; }
  virtual Acad::ErrorStatus subGetTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& ent) const;
  virtual Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const { return Acad::eNotImplementedYet; }
  virtual Acad::ErrorStatus subExplode(AcDbVoidPtrArray& entitySet) const { return Acad::eNotApplicable; }
  // The base hands both forms to the geometry services (dv::geo::intersect).
  virtual Acad::ErrorStatus subIntersectWith(const AcDbEntity* ent, AcDb::Intersect intType, AcGePoint3dArray& points,
                                             Adesk::GsMarker thisGsMarker, Adesk::GsMarker otherGsMarker) const;
  virtual Acad::ErrorStatus subIntersectWith(const AcDbEntity* ent, AcDb::Intersect intType,
                                             const AcGePlane& projPlane, AcGePoint3dArray& points,
                                             Adesk::GsMarker thisGsMarker, Adesk::GsMarker otherGsMarker) const;
  virtual Acad::ErrorStatus subGetOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                                              const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                              const AcGeMatrix3d& viewXform, AcGePoint3dArray& snapPoints,
                                              AcDbIntArray& geomIds) const {
    return Acad::eOk;
  }
  virtual Acad::ErrorStatus subGetOsnapPoints(AcDb::OsnapMode osnapMode, Adesk::GsMarker gsSelectionMark,
                                              const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                              const AcGeMatrix3d& viewXform, AcGePoint3dArray& snapPoints,
                                              AcDbIntArray& geomIds, const AcGeMatrix3d& insertionMat) const {
    return subGetOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints, geomIds);
  }
  virtual Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                             AcDbIntArray& geomIds) const {
    return Acad::eOk;
  }
  virtual Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
    return Acad::eOk;
  }
  virtual Acad::ErrorStatus subHighlight(const AcDbFullSubentPath& subId, bool highlightAll) const { return Acad::eOk; }
  virtual Acad::ErrorStatus subUnhighlight(const AcDbFullSubentPath& subId, bool highlightAll) const {
    return Acad::eOk;
  }

 private:
  friend struct dv::ObjectAccess;
  // First, so that it takes the bytes AcDbObject leaves at its end.
  Adesk::UInt16 color_ = 256;
  AcDbObjectId layer_;
  AcDbObjectId linetype_;
  double ltscale_ = 1.0;
  AcDb::LineWeight lineWeight_ = AcDb::kLnWtByLayer;
  AcDb::Visibility visibility_ = AcDb::kVisible;
  // The entity's place in its block's list when it was appended there (see
  // AcDbBlockTableRecord::positionOf).
  std::size_t blockPos_ = static_cast<std::size_t>(-1);
};

namespace dv {
// How many times draw() was called on any entity.
int entityDrawCount();
// The DXF record name of an object ("LINE"; a proxy answers the name it
// was read under).
std::wstring dxfNameOf(const AcDbObject* obj);
}  // namespace dv

// Colour indexes with a meaning of their own.
constexpr Adesk::UInt16 kColorByBlock = 0;
constexpr Adesk::UInt16 kColorByLayer = 256;
