// acdbEntMake: new entities and table records from DXF group lists, and the
// complex entity (POLYLINE, VERTEX..., SEQEND) held until its SEQEND.

#include <memory>
#include <vector>

#include "ads/entfuncs.h"
#include "ads/entlist.h"
#include "db/acdb.h"
#include "db/dbhatchpat.h"
#include "db/dbtablecatalog.h"

using dv::DxfItem;
using dv::DxfItems;

namespace {

// A POLYLINE whose VERTEX lists are being collected.
struct PendingPolyline {
  std::int64_t dbSerial = 0;
  std::unique_ptr<AcDb2dPolyline> polyline;
  std::vector<std::unique_ptr<AcDb2dVertex>> vertices;
  bool paperSpace = false;
};

std::unique_ptr<PendingPolyline>& pending() {
  static std::unique_ptr<PendingPolyline> p;
  return p;
}

// POLYLINE flags of the kinds the database does not hold (3D polyline,
// polyface mesh). Polygon meshes (16) are held by the 2D polyline class.
constexpr int kUnsupportedPolylineFlags = 8 | 64;
// VERTEX flags: 3D polyline and polyface vertices are refused; a polygon
// mesh's vertices carry 64 and no other vertex may.
constexpr int kMeshVertexFlag = 64;
constexpr int kUnsupportedVertexFlags = 16 | 32 | 128;

bool groupInt(const DxfItems& items, int code, int& value) {
  for (const DxfItem& it : items)
    if (it.code == code) return it.getInt(value);
  return false;
}

// Reads the list into a new object of the class; null when it does not take
// the list. An entity's list makes the layer it names when the drawing
// lacks it (layers); a refused list takes that layer back.
template <class T>
std::unique_ptr<T> readNew(AcRxClass* cls, const DxfItems& fields, const DxfItems& xdata, AcDbDatabase* db,
                           dv::ListLayerMaker* layers = nullptr) {
  AcRxObject* made = cls ? cls->create() : nullptr;
  std::unique_ptr<T> obj(T::cast(made));
  if (!obj) {
    delete made;
    return nullptr;
  }
  DxfItems items = fields;
  items.insert(items.end(), xdata.begin(), xdata.end());
  AcDbDxfFiler filer(std::move(items), AcDb::kBagFiler, db);
  if (layers) layers->attach(filer);
  if (obj->dxfIn(&filer) != Acad::eOk) {
    if (layers) layers->dropLayers();
    return nullptr;
  }
  return obj;
}

// Appends a new entity to model space (or paper space); the block takes it
// over on success.
int appendToSpace(AcDbDatabase* db, std::unique_ptr<AcDbEntity> ent, bool paperSpace) {
  AcDbBlockTableRecord* block = nullptr;
  if (acdbOpenObject(block, paperSpace ? db->paperSpaceId() : db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
    return RTERROR;
  AcDbObjectId id;
  const Acad::ErrorStatus es = block->appendAcDbEntity(id, ent.get());
  block->close();
  if (es != Acad::eOk) return RTERROR;
  ent.release()->close();
  return RTNORM;
}

int makeRecord(AcDbDatabase* db, AcRxClass* cls, const dv::EntityList& list) {
  const dv::SymbolTableInfo* kind = dv::symbolTableOfRecordClass(cls);
  if (!kind || kind->kind == AcDb::kBlockTable) return RTERROR;  // block definitions are not made this way
  std::unique_ptr<AcDbSymbolTableRecord> rec = readNew<AcDbSymbolTableRecord>(cls, list.fields, list.xdata, db);
  if (!rec || rec->name().empty()) return RTERROR;
  AcDbSymbolTable* table = nullptr;
  if (acdbOpenObject(table, db->symbolTableId(kind->kind), AcDb::kForWrite) != Acad::eOk) return RTERROR;
  const Acad::ErrorStatus es = table->add(rec.get());
  table->close();
  if (es != Acad::eOk) return RTERROR;
  rec.release()->close();
  return RTNORM;
}

// VERTEX and SEQEND lists while a POLYLINE is held.
int continuePolyline(AcDbDatabase* db, dv::EntityList& list) {
  std::unique_ptr<PendingPolyline> held = std::move(pending());
  if (!db || db->serialNumber() != held->dbSerial) return RTERROR;
  dv::placeCommonGroups(dv::classByDxfName(list.type), list.fields);
  if (list.type == L"VERTEX") {
    int flags = 0;
    groupInt(list.fields, 70, flags);
    if (flags & kUnsupportedVertexFlags) return RTERROR;
    if (((flags & kMeshVertexFlag) != 0) != held->polyline->isPolygonMesh()) return RTERROR;
    dv::ListLayerMaker layers(db);
    std::unique_ptr<AcDb2dVertex> v =
        readNew<AcDb2dVertex>(AcDb2dVertex::desc(), list.fields, list.xdata, db, &layers);
    if (!v) return RTERROR;
    held->vertices.push_back(std::move(v));
    pending() = std::move(held);
    return RTNORM;
  }
  if (list.type != L"SEQEND" || held->vertices.empty()) return RTERROR;
  // A mesh holds exactly M rows of N vertices.
  const AcDb2dPolyline* pl = held->polyline.get();
  if (pl->isPolygonMesh() &&
      (pl->meshM() < 1 || pl->meshN() < 1 ||
       static_cast<std::size_t>(pl->meshM()) * static_cast<std::size_t>(pl->meshN()) != held->vertices.size()))
    return RTERROR;
  for (auto& v : held->vertices) {
    if (held->polyline->appendVertex(v.get()) != Acad::eOk) return RTERROR;
    v.release();
  }
  return appendToSpace(db, std::move(held->polyline), held->paperSpace);
}

}  // namespace

namespace dv {
void resetEntMake() { pending().reset(); }
bool entMakePending() { return pending() != nullptr; }
}  // namespace dv

int acdbEntMake(const resbuf* ent) {
  if (!ent) {
    pending().reset();
    return RTNORM;
  }
  AcDbDatabase* db = dv::workingDatabase();
  dv::EntityList list;
  if (!dv::splitEntityList(ent, list) || list.type.empty() || !db) {
    pending().reset();
    return RTERROR;
  }
  if (pending()) {
    if (list.type == L"VERTEX" || list.type == L"SEQEND") return continuePolyline(db, list);
    pending().reset();
    return RTERROR;
  }
  AcRxClass* cls = dv::classByDxfName(list.type);
  if (!cls) return RTERROR;
  if (cls->isDerivedFrom(AcDbSymbolTableRecord::desc())) return makeRecord(db, cls, list);
  if (!cls->isDerivedFrom(AcDbEntity::desc())) return RTERROR;
  for (AcRxClass* part : {AcDb2dVertex::desc(), AcDbSequenceEnd::desc(), AcDbBlockBegin::desc(),
                          AcDbBlockEnd::desc(), AcDbProxyEntity::desc()})
    if (cls->isDerivedFrom(part)) return RTERROR;

  dv::placeCommonGroups(cls, list.fields);
  int space = 0;
  groupInt(list.fields, 67, space);
  if (cls->isDerivedFrom(AcDb2dPolyline::desc())) {
    int flags = 0;
    groupInt(list.fields, 70, flags);
    if (flags & kUnsupportedPolylineFlags) return RTERROR;
    dv::ListLayerMaker layers(db);
    std::unique_ptr<AcDb2dPolyline> pl = readNew<AcDb2dPolyline>(cls, list.fields, list.xdata, db, &layers);
    if (!pl) return RTERROR;
    auto held = std::make_unique<PendingPolyline>();
    held->dbSerial = db->serialNumber();
    held->polyline = std::move(pl);
    held->paperSpace = space == 1;
    pending() = std::move(held);
    return RTNORM;
  }
  if (cls->isDerivedFrom(AcDbHatch::desc())) dv::completeEntMadeHatch(list.fields);
  dv::ListLayerMaker layers(db);
  std::unique_ptr<AcDbEntity> made = readNew<AcDbEntity>(cls, list.fields, list.xdata, db, &layers);
  if (!made) return RTERROR;
  const auto* lw = AcDbPolyline::cast(made.get());
  const int status = lw && lw->numVerts() == 0 ? RTERROR : appendToSpace(db, std::move(made), space == 1);
  if (status != RTNORM) layers.dropLayers();
  return status;
}
