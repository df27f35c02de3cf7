/*
 * Implements the direction-marker entity. It draws an arrowhead or a pair of circles from the
 * marker's position, direction, opening angle, size, colour and type. Erasing is blocked by a flag
 * that only forceErase raises, and only for one erase call. Transforms are accepted but leave the
 * marker unmoved. DWG and DXF filing write the fields in one fixed order, which the readers take
 * back in the same order, storing into the members only after every read has succeeded.
 */
#include "dashdirobject.h"

#include <cmath>

#include "ads/ads.h"

ACRX_DXF_DEFINE_MEMBERS(CDashDirObject, AcDbEntity, 29, 6, AcRx::kEraseAllowed, DASHDIROBJECT,
                        "DASHDIROBJECTCLASS DESIGNED BY TOQ")

namespace {

constexpr const ACHAR* kSubclassMarker = L"MYCMDDASHDIROBJECT";
constexpr double kHalfTurn = 3.14159265358979323846;

AcGePoint3d polarFrom(const AcGePoint3d& from, double angle, double dist) {
  return AcGePoint3d(from.x + dist * std::cos(angle), from.y + dist * std::sin(angle), from.z);
}

}  // namespace

// subErase refuses unless m_bEraseOK is set, so the flag is raised only around this one erase()
// call. Any other erase or unerase reaches subErase with the flag clear and gets eNotApplicable.
Acad::ErrorStatus CDashDirObject::forceErase() {
  m_bEraseOK = true;
  const Acad::ErrorStatus es = erase();
  m_bEraseOK = false;
  return es;
}

Acad::ErrorStatus CDashDirObject::subErase(bool erasing) {
  if (!m_bEraseOK) return Acad::eNotApplicable;
  return AcDbEntity::subErase(erasing);
}

Acad::ErrorStatus CDashDirObject::subGetClassID(CLSID* pClsid) const {
  assertReadEnabled();
  return AcDbEntity::subGetClassID(pClsid);
}

void CDashDirObject::subList() const { acutPrintf(L"\n can't list"); }

// Returning eOk without touching m_ptPosition lets commands such as a move succeed while the
// marker stays put.
Acad::ErrorStatus CDashDirObject::subTransformBy(const AcGeMatrix3d&) {
  assertWriteEnabled();
  return Acad::eOk;  // markers stay where they were made
}

bool CDashDirObject::subWorldDraw(AcGiWorldDraw* wd) {
  if (wd == nullptr) return true;
  wd->subEntityTraits().setColor(m_nColor);
  if (m_nType == kArrowhead) {
    const double half = m_dOpenAngle / 2.0;
    // The leg is half the base over sin(half), so the leg ends lie m_dSize apart. With the default
    // opening of pi/3 and size 2, half is pi/6 with a sine of 0.5, giving a leg of 1 / 0.5 = 2,
    // which makes an equilateral head.
    const double leg = (m_dSize / 2.0) / std::sin(half);
    // Turning by pi - half from the direction sends both legs backwards from the apex, each half
    // the opening angle off the reversed direction.
    const AcGePoint3d head[3] = {polarFrom(m_ptPosition, m_dAngle + (kHalfTurn - half), leg), m_ptPosition,
                                 polarFrom(m_ptPosition, m_dAngle - (kHalfTurn - half), leg)};
    wd->geometry().polyline(3, head);
  } else if (m_nType == kStartMarker) {
    // The radii size/2 and size/4 give circles of diameter size and size/2, both in the XY plane.
    wd->geometry().circle(m_ptPosition, m_dSize / 2.0, AcGeVector3d::kZAxis);
    wd->geometry().circle(m_ptPosition, m_dSize / 4.0, AcGeVector3d::kZAxis);
  }
  return true;
}

// ---- filing ----------------------------------------------------------------------------

Acad::ErrorStatus CDashDirObject::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk) return es;
  filer->writePoint3d(m_ptPosition);
  filer->writeDouble(m_dAngle);
  filer->writeDouble(m_dOpenAngle);
  filer->writeDouble(m_dSize);
  filer->writeUInt16(m_nColor);
  filer->writeUInt16(m_nType);
  return filer->filerStatus();
}

// The values are read into locals and copied into the members only when the filer status is still
// eOk, so a failed read leaves the marker unchanged. The read order must match dwgOutFields.
Acad::ErrorStatus CDashDirObject::dwgInFields(AcDbDwgFiler* filer) {
  assertWriteEnabled();
  if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk) return es;
  AcGePoint3d position;
  double angle = 0.0, openAngle = 0.0, size = 0.0;
  Adesk::UInt16 color = 0, type = 0;
  filer->readPoint3d(&position);
  filer->readDouble(&angle);
  filer->readDouble(&openAngle);
  filer->readDouble(&size);
  filer->readUInt16(&color);
  filer->readUInt16(&type);
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  m_ptPosition = position;
  m_dAngle = angle;
  m_dOpenAngle = openAngle;
  m_dSize = size;
  m_nColor = color;
  m_nType = type;
  return Acad::eOk;
}

Acad::ErrorStatus CDashDirObject::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk) return es;
  filer->writeItem(100, kSubclassMarker);
  filer->writeItem(10, m_ptPosition);
  filer->writeItem(40, m_dAngle);
  filer->writeItem(40, m_dOpenAngle);
  filer->writeItem(40, m_dSize);
  // Group 70 holds 16 bits with a sign: the same bits, read back unsigned.
  filer->writeItem(70, static_cast<Adesk::Int16>(m_nColor));
  filer->writeItem(70, static_cast<Adesk::Int16>(m_nType));
  return filer->filerStatus();
}

Acad::ErrorStatus CDashDirObject::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled();
  if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
  if (!filer->atSubclassData(kSubclassMarker)) {
    filer->setError(Acad::eBadDxfSequence, L"subclass marker %s expected", kSubclassMarker);
    return filer->filerStatus();
  }
  // Six items by position; each must hold a value of its field's kind.
  dv::DxfItem items[6];
  for (int i = 0; i < 6; ++i) {
    // Reading stops at the start of xdata or on a failed read, and i is the number of items
    // already taken.
    if (filer->atExtendedData() || filer->readItem(items[i]) != Acad::eOk) {
      filer->setError(Acad::eBadDxfSequence, L"%s: 6 items expected, %d found", kSubclassMarker, i);
      return filer->filerStatus();
    }
  }
  AcGePoint3d position;
  double reals[3] = {0.0, 0.0, 0.0};
  int ints[2] = {0, 0};
  bool ok = items[0].getPoint(position);
  for (int i = 0; i < 3; ++i) ok = ok && items[1 + i].kind == dv::RbKind::kReal && items[1 + i].getReal(reals[i]);
  // The two integer slots refuse an item of real kind, so a 40 item found where a 70 item belongs
  // fails.
  for (int i = 0; i < 2; ++i) ok = ok && items[4 + i].kind != dv::RbKind::kReal && items[4 + i].getInt(ints[i]);
  if (!ok) {
    filer->setError(Acad::eBadDxfSequence, L"%s: a point, three reals and two integers expected", kSubclassMarker);
    return filer->filerStatus();
  }
  m_ptPosition = position;
  m_dAngle = reals[0];
  m_dOpenAngle = reals[1];
  m_dSize = reals[2];
  // Casting back to unsigned restores the bits written as Int16: colour 40000 is filed as -25536
  // and read back as 40000.
  m_nColor = static_cast<Adesk::UInt16>(ints[0]);
  m_nType = static_cast<Adesk::UInt16>(ints[1]);
  return Acad::eOk;
}
