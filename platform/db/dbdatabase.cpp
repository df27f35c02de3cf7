#include "db/dbdatabase.h"

#include <algorithm>
#include <unordered_map>

#include "base/strutil.h"
#include "db/dbdict.h"
#include "db/dbentity.h"
#include "db/dbheadervars.h"
#include "db/dbimpl.h"
#include "db/dbspatial.h"
#include "db/dbsymtb.h"
#include "db/dbtablecatalog.h"
#include "db/dbtrans.h"

DV_RX_DEFINE_ABSTRACT(AcDbDatabase, AcRxObject)

namespace {

struct DatabaseRegistry {
  std::int64_t last = 0;
  std::unordered_map<std::int64_t, AcDbDatabase*> live;
  // The database found last: a walk resolves id after id of one drawing.
  // Dropped when that database goes.
  std::int64_t lastSerial = 0;
  AcDbDatabase* lastDb = nullptr;
};
DatabaseRegistry& databases() {
  static DatabaseRegistry* r = new DatabaseRegistry();
  return *r;
}

}  // namespace

namespace dv {

AcDbDatabase* databaseBySerial(std::int64_t serial) {
  DatabaseRegistry& reg = databases();
  if (reg.lastDb && reg.lastSerial == serial) return reg.lastDb;
  auto it = reg.live.find(serial);
  if (it == reg.live.end()) return nullptr;
  reg.lastSerial = serial;
  reg.lastDb = it->second;
  return it->second;
}

std::vector<AcDbDatabase*> liveDatabases() {
  std::vector<AcDbDatabase*> out;
  for (const auto& [serial, db] : databases().live) out.push_back(db);
  std::sort(out.begin(), out.end(), [](AcDbDatabase* a, AcDbDatabase* b) { return a->serialNumber() < b->serialNumber(); });
  return out;
}

std::size_t openObjectCount() {
  std::size_t n = 0;
  for (const auto& [serial, db] : databases().live) n += db->openObjectCount();
  return n;
}

std::vector<const AcDbObject*> openObjects() {
  std::vector<const AcDbObject*> out;
  for (AcDbDatabase* db : liveDatabases()) {
    if (db->openObjectCount() == 0) continue;
    for (Adesk::UInt64 handle : db->handles()) {
      const AcDbObject* obj = db->objectAt(handle);
      if (obj && (obj->numReaders() > 0 || ObjectAccess::hasWriter(obj))) out.push_back(obj);
    }
  }
  return out;
}

void ObjectAccess::forgetDeleted(AcDbObject* obj) {
  setOpen(obj, 0, false);
  AcDbDatabase* db = obj->db_;
  auto it = db->objects_.find(obj->handle_);
  if (it != db->objects_.end() && it->second == obj) db->objects_.erase(it);
  db->noteChange();
  noteSpatialChange(db, obj->handle_);
  obj->db_ = nullptr;
}

Acad::ErrorStatus ObjectAccess::swap(AcDbObject* obj, AcDbObject* newObj, bool keepXData, bool keepExtDict) {
  AcDbDatabase* db = obj->db_;
  const Adesk::UInt64 h = obj->handle_;
  newObj->db_ = db;
  newObj->handle_ = h;
  newObj->ownerId_ = obj->ownerId_;
  newObj->erased_ = obj->erased_;
  ObjectAccess::setOpen(newObj, 0, true);
  newObj->txMode_ = AcDb::kNotOpen;
  if (keepXData) newObj->side_.setXData(obj->side_.xdata());
  if (keepExtDict) {
    newObj->extDict_ = obj->extDict_;
    obj->extDict_.setNull();
  }
  db->objects_[h] = newObj;
  db->noteChange();
  detach(obj);
  noteSpatialChange(db, h);
  return Acad::eOk;
}

}  // namespace dv

using dv::ObjectAccess;

AcDbHostApplicationServices* acdbHostApplicationServices() {
  static AcDbHostApplicationServices services;
  return &services;
}

// ---- life ------------------------------------------------------------------------
AcDbDatabase::AcDbDatabase(bool buildDefault, bool) {
  auto& reg = databases();
  serial_ = ++reg.last;
  reg.live[serial_] = this;
  txm_ = std::make_unique<AcDbTransactionManager>(this);
  if (buildDefault) buildDefaultDrawing();
}

AcDbDatabase::~AcDbDatabase() {
  destroying_ = true;
  if (acdbHostApplicationServices()->workingDatabase() == this) acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  DatabaseRegistry& reg = databases();
  reg.live.erase(serial_);
  if (reg.lastDb == this) reg.lastDb = nullptr;
  spatial_.reset();
  objects_.forEachBackward([](Adesk::UInt64, AcDbObject* obj) {
    if (!obj) return;
    ObjectAccess::detach(obj);
    delete obj;
  });
  objects_.clear();
  txm_.reset();
}

namespace {

// Adds a root object, closes it and answers its id.
template <class T>
AcDbObjectId addClosed(AcDbDatabase* db, T* obj) {
  AcDbObjectId id;
  db->addAcDbObject(id, obj);
  obj->close();
  return id;
}

// Adds a new record to the table, closes it and answers its id (null, and
// the record deleted, when the table refuses it).
AcDbObjectId addRecord(AcDbObjectId tableId, AcDbSymbolTableRecord* rec) {
  AcDbSymbolTable* table = nullptr;
  AcDbObjectId id;
  if (acdbOpenObject(table, tableId, AcDb::kForWrite) == Acad::eOk) {
    if (table->add(id, rec) == Acad::eOk) rec->close();
    else delete rec;
    table->close();
  } else {
    delete rec;
  }
  return id;
}

}  // namespace

// The tables and the records a drawing must hold come from the catalogue
// (db/dbtablecatalog.h), in its making order.
void AcDbDatabase::buildDefaultDrawing() {
  // One measurement system throughout: imperial, whose dimension settings
  // (DIMTXT 0.18, DIMDEC 4, ...) the modules' dimensions are made to. The
  // header says so, and its variables that differ between the systems
  // (TEXTSIZE, LIMMAX, INSUNITS, the dimension variables) and the Standard
  // dimension style take that system's defaults (dv::headerDefaults). A
  // file that does not say is read as metric, the table's defaults.
  header_ = dv::headerDefaults(dv::kMeasurementImperial);
  for (AcDb::SymbolTableKind kind : dv::symbolTableMakingOrder()) tableIds_[kind] = addClosed(this, dv::newSymbolTable(kind));

  namedDict_ = addClosed(this, new AcDbDictionary());
  {
    AcDbDictionary* nod = nullptr;
    if (acdbOpenObject(nod, namedDict_, AcDb::kForWrite) == Acad::eOk) {
      auto* groups = new AcDbDictionary();
      AcDbObjectId gid;
      if (nod->setAt(L"ACAD_GROUP", groups, gid) == Acad::eOk) groups->close();
      else delete groups;
      nod->close();
    }
  }

  for (const dv::RequiredRecord& required : dv::requiredRecords()) {
    AcDbSymbolTableRecord* made = dv::newRequiredRecord(required, this);
    if (auto* style = AcDbDimStyleTableRecord::cast(made)) style->setDimVars(header_.dim);
    const AcDbObjectId id = addRecord(tableIds_[required.kind], made);
    if (required.current) header_.*required.current = id;
  }
}

// ---- objects ----------------------------------------------------------------------
Acad::ErrorStatus AcDbDatabase::placeObject(AcDbObject* obj, Adesk::UInt64 handle, AcDbObjectId& id) {
  if (handle == 0) return Acad::eNullHandle;
  // A handle reserved for a forward reference takes its object; one that
  // holds an object never takes another.
  auto [slot, added] = objects_.try_emplace(handle, obj);
  if (!added) {
    if (slot->second) return Acad::eDuplicateKey;
    slot->second = obj;
  }
  ObjectAccess::attach(obj, this, handle);
  noteChange();
  id = AcDbObjectId::fromParts(serial_, handle);
  dv::noteSpatialChange(this, handle);
  txm_->noteCreated(obj);
  ObjectAccess::addedToDatabase(obj);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& id, AcDbObject* obj) {
  id.setNull();
  if (!obj) return Acad::eNullObjectPointer;
  if (obj->database()) return Acad::eAlreadyInDb;
  // A value that is not finite (a module's NaN point, an infinite radius)
  // stays out of the drawing rather than making every later save fail.
  if (!dv::valuesAreFinite(obj)) return Acad::eInvalidInput;
  // Past handles reserved or taken meanwhile (a forward reference raises the
  // seed past itself, so this is only a safeguard).
  while (seed_ < dv::kMaxHandle && objects_.count(seed_)) ++seed_;
  if (seed_ >= dv::kMaxHandle) return Acad::eOutOfMemory;
  const Acad::ErrorStatus es = placeObject(obj, seed_, id);
  if (es == Acad::eOk) ++seed_;
  return es;
}

namespace {
// The seed after a handle in use: one past it, never past the top.
Adesk::UInt64 seedAfter(Adesk::UInt64 handle) { return handle >= dv::kMaxHandle ? dv::kMaxHandle : handle + 1; }
}  // namespace

Acad::ErrorStatus AcDbDatabase::addAcDbObjectWithHandle(AcDbObjectId& id, AcDbObject* obj, const AcDbHandle& handle) {
  id.setNull();
  if (!obj) return Acad::eNullObjectPointer;
  if (obj->database()) return Acad::eAlreadyInDb;
  if (handle.isNull()) return Acad::eNullHandle;
  auto it = objects_.find(handle.value());
  if (it != objects_.end() && it->second) return Acad::eDuplicateKey;
  const Acad::ErrorStatus es = placeObject(obj, handle.value(), id);
  if (es == Acad::eOk && handle.value() >= seed_) seed_ = seedAfter(handle.value());
  return es;
}

Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle,
                                                Adesk::UInt32) {
  id.setNull();
  if (handle.isNull()) return Acad::eNullHandle;
  auto it = objects_.find(handle.value());
  if (it == objects_.end()) {
    if (!createIfNotFound) return Acad::eKeyNotFound;
    objects_[handle.value()] = nullptr;
    if (handle.value() >= seed_) seed_ = seedAfter(handle.value());
  }
  id = AcDbObjectId::fromParts(serial_, handle.value());
  return Acad::eOk;
}

AcDbObject* AcDbDatabase::objectAt(Adesk::UInt64 handle) const {
  auto it = objects_.find(handle);
  return it == objects_.end() ? nullptr : it->second;
}

std::vector<Adesk::UInt64> AcDbDatabase::handles() const {
  std::vector<Adesk::UInt64> out;
  out.reserve(objects_.size());
  objects_.forEach([&](Adesk::UInt64 h, const AcDbObject* o) {
    if (o) out.push_back(h);
  });
  return out;
}

void AcDbDatabase::destroyObject(Adesk::UInt64 handle) {
  auto it = objects_.find(handle);
  if (it == objects_.end()) return;
  AcDbObject* obj = it->second;
  objects_.erase(it);
  noteChange();
  dv::noteSpatialChange(this, handle);
  if (!obj) return;
  ObjectAccess::detach(obj);
  delete obj;
}

Acad::ErrorStatus AcDbDatabase::setHandseed(const AcDbHandle& seed) {
  if (seed.value() < seed_) return Acad::eInvalidInput;
  seed_ = seed.value();
  return Acad::eOk;
}

void AcDbDatabase::setSymbolTableId(AcDb::SymbolTableKind kind, AcDbObjectId id) {
  if (kind >= 0 && kind < AcDb::kSymbolTableKinds) tableIds_[kind] = id;
  noteChange();  // look-ups in the tables may answer otherwise now
}

// ---- tables and dictionaries -----------------------------------------------------------
Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& t, AcDb::OpenMode m) {
  return acdbOpenObject(t, blockTableId(), m);
}
Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& t, AcDb::OpenMode m) {
  return acdbOpenObject(t, layerTableId(), m);
}
Acad::ErrorStatus AcDbDatabase::getLinetypeTable(AcDbLinetypeTable*& t, AcDb::OpenMode m) {
  return acdbOpenObject(t, linetypeTableId(), m);
}
Acad::ErrorStatus AcDbDatabase::getTextStyleTable(AcDbTextStyleTable*& t, AcDb::OpenMode m) {
  return acdbOpenObject(t, textStyleTableId(), m);
}
Acad::ErrorStatus AcDbDatabase::getRegAppTable(AcDbRegAppTable*& t, AcDb::OpenMode m) {
  return acdbOpenObject(t, regAppTableId(), m);
}
Acad::ErrorStatus AcDbDatabase::getDimStyleTable(AcDbDimStyleTable*& t, AcDb::OpenMode m) {
  return acdbOpenObject(t, dimStyleTableId(), m);
}
Acad::ErrorStatus AcDbDatabase::getViewportTable(AcDbViewportTable*& t, AcDb::OpenMode m) {
  return acdbOpenObject(t, viewportTableId(), m);
}
Acad::ErrorStatus AcDbDatabase::getViewTable(AcDbViewTable*& t, AcDb::OpenMode m) {
  return acdbOpenObject(t, viewTableId(), m);
}
Acad::ErrorStatus AcDbDatabase::getUCSTable(AcDbUCSTable*& t, AcDb::OpenMode m) {
  return acdbOpenObject(t, UCSTableId(), m);
}

Acad::ErrorStatus AcDbDatabase::getNamedObjectsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode) {
  return acdbOpenObject(dict, namedDict_, mode);
}

AcDbObjectId AcDbDatabase::groupDictionaryId() const {
  const auto* nod = AcDbDictionary::cast(objectAt(namedDict_.handleValue()));
  AcDbObjectId id;
  if (nod) nod->getAt(L"ACAD_GROUP", id);
  return id;
}

Acad::ErrorStatus AcDbDatabase::getGroupDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode) {
  return acdbOpenObject(dict, groupDictionaryId(), mode);
}

// The names are made once (and kept through exit).
void AcDbDatabase::findSpaceIds() const {
  static const std::wstring& model = *new std::wstring(ACDB_MODEL_SPACE);
  static const std::wstring& paper = *new std::wstring(ACDB_PAPER_SPACE);
  // Most changes (every entity appended) leave the layout blocks as they
  // were: the ids found last are kept while each is still a live record of
  // the block table under its name, which costs two reads, not two lookups.
  const auto stillNamed = [&](const AcDbObjectId& id, const std::wstring& name) {
    if (id.isNull() || id.databaseSerial() != serial_) return false;
    const auto* rec = AcDbBlockTableRecord::cast(objectAt(id.handleValue()));
    return rec != nullptr && !rec->isErased() && rec->ownerId() == tableIds_[AcDb::kBlockTable] &&
           dv::equalsNoCase(rec->name(), name);
  };
  if (stillNamed(spaceIds_.model, model) && stillNamed(spaceIds_.paper, paper)) {
    spaceIds_.changes = changes_;
    return;
  }
  auto* db = const_cast<AcDbDatabase*>(this);
  spaceIds_.model = dv::findSymbol(db, AcDb::kBlockTable, model);
  spaceIds_.paper = dv::findSymbol(db, AcDb::kBlockTable, paper);
  spaceIds_.changes = changes_;
}

// ---- header variables ------------------------------------------------------------------
namespace {
const dv::HeaderVarDef& headerVar(const wchar_t* name) { return *dv::findHeaderVar(name); }
}  // namespace

Acad::ErrorStatus AcDbDatabase::setHeaderValue(const dv::HeaderVarDef& def, const dv::DxfItem& value) {
  return dv::setHeaderValue(header_, def, value) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbDatabase::setHeaderRecord(const dv::HeaderVarDef& def, AcDbObjectId id) {
  const Acad::ErrorStatus refused = def.table == AcDb::kLayerTable ? Acad::eInvalidLayer : Acad::eInvalidInput;
  if (def.kind != dv::HeaderKind::kRecord || id.databaseSerial() != serial_) return refused;
  const AcDbObject* rec = objectAt(id.handleValue());
  if (!rec || rec->isErased() || !rec->isKindOf(dv::symbolTable(def.table).recordClass())) return refused;
  const auto* layer = AcDbLayerTableRecord::cast(rec);
  if (layer && layer->isFrozen()) return refused;
  dv::headerRecord(header_, def) = id;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId id) { return setHeaderRecord(headerVar(L"CLAYER"), id); }
Acad::ErrorStatus AcDbDatabase::setCeltype(AcDbObjectId id) { return setHeaderRecord(headerVar(L"CELTYPE"), id); }
Acad::ErrorStatus AcDbDatabase::setTextstyle(AcDbObjectId id) { return setHeaderRecord(headerVar(L"TEXTSTYLE"), id); }
Acad::ErrorStatus AcDbDatabase::setDimstyle(AcDbObjectId id) { return setHeaderRecord(headerVar(L"DIMSTYLE"), id); }

Acad::ErrorStatus AcDbDatabase::setCecolorIndex(short index) {
  return setHeaderValue(headerVar(L"CECOLOR"), dv::wholeItem(index));
}
Acad::ErrorStatus AcDbDatabase::setCeltscale(double scale) {
  return setHeaderValue(headerVar(L"CELTSCALE"), dv::DxfItem::ofReal(40, scale));
}
Acad::ErrorStatus AcDbDatabase::setLtscale(double scale) {
  return setHeaderValue(headerVar(L"LTSCALE"), dv::DxfItem::ofReal(40, scale));
}
Acad::ErrorStatus AcDbDatabase::setDimscale(double scale) {
  return setHeaderValue(headerVar(L"DIMSCALE"), dv::DxfItem::ofReal(40, scale));
}
Acad::ErrorStatus AcDbDatabase::setTextsize(double size) {
  return setHeaderValue(headerVar(L"TEXTSIZE"), dv::DxfItem::ofReal(40, size));
}
// The value may come from an integer cast to the enumeration.
Acad::ErrorStatus AcDbDatabase::setInsunits(AcDb::UnitsValue units) {
  return setHeaderValue(headerVar(L"INSUNITS"), dv::wholeItem(units));
}
Acad::ErrorStatus AcDbDatabase::setPdmode(int mode) {
  return setHeaderValue(headerVar(L"PDMODE"), dv::wholeItem(mode));
}
Acad::ErrorStatus AcDbDatabase::setPdsize(double size) {
  return setHeaderValue(headerVar(L"PDSIZE"), dv::DxfItem::ofReal(40, size));
}
Acad::ErrorStatus AcDbDatabase::setExtmin(const AcGePoint3d& p) {
  return setHeaderValue(headerVar(L"EXTMIN"), dv::DxfItem::ofPoint(10, p));
}
Acad::ErrorStatus AcDbDatabase::setExtmax(const AcGePoint3d& p) {
  return setHeaderValue(headerVar(L"EXTMAX"), dv::DxfItem::ofPoint(10, p));
}
