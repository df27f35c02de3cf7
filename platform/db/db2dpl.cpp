#include "db/db2dpl.h"

#include <cmath>

#include "db/dbdatabase.h"
#include "db/dbgeomsvc.h"
#include "db/dbimpl.h"

DV_RX_DEFINE(AcDb2dVertex, AcDbEntity, L"VERTEX")
DV_RX_DEFINE(AcDb2dPolyline, AcDbCurve, L"POLYLINE")

using dv::DxfItem;
using dv::ObjectAccess;

// ---- vertex ------------------------------------------------------------------------
AcDb2dVertex::AcDb2dVertex(const AcGePoint3d& position, double bulge, double startWidth, double endWidth, double tangent)
    : position_(position), bulge_(bulge), startWidth_(startWidth), endWidth_(endWidth), tangent_(tangent) {}

#define DV_VERTEX_SETTER(NAME, FIELD)                  \
  Acad::ErrorStatus AcDb2dVertex::NAME(double v) {     \
    if (!std::isfinite(v)) return Acad::eInvalidInput; \
    if (!beginWrite()) return Acad::eNotOpenForWrite;  \
    FIELD = v;                                         \
    return Acad::eOk;                                  \
  }
DV_VERTEX_SETTER(setBulge, bulge_)
DV_VERTEX_SETTER(setStartWidth, startWidth_)
DV_VERTEX_SETTER(setEndWidth, endWidth_)
#undef DV_VERTEX_SETTER

Acad::ErrorStatus AcDb2dVertex::setTangent(double t) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  tangent_ = t;
  flags_ |= 2;
  return Acad::eOk;
}

DV_DEFINE_SETTER(AcDb2dVertex, setPosition, position_, const AcGePoint3d&)

Acad::ErrorStatus AcDb2dVertex::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbEntity::dwgOutFields(filer);
  filer->writePoint3d(position_);
  filer->writeDouble(bulge_);
  filer->writeDouble(startWidth_);
  filer->writeDouble(endWidth_);
  filer->writeDouble(tangent_);
  filer->writeInt32(flags_);
  filer->writeInt32(type_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDb2dVertex::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk) return es;
  Adesk::Int32 flags = 0, type = 0;
  filer->readPoint3d(&position_);
  filer->readDouble(&bulge_);
  filer->readDouble(&startWidth_);
  filer->readDouble(&endWidth_);
  filer->readDouble(&tangent_);
  filer->readInt32(&flags);
  filer->readInt32(&type);
  flags_ = flags;
  type_ = static_cast<AcDb::Vertex2dType>(type);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDb2dVertex::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbEntity::dxfOutFields(filer);
  filer->writeItem(100, L"AcDbVertex");
  filer->writeItem(100, L"AcDb2dVertex");
  filer->writeItem(10, position_);
  if (startWidth_ != 0.0) filer->writeItem(40, startWidth_);
  if (endWidth_ != 0.0) filer->writeItem(41, endWidth_);
  filer->writeItem(42, bulge_);
  filer->writeItem(70, Adesk::Int32(flags_));
  if (flags_ & 2) filer->writeItem(50, dv::dxfAngleOut(filer, tangent_));
  return filer->filerStatus();
}

Acad::ErrorStatus AcDb2dVertex::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbVertex") != Acad::eOk) return filer->filerStatus();
  dv::readDxfSection(filer, [](const DxfItem&) { return true; });
  if (dv::expectSubclass(filer, L"AcDb2dVertex") != Acad::eOk) return filer->filerStatus();
  AcGePoint3d p = position_;
  double b = 0.0, s = 0.0, e = 0.0, t = 0.0;
  int flags = 0;
  dv::readDxfSection(filer, [&](const DxfItem& it) {
    switch (it.code) {
      case 10: return it.getPoint(p);
      case 40: return it.getReal(s) && s >= 0.0;
      case 41: return it.getReal(e) && e >= 0.0;
      case 42: return it.getReal(b) && std::isfinite(b);
      case 70: return it.getInt(flags);
      case 50: return it.getReal(t);
      default: return true;
    }
  });
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  position_ = p;
  bulge_ = b;
  startWidth_ = s;
  endWidth_ = e;
  flags_ = flags;
  tangent_ = dv::dxfAngleIn(filer, t);
  return Acad::eOk;
}

// ---- vertex iterator ----------------------------------------------------------------
AcDbObjectIterator::AcDbObjectIterator(AcDbObjectId ownerId, bool skipErased)
    : cursor_(ownerId,
              [](AcDbObjectId id) -> const std::vector<AcDbObjectId>* {
                const auto* pl = AcDb2dPolyline::cast(dv::peekObject(id));
                return pl ? &pl->vertexIds() : nullptr;
              }),
      skipErased_(skipErased) {
  start();
}

void AcDbObjectIterator::start(bool atEnd) { cursor_.start(!atEnd, skipErased_); }
bool AcDbObjectIterator::done() const { return cursor_.done(); }
void AcDbObjectIterator::step(bool backwards, bool skipErased) { cursor_.step(!backwards, skipErased); }
AcDbObjectId AcDbObjectIterator::objectId() const { return cursor_.id(); }
Acad::ErrorStatus AcDbObjectIterator::seek(AcDbObjectId id) { return cursor_.seek(id); }

// ---- polyline ------------------------------------------------------------------------
AcDb2dPolyline::AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation, bool closed,
                               double defStartWidth, double defEndWidth, const AcGeDoubleArray* bulges)
    : type_(type), closed_(closed), elevation_(elevation), defStartWidth_(defStartWidth), defEndWidth_(defEndWidth) {
  for (int i = 0; i < vertices.length(); ++i) {
    const double b = bulges && i < bulges->length() ? (*bulges)[i] : 0.0;
    held_.push_back(new AcDb2dVertex(AcGePoint3d(vertices[i].x, vertices[i].y, elevation), b, defStartWidth, defEndWidth));
  }
}

AcDb2dPolyline::~AcDb2dPolyline() {
  for (AcDb2dVertex* v : held_) delete v;
}

DV_DEFINE_SETTER(AcDb2dPolyline, setPolyType, type_, AcDb::Poly2dType)
DV_DEFINE_SETTER(AcDb2dPolyline, setElevation, elevation_, double)
DV_DEFINE_SETTER(AcDb2dPolyline, setThickness, thickness_, double)
DV_DEFINE_SETTER(AcDb2dPolyline, setDefaultStartWidth, defStartWidth_, double)
DV_DEFINE_SETTER(AcDb2dPolyline, setDefaultEndWidth, defEndWidth_, double)

Acad::ErrorStatus AcDb2dPolyline::makeClosed() {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  closed_ = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::makeOpen() {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  closed_ = false;
  return Acad::eOk;
}

DV_DEFINE_NORMAL_SETTER(AcDb2dPolyline)

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDb2dVertex* vertex) {
  AcDbObjectId id;
  return appendVertex(id, vertex);
}

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex) {
  id.setNull();
  if (!vertex) return Acad::eNullEntityPointer;
  if (vertex->database()) return Acad::eAlreadyInDb;
  if (!isWriteEnabled()) {
    dv::recordDbMisuse(L"appendVertex on a polyline that is not open for write");
    return Acad::eNotOpenForWrite;
  }
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  AcDbDatabase* db = database();
  if (!db) {
    held_.push_back(vertex);
    return Acad::eOk;
  }
  if (Acad::ErrorStatus es = db->addAcDbObject(id, vertex); es != Acad::eOk) return es;
  ObjectAccess::setOwner(vertex, objectId());
  vertex->setPropertiesFrom(this);
  vertices_.push_back(id);
  return Acad::eOk;
}

void AcDb2dPolyline::addedToDatabase() {
  AcDbDatabase* db = database();
  for (AcDb2dVertex* v : held_) {
    AcDbObjectId id;
    if (dv::addOwnedObject(db, objectId(), v, id) == Acad::eOk) vertices_.push_back(id);
  }
  held_.clear();
  if (seqEnd_.isNull()) dv::addOwnedObject(db, objectId(), new AcDbSequenceEnd(), seqEnd_);
}

AcDbObjectIterator* AcDb2dPolyline::vertexIterator() const { return new AcDbObjectIterator(objectId()); }

Acad::ErrorStatus AcDb2dPolyline::openVertex(AcDb2dVertex*& vertex, AcDbObjectId id, AcDb::OpenMode mode,
                                             bool openErased) const {
  vertex = nullptr;
  bool mine = false;
  for (const AcDbObjectId& v : vertices_) mine = mine || v == id;
  if (!mine) return Acad::eInvalidInput;
  return acdbOpenObject(vertex, id, mode, openErased);
}

Acad::ErrorStatus AcDb2dPolyline::openSequenceEnd(AcDbSequenceEnd*& seqEnd, AcDb::OpenMode mode) {
  return acdbOpenObject(seqEnd, seqEnd_, mode);
}

AcGePoint3d AcDb2dPolyline::vertexPosition(const AcDb2dVertex& vertex) const {
  const AcGePoint3d p = vertex.position();
  return dv::Ocs(normal_).toWorld(AcGePoint3d(p.x, p.y, elevation_));
}

std::vector<const AcDb2dVertex*> AcDb2dPolyline::vertexObjects() const {
  std::vector<const AcDb2dVertex*> out;
  if (!database()) {
    out.assign(held_.begin(), held_.end());
    return out;
  }
  for (const AcDbObjectId& id : vertices_) {
    const auto* v = AcDb2dVertex::cast(dv::peekObject(id));
    if (v && !v->isErased()) out.push_back(v);
  }
  return out;
}

dv::PlinePath AcDb2dPolyline::path() const {
  dv::PlinePath p;
  p.closed = closed_;
  p.elevation = elevation_;
  p.normal = normal_;
  for (const AcDb2dVertex* v : vertexObjects()) {
    dv::PathVertex pv;
    pv.pt.set(v->position().x, v->position().y);
    pv.bulge = v->bulge();
    pv.startWidth = v->startWidth();
    pv.endWidth = v->endWidth();
    p.v.push_back(pv);
  }
  return p;
}

Acad::ErrorStatus AcDb2dPolyline::getStartParam(double& p) const {
  p = 0.0;
  return Acad::eOk;
}
Acad::ErrorStatus AcDb2dPolyline::getEndParam(double& p) const {
  p = path().numSegments();
  return Acad::eOk;
}
Acad::ErrorStatus AcDb2dPolyline::getStartPoint(AcGePoint3d& p) const { return path().pointAtParam(0.0, p); }
Acad::ErrorStatus AcDb2dPolyline::getEndPoint(AcGePoint3d& p) const {
  const dv::PlinePath path_ = path();
  return path_.pointAtParam(path_.numSegments(), p);
}
Acad::ErrorStatus AcDb2dPolyline::getPointAtParam(double param, AcGePoint3d& p) const {
  return path().pointAtParam(param, p);
}
Acad::ErrorStatus AcDb2dPolyline::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  return path().paramAtPoint(p, param);
}
Acad::ErrorStatus AcDb2dPolyline::getDistAtParam(double param, double& dist) const {
  return path().distAtParam(param, dist);
}
Acad::ErrorStatus AcDb2dPolyline::getParamAtDist(double dist, double& param) const {
  return path().paramAtDist(dist, param);
}
Acad::ErrorStatus AcDb2dPolyline::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend) const {
  const dv::PlinePath p = path();
  if (p.v.empty()) return Acad::eDegenerateGeometry;
  if (extend) return dv::geo::closestPoint(this, given, true, onCurve);
  onCurve = p.closestPoint(given);
  return Acad::eOk;
}
Acad::ErrorStatus AcDb2dPolyline::getFirstDeriv(double param, AcGeVector3d& d) const {
  return path().firstDeriv(param, d);
}
Acad::ErrorStatus AcDb2dPolyline::getArea(double& area) const {
  area = std::fabs(path().signedArea());
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  dv::PlinePath p = path();
  Acad::ErrorStatus es = p.transform(m);
  if (es != Acad::eOk) return es;
  // Vertices in the database are changed through write opens (undo sees them).
  std::vector<AcDb2dVertex*> targets;
  std::vector<AcDbObject*> opened;
  if (!database()) {
    targets = held_;
  } else {
    for (const AcDbObjectId& id : vertices_) {
      AcDb2dVertex* v = nullptr;
      if (acdbOpenObject(v, id, AcDb::kForWrite) == Acad::eOk) {
        targets.push_back(v);
        opened.push_back(v);
      } else if (!id.isErased()) {
        for (AcDbObject* o : opened) o->close();
        return Acad::eWasOpenForWrite;
      }
    }
  }
  for (std::size_t i = 0; i < targets.size() && i < p.v.size(); ++i) {
    targets[i]->setPosition(AcGePoint3d(p.v[i].pt.x, p.v[i].pt.y, p.elevation));
    targets[i]->setBulge(p.v[i].bulge);
    targets[i]->setStartWidth(p.v[i].startWidth);
    targets[i]->setEndWidth(p.v[i].endWidth);
  }
  for (AcDbObject* o : opened) o->close();
  elevation_ = p.elevation;
  normal_ = p.normal;
  thickness_ *= m.scale();
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::subGetGeomExtents(AcDbExtents& ext) const {
  const dv::PlinePath p = path();
  if (p.v.empty()) return Acad::eInvalidExtents;
  p.extents(ext);
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::subExplode(AcDbVoidPtrArray& pieces) const {
  path().explode(this, pieces);
  return Acad::eOk;
}

// Copies carry the vertices themselves; undo snapshots only their ids (the
// vertices are objects of their own there).
Acad::ErrorStatus AcDb2dPolyline::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbCurve::dwgOutFields(filer);
  filer->writeInt32(type_);
  filer->writeBool(closed_);
  filer->writeDouble(elevation_);
  filer->writeDouble(thickness_);
  filer->writeDouble(defStartWidth_);
  filer->writeDouble(defEndWidth_);
  filer->writeVector3d(normal_);
  if (filer->filerType() == AcDb::kCopyFiler) {
    const std::vector<const AcDb2dVertex*> vs = vertexObjects();
    filer->writeUInt32(static_cast<Adesk::UInt32>(vs.size()));
    for (const AcDb2dVertex* v : vs) v->dwgOutFields(filer);
  } else {
    dv::writeOwnedIds(filer, vertices_);
    filer->writeHardOwnershipId(seqEnd_);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus AcDb2dPolyline::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dwgInFields(filer); es != Acad::eOk) return es;
  Adesk::Int32 type = 0;
  filer->readInt32(&type);
  filer->readBool(&closed_);
  filer->readDouble(&elevation_);
  filer->readDouble(&thickness_);
  filer->readDouble(&defStartWidth_);
  filer->readDouble(&defEndWidth_);
  filer->readVector3d(&normal_);
  type_ = static_cast<AcDb::Poly2dType>(type);
  if (filer->filerType() == AcDb::kCopyFiler) {
    Adesk::UInt32 n = 0;
    filer->readUInt32(&n);
    for (AcDb2dVertex* v : held_) delete v;
    held_.clear();
    for (Adesk::UInt32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
      auto* v = new AcDb2dVertex();
      v->dwgInFields(filer);
      held_.push_back(v);
    }
    return filer->filerStatus();
  }
  std::vector<AcDbObjectId> ids;
  dv::readOwnedIds(filer, ids);
  AcDbHardOwnershipId end;
  filer->readHardOwnershipId(&end);
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  vertices_ = std::move(ids);
  seqEnd_ = end;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbCurve::dxfOutFields(filer);
  filer->writeItem(100, L"AcDb2dPolyline");
  filer->writeItem(66, Adesk::Int32(1));
  filer->writeItem(10, AcGePoint3d(0.0, 0.0, elevation_));
  if (thickness_ != 0.0) filer->writeItem(39, thickness_);
  filer->writeItem(70, Adesk::Int32((closed_ ? 1 : 0) | (type_ == AcDb::k2dFitCurvePoly ? 2 : 0) |
                                    (type_ == AcDb::k2dQuadSplinePoly || type_ == AcDb::k2dCubicSplinePoly ? 4 : 0)));
  if (defStartWidth_ != 0.0) filer->writeItem(40, defStartWidth_);
  if (defEndWidth_ != 0.0) filer->writeItem(41, defEndWidth_);
  if (type_ == AcDb::k2dQuadSplinePoly) filer->writeItem(75, Adesk::Int32(5));
  if (type_ == AcDb::k2dCubicSplinePoly) filer->writeItem(75, Adesk::Int32(6));
  if (!dv::isWorldZ(normal_)) filer->writeItem(210, normal_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDb2dPolyline::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDb2dPolyline") != Acad::eOk) return filer->filerStatus();
  AcGePoint3d elev(0, 0, elevation_);
  AcGeVector3d n = AcGeVector3d::kZAxis;
  int flags = 0, curve = 0;
  double t = 0.0, s = 0.0, e = 0.0;
  dv::readDxfSection(filer, [&](const DxfItem& it) {
    switch (it.code) {
      case 10: return it.getPoint(elev);
      case 39: return it.getReal(t);
      case 70: return it.getInt(flags);
      case 40: return it.getReal(s) && s >= 0.0;
      case 41: return it.getReal(e) && e >= 0.0;
      case 75: return it.getInt(curve);
      case 210: return it.getVector(n) && !n.isZeroLength();
      default: return true;
    }
  });
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  closed_ = (flags & 1) != 0;
  type_ = (flags & 4) ? (curve == 5 ? AcDb::k2dQuadSplinePoly : AcDb::k2dCubicSplinePoly)
                      : ((flags & 2) ? AcDb::k2dFitCurvePoly : AcDb::k2dSimplePoly);
  elevation_ = elev.z;
  thickness_ = t;
  defStartWidth_ = s;
  defEndWidth_ = e;
  normal_ = n.normal();
  return Acad::eOk;
}
