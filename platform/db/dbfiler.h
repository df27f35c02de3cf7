#pragma once
// The two filers every database class files itself through.
//
// AcDbDwgFiler: a binary stream in memory. Each value is written with a
// one-byte tag of its type, so a class whose read sequence disagrees with
// its write sequence gets eFilerError (and zero values) instead of garbage;
// the error is sticky until resetFilerStatus(). Object ids are kept as ids.
// Clones, deep copies and transaction undo use it.
//
// AcDbDxfFiler: a sequence of DXF group items (code and value) in memory.
// Writing appends; reading walks the items with readItem, pushBackItem (one
// step back) and rewindFiler. The kind of value an item carries follows its
// group code (dv::rbKind, base/groupcodes.h); numbers written under a code of
// another numeric kind are converted to that kind. Object ids stay ids (the
// DXF writer turns them into handle text, the ADS lists into entity names).
// Subclass markers (100) separate each class's section:
// - atSubclassData(name) consumes the marker when it is the next item;
// - in a file filer (kFileFiler) anything else answers false;
// - in a bag filer (kBagFiler: the lists of the ADS entity functions), and
//   in a file filer told that markers are optional (records of files that
//   write none, as R12 files do), a missing marker is tolerated: the filer moves to the marker when the list
//   holds it elsewhere, else back to the first item, and answers true. A
//   section reader reads up to the next marker and ignores codes that are not
//   its own, so a list without markers still reaches every class.
// A class's section ends at the next 100, at an embedded object (101, whose
// groups the object keeps as they came), at extended data (-3 or the first
// 1001: groups 1000-1071 before it are the object's own data, as in an
// XRECORD) or at the end of the items; dv::readDxfSection walks it.
//
// While a DXF filer is read it notes which items some class took as its own
// (dv::ItemUse::kUsed in readDxfSection, a consumed subclass marker, any item
// handed out by readItem). The items no class took are the groups the
// object's classes do not understand: AcDbObject::dxfIn keeps them with the
// object (see dbobject.h) so that nothing a file or a list brought is lost.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/rblist.h"
#include "base/acdefs.h"
#include "db/dbid.h"
#include "ge/gevec.h"

namespace AcDb {
enum FilerType {
  kFileFiler = 0,
  kCopyFiler = 1,
  kUndoFiler = 2,
  kBagFiler = 3,
  kIdXlateFiler = 4,
  kPageFiler = 5,
  kDeepCloneFiler = 6,
  kIdFiler = 7,
  kPurgeFiler = 8,
  kWblockCloneFiler = 9,
};
}  // namespace AcDb

// The id kinds of the binary filer; all behave as plain ids here.
class AcDbHardOwnershipId : public AcDbObjectId {
 public:
  AcDbHardOwnershipId() = default;
  AcDbHardOwnershipId(const AcDbObjectId& id) : AcDbObjectId(id) {}  // NOLINT
};
class AcDbSoftOwnershipId : public AcDbObjectId {
 public:
  AcDbSoftOwnershipId() = default;
  AcDbSoftOwnershipId(const AcDbObjectId& id) : AcDbObjectId(id) {}  // NOLINT
};
class AcDbHardPointerId : public AcDbObjectId {
 public:
  AcDbHardPointerId() = default;
  AcDbHardPointerId(const AcDbObjectId& id) : AcDbObjectId(id) {}  // NOLINT
};
class AcDbSoftPointerId : public AcDbObjectId {
 public:
  AcDbSoftPointerId() = default;
  AcDbSoftPointerId(const AcDbObjectId& id) : AcDbObjectId(id) {}  // NOLINT
};

// ---------------------------------------------------------------------------
class AcDbDwgFiler {
 public:
  explicit AcDbDwgFiler(AcDb::FilerType type = AcDb::kCopyFiler, AcDbDatabase* db = nullptr)
      : type_(type), db_(db) {}
  virtual ~AcDbDwgFiler() = default;
  AcDbDwgFiler(const AcDbDwgFiler&) = delete;
  AcDbDwgFiler& operator=(const AcDbDwgFiler&) = delete;

  AcDb::FilerType filerType() const { return type_; }
  AcDbDatabase* database() const { return db_; }
  Acad::ErrorStatus filerStatus() const { return status_; }
  void setFilerStatus(Acad::ErrorStatus es) { status_ = es; }
  void resetFilerStatus() { status_ = Acad::eOk; }
  Acad::ErrorStatus dwgVersion(AcDb::DwgVersion& ver, AcDb::MaintenanceReleaseVersion& maint) const {
    ver = AcDb::kDHL_CURRENT;
    maint = AcDb::kMReleaseCurrent;
    return Acad::eOk;
  }

  Acad::ErrorStatus writeBool(bool value);
  Acad::ErrorStatus writeInt8(Adesk::Int8 value);
  Acad::ErrorStatus writeUInt8(Adesk::UInt8 value);
  Acad::ErrorStatus writeInt16(Adesk::Int16 value);
  Acad::ErrorStatus writeUInt16(Adesk::UInt16 value);
  Acad::ErrorStatus writeInt32(Adesk::Int32 value);
  Acad::ErrorStatus writeUInt32(Adesk::UInt32 value);
  Acad::ErrorStatus writeInt64(Adesk::Int64 value);
  Acad::ErrorStatus writeUInt64(Adesk::UInt64 value);
  Acad::ErrorStatus writeDouble(double value);
  Acad::ErrorStatus writePoint2d(const AcGePoint2d& value);
  Acad::ErrorStatus writePoint3d(const AcGePoint3d& value);
  Acad::ErrorStatus writeVector2d(const AcGeVector2d& value);
  Acad::ErrorStatus writeVector3d(const AcGeVector3d& value);
  Acad::ErrorStatus writeScale3d(const AcGeScale3d& value);
  Acad::ErrorStatus writeString(const ACHAR* value);  // null writes ""
  Acad::ErrorStatus writeString(const std::wstring& value) { return writeString(value.c_str()); }
  Acad::ErrorStatus writeBytes(const void* data, std::size_t count);
  Acad::ErrorStatus writeBChunk(const ads_binary& chunk);
  Acad::ErrorStatus writeAcDbHandle(const AcDbHandle& value);
  Acad::ErrorStatus writeHardOwnershipId(const AcDbHardOwnershipId& id) { return writeId(id); }
  Acad::ErrorStatus writeSoftOwnershipId(const AcDbSoftOwnershipId& id) { return writeId(id); }
  Acad::ErrorStatus writeHardPointerId(const AcDbHardPointerId& id) { return writeId(id); }
  Acad::ErrorStatus writeSoftPointerId(const AcDbSoftPointerId& id) { return writeId(id); }
  Acad::ErrorStatus writeObjectId(const AcDbObjectId& id) { return writeId(id); }

  Acad::ErrorStatus readBool(bool* value);
  Acad::ErrorStatus readInt8(Adesk::Int8* value);
  Acad::ErrorStatus readUInt8(Adesk::UInt8* value);
  Acad::ErrorStatus readInt16(Adesk::Int16* value);
  Acad::ErrorStatus readUInt16(Adesk::UInt16* value);
  Acad::ErrorStatus readInt32(Adesk::Int32* value);
  Acad::ErrorStatus readUInt32(Adesk::UInt32* value);
  Acad::ErrorStatus readInt64(Adesk::Int64* value);
  Acad::ErrorStatus readUInt64(Adesk::UInt64* value);
  Acad::ErrorStatus readDouble(double* value);
  Acad::ErrorStatus readPoint2d(AcGePoint2d* value);
  Acad::ErrorStatus readPoint3d(AcGePoint3d* value);
  Acad::ErrorStatus readVector2d(AcGeVector2d* value);
  Acad::ErrorStatus readVector3d(AcGeVector3d* value);
  Acad::ErrorStatus readScale3d(AcGeScale3d* value);
  // A new[]-allocated copy; release it with acutDelBuffer.
  Acad::ErrorStatus readString(ACHAR** value);
  Acad::ErrorStatus readString(std::wstring& value);
  Acad::ErrorStatus readBytes(void* data, std::size_t count);
  // Bytes written by writeBytes, whatever their count.
  Acad::ErrorStatus readBytes(std::vector<std::uint8_t>& data);
  // A malloc-allocated chunk (free() it, or hand it to a resbuf).
  Acad::ErrorStatus readBChunk(ads_binary* chunk);
  Acad::ErrorStatus readAcDbHandle(AcDbHandle* value);
  Acad::ErrorStatus readHardOwnershipId(AcDbHardOwnershipId* id) { return readId(id); }
  Acad::ErrorStatus readSoftOwnershipId(AcDbSoftOwnershipId* id) { return readId(id); }
  Acad::ErrorStatus readHardPointerId(AcDbHardPointerId* id) { return readId(id); }
  Acad::ErrorStatus readSoftPointerId(AcDbSoftPointerId* id) { return readId(id); }
  Acad::ErrorStatus readObjectId(AcDbObjectId* id) { return readId(id); }

  // Moves the read position back to the start.
  void rewind() { pos_ = 0; }
  bool atEnd() const { return pos_ >= size_; }
  std::size_t size() const { return size_; }
  const std::vector<std::uint8_t>& bytes() const {
    data_.resize(size_);  // the room past the data let go of (kept as capacity)
    return data_;
  }
  // The bytes written, moved out (the filer is left empty).
  std::vector<std::uint8_t> takeBytes() {
    data_.resize(size_);
    size_ = 0;
    pos_ = 0;
    return std::move(data_);
  }
  void setBytes(std::vector<std::uint8_t> bytes) {
    data_ = std::move(bytes);
    size_ = data_.size();
    pos_ = 0;
    status_ = Acad::eOk;
  }

 private:
  Acad::ErrorStatus writeId(const AcDbObjectId& id);
  Acad::ErrorStatus readId(AcDbObjectId* id);
  // n more bytes at the end of the data, for the caller to fill (values
  // are a few bytes each and written one by one: the common case stays
  // here).
  std::uint8_t* grow(std::size_t n) {
    if (data_.size() - size_ < n) makeRoom(n);
    std::uint8_t* out = data_.data() + size_;
    size_ += n;
    return out;
  }
  void makeRoom(std::size_t n);
  void put(std::uint8_t tag, const void* raw, std::size_t n) {
    std::uint8_t* out = grow(1 + n);
    out[0] = tag;
    std::memcpy(out + 1, raw, n);
  }
  bool take(std::uint8_t tag, void* raw, std::size_t n);

  AcDb::FilerType type_;
  AcDbDatabase* db_;
  Acad::ErrorStatus status_ = Acad::eOk;
  // The data is the first size_ bytes; the rest is room for what follows.
  mutable std::vector<std::uint8_t> data_;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
};

namespace dv {
// A list of hard-owned ids in the binary filer (a table's records, a block's
// entities, a polyline's vertices): its count, then each id.
void writeOwnedIds(AcDbDwgFiler* filer, const std::vector<AcDbObjectId>& ids);
// Reads such a list into ids; answers the filer status. On a failure ids
// is left as it was.
Acad::ErrorStatus readOwnedIds(AcDbDwgFiler* filer, std::vector<AcDbObjectId>& ids);
// The same for a list that only ever grows at its end (a table's records,
// a block's entities). An undo snapshot (kUndoFiler: cancel, transactions)
// keeps only its length, since filing it back only drops what was appended
// since, and snapshots are filed back newest first; a snapshot of a
// thousand-entity block costs what one of an empty block costs. Other
// filers keep every id. The read answers whether ids changed.
void writeAppendOnlyIds(AcDbDwgFiler* filer, const std::vector<AcDbObjectId>& ids);
bool readAppendOnlyIds(AcDbDwgFiler* filer, std::vector<AcDbObjectId>& ids);
}  // namespace dv

// ---------------------------------------------------------------------------
namespace dv {

// One DXF group item: a code and a value of the kind the code carries.
struct DxfItem {
  int code = 0;
  RbKind kind = RbKind::kNone;
  double real = 0.0;                // kReal
  AcGePoint3d point;                // kPoint
  // A 2D point (kPoint): a drawing file carries it without its Z group.
  // Set by the 2D writeItem and by the file reader; values compare
  // equal whatever it holds.
  bool flat = false;
  std::int64_t integer = 0;         // kShort, kLong, kInt64
  std::wstring text;                // kString
  AcDbObjectId id;                  // kName
  std::vector<std::uint8_t> binary; // kBinary

  static DxfItem ofReal(int code, double v);
  static DxfItem ofPoint(int code, const AcGePoint3d& p);
  static DxfItem ofInt(int code, std::int64_t v);  // kind from the code (short or long)
  static DxfItem ofString(int code, std::wstring s);
  static DxfItem ofId(int code, const AcDbObjectId& id);
  // ofInt's value filled into this item (its other fields as they are).
  void setInt(int code, std::int64_t v);
  // From one result buffer (its restype as the code; names become ids).
  static DxfItem fromResbuf(const resbuf* rb);
  // A new result buffer with restype = code (ids become entity names).
  resbuf* toResbuf() const;

  // Typed reads; false when the value is of another kind. Numbers of any
  // kind convert to each other.
  bool getReal(double& v) const;
  bool getInt(int& v) const;
  bool getPoint(AcGePoint3d& p) const;
  bool getPoint2d(AcGePoint2d& p) const;
  bool getVector(AcGeVector3d& v) const;
  bool getString(std::wstring& s) const;
  bool getId(AcDbObjectId& id) const;

  bool operator==(const DxfItem& o) const;
  std::wstring toString() const;
};
using DxfItems = std::vector<DxfItem>;

// A readable form of items, for messages and test failures.
std::wstring dxfItemsToString(const DxfItems& items);

// A subclass marker (group 100) of a class's filing plan, interned: the
// same text always has the same id, ids count up from 0 in the order texts
// were first interned, and the text lives as long as the program. A sink
// keeps what it made of a marker by its id (see DxfItemSink::putMarker).
struct SubclassMarker {
  std::uint32_t id = 0;
  const wchar_t* text = L"";
};
// The marker of a text, interned on first sight (any thread).
SubclassMarker subclassMarker(std::wstring_view text);

// Subclass markers name a class's sections in any case, as the classes read
// them ("ACDBTEXT" is AcDbText): the one comparison every reading, count
// and placing of markers makes.
bool sameMarker(std::wstring_view a, std::wstring_view b);
// How often each subclass marker has come so far in a record, counted as
// sameMarker compares them: which occurrence of its marker a section is (a
// TEXT's second AcDbText is occurrence 1, however it is spelt), and whether
// a marker came before. It holds views of the markers, which must outlive
// it; a record's handful of markers needs no allocation.
class MarkerCount {
 public:
  // The occurrence of marker (0 the first time), counting it.
  int next(std::wstring_view marker);
  // How often marker has been counted.
  int count(std::wstring_view marker) const;

 private:
  struct Entry {
    std::wstring_view marker;
    int count = 0;
  };
  // The entry of marker in self (a MarkerCount, const or not), or null.
  template <class Self>
  static auto* find(Self& self, std::wstring_view marker);
  static constexpr std::size_t kInPlace = 8;
  std::array<Entry, kInPlace> few_{};
  std::size_t size_ = 0;
  std::vector<Entry> more_;
};

// Where a bag filer hands each item as it is written, in place of keeping
// it: an entity list goes straight into the values its caller makes of it
// (LISP values, result buffers), with no list of items in between. The item
// is lent for the call only (the filer fills one item again and again).
class DxfItemSink {
 public:
  virtual ~DxfItemSink() = default;
  virtual void put(const DxfItem& item) = 0;
  // Items placed before the at'th item handed so far (a class writes head
  // groups of its section after the section's first fields).
  virtual void insert(std::size_t at, const DxfItems& items) = 0;
  // A subclass marker (group 100) of a class's filing plan: a sink may keep
  // what it made of it by the marker's id.
  virtual void putMarker(const SubclassMarker& marker);
  // One group whose value is already in the form its code carries (a real
  // under a real code, and so on), handed without an item: a sink that
  // makes its values at once need not read one. The defaults fill an item
  // and put it.
  virtual void putReal(int code, double value);
  virtual void putInt(int code, std::int64_t value);  // a short, long or 64-bit code
  virtual void putPoint(int code, const AcGePoint3d& value, bool flat);
  virtual void putText(int code, std::wstring_view text);
  virtual void putName(int code, const AcDbObjectId& id);
};
// One group's new result buffer (restype = code) for a value of each kind,
// as DxfItem::toResbuf makes it: a whole number is stored as its code's
// kind (short, long or 64-bit) carries it, an id as an entity name (cleared
// when it names no object). Null when no buffer could be had.
resbuf* newRealRb(int code, double value);
resbuf* newWholeRb(int code, std::int64_t value);
resbuf* newPointRb(int code, const AcGePoint3d& value);
resbuf* newTextRb(int code, std::wstring_view text);
resbuf* newNameRb(int code, const AcDbObjectId& id);
// Result-buffer lists and items, both ways.
DxfItems dxfItemsFromList(const resbuf* list);
resbuf* dxfItemsToList(const DxfItems& items);

}  // namespace dv

// ---------------------------------------------------------------------------
class AcDbDxfFiler {
 public:
  explicit AcDbDxfFiler(AcDb::FilerType type = AcDb::kBagFiler, AcDbDatabase* db = nullptr)
      : type_(type), db_(db) {}
  AcDbDxfFiler(dv::DxfItems items, AcDb::FilerType type, AcDbDatabase* db = nullptr)
      : type_(type), db_(db), items_(std::move(items)) {}
  virtual ~AcDbDxfFiler();
  AcDbDxfFiler(const AcDbDxfFiler&) = delete;
  AcDbDxfFiler& operator=(const AcDbDxfFiler&) = delete;

  AcDb::FilerType filerType() const { return type_; }
  AcDbDatabase* database() const { return db_; }
  void setDatabase(AcDbDatabase* db) { db_ = db; }
  // Whether a missing subclass marker is tolerated (see above).
  bool markersOptional() const { return type_ == AcDb::kBagFiler || markersOptional_; }
  void setMarkersOptional(bool optional) { markersOptional_ = optional; }
  // Makes the symbol-table record (of a table kind, AcDb::SymbolTableKind)
  // that an item names and the drawing lacks: the file reader's repair.
  // Answers a null id when it does not; without one such a name fails.
  using RecordMaker = std::function<AcDbObjectId(int kind, const std::wstring& name)>;
  void setRecordMaker(RecordMaker maker) { recordMaker_ = std::move(maker); }
  const RecordMaker& recordMaker() const { return recordMaker_; }
  Acad::ErrorStatus filerStatus() const { return status_; }
  void resetFilerStatus() {
    status_ = Acad::eOk;
    error_.clear();
  }
  // Records an error (the first one stays); the message is kept for reports.
  void setError(Acad::ErrorStatus es, const ACHAR* fmt, ...);
  void setError(const ACHAR* fmt, ...);
  const std::wstring& errorMessage() const { return error_; }
  int precision() const { return precision_; }
  void setPrecision(int digits) { precision_ = digits; }
  // Whether optional groups are written at their default values too (the
  // selection filter asks for them; files and entity lists leave them out).
  bool includesDefaultValues() const { return withDefaults_; }
  void setIncludesDefaultValues(bool yes) { withDefaults_ = yes; }

  // ---- writing ----
  Acad::ErrorStatus writeItem(const dv::DxfItem& item);
  Acad::ErrorStatus writeItem(dv::DxfItem&& item);
  // The item brought into its code's form where it is and handed to the
  // sink (a list without a sink gets a copy): the caller fills it again.
  Acad::ErrorStatus writeLentItem(dv::DxfItem& item);
  Acad::ErrorStatus writeItem(const resbuf& item);
  Acad::ErrorStatus writeResBuf(const resbuf& item) { return writeItem(item); }
  Acad::ErrorStatus writeItem(int code, const ACHAR* value);
  // The whole string, a NUL character in it included (a file writes it as
  // \U+0000, so that it reads back).
  Acad::ErrorStatus writeItem(int code, const std::wstring& value);
  Acad::ErrorStatus writeItem(int code, std::wstring&& value);
  Acad::ErrorStatus writeItem(int code, std::wstring_view value);
  Acad::ErrorStatus writeItem(int code, const AcGePoint3d& value);
  Acad::ErrorStatus writeItem(int code, const AcGePoint2d& value);
  Acad::ErrorStatus writeItem(int code, const AcGeVector3d& value);
  Acad::ErrorStatus writeItem(int code, double value);
  Acad::ErrorStatus writeItem(int code, Adesk::Int32 value);
  Acad::ErrorStatus writeItem(int code, Adesk::Int16 value) { return writeItem(code, Adesk::Int32(value)); }
  Acad::ErrorStatus writeItem(int code, Adesk::UInt16 value) { return writeItem(code, Adesk::Int32(value)); }
  Acad::ErrorStatus writeItem(int code, bool value) { return writeItem(code, Adesk::Int32(value ? 1 : 0)); }
  Acad::ErrorStatus writeItem(int code, const AcDbObjectId& id);
  Acad::ErrorStatus writeString(int code, const ACHAR* value) { return writeItem(code, value); }
  Acad::ErrorStatus writeString(int code, const std::wstring& value) { return writeItem(code, value.c_str()); }
  Acad::ErrorStatus writeDouble(int code, double value, int precision = 16) { return writeItem(code, value); }
  Acad::ErrorStatus writeAngle(int code, double value, int precision = 16) { return writeItem(code, value); }
  Acad::ErrorStatus writePoint3d(int code, const AcGePoint3d& value, int precision = 16) { return writeItem(code, value); }
  Acad::ErrorStatus writePoint2d(int code, const AcGePoint2d& value, int precision = 16) { return writeItem(code, value); }
  Acad::ErrorStatus writeVector3d(int code, const AcGeVector3d& value, int precision = 16) { return writeItem(code, value); }
  Acad::ErrorStatus writeInt16(int code, Adesk::Int16 value) { return writeItem(code, Adesk::Int32(value)); }
  Acad::ErrorStatus writeUInt16(int code, Adesk::UInt16 value) { return writeItem(code, Adesk::Int32(value)); }
  Acad::ErrorStatus writeInt32(int code, Adesk::Int32 value) { return writeItem(code, value); }
  Acad::ErrorStatus writeInt8(int code, Adesk::Int8 value) { return writeItem(code, Adesk::Int32(value)); }
  Acad::ErrorStatus writeBool(int code, bool value) { return writeItem(code, Adesk::Int32(value ? 1 : 0)); }
  Acad::ErrorStatus writeObjectId(int code, const AcDbObjectId& id) { return writeItem(code, id); }
  // A subclass marker (100) of a class's filing plan (see
  // DxfItemSink::putMarker).
  Acad::ErrorStatus writeMarker(const dv::SubclassMarker& marker) {
    if (!sink_) return writeItem(100, marker.text);
    sinkSection_ = ++handed_;
    sink_->putMarker(marker);
    return status_;
  }
  // A value already in the kind its code carries, which the caller knows
  // without asking (a field table worked it out when it was built; 5 is
  // text, 330 a name): handed to the sink's typed put, or added as an item,
  // with no look at the code and nothing converted. Each files what
  // writeItem would for that value. putWhole's kind is the code's own
  // (kShort, kLong or kInt64).
  void putReal(int code, double value) {
    if (!sink_) return addReal(code, value);
    ++handed_;  // never a marker: 100 carries text
    sink_->putReal(code, value);
  }
  void putWhole(int code, dv::RbKind kind, std::int64_t value) {
    if (!sink_) return addWhole(code, kind, value);
    ++handed_;  // never a marker: 100 carries text
    sink_->putInt(code, value);
  }
  void putPoint(int code, const AcGePoint3d& value, bool flat) {
    if (!sink_) return addPoint(code, value, flat);
    ++handed_;  // never a marker: 100 carries text
    sink_->putPoint(code, value, flat);
  }
  void putText(int code, std::wstring_view text) {
    if (!sink_) return addText(code, text);
    noteHanded(code);
    sink_->putText(code, text);
  }
  void putName(int code, const AcDbObjectId& id) {
    if (!sink_) return addName(code, id);
    ++handed_;  // never a marker: 100 carries text
    sink_->putName(code, id);
  }

  // ---- reading ----
  // Fills *item from the next item and moves on; eEndOfFile at the end.
  // A string or binary value stays owned by the filer (valid while it lives).
  Acad::ErrorStatus readItem(resbuf* item);
  Acad::ErrorStatus readResBuf(resbuf* item) { return readItem(item); }
  Acad::ErrorStatus readItem(dv::DxfItem& item);
  // Steps back over the item just read.
  Acad::ErrorStatus pushBackItem();
  bool atEOF() const { return pos_ >= items_.size(); }
  bool atEndOfObject() const { return atEOF(); }
  // The next item starts extended data (a -3 marker or a 1001 group).
  bool atExtendedData() const;
  bool atSubclassData(const ACHAR* subClassName);
  Acad::ErrorStatus rewindFiler() {
    pos_ = 0;
    return Acad::eOk;
  }
  // The next item without moving, or null at the end.
  const dv::DxfItem* peekItem() const { return atEOF() ? nullptr : &items_[pos_]; }

  const dv::DxfItems& items() const { return items_; }
  // Written items go to sink (see dv::DxfItemSink) instead of the filer's
  // list, which stays empty. Set it before anything is written.
  void setSink(dv::DxfItemSink* sink);
  bool hasSink() const { return sink_ != nullptr; }
  // How many items were written so far, and where the section of the last
  // subclass marker written starts (the index after the marker; 0 without
  // one).
  std::size_t writtenCount() const { return sink_ ? handed_ : items_.size(); }
  std::size_t sectionStart() const;
  dv::DxfItems takeItems() {
    used_.clear();
    return std::move(items_);
  }
  std::size_t position() const { return pos_; }
  void setPosition(std::size_t pos) { pos_ = pos < items_.size() ? pos : items_.size(); }
  // Inserts items before position at (writing: an object's kept groups put
  // back into the sections they came from).
  void insertItems(std::size_t at, const dv::DxfItems& items);

  // ---- which items a class took (reading) ----
  void markUsed(std::size_t index);
  bool isUsed(std::size_t index) const { return index < used_.size() && used_[index] != 0; }

 private:
  AcDb::FilerType type_;
  AcDbDatabase* db_;
  Acad::ErrorStatus status_ = Acad::eOk;
  std::wstring error_;
  int precision_ = 16;
  bool withDefaults_ = false;
  bool markersOptional_ = false;
  RecordMaker recordMaker_;
  // A new empty item at the end of the list for a typed writer to fill,
  // then brought into the form its code carries.
  dv::DxfItem& addItem();
  void settleLastItem();
  // The item the writers fill for the sink (see scratch_).
  dv::DxfItem& scratch();
  // Hands an item to the sink.
  void emit(const dv::DxfItem& item);
  // The typed puts without a sink: one new item each.
  void addReal(int code, double value);
  void addWhole(int code, dv::RbKind kind, std::int64_t value);
  void addPoint(int code, const AcGePoint3d& value, bool flat);
  void addText(int code, std::wstring_view text);
  void addName(int code, const AcDbObjectId& id);
  // Counts a group handed to the sink (typed or as an item).
  void noteHanded(int code) {
    if (code == 100) sinkSection_ = handed_ + 1;
    ++handed_;
  }
  Acad::ErrorStatus emitPoint(int code, const AcGePoint3d& p, bool flat);

  dv::DxfItemSink* sink_ = nullptr;
  // The item the typed writers fill for the sink: the thread's one item,
  // which keeps the room its text had from list to list (a filer made while
  // another one uses it gets an item of its own).
  dv::DxfItem* scratch_ = nullptr;
  std::unique_ptr<dv::DxfItem> ownScratch_;
  bool heldThreadScratch_ = false;
  std::size_t handed_ = 0;        // items handed to the sink
  std::size_t sinkSection_ = 0;   // sectionStart() while a sink takes the items

  dv::DxfItems items_;
  std::vector<std::uint8_t> used_;  // parallel to items_ once something is marked (a byte each: set per item)
  std::size_t pos_ = 0;
  std::vector<ACHAR*> handedStrings_;
  std::vector<char*> handedChunks_;
};

namespace dv {
// How a section reader takes one item: as its own (kUsed), as a group it
// does not understand (kNotMine: the object keeps it as it came), or as its
// own with a value that does not fit (kBad: the read fails).
enum class ItemUse { kUsed, kNotMine, kBad };
inline ItemUse usedIf(bool fits) { return fits ? ItemUse::kUsed : ItemUse::kBad; }

// What a section reader is handed: any callable taking an item, by
// reference for the length of the call (nothing copied, nothing allocated;
// every record of a file passes through it).
class SectionItemFn {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SectionItemFn>>>
  SectionItemFn(F&& fn)  // NOLINT: taken implicitly, as a std::function would be
      : fn_(const_cast<void*>(static_cast<const void*>(std::addressof(fn)))),
        call_([](void* f, const DxfItem& it) -> ItemUse { return (*static_cast<std::remove_reference_t<F>*>(f))(it); }) {}
  ItemUse operator()(const DxfItem& it) const { return call_(fn_, it); }

 private:
  void* fn_;
  ItemUse (*call_)(void*, const DxfItem&);
};

// Reads the items of the current subclass section (see above) and hands
// each to fn. An item fn answers kBad records eBadDxfSequence in the filer
// and ends the read. Answers the filer status.
Acad::ErrorStatus readDxfSection(AcDbDxfFiler* filer, SectionItemFn fn);
// Angles: a drawing file (kFileFiler) carries degrees, every other DXF
// filer (the ADS entity lists) radians.
double dxfAngleOut(const AcDbDxfFiler* filer, double radians);
double dxfAngleIn(const AcDbDxfFiler* filer, double value);
// The subclass marker: eOk when it is there (see atSubclassData), otherwise
// eBadDxfSequence recorded in the filer.
Acad::ErrorStatus expectSubclass(AcDbDxfFiler* filer, const ACHAR* name);
}  // namespace dv
