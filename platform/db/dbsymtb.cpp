#include "db/dbsymtb.h"

#include <cmath>
#include <cwchar>

#include "base/strutil.h"
#include "db/dbblkref.h"
#include "db/dbdatabase.h"
#include "db/dbents.h"
#include "db/dbimpl.h"
#include "db/dbtablecatalog.h"

DV_RX_DEFINE_ABSTRACT(AcDbSymbolTableRecord, AcDbObject)
DV_RX_DEFINE_ABSTRACT(AcDbSymbolTable, AcDbObject)
DV_RX_DEFINE(AcDbLayerTableRecord, AcDbSymbolTableRecord, dv::symbolTable(AcDb::kLayerTable).dxfName)
DV_RX_DEFINE(AcDbLayerTable, AcDbSymbolTable, L"")
DV_RX_DEFINE(AcDbLinetypeTableRecord, AcDbSymbolTableRecord, dv::symbolTable(AcDb::kLinetypeTable).dxfName)
DV_RX_DEFINE(AcDbLinetypeTable, AcDbSymbolTable, L"")
DV_RX_DEFINE(AcDbTextStyleTableRecord, AcDbSymbolTableRecord, dv::symbolTable(AcDb::kTextStyleTable).dxfName)
DV_RX_DEFINE(AcDbTextStyleTable, AcDbSymbolTable, L"")
DV_RX_DEFINE(AcDbRegAppTableRecord, AcDbSymbolTableRecord, dv::symbolTable(AcDb::kRegAppTable).dxfName)
DV_RX_DEFINE(AcDbRegAppTable, AcDbSymbolTable, L"")
DV_RX_DEFINE(AcDbDimStyleTableRecord, AcDbSymbolTableRecord, dv::symbolTable(AcDb::kDimStyleTable).dxfName)
DV_RX_DEFINE(AcDbDimStyleTable, AcDbSymbolTable, L"")
DV_RX_DEFINE(AcDbViewportTableRecord, AcDbSymbolTableRecord, dv::symbolTable(AcDb::kVportTable).dxfName)
DV_RX_DEFINE(AcDbViewportTable, AcDbSymbolTable, L"")
DV_RX_DEFINE(AcDbViewTableRecord, AcDbSymbolTableRecord, dv::symbolTable(AcDb::kViewTable).dxfName)
DV_RX_DEFINE(AcDbViewTable, AcDbSymbolTable, L"")
DV_RX_DEFINE(AcDbUCSTableRecord, AcDbSymbolTableRecord, dv::symbolTable(AcDb::kUcsTable).dxfName)
DV_RX_DEFINE(AcDbUCSTable, AcDbSymbolTable, L"")
DV_RX_DEFINE(AcDbBlockTableRecord, AcDbSymbolTableRecord, dv::symbolTable(AcDb::kBlockTable).dxfName)
DV_RX_DEFINE(AcDbBlockTable, AcDbSymbolTable, L"")

using dv::DxfItem;
using dv::ObjectAccess;
using dv::RbKind;

namespace dv {

bool isValidSymbolName(const std::wstring& name, bool allowStar) {
  if (name.empty() || name.size() > 255) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const wchar_t c = name[i];
    if (c < 32) return false;
    if (c == L'*' && allowStar && i == 0 && name.size() > 1) continue;
    if (std::wcschr(L"<>/\\\":;?*|,=`", c)) return false;
  }
  return true;
}

AcDbObjectId findSymbol(AcDbDatabase* db, AcDb::SymbolTableKind kind, const std::wstring& name) {
  if (!db) return AcDbObjectId();
  const auto* table = AcDbSymbolTable::cast(peekObject(db->symbolTableId(kind)));
  return table ? table->findRecord(name) : AcDbObjectId();
}

std::wstring symbolName(const AcDbObjectId& id, const std::wstring& fallback) {
  const auto* rec = AcDbSymbolTableRecord::cast(peekObject(id));
  return rec ? rec->name() : fallback;
}

}  // namespace dv

namespace {
// The current layer of the record's database.
bool isCurrentLayer(const AcDbLayerTableRecord* rec) {
  AcDbDatabase* db = rec->database();
  return db && db->clayer() == rec->objectId();
}
}  // namespace

// ---- records -------------------------------------------------------------------------
Acad::ErrorStatus AcDbSymbolTableRecord::getName(ACHAR*& name) const {
  name = dv::newBufferCopy(name_);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& name) const {
  name = name_.c_str();
  return Acad::eOk;
}

bool AcDbSymbolTableRecord::isValidName(const std::wstring& name) const { return dv::isValidSymbolName(name, false); }

bool AcDbSymbolTableRecord::isProtectedRecord() const {
  const dv::SymbolTableInfo* table = dv::symbolTableOfRecordClass(isA());
  const dv::RequiredRecord* required = table ? dv::requiredRecord(table->kind, name()) : nullptr;
  return required && required->fixed;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name) {
  const std::wstring n = name ? name : L"";
  if (!isValidName(n)) return Acad::eInvalidSymbolTableName;
  if (n == name_) return Acad::eOk;
  if (database() && isProtectedRecord()) return Acad::eIllegalReplacement;
  if (const auto* table = AcDbSymbolTable::cast(dv::peekObject(ownerId())))
    if (!table->findRecord(n, objectId()).isNull()) return Acad::eDuplicateRecordName;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  name_ = n;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::subErase(bool erasing) {
  if (erasing && isProtectedRecord()) return Acad::eCannotBeErasedByCaller;
  if (!erasing) {
    // A record comes back only while its name is free.
    if (const auto* table = AcDbSymbolTable::cast(dv::peekObject(ownerId())))
      if (!table->findRecord(name_, objectId()).isNull()) return Acad::eDuplicateRecordName;
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbObject::dwgOutFields(filer);
  filer->writeString(name_);
  filer->writeInt32(flags_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbObject::dwgInFields(filer); es != Acad::eOk) return es;
  Adesk::Int32 flags = 0;
  filer->readString(name_);
  filer->readInt32(&flags);
  flags_ = flags;
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbObject::dxfOutFields(filer);
  filer->writeItem(100, L"AcDbSymbolTableRecord");
  filer->writeItem(100, subclassMarker());
  filer->writeItem(2, name_);
  filer->writeItem(70, Adesk::Int32(flags_));
  writeRecordFields(filer);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbObject::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbSymbolTableRecord") != Acad::eOk) return filer->filerStatus();
  dv::readDxfSection(filer, [](const DxfItem&) { return true; });
  if (dv::expectSubclass(filer, subclassMarker()) != Acad::eOk) return filer->filerStatus();
  std::wstring name = name_;
  dv::readDxfSection(filer, [&](const DxfItem& it) {
    switch (it.code) {
      case 2: return it.getString(name);
      case 70: return it.getInt(flags_);
      default: return readRecordItem(it);
    }
  });
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (name != name_) {
    if (Acad::ErrorStatus es = setName(name.c_str()); es != Acad::eOk) {
      filer->setError(es, L"record name %s refused", name.c_str());
      return filer->filerStatus();
    }
  }
  return Acad::eOk;
}

// ---- tables ----------------------------------------------------------------------------
AcDbObjectId AcDbSymbolTable::findRecord(const std::wstring& name, const AcDbObjectId& skip) const {
  for (const AcDbObjectId& id : records_) {
    if (id == skip) continue;
    const auto* rec = AcDbSymbolTableRecord::cast(dv::peekObject(id));
    if (rec && !rec->isErased() && dv::equalsNoCase(rec->name(), name)) return id;
  }
  return AcDbObjectId();
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbObjectId& id, bool getErasedRecord) const {
  id.setNull();
  if (!name) return Acad::eInvalidInput;
  id = findRecord(name);
  if (id.isNull() && getErasedRecord) {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
      const auto* rec = AcDbSymbolTableRecord::cast(dv::peekObject(*it));
      if (rec && dv::equalsNoCase(rec->name(), name)) {
        id = *it;
        break;
      }
    }
  }
  return id.isNull() ? Acad::eKeyNotFound : Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                                         bool openErasedRec) const {
  rec = nullptr;
  AcDbObjectId id;
  if (Acad::ErrorStatus es = getAt(name, id, openErasedRec); es != Acad::eOk) return es;
  return acdbOpenObject(rec, id, mode, openErasedRec);
}

bool AcDbSymbolTable::has(const ACHAR* name) const { return name && !findRecord(name).isNull(); }

bool AcDbSymbolTable::has(AcDbObjectId id) const {
  for (const AcDbObjectId& r : records_)
    if (r == id) return !id.isErased();
  return false;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* rec) {
  AcDbObjectId id;
  return add(id, rec);
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* rec) {
  id.setNull();
  if (!rec) return Acad::eNullObjectPointer;
  AcDbDatabase* db = database();
  if (!db) return Acad::eNoDatabase;
  if (!rec->isKindOf(recordClass())) return Acad::eWrongObjectType;
  const bool resident = rec->database() != nullptr;
  if (resident && (rec->database() != db || !rec->ownerId().isNull())) return Acad::eAlreadyInDb;
  if (!rec->isValidName(rec->name())) return Acad::eInvalidSymbolTableName;
  if (!findRecord(rec->name(), rec->objectId()).isNull()) return Acad::eDuplicateRecordName;
  if (!isWriteEnabled()) {
    dv::recordDbMisuse(L"add to a symbol table that is not open for write");
    return Acad::eNotOpenForWrite;
  }
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  if (!resident) {
    if (Acad::ErrorStatus es = db->addAcDbObject(id, rec); es != Acad::eOk) return es;
  } else {
    id = rec->objectId();
  }
  ObjectAccess::setOwner(rec, objectId());
  records_.push_back(id);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& it, bool atBeginning, bool skipDeleted) const {
  it = new AcDbSymbolTableIterator(objectId(), atBeginning, skipDeleted);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::subErase(bool erasing) { return erasing ? Acad::eCannotBeErasedByCaller : Acad::eOk; }

Acad::ErrorStatus AcDbSymbolTable::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbObject::dwgOutFields(filer);
  dv::writeOwnedIds(filer, records_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbObject::dwgInFields(filer); es != Acad::eOk) return es;
  return dv::readOwnedIds(filer, records_);
}

Acad::ErrorStatus AcDbSymbolTable::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbObject::dxfOutFields(filer);
  filer->writeItem(100, L"AcDbSymbolTable");
  Adesk::Int32 live = 0;
  for (const AcDbObjectId& id : records_)
    if (!id.isErased()) ++live;
  filer->writeItem(70, live);
  if (AcDbDimStyleTable::cast(this)) filer->writeItem(100, L"AcDbDimStyleTable");
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbObject::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbSymbolTable") != Acad::eOk) return filer->filerStatus();
  // 70 (the count) is the writer's to give; other groups are kept.
  dv::readDxfSection(filer, [](const DxfItem& it) { return it.code == 70 ? dv::ItemUse::kUsed : dv::ItemUse::kNotMine; });
  if (AcDbDimStyleTable::cast(this) && filer->filerType() == AcDb::kFileFiler) filer->atSubclassData(L"AcDbDimStyleTable");
  return filer->filerStatus();
}

// ---- iterators ---------------------------------------------------------------------------
AcDbSymbolTableIterator::AcDbSymbolTableIterator(AcDbObjectId tableId, bool atBeginning, bool skipDeleted)
    : cursor_(tableId, [](AcDbObjectId id) -> const std::vector<AcDbObjectId>* {
        const auto* t = AcDbSymbolTable::cast(dv::peekObject(id));
        return t ? &t->recordIds() : nullptr;
      }) {
  start(atBeginning, skipDeleted);
}

void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) { cursor_.start(atBeginning, skipDeleted); }
bool AcDbSymbolTableIterator::done() const { return cursor_.done(); }
void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted) { cursor_.step(forward, skipDeleted); }

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
  id = cursor_.id();
  return cursor_.done() ? Acad::eInvalidIndex : Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                                                     bool openErasedRec) const {
  rec = nullptr;
  AcDbObjectId id;
  if (Acad::ErrorStatus es = getRecordId(id); es != Acad::eOk) return es;
  return acdbOpenObject(rec, id, mode, openErasedRec);
}

Acad::ErrorStatus AcDbSymbolTableIterator::seek(AcDbObjectId id) { return cursor_.seek(id); }

Acad::ErrorStatus AcDbSymbolTableIterator::seek(const AcDbSymbolTableRecord* rec) {
  return rec ? seek(rec->objectId()) : Acad::eNullObjectPointer;
}

// ---- layers ---------------------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbLayerTableRecord, setIsOff, off_, bool)

Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen) {
  if (frozen && isCurrentLayer(this)) return Acad::eInvalidLayer;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  flags_ = frozen ? (flags_ | 1) : (flags_ & ~1);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsLocked(bool locked) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  flags_ = locked ? (flags_ | 4) : (flags_ & ~4);
  return Acad::eOk;
}

DV_DEFINE_SETTER(AcDbLayerTableRecord, setIsPlottable, plottable_, bool)

Acad::ErrorStatus AcDbLayerTableRecord::setColorIndex(short index) {
  if (index < 1 || index > 255) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  color_ = index;
  return Acad::eOk;
}

DV_DEFINE_SETTER(AcDbLayerTableRecord, setLinetypeObjectId, linetype_, AcDbObjectId)

DV_DEFINE_SETTER(AcDbLayerTableRecord, setLineWeight, lineWeight_, AcDb::LineWeight)

Acad::ErrorStatus AcDbLayerTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbSymbolTableRecord::dwgOutFields(filer);
  filer->writeBool(off_);
  filer->writeBool(plottable_);
  filer->writeInt16(color_);
  filer->writeHardPointerId(linetype_);
  filer->writeInt32(lineWeight_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer); es != Acad::eOk) return es;
  AcDbHardPointerId lt;
  Adesk::Int32 lw = 0;
  filer->readBool(&off_);
  filer->readBool(&plottable_);
  filer->readInt16(&color_);
  filer->readHardPointerId(&lt);
  filer->readInt32(&lw);
  linetype_ = lt;
  lineWeight_ = static_cast<AcDb::LineWeight>(lw);
  return filer->filerStatus();
}

void AcDbLayerTableRecord::writeRecordFields(AcDbDxfFiler* filer) const {
  filer->writeItem(62, Adesk::Int32(off_ ? -color_ : color_));
  filer->writeItem(6, dv::symbolName(linetype_, L"Continuous"));
  if (!plottable_) filer->writeItem(290, Adesk::Int32(0));
  filer->writeItem(370, Adesk::Int32(lineWeight_));
}

bool AcDbLayerTableRecord::readRecordItem(const DxfItem& it) {
  int v = 0;
  switch (it.code) {
    case 62:
      if (!it.getInt(v)) return false;
      off_ = v < 0;
      color_ = static_cast<short>(v < 0 ? -v : v);
      if (color_ < 1 || color_ > 255) color_ = 7;
      return true;
    case 6: {
      std::wstring name;
      if (!it.getString(name)) return false;
      linetype_ = dv::findSymbol(databaseOrWorking(), AcDb::kLinetypeTable, name);
      return true;
    }
    case 290:
      if (!it.getInt(v)) return false;
      plottable_ = v != 0;
      return true;
    case 370:
      if (!it.getInt(v)) return false;
      lineWeight_ = static_cast<AcDb::LineWeight>(v);
      return true;
    default: return true;
  }
}

// ---- linetypes ----------------------------------------------------------------------------
Acad::ErrorStatus AcDbLinetypeTableRecord::comments(ACHAR*& text) const {
  text = dv::newBufferCopy(comments_);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setComments(const ACHAR* text) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  comments_ = text ? text : L"";
  return Acad::eOk;
}

DV_DEFINE_SETTER(AcDbLinetypeTableRecord, setPatternLength, patternLength_, double)

Acad::ErrorStatus AcDbLinetypeTableRecord::setNumDashes(int count) {
  if (count < 0 || count > 12) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  dashes_.resize(static_cast<std::size_t>(count), 0.0);
  return Acad::eOk;
}

double AcDbLinetypeTableRecord::dashLengthAt(int index) const {
  return index >= 0 && index < numDashes() ? dashes_[static_cast<std::size_t>(index)] : 0.0;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setDashLengthAt(int index, double length) {
  if (index < 0 || index >= numDashes()) return Acad::eInvalidIndex;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  dashes_[static_cast<std::size_t>(index)] = length;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbSymbolTableRecord::dwgOutFields(filer);
  filer->writeString(comments_);
  filer->writeDouble(patternLength_);
  filer->writeUInt32(static_cast<Adesk::UInt32>(dashes_.size()));
  for (double d : dashes_) filer->writeDouble(d);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer); es != Acad::eOk) return es;
  Adesk::UInt32 n = 0;
  filer->readString(comments_);
  filer->readDouble(&patternLength_);
  filer->readUInt32(&n);
  dashes_.clear();
  for (Adesk::UInt32 i = 0; i < n && i < 12 && filer->filerStatus() == Acad::eOk; ++i) {
    double d = 0;
    filer->readDouble(&d);
    dashes_.push_back(d);
  }
  return filer->filerStatus();
}

void AcDbLinetypeTableRecord::writeRecordFields(AcDbDxfFiler* filer) const {
  filer->writeItem(3, comments_);
  filer->writeItem(72, Adesk::Int32(65));
  filer->writeItem(73, Adesk::Int32(numDashes()));
  filer->writeItem(40, patternLength_);
  for (double d : dashes_) {
    filer->writeItem(49, d);
    filer->writeItem(74, Adesk::Int32(0));
  }
}

bool AcDbLinetypeTableRecord::readRecordItem(const DxfItem& it) {
  double d = 0;
  switch (it.code) {
    case 3: return it.getString(comments_);
    case 73: {
      int n = 0;
      if (!it.getInt(n)) return false;
      dashes_.clear();
      return n >= 0 && n <= 12;
    }
    case 40: return it.getReal(patternLength_);
    case 49:
      if (!it.getReal(d) || dashes_.size() >= 12) return false;
      dashes_.push_back(d);
      return true;
    default: return true;
  }
}

// ---- text styles ----------------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbTextStyleTableRecord, setTextSize, textSize_, double)
DV_DEFINE_SETTER(AcDbTextStyleTableRecord, setXScale, xScale_, double)
DV_DEFINE_SETTER(AcDbTextStyleTableRecord, setObliquingAngle, oblique_, double)
DV_DEFINE_SETTER(AcDbTextStyleTableRecord, setPriorSize, priorSize_, double)
DV_DEFINE_SETTER(AcDbTextStyleTableRecord, setFlagBits, genFlags_, int)

Acad::ErrorStatus AcDbTextStyleTableRecord::setFileName(const ACHAR* name) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  fileName_ = name ? name : L"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setBigFontFileName(const ACHAR* name) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  bigFont_ = name ? name : L"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbSymbolTableRecord::dwgOutFields(filer);
  filer->writeDouble(textSize_);
  filer->writeDouble(xScale_);
  filer->writeDouble(oblique_);
  filer->writeDouble(priorSize_);
  filer->writeInt32(genFlags_);
  filer->writeString(fileName_);
  filer->writeString(bigFont_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer); es != Acad::eOk) return es;
  Adesk::Int32 flags = 0;
  filer->readDouble(&textSize_);
  filer->readDouble(&xScale_);
  filer->readDouble(&oblique_);
  filer->readDouble(&priorSize_);
  filer->readInt32(&flags);
  filer->readString(fileName_);
  filer->readString(bigFont_);
  genFlags_ = flags;
  return filer->filerStatus();
}

void AcDbTextStyleTableRecord::writeRecordFields(AcDbDxfFiler* filer) const {
  filer->writeItem(40, textSize_);
  filer->writeItem(41, xScale_);
  filer->writeItem(50, oblique_ * 180.0 / kGePi);
  filer->writeItem(71, Adesk::Int32(genFlags_));
  filer->writeItem(42, priorSize_);
  filer->writeItem(3, fileName_);
  filer->writeItem(4, bigFont_);
}

bool AcDbTextStyleTableRecord::readRecordItem(const DxfItem& it) {
  double deg = 0;
  switch (it.code) {
    case 40: return it.getReal(textSize_);
    case 41: return it.getReal(xScale_);
    case 50:
      if (!it.getReal(deg)) return false;
      oblique_ = deg * kGePi / 180.0;
      return true;
    case 71: return it.getInt(genFlags_);
    case 42: return it.getReal(priorSize_);
    case 3: return it.getString(fileName_);
    case 4: return it.getString(bigFont_);
    default: return true;
  }
}

// ---- registered applications, viewports ---------------------------------------------------------
bool AcDbViewportTableRecord::isValidName(const std::wstring& name) const { return dv::isValidSymbolName(name, true); }

// ---- dimension styles --------------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbDimStyleTableRecord, setDimVars, vars_, const dv::DimVars&)
Acad::ErrorStatus AcDbDimStyleTableRecord::setDimscale(double v) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  vars_.setReal(L"DIMSCALE", v);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbDimStyleTableRecord::setDimtxt(double v) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  vars_.setReal(L"DIMTXT", v);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbDimStyleTableRecord::setDimasz(double v) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  vars_.setReal(L"DIMASZ", v);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbDimStyleTableRecord::setDimdec(int v) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  vars_.setInt(L"DIMDEC", v);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbDimStyleTableRecord::setDimtxsty(AcDbObjectId id) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  vars_.textStyle = id;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDimStyleTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbSymbolTableRecord::dwgOutFields(filer);
  dv::writeDimVars(filer, vars_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbDimStyleTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer); es != Acad::eOk) return es;
  dv::readDimVars(filer, vars_);
  return filer->filerStatus();
}

void AcDbDimStyleTableRecord::writeRecordFields(AcDbDxfFiler* filer) const { dv::writeDimVarsDxf(filer, vars_); }

bool AcDbDimStyleTableRecord::readRecordItem(const DxfItem& it) {
  if (it.code == 340 || dv::findDimVarByCode(it.code)) return dv::readDimVarItem(it, vars_);
  return true;
}

// ---- blocks ------------------------------------------------------------------------------------------
bool AcDbBlockTableRecord::isValidName(const std::wstring& name) const { return dv::isValidSymbolName(name, true); }

bool AcDbBlockTableRecord::isLayout() const {
  return dv::equalsNoCase(name(), ACDB_MODEL_SPACE) || dv::equalsNoCase(name(), ACDB_PAPER_SPACE);
}

void AcDbBlockTableRecord::addedToDatabase() {
  AcDbDatabase* db = database();
  if (begin_.isNull()) dv::addOwnedObject(db, objectId(), new AcDbBlockBegin(), begin_);
  if (end_.isNull()) dv::addOwnedObject(db, objectId(), new AcDbBlockEnd(), end_);
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* ent) {
  id.setNull();
  if (!ent) return Acad::eNullEntityPointer;
  AcDbDatabase* db = database();
  if (!db) return Acad::eNoDatabase;
  const bool resident = ent->database() != nullptr;
  if (resident && (ent->database() != db || !ent->ownerId().isNull())) return Acad::eAlreadyInDb;
  if (!isWriteEnabled()) {
    dv::recordDbMisuse(L"append to a block that is not open for write");
    return Acad::eNotOpenForWrite;
  }
  if (const auto* ref = AcDbBlockReference::cast(ent); ref && ref->blockTableRecord() == objectId())
    return Acad::eSelfReference;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  ent->setDatabaseDefaults(db);
  if (!resident) {
    if (Acad::ErrorStatus es = db->addAcDbObject(id, ent); es != Acad::eOk) return es;
  } else {
    id = ent->objectId();
  }
  ObjectAccess::setOwner(ent, objectId());
  entities_.push_back(id);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& it, bool atBeginning,
                                                    bool skipDeleted) const {
  it = new AcDbBlockTableRecordIterator(objectId(), atBeginning, skipDeleted);
  return Acad::eOk;
}

DV_DEFINE_SETTER(AcDbBlockTableRecord, setOrigin, origin_, const AcGePoint3d&)

Acad::ErrorStatus AcDbBlockTableRecord::setComments(const ACHAR* text) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  comments_ = text ? text : L"";
  return Acad::eOk;
}

DV_DEFINE_SETTER(AcDbBlockTableRecord, setLayoutId, layout_, AcDbObjectId)

Acad::ErrorStatus AcDbBlockTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbSymbolTableRecord::dwgOutFields(filer);
  filer->writePoint3d(origin_);
  filer->writeString(comments_);
  filer->writeSoftPointerId(layout_);
  filer->writeHardOwnershipId(begin_);
  filer->writeHardOwnershipId(end_);
  dv::writeOwnedIds(filer, entities_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer); es != Acad::eOk) return es;
  AcDbSoftPointerId layout;
  AcDbHardOwnershipId b, e;
  filer->readPoint3d(&origin_);
  filer->readString(comments_);
  filer->readSoftPointerId(&layout);
  filer->readHardOwnershipId(&b);
  filer->readHardOwnershipId(&e);
  std::vector<AcDbObjectId> ids;
  if (dv::readOwnedIds(filer, ids) != Acad::eOk) return filer->filerStatus();
  layout_ = layout;
  begin_ = b;
  end_ = e;
  entities_ = std::move(ids);
  return Acad::eOk;
}

void AcDbBlockTableRecord::writeRecordFields(AcDbDxfFiler* filer) const {
  if (!layout_.isNull()) filer->writeItem(340, layout_);
}

bool AcDbBlockTableRecord::readRecordItem(const DxfItem& it) {
  if (it.code == 340) return it.getId(layout_);
  return true;
}

// ---- block iterator ---------------------------------------------------------------------------------
AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(AcDbObjectId blockId, bool atBeginning, bool skipDeleted)
    : cursor_(blockId, [](AcDbObjectId id) -> const std::vector<AcDbObjectId>* {
        const auto* b = AcDbBlockTableRecord::cast(dv::peekObject(id));
        return b ? &b->entityIds() : nullptr;
      }) {
  start(atBeginning, skipDeleted);
}

void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) { cursor_.start(atBeginning, skipDeleted); }
bool AcDbBlockTableRecordIterator::done() const { return cursor_.done(); }
void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted) { cursor_.step(forward, skipDeleted); }

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const {
  id = cursor_.id();
  return cursor_.done() ? Acad::eInvalidIndex : Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& ent, AcDb::OpenMode mode, bool openErasedEnt) const {
  ent = nullptr;
  AcDbObjectId id;
  if (Acad::ErrorStatus es = getEntityId(id); es != Acad::eOk) return es;
  return acdbOpenAcDbEntity(ent, id, mode, openErasedEnt);
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(AcDbObjectId id) { return cursor_.seek(id); }

Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(const AcDbEntity* ent) {
  return ent ? seek(ent->objectId()) : Acad::eNullEntityPointer;
}
