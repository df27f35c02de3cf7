/*
 * Implements a drawing database's symbol tables and their records: name rules, case-insensitive
 * lookup, adding records to tables and entities to blocks, iteration, the per-kind setters, and
 * the field lists that file each kind. A table keeps its record ids in records_ in the order
 * added. It answers name lookups first from a small cache of recent hits and then from byName_, an
 * index of upper-cased names that is built on first need and then kept current by add and
 * assignName. nameRefusal checks a new name for both setName and filing, and each record class
 * picks its syntax rule through isValidName. A block record keeps its entity ids in entities_ and
 * tells each entity its place, so positionOf seldom has to search. Every filed kind opens with the
 * name and flags section from FieldAccess<RecordHead>, and hooks carry what is not one group per
 * member, such as the record and entity lists that only the binary filer writes.
 */
#include "db/dbsymtb.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "base/strutil.h"
#include "db/dbblkref.h"
#include "db/dbdatabase.h"
#include "db/dbents.h"
#include "db/dbimpl.h"
#include "db/dbproxy.h"
#include "db/dbtablecatalog.h"
#include "db/dxflexer.h"

// Registers each class under its parent. A record class carries the dxfName of its table kind's
// entry, tables pass an empty string, and the two abstract bases take no name.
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

// A name must be 1 to 255 characters long and hold no control character and none of the listed
// punctuation. A leading '*' passes only when allowStar is set and more characters follow, so with
// allowStar "*Model_Space" passes while "*" alone and "A*B" fail.
bool isValidSymbolName(const std::wstring& name, bool allowStar) {
  if (name.empty() || name.size() > 255) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const wchar_t c = name[i];
    // This test runs before wcschr, which reports L'\0' as present in any set because it matches
    // the set's terminator.
    if (c < 32) return false;
    if (c == L'*' && allowStar && i == 0 && name.size() > 1) continue;
    if (std::wcschr(L"<>/\\\":;?*|,=`", c)) return false;
  }
  return true;
}

// The looser rule for names read from a drawing file: only length and control characters count, so
// punctuation that isValidSymbolName refuses is kept.
bool isReadableSymbolName(const std::wstring& name) {
  return !name.empty() && name.size() <= 255 &&
         std::none_of(name.begin(), name.end(), [](wchar_t c) { return c < 32; });
}

// Looks a name up in one of the database's tables. A null database, or a table id that leads to no
// AcDbSymbolTable, gives a null id.
AcDbObjectId findSymbol(AcDbDatabase* db, AcDb::SymbolTableKind kind, const std::wstring& name) {
  if (!db) return AcDbObjectId();
  const AcDbObjectId tableId = db->symbolTableId(kind);
  // The table is the database's own: found there without the registry.
  const auto* table = AcDbSymbolTable::cast(tableId.databaseSerial() == db->serialNumber()
                                                ? db->objectAt(tableId.handleValue())
                                                : peekObject(tableId));
  return table ? table->findRecord(name) : AcDbObjectId();
}

// Gives the fallback when the id leads to no symbol table record.
std::wstring symbolName(const AcDbObjectId& id, const std::wstring& fallback) {
  const auto* rec = AcDbSymbolTableRecord::cast(peekObject(id));
  return rec ? rec->name() : fallback;
}

// Clamps a record count to the 16-bit range of a DXF integer group: 40000 records give 32767,
// while 12 stay 12.
std::int64_t dxfTableCount(std::size_t records) {
  constexpr std::size_t kMost = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int64_t>(std::min(records, kMost));
}

}  // namespace dv

namespace {
// The current layer of the record's database.
bool isCurrentLayer(const AcDbLayerTableRecord* rec) {
  // A record not yet in a database is never the current layer.
  AcDbDatabase* db = rec->database();
  return db && db->clayer() == rec->objectId();
}

// A linetype has at most this many dashes.
constexpr int kMaxDashes = 12;

// Whether i is a layer's colour index (1 to 255).
bool isLayerColour(std::int64_t i) { return i >= 1 && i <= 255; }
}  // namespace

// ---- records -------------------------------------------------------------------------
Acad::ErrorStatus AcDbSymbolTableRecord::getName(ACHAR*& name) const {
  // Hands the caller a new copy of the name, which the caller then owns.
  name = dv::newBufferCopy(name_);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& name) const {
  // The pointer is into name_ itself and holds only until the record is renamed.
  name = name_.c_str();
  return Acad::eOk;
}

// Base records refuse a leading '*'; viewport and block records override this to allow one.
bool AcDbSymbolTableRecord::isValidName(const std::wstring& name) const { return dv::isValidSymbolName(name, false); }

// Finds the table kind that owns this record class, then the required-record entry for this name
// in that table. Only an entry marked fixed makes the record protected, and a protected record can
// be neither renamed nor erased.
bool AcDbSymbolTableRecord::isProtectedRecord() const {
  const dv::SymbolTableInfo* table = dv::symbolTableOfRecordClass(isA());
  const dv::RequiredRecord* required = table ? dv::requiredRecord(table->kind, name()) : nullptr;
  return required && required->fixed;
}

// Checks run in a fixed order. Syntax comes first, using the looser readable rule when asRead. An
// unchanged name is then accepted outright. Protection is checked next, only for a record already
// in a database, and a duplicate in the owning table last. The record itself is skipped in the
// duplicate search, so renaming "Wall" to "WALL" does not collide with its own entry.
Acad::ErrorStatus AcDbSymbolTableRecord::nameRefusal(const std::wstring& name, bool asRead) const {
  if (asRead ? !dv::isReadableSymbolName(name) : !isValidName(name)) return Acad::eInvalidSymbolTableName;
  if (name == name_) return Acad::eOk;
  if (database() && isProtectedRecord()) return Acad::eIllegalReplacement;
  if (const auto* table = AcDbSymbolTable::cast(dv::peekObject(ownerId())))
    if (!table->findRecord(name, objectId()).isNull()) return Acad::eDuplicateRecordName;
  return Acad::eOk;
}

// A null name becomes empty and is refused as invalid. All checks run before beginWrite, so a
// refused or unchanged name never opens the record for write.
Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name) {
  const std::wstring n = name ? name : L"";
  if (Acad::ErrorStatus es = nameRefusal(n); es != Acad::eOk) return es;
  if (n == name_) return Acad::eOk;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  assignName(n);
  return Acad::eOk;
}

// Updates the owner's index only if it has been built. The entry under the old name stays, which
// findRecord tolerates because it checks each candidate's current name before answering.
void AcDbSymbolTableRecord::assignName(const std::wstring& name) {
  if (name == name_) return;
  name_ = name;
  if (const auto* table = AcDbSymbolTable::cast(dv::peekObject(ownerId())))
    if (table->indexed_) table->indexName(name_, objectId());
}

// Erasing a protected record is refused. Unerasing is refused while another live record of the
// same table holds the name, which keeps live names unique.
Acad::ErrorStatus AcDbSymbolTableRecord::subErase(bool erasing) {
  if (erasing && isProtectedRecord()) return Acad::eCannotBeErasedByCaller;
  if (!erasing) {
    // A record comes back only while its name is free.
    if (const auto* table = AcDbSymbolTable::cast(dv::peekObject(ownerId())))
      if (!table->findRecord(name_, objectId()).isNull()) return Acad::eDuplicateRecordName;
  }
  return Acad::eOk;
}

// ---- tables ----------------------------------------------------------------------------
void AcDbSymbolTable::indexName(const std::wstring& name, const AcDbObjectId& id) const {
  // Keys are upper-cased names, so lookups ignore case. A key can hold several ids, since erased
  // and renamed records keep their entries, but the same id is never added twice under one key.
  std::vector<AcDbObjectId>& ids = byName_[dv::toUpper(name)];
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// Rebuilds the index from records_ alone, erased records included, and skips ids that lead to no
// record. Setting indexed_ lets later adds and renames update the index in place.
void AcDbSymbolTable::buildNameIndex() const {
  byName_.clear();
  byName_.reserve(records_.size());
  for (const AcDbObjectId& id : records_)
    if (const auto* rec = AcDbSymbolTableRecord::cast(dv::peekObject(id))) indexName(rec->name(), id);
  indexed_ = true;
}

// Looks first through recentFound_, reading objects of this database directly and others through
// peekObject. A cached id is accepted only if it is still live, owned by this table and named as
// asked, since the record may have changed after the id was cached. Otherwise the index is
// searched, and a hit is stored round robin in slot nextRecent_ modulo kRecentFound. Skip is
// passed over in both places, so a record can search for others that share its name.
AcDbObjectId AcDbSymbolTable::findRecord(std::wstring_view name, const AcDbObjectId& skip) const {
  // The records found last: live names are unique, so a live record of
  // this table with that name is the answer.
  const AcDbDatabase* db = database();
  for (const AcDbObjectId& recent : recentFound_) {
    if (recent.isNull() || recent == skip) continue;
    const auto* rec = AcDbSymbolTableRecord::cast(db && recent.databaseSerial() == db->serialNumber()
                                                      ? db->objectAt(recent.handleValue())
                                                      : dv::peekObject(recent));
    if (rec && !rec->isErased() && rec->ownerId() == objectId() && dv::equalsNoCase(rec->name(), name)) return recent;
  }
  if (!indexed_) buildNameIndex();
  const auto found = byName_.find(dv::toUpper(name));
  if (found == byName_.end()) return AcDbObjectId();
  for (const AcDbObjectId& id : found->second) {
    if (id == skip) continue;
    const auto* rec = AcDbSymbolTableRecord::cast(dv::peekObject(id));
    if (rec && !rec->isErased() && rec->ownerId() == objectId() && dv::equalsNoCase(rec->name(), name)) {
      // Only index hits are stored; a cache hit leaves the cache as it is.
      recentFound_[nextRecent_++ % kRecentFound] = id;
      return id;
    }
  }
  return AcDbObjectId();
}

// The id is nulled first, so any failure leaves it null. With getErasedRecord, a name that has no
// live record falls back to records_, searched from the newest back, so the most recently added
// record with that name, compared without case, is taken.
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

// Opens the id found by the overload above and passes the same erased flag on, so an erased record
// is found and opened only when openErasedRec is set.
Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                                         bool openErasedRec) const {
  rec = nullptr;
  AcDbObjectId id;
  if (Acad::ErrorStatus es = getAt(name, id, openErasedRec); es != Acad::eOk) return es;
  return acdbOpenObject(rec, id, mode, openErasedRec);
}

// A null name is reported as not present.
bool AcDbSymbolTable::has(const ACHAR* name) const { return name && !findRecord(name).isNull(); }

// A linear scan of records_; an id of this table that is erased answers false.
bool AcDbSymbolTable::has(AcDbObjectId id) const {
  for (const AcDbObjectId& r : records_)
    if (r == id) return !id.isErased();
  return false;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* rec) {
  AcDbObjectId id;
  return add(id, rec);
}

// Every check runs before beginWrite: a record must be given, the table must be in a database, and
// the record must be of the table's record class. A record already in a database must be in this
// one and unowned, its name must pass its own class's rule, and no other live record may hold that
// name. A new record is added to the database here and gets its id then, while a resident one
// keeps its id.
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
  // Lacking write access is also recorded as database misuse before the call fails.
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
  // Without a built index nothing is done here; the next lookup builds the index from records_,
  // which already holds the id.
  if (indexed_) indexName(rec->name(), id);
  return Acad::eOk;
}

// The caller owns the new iterator, which holds the table's id rather than a pointer.
Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& it, bool atBeginning, bool skipDeleted) const {
  it = new AcDbSymbolTableIterator(objectId(), atBeginning, skipDeleted);
  return Acad::eOk;
}

// A caller cannot erase a table; unerasing one is let through.
Acad::ErrorStatus AcDbSymbolTable::subErase(bool erasing) { return erasing ? Acad::eCannotBeErasedByCaller : Acad::eOk; }

// ---- iterators ---------------------------------------------------------------------------
AcDbSymbolTableIterator::AcDbSymbolTableIterator(AcDbObjectId tableId, bool atBeginning, bool skipDeleted)
    : cursor_(tableId, [](AcDbObjectId id) -> const std::vector<AcDbObjectId>* {
        // The cursor is given this lookup, which turns the table id into its record id list, or
        // null when the id leads to no symbol table.
        const auto* t = AcDbSymbolTable::cast(dv::peekObject(id));
        return t ? &t->recordIds() : nullptr;
      }) {
  // A new iterator is positioned at once, so it can be read without a call to start.
  start(atBeginning, skipDeleted);
}

void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) { cursor_.start(atBeginning, skipDeleted); }
bool AcDbSymbolTableIterator::done() const { return cursor_.done(); }
void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted) { cursor_.step(forward, skipDeleted); }

// The id is written even when the cursor is done, and eInvalidIndex then tells the caller it names
// no current record.
Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
  id = cursor_.id();
  return cursor_.done() ? Acad::eInvalidIndex : Acad::eOk;
}

// A done cursor returns eInvalidIndex before any open is tried.
Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                                                     bool openErasedRec) const {
  rec = nullptr;
  AcDbObjectId id;
  if (Acad::ErrorStatus es = getRecordId(id); es != Acad::eOk) return es;
  return acdbOpenObject(rec, id, mode, openErasedRec);
}

Acad::ErrorStatus AcDbSymbolTableIterator::seek(AcDbObjectId id) { return cursor_.seek(id); }

// A null record gives eNullObjectPointer and no seek.
Acad::ErrorStatus AcDbSymbolTableIterator::seek(const AcDbSymbolTableRecord* rec) {
  return rec ? seek(rec->objectId()) : Acad::eNullObjectPointer;
}

// ---- layers ---------------------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbLayerTableRecord, setIsOff, off_, bool)

Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen) {
  // Only freezing checks the current layer: the database's current layer cannot be frozen, while
  // thawing always goes ahead. Bit 1 of flags_ marks frozen and bit 4 locked, so thawing with
  // flags_ 5 leaves 4.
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
  // Only 1 to 255 is taken, so 0 or 256 is refused. Off is kept apart in off_, so the index stored
  // here is never negative.
  if (!isLayerColour(index)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  color_ = index;
  return Acad::eOk;
}

DV_DEFINE_SETTER(AcDbLayerTableRecord, setLinetypeObjectId, linetype_, AcDbObjectId)

DV_DEFINE_SETTER(AcDbLayerTableRecord, setLineWeight, lineWeight_, AcDb::LineWeight)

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
  // Allows 0 to kMaxDashes (12) dashes. Growing appends default-constructed dashes, and shrinking
  // drops dashes from the end and keeps the lengths of those that remain.
  if (count < 0 || count > kMaxDashes) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  dashes_.resize(static_cast<std::size_t>(count));
  return Acad::eOk;
}

// An index out of range gives 0.0 rather than an error.
double AcDbLinetypeTableRecord::dashLengthAt(int index) const {
  return index >= 0 && index < numDashes() ? dashes_[static_cast<std::size_t>(index)].length : 0.0;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setDashLengthAt(int index, double length) {
  // The index is checked before the value, so a bad index reports eInvalidIndex even with a
  // non-finite length; NaN and infinities are refused.
  if (index < 0 || index >= numDashes()) return Acad::eInvalidIndex;
  if (!std::isfinite(length)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  dashes_[static_cast<std::size_t>(index)].length = length;
  return Acad::eOk;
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

// ---- registered applications, viewports ---------------------------------------------------------
bool AcDbViewportTableRecord::isValidName(const std::wstring& name) const { return dv::isValidSymbolName(name, true); }

// ---- dimension styles --------------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbDimStyleTableRecord, setDimVars, vars_, const dv::DimVars&)
Acad::ErrorStatus AcDbDimStyleTableRecord::setDimscale(double v) {
  // The real-valued setters refuse NaN and infinities before opening for write, and each stores
  // its value in vars_ under the variable's name.
  if (!std::isfinite(v)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  vars_.setReal(L"DIMSCALE", v);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbDimStyleTableRecord::setDimtxt(double v) {
  if (!std::isfinite(v)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  vars_.setReal(L"DIMTXT", v);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbDimStyleTableRecord::setDimasz(double v) {
  if (!std::isfinite(v)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  vars_.setReal(L"DIMASZ", v);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbDimStyleTableRecord::setDimdec(int v) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  vars_.setInt(L"DIMDEC", v);
  return Acad::eOk;
}
// The text style is held as an id in vars_, apart from the named variables.
Acad::ErrorStatus AcDbDimStyleTableRecord::setDimtxsty(AcDbObjectId id) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  vars_.textStyle = id;
  return Acad::eOk;
}

// ---- blocks ------------------------------------------------------------------------------------------
bool AcDbBlockTableRecord::isValidName(const std::wstring& name) const { return dv::isValidSymbolName(name, true); }

// A block counts as a layout here when its name matches the model or paper space name, ignoring
// case.
bool AcDbBlockTableRecord::isLayout() const {
  return dv::equalsNoCase(name(), ACDB_MODEL_SPACE) || dv::equalsNoCase(name(), ACDB_PAPER_SPACE);
}

// Creates the begin and end objects the block owns when it enters a database. Ids that are already
// set, as after filing in, are kept, so neither object is created twice.
void AcDbBlockTableRecord::addedToDatabase() {
  AcDbDatabase* db = database();
  if (begin_.isNull()) dv::addOwnedObject(db, objectId(), new AcDbBlockBegin(), begin_);
  if (end_.isNull()) dv::addOwnedObject(db, objectId(), new AcDbBlockEnd(), end_);
}

// The checks mirror AcDbSymbolTable::add: an entity must be given, the block must be in a
// database, the entity must belong to this database and have no owner, and the block must be open
// for write. A block reference to this very block is refused with eSelfReference.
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
  // noteAppend is given the list length from before the append, and its refusal is reported as
  // eNotOpenForWrite. Database defaults are applied before the entity is added, so it enters the
  // database with them.
  if (!ObjectAccess::noteAppend(this, entities_.size())) return Acad::eNotOpenForWrite;
  ent->setDatabaseDefaults(db);
  if (!resident) {
    if (Acad::ErrorStatus es = db->addAcDbObject(id, ent); es != Acad::eOk) return es;
  } else {
    id = ent->objectId();
  }
  ObjectAccess::setOwner(ent, objectId());
  // The stored position is the index the id is about to take, because it is set before the push.
  ObjectAccess::setBlockPosition(ent, entities_.size());
  entities_.push_back(id);
  return Acad::eOk;
}

void dv::ObjectAccess::takeDeferredCancelState(AcDbObject* obj) {
  // The block's data now, filed with the entities appended since its first
  // change left out for the moment: what a state taken then would hold.
  auto* rec = AcDbBlockTableRecord::cast(obj);
  std::vector<AcDbObjectId> appended;
  if (rec) {
    // With deferredCount_ 3 and five entities, the last two ids are set aside, the snapshot sees
    // three, and the insert restores all five in their order. Taking the min keeps a count past
    // the end from reaching beyond the list.
    const std::size_t count = std::min(rec->deferredCount_, rec->entities_.size());
    appended.assign(rec->entities_.begin() + static_cast<std::ptrdiff_t>(count), rec->entities_.end());
    rec->entities_.resize(count);
  }
  std::vector<std::uint8_t> state = snapshot(obj);
  if (rec) rec->entities_.insert(rec->entities_.end(), appended.begin(), appended.end());
  // The state is stored with the object and the deferral flag is cleared.
  obj->side_.setCancelState(std::move(state));
  obj->cancelDeferred_ = false;
}

void dv::ObjectAccess::setBlockPosition(AcDbEntity* ent, std::size_t pos) { ent->blockPos_ = pos; }
std::size_t dv::ObjectAccess::blockPosition(const AcDbEntity* ent) { return ent->blockPos_; }

// First tries the position the entity was given at append or filing and checks that the id there
// still matches; otherwise it searches the list. Gives npos when ent is null or not in this block.
std::size_t AcDbBlockTableRecord::positionOf(const AcDbEntity* ent) const {
  if (!ent) return npos;
  const AcDbObjectId id = ent->objectId();
  const std::size_t pos = ObjectAccess::blockPosition(ent);
  if (pos < entities_.size() && entities_[pos] == id) return pos;
  const auto it = std::find(entities_.begin(), entities_.end(), id);
  return it == entities_.end() ? npos : static_cast<std::size_t>(it - entities_.begin());
}

// The caller owns the new iterator, which holds the block's id.
Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& it, bool atBeginning,
                                                    bool skipDeleted) const {
  it = new AcDbBlockTableRecordIterator(objectId(), atBeginning, skipDeleted);
  return Acad::eOk;
}

// Starts from the flags read from the file with the attribute-definitions bit removed; if none
// were read, it starts from the anonymous bit when the block is anonymous. That bit is set again
// only when a live entity is a proxy whose original DXF name is ATTDEF, so it follows the block's
// current contents.
int AcDbBlockTableRecord::blockFlags() const {
  int flags = flagsRead_ ? readFlags_ & ~kAttributeDefinitionsFlag : (isAnonymous() ? kAnonymousFlag : 0);
  // Attribute definitions are kept as proxies of their records.
  for (const AcDbObjectId& id : entities_) {
    const auto* proxy = AcDbProxyEntity::cast(dv::peekObject(id));
    if (proxy && !id.isErased() && proxy->originalDxfName() == L"ATTDEF") return flags | kAttributeDefinitionsFlag;
  }
  return flags;
}

DV_DEFINE_SETTER(AcDbBlockTableRecord, setOrigin, origin_, const AcGePoint3d&)

Acad::ErrorStatus AcDbBlockTableRecord::setComments(const ACHAR* text) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  comments_ = text ? text : L"";
  return Acad::eOk;
}

// Read access for filing code to the xref path and comments, returned as references to the
// members.
const std::wstring& dv::ObjectAccess::blockPath(const AcDbBlockTableRecord* block) { return block->xrefPath_; }
const std::wstring& dv::ObjectAccess::blockComments(const AcDbBlockTableRecord* block) { return block->comments_; }

DV_DEFINE_SETTER(AcDbBlockTableRecord, setLayoutId, layout_, AcDbObjectId)

// ---- block iterator ---------------------------------------------------------------------------------
AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(AcDbObjectId blockId, bool atBeginning, bool skipDeleted)
    : cursor_(blockId, [](AcDbObjectId id) -> const std::vector<AcDbObjectId>* {
        // Turns the block id into its entity id list, or null when the id leads to no block
        // record.
        const auto* b = AcDbBlockTableRecord::cast(dv::peekObject(id));
        return b ? &b->entityIds() : nullptr;
      }) {
  start(atBeginning, skipDeleted);
}

void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) { cursor_.start(atBeginning, skipDeleted); }
bool AcDbBlockTableRecordIterator::done() const { return cursor_.done(); }
void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted) { cursor_.step(forward, skipDeleted); }

// As with table iterators, the id is written even when done, and the status is then eInvalidIndex.
Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const {
  id = cursor_.id();
  return cursor_.done() ? Acad::eInvalidIndex : Acad::eOk;
}

// Opens the current id as an entity; a done cursor fails before any open.
Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& ent, AcDb::OpenMode mode, bool openErasedEnt) const {
  ent = nullptr;
  AcDbObjectId id;
  if (Acad::ErrorStatus es = getEntityId(id); es != Acad::eOk) return es;
  return acdbOpenAcDbEntity(ent, id, mode, openErasedEnt);
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(AcDbObjectId id) { return cursor_.seek(id); }

// A null entity gives eNullEntityPointer and no seek.
Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(const AcDbEntity* ent) {
  return ent ? seek(ent->objectId()) : Acad::eNullEntityPointer;
}

// ---- filing ------------------------------------------------------------------------------------------
namespace {
using K = dv::FieldKind;
// Tag types, declared only, that select the FieldAccess specialisations below.
struct RecordHead;
struct TableRecords;
struct LinetypePattern;
struct DimStyleVariables;
struct BlockContents;

// How a linetype's dashes fit its pattern (72): 'A', as given.
constexpr int kDashAlignment = 'A';
}  // namespace

// The name and flags that open the section of every record kind. A name
// read from a list is refused as setName refuses it, one read from a
// drawing file only when it is no readable name (isReadableSymbolName).
template <>
struct dv::FieldAccess<RecordHead> {
  // An unchanged name always fits. Otherwise a file filer applies the readable rule and other
  // filers the full rule, with protection and duplicates checked as well. A refusal sets the
  // filer's error, with the name in its message.
  static bool nameFits(const AcDbObject* obj, const DxfItem& value, AcDbDxfFiler* filer) {
    const auto* rec = static_cast<const AcDbSymbolTableRecord*>(obj);
    if (value.text == rec->name_) return true;
    const Acad::ErrorStatus es = rec->nameRefusal(value.text, filer->filerType() == AcDb::kFileFiler);
    if (es == Acad::eOk) return true;
    filer->setError(es, L"record name %s refused", dv::messageText(value.text).c_str());
    return false;
  }
  // A kind's section: its marker, the name and flags, then its own fields.
  static dv::SectionFields section(const wchar_t* marker, std::vector<dv::FieldDef> own = {}) {
    std::vector<dv::FieldDef> fields{
        dv::field(2, K::kString,
                  [](const AcDbObject* obj, DxfItem& it) {
                    it.kind = RbKind::kString;
                    it.text = static_cast<const AcDbSymbolTableRecord*>(obj)->name_;
                  },
                  [](AcDbObject* obj, const DxfItem& it) {
                    std::wstring name;
                    it.getString(name);
                    // assignName skips setName's checks and its open for write, so the checks rest
                    // with nameFits, attached just below; it also keeps the table's index current.
                    static_cast<AcDbSymbolTableRecord*>(obj)->assignName(name);
                  })
            .checkedBy(&nameFits),
        dv::field<&AcDbSymbolTableRecord::flags_>(70, K::kInt),
    };
    fields.insert(fields.end(), own.begin(), own.end());
    return {marker, std::move(fields)};
  }
};

// A table's records: the binary filer's alone (a drawing file lists them
// after the table, and its reader adds them one by one).
template <>
struct dv::FieldAccess<TableRecords> : dv::FieldHook {
  std::vector<int> codes() const override { return {}; }
  void dxfOut(const AcDbObject*, AcDbDxfFiler*) const override {}
  bool valuesFinite(const AcDbObject*) const override { return true; }  // nothing in DXF
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return nullptr; }
  // Written with writeAppendOnlyIds and read back by dwgIn with the matching reader.
  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    dv::writeAppendOnlyIds(filer, static_cast<const AcDbSymbolTable*>(obj)->records_);
  }
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    auto* table = static_cast<AcDbSymbolTable*>(obj);
    if (!dv::readAppendOnlyIds(filer, table->records_)) return;
    // After a successful read the name index is dropped, so the next lookup rebuilds it from the
    // new list; a failed read returns before this point.
    table->indexed_ = false;
    table->byName_.clear();
  }
};

// A linetype's pattern: 73 (how many dashes, 0 to 12), 40 (the pattern's
// length) and each dash: 49 (its length) followed by the groups of its
// element, kept as they came (74 0 for a plain dash). The dashes are the 49
// groups read; a list that gives them brings the whole pattern (entmod keeps
// none of the record's own).
template <>
struct dv::FieldAccess<LinetypePattern> : dv::FieldHook {
  using Record = AcDbLinetypeTableRecord;
  // 73 is the dash count, 40 the pattern length, 49 a dash length and 74 an element's kind.
  static constexpr int kCount = 73, kLength = 40, kDash = 49, kElement = 74;
  // The groups of a dash's element: its kind (74) and, for a shape or a
  // text, its number, style, scale, rotation, offsets and text.
  static constexpr int kElementCodes[] = {kElement, 75, 340, 46, 50, 44, 45, 9};

  // Every group the hook claims: the dash, count and length groups, then the element groups.
  std::vector<int> codes() const override {
    std::vector<int> c{kDash, kCount, kLength};
    c.insert(c.end(), std::begin(kElementCodes), std::end(kElementCodes));
    return c;
  }
  std::vector<int> dependents() const override {
    std::vector<int> c{kCount};
    c.insert(c.end(), std::begin(kElementCodes), std::end(kElementCodes));
    return c;
  }
  // Writes 73 and 40 first, then each dash's 49 followed by its element groups, or 74 0 when it
  // has none. Two plain dashes 0.5 and -0.25 give 73 2, 40, 49 0.5, 74 0, 49 -0.25, 74 0.
  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    const auto* rec = static_cast<const Record*>(obj);
    filer->writeItem(kCount, Adesk::Int32(rec->numDashes()));
    filer->writeItem(kLength, rec->patternLength_);
    for (const Record::Dash& d : rec->dashes_) {
      filer->writeItem(kDash, d.length);
      if (d.element.empty()) filer->writeItem(kElement, Adesk::Int32(0));
      for (const DxfItem& it : d.element) filer->writeItem(it);
    }
  }

  class Reader : public dv::HookReader {
   public:
    dv::ItemUse take(const DxfItem& it, const AcDbDxfFiler*) override {
      double v = 0.0;
      int n = 0;
      switch (it.code) {
        case kCount:
          seen_ = true;
          // 73 is only range-checked from 0 to 12, and the dashes come from the 49 groups, so 73 5
          // followed by three 49 groups gives three dashes.
          return dv::usedIf(it.getInt(n) && n >= 0 && n <= kMaxDashes);
        case kLength:
          if (!it.getReal(v) || !std::isfinite(v)) return dv::ItemUse::kBad;
          length_ = v;
          return dv::ItemUse::kUsed;
        case kDash:
          // A dash beyond the twelfth, or a length that is not a finite real, is refused.
          if (!it.getReal(v) || !std::isfinite(v) || dashes_.size() >= static_cast<std::size_t>(kMaxDashes))
            return dv::ItemUse::kBad;
          seen_ = true;
          dashes_.push_back({v, {}});
          return dv::ItemUse::kUsed;
        default:
          // An element's group belongs to the dash before it; one before
          // the first dash qualifies none and is passed over (kept, it
          // would be written after the dashes and join the last one).
          if (dashes_.empty()) return dv::ItemUse::kUsed;
          dashes_.back().element.push_back(it);
          return dv::ItemUse::kUsed;
      }
    }
    // The length is replaced only if a 40 came, and the dashes only if a 73 or 49 did. A list with
    // just 73 0 therefore clears every dash, while one with neither group keeps the record's
    // pattern.
    bool finish(AcDbObject* obj, AcDbDxfFiler*) override {
      auto* rec = static_cast<Record*>(obj);
      if (length_) rec->patternLength_ = *length_;
      if (seen_) rec->dashes_ = std::move(dashes_);
      return true;
    }

   private:
    bool seen_ = false;  // the list gives the dashes (73 or 49 groups)
    // Stays empty until a 40 arrives, which is how finish tells whether to replace the length.
    std::optional<double> length_;
    std::vector<Record::Dash> dashes_;
  };
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<Reader>(); }

  // Binary order: pattern length, dash count, then each dash's length and element items. dwgIn
  // reads in the same order.
  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    const auto* rec = static_cast<const Record*>(obj);
    filer->writeDouble(rec->patternLength_);
    filer->writeUInt32(static_cast<Adesk::UInt32>(rec->dashes_.size()));
    for (const Record::Dash& d : rec->dashes_) {
      filer->writeDouble(d.length);
      dv::writeDxfItems(filer, d.element);
    }
  }
  // Reads into locals and writes the record only while the filer is still fine, so a failed read
  // leaves the pattern untouched. A count over 12 sets a filer error, and the loop, which checks
  // status on each turn, then reads no dash.
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    double length = 0.0;
    Adesk::UInt32 n = 0;
    filer->readDouble(&length);
    filer->readUInt32(&n);
    if (n > static_cast<Adesk::UInt32>(kMaxDashes)) filer->setFilerStatus(Acad::eFilerError);
    std::vector<Record::Dash> dashes;
    for (Adesk::UInt32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
      Record::Dash d;
      filer->readDouble(&d.length);
      dv::readDxfItems(filer, d.element);
      dashes.push_back(std::move(d));
    }
    if (filer->filerStatus() != Acad::eOk) return;
    auto* rec = static_cast<Record*>(obj);
    rec->patternLength_ = length;
    rec->dashes_ = std::move(dashes);
  }
};

// A dimension style's variables, one field each, as db/dbdimvars.h
// describes them.
template <>
struct dv::FieldAccess<DimStyleVariables> {
  using Record = AcDbDimStyleTableRecord;
  template <std::size_t I>
  static dv::FieldDef variable() {
    // One field per variable definition: a string or real definition keeps its kind, and any other
    // becomes an integer field. Writing copies the I-th item of vars_, and reading stores it back
    // with setItemAt.
    const dv::DimVarDef& def = dv::dimVarDefs()[I];
    const K kind = def.kind == RbKind::kString ? K::kString : def.kind == RbKind::kReal ? K::kReal : K::kInt;
    return dv::field(
        def.code, kind,
        [](const AcDbObject* obj, DxfItem& it) { it = static_cast<const Record*>(obj)->vars_.items()[I]; },
        [](AcDbObject* obj, const DxfItem& it) { static_cast<Record*>(obj)->vars_.setItemAt(I, it); });
  }
  template <std::size_t... I>
  static std::vector<dv::FieldDef> variables(std::index_sequence<I...>) {
    // Expands variable<I> for each index, keeping the definitions' order.
    return {variable<I>()...};
  }
  static std::vector<dv::FieldDef> all() {
    // Indices 0 to kDimVarCount - 1 give one field per definition; the text style id field is
    // added after them.
    std::vector<dv::FieldDef> fields = variables(std::make_index_sequence<dv::kDimVarCount>());
    // Left out when it names no text style (one the file lacked is dropped
    // on reading), so that every save of the record agrees.
    fields.push_back(dv::field(
                         dv::kDimTextStyleCode, K::kId,
                         [](const AcDbObject* obj, DxfItem& it) {
                           it = DxfItem::ofId(dv::kDimTextStyleCode, static_cast<const Record*>(obj)->vars_.textStyle);
                         },
                         [](AcDbObject* obj, const DxfItem& it) { static_cast<Record*>(obj)->vars_.textStyle = it.id; })
                         .optional());
    return fields;
  }
};

// What a block holds beyond its record's groups: the binary filer's alone
// (a drawing file carries the origin and comments on the BLOCK record and
// the entities after it).
template <>
struct dv::FieldAccess<BlockContents> : dv::FieldHook {
  using Record = AcDbBlockTableRecord;
  std::vector<int> codes() const override { return {}; }
  void dxfOut(const AcDbObject*, AcDbDxfFiler*) const override {}
  bool valuesFinite(const AcDbObject*) const override { return true; }  // nothing in DXF
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return nullptr; }
  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    // Binary order, which dwgIn follows: origin, comments, flagsRead_, readFlags_, xref path, the
    // begin and end ids as hard ownership, then the entity ids.
    const auto* rec = static_cast<const Record*>(obj);
    filer->writePoint3d(rec->origin_);
    filer->writeString(rec->comments_);
    filer->writeBool(rec->flagsRead_);
    filer->writeInt32(rec->readFlags_);
    filer->writeString(rec->xrefPath_);
    filer->writeHardOwnershipId(rec->begin_);
    filer->writeHardOwnershipId(rec->end_);
    dv::writeAppendOnlyIds(filer, rec->entities_);
  }
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    // Everything before the entities is read into locals, so a filer error up to that point
    // returns with the block unchanged.
    AcGePoint3d origin;
    std::wstring comments, xrefPath;
    bool flagsRead = false;
    Adesk::Int32 readFlags = 0;
    AcDbHardOwnershipId begin, end;
    filer->readPoint3d(&origin);
    filer->readString(comments);
    filer->readBool(&flagsRead);
    filer->readInt32(&readFlags);
    filer->readString(xrefPath);
    filer->readHardOwnershipId(&begin);
    filer->readHardOwnershipId(&end);
    if (filer->filerStatus() != Acad::eOk) return;
    auto* rec = static_cast<Record*>(obj);
    if (filer->filerType() == AcDb::kUndoFiler) {
      // Undo drops the entities appended since the snapshot; the others
      // keep their places.
      dv::readAppendOnlyIds(filer, rec->entities_);
    } else {
      // Other filers read the owned ids into a new list, which replaces the old one only when it
      // was read without error.
      std::vector<AcDbObjectId> entities;
      if (dv::readOwnedIds(filer, entities) != Acad::eOk) return;
      rec->entities_ = std::move(entities);
      // A whole list filed in (a copy): each entity learns its place again.
      for (std::size_t i = 0; i < rec->entities_.size(); ++i)
        if (auto* ent = AcDbEntity::cast(dv::peekObject(rec->entities_[i]))) ObjectAccess::setBlockPosition(ent, i);
    }
    if (filer->filerStatus() != Acad::eOk) return;
    // The block's other members are set only after the whole read, entities included, has
    // succeeded.
    rec->origin_ = origin;
    rec->comments_ = std::move(comments);
    rec->flagsRead_ = flagsRead;
    rec->readFlags_ = readFlags;
    rec->xrefPath_ = std::move(xrefPath);
    rec->begin_ = begin;
    rec->end_ = end;
  }
};

DV_DEFINE_FIELDS(AcDbSymbolTableRecord, AcDbObject) {
  // The base record adds only its marker; each kind brings the name and flags in its own section.
  static const dv::ClassFields table{{{L"AcDbSymbolTableRecord", {}}}};
  return table;
}

DV_DEFINE_FIELDS(AcDbSymbolTable, AcDbObject) {
  // Group 70 is only written, never read. It holds the number of records that are not erased,
  // clamped by dxfTableCount, so three records with one erased give 70 2. The record list follows
  // through the TableRecords hook.
  const auto liveCount = [](const AcDbObject* obj, DxfItem& it) {
    std::size_t live = 0;
    for (const AcDbObjectId& id : static_cast<const AcDbSymbolTable*>(obj)->records_)
      if (!id.isErased()) ++live;
    it = DxfItem::ofInt(70, dv::dxfTableCount(live));
  };
  static const dv::ClassFields table{{{
      L"AcDbSymbolTable",
      {
          dv::field(70, K::kInt, liveCount, nullptr, dv::kFieldWriteOnly),
          dv::hook(std::make_shared<dv::FieldAccess<TableRecords>>()),
      },
  }}};
  return table;
}

DV_DEFINE_FIELDS(AcDbDimStyleTable, AcDbSymbolTable) {
  static const dv::ClassFields table{{{L"AcDbDimStyleTable", {}, true}}};
  return table;
}

DV_DEFINE_FIELDS(AcDbLayerTableRecord, AcDbSymbolTableRecord) {
  using Layer = AcDbLayerTableRecord;
  static const dv::ClassFields table{{dv::FieldAccess<RecordHead>::section(
      L"AcDbLayerTableRecord",
      {
          // The colour, negative while the layer is off; one out of range
          // reads as the default.
          dv::field(62, K::kInt,
                    [](const AcDbObject* obj, DxfItem& it) {
                      const auto* rec = static_cast<const Layer*>(obj);
                      // An off layer is filed as a negative colour: off with colour 7 writes -7.
                      it = DxfItem::ofInt(62, rec->off_ ? -rec->color_ : rec->color_);
                    },
                    [](AcDbObject* obj, const DxfItem& it) {
                      auto* rec = static_cast<Layer*>(obj);
                      // Reading splits off the sign: -7 gives off with colour 7, 300 gives on with
                      // kDefaultColor, and 0 also gives on with the default.
                      const std::int64_t v = it.integer;
                      const std::int64_t index = v < 0 ? -v : v;
                      rec->off_ = v < 0;
                      rec->color_ = isLayerColour(index) ? static_cast<short>(index) : Layer::kDefaultColor;
                    }),
          dv::field<&Layer::linetype_>(6, K::kSymbol, dv::kFieldAnyName)
              .symbol(AcDb::kLinetypeTable, L"linetype", L"Continuous"),
          dv::field<&Layer::plottable_>(290, K::kInt).orDefault(1),
          dv::field<&Layer::lineWeight_>(370, K::kInt),
          // Kept as they come: the true colour, the plot style, the material.
          dv::kept(420),
          dv::kept(390),
          dv::kept(347),
      })}};
  return table;
}

DV_DEFINE_FIELDS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord) {
  // Group 3 holds the comments, and 72 is only written, always as kDashAlignment. The pattern
  // groups come from the LinetypePattern hook.
  static const dv::ClassFields table{{dv::FieldAccess<RecordHead>::section(
      L"AcDbLinetypeTableRecord",
      {
          dv::field<&AcDbLinetypeTableRecord::comments_>(3, K::kString),
          dv::field(72, K::kInt, [](const AcDbObject*, DxfItem& it) { it = DxfItem::ofInt(72, kDashAlignment); },
                    nullptr, dv::kFieldWriteOnly),
          dv::hook(std::make_shared<dv::FieldAccess<LinetypePattern>>()),
      })}};
  return table;
}

DV_DEFINE_FIELDS(AcDbTextStyleTableRecord, AcDbSymbolTableRecord) {
  using Style = AcDbTextStyleTableRecord;
  // Filing order: 40 size, 41 x scale, 50 obliquing angle as an angle, 71 generation flags, 42
  // prior size, 3 font file, 4 big font file.
  static const dv::ClassFields table{{dv::FieldAccess<RecordHead>::section(
      L"AcDbTextStyleTableRecord",
      {
          dv::field<&Style::textSize_>(40, K::kReal),
          dv::field<&Style::xScale_>(41, K::kReal),
          dv::field<&Style::oblique_>(50, K::kAngle),
          dv::field<&Style::genFlags_>(71, K::kInt),
          dv::field<&Style::priorSize_>(42, K::kReal),
          dv::field<&Style::fileName_>(3, K::kString),
          dv::field<&Style::bigFont_>(4, K::kString),
      })}};
  return table;
}

DV_DEFINE_FIELDS(AcDbRegAppTableRecord, AcDbSymbolTableRecord) {
  // A registered application record files only its name and flags.
  static const dv::ClassFields table{{dv::FieldAccess<RecordHead>::section(L"AcDbRegAppTableRecord")}};
  return table;
}

DV_DEFINE_FIELDS(AcDbDimStyleTableRecord, AcDbSymbolTableRecord) {
  // The name and flags, then one field per dimension variable and finally the text style id.
  static const dv::ClassFields table{{dv::FieldAccess<RecordHead>::section(
      L"AcDbDimStyleTableRecord", dv::FieldAccess<DimStyleVariables>::all())}};
  return table;
}

DV_DEFINE_FIELDS(AcDbViewportTableRecord, AcDbSymbolTableRecord) {
  // A viewport record files only its name and flags here, as do the view and UCS records below.
  static const dv::ClassFields table{{dv::FieldAccess<RecordHead>::section(L"AcDbViewportTableRecord")}};
  return table;
}

DV_DEFINE_FIELDS(AcDbViewTableRecord, AcDbSymbolTableRecord) {
  static const dv::ClassFields table{{dv::FieldAccess<RecordHead>::section(L"AcDbViewTableRecord")}};
  return table;
}

DV_DEFINE_FIELDS(AcDbUCSTableRecord, AcDbSymbolTableRecord) {
  static const dv::ClassFields table{{dv::FieldAccess<RecordHead>::section(L"AcDbUCSTableRecord")}};
  return table;
}

DV_DEFINE_FIELDS(AcDbBlockTableRecord, AcDbSymbolTableRecord) {
  const auto noLayout = [](const AcDbObject* obj) {
    return static_cast<const AcDbBlockTableRecord*>(obj)->layout_.isNull();
  };
  // The layout id (340) is optional, and noLayout tells when the record holds none. The block's
  // binary contents follow through the BlockContents hook.
  static const dv::ClassFields table{{dv::FieldAccess<RecordHead>::section(
      L"AcDbBlockTableRecord",
      {
          dv::field<&AcDbBlockTableRecord::layout_>(340, K::kId).optional().defaultWhen(noLayout),
          dv::hook(std::make_shared<dv::FieldAccess<BlockContents>>()),
      })}};
  return table;
}
