#pragma once
// CDashDirObject: a cutting-direction marker drawn on a wire or milling
// path, the module's own entity class (DXF record "DASHDIROBJECT").
//
// Type 1 is an open arrowhead whose apex is the position, pointing along the
// direction, its legs opening backwards by half the opening angle on each
// side, their ends `size` apart. Type 0 is a start marker: two circles about
// the position of diameters `size` and `size`/2. Any other type draws
// nothing. The marker draws in its own colour index.
//
// A marker stays where it is made: it cannot be erased but through
// forceErase, ignores transforms, has no grips, no snap points and no
// listing. Filing: after the entity's section, the subclass marker
// "MYCMDDASHDIROBJECT" and six items in order: 10 position, 40 direction,
// 40 opening angle, 40 size, 70 colour, 70 type (a colour above 32767 is
// filed as the 16-bit value of the same bits). Reading takes the six items
// by position, not by code, but each must carry a value of its kind (a
// point, three reals, two integers); anything short of that is
// eBadDxfSequence and leaves the marker as it was.
//
// The class is registered at the module's init (rxInit) and deleted at its
// unload, after which its markers live on as proxies keeping their data.

#include "db/acdb.h"
#include "db/giworlddraw.h"

class CDashDirObject : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(CDashDirObject);

  // The arrowhead's opening angle by default (an equilateral head).
  static constexpr double kDefaultOpenAngle = 3.14159265358979323846 / 3.0;
  static constexpr Adesk::UInt16 kArrowhead = 1;
  static constexpr Adesk::UInt16 kStartMarker = 0;

  CDashDirObject() = default;

  // Erases the marker (open for write): the only way a marker goes.
  Acad::ErrorStatus forceErase();

  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  bool isPlanar() const override { return true; }

  AcGePoint3d m_ptPosition{0.0, 0.0, 0.0};
  double m_dAngle = 0.0;  // a start marker keeps 0
  double m_dOpenAngle = kDefaultOpenAngle;
  double m_dSize = 2.0;
  Adesk::UInt16 m_nColor = 2;
  Adesk::UInt16 m_nType = kArrowhead;

 protected:
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Adesk::UInt32 subViewportDrawLogicalFlags(AcGiViewportDraw*) override { return 0; }
  Acad::ErrorStatus subErase(bool erasing) override;
  Acad::ErrorStatus subGetClassID(CLSID* pClsid) const override;
  void subList() const override;
  // No snap points, in either form.
  Acad::ErrorStatus subGetOsnapPoints(AcDb::OsnapMode, Adesk::GsMarker, const AcGePoint3d&, const AcGePoint3d&,
                                      const AcGeMatrix3d&, AcGePoint3dArray&, AcDbIntArray&) const override {
    return Acad::eOk;
  }
  Acad::ErrorStatus subGetOsnapPoints(AcDb::OsnapMode, Adesk::GsMarker, const AcGePoint3d&, const AcGePoint3d&,
                                      const AcGeMatrix3d&, AcGePoint3dArray&, AcDbIntArray&,
                                      const AcGeMatrix3d&) const override {
    return Acad::eOk;
  }
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray&, AcDbIntArray&, AcDbIntArray&) const override {
    return Acad::eNotApplicable;
  }
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray&, const AcGeVector3d&) override {
    return Acad::eNotApplicable;
  }
  Acad::ErrorStatus subHighlight(const AcDbFullSubentPath&, bool) const override { return Acad::eOk; }
  Acad::ErrorStatus subUnhighlight(const AcDbFullSubentPath&, bool) const override { return Acad::eOk; }

 private:
  bool m_bEraseOK = false;
};
