#include "db/db2dpl.h"

#include <cmath>
#include <memory>

#include "db/dbdatabase.h"
#include "db/dbgeomsvc.h"
#include "db/dbimpl.h"

DV_RX_DEFINE(AcDb2dVertex, AcDbEntity, L"VERTEX")
DV_RX_DEFINE(AcDb2dPolyline, AcDbCurve, L"POLYLINE")

namespace {

// Bits of the polyline's flags group and the curve type 75 of its splines.
constexpr int kClosedFlag = 1;
constexpr int kFitFlag = 2;
constexpr int kSplineFlag = 4;
constexpr int kQuadSplineCurve = 5;
constexpr int kCubicSplineCurve = 6;

bool isSpline(AcDb::Poly2dType t) { return t == AcDb::k2dQuadSplinePoly || t == AcDb::k2dCubicSplinePoly; }

}  // namespace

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
  if (!std::isfinite(t)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  tangent_ = t;
  flags_ |= kTangentFlag;
  return Acad::eOk;
}

DV_DEFINE_SETTER(AcDb2dVertex, setPosition, position_, const AcGePoint3d&)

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

int AcDb2dPolyline::polylineFlags() const {
  return (closed_ ? kClosedFlag : 0) | (type_ == AcDb::k2dFitCurvePoly ? kFitFlag : 0) |
         (isSpline(type_) ? kSplineFlag : 0) | otherFlags_;
}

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

// ---- drawing -----------------------------------------------------------------------------

bool AcDb2dPolyline::subWorldDraw(AcGiWorldDraw* wd) {
  const std::vector<const AcDb2dVertex*> vertices = vertexObjects();
  if (isPolygonMesh()) {
    // M rows of N vertices at their own heights; bit 1 closes the columns
    // (M), bit 32 the rows (N).
    constexpr int kNClosedFlag = 32;
    const int m = meshM_, n = meshN_;
    if (m <= 0 || n <= 0 || static_cast<std::size_t>(m) * static_cast<std::size_t>(n) > vertices.size()) return true;
    const dv::Ocs ocs(normal_);
    const auto at = [&](int r, int c) {
      return ocs.toWorld(vertices[static_cast<std::size_t>(r) * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)]->position());
    };
    std::vector<AcGePoint3d> line;
    for (int r = 0; r < m; ++r) {
      line.clear();
      for (int c = 0; c < n; ++c) line.push_back(at(r, c));
      if ((otherFlags_ & kNClosedFlag) != 0) line.push_back(at(r, 0));
      wd->geometry().polyline(static_cast<Adesk::UInt32>(line.size()), line.data());
    }
    for (int c = 0; c < n; ++c) {
      line.clear();
      for (int r = 0; r < m; ++r) line.push_back(at(r, c));
      if (closed_) line.push_back(at(0, c));
      wd->geometry().polyline(static_cast<Adesk::UInt32>(line.size()), line.data());
    }
    return true;
  }
  dv::PlinePath p = path();
  if (isSpline(type_)) {
    // The curve runs through the fitted vertices; the frame's control
    // vertices are not shown.
    dv::PlinePath fitted = p;
    fitted.v.clear();
    for (std::size_t k = 0; k < vertices.size() && k < p.v.size(); ++k)
      if (vertices[k]->vertexType() != AcDb::k2dSplineCtlVertex) fitted.v.push_back(p.v[k]);
    if (!fitted.v.empty()) p = std::move(fitted);
  }
  p.worldDraw(wd);
  return true;
}

// ---- filing ------------------------------------------------------------------------------
namespace {

using K = dv::FieldKind;
struct PartsTag;

// Groups that are written whatever their value, yet reset to their default
// when a list leaves them out.
bool alwaysWritten(const AcDbObject*) { return false; }


}  // namespace

// The polyline's vertices: separate records in files and lists, which the
// polyline's 66 announces; copies carry the vertices themselves, undo only
// their ids (the vertices are objects of their own there).
template <>
struct dv::FieldAccess<PartsTag> {
  class Hook final : public dv::FieldHook {
   public:
    std::vector<int> codes() const override { return {66}; }
    void dxfOut(const AcDbObject*, AcDbDxfFiler* filer) const override { filer->writeItem(66, Adesk::Int32(1)); }
    std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<Reader>(); }

    void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
      const auto* pl = static_cast<const AcDb2dPolyline*>(obj);
      if (filer->filerType() == AcDb::kCopyFiler) {
        const std::vector<const AcDb2dVertex*> vs = pl->vertexObjects();
        filer->writeUInt32(static_cast<Adesk::UInt32>(vs.size()));
        for (const AcDb2dVertex* v : vs) v->dwgOutFields(filer);
        return;
      }
      dv::writeOwnedIds(filer, pl->vertices_);
      filer->writeHardOwnershipId(pl->seqEnd_);
    }

    void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
      auto* pl = static_cast<AcDb2dPolyline*>(obj);
      if (filer->filerType() == AcDb::kCopyFiler) {
        Adesk::UInt32 n = 0;
        filer->readUInt32(&n);
        for (AcDb2dVertex* v : pl->held_) delete v;
        pl->held_.clear();
        for (Adesk::UInt32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
          auto* v = new AcDb2dVertex();
          v->dwgInFields(filer);
          pl->held_.push_back(v);
        }
        return;
      }
      std::vector<AcDbObjectId> ids;
      dv::readOwnedIds(filer, ids);
      AcDbHardOwnershipId end;
      filer->readHardOwnershipId(&end);
      if (filer->filerStatus() != Acad::eOk) return;
      pl->vertices_ = std::move(ids);
      pl->seqEnd_ = end;
    }

   private:
    // 66 only says that vertices follow; the drawing-file reader collects them.
    class Reader final : public dv::HookReader {
     public:
      dv::ItemUse take(const DxfItem&, const AcDbDxfFiler*) override { return dv::ItemUse::kUsed; }
      bool finish(AcDbObject*, AcDbDxfFiler*) override { return true; }
    };
  };
};

DV_DEFINE_FIELDS(AcDb2dPolyline, AcDbCurve) {
  using P = AcDb2dPolyline;
  static const dv::ClassFields table{
      {{L"AcDb2dPolyline",
        {
            dv::hook(std::make_shared<dv::FieldAccess<PartsTag>::Hook>()),
            // The elevation, as the Z of a point at the origin.
            dv::field(10, K::kPoint,
                      [](const AcDbObject* o, DxfItem& it) {
                        it = DxfItem::ofPoint(10, AcGePoint3d(0.0, 0.0, static_cast<const P*>(o)->elevation_));
                      },
                      [](AcDbObject* o, const DxfItem& it) { static_cast<P*>(o)->elevation_ = it.point.z; }),
            dv::field<&P::thickness_>(39, K::kReal).orDefault(0.0),
            // The flags give closure and the kind of curve; 75 tells the
            // two kinds of spline apart (it is set after them).
            dv::field(70, K::kInt,
                      [](const AcDbObject* o, DxfItem& it) {
                        it = DxfItem::ofInt(70, static_cast<const P*>(o)->polylineFlags());
                      },
                      [](AcDbObject* o, const DxfItem& it) {
                        auto* pl = static_cast<P*>(o);
                        pl->closed_ = (it.integer & kClosedFlag) != 0;
                        pl->otherFlags_ = it.integer & ~(kClosedFlag | kFitFlag | kSplineFlag);
                        pl->type_ = (it.integer & kSplineFlag) ? AcDb::k2dCubicSplinePoly
                                    : (it.integer & kFitFlag)  ? AcDb::k2dFitCurvePoly
                                                               : AcDb::k2dSimplePoly;
                      })
                .orDefault(0)
                .defaultWhen(alwaysWritten),
            dv::field<&P::meshM_>(71, K::kInt).orDefault(0),
            dv::field<&P::meshN_>(72, K::kInt).orDefault(0),
            dv::field<&P::defStartWidth_>(40, K::kReal, dv::kFieldNonNegative).orDefault(0.0),
            dv::field<&P::defEndWidth_>(41, K::kReal, dv::kFieldNonNegative).orDefault(0.0),
            dv::field(75, K::kInt,
                      [](const AcDbObject* o, DxfItem& it) {
                        const AcDb::Poly2dType t = static_cast<const P*>(o)->type_;
                        it = DxfItem::ofInt(75, t == AcDb::k2dQuadSplinePoly    ? kQuadSplineCurve
                                                : t == AcDb::k2dCubicSplinePoly ? kCubicSplineCurve
                                                                                : 0);
                      },
                      [](AcDbObject* o, const DxfItem& it) {
                        auto* pl = static_cast<P*>(o);
                        if (!isSpline(pl->type_)) return;
                        pl->type_ = it.integer == kQuadSplineCurve ? AcDb::k2dQuadSplinePoly : AcDb::k2dCubicSplinePoly;
                      })
                .orDefault(0),
            dv::field<&P::normal_>(210, K::kNormal)
                .orDefault(AcGeVector3d::kZAxis)
                .defaultWhen([](const AcDbObject* o) { return dv::isWorldZ(static_cast<const P*>(o)->normal_); }),
        }}}};
  return table;
}

// The vertex section follows an empty AcDbVertex section.
DV_DEFINE_FIELDS(AcDb2dVertex, AcDbEntity) {
  using V = AcDb2dVertex;
  static const dv::ClassFields table{
      {{L"AcDbVertex", {}},
       {L"AcDb2dVertex",
        {
            dv::field<&V::position_>(10, K::kPoint),
            dv::field<&V::startWidth_>(40, K::kReal, dv::kFieldNonNegative).orDefault(0.0),
            dv::field<&V::endWidth_>(41, K::kReal, dv::kFieldNonNegative).orDefault(0.0),
            dv::field<&V::bulge_>(42, K::kReal).orDefault(0.0).defaultWhen(alwaysWritten),
            dv::field<&V::flags_>(70, K::kInt).orDefault(0).defaultWhen(alwaysWritten),
            dv::field<&V::tangent_>(50, K::kAngle).orDefault(0.0).defaultWhen([](const AcDbObject* o) {
              return (static_cast<const V*>(o)->flags_ & V::kTangentFlag) == 0;
            }),
        }}}};
  return table;
}
