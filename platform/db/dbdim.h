#pragma once
// Dimensions: AcDbDimension, the part every dimension shares, and
// AcDbOrdinateDimension, the one kind the platform models (a DIMENSION
// record of another kind is kept as it came, see dbproxy.h).
//
// An ordinate dimension measures one coordinate of its defining point from
// its origin: x when it uses the x axis (its leader then runs along y),
// else y. measurement() is the unsigned distance along that axis times
// DIMLFAC.
//
// Dimension-variable overrides are kept on the entity itself, as a drawing
// file carries them: the ACAD xdata ("DSTYLE" { code value ... }). A value
// not overridden comes from the dimension's style, and a style the database
// lacks from the drawing's current dimension variables.
//
// The dimension's picture follows from its state (explode, extents and the
// block a save writes are made from it):
// - the extension line from the defining point, DIMEXO off it towards the
//   leader end, to the leader end; when the leader end's cross coordinate
//   differs from the defining point's, a jog of three lines (along the
//   leader to two thirds of the way, across, and on to the leader end);
// - one MText with the formatted value (DIMDEC decimals; DIMZIN with bit 8
//   drops trailing zeros; "<>" in the text replaced, an empty text is
//   "<>"), height DIMTXT x DIMSCALE, starting DIMGAP beyond the leader end,
//   along the leader (DIMTOH, DIMTIH off), colour DIMCLRT.
// Lines run start to end along the leader; all pieces are in world
// coordinates and take the dimension's layer and colour (lines DIMCLRE).
//
// DXF: DIMENSION, type 6 (64 added when it measures x); AcDbDimension: 2
// block name, 10 origin, 11 text position, 70 type, 1 text, 3 style;
// AcDbOrdinateDimension: 13 defining point, 14 leader end.

#include <cstdint>
#include <string>

#include "db/dbentity.h"
#include "db/dbfields.h"

class AcDbDimension;

namespace dv {
// Builds the block of every ordinate dimension of the database afresh from
// its state ("*D<n>", made when the dimension has none yet, or when the
// block it names is another dimension's too or one a block reference shows). The drawing writer runs it
// before a drawing is saved, so the file's block shows what the dimension
// says. A dimension read from a file keeps the block the file gave it
// (other programs draw their own pictures: definition points, formatted
// texts) for as long as its state is the state it was read with; an empty
// block counts as none. A dimension of another kind (a proxy) that names
// no block of the drawing gets one with its definition points and text.
Acad::ErrorStatus updateDimensionBlocks(AcDbDatabase* db);
// The drawing-file reader notes each dimension once it is read and placed:
// its state then is the one its block shows.
void noteDimensionAsRead(AcDbDimension* dim);

// The overrides of a dimension or a leader, kept in its ACAD xdata: the
// override of the variable with that group code (340 DIMTXSTY, as the
// handle text), or false; and setting one (the object open for write).
bool findDimVarOverride(const AcDbObject* obj, int code, DxfItem& value);
Acad::ErrorStatus setDimVarOverride(AcDbObject* obj, const wchar_t* name, const DxfItem& value);
}  // namespace dv

class AcDbDimension : public AcDbEntity {
  DV_RX_DECLARE(AcDbDimension)
 public:
  AcDbObjectId dimensionStyle() const { return style_; }
  Acad::ErrorStatus setDimensionStyle(AcDbObjectId style);
  const ACHAR* dimensionText() const { return text_.c_str(); }
  Acad::ErrorStatus setDimensionText(const ACHAR* text);
  AcGePoint3d textPosition() const { return textPosition_; }
  Acad::ErrorStatus setTextPosition(const AcGePoint3d& p);
  // The name of the block the dimension's picture is filed in ("" until it
  // is written).
  const std::wstring& dimBlockName() const { return blockName_; }

  // Overrides by variable name (DIMTXT, DIMDEC, ...). get answers the
  // override, or the style's / drawing's value; false for an unknown name.
  bool getDimVar(const wchar_t* name, dv::DxfItem& value) const;
  bool isDimVarOverridden(const wchar_t* name) const;
  Acad::ErrorStatus setDimVar(const wchar_t* name, const dv::DxfItem& value);
  double dimReal(const wchar_t* name) const;
  int dimInt(const wchar_t* name) const;

  // The sixteen overrides the modules set.
  Acad::ErrorStatus setDimtoh(bool v) { return setDimVar(L"DIMTOH", dv::DxfItem::ofInt(73, v ? 1 : 0)); }
  Acad::ErrorStatus setDimtih(bool v) { return setDimVar(L"DIMTIH", dv::DxfItem::ofInt(74, v ? 1 : 0)); }
  Acad::ErrorStatus setDimtad(int v) { return setDimVar(L"DIMTAD", dv::DxfItem::ofInt(77, v)); }
  Acad::ErrorStatus setDimjust(int v) { return setDimVar(L"DIMJUST", dv::DxfItem::ofInt(280, v)); }
  Acad::ErrorStatus setDimtxt(double v) { return setDimVar(L"DIMTXT", dv::DxfItem::ofReal(140, v)); }
  Acad::ErrorStatus setDimdec(int v) { return setDimVar(L"DIMDEC", dv::DxfItem::ofInt(271, v)); }
  Acad::ErrorStatus setDimlfac(double v) { return setDimVar(L"DIMLFAC", dv::DxfItem::ofReal(144, v)); }
  Acad::ErrorStatus setDimexo(double v) { return setDimVar(L"DIMEXO", dv::DxfItem::ofReal(42, v)); }
  Acad::ErrorStatus setDimgap(double v) { return setDimVar(L"DIMGAP", dv::DxfItem::ofReal(147, v)); }
  // A null id drops the override (a file cannot name no object).
  Acad::ErrorStatus setDimtxsty(AcDbObjectId v);
  Acad::ErrorStatus setDimclrt(int index) { return setDimVar(L"DIMCLRT", dv::DxfItem::ofInt(178, index)); }
  Acad::ErrorStatus setDimscale(double v) { return setDimVar(L"DIMSCALE", dv::DxfItem::ofReal(40, v)); }
  Acad::ErrorStatus setDimzin(int v) { return setDimVar(L"DIMZIN", dv::DxfItem::ofInt(78, v)); }
  Acad::ErrorStatus setDimasz(double v) { return setDimVar(L"DIMASZ", dv::DxfItem::ofReal(41, v)); }
  Acad::ErrorStatus setDimclrd(int index) { return setDimVar(L"DIMCLRD", dv::DxfItem::ofInt(176, index)); }
  Acad::ErrorStatus setDimclre(int index) { return setDimVar(L"DIMCLRE", dv::DxfItem::ofInt(177, index)); }
  AcDbObjectId dimtxsty() const;

  // The measured value (per kind) and the text shown: the value with DIMDEC
  // decimals and the DIMZIN rule put in place of "<>".
  virtual double measurement() const { return 0.0; }
  std::wstring formattedText() const;
  // The value alone as the dimension shows it.
  static std::wstring formatValue(double value, int decimals, int dimzin);

  DV_DECLARE_FIELDS

 protected:
  AcDbDimension() = default;
  friend Acad::ErrorStatus dv::updateDimensionBlocks(AcDbDatabase* db);
  friend void dv::noteDimensionAsRead(AcDbDimension* dim);

  AcGePoint3d origin_;        // 10: for an ordinate dimension its origin
  AcGePoint3d textPosition_;  // 11
  int typeFlags_ = 6;         // 70
  std::wstring text_;         // 1
  AcDbObjectId style_;        // 3
  std::wstring blockName_;    // 2
  // A digest of the dimension's whole state when a file gave it its block
  // (0: none); not filed, so a copy has none.
  std::uint64_t readState_ = 0;

 private:
  static void getType(const AcDbObject* o, dv::DxfItem& it);
  static void setType(AcDbObject* o, const dv::DxfItem& it);
};

class AcDbOrdinateDimension : public AcDbDimension {
  DV_RX_DECLARE(AcDbOrdinateDimension)
 public:
  AcDbOrdinateDimension() = default;
  // A null style takes the drawing's current one.
  AcDbOrdinateDimension(bool useXAxis, const AcGePoint3d& definingPoint, const AcGePoint3d& leaderEndPoint,
                        const ACHAR* dimText = nullptr, AcDbObjectId dimStyle = AcDbObjectId::kNull);

  AcGePoint3d origin() const { return origin_; }
  Acad::ErrorStatus setOrigin(const AcGePoint3d& p);
  AcGePoint3d definingPoint() const { return defining_; }
  Acad::ErrorStatus setDefiningPoint(const AcGePoint3d& p);
  AcGePoint3d leaderEndPoint() const { return leaderEnd_; }
  Acad::ErrorStatus setLeaderEndPoint(const AcGePoint3d& p);
  bool isUsingXAxis() const { return (typeFlags_ & 64) != 0; }
  bool isUsingYAxis() const { return !isUsingXAxis(); }
  Acad::ErrorStatus useXAxis();
  Acad::ErrorStatus useYAxis();

  double measurement() const override;

  bool isPlanar() const override { return true; }
  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // Its picture, as its block holds it once saved: the pieces of explode().
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& pieces) const override;
  void addedToDatabase() override;

 private:
  AcGePoint3d defining_;   // 13
  AcGePoint3d leaderEnd_;  // 14
};
