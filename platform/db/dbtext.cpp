#include "db/dbtext.h"

#include <cmath>

#include "db/dbcurve.h"
#include "db/dbdatabase.h"
#include "db/dbents.h"
#include "db/dbgeomsvc.h"
#include "db/dbimpl.h"
#include "db/dbsymtb.h"

DV_RX_DEFINE(AcDbText, AcDbEntity, L"TEXT")
DV_RX_DEFINE(AcDbMText, AcDbEntity, L"MTEXT")

using dv::DxfItem;

namespace {

// The angle in the plane of normal of a world direction.
double angleInPlane(const AcGeVector3d& normal, const AcGeVector3d& dir) {
  const dv::Ocs ocs(normal);
  return dv::normalizeAngle(std::atan2(dir.dotProduct(ocs.y), dir.dotProduct(ocs.x)));
}

AcGeVector3d directionInPlane(const AcGeVector3d& normal, double angle) {
  const dv::Ocs ocs(normal);
  return ocs.x * std::cos(angle) + ocs.y * std::sin(angle);
}

// Rotation and normal after a transform.
void transformFrame(const AcGeMatrix3d& m, AcGeVector3d& normal, double& rotation) {
  AcGeVector3d dir = directionInPlane(normal, rotation);
  dir.transformBy(m);
  AcGeVector3d n = normal;
  n.transformBy(m);
  if (!n.isZeroLength()) normal = n.normal();
  if (!dir.isZeroLength()) rotation = angleInPlane(normal, dir);
}

}  // namespace


// ---- text ---------------------------------------------------------------------------
AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style, double height, double rotation)
    : position_(position), alignment_(position), text_(text ? text : L""), style_(style), height_(height),
      rotation_(rotation) {}

DV_DEFINE_SETTER(AcDbText, setPosition, position_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbText, setAlignmentPoint, alignment_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbText, setRotation, rotation_, double)
DV_DEFINE_SETTER(AcDbText, setOblique, oblique_, double)
DV_DEFINE_SETTER(AcDbText, setHorizontalMode, hmode_, AcDb::TextHorzMode)
DV_DEFINE_SETTER(AcDbText, setVerticalMode, vmode_, AcDb::TextVertMode)
DV_DEFINE_SETTER(AcDbText, setThickness, thickness_, double)

ACHAR* AcDbText::textString() const { return dv::newBufferCopy(text_); }

Acad::ErrorStatus AcDbText::setTextString(const ACHAR* text) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  text_ = text ? text : L"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setTextStyle(AcDbObjectId style) {
  if (!AcDbTextStyleTableRecord::cast(dv::peekObject(style))) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  style_ = style;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setHeight(double h) {
  if (!(h > 0.0)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  height_ = h;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setWidthFactor(double f) {
  if (!(f > 0.0)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  widthFactor_ = f;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::mirrorInX(bool mirror) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  mirror_ = mirror ? (mirror_ | 2) : (mirror_ & ~2);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::mirrorInY(bool mirror) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  mirror_ = mirror ? (mirror_ | 4) : (mirror_ & ~4);
  return Acad::eOk;
}

DV_DEFINE_NORMAL_SETTER(AcDbText)

void AcDbText::addedToDatabase() {
  AcDbDatabase* db = database();
  if (!AcDbTextStyleTableRecord::cast(dv::peekObject(style_))) style_ = db->textstyle();
  if (!(height_ > 0.0)) height_ = db->textsize();
}

Acad::ErrorStatus AcDbText::subTransformBy(const AcGeMatrix3d& m) {
  if (!m.isUniScaledOrtho()) return Acad::eNotApplicable;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  position_.transformBy(m);
  alignment_.transformBy(m);
  transformFrame(m, normal_, rotation_);
  height_ *= m.scale();
  thickness_ *= m.scale();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::subGetGeomExtents(AcDbExtents& ext) const { return dv::geo::textExtents(this, ext); }

Acad::ErrorStatus AcDbText::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbEntity::dwgOutFields(filer);
  filer->writePoint3d(position_);
  filer->writePoint3d(alignment_);
  filer->writeString(text_);
  filer->writeHardPointerId(style_);
  filer->writeDouble(height_);
  filer->writeDouble(rotation_);
  filer->writeDouble(widthFactor_);
  filer->writeDouble(oblique_);
  filer->writeDouble(thickness_);
  filer->writeInt16(static_cast<Adesk::Int16>(hmode_));
  filer->writeInt16(static_cast<Adesk::Int16>(vmode_));
  filer->writeInt16(static_cast<Adesk::Int16>(mirror_));
  filer->writeVector3d(normal_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbText::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk) return es;
  AcDbHardPointerId style;
  Adesk::Int16 h = 0, v = 0, mir = 0;
  filer->readPoint3d(&position_);
  filer->readPoint3d(&alignment_);
  filer->readString(text_);
  filer->readHardPointerId(&style);
  filer->readDouble(&height_);
  filer->readDouble(&rotation_);
  filer->readDouble(&widthFactor_);
  filer->readDouble(&oblique_);
  filer->readDouble(&thickness_);
  filer->readInt16(&h);
  filer->readInt16(&v);
  filer->readInt16(&mir);
  filer->readVector3d(&normal_);
  style_ = style;
  hmode_ = static_cast<AcDb::TextHorzMode>(h);
  vmode_ = static_cast<AcDb::TextVertMode>(v);
  mirror_ = mir;
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbText::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbEntity::dxfOutFields(filer);
  const dv::Ocs ocs(normal_);
  filer->writeItem(100, L"AcDbText");
  if (thickness_ != 0.0) filer->writeItem(39, thickness_);
  filer->writeItem(10, ocs.toOcs(position_));
  filer->writeItem(40, height_);
  filer->writeItem(1, text_);
  if (rotation_ != 0.0) filer->writeItem(50, dv::dxfAngleOut(filer, rotation_));
  if (widthFactor_ != 1.0) filer->writeItem(41, widthFactor_);
  if (oblique_ != 0.0) filer->writeItem(51, dv::dxfAngleOut(filer, oblique_));
  filer->writeItem(7, dv::symbolName(style_, L"Standard"));
  if (mirror_ != 0) filer->writeItem(71, Adesk::Int32(mirror_));
  if (hmode_ != AcDb::kTextLeft) filer->writeItem(72, Adesk::Int32(hmode_));
  if (!isDefaultAlignment()) filer->writeItem(11, ocs.toOcs(alignment_));
  if (!dv::isWorldZ(normal_)) filer->writeItem(210, normal_);
  filer->writeItem(100, L"AcDbText");
  if (vmode_ != AcDb::kTextBase) filer->writeItem(73, Adesk::Int32(vmode_));
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbText::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbText") != Acad::eOk) return filer->filerStatus();
  AcDbDatabase* db = filer->database() ? filer->database() : databaseOrWorking();
  const dv::Ocs oldOcs(normal_);
  AcGePoint3d pos = oldOcs.toOcs(position_), align = oldOcs.toOcs(alignment_);
  bool hasAlign = false;
  std::wstring text = text_, style;
  double height = height_, rot = 0.0, width = 1.0, obl = 0.0, thick = 0.0;
  int mir = 0, h = 0, v = 0;
  AcGeVector3d n = AcGeVector3d::kZAxis;
  auto take = [&](const DxfItem& it) {
    switch (it.code) {
      case 39: return it.getReal(thick);
      case 10: return it.getPoint(pos);
      case 40: return it.getReal(height);
      case 1: return it.getString(text);
      case 50: return it.getReal(rot);
      case 41: return it.getReal(width) && width > 0.0;
      case 51: return it.getReal(obl);
      case 7: return it.getString(style);
      case 71: return it.getInt(mir);
      case 72: return it.getInt(h) && h >= 0 && h <= 5;
      case 11:
        hasAlign = true;
        return it.getPoint(align);
      case 73: return it.getInt(v) && v >= 0 && v <= 3;
      case 210: return it.getVector(n) && !n.isZeroLength();
      default: return true;
    }
  };
  dv::readDxfSection(filer, take);
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (filer->atSubclassData(L"AcDbText")) dv::readDxfSection(filer, take);
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  AcDbObjectId styleId = style_;
  if (!style.empty()) {
    styleId = dv::findSymbol(db, AcDb::kTextStyleTable, style);
    if (styleId.isNull()) {
      filer->setError(Acad::eInvalidInput, L"text style %s does not exist", style.c_str());
      return filer->filerStatus();
    }
  }
  normal_ = n.normal();
  const dv::Ocs ocs(normal_);
  position_ = ocs.toWorld(pos);
  alignment_ = hasAlign ? ocs.toWorld(align) : position_;
  text_ = text;
  style_ = styleId;
  height_ = height;
  rotation_ = dv::dxfAngleIn(filer, rot);
  widthFactor_ = width;
  oblique_ = dv::dxfAngleIn(filer, obl);
  thickness_ = thick;
  mirror_ = mir;
  hmode_ = static_cast<AcDb::TextHorzMode>(h);
  vmode_ = static_cast<AcDb::TextVertMode>(v);
  return Acad::eOk;
}

// ---- paragraph text --------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbMText, setLocation, location_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbMText, setRotation, rotation_, double)
DV_DEFINE_SETTER(AcDbMText, setFlowDirection, flow_, FlowDirection)

Acad::ErrorStatus AcDbMText::setContents(const ACHAR* text) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  contents_ = text ? text : L"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setTextHeight(double h) {
  if (!(h > 0.0)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  height_ = h;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setWidth(double w) {
  if (w < 0.0) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  width_ = w;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint a) {
  if (a < kTopLeft || a > kBottomRight) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  attachment_ = a;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setAttachmentMovingLocation(AttachmentPoint a) {
  if (a < kTopLeft || a > kBottomRight) return Acad::eInvalidInput;
  double w = 0.0, h = 0.0;
  if (Acad::ErrorStatus es = dv::geo::mtextActualSize(this, w, h); es != Acad::eOk) return es;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  // Offsets of the attachment points from the top-left corner of the box.
  auto offset = [&](AttachmentPoint p) {
    const int col = (p - 1) % 3, row = (p - 1) / 3;
    return AcGeVector2d(col * w / 2.0, -row * h / 2.0);
  };
  const AcGeVector2d d = offset(a) - offset(attachment_);
  const AcGeVector3d x = direction();
  const AcGeVector3d y = normal_.crossProduct(x).normal();
  location_ += x * d.x + y * d.y;
  attachment_ = a;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setTextStyle(AcDbObjectId style) {
  if (!AcDbTextStyleTableRecord::cast(dv::peekObject(style))) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  style_ = style;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setLineSpacingFactor(double f) {
  if (!(f > 0.0)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  spacing_ = f;
  return Acad::eOk;
}

DV_DEFINE_NORMAL_SETTER(AcDbMText)

AcGeVector3d AcDbMText::direction() const { return directionInPlane(normal_, rotation_); }

double AcDbMText::actualWidth() const {
  double w = 0.0, h = 0.0;
  return dv::geo::mtextActualSize(this, w, h) == Acad::eOk ? w : 0.0;
}

double AcDbMText::actualHeight() const {
  double w = 0.0, h = 0.0;
  return dv::geo::mtextActualSize(this, w, h) == Acad::eOk ? h : 0.0;
}

Acad::ErrorStatus AcDbMText::getBoundingPoints(AcGePoint3dArray& points) const {
  points.removeAll();
  double w = 0.0, h = 0.0;
  if (Acad::ErrorStatus es = dv::geo::mtextActualSize(this, w, h); es != Acad::eOk) return es;
  const int col = (attachment_ - 1) % 3, row = (attachment_ - 1) / 3;
  const AcGeVector3d x = direction();
  const AcGeVector3d y = normal_.crossProduct(x).normal();
  const AcGePoint3d topLeft = location_ - x * (col * w / 2.0) + y * (row * h / 2.0);
  points.append(topLeft);
  points.append(topLeft + x * w);
  points.append(topLeft - y * h);
  points.append(topLeft + x * w - y * h);
  return Acad::eOk;
}

void AcDbMText::addedToDatabase() {
  if (!AcDbTextStyleTableRecord::cast(dv::peekObject(style_))) style_ = database()->textstyle();
}

Acad::ErrorStatus AcDbMText::subTransformBy(const AcGeMatrix3d& m) {
  if (!m.isUniScaledOrtho()) return Acad::eNotApplicable;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  location_.transformBy(m);
  transformFrame(m, normal_, rotation_);
  height_ *= m.scale();
  width_ *= m.scale();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::subGetGeomExtents(AcDbExtents& ext) const { return dv::geo::mtextExtents(this, ext); }
Acad::ErrorStatus AcDbMText::subExplode(AcDbVoidPtrArray& pieces) const { return dv::geo::explodeMText(this, pieces); }

Acad::ErrorStatus AcDbMText::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbEntity::dwgOutFields(filer);
  filer->writePoint3d(location_);
  filer->writeString(contents_);
  filer->writeDouble(height_);
  filer->writeDouble(width_);
  filer->writeDouble(rotation_);
  filer->writeDouble(spacing_);
  filer->writeInt16(static_cast<Adesk::Int16>(attachment_));
  filer->writeInt16(static_cast<Adesk::Int16>(flow_));
  filer->writeHardPointerId(style_);
  filer->writeVector3d(normal_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbMText::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk) return es;
  AcDbHardPointerId style;
  Adesk::Int16 a = 1, f = 1;
  filer->readPoint3d(&location_);
  filer->readString(contents_);
  filer->readDouble(&height_);
  filer->readDouble(&width_);
  filer->readDouble(&rotation_);
  filer->readDouble(&spacing_);
  filer->readInt16(&a);
  filer->readInt16(&f);
  filer->readHardPointerId(&style);
  filer->readVector3d(&normal_);
  attachment_ = static_cast<AttachmentPoint>(a);
  flow_ = static_cast<FlowDirection>(f);
  style_ = style;
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbMText::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbEntity::dxfOutFields(filer);
  filer->writeItem(100, L"AcDbMText");
  filer->writeItem(10, location_);
  filer->writeItem(40, height_);
  filer->writeItem(41, width_);
  filer->writeItem(71, Adesk::Int32(attachment_));
  filer->writeItem(72, Adesk::Int32(flow_));
  const std::size_t chunk = 250;
  std::size_t at = 0;
  while (contents_.size() - at > chunk) {
    filer->writeItem(3, contents_.substr(at, chunk));
    at += chunk;
  }
  filer->writeItem(1, contents_.substr(at));
  filer->writeItem(7, dv::symbolName(style_, L"Standard"));
  if (!dv::isWorldZ(normal_)) filer->writeItem(210, normal_);
  if (rotation_ != 0.0) filer->writeItem(11, direction());
  if (spacing_ != 1.0) filer->writeItem(44, spacing_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbMText::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbMText") != Acad::eOk) return filer->filerStatus();
  AcDbDatabase* db = filer->database() ? filer->database() : databaseOrWorking();
  AcGePoint3d loc = location_;
  std::wstring head, last, style;
  bool hasText = false;
  double height = height_, width = width_, rot = 0.0, spacing = 1.0;
  int att = kTopLeft, flow = kLtoR;
  AcGeVector3d n = AcGeVector3d::kZAxis, dir;
  bool hasDir = false;
  dv::readDxfSection(filer, [&](const DxfItem& it) {
    std::wstring s;
    switch (it.code) {
      case 10: return it.getPoint(loc);
      case 40: return it.getReal(height) && height > 0.0;
      case 41: return it.getReal(width) && width >= 0.0;
      case 71: return it.getInt(att) && att >= kTopLeft && att <= kBottomRight;
      case 72: return it.getInt(flow);
      case 3:
        if (!it.getString(s)) return false;
        head += s;
        return true;
      case 1:
        hasText = true;
        return it.getString(last);
      case 7: return it.getString(style);
      case 210: return it.getVector(n) && !n.isZeroLength();
      case 11:
        hasDir = true;
        return it.getVector(dir);
      case 50: return it.getReal(rot);
      case 44: return it.getReal(spacing) && spacing > 0.0;
      default: return true;
    }
  });
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  AcDbObjectId styleId = style_;
  if (!style.empty()) {
    styleId = dv::findSymbol(db, AcDb::kTextStyleTable, style);
    if (styleId.isNull()) {
      filer->setError(Acad::eInvalidInput, L"text style %s does not exist", style.c_str());
      return filer->filerStatus();
    }
  }
  normal_ = n.normal();
  location_ = loc;
  if (hasText || !head.empty()) contents_ = head + last;
  height_ = height;
  width_ = width;
  attachment_ = static_cast<AttachmentPoint>(att);
  flow_ = static_cast<FlowDirection>(flow);
  style_ = styleId;
  spacing_ = spacing;
  // MTEXT angles are radians in every form of the record.
  rotation_ = hasDir && !dir.isZeroLength() ? angleInPlane(normal_, dir) : rot;
  return Acad::eOk;
}
