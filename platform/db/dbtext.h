#pragma once
// Texts: AcDbText (one line) and AcDbMText (paragraph text).
//
// AcDbText: position is the insertion point (baseline start); the
// alignment point is the point the justification refers to and is kept for
// every mode (a drawing file carries it, group 11, unless the text is left
// and baseline justified). Rotation, oblique angle in radians; the text style
// by id (the current one of the database when appended without one).
// AcDbMText: location is the attachment point; contents in the text's own
// format codes, kept as given. Its rotation is kept both as an angle in the
// plane of its normal and as the direction it makes (world): the rotation
// set (setRotation, a file's or a list's 50) gives the direction made from
// it, a direction read (11, or world X in its plane when a file or list
// gives neither) is kept as it came and gives the angle, and a new normal
// or a transform makes both anew from the angle. Files and lists carry the
// direction, so a save read and saved again writes it to the bit.
//
// Extents, the size of an MText and its explode come from the text layout
// model of the geometry services (db/dbgeomtext.h).
//
// DXF: TEXT as a drawing file carries it (10 and 11 in the object coordinate
// system, 11 left out for left and baseline justified texts and taken as the
// position when absent, 7 style name, the second AcDbText marker before 73;
// a file without that marker may carry 73 in the first section, and a list
// that adds groups at its end puts them in the second); MTEXT with
// contents longer than 250 characters split into 3 groups before the final 1,
// its rotation as the direction 11 (50, an angle in radians, is read too).

#include <string>

#include "db/dbentity.h"

class AcDbText : public AcDbEntity {
  DV_RX_DECLARE(AcDbText)
 public:
  AcDbText() = default;
  AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style = AcDbObjectId(), double height = 0.0,
           double rotation = 0.0);

  AcGePoint3d position() const { return position_; }
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);
  AcGePoint3d alignmentPoint() const { return alignment_; }
  Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& p);
  bool isDefaultAlignment() const { return hmode_ == AcDb::kTextLeft && vmode_ == AcDb::kTextBase; }
  const ACHAR* textStringConst() const { return text_.c_str(); }
  // A new[] copy (acutDelBuffer).
  ACHAR* textString() const;
  Acad::ErrorStatus setTextString(const ACHAR* text);
  AcDbObjectId textStyle() const { return style_; }
  Acad::ErrorStatus setTextStyle(AcDbObjectId style);
  double height() const { return height_; }
  Acad::ErrorStatus setHeight(double h);
  double rotation() const { return rotation_; }
  Acad::ErrorStatus setRotation(double a);
  double widthFactor() const { return widthFactor_; }
  Acad::ErrorStatus setWidthFactor(double f);
  double oblique() const { return oblique_; }
  Acad::ErrorStatus setOblique(double a);
  AcDb::TextHorzMode horizontalMode() const { return hmode_; }
  Acad::ErrorStatus setHorizontalMode(AcDb::TextHorzMode mode);
  AcDb::TextVertMode verticalMode() const { return vmode_; }
  Acad::ErrorStatus setVerticalMode(AcDb::TextVertMode mode);
  bool isMirroredInX() const { return (mirror_ & 2) != 0; }
  Acad::ErrorStatus mirrorInX(bool mirror);
  bool isMirroredInY() const { return (mirror_ & 4) != 0; }
  Acad::ErrorStatus mirrorInY(bool mirror);
  AcGeVector3d normal() const { return normal_; }
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  double thickness() const { return thickness_; }
  Acad::ErrorStatus setThickness(double t);

  bool isPlanar() const override { return true; }
  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // Its shown characters filling its box (db/dbgeomtext.h).
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;
  void addedToDatabase() override;

 private:
  AcGePoint3d position_, alignment_;
  std::wstring text_;
  AcDbObjectId style_;
  double height_ = 0.0, rotation_ = 0.0, widthFactor_ = 1.0, oblique_ = 0.0, thickness_ = 0.0;
  AcDb::TextHorzMode hmode_ = AcDb::kTextLeft;
  AcDb::TextVertMode vmode_ = AcDb::kTextBase;
  int mirror_ = 0;
  AcGeVector3d normal_{0, 0, 1};
};

class AcDbMText : public AcDbEntity {
  DV_RX_DECLARE(AcDbMText)
 public:
  enum AttachmentPoint {
    kTopLeft = 1,
    kTopCenter = 2,
    kTopRight = 3,
    kMiddleLeft = 4,
    kMiddleCenter = 5,
    kMiddleRight = 6,
    kBottomLeft = 7,
    kBottomCenter = 8,
    kBottomRight = 9,
  };
  enum FlowDirection : int { kLtoR = 1, kRtoL = 2, kTtoB = 3, kBtoT = 4, kByStyle = 5 };  // any int (files)

  AcDbMText() = default;
  AcGePoint3d location() const { return location_; }
  Acad::ErrorStatus setLocation(const AcGePoint3d& p);
  const ACHAR* contents() const { return contents_.c_str(); }
  Acad::ErrorStatus setContents(const ACHAR* text);
  double textHeight() const { return height_; }
  Acad::ErrorStatus setTextHeight(double h);
  double width() const { return width_; }
  Acad::ErrorStatus setWidth(double w);
  double rotation() const { return rotation_; }
  Acad::ErrorStatus setRotation(double a);
  AttachmentPoint attachment() const { return attachment_; }
  Acad::ErrorStatus setAttachment(AttachmentPoint a);
  // Changes the attachment and moves the location so that the text stays
  // where it is (needs the text's actual size).
  Acad::ErrorStatus setAttachmentMovingLocation(AttachmentPoint a);
  FlowDirection flowDirection() const { return flow_; }
  Acad::ErrorStatus setFlowDirection(FlowDirection d);
  AcDbObjectId textStyle() const { return style_; }
  Acad::ErrorStatus setTextStyle(AcDbObjectId style);
  double lineSpacingFactor() const { return spacing_; }
  Acad::ErrorStatus setLineSpacingFactor(double f);
  AcGeVector3d normal() const { return normal_; }
  Acad::ErrorStatus setNormal(const AcGeVector3d& n);
  // The X direction of the text (world): the one made from the rotation in
  // its plane, or the one read.
  AcGeVector3d direction() const { return direction_; }
  double actualWidth() const;
  double actualHeight() const;
  // The four corners of the text's box, from the actual size.
  Acad::ErrorStatus getBoundingPoints(AcGePoint3dArray& points) const;

  bool isPlanar() const override { return true; }
  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // Each line as the text its explode makes draws.
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& pieces) const override;
  void addedToDatabase() override;

 private:
  // The rotation angle and the direction made from it.
  void turnTo(double angle);
  // A world direction read (not of zero length): kept as it came (of unit
  // length) where it lies in the text's plane, else the plane's direction
  // at its angle there; the rotation is its angle.
  void runAlong(const AcGeVector3d& dir);

  AcGePoint3d location_;
  std::wstring contents_;
  double height_ = 2.5, width_ = 0.0, rotation_ = 0.0, spacing_ = 1.0;
  AcGeVector3d direction_{1, 0, 0};  // rotation_ 0 under normal_ +Z
  AttachmentPoint attachment_ = kTopLeft;
  FlowDirection flow_ = kLtoR;
  AcDbObjectId style_;
  AcGeVector3d normal_{0, 0, 1};
};
