#include "db/dbblkref.h"

#include <cmath>

#include "db/dbcurve.h"
#include "db/dbdatabase.h"
#include "db/dbents.h"
#include "db/dbgeomsvc.h"
#include "db/dbimpl.h"
#include "db/dbsymtb.h"
#include "db/giworlddraw.h"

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
  if (!dv::isFiniteValue(s) || s.sx == 0.0 || s.sy == 0.0 || s.sz == 0.0) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  scale_ = s;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setRotation(double angle) {
  if (!std::isfinite(angle)) return Acad::eInvalidInput;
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

bool AcDbBlockReference::subWorldDraw(AcGiWorldDraw* wd) {
  const auto* btr = AcDbBlockTableRecord::cast(dv::peekObject(block_));
  if (!btr) return true;
  wd->geometry().pushModelTransform(blockTransform());
  for (const AcDbObjectId& id : btr->entityIds()) {
    AcDbEntity* ent = AcDbEntity::cast(dv::peekObject(id));
    if (ent && !ent->isErased()) wd->geometry().draw(ent);
  }
  wd->geometry().popModelTransform();
  return true;
}

// ---- filing ---------------------------------------------------------------------------
namespace {
using K = dv::FieldKind;
struct ScaleFactor;
}  // namespace

// The scale factor along axis k (41, 42, 43): 1 when left out, never 0.
template <>
struct dv::FieldAccess<ScaleFactor> {
  template <int k>
  static dv::FieldDef of() {
    static constexpr double AcGeScale3d::*kAxis[] = {&AcGeScale3d::sx, &AcGeScale3d::sy, &AcGeScale3d::sz};
    return dv::field(41 + k, K::kReal,
                     [](const AcDbObject* o, DxfItem& it) {
                       it = DxfItem::ofReal(41 + k, static_cast<const AcDbBlockReference*>(o)->scale_.*kAxis[k]);
                     },
                     [](AcDbObject* o, const DxfItem& it) {
                       static_cast<AcDbBlockReference*>(o)->scale_.*kAxis[k] = it.real;
                     },
                     dv::kFieldNonZero)
        .orDefault(1.0);
  }
};

DV_DEFINE_FIELDS(AcDbBlockReference, AcDbEntity) {
  using R = AcDbBlockReference;
  using Scale = dv::FieldAccess<ScaleFactor>;
  static const dv::ClassFields table{
      {{L"AcDbBlockReference",
        {
            // "Attributes follow": the drawing-file writer adds it when the
            // reference has attributes, and its reader reads it.
            dv::claimed(66),
            dv::field<&R::block_>(2, K::kSymbol, dv::kFieldKeepBlank)
                .symbol(AcDb::kBlockTable, L"block")
                .checkedBy([](const AcDbObject* o, const DxfItem& v, AcDbDxfFiler* filer) {
                  if (o->ownerId().isNull() || v.id != o->ownerId()) return true;
                  filer->setError(Acad::eSelfReference, L"block %s inserts itself", dv::symbolName(v.id).c_str());
                  return false;
                }),
            dv::field<&R::position_>(10, K::kOcsPoint).ocsOf<&R::normal_>(),
            Scale::of<0>(),
            Scale::of<1>(),
            Scale::of<2>(),
            dv::field<&R::rotation_>(50, K::kAngle, dv::kFieldReduced).orDefault(0.0),
            dv::field<&R::normal_>(210, K::kNormal)
                .orDefault(AcGeVector3d::kZAxis)
                .defaultWhen([](const AcDbObject* o) { return dv::isWorldZ(static_cast<const R*>(o)->normal_); }),
        }}}};
  return table;
}
