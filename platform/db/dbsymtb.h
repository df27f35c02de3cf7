#pragma once
// Symbol tables and their records.
//
// A table keeps its records in the order they were added ("table order");
// iterators walk that order and skip erased records unless asked not to.
// Names are compared case-insensitively and keep the case they were given.
// A record name must be 1 to 255 characters, none of them a control character
// or one of < > / \ " : ; ? * | , = ` (block and viewport names may begin
// with '*'); add() and setName() refuse other names with
// eInvalidSymbolTableName and a name another live record of the table has
// with eDuplicateRecordName. A refused record stays with its maker. A name
// read from a drawing file is kept as the file has it (other programs write
// names like "MILL: 1 Tg: -3"): only an empty name, a longer one or a
// control character refuses it there (isReadableSymbolName).
//
// getName(ACHAR*&) hands out a new[] copy that the caller releases with
// acutDelBuffer; getName(const ACHAR*&) points into the record.
//
// The records a drawing cannot do without (the required records of
// db/dbtablecatalog.h but viewport "*Active") refuse erase
// (eCannotBeErasedByCaller) and renaming (eIllegalReplacement).
//
// Filing (db/dbfields.h). A record files an empty AcDbSymbolTableRecord
// section and then its kind's section, which starts with 2 (the name) and
// 70 (the flags) and goes on with the kind's own groups. A name a list
// brings is checked as setName checks it, one a file brings as a read name
// is, and a refused name refuses the whole read. A layer naming a linetype that no record has (a file may
// list its layers before its linetypes) gets none and is written with
// Continuous. A text style's obliquing angle is in degrees in files and in
// radians in lists, as entities' angles are. A linetype keeps the element of
// each dash (a shape or a text) as it came. Groups of a record the platform
// does not interpret (a layer's true colour 420 or plot style 390, a
// viewport's view) are kept with the record (db/dbobject.h). A table files
// 70, the number of its live records (the drawing-file writer counts the
// records it writes instead).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/dbdatabase.h"
#include "db/dbdimvars.h"
#include "db/dbfields.h"
#include "db/dbidcursor.h"
#include "db/dbobject.h"

class AcDbEntity;
class AcDbSymbolTable;
class AcDbSymbolTableIterator;
class AcDbBlockTableRecordIterator;

// ---------------------------------------------------------------------------
class AcDbSymbolTableRecord : public AcDbObject {
  DV_RX_DECLARE(AcDbSymbolTableRecord)
  DV_DECLARE_FIELDS
 public:
  Acad::ErrorStatus getName(ACHAR*& name) const;
  Acad::ErrorStatus getName(const ACHAR*& name) const;
  const std::wstring& name() const { return name_; }
  Acad::ErrorStatus setName(const ACHAR* name);
  bool isDependent() const { return false; }
  bool isResolved() const { return true; }
  // One of the records a drawing cannot do without (see above).
  bool isProtectedRecord() const;

  Acad::ErrorStatus subErase(bool erasing) override;

  // Whether name may name a record of this kind.
  virtual bool isValidName(const std::wstring& name) const;

 protected:
  AcDbSymbolTableRecord() = default;
  // The 70 flags as filed (a kind keeps its own bits here).
  int flags_ = 0;

 private:
  friend struct dv::ObjectAccess;
  // Why the record cannot be named name now (eOk when it can): what
  // setName, and a name read from a list, answer; asRead: a name read from
  // a drawing file (isReadableSymbolName).
  Acad::ErrorStatus nameRefusal(const std::wstring& name, bool asRead = false) const;
  // Every change of the name goes through here, so that the table's index
  // of names learns it (setName, files, lists, undo).
  void assignName(const std::wstring& name);
  std::wstring name_;
};

// ---------------------------------------------------------------------------
class AcDbSymbolTable : public AcDbObject {
  DV_RX_DECLARE(AcDbSymbolTable)
  DV_DECLARE_FIELDS
 public:
  Acad::ErrorStatus getAt(const ACHAR* name, AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode,
                          bool openErasedRec = false) const;
  Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id, bool getErasedRecord = false) const;
  bool has(const ACHAR* name) const;
  bool has(AcDbObjectId id) const;
  // Adds a record that is not in a database (or one already in this
  // database that no table holds, as a drawing reader adds them); the table
  // must be open for write and in a database. The record comes back open
  // for write.
  Acad::ErrorStatus add(AcDbSymbolTableRecord* rec);
  Acad::ErrorStatus add(AcDbObjectId& id, AcDbSymbolTableRecord* rec);
  Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& it, bool atBeginning = true, bool skipDeleted = true) const;
  // Every record in table order, erased ones included.
  const std::vector<AcDbObjectId>& recordIds() const { return records_; }
  // The live record with that name (case-insensitive), or null; skip is a
  // record to leave out (a record checking its own new name). A look-up in
  // the table's index of names: constant time whatever the table's size.
  AcDbObjectId findRecord(std::wstring_view name, const AcDbObjectId& skip = AcDbObjectId()) const;
  // The class of the records this table holds.
  virtual AcRxClass* recordClass() const = 0;

  Acad::ErrorStatus subErase(bool erasing) override;

 protected:
  AcDbSymbolTable() = default;

 private:
  friend class AcDbSymbolTableRecord;
  friend struct dv::ObjectAccess;
  // The index of names: each case-folded name with the records that have
  // had it, in the order they got it. It may keep a record under a name it
  // no longer has (look-ups check the record's name), but never misses a
  // record under its current name: adding a record and renaming one add an
  // entry, and a list of records filed back (undo, copies) drops the index,
  // which the next look-up builds again.
  void indexName(const std::wstring& name, const AcDbObjectId& id) const;
  void buildNameIndex() const;
  std::vector<AcDbObjectId> records_;
  mutable std::unordered_map<std::wstring, std::vector<AcDbObjectId>> byName_;
  mutable bool indexed_ = false;
  // The records found last (a reader or a list names a few layers over and
  // over), newest replacing the oldest.
  static constexpr std::size_t kRecentFound = 4;
  mutable std::array<AcDbObjectId, kRecentFound> recentFound_{};
  mutable std::size_t nextRecent_ = 0;
};

// Walks a table's records in table order. It follows the table by id, so it
// stays safe after the table is closed; records added meanwhile come last.
class AcDbSymbolTableIterator {
 public:
  AcDbSymbolTableIterator(AcDbObjectId tableId, bool atBeginning, bool skipDeleted);
  virtual ~AcDbSymbolTableIterator() = default;
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
  Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& rec, AcDb::OpenMode mode = AcDb::kForRead,
                              bool openErasedRec = false) const;
  Acad::ErrorStatus seek(AcDbObjectId id);
  Acad::ErrorStatus seek(const AcDbSymbolTableRecord* rec);

 private:
  dv::IdListCursor cursor_;
};

// Declares the typed table, record access and iterator of one table kind.
#define DV_SYMBOL_TABLE_ACCESS(TABLE, RECORD, ITERATOR)                                                      \
 public:                                                                                                    \
  using AcDbSymbolTable::add;                                                                               \
  using AcDbSymbolTable::getAt;                                                                             \
  using AcDbSymbolTable::newIterator;                                                                       \
  Acad::ErrorStatus getAt(const ACHAR* name, RECORD*& rec, AcDb::OpenMode mode, bool openErasedRec = false) \
      const {                                                                                               \
    AcDbSymbolTableRecord* r = nullptr;                                                                     \
    Acad::ErrorStatus es = AcDbSymbolTable::getAt(name, r, mode, openErasedRec);                            \
    rec = es == Acad::eOk ? static_cast<RECORD*>(r) : nullptr;                                              \
    return es;                                                                                              \
  }                                                                                                         \
  Acad::ErrorStatus add(RECORD* rec) { return AcDbSymbolTable::add(rec); }                                  \
  Acad::ErrorStatus add(AcDbObjectId& id, RECORD* rec) { return AcDbSymbolTable::add(id, rec); }            \
  Acad::ErrorStatus newIterator(ITERATOR*& it, bool atBeginning = true, bool skipDeleted = true) const {    \
    it = new ITERATOR(objectId(), atBeginning, skipDeleted);                                                \
    return Acad::eOk;                                                                                       \
  }                                                                                                         \
  AcRxClass* recordClass() const override { return RECORD::desc(); }

#define DV_SYMBOL_TABLE_ITERATOR(ITERATOR, RECORD)                                                       \
  class ITERATOR : public AcDbSymbolTableIterator {                                                      \
   public:                                                                                               \
    using AcDbSymbolTableIterator::AcDbSymbolTableIterator;                                              \
    using AcDbSymbolTableIterator::getRecord;                                                            \
    Acad::ErrorStatus getRecord(RECORD*& rec, AcDb::OpenMode mode = AcDb::kForRead,                      \
                                bool openErasedRec = false) const {                                      \
      AcDbSymbolTableRecord* r = nullptr;                                                                \
      Acad::ErrorStatus es = AcDbSymbolTableIterator::getRecord(r, mode, openErasedRec);                 \
      rec = es == Acad::eOk ? static_cast<RECORD*>(r) : nullptr;                                         \
      return es;                                                                                         \
    }                                                                                                    \
  };

// ---- layers ------------------------------------------------------------------------
class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
  DV_RX_DECLARE(AcDbLayerTableRecord)
  DV_DECLARE_FIELDS
 public:
  AcDbLayerTableRecord() = default;
  bool isOff() const { return off_; }
  Acad::ErrorStatus setIsOff(bool off);
  bool isFrozen() const { return (flags_ & 1) != 0; }
  // Refuses (eInvalidLayer) to freeze the current layer of its database.
  Acad::ErrorStatus setIsFrozen(bool frozen);
  bool isLocked() const { return (flags_ & 4) != 0; }
  Acad::ErrorStatus setIsLocked(bool locked);
  bool isPlottable() const { return plottable_; }
  Acad::ErrorStatus setIsPlottable(bool plottable);
  bool isHidden() const { return false; }
  // Colour index 1..255 (7 by default).
  short colorIndex() const { return color_; }
  Acad::ErrorStatus setColorIndex(short index);
  AcDbObjectId linetypeObjectId() const { return linetype_; }
  Acad::ErrorStatus setLinetypeObjectId(AcDbObjectId id);
  AcDb::LineWeight lineWeight() const { return lineWeight_; }
  Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight);

 private:
  static constexpr short kDefaultColor = 7;
  bool off_ = false;
  bool plottable_ = true;
  short color_ = kDefaultColor;
  AcDbObjectId linetype_;
  AcDb::LineWeight lineWeight_ = AcDb::kLnWtByLwDefault;
};
DV_SYMBOL_TABLE_ITERATOR(AcDbLayerTableIterator, AcDbLayerTableRecord)
class AcDbLayerTable : public AcDbSymbolTable {
  DV_RX_DECLARE(AcDbLayerTable)
  DV_SYMBOL_TABLE_ACCESS(AcDbLayerTable, AcDbLayerTableRecord, AcDbLayerTableIterator)
 public:
  AcDbLayerTable() = default;
};

// ---- linetypes ------------------------------------------------------------------------
class AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
  DV_RX_DECLARE(AcDbLinetypeTableRecord)
  DV_DECLARE_FIELDS
 public:
  AcDbLinetypeTableRecord() = default;
  const ACHAR* comments() const { return comments_.c_str(); }
  Acad::ErrorStatus comments(ACHAR*& text) const;
  Acad::ErrorStatus setComments(const ACHAR* text);
  Acad::ErrorStatus asciiDescription(ACHAR*& text) const { return comments(text); }
  Acad::ErrorStatus setAsciiDescription(const ACHAR* text) { return setComments(text); }
  double patternLength() const { return patternLength_; }
  Acad::ErrorStatus setPatternLength(double length);
  int numDashes() const { return static_cast<int>(dashes_.size()); }
  // 0 to 12 dashes; new ones are plain dashes of length 0.
  Acad::ErrorStatus setNumDashes(int count);
  double dashLengthAt(int index) const;
  Acad::ErrorStatus setDashLengthAt(int index, double length);

 private:
  // One dash: its length and the groups of its element as a file or a list
  // brought them (74 and, for a shape or a text, what places it); none for
  // a plain dash.
  struct Dash {
    double length = 0.0;
    dv::DxfItems element;
  };
  std::wstring comments_;
  double patternLength_ = 0.0;
  std::vector<Dash> dashes_;
};
DV_SYMBOL_TABLE_ITERATOR(AcDbLinetypeTableIterator, AcDbLinetypeTableRecord)
class AcDbLinetypeTable : public AcDbSymbolTable {
  DV_RX_DECLARE(AcDbLinetypeTable)
  DV_SYMBOL_TABLE_ACCESS(AcDbLinetypeTable, AcDbLinetypeTableRecord, AcDbLinetypeTableIterator)
 public:
  AcDbLinetypeTable() = default;
};

// ---- text styles ------------------------------------------------------------------------
class AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
  DV_RX_DECLARE(AcDbTextStyleTableRecord)
  DV_DECLARE_FIELDS
 public:
  AcDbTextStyleTableRecord() = default;
  double textSize() const { return textSize_; }
  Acad::ErrorStatus setTextSize(double size);
  double xScale() const { return xScale_; }
  Acad::ErrorStatus setXScale(double scale);
  double obliquingAngle() const { return oblique_; }
  Acad::ErrorStatus setObliquingAngle(double angle);
  double priorSize() const { return priorSize_; }
  Acad::ErrorStatus setPriorSize(double size);
  // Bit 2: backwards, bit 4: upside down (the 71 group).
  int flagBits() const { return genFlags_; }
  Acad::ErrorStatus setFlagBits(int bits);
  Acad::ErrorStatus fileName(const ACHAR*& name) const {
    name = fileName_.c_str();
    return Acad::eOk;
  }
  Acad::ErrorStatus setFileName(const ACHAR* name);
  Acad::ErrorStatus bigFontFileName(const ACHAR*& name) const {
    name = bigFont_.c_str();
    return Acad::eOk;
  }
  Acad::ErrorStatus setBigFontFileName(const ACHAR* name);

 private:
  double textSize_ = 0.0, xScale_ = 1.0, oblique_ = 0.0, priorSize_ = 2.5;
  int genFlags_ = 0;
  std::wstring fileName_ = L"txt", bigFont_;
};
DV_SYMBOL_TABLE_ITERATOR(AcDbTextStyleTableIterator, AcDbTextStyleTableRecord)
class AcDbTextStyleTable : public AcDbSymbolTable {
  DV_RX_DECLARE(AcDbTextStyleTable)
  DV_SYMBOL_TABLE_ACCESS(AcDbTextStyleTable, AcDbTextStyleTableRecord, AcDbTextStyleTableIterator)
 public:
  AcDbTextStyleTable() = default;
};

// ---- registered applications ------------------------------------------------------------
class AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
  DV_RX_DECLARE(AcDbRegAppTableRecord)
  DV_DECLARE_FIELDS
 public:
  AcDbRegAppTableRecord() = default;
};
DV_SYMBOL_TABLE_ITERATOR(AcDbRegAppTableIterator, AcDbRegAppTableRecord)
class AcDbRegAppTable : public AcDbSymbolTable {
  DV_RX_DECLARE(AcDbRegAppTable)
  DV_SYMBOL_TABLE_ACCESS(AcDbRegAppTable, AcDbRegAppTableRecord, AcDbRegAppTableIterator)
 public:
  AcDbRegAppTable() = default;
};

// ---- dimension styles ------------------------------------------------------------------
class AcDbDimStyleTableRecord : public AcDbSymbolTableRecord {
  DV_RX_DECLARE(AcDbDimStyleTableRecord)
  DV_DECLARE_FIELDS
 public:
  AcDbDimStyleTableRecord() = default;
  const dv::DimVars& dimVars() const { return vars_; }
  // Replaces every variable (the record must be open for write).
  Acad::ErrorStatus setDimVars(const dv::DimVars& vars);
  double dimscale() const { return vars_.real(L"DIMSCALE"); }
  Acad::ErrorStatus setDimscale(double v);
  double dimtxt() const { return vars_.real(L"DIMTXT"); }
  Acad::ErrorStatus setDimtxt(double v);
  double dimasz() const { return vars_.real(L"DIMASZ"); }
  Acad::ErrorStatus setDimasz(double v);
  int dimdec() const { return vars_.integer(L"DIMDEC"); }
  Acad::ErrorStatus setDimdec(int v);
  AcDbObjectId dimtxsty() const { return vars_.textStyle; }
  Acad::ErrorStatus setDimtxsty(AcDbObjectId id);

 private:
  dv::DimVars vars_;
};
DV_SYMBOL_TABLE_ITERATOR(AcDbDimStyleTableIterator, AcDbDimStyleTableRecord)
// Files a second, empty section (AcDbDimStyleTable) that older files leave out.
class AcDbDimStyleTable : public AcDbSymbolTable {
  DV_RX_DECLARE(AcDbDimStyleTable)
  DV_DECLARE_FIELDS
  DV_SYMBOL_TABLE_ACCESS(AcDbDimStyleTable, AcDbDimStyleTableRecord, AcDbDimStyleTableIterator)
 public:
  AcDbDimStyleTable() = default;
};

// ---- viewports, views, user coordinate systems -----------------------------------------
// Only their names and flags are interpreted here (a file's other groups
// are kept); a drawing file needs a viewport "*Active" and the (possibly
// empty) view and UCS tables.
class AcDbViewportTableRecord : public AcDbSymbolTableRecord {
  DV_RX_DECLARE(AcDbViewportTableRecord)
  DV_DECLARE_FIELDS
 public:
  AcDbViewportTableRecord() = default;
  bool isValidName(const std::wstring& name) const override;
};
DV_SYMBOL_TABLE_ITERATOR(AcDbViewportTableIterator, AcDbViewportTableRecord)
class AcDbViewportTable : public AcDbSymbolTable {
  DV_RX_DECLARE(AcDbViewportTable)
  DV_SYMBOL_TABLE_ACCESS(AcDbViewportTable, AcDbViewportTableRecord, AcDbViewportTableIterator)
 public:
  AcDbViewportTable() = default;
};

class AcDbViewTableRecord : public AcDbSymbolTableRecord {
  DV_RX_DECLARE(AcDbViewTableRecord)
  DV_DECLARE_FIELDS
 public:
  AcDbViewTableRecord() = default;
};
DV_SYMBOL_TABLE_ITERATOR(AcDbViewTableIterator, AcDbViewTableRecord)
class AcDbViewTable : public AcDbSymbolTable {
  DV_RX_DECLARE(AcDbViewTable)
  DV_SYMBOL_TABLE_ACCESS(AcDbViewTable, AcDbViewTableRecord, AcDbViewTableIterator)
 public:
  AcDbViewTable() = default;
};

class AcDbUCSTableRecord : public AcDbSymbolTableRecord {
  DV_RX_DECLARE(AcDbUCSTableRecord)
  DV_DECLARE_FIELDS
 public:
  AcDbUCSTableRecord() = default;
};
DV_SYMBOL_TABLE_ITERATOR(AcDbUCSTableIterator, AcDbUCSTableRecord)
class AcDbUCSTable : public AcDbSymbolTable {
  DV_RX_DECLARE(AcDbUCSTable)
  DV_SYMBOL_TABLE_ACCESS(AcDbUCSTable, AcDbUCSTableRecord, AcDbUCSTableIterator)
 public:
  AcDbUCSTable() = default;
};

// ---- blocks --------------------------------------------------------------------------
// The entities of a block are kept in the order they were appended ("database
// order"); its iterator skips erased entities unless asked not to.
class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
  DV_RX_DECLARE(AcDbBlockTableRecord)
  DV_DECLARE_FIELDS
 public:
  AcDbBlockTableRecord() = default;
  // Appends an entity that is not in a database (or one already in this
  // database that no block holds, as a drawing reader adds them): the record
  // must be open for write and in a database. The entity gets this database's defaults for
  // what it does not have yet (the current layer, linetype ByLayer) and comes
  // back open for write. On failure the caller still owns the entity.
  Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* ent);
  Acad::ErrorStatus appendAcDbEntity(AcDbEntity* ent) {
    AcDbObjectId id;
    return appendAcDbEntity(id, ent);
  }
  Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& it, bool atBeginning = true,
                                bool skipDeleted = true) const;
  const std::vector<AcDbObjectId>& entityIds() const { return entities_; }
  // The entity's place in entityIds() (its database order within the
  // block), or npos when the block does not hold it. Each entity keeps its
  // place, so this is constant time.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t positionOf(const AcDbEntity* ent) const;

  AcGePoint3d origin() const { return origin_; }
  Acad::ErrorStatus setOrigin(const AcGePoint3d& origin);
  const ACHAR* comments() const { return comments_.c_str(); }
  Acad::ErrorStatus setComments(const ACHAR* text);
  bool isLayout() const;
  bool isAnonymous() const { return !name().empty() && name()[0] == L'*' && !isLayout(); }
  // The block's flags as its BLOCK record carries them (70), worked out
  // when asked: 2 when it holds attribute definitions (live ATTDEF
  // entities), whatever a file said; the others as a drawing file gave
  // them (any value, a negative one included: the anonymous bit 1 and the
  // external-reference bits 4 to 64 cannot be derived), or for a block the
  // drawing made 1 when it is anonymous.
  static constexpr int kAnonymousFlag = 1, kAttributeDefinitionsFlag = 2, kExternalReferenceFlag = 4;
  int blockFlags() const;
  // The drawing an external reference names (the BLOCK record's 1), as read.
  const ACHAR* xrefPath() const { return xrefPath_.c_str(); }
  // Bits of blockFlags(), so that they answer what a save writes.
  bool hasAttributeDefinitions() const { return (blockFlags() & kAttributeDefinitionsFlag) != 0; }
  bool isFromExternalReference() const { return (blockFlags() & kExternalReferenceFlag) != 0; }
  AcDbObjectId getLayoutId() const { return layout_; }
  Acad::ErrorStatus setLayoutId(AcDbObjectId id);
  // The BLOCK and ENDBLK objects a drawing file writes around the entities.
  AcDbObjectId blockBeginId() const { return begin_; }
  AcDbObjectId blockEndId() const { return end_; }

  bool isValidName(const std::wstring& name) const override;

 protected:
  void addedToDatabase() override;

 private:
  friend struct dv::ObjectAccess;
  std::vector<AcDbObjectId> entities_;
  // The length of entities_ before the first append since the block was
  // opened for write, while its cancel state is deferred (see AcDbObject).
  std::size_t deferredCount_ = 0;
  AcGePoint3d origin_;
  std::wstring comments_;
  AcDbObjectId layout_, begin_, end_;
  // The BLOCK record's flags and path as a drawing file gave them
  // (flagsRead_ false: a block made here, whose flags follow from it).
  bool flagsRead_ = false;
  int readFlags_ = 0;
  std::wstring xrefPath_;
};

class AcDbBlockTableRecordIterator {
 public:
  AcDbBlockTableRecordIterator(AcDbObjectId blockId, bool atBeginning, bool skipDeleted);
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Acad::ErrorStatus getEntityId(AcDbObjectId& id) const;
  Acad::ErrorStatus getEntity(AcDbEntity*& ent, AcDb::OpenMode mode = AcDb::kForRead, bool openErasedEnt = false) const;
  Acad::ErrorStatus seek(AcDbObjectId id);
  Acad::ErrorStatus seek(const AcDbEntity* ent);

 private:
  dv::IdListCursor cursor_;
};

DV_SYMBOL_TABLE_ITERATOR(AcDbBlockTableIterator, AcDbBlockTableRecord)
class AcDbBlockTable : public AcDbSymbolTable {
  DV_RX_DECLARE(AcDbBlockTable)
  DV_SYMBOL_TABLE_ACCESS(AcDbBlockTable, AcDbBlockTableRecord, AcDbBlockTableIterator)
 public:
  AcDbBlockTable() = default;
};

#define ACDB_MODEL_SPACE L"*Model_Space"
#define ACDB_PAPER_SPACE L"*Paper_Space"

namespace dv {
// Whether name may name a symbol table record (see above); allowStar lets
// it begin with '*'.
bool isValidSymbolName(const std::wstring& name, bool allowStar = false);
// Whether a name read from a drawing file can name a record: 1 to 255
// characters, none a control character.
bool isReadableSymbolName(const std::wstring& name);
// Looks up a record by name in a table of the database without opening
// anything; null id when there is none.
AcDbObjectId findSymbol(AcDbDatabase* db, AcDb::SymbolTableKind kind, const std::wstring& name);
// The name of the record id names, read without opening it (so a record
// open for write elsewhere stays readable); fallback when id names none.
std::wstring symbolName(const AcDbObjectId& id, const std::wstring& fallback = std::wstring());
// A table's count of records (group 70 of its head) as a file carries it:
// the count is a hint for a reader's array in a 16-bit group, so a count
// beyond 32767 is written as 32767, the most the group holds (the full
// count is refused by readers that keep to the group's range, a wrapped
// one is negative). Reading takes any whole number there.
std::int64_t dxfTableCount(std::size_t records);
}  // namespace dv
