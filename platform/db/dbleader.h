#pragma once
// AcDbLeader: a leader line through its vertices (world coordinates) with an
// arrowhead at the first one, and optionally an annotation, an MText of the
// drawing whose id the leader keeps (attachAnnotation works before the
// leader itself is in the drawing). Dimension-variable overrides (DIMTXSTY,
// DIMCLRD, DIMASZ, DIMGAP, DIMSCALE, ...) are kept as a dimension keeps
// them, in the ACAD xdata (db/dbdim.h).
//
// DXF: LEADER; AcDbLeader: 3 dimension style, 71 arrowhead flag, 72 path
// type (0 straight), 73 annotation type (0 MText, 3 none), 74 and 75 hook
// line flags, 40 and 41 the annotation's height and width, 76 the vertex
// count and a 10 for every vertex, 340 the annotation, 210 the normal.

#include <vector>

#include "db/dbentity.h"
#include "db/dbfields.h"

class AcDbLeader : public AcDbEntity {
  DV_RX_DECLARE(AcDbLeader)
 public:
  AcDbLeader() = default;

  int numVertices() const { return static_cast<int>(vertices_.size()); }
  AcGePoint3d vertexAt(int i) const;
  Adesk::Boolean appendVertex(const AcGePoint3d& p);
  Adesk::Boolean setVertexAt(int i, const AcGePoint3d& p);
  void removeLastVertex();
  AcGePoint3d firstVertex() const { return vertexAt(0); }
  AcGePoint3d lastVertex() const { return vertexAt(numVertices() - 1); }

  bool hasArrowHead() const { return arrow_ != 0; }
  void enableArrowHead();
  void disableArrowHead();
  AcDbObjectId dimensionStyle() const { return style_; }
  Acad::ErrorStatus setDimensionStyle(AcDbObjectId style);

  // The annotation: an MText of the drawing (eInvalidInput for anything
  // else); detaching forgets it.
  Acad::ErrorStatus attachAnnotation(AcDbObjectId annoId);
  Acad::ErrorStatus detachAnnotation();
  AcDbObjectId annotationObjId() const { return annotation_; }

  Acad::ErrorStatus setDimVar(const wchar_t* name, const dv::DxfItem& value);
  Acad::ErrorStatus setDimtxsty(AcDbObjectId style);
  Acad::ErrorStatus setDimclrd(int index) { return setDimVar(L"DIMCLRD", dv::DxfItem::ofInt(176, index)); }
  Acad::ErrorStatus setDimasz(double v) { return setDimVar(L"DIMASZ", dv::DxfItem::ofReal(41, v)); }
  Acad::ErrorStatus setDimgap(double v) { return setDimVar(L"DIMGAP", dv::DxfItem::ofReal(147, v)); }
  Acad::ErrorStatus setDimscale(double v) { return setDimVar(L"DIMSCALE", dv::DxfItem::ofReal(40, v)); }
  // The override, or the style's (the drawing's) value.
  double dimReal(const wchar_t* name) const;
  int dimInt(const wchar_t* name) const;

  bool isPlanar() const override { return true; }
  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // The lines of explode() and, when the leader has one, the arrowhead: a
  // closed filled arrow DIMASZ x DIMSCALE long and a third of that wide,
  // its tip on the first vertex, in DIMCLRD; left out when the first
  // segment is shorter than twice the arrow.
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& pieces) const override;
  void addedToDatabase() override;

 private:
  friend class LeaderVertices;
  std::vector<AcGePoint3d> vertices_;
  AcDbObjectId style_;       // 3
  int arrow_ = 1;            // 71
  int annoType_ = 3;         // 73
  AcDbObjectId annotation_;  // 340
  AcGeVector3d normal_{0, 0, 1};
};
