#pragma once
// AcDbBlockReference: an insertion of a block (INSERT). The block's
// entities appear transformed by blockTransform(): scaled by the scale
// factors, rotated by the rotation about the normal, moved so that the
// block's origin lands on the position, all in the plane of the normal.
//
// Extents are exact: the block's live entities are carried through the
// transform and measured there (an entity that cannot take the transform,
// such as an arc under unequal scale factors, adds its transformed box). explode() answers copies of the block's live
// entities transformed, in block order, outside any database; non-uniform
// scale factors are refused there for curved entities.
//
// A block cannot hold a reference to itself: appending one answers
// eSelfReference (see dbsymtb.h).
//
// DXF (subclass AcDbBlockReference): 2 block name, 10 position (object
// coordinate system), 41, 42, 43 scale factors when not 1, 50 rotation
// when not 0, 210 when not +Z. 66 (attributes follow) belongs to the
// drawing-file writer and reader, which file the attributes.

#include "db/dbentity.h"

class AcDbBlockReference : public AcDbEntity {
  DV_RX_DECLARE(AcDbBlockReference)
 public:
  AcDbBlockReference() = default;
  AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord);

  AcDbObjectId blockTableRecord() const { return block_; }
  Acad::ErrorStatus setBlockTableRecord(AcDbObjectId id);
  AcGePoint3d position() const { return position_; }
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);
  AcGeScale3d scaleFactors() const { return scale_; }
  // Zero factors are refused (eInvalidInput).
  Acad::ErrorStatus setScaleFactors(const AcGeScale3d& scale);
  double rotation() const { return rotation_; }
  Acad::ErrorStatus setRotation(double angle);
  AcGeVector3d normal() const { return normal_; }
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  AcGeMatrix3d blockTransform() const;
  // The extents with parentXform applied on top (geomExtentsBestFit).
  Acad::ErrorStatus geomExtentsBestFit(AcDbExtents& extents, const AcGeMatrix3d& parentXform = AcGeMatrix3d::kIdentity) const;

  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // The block's live entities, each drawing itself through blockTransform().
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& pieces) const override;

 private:
  AcDbObjectId block_;
  AcGePoint3d position_;
  AcGeScale3d scale_;
  double rotation_ = 0.0;
  AcGeVector3d normal_{0, 0, 1};
};
