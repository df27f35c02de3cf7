/*
 * Implements the common entity base. It holds the bounding-box type AcDbExtents, the property
 * accessors of AcDbEntity, and the public operations that hand over to the protected sub...
 * overrides. It also defines the entity's DXF field table. Property setters check their input
 * first and then call beginWrite, returning early when either fails, so a refused value leaves the
 * entity as it was. Layer and linetype are held as ids: the name forms resolve a name to an id and
 * pass it to the id forms, which accept only a live record of the right table. For an entity in a
 * database, transformBy takes a snapshot and restores it when the result would hold non-finite
 * values.
 */
#include "db/dbentity.h"

#include <algorithm>
#include <cmath>

#include "base/rblist.h"
#include "base/session.h"
#include "base/strutil.h"
#include "db/dbcommongroups.h"
#include "db/dbdatabase.h"
#include "db/dbgeomsvc.h"
#include "db/dbimpl.h"
#include "db/dbproxy.h"
#include "db/dbsymtb.h"
#include "db/dxflexer.h"

DV_RX_DEFINE_ABSTRACT(AcDbEntity, AcDbObject)

const AcDbFullSubentPath kNullSubent;

using dv::DxfItem;

namespace {
// Process-wide count of draw() calls, kept in a function-local static that starts at zero on first
// use. Each AcDbEntity::draw adds one, and dv::entityDrawCount reads it.
int& drawCounter() {
  static int n = 0;
  return n;
}
// A live record of the given class in db under id.
template <class T>
const T* liveRecordIn(AcDbDatabase* db, const AcDbObjectId& id) {
  // Null when the id names no object of class T, when that object is erased, or when db is given
  // and the object lives in another database. With db null the database check is skipped, so an
  // entity not yet added accepts a live record from any database.
  const T* rec = T::cast(dv::peekObject(id));
  if (!rec || rec->isErased()) return nullptr;
  if (db && rec->database() != db) return nullptr;
  return rec;
}
}  // namespace

namespace dv {
int entityDrawCount() { return drawCounter(); }

// Proxies are asked first because they keep the name the record was read under. For other objects
// the class chain is walked from the object's own class upward, and the first non-empty DXF name
// wins, so a class registered without one answers its nearest named ancestor's. No object, or no
// named class in the chain, gives an empty string.
std::wstring dxfNameOf(const AcDbObject* obj) {
  if (!obj) return L"";
  if (const auto* proxy = AcDbProxyEntity::cast(obj)) return proxy->originalDxfName();
  if (const auto* proxy = AcDbProxyObject::cast(obj)) return proxy->originalDxfName();
  for (const AcRxClass* c = obj->isA(); c; c = c->myParent())
    if (*c->dxfName()) return c->dxfName();
  return L"";
}
}  // namespace dv

// ---- extents ----------------------------------------------------------------------
AcDbExtents::AcDbExtents() : min_(1e99, 1e99, 1e99), max_(-1e99, -1e99, -1e99) {}
AcDbExtents::AcDbExtents(const AcGePoint3d& mn, const AcGePoint3d& mx) : min_(mn), max_(mx) {}

// Refuses a box that is inverted on any axis and keeps the old corners. A box whose min equals its
// max on every axis (a single point) is accepted.
Acad::ErrorStatus AcDbExtents::set(const AcGePoint3d& mn, const AcGePoint3d& mx) {
  if (mn.x > mx.x || mn.y > mx.y || mn.z > mx.z) return Acad::eInvalidExtents;
  min_ = mn;
  max_ = mx;
  return Acad::eOk;
}

// Grows each axis independently. A new box has min_ at 1e99 and max_ at -1e99, so the first point
// becomes both corners: adding (2,3,4) to a new box gives min and max (2,3,4).
void AcDbExtents::addPoint(const AcGePoint3d& p) {
  min_.set(std::min(min_.x, p.x), std::min(min_.y, p.y), std::min(min_.z, p.z));
  max_.set(std::max(max_.x, p.x), std::max(max_.y, p.y), std::max(max_.z, p.z));
}

void AcDbExtents::addPoints(const AcGePoint3dArray& points) {
  for (const AcGePoint3d& p : points) addPoint(p);
}

void AcDbExtents::addExt(const AcDbExtents& other) {
  // The early return is needed. An empty box has min 1e99 and max -1e99, and folding its max
  // corner into min_ below would drag min_ down to -1e99 on every axis.
  if (other.isEmpty()) return;
  // addPoint of the other's corners, in place: a run that gathers the
  // extents of many entities calls this for each.
  const AcGePoint3d& a = other.min_;
  const AcGePoint3d& b = other.max_;
  min_.set(std::min(std::min(min_.x, a.x), b.x), std::min(std::min(min_.y, a.y), b.y),
           std::min(std::min(min_.z, a.z), b.z));
  max_.set(std::max(std::max(max_.x, a.x), b.x), std::max(std::max(max_.y, a.y), b.y),
           std::max(std::max(max_.z, a.z), b.z));
}

// Unions the box with a copy of itself moved by v, so it grows only on the side v points to. For
// example, box (0,0,0)-(1,1,1) expanded by (2,0,-1) becomes (0,0,-1)-(3,1,1). An empty box stays
// empty.
void AcDbExtents::expandBy(const AcGeVector3d& v) {
  if (isEmpty()) return;
  addPoint(min_ + v);
  addPoint(max_ + v);
}

void AcDbExtents::transformBy(const AcGeMatrix3d& m) {
  if (isEmpty()) return;
  // The old corners are copied before *this is reset because the loop still reads them. A rotated
  // box's transformed min and max are not its new corners, so all eight corners go through
  // addPoint. Bit 0 of i picks x, bit 1 picks y and bit 2 picks z from max over min; i = 5 gives
  // (max.x, min.y, max.z).
  const AcGePoint3d a = min_, b = max_;
  *this = AcDbExtents();
  for (int i = 0; i < 8; ++i) {
    AcGePoint3d p((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
    addPoint(p.transformBy(m));
  }
}

// ---- properties ---------------------------------------------------------------------
ACHAR* AcDbEntity::layer() const { return dv::newBufferCopy(dv::symbolName(layer_)); }

// Resolves the name in the entity's database, or in the working one before the entity is added.
// The id is then handed to the other overload, so both paths share its liveness check.
Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* name, bool, bool) {
  if (!name) return Acad::eInvalidInput;
  const AcDbObjectId id = dv::findSymbol(databaseOrWorking(), AcDb::kLayerTable, name);
  if (id.isNull()) return Acad::eKeyNotFound;
  return setLayer(id);
}

// Checked before beginWrite, so a bad id is refused without opening the entity for change. layer()
// later reads the name back from this id through dv::symbolName.
Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId layerId, bool, bool) {
  if (!liveRecordIn<AcDbLayerTableRecord>(database(), layerId)) return Acad::eInvalidLayer;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  layer_ = layerId;
  return Acad::eOk;
}

// Accepts 0 (BYBLOCK) through 256 (BYLAYER). The DXF table applies the same 0..256 range to group
// 62 when reading.
Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 index, bool) {
  if (index > 256) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  color_ = index;
  return Acad::eOk;
}

// An id whose name comes back empty reads as ByLayer rather than as an empty name.
ACHAR* AcDbEntity::linetype() const {
  const std::wstring name = dv::symbolName(linetype_);
  return dv::newBufferCopy(name.empty() ? L"ByLayer" : name);
}

// Same two-step path as setLayer: find the name in the linetype table, then store it through the
// id overload.
Acad::ErrorStatus AcDbEntity::setLinetype(const ACHAR* name, bool) {
  if (!name) return Acad::eInvalidInput;
  const AcDbObjectId id = dv::findSymbol(databaseOrWorking(), AcDb::kLinetypeTable, name);
  if (id.isNull()) return Acad::eKeyNotFound;
  return setLinetype(id);
}

Acad::ErrorStatus AcDbEntity::setLinetype(AcDbObjectId linetypeId, bool) {
  // Unlike the layer setter, a dead or foreign id is refused with eInvalidInput.
  if (!liveRecordIn<AcDbLinetypeTableRecord>(database(), linetypeId)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  linetype_ = linetypeId;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double scale, bool) {
  // Written as !(scale > 0.0) so that NaN, which fails every comparison, is refused along with
  // zero and negatives. The isfinite test shuts out infinity.
  if (!(scale > 0.0) || !std::isfinite(scale)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  ltscale_ = scale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLineWeight(AcDb::LineWeight weight, bool) {
  // No range check here: any lineweight value is stored.
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  lineWeight_ = weight;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setVisibility(AcDb::Visibility visibility, bool) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  visibility_ = visibility;
  return Acad::eOk;
}

// Copies the stored ids as they are, without looking them up in this entity's database.
Acad::ErrorStatus AcDbEntity::setPropertiesFrom(const AcDbEntity* other, bool) {
  if (!other) return Acad::eNullEntityPointer;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  layer_ = other->layer_;
  linetype_ = other->linetype_;
  color_ = other->color_;
  ltscale_ = other->ltscale_;
  lineWeight_ = other->lineWeight_;
  visibility_ = other->visibility_;
  return Acad::eOk;
}

void AcDbEntity::setDatabaseDefaults() { setDatabaseDefaults(databaseOrWorking()); }

// Only ids that are not live records of the right table in db are replaced, so a layer or linetype
// already set and valid survives. A null db changes nothing.
void AcDbEntity::setDatabaseDefaults(AcDbDatabase* db) {
  if (!db) return;
  if (!beginWrite()) return;
  if (!liveRecordIn<AcDbLayerTableRecord>(db, layer_)) layer_ = db->clayer();
  if (!liveRecordIn<AcDbLinetypeTableRecord>(db, linetype_)) linetype_ = db->celtype();
}

// ---- display ---------------------------------------------------------------------------
Acad::ErrorStatus AcDbEntity::draw() {
  // Headless, a draw request is only counted. Nothing is rendered, and it always answers eOk.
  ++drawCounter();
  return Acad::eOk;
}

void AcDbEntity::list() const { subList(); }

void AcDbEntity::subList() const {
  // A proxy's record name is the file's, which may hold a NUL.
  acutPrintf(L"\n%s  Layer: \"%s\"\n  Handle = %s", dv::messageText(dv::dxfNameOf(this)).c_str(),
             dv::symbolName(layer_).c_str(), handle().text().c_str());
}

// These public forms add no checks of their own and pass straight to the overridable sub...
// functions.
bool AcDbEntity::worldDraw(AcGiWorldDraw* wd) { return subWorldDraw(wd); }
void AcDbEntity::viewportDraw(AcGiViewportDraw* vd) { subViewportDraw(vd); }
Acad::ErrorStatus AcDbEntity::highlight(const AcDbFullSubentPath& subId, bool all) const { return subHighlight(subId, all); }
Acad::ErrorStatus AcDbEntity::unhighlight(const AcDbFullSubentPath& subId, bool all) const {
  return subUnhighlight(subId, all);
}

// ---- geometry ------------------------------------------------------------------------------
Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d& xform) {
  // Refused before anything is touched. The misuse is also recorded, so a caller who did not open
  // the entity for write can be traced.
  if (!isWriteEnabled()) {
    dv::recordDbMisuse(L"transformBy on an entity that is not open for write");
    return Acad::eNotOpenForWrite;
  }
  // All sixteen entries, the projective row included, must be finite before any override sees the
  // matrix.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(xform.entry[r][c])) return Acad::eInvalidInput;
  // An entity outside any database is transformed without the snapshot guard below.
  if (!database()) return subTransformBy(xform);
  // A finite transform can still carry a value past the largest double; an
  // entity of a drawing takes no value a save would refuse.
  const std::vector<std::uint8_t> before = dv::ObjectAccess::snapshot(this);
  const Acad::ErrorStatus es = subTransformBy(xform);
  // A failing override's status is returned as it is, without restoring the snapshot. A success is
  // kept only when dv::valuesAreFinite finds nothing out of range.
  if (es != Acad::eOk || dv::valuesAreFinite(this)) return es;
  dv::ObjectAccess::restore(this, before);
  return Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbEntity::getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& ent) const {
  // ent is cleared first, so the caller sees null rather than a stale pointer when the override
  // fails before setting it.
  ent = nullptr;
  return subGetTransformedCopy(xform, ent);
}

Acad::ErrorStatus AcDbEntity::subGetTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& ent) const {
  // The clone goes through the public transformBy, so it gets the same finiteness checks. On
  // failure it is deleted and ent is nulled. A clone that is not an entity answers eNotApplicable.
  ent = AcDbEntity::cast(clone());
  if (!ent) return Acad::eNotApplicable;
  Acad::ErrorStatus es = ent->transformBy(xform);
  if (es != Acad::eOk) {
    delete ent;
    ent = nullptr;
  }
  return es;
}

Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents& extents) const {
  // Only eNotImplementedYet falls back to the exploded pieces; any other status from the override
  // is returned unchanged.
  const Acad::ErrorStatus es = subGetGeomExtents(extents);
  if (es != Acad::eNotImplementedYet) return es;
  // A class without extents of its own is boxed by its exploded pieces.
  return dv::geo::explodedExtents(this, extents);
}
Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray& entitySet) const { return subExplode(entitySet); }

Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* ent, AcDb::Intersect intType, AcGePoint3dArray& points,
                                            Adesk::GsMarker a, Adesk::GsMarker b) const {
  // A null other entity is refused here, so no override has to test for it.
  if (!ent) return Acad::eNullEntityPointer;
  return subIntersectWith(ent, intType, points, a, b);
}

Acad::ErrorStatus AcDbEntity::intersectWith(const AcDbEntity* ent, AcDb::Intersect intType, const AcGePlane& plane,
                                            AcGePoint3dArray& points, Adesk::GsMarker a, Adesk::GsMarker b) const {
  if (!ent) return Acad::eNullEntityPointer;
  return subIntersectWith(ent, intType, plane, points, a, b);
}

Acad::ErrorStatus AcDbEntity::subIntersectWith(const AcDbEntity* ent, AcDb::Intersect intType,
                                               AcGePoint3dArray& points, Adesk::GsMarker, Adesk::GsMarker) const {
  // The null plane selects the unprojected form in dv::geo::intersect. The two GS markers are not
  // passed on.
  return dv::geo::intersect(this, ent, intType, nullptr, points);
}

Acad::ErrorStatus AcDbEntity::subIntersectWith(const AcDbEntity* ent, AcDb::Intersect intType,
                                               const AcGePlane& plane, AcGePoint3dArray& points, Adesk::GsMarker,
                                               Adesk::GsMarker) const {
  return dv::geo::intersect(this, ent, intType, &plane, points);
}

Acad::ErrorStatus AcDbEntity::getOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker mark, const AcGePoint3d& pick,
                                             const AcGePoint3d& last, const AcGeMatrix3d& view,
                                             AcGePoint3dArray& snaps, AcDbIntArray& geomIds) const {
  return subGetOsnapPoints(mode, mark, pick, last, view, snaps, geomIds);
}

Acad::ErrorStatus AcDbEntity::getGripPoints(AcGePoint3dArray& grips, AcDbIntArray& modes, AcDbIntArray& geomIds) const {
  return subGetGripPoints(grips, modes, geomIds);
}

Acad::ErrorStatus AcDbEntity::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  // Same write guard and misuse record as transformBy, checked before the override runs.
  if (!isWriteEnabled()) {
    dv::recordDbMisuse(L"moveGripPointsAt on an entity that is not open for write");
    return Acad::eNotOpenForWrite;
  }
  return subMoveGripPointsAt(indices, offset);
}

// ---- filing -----------------------------------------------------------------------------------
namespace {
// Whether the entity's owner is its database's paper-space block (whose id
// the database keeps while nothing changes).
bool inPaperSpace(const AcDbEntity* ent) {
  // False for an entity with no database or no owner. The owner id must equal the database's
  // paper-space id and also resolve to a block table record.
  const AcDbDatabase* db = ent->database();
  if (!db || ent->ownerId().isNull() || ent->ownerId() != db->paperSpaceId()) return false;
  return AcDbBlockTableRecord::cast(dv::peekObject(ent->ownerId())) != nullptr;
}
}  // namespace

// Built once as a function-local static and returned by reference, so every reader and writer of
// the common groups shares this one table.
DV_DEFINE_FIELDS(AcDbEntity, AcDbObject) {
  using K = dv::FieldKind;
  static const dv::ClassFields table{{{L"AcDbEntity",
                                       {
                                           dv::field(67, K::kInt,
                                                     [](const AcDbObject* o, DxfItem& it) {
                                                       // Group 67 is computed from the owner and never
                                                       // stored. The nullptr reader makes it write-only,
                                                       // and defaultWhen leaves it out of the output unless
                                                       // the entity is in paper space.
                                                       it.setInt(67, inPaperSpace(static_cast<const AcDbEntity*>(o)) ? 1 : 0);
                                                     },
                                                     nullptr, dv::kFieldWriteOnly)
                                               .orDefault(0)
                                               .defaultWhen([](const AcDbObject* o) {
                                                 return !inPaperSpace(static_cast<const AcDbEntity*>(o));
                                               }),
                                           dv::field<&AcDbEntity::layer_>(8, K::kSymbol, dv::kFieldKeepBlank)
                                               .symbol(AcDb::kLayerTable, L"layer", L"0"),
                                           dv::field<&AcDbEntity::linetype_>(6, K::kSymbol)
                                               .symbol(AcDb::kLinetypeTable, L"linetype", L"ByLayer")
                                               .orDefault(L"ByLayer"),
                                           dv::field<&AcDbEntity::color_>(62, K::kInt)
                                               .range(0, 256, L"colour %d out of range")
                                               .orDefault(kColorByLayer),
                                           dv::field<&AcDbEntity::lineWeight_>(370, K::kInt).orDefault(AcDb::kLnWtByLayer),
                                           dv::field<&AcDbEntity::ltscale_>(48, K::kReal, dv::kFieldPositive).orDefault(1.0),
                                           dv::field(60, K::kInt,
                                                     [](const AcDbObject* o, DxfItem& it) {
                                                       // Visibility is written as its enum value.
                                                       it.setInt(60, static_cast<const AcDbEntity*>(o)->visibility_);
                                                     },
                                                     [](AcDbObject* o, const DxfItem& it) {
                                                       // On reading, any non-zero integer means invisible,
                                                       // so 2 reads as invisible as well as 1.
                                                       static_cast<AcDbEntity*>(o)->visibility_ =
                                                           it.integer ? AcDb::kInvisible : AcDb::kVisible;
                                                     })
                                               .orDefault(AcDb::kVisible)
                                               .defaultWhen([](const AcDbObject* o) {
                                                 // Left out of the output when visible, which matches
                                                 // its default.
                                                 return static_cast<const AcDbEntity*>(o)->visibility_ == AcDb::kVisible;
                                               }),
                                           dv::kept(420),
                                           dv::kept(430),
                                           dv::kept(440),
                                           dv::kept(347),
                                           dv::kept(348),
                                           dv::kept(380),
                                           dv::kept(390),
                                           dv::kept(284),
                                       },
                                       false,
                                       &dv::commonGroupsHook()}}};
  return table;
}

