#include "db/dbobject.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/strutil.h"
#include "db/dbcommongroups.h"
#include "db/dbdict.h"
#include "db/dbdatabase.h"
#include "db/dbentity.h"
#include "db/dbfields.h"
#include "db/dbimpl.h"
#include "db/dbspatial.h"
#include "db/dbsymtb.h"
#include "db/dbtrans.h"
#include "db/dxflexer.h"

DV_RX_DEFINE_ABSTRACT(AcGiDrawable, AcRxObject)
DV_RX_DEFINE_ABSTRACT(AcDbObject, AcGiDrawable)

using dv::DxfItem;
using dv::DxfItems;
using dv::RbKind;

// ---- misuse log ------------------------------------------------------------------
namespace dv {
namespace {
std::vector<std::wstring>& misuse() {
  static std::vector<std::wstring> log;
  return log;
}
}  // namespace
const std::vector<std::wstring>& dbMisuseLog() { return misuse(); }
void clearDbMisuseLog() { misuse().clear(); }
void recordDbMisuse(const std::wstring& what) { misuse().push_back(what); }

AcDbObject* peekObject(const AcDbObjectId& id) {
  if (id.isNull()) return nullptr;
  AcDbDatabase* db = databaseBySerial(id.databaseSerial());
  return db ? db->objectAt(id.handleValue()) : nullptr;
}

namespace {
std::wstring describe(const AcDbObject* obj) {
  return std::wstring(obj->isA()->name()) + L" " + obj->handle().text();
}
}  // namespace

// ---- the database's access ------------------------------------------------------
std::vector<std::uint8_t> ObjectAccess::snapshot(const AcDbObject* obj) {
  AcDbDwgFiler f(AcDb::kUndoFiler, obj->database());
  ++obj->filing_;
  obj->dwgOut(&f);
  --obj->filing_;
  return f.takeBytes();
}

bool ObjectAccess::noteAppend(AcDbBlockTableRecord* block, std::size_t countBefore) {
  if (block->filing_ > 0 || !block->db_) return true;
  const bool first = block->writer_ && !block->side_.cancelState() && !block->cancelDeferred_;
  if (!block->noteWrite(false)) return false;
  if (first) {
    block->cancelDeferred_ = true;
    block->deferredCount_ = countBefore;
  }
  return true;
}

Acad::ErrorStatus ObjectAccess::restore(AcDbObject* obj, const std::vector<std::uint8_t>& bytes) {
  if (obj->database()) obj->database()->noteChange();
  AcDbDwgFiler f(AcDb::kUndoFiler, obj->database());
  f.setBytes(bytes);
  ++obj->filing_;
  Acad::ErrorStatus es = obj->dwgIn(&f);
  --obj->filing_;
  noteSpatialChange(obj->database(), obj->handle_);
  return es;
}

AcDbObject* ObjectAccess::copy(const AcDbObject* obj) {
  AcDbObject* c = AcDbObject::cast(obj->isA()->create());
  if (!c) return nullptr;
  AcDbDwgFiler f(AcDb::kCopyFiler, obj->database());
  ++obj->filing_;
  obj->dwgOut(&f);
  --obj->filing_;
  f.rewind();
  ++c->filing_;
  c->dwgIn(&f);
  --c->filing_;
  if (f.filerStatus() != Acad::eOk) {
    delete c;
    return nullptr;
  }
  c->ownerId_.setNull();
  c->extDict_.setNull();
  return c;
}

Acad::ErrorStatus checkLockedLayer(const AcDbObject* obj) {
  const AcDbEntity* ent = AcDbEntity::cast(obj);
  if (!ent) return Acad::eOk;
  const AcDbLayerTableRecord* layer = AcDbLayerTableRecord::cast(peekObjectIn(ent->database(), ent->layerId()));
  return layer && layer->isLocked() ? Acad::eOnLockedLayer : Acad::eOk;
}

Acad::ErrorStatus openObject(AcDbObject*& obj, const AcDbObjectId& id, AcDb::OpenMode mode, bool openErased,
                             const AcRxClass* cls, bool viaTransaction) {
  obj = nullptr;
  if (id.isNull()) return Acad::eNullObjectId;
  AcDbDatabase* db = databaseBySerial(id.databaseSerial());
  if (!db) return Acad::ePermanentlyErased;
  AcDbObject* o = db->objectAt(id.handleValue());
  if (!o) return Acad::ePermanentlyErased;
  if (o->isErased() && !openErased) return Acad::eWasErased;
  if (cls && !o->isKindOf(cls)) return Acad::eNotThatKindOfClass;
  const AcDb::OpenMode tx = ObjectAccess::transactionOpen(o);
  if (mode == AcDb::kForWrite) {
    if (ObjectAccess::hasWriter(o)) return Acad::eWasOpenForWrite;
    if (o->numReaders() > 0) return Acad::eWasOpenForRead;
    if (!viaTransaction && tx != AcDb::kNotOpen) return tx == AcDb::kForWrite ? Acad::eWasOpenForWrite : Acad::eWasOpenForRead;
    if (Acad::ErrorStatus es = checkLockedLayer(o); es != Acad::eOk) return es;
    if (viaTransaction) ObjectAccess::setTransactionOpen(o, AcDb::kForWrite);
    else ObjectAccess::openForWrite(o);
    db->transactionManager()->noteWrite(o);
    db->noteChange();
  } else {
    if (ObjectAccess::hasWriter(o)) return Acad::eWasOpenForWrite;
    if (viaTransaction) ObjectAccess::setTransactionOpen(o, AcDb::kForRead);
    else if (tx == AcDb::kForWrite) return Acad::eWasOpenForWrite;
    else ObjectAccess::openForRead(o);
  }
  obj = o;
  return Acad::eOk;
}

Acad::ErrorStatus addOwnedObject(AcDbDatabase* db, const AcDbObjectId& owner, AcDbObject* obj, AcDbObjectId& id) {
  if (Acad::ErrorStatus es = db->addAcDbObject(id, obj); es != Acad::eOk) {
    delete obj;
    return es;
  }
  ObjectAccess::setOwner(obj, owner);
  obj->close();
  return Acad::eOk;
}

}  // namespace dv

using dv::ObjectAccess;

// ---- identity ------------------------------------------------------------------
AcDbObject::~AcDbObject() {
  if (db_) {
    // Someone deleted an object the database owns: take it out so that its
    // id goes stale instead of pointing at freed memory.
    dv::recordDbMisuse(L"delete of a database-resident object: " + dv::describe(this));
    ObjectAccess::forgetDeleted(this);
  }
}

AcDbObjectId AcDbObject::objectId() const {
  return db_ ? AcDbObjectId::fromParts(db_->serialNumber(), handle_) : AcDbObjectId();
}

AcDbDatabase* AcDbObject::databaseOrWorking() const {
  return db_ ? db_ : acdbHostApplicationServices()->workingDatabase();
}

Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId ownerId) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  ownerId_ = ownerId;
  return Acad::eOk;
}

// ---- open state -------------------------------------------------------------------
bool AcDbObject::isReadEnabled() const {
  return !db_ || filing_ > 0 || writer_ || readers_ > 0 || txMode_ != AcDb::kNotOpen;
}

bool AcDbObject::isWriteEnabled() const { return !db_ || filing_ > 0 || writer_ || txMode_ == AcDb::kForWrite; }

void AcDbObject::assertReadEnabled() const {
  if (!isReadEnabled()) dv::recordDbMisuse(L"read of an object that is not open: " + dv::describe(this));
}

void AcDbObject::assertWriteEnabled(bool, bool) { beginWrite(); }

// The records of a change: the transaction's, the database's, and what
// cancel() needs (the erase flag at the first change; a copy of the data
// before the first change of the data itself).
bool AcDbObject::noteWrite(bool dataChanges) {
  if (filing_ > 0 || !db_) return true;
  if (!isWriteEnabled()) {
    dv::recordDbMisuse(L"change of an object that is not open for write: " + dv::describe(this));
    return false;
  }
  db_->transactionManager()->noteWrite(this);
  db_->noteChange();
  dv::noteSpatialChange(db_, handle_);
  if (writer_) {
    if (!cancelNoted_) {
      cancelErased_ = erased_;
      cancelNoted_ = true;
    }
    if (dataChanges && !side_.cancelState()) {
      if (cancelDeferred_) ObjectAccess::takeDeferredCancelState(this);
      else side_.setCancelState(ObjectAccess::snapshot(this));
    }
  }
  return true;
}

Acad::ErrorStatus AcDbObject::close() {
  if (!db_) return Acad::eOk;
  if (writer_) {
    ObjectAccess::setOpen(this, readers_, false);
    dropCancelState();
    cancelNoted_ = false;
    return Acad::eOk;
  }
  if (readers_ > 0) {
    ObjectAccess::setOpen(this, readers_ - 1, false);
    return Acad::eOk;
  }
  if (txMode_ != AcDb::kNotOpen) return Acad::eOk;  // the transaction closes it
  dv::recordDbMisuse(L"close of an object that is not open: " + dv::describe(this));
  return Acad::eNotOpenForRead;
}

Acad::ErrorStatus AcDbObject::cancel() {
  if (!db_) return Acad::eOk;
  if (!writer_) return close();
  if (cancelDeferred_) ObjectAccess::takeDeferredCancelState(this);
  if (const std::vector<std::uint8_t>* state = side_.cancelState()) {
    ObjectAccess::restore(this, *state);
  } else if (cancelNoted_ && erased_ != cancelErased_) {
    db_->noteChange();
    dv::noteSpatialChange(db_, handle_);
  }
  if (cancelNoted_) erased_ = cancelErased_;
  ObjectAccess::setOpen(this, readers_, false);
  dropCancelState();
  cancelNoted_ = false;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::upgradeOpen() {
  if (!db_) return Acad::eOk;
  if (writer_) return Acad::eWasOpenForWrite;
  if (readers_ == 0) {
    if (txMode_ == AcDb::kNotOpen) return Acad::eNotOpenForRead;
    if (txMode_ == AcDb::kForWrite) return Acad::eOk;
    if (Acad::ErrorStatus es = dv::checkLockedLayer(this); es != Acad::eOk) return es;
    txMode_ = AcDb::kForWrite;
    db_->transactionManager()->noteWrite(this);
    db_->noteChange();
    return Acad::eOk;
  }
  if (readers_ > 1 || txMode_ != AcDb::kNotOpen) return Acad::eWasOpenForRead;
  if (Acad::ErrorStatus es = dv::checkLockedLayer(this); es != Acad::eOk) return es;
  ObjectAccess::setOpen(this, 0, true);
  dropCancelState();
  cancelNoted_ = false;
  db_->transactionManager()->noteWrite(this);
  db_->noteChange();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
  if (!db_) return Acad::eOk;
  if (!writer_) return Acad::eNotOpenForWrite;
  ObjectAccess::setOpen(this, 1, false);
  dropCancelState();
  cancelNoted_ = false;
  return Acad::eOk;
}

// ---- erasure ---------------------------------------------------------------------
Acad::ErrorStatus AcDbObject::erase(bool erasing) {
  if (!db_) return Acad::eNotInDatabase;
  if (erasing == erased_) return erasing ? Acad::eWasErased : Acad::eWasNotErased;
  if (!isWriteEnabled()) {
    dv::recordDbMisuse(L"erase of an object that is not open for write: " + dv::describe(this));
    return Acad::eNotOpenForWrite;
  }
  if (Acad::ErrorStatus es = subErase(erasing); es != Acad::eOk) return es;
  if (!noteWrite(false)) return Acad::eNotOpenForWrite;
  erased_ = erasing;
  return Acad::eOk;
}

// ---- extended data ------------------------------------------------------------------
namespace {

bool isXDataCode(const DxfItem& it) {
  switch (it.code) {
    case 1000:
    case 1003:
    case 1005: return it.kind == RbKind::kString;
    case 1002: return it.kind == RbKind::kString && (it.text == L"{" || it.text == L"}");
    case 1004: return it.kind == RbKind::kBinary && it.binary.size() <= 127;
    case 1010:
    case 1011:
    case 1012:
    case 1013:
      return it.kind == RbKind::kPoint && std::isfinite(it.point.x) && std::isfinite(it.point.y) &&
             std::isfinite(it.point.z);
    case 1040:
    case 1041:
    case 1042: return it.kind == RbKind::kReal && std::isfinite(it.real);
    case 1070: return it.kind == RbKind::kShort;
    case 1071: return it.kind == RbKind::kLong;
    default: return false;
  }
}

// Splits items into application blocks; false when an item comes before the
// first 1001, is no xdata item, or the braces of a block do not balance.
bool splitXData(DxfItems items, std::vector<dv::XDataApp>& blocks) {
  std::size_t i = 0;
  while (i < items.size() && items[i].code == -3) ++i;
  int depth = 0;
  for (; i < items.size(); ++i) {
    DxfItem& it = items[i];
    if (it.code == 1001) {
      if (depth != 0 || it.kind != RbKind::kString || it.text.empty()) return false;
      blocks.push_back({it.text, {}});
      continue;
    }
    if (blocks.empty() || !isXDataCode(it)) return false;
    if (it.code == 1002) {
      depth += it.text == L"{" ? 1 : -1;
      if (depth < 0) return false;
    }
    blocks.back().items.push_back(std::move(it));
  }
  return depth == 0;
}

}  // namespace

resbuf* AcDbObject::xData(const ACHAR* regappName) const {
  DxfItems out;
  for (const dv::XDataApp& a : side_.xdata()) {
    if (regappName && !dv::equalsNoCase(a.app, regappName)) continue;
    out.push_back(DxfItem::ofString(1001, a.app));
    out.insert(out.end(), a.items.begin(), a.items.end());
  }
  return out.empty() ? nullptr : dv::dxfItemsToList(out);
}

Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata) {
  if (!isWriteEnabled()) {
    dv::recordDbMisuse(L"setXData on an object that is not open for write: " + dv::describe(this));
    return Acad::eNotOpenForWrite;
  }
  std::vector<dv::XDataApp> blocks;
  if (!splitXData(dv::dxfItemsFromList(xdata), blocks)) return Acad::eInvalidInput;
  AcDbDatabase* db = databaseOrWorking();
  if (!db) return Acad::eNoDatabase;
  for (dv::XDataApp& b : blocks) {
    const AcDbObjectId app = dv::findSymbol(db, AcDb::kRegAppTable, b.app);
    const auto* rec = AcDbRegAppTableRecord::cast(dv::peekObject(app));
    if (!rec) return Acad::eInvalidInput;
    b.app = rec->name();
  }
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  std::vector<dv::XDataApp>& apps = side_.editXData();
  for (dv::XDataApp& b : blocks) {
    auto it = std::find_if(apps.begin(), apps.end(), [&](const dv::XDataApp& a) { return dv::equalsNoCase(a.app, b.app); });
    if (it != apps.end()) {
      if (b.items.empty()) apps.erase(it);
      else it->items = std::move(b.items);
    } else if (!b.items.empty()) {
      apps.push_back(std::move(b));
    }
  }
  side_.tidy();
  return Acad::eOk;
}

// ---- extension dictionary ----------------------------------------------------------
Acad::ErrorStatus AcDbObject::createExtensionDictionary() {
  if (!db_) return Acad::eNotInDatabase;
  if (!extDict_.isNull() && dv::peekObject(extDict_)) return Acad::eAlreadyInDb;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  AcDbObjectId id;
  if (Acad::ErrorStatus es = dv::addOwnedObject(db_, objectId(), new AcDbDictionary(), id); es != Acad::eOk) return es;
  extDict_ = id;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::releaseExtensionDictionary() {
  if (extDict_.isNull()) return Acad::eOk;
  AcDbDictionary* dict = nullptr;
  Acad::ErrorStatus es = acdbOpenObject(dict, extDict_, AcDb::kForWrite);
  if (es != Acad::eOk) return es;
  if (dict->numEntries() > 0) {
    dict->close();
    return Acad::eContainerNotEmpty;
  }
  if (!beginWrite()) {
    dict->close();
    return Acad::eNotOpenForWrite;
  }
  dict->erase();
  dict->close();
  extDict_.setNull();
  return Acad::eOk;
}

// ---- copies --------------------------------------------------------------------------
AcRxObject* AcDbObject::clone() const { return ObjectAccess::copy(this); }

Acad::ErrorStatus AcDbObject::handOverTo(AcDbObject* newObject, bool keepXData, bool keepExtDict) {
  if (!db_) return Acad::eNotInDatabase;
  if (!newObject || newObject == this) return Acad::eInvalidInput;
  if (newObject->db_) return Acad::eAlreadyInDb;
  if (!writer_ && txMode_ != AcDb::kForWrite) return Acad::eNotOpenForWrite;
  if (readers_ > 0) return Acad::eWasOpenForRead;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  return ObjectAccess::swap(this, newObject, keepXData, keepExtDict);
}

// ---- filing ------------------------------------------------------------------------
namespace dv {

namespace {
// An item's head: its code and the kind of its value.
void writeItemHead(AcDbDwgFiler* f, int code, RbKind kind) {
  f->writeInt32(code);
  f->writeUInt8(static_cast<Adesk::UInt8>(kind));
}
}  // namespace

void writeDxfReal(AcDbDwgFiler* f, int code, double value) {
  writeItemHead(f, code, RbKind::kReal);
  f->writeDouble(value);
}

void writeDxfPoint(AcDbDwgFiler* f, int code, const AcGePoint3d& value, bool flat) {
  writeItemHead(f, code, RbKind::kPoint);
  f->writePoint3d(value);
  f->writeBool(flat);
}

void writeDxfWhole(AcDbDwgFiler* f, int code, RbKind kind, std::int64_t value) {
  writeItemHead(f, code, kind);
  f->writeInt64(value);
}

void writeDxfText(AcDbDwgFiler* f, int code, const std::wstring& value) {
  writeItemHead(f, code, RbKind::kString);
  f->writeString(value);
}

void writeDxfName(AcDbDwgFiler* f, int code, const AcDbObjectId& id) {
  writeItemHead(f, code, RbKind::kName);
  f->writeSoftPointerId(id);
}

void writeDxfItem(AcDbDwgFiler* f, const DxfItem& it) {
  switch (it.kind) {
    case RbKind::kReal: writeDxfReal(f, it.code, it.real); break;
    case RbKind::kPoint: writeDxfPoint(f, it.code, it.point, it.flat); break;
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64: writeDxfWhole(f, it.code, it.kind, it.integer); break;
    case RbKind::kString: writeDxfText(f, it.code, it.text); break;
    case RbKind::kName: writeDxfName(f, it.code, it.id); break;
    case RbKind::kBinary:
      writeItemHead(f, it.code, it.kind);
      f->writeBytes(it.binary.data(), it.binary.size());
      break;
    case RbKind::kNone: writeItemHead(f, it.code, it.kind); break;
  }
}

void writeDxfItems(AcDbDwgFiler* f, const DxfItems& items) {
  f->writeUInt32(static_cast<Adesk::UInt32>(items.size()));
  for (const DxfItem& it : items) writeDxfItem(f, it);
}

void readDxfItems(AcDbDwgFiler* f, DxfItems& items) {
  items.clear();
  Adesk::UInt32 n = 0;
  f->readUInt32(&n);
  for (Adesk::UInt32 k = 0; k < n && f->filerStatus() == Acad::eOk; ++k) {
    DxfItem it;
    readDxfItem(f, it);
    items.push_back(std::move(it));
  }
}

void readDxfItem(AcDbDwgFiler* f, DxfItem& it) {
  Adesk::Int32 code = 0;
  Adesk::UInt8 kind = 0;
  f->readInt32(&code);
  f->readUInt8(&kind);
  it = DxfItem();
  it.code = code;
  it.kind = static_cast<RbKind>(kind);
  switch (it.kind) {
    case RbKind::kReal: f->readDouble(&it.real); break;
    case RbKind::kPoint:
      f->readPoint3d(&it.point);
      f->readBool(&it.flat);
      break;
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64: {
      Adesk::Int64 v = 0;
      f->readInt64(&v);
      it.integer = v;
      break;
    }
    case RbKind::kString: f->readString(it.text); break;
    case RbKind::kName: {
      AcDbSoftPointerId id;
      f->readSoftPointerId(&id);
      it.id = id;
      break;
    }
    case RbKind::kBinary: f->readBytes(it.binary); break;
    case RbKind::kNone: break;
  }
}

}  // namespace dv

Acad::ErrorStatus AcDbObject::dwgOut(AcDbDwgFiler* filer) const { return dwgOutFields(filer); }
Acad::ErrorStatus AcDbObject::dwgIn(AcDbDwgFiler* filer) { return dwgInFields(filer); }

Acad::ErrorStatus AcDbObject::dwgOutFields(AcDbDwgFiler* filer) const {
  filer->writeSoftPointerId(ownerId_);
  filer->writeHardOwnershipId(extDict_);
  filer->writeUInt32(static_cast<Adesk::UInt32>(side_.xdata().size()));
  for (const dv::XDataApp& a : side_.xdata()) {
    filer->writeString(a.app);
    dv::writeDxfItems(filer, a.items);
  }
  filer->writeUInt32(static_cast<Adesk::UInt32>(side_.kept().size()));
  for (const dv::KeptGroups& g : side_.kept()) {
    filer->writeString(g.marker);
    filer->writeInt32(g.occurrence);
    dv::writeDxfItems(filer, g.items);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dwgInFields(AcDbDwgFiler* filer) {
  assertWriteEnabled();
  AcDbSoftPointerId owner;
  AcDbHardOwnershipId ext;
  filer->readSoftPointerId(&owner);
  filer->readHardOwnershipId(&ext);
  Adesk::UInt32 apps = 0;
  filer->readUInt32(&apps);
  std::vector<dv::XDataApp> xdata;
  for (Adesk::UInt32 i = 0; i < apps && filer->filerStatus() == Acad::eOk; ++i) {
    dv::XDataApp a;
    filer->readString(a.app);
    dv::readDxfItems(filer, a.items);
    xdata.push_back(std::move(a));
  }
  Adesk::UInt32 groups = 0;
  filer->readUInt32(&groups);
  std::vector<dv::KeptGroups> kept;
  for (Adesk::UInt32 i = 0; i < groups && filer->filerStatus() == Acad::eOk; ++i) {
    dv::KeptGroups g;
    Adesk::Int32 occurrence = 0;
    filer->readString(g.marker);
    filer->readInt32(&occurrence);
    g.occurrence = occurrence;
    dv::readDxfItems(filer, g.items);
    kept.push_back(std::move(g));
  }
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  ownerId_ = owner;
  extDict_ = ext;
  side_.setXData(std::move(xdata));
  side_.setKept(std::move(kept));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::dxfOut(AcDbDxfFiler* filer) const {
  Acad::ErrorStatus es = dv::writeObjectFields(this, filer);
  if (es != Acad::eOk) return es;
  for (const dv::XDataApp& a : side_.xdata()) {
    filer->writeItem(1001, a.app);
    for (const DxfItem& it : a.items) filer->writeItem(it);
  }
  return filer->filerStatus();
}

namespace {

// The groups of items [0, end) that no class took, by the section they
// stood in (see dbobject.h).
std::vector<dv::KeptGroups> groupsLeftOver(const AcRxClass* cls, const AcDbDxfFiler* filer, std::size_t end) {
  const DxfItems& items = filer->items();
  // Most records bring nothing the classes did not take.
  bool allUsed = true;
  for (std::size_t i = 0; i < end && allUsed; ++i) allUsed = filer->isUsed(i);
  if (allUsed) return {};
  const bool markerless =
      filer->markersOptional() &&
      std::none_of(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(end),
                   [](const DxfItem& it) { return it.code == 100; });
  // Without markers, a group of a common section (an entity's true colour)
  // is kept in that section (db/dbcommongroups.h).
  const dv::SectionFields* common = markerless ? dv::commonSectionOf(cls) : nullptr;
  std::vector<dv::KeptGroups> groups;
  auto keep = [&](const std::wstring& marker, int occurrence, const DxfItem& it) {
    auto g = std::find_if(groups.begin(), groups.end(), [&](const dv::KeptGroups& k) {
      return k.marker == marker && k.occurrence == occurrence;
    });
    if (g == groups.end()) g = groups.insert(groups.end(), dv::KeptGroups{marker, occurrence, {}});
    g->items.push_back(it);
  };
  std::wstring marker;
  int occurrence = 0;
  // Counted as the classes read markers and the writer places kept groups:
  // a TEXT's second marker written "ACDBTEXT" is its second AcDbText section.
  dv::MarkerCount count;
  // From an embedded object's 101 on, every group is the embedded object's,
  // a subclass marker (and, without markers, a common code) included: they
  // stay in its run, in their order, which is written back as one.
  bool embedded = false;
  for (std::size_t i = 0; i < end; ++i) {
    const DxfItem& it = items[i];
    if (it.code == 101) embedded = true;
    if (it.code == 100 && it.kind == RbKind::kString && !embedded) {
      marker = it.text;
      // A section under an empty marker goes to the end of the object's
      // own data: kept as a first occurrence of "", it would be taken for
      // the head and written before the entity's first marker, which the
      // next read refuses.
      occurrence = marker.empty() ? -1 : count.next(it.text);
    }
    if (filer->isUsed(i)) continue;
    if (markerless) {
      if (!embedded && common && common->common->isCommonCode(*common, it.code)) keep(common->marker, 0, it);
      else keep(L"", -1, it);
    } else {
      keep(marker, occurrence, it);
    }
  }
  return groups;
}

}  // namespace

Acad::ErrorStatus AcDbObject::dxfIn(AcDbDxfFiler* filer) {
  Acad::ErrorStatus es = dxfInFields(filer);
  if (es != Acad::eOk) return es;
  // The extended data starts at the first -3 or 1001 group after the
  // fields (groups 1000-1071 before it are the object's own data); whatever
  // no class took before it is kept.
  std::size_t xstart = filer->position();
  while (xstart < filer->items().size() && filer->items()[xstart].code != -3 && filer->items()[xstart].code != 1001)
    ++xstart;
  // A subclass marker the class read that comes again where the class does
  // not expect it (a TEXT's second AcDbText is expected) would be kept as a
  // section of its own
  // and read as the class's at the next open, so that every save would
  // write the record differently. Markers are compared without case, as the
  // classes take them: a class's marker written once in another case
  // ("AcDbDictionARY") and once as the class writes it is the same marker
  // twice (the second's section, kept, would be written after the first
  // under the class's name, which the next read refuses). A marker after an
  // embedded object (101) is the embedded object's, kept in its run.
  if (filer->filerType() == AcDb::kFileFiler) {
    const DxfItems& items = filer->items();
    dv::MarkerCount taken;  // the markers the classes took
    for (std::size_t i = 0; i < xstart && items[i].code != 101; ++i) {
      if (items[i].code != 100 || items[i].kind != RbKind::kString) continue;
      const std::wstring& marker = items[i].text;
      if (filer->isUsed(i)) {
        taken.next(marker);
      } else if (taken.count(marker) > 0) {
        filer->setError(Acad::eBadDxfSequence, L"the subclass marker %s comes twice", marker.c_str());
        return filer->filerStatus();
      }
    }
  }
  side_.setKept(groupsLeftOver(isA(), filer, xstart));
  filer->setPosition(xstart);
  DxfItems rest;
  DxfItem it;
  while (filer->readItem(it) == Acad::eOk) rest.push_back(std::move(it));
  if (rest.empty()) return filer->filerStatus();
  std::vector<dv::XDataApp> blocks;
  if (!splitXData(filer->filerType() == AcDb::kFileFiler ? std::move(rest) : rest, blocks)) {
    filer->setError(Acad::eBadDxfSequence, L"extended data is not well formed");
    return filer->filerStatus();
  }
  if (filer->filerType() == AcDb::kFileFiler) {
    // A file brings the data as it was written; its application table
    // registers the names.
    std::vector<dv::XDataApp> apps;
    for (auto& b : blocks)
      if (!b.items.empty()) apps.push_back(std::move(b));
    side_.setXData(std::move(apps));
    return Acad::eOk;
  }
  resbuf* list = dv::dxfItemsToList(rest);
  es = setXData(list);
  acutRelRb(list);
  if (es != Acad::eOk) filer->setError(es, L"extended data refused");
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
  // 5 carries text, 330 a name: handed on as they are.
  if (handle_) {
    // The handle's hexadecimal digits (AcDbHandle's text), made in place
    // two at a time.
    static constexpr auto kPairs = [] {
      std::array<std::array<ACHAR, 2>, 256> pairs{};
      for (std::size_t i = 0; i < 256; ++i) pairs[i] = {L"0123456789ABCDEF"[i >> 4], L"0123456789ABCDEF"[i & 0xF]};
      return pairs;
    }();
    ACHAR text[16];
    ACHAR* p = std::end(text);
    Adesk::UInt64 v = handle_;
    for (; v > 0xF; v >>= 8) {
      p -= 2;
      p[0] = kPairs[v & 0xFF][0];
      p[1] = kPairs[v & 0xFF][1];
    }
    if (v) *--p = L"0123456789ABCDEF"[v];
    filer->putText(5, std::wstring_view(p, static_cast<std::size_t>(std::end(text) - p)));
  }
  if (!extDict_.isNull()) {
    filer->writeItem(102, L"{ACAD_XDICTIONARY");
    filer->writeItem(360, extDict_);
    filer->writeItem(102, L"}");
  }
  filer->putName(330, ownerId_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled();
  const bool file = filer->filerType() == AcDb::kFileFiler;
  // 0 outside 102 groups, 1 in the extension dictionary group, 2 in another
  // (reactors, an application's group: kept as they came).
  int group = 0;
  std::wstring opened;  // the group's opening text
  using dv::ItemUse;
  const Acad::ErrorStatus es = dv::readDxfSection(filer, [&](const DxfItem& it) {
    switch (it.code) {
      case 5:
      case 105:  // a dimension style's handle
        return dv::usedIf(it.kind == RbKind::kString);
      case 102:
        if (it.kind != RbKind::kString) return ItemUse::kBad;
        if (it.text == L"}") {
          const bool mine = group == 1;
          group = 0;
          return mine ? ItemUse::kUsed : ItemUse::kNotMine;
        }
        // Anything else would be kept as an opening that no "}" closes.
        if (it.text.empty() || it.text[0] != L'{') {
          filer->setError(Acad::eBadDxfSequence, L"a 102 group opens with {NAME or closes with }, found %s",
                          dv::messageText(it.text).c_str());
          return ItemUse::kNotMine;
        }
        if (group != 0) {
          // A group opened inside another: no file nests them, and kept
          // as they came they would not close on the next read.
          filer->setError(Acad::eBadDxfSequence, L"the 102 group %s opens inside %s (102 } expected)",
                          dv::messageText(it.text).c_str(), dv::messageText(opened).c_str());
          return ItemUse::kBad;
        }
        group = it.text == L"{ACAD_XDICTIONARY" ? 1 : 2;
        opened = it.text;
        return group == 1 ? ItemUse::kUsed : ItemUse::kNotMine;
      case 360:
        if (group != 1) return ItemUse::kNotMine;
        if (file) return dv::usedIf(it.getId(extDict_));
        return ItemUse::kUsed;
      case 330:
        if (group != 0) return ItemUse::kNotMine;
        if (file) return dv::usedIf(it.getId(ownerId_));
        return ItemUse::kUsed;
      default:
        return ItemUse::kNotMine;
    }
  });
  // A group left open would take the owner for one of its own pointers, and
  // each save would add the owner to it once more.
  if (es == Acad::eOk && group != 0)
    filer->setError(Acad::eBadDxfSequence, L"the 102 group %s is not closed (102 } expected)",
                    dv::messageText(opened).c_str());
  return filer->filerStatus();
}

namespace dv {

namespace {

// Looks at each number and point an object files as it is handed over,
// keeping nothing: no list of items is made.
class FiniteCheck final : public DxfItemSink {
 public:
  bool finite = true;
  void put(const DxfItem& it) override {
    if (it.kind == RbKind::kReal) putReal(it.code, it.real);
    else if (it.kind == RbKind::kPoint) putPoint(it.code, it.point, false);
  }
  void insert(std::size_t, const DxfItems& items) override {
    for (const DxfItem& it : items) put(it);
  }
  void putMarker(const SubclassMarker&) override {}
  void putReal(int, double value) override { finite = finite && std::isfinite(value); }
  void putInt(int, std::int64_t) override {}
  void putPoint(int, const AcGePoint3d& p, bool) override {
    finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  }
  void putText(int, std::wstring_view) override {}
  void putName(int, const AcDbObjectId&) override {}
};

}  // namespace

bool valuesAreFinite(const AcDbObject* obj) {
  // Nearly every object is judged from its fields directly. The others (a
  // module's class, a hook that cannot tell, xdata or kept groups, a value
  // that is not finite) are filed as an entity list carries them, and each
  // number filed is looked at.
  if (obj->xDataApps().empty() && obj->keptGroups().empty() && tableValuesFinite(obj)) return true;
  AcDbDxfFiler filer(AcDb::kBagFiler,
                     obj->database() ? obj->database() : acdbHostApplicationServices()->workingDatabase());
  FiniteCheck check;
  filer.setSink(&check);
  if (obj->dxfOut(&filer) != Acad::eOk) return true;  // what cannot be filed is judged elsewhere
  return check.finite;
}

namespace {
// The kind of section a record's groups stand in: the class's own (the head
// or under one of its markers), an embedded object's (from a 101 on), or
// one the class does not write.
enum class SectionKind { kOwn, kEmbedded, kUnknown };
}  // namespace

Acad::ErrorStatus writeObjectFields(const AcDbObject* obj, AcDbDxfFiler* filer) {
  const std::size_t start = filer->items().size();
  const Acad::ErrorStatus es = obj->dxfOutFields(filer);
  if (es != Acad::eOk || obj->keptGroups().empty()) return es;
  // The sections of what the class wrote: where each ends. Its own (the
  // head and each marker's) take their kept groups at their end; an
  // embedded object it wrote (a proxy's data from its 101 on) ends the
  // section it stands in, whose kept groups go before it, where they were
  // read, not after it, where the next read would take them for the
  // embedded object's own (a 70 there is the DIMENSION's type).
  const DxfItems& items = filer->items();
  struct Section {
    std::wstring_view marker;  // views of items, used before anything is inserted
    int occurrence;
    SectionKind kind;
    std::size_t end;
  };
  std::vector<Section> sections{{L"", 0, SectionKind::kOwn, items.size()}};
  MarkerCount count;
  for (std::size_t i = start; i < items.size(); ++i) {
    if (items[i].code == 101 && sections.back().kind != SectionKind::kEmbedded) {
      sections.back().end = i;
      sections.push_back({L"", 0, SectionKind::kEmbedded, items.size()});
      continue;
    }
    if (items[i].code != 100 || items[i].kind != RbKind::kString) continue;
    sections.back().end = i;
    sections.push_back({items[i].text, count.next(items[i].text), SectionKind::kOwn, items.size()});
  }
  // The head's kept groups (reactors, applications' 102 groups) go right
  // after the handle, where files carry them.
  const std::size_t headAt = start < items.size() && items[start].code == 5 ? start + 1 : start;
  // Where each run of kept groups goes: [first, last) of a kept list.
  struct Insert {
    std::size_t at;
    DxfItems::const_iterator first, last;
  };
  std::vector<Insert> inserts;
  // Sections the class does not write (a subclass it does not know), after
  // everything the class wrote, and embedded objects after those.
  std::vector<Insert> strays, tails;
  for (const KeptGroups& g : obj->keptGroups()) {
    // The section the kept groups stood in, as the class wrote it: the head,
    // one of its own, or one it does not write (kUnknown: a subclass it does
    // not know, or the end of its own data).
    std::size_t at = items.size();
    SectionKind kind = SectionKind::kUnknown;
    if (g.marker.empty() && g.occurrence == 0) {
      at = headAt;
      kind = SectionKind::kOwn;
    } else if (!g.marker.empty()) {
      for (const Section& s : sections)
        if (s.kind == SectionKind::kOwn && s.occurrence == g.occurrence && sameMarker(s.marker, g.marker)) {
          at = s.end;
          kind = SectionKind::kOwn;
        }
    }
    // An embedded object (101 and all that follows it, subclass markers
    // included) ends the record's own data: put at the end of its section,
    // it would stand before a section the class writes after that one
    // (TEXT's second AcDbText), which the next read would then take for
    // part of the embedded object.
    const auto embedded =
        std::find_if(g.items.begin(), g.items.end(), [](const DxfItem& it) { return it.code == 101; });
    if (embedded != g.items.begin())
      (kind == SectionKind::kOwn ? inserts : strays).push_back({at, g.items.begin(), embedded});
    if (embedded != g.items.end()) tails.push_back({items.size(), embedded, g.items.end()});
  }
  // The common section's own values that its groups kept elsewhere need
  // (db/dbcommongroups.h), after its own kept groups and before a section
  // the class does not write: where the common section is the last the
  // class writes (SEQEND), both go to the end, and values written after the
  // other section's marker would be read as its groups, one more at every
  // save.
  DxfItems own;
  if (std::size_t at = 0; commonValuesForKept(obj, filer, start, at, own)) inserts.push_back({at, own.begin(), own.end()});
  inserts.insert(inserts.end(), strays.begin(), strays.end());
  inserts.insert(inserts.end(), tails.begin(), tails.end());
  // From the back, so that earlier positions stay valid; groups for one
  // place keep their order.
  std::stable_sort(inserts.begin(), inserts.end(), [](const Insert& a, const Insert& b) { return a.at > b.at; });
  for (std::size_t i = 0; i < inserts.size();) {
    std::size_t k = i;
    DxfItems run;
    while (k < inserts.size() && inserts[k].at == inserts[i].at) ++k;
    for (std::size_t j = i; j < k; ++j) run.insert(run.end(), inserts[j].first, inserts[j].last);
    filer->insertItems(inserts[i].at, run);
    i = k;
  }
  return es;
}

}  // namespace dv

// ---- opening by id -----------------------------------------------------------------
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return dv::openObject(obj, id, mode, openErased, nullptr, false);
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  ent = nullptr;
  AcDbObject* obj = nullptr;
  Acad::ErrorStatus es = dv::openObject(obj, id, mode, openErased, AcDbEntity::desc(), false);
  if (es == Acad::eNotThatKindOfClass) return Acad::eNotAnEntity;
  if (es == Acad::eOk) ent = static_cast<AcDbEntity*>(obj);
  return es;
}

Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return dv::openObject(obj, id, mode, openErased, nullptr, false);
}

Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased,
                                 const AcRxClass* cls) {
  return dv::openObject(obj, id, mode, openErased, cls, false);
}
