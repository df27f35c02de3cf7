#include "db/dbblkref.h"

#include <cmath>

#include "db/dbcurve.h"
#include "db/dbdatabase.h"
#include "db/dbents.h"
#include "db/dbgeomsvc.h"
#include "db/dbimpl.h"
#include "db/dbsymtb.h"

DV_RX_DEFINE(AcDbBlockReference, AcDbEntity, L"INSERT")

using dv::DxfItem;

AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord)
    : block_(blockTableRecord), position_(position) {}

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId id) {
  if (!AcDbBlockTableRecord::cast(dv::peekObject(id))) return Acad::eInvalidInput;
  if (!ownerId().isNull() && id == ownerId()) return Acad::eSelfReference;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  block_ = id;
  return Acad::eOk;
}

DV_DEFINE_SETTER(AcDbBlockReference, setPosition, position_, const AcGePoint3d&)

Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& s) {
  if (s.sx == 0.0 || s.sy == 0.0 || s.sz == 0.0) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  scale_ = s;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setRotation(double angle) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  rotation_ = dv::normalizeAngle(angle);
  return Acad::eOk;
}

DV_DEFINE_NORMAL_SETTER(AcDbBlockReference)

AcGeMatrix3d AcDbBlockReference::blockTransform() const {
  const dv::Ocs ocs(normal_);
  const AcGeVector3d x = ocs.x * std::cos(rotation_) + ocs.y * std::sin(rotation_);
  const AcGeVector3d y = ocs.z.crossProduct(x);
  const AcGeVector3d cols[3] = {x * scale_.sx, y * scale_.sy, ocs.z * scale_.sz};
  AcGePoint3d origin;
  if (const auto* btr = AcDbBlockTableRecord::cast(dv::peekObject(block_))) origin = btr->origin();
  AcGeMatrix3d m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.entry[r][c] = cols[c][r];
  // The block's origin lands on the position.
  AcGePoint3d o = origin;
  o.transformBy(m);
  for (int r = 0; r < 3; ++r) m.entry[r][3] = position_[r] - o[r];
  return m;
}

Acad::ErrorStatus AcDbBlockReference::subTransformBy(const AcGeMatrix3d& m) {
  if (!m.isUniScaledOrtho()) return Acad::eNotApplicable;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  AcGeVector3d x = dv::Ocs(normal_).x * std::cos(rotation_) + dv::Ocs(normal_).y * std::sin(rotation_);
  x.transformBy(m);
  AcGeVector3d n = normal_;
  n.transformBy(m);
  const auto& e = m.entry;
  const double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                     e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  position_.transformBy(m);
  normal_ = n.normal();
  const dv::Ocs ocs(normal_);
  const double s = m.scale();
  scale_ = AcGeScale3d(scale_.sx * s, scale_.sy * s, scale_.sz * s);
  if (det < 0) {
    // A mirror: the block's X axis turns round and its X scale changes sign.
    x.negate();
    scale_ = AcGeScale3d(-scale_.sx, scale_.sy, scale_.sz);
  }
  rotation_ = dv::normalizeAngle(std::atan2(x.dotProduct(ocs.y), x.dotProduct(ocs.x)));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::geomExtentsBestFit(AcDbExtents& ext, const AcGeMatrix3d& parent) const {
  return dv::geo::blockExtents(this, parent, ext);
}

Acad::ErrorStatus AcDbBlockReference::subGetGeomExtents(AcDbExtents& ext) const { return geomExtentsBestFit(ext); }

Acad::ErrorStatus AcDbBlockReference::subExplode(AcDbVoidPtrArray& pieces) const {
  const auto* btr = AcDbBlockTableRecord::cast(dv::peekObject(block_));
  if (!btr) return Acad::eInvalidInput;
  const AcGeMatrix3d m = blockTransform();
  AcDbVoidPtrArray made;
  for (const AcDbObjectId& id : btr->entityIds()) {
    const auto* ent = AcDbEntity::cast(dv::peekObject(id));
    if (!ent || ent->isErased()) continue;
    AcDbEntity* copy = AcDbEntity::cast(ent->clone());
    if (!copy) continue;
    Acad::ErrorStatus es = copy->transformBy(m);
    if (es != Acad::eOk) {
      delete copy;
      for (void* p : made) delete static_cast<AcDbEntity*>(p);
      return es;
    }
    made.append(copy);
  }
  pieces.append(made);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbEntity::dwgOutFields(filer);
  filer->writeHardPointerId(block_);
  filer->writePoint3d(position_);
  filer->writeScale3d(scale_);
  filer->writeDouble(rotation_);
  filer->writeVector3d(normal_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockReference::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk) return es;
  AcDbHardPointerId block;
  filer->readHardPointerId(&block);
  filer->readPoint3d(&position_);
  filer->readScale3d(&scale_);
  filer->readDouble(&rotation_);
  filer->readVector3d(&normal_);
  block_ = block;
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockReference::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbEntity::dxfOutFields(filer);
  filer->writeItem(100, L"AcDbBlockReference");
  const auto* btr = AcDbBlockTableRecord::cast(dv::peekObject(block_));
  filer->writeItem(2, btr ? btr->name() : std::wstring());
  filer->writeItem(10, dv::Ocs(normal_).toOcs(position_));
  if (scale_.sx != 1.0) filer->writeItem(41, scale_.sx);
  if (scale_.sy != 1.0) filer->writeItem(42, scale_.sy);
  if (scale_.sz != 1.0) filer->writeItem(43, scale_.sz);
  if (rotation_ != 0.0) filer->writeItem(50, dv::dxfAngleOut(filer, rotation_));
  if (!dv::isWorldZ(normal_)) filer->writeItem(210, normal_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockReference::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbBlockReference") != Acad::eOk) return filer->filerStatus();
  AcDbDatabase* db = filer->database() ? filer->database() : databaseOrWorking();
  std::wstring name;
  AcGePoint3d pos = dv::Ocs(normal_).toOcs(position_);
  double sx = 1.0, sy = 1.0, sz = 1.0, rot = 0.0;
  AcGeVector3d n = AcGeVector3d::kZAxis;
  dv::readDxfSection(filer, [&](const DxfItem& it) {
    switch (it.code) {
      case 2: return it.getString(name);
      case 10: return it.getPoint(pos);
      case 41: return it.getReal(sx) && sx != 0.0;
      case 42: return it.getReal(sy) && sy != 0.0;
      case 43: return it.getReal(sz) && sz != 0.0;
      case 50: return it.getReal(rot);
      case 210: return it.getVector(n) && !n.isZeroLength();
      default: return true;
    }
  });
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  AcDbObjectId block = block_;
  if (!name.empty()) {
    block = dv::findSymbol(db, AcDb::kBlockTable, name);
    if (block.isNull()) {
      filer->setError(Acad::eInvalidInput, L"block %s does not exist", name.c_str());
      return filer->filerStatus();
    }
  }
  if (!ownerId().isNull() && block == ownerId()) {
    filer->setError(Acad::eSelfReference, L"block %s inserts itself", name.c_str());
    return filer->filerStatus();
  }
  block_ = block;
  normal_ = n.normal();
  position_ = dv::Ocs(normal_).toWorld(pos);
  scale_ = AcGeScale3d(sx, sy, sz);
  rotation_ = dv::normalizeAngle(dv::dxfAngleIn(filer, rot));
  return Acad::eOk;
}
