#include "db/dbfields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "base/strutil.h"
#include "db/dbcurve.h"
#include "db/dbsymtb.h"
#include "db/dxflexer.h"

namespace dv {

// ---- building tables ------------------------------------------------------------------
FieldDef& FieldDef::orDefault(double v) {
  flags |= kFieldOptional;
  def = DxfItem::ofReal(code, v);
  return *this;
}

FieldDef& FieldDef::orDefault(int v) {
  flags |= kFieldOptional;
  def = DxfItem();
  def.code = code;
  def.kind = RbKind::kLong;
  def.integer = v;
  return *this;
}

FieldDef& FieldDef::orDefault(const AcGeVector3d& v) {
  flags |= kFieldOptional;
  def = DxfItem::ofPoint(code, AcGePoint3d(v.x, v.y, v.z));
  return *this;
}

FieldDef& FieldDef::orDefault(const wchar_t* name) {
  flags |= kFieldOptional;
  def = DxfItem::ofString(code, name ? name : L"");
  return *this;
}

FieldDef field(int code, FieldKind kind, void (*get)(const AcDbObject*, DxfItem&),
               void (*set)(AcDbObject*, const DxfItem&), unsigned flags) {
  FieldDef f;
  f.code = code;
  f.kind = kind;
  f.flags = flags;
  f.get = get;
  f.set = set;
  return f;
}

FieldDef claimed(int code) {
  FieldDef f;
  f.code = code;
  f.kind = FieldKind::kInt;
  f.flags = kFieldWriteOnly | kFieldReadOnly;
  return f;
}

FieldDef kept(int code) {
  FieldDef f;
  f.code = code;
  f.kind = FieldKind::kKept;
  return f;
}

FieldDef hook(std::shared_ptr<const FieldHook> h) {
  FieldDef f;
  f.kind = FieldKind::kHook;
  const std::vector<int> codes = h ? h->codes() : std::vector<int>();
  f.code = codes.empty() ? 0 : codes.front();
  f.hook = std::move(h);
  return f;
}

// ---- members by their place ---------------------------------------------------------------
namespace {

template <class T>
const T& memberAt(const AcDbObject* obj, std::uint32_t offset) {
  return *std::launder(reinterpret_cast<const T*>(reinterpret_cast<const char*>(obj) + offset));
}
template <class T>
T& memberAt(AcDbObject* obj, std::uint32_t offset) {
  return *std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(obj) + offset));
}
// A whole number (or an enumeration) by its bytes.
template <class T>
std::int64_t wholeAt(const AcDbObject* obj, std::uint32_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const char*>(obj) + offset, sizeof v);
  return static_cast<std::int64_t>(v);
}
template <class T>
void setWholeAt(AcDbObject* obj, std::uint32_t offset, T v) {
  std::memcpy(reinterpret_cast<char*>(obj) + offset, &v, sizeof v);
}

bool isWholeKind(RbKind k) { return k == RbKind::kShort || k == RbKind::kLong || k == RbKind::kInt64; }

// The kind of value an item of a member of this type carries.
RbKind valueKindOf(MemberType type) {
  switch (type) {
    case MemberType::kNone: return RbKind::kNone;
    case MemberType::kDouble: return RbKind::kReal;
    case MemberType::kText: return RbKind::kString;
    case MemberType::kPoint:
    case MemberType::kPoint2d:
    case MemberType::kVector: return RbKind::kPoint;
    case MemberType::kId: return RbKind::kName;
    default: return RbKind::kLong;
  }
}

// A whole-number member's value.
[[gnu::always_inline]] inline std::int64_t wholeMember(const AcDbObject* obj, MemberType type, std::uint32_t offset) {
  switch (type) {
    case MemberType::kBool: return memberAt<bool>(obj, offset) ? 1 : 0;
    case MemberType::kInt8: return wholeAt<std::int8_t>(obj, offset);
    case MemberType::kUInt8: return wholeAt<std::uint8_t>(obj, offset);
    case MemberType::kInt16: return wholeAt<std::int16_t>(obj, offset);
    case MemberType::kUInt16: return wholeAt<std::uint16_t>(obj, offset);
    case MemberType::kInt32: return wholeAt<std::int32_t>(obj, offset);
    case MemberType::kUInt32: return wholeAt<std::uint32_t>(obj, offset);
    case MemberType::kInt64: return wholeAt<std::int64_t>(obj, offset);
    case MemberType::kUInt64: return wholeAt<std::uint64_t>(obj, offset);
    default: return 0;
  }
}

// An item emptied in place as a new one is, keeping the room of its text
// and bytes (its code stays).
void emptyItem(DxfItem& it) {
  it.kind = RbKind::kNone;
  it.real = 0.0;
  it.point = AcGePoint3d();
  it.flat = false;
  it.integer = 0;
  it.text.clear();
  it.id = AcDbObjectId();
  it.binary.clear();
}

// The value of a field as an item (the binary filing's form): a member's
// in the kind of its type (a whole number as kLong, a vector as a point, a
// 2D point as a flat point).
void fieldItem(const AcDbObject* obj, const FieldDef& f, DxfItem& it) {
  switch (f.member) {
    case MemberType::kNone: f.get(obj, it); break;
    case MemberType::kDouble:
      it.kind = RbKind::kReal;
      it.real = memberAt<double>(obj, f.offset);
      break;
    case MemberType::kText:
      it.kind = RbKind::kString;
      it.text = memberAt<std::wstring>(obj, f.offset);
      break;
    case MemberType::kPoint:
      it.kind = RbKind::kPoint;
      it.point = memberAt<AcGePoint3d>(obj, f.offset);
      break;
    case MemberType::kPoint2d: {
      const AcGePoint2d& p = memberAt<AcGePoint2d>(obj, f.offset);
      it.kind = RbKind::kPoint;
      it.point.set(p.x, p.y, 0.0);
      it.flat = true;
      break;
    }
    case MemberType::kVector: {
      const AcGeVector3d& d = memberAt<AcGeVector3d>(obj, f.offset);
      it.kind = RbKind::kPoint;
      it.point.set(d.x, d.y, d.z);
      break;
    }
    case MemberType::kId:
      it.kind = RbKind::kName;
      it.id = memberAt<AcDbObjectId>(obj, f.offset);
      break;
    default:
      it.kind = RbKind::kLong;
      it.integer = wholeMember(obj, f.member, f.offset);
      break;
  }
  it.code = f.code;
}

// Sets a whole-number member (cut to its type).
void setWholeMember(AcDbObject* obj, MemberType type, std::uint32_t offset, std::int64_t v) {
  switch (type) {
    case MemberType::kInt8: return setWholeAt(obj, offset, static_cast<std::int8_t>(v));
    case MemberType::kUInt8: return setWholeAt(obj, offset, static_cast<std::uint8_t>(v));
    case MemberType::kInt16: return setWholeAt(obj, offset, static_cast<std::int16_t>(v));
    case MemberType::kUInt16: return setWholeAt(obj, offset, static_cast<std::uint16_t>(v));
    case MemberType::kInt32: return setWholeAt(obj, offset, static_cast<std::int32_t>(v));
    case MemberType::kUInt32: return setWholeAt(obj, offset, static_cast<std::uint32_t>(v));
    case MemberType::kInt64: return setWholeAt(obj, offset, v);
    case MemberType::kUInt64: return setWholeAt(obj, offset, static_cast<std::uint64_t>(v));
    default: return;
  }
}

// Sets a field from a value in the object's form (numbers of any kind
// convert to each other; a value of another kind leaves a member as it
// is, but for a whole number, which takes the item's number, and an id,
// which becomes null).
void setField(AcDbObject* obj, const FieldDef& f, const DxfItem& it) {
  switch (f.member) {
    case MemberType::kNone: f.set(obj, it); return;
    case MemberType::kDouble:
      if (it.kind == RbKind::kReal) memberAt<double>(obj, f.offset) = it.real;
      else it.getReal(memberAt<double>(obj, f.offset));
      return;
    case MemberType::kBool: {
      int i = 0;
      it.getInt(i);
      memberAt<bool>(obj, f.offset) = i != 0;
      return;
    }
    case MemberType::kText: it.getString(memberAt<std::wstring>(obj, f.offset)); return;
    case MemberType::kPoint: it.getPoint(memberAt<AcGePoint3d>(obj, f.offset)); return;
    case MemberType::kPoint2d: it.getPoint2d(memberAt<AcGePoint2d>(obj, f.offset)); return;
    case MemberType::kVector: it.getVector(memberAt<AcGeVector3d>(obj, f.offset)); return;
    case MemberType::kId:
      memberAt<AcDbObjectId>(obj, f.offset) = it.kind == RbKind::kName ? it.id : AcDbObjectId();
      return;
    default:
      setWholeMember(obj, f.member, f.offset, it.kind == RbKind::kReal ? static_cast<std::int64_t>(it.real) : it.integer);
      return;
  }
}

AcGeVector3d normalOf(const AcDbObject* obj, const FieldDef& f) { return memberAt<AcGeVector3d>(obj, f.normalOffset); }

bool isStored(const FieldDef& f) {
  return f.kind != FieldKind::kKept && f.kind != FieldKind::kHook && !(f.flags & (kFieldWriteOnly | kFieldReadOnly));
}

// A read-only field that sets the object (claimed codes set nothing).
bool isAlias(const FieldDef& f) {
  return (f.flags & kFieldReadOnly) && !(f.flags & kFieldWriteOnly) && (f.set || f.member != MemberType::kNone);
}

bool isWritten(const FieldDef& f) { return f.kind != FieldKind::kKept && !(f.flags & kFieldReadOnly); }

// ---- records named by symbol fields ---------------------------------------------------------
// The (table, name) pairs that symbol fields default to, each with a slot
// in the databases' look-ups below.
std::uint32_t defaultRecordSlot(AcDb::SymbolTableKind table, const std::wstring& name) {
  static std::mutex lock;
  static std::vector<std::pair<AcDb::SymbolTableKind, std::wstring>> known;
  const std::lock_guard<std::mutex> hold(lock);
  for (std::size_t i = 0; i < known.size(); ++i)
    if (known[i].first == table && known[i].second == name) return static_cast<std::uint32_t>(i);
  known.emplace_back(table, name);
  return static_cast<std::uint32_t>(known.size() - 1);
}

}  // namespace

// What the filing looks up in a database, kept there while nothing in it
// changes: an entity list names the same few layers and linetypes over and
// over, and finding a record (the object under an id and its class, or a
// name in a table) costs more than filing the group. Every entry holds for
// the change count `changes` (any change of an object moves the count).
struct FilingLookups {
  std::uint64_t changes = ~std::uint64_t{0};
  // The records the last symbol fields named, by handle.
  struct ByHandle {
    Adesk::UInt64 handle = 0;
    const AcDbSymbolTableRecord* record = nullptr;
  };
  static constexpr std::size_t kByHandle = 8;
  std::array<ByHandle, kByHandle> byHandle{};
  std::size_t used = 0;  // entries of byHandle filled
  std::size_t next = 0;
  // The record found under each default name (by its slot).
  std::vector<std::optional<AcDbObjectId>> byDefault;

  // Drops what an older state of the database found.
  void holdFor(std::uint64_t now) {
    if (changes == now) return;
    changes = now;
    used = next = 0;
    byDefault.clear();
  }
};

namespace {

[[gnu::noinline]] FilingLookups& newLookups(const AcDbDatabase* db) {
  db->filingLookups() = std::make_shared<FilingLookups>();
  return *db->filingLookups();
}

// The database's look-ups, for its present state.
[[gnu::always_inline]] inline FilingLookups& lookupsOf(const AcDbDatabase* db) {
  const std::shared_ptr<FilingLookups>& kept = db->filingLookups();
  FilingLookups& l = kept ? *kept : newLookups(db);
  l.holdFor(db->changeCount());
  return l;
}

// The symbol-table record id names (null when it names none), looked up
// in db when the id is db's.
[[gnu::noinline]] const AcDbSymbolTableRecord* symbolRecordLookedUp(const AcDbObjectId& id, const AcDbDatabase* db,
                                                                    FilingLookups& kept) {
  const AcDbSymbolTableRecord* rec = AcDbSymbolTableRecord::cast(db->objectAt(id.handleValue()));
  FilingLookups::ByHandle& k = kept.byHandle[kept.next];
  kept.next = (kept.next + 1) % FilingLookups::kByHandle;
  if (kept.used < FilingLookups::kByHandle) ++kept.used;
  k.handle = id.handleValue();
  k.record = rec;
  return rec;
}

inline const AcDbSymbolTableRecord* symbolRecord(const AcDbObjectId& id, const AcDbDatabase* db) {
  if (!db || id.databaseSerial() != db->serialNumber()) return AcDbSymbolTableRecord::cast(peekObject(id));
  FilingLookups& kept = lookupsOf(db);
  const Adesk::UInt64 handle = id.handleValue();
  for (std::size_t i = 0; i < kept.used; ++i)
    if (kept.byHandle[i].handle == handle) return kept.byHandle[i].record;
  return symbolRecordLookedUp(id, db, kept);
}

// The live record a default name names in db (findSymbol).
AcDbObjectId defaultRecord(AcDbDatabase* db, const FieldDef& f, std::uint32_t slot) {
  if (!db) return AcDbObjectId();
  FilingLookups& kept = lookupsOf(db);
  if (kept.byDefault.size() <= slot) kept.byDefault.resize(slot + 1);
  std::optional<AcDbObjectId>& found = kept.byDefault[slot];
  // findSymbol may build the table's index: no change of the count.
  if (!found) found = findSymbol(db, f.table, f.def.text);
  return *found;
}

// The name a symbol field files for the record id names: the record's
// name, else the fallback as the drawing spells its record ("CONTINUOUS"),
// so that reading it back names the same record the same way.
[[gnu::noinline]] std::wstring_view fallbackNameOut(const FieldDef& f, const AcDbObject* obj, const AcDbDxfFiler* filer,
                                                   const AcDbObjectId& id, const AcDbSymbolTableRecord* rec);

inline std::wstring_view symbolNameOut(const FieldDef& f, const AcDbObject* obj, const AcDbDxfFiler* filer,
                                       const AcDbObjectId& id) {
  const AcDbSymbolTableRecord* rec = symbolRecord(id, obj->database());
  if (rec && !rec->name().empty()) return rec->name();
  return fallbackNameOut(f, obj, filer, id, rec);
}

// The name without a record of one (see symbolNameOut).
std::wstring_view fallbackNameOut(const FieldDef& f, const AcDbObject* obj, const AcDbDxfFiler* filer,
                                  const AcDbObjectId& id, const AcDbSymbolTableRecord* rec) {
  if (!rec && id.isNull() && f.fallback && *f.fallback) {
    AcDbDatabase* db = filer && filer->database() ? filer->database() : obj->database();
    if (db) rec = AcDbSymbolTableRecord::cast(peekObject(findSymbol(db, f.table, f.fallback)));
  }
  if (rec && !rec->name().empty()) return rec->name();
  return f.fallback ? f.fallback : L"";
}

void putSymbolName(const FieldDef& f, AcDbDxfFiler* filer, std::wstring_view name) {
  if (rbKind(f.code) == RbKind::kString) filer->putText(f.code, name);
  else filer->writeItem(f.code, name);
}

// A symbol field naming the record id. Where it may be left out by its
// default's name (an optional field without a test of its own, defaults
// left out), it is when the record is the one found under that name (a
// linetype "ByLayer"), else when its name is that name. The record's name
// is handed where it is: a sink gets it without a copy.
void writeSymbol(const AcDbObject* obj, const FilingPlan::Step& s, AcDbDxfFiler* filer, bool byDefaultName,
                 const AcDbObjectId& id) {
  const FieldDef& f = *s.field;
  if (byDefaultName) {
    if (!id.isNull()) {
      AcDbDatabase* db = filer->database() ? filer->database() : obj->database();
      if (id == defaultRecord(db, f, s.defaultSlot)) return;
    }
    const std::wstring_view name = symbolNameOut(f, obj, filer, id);
    if (!equalsNoCase(name, f.def.text)) putSymbolName(f, filer, name);
    return;
  }
  putSymbolName(f, filer, symbolNameOut(f, obj, filer, id));
}

// How a value of an optional field is found to be its default, for a
// value of a given kind: by the class's own test, or against the field's
// default: a whole number against a whole default, a real, point or vector
// coordinate by coordinate, a string by its characters, an id by value; an
// optional id without a default of its own when it is null. A record named
// by a symbol field is compared by name (writeSymbol), and a value of
// another kind than the default never is it.
DefaultTest defaultTest(const FieldDef& f, RbKind valueKind) {
  if (!(f.flags & kFieldOptional)) return DefaultTest::kNever;
  if (f.isDefault) return DefaultTest::kClass;
  if (f.kind == FieldKind::kSymbol) return DefaultTest::kNever;
  const DxfItem& d = f.def;
  if (f.kind == FieldKind::kId && valueKind == RbKind::kName && d.kind != RbKind::kName) return DefaultTest::kNullId;
  if (isWholeKind(valueKind) && isWholeKind(d.kind)) return DefaultTest::kWhole;
  if (valueKind != d.kind) return DefaultTest::kNever;
  switch (valueKind) {
    case RbKind::kReal: return DefaultTest::kReal;
    case RbKind::kPoint: return DefaultTest::kPoint;
    case RbKind::kString: return DefaultTest::kText;
    case RbKind::kName: return DefaultTest::kId;
    default: return DefaultTest::kNever;
  }
}

// Whether a value is the default d, by the test of its kind (kClass and
// kNever answer no: the class's test is asked before the value is taken).
inline bool sameAsDefault(const DxfItem& d, double v) { return v == d.real; }
inline bool sameAsDefault(const DxfItem& d, std::int64_t v) { return v == d.integer; }
inline bool sameAsDefault(const DxfItem& d, const AcGePoint3d& p) {
  return p.x == d.point.x && p.y == d.point.y && p.z == d.point.z;
}
inline bool sameAsDefault(const DxfItem& d, std::wstring_view text) { return text == d.text; }
inline bool sameAsDefault(DefaultTest test, const DxfItem& d, const AcDbObjectId& id) {
  return test == DefaultTest::kNullId ? id.isNull() : id == d.id;
}

bool atDefault(DefaultTest test, const DxfItem& d, const DxfItem& v) {
  switch (test) {
    case DefaultTest::kReal: return sameAsDefault(d, v.real);
    case DefaultTest::kWhole: return sameAsDefault(d, v.integer);
    case DefaultTest::kPoint: return sameAsDefault(d, v.point);
    case DefaultTest::kText: return sameAsDefault(d, std::wstring_view(v.text));
    case DefaultTest::kId:
    case DefaultTest::kNullId: return sameAsDefault(test, d, v.id);
    case DefaultTest::kNever:
    case DefaultTest::kClass: return false;
  }
  return false;
}

// Whether a member step leaves its value out: defaults are left out and
// the value is the default, by the class's test or by the comparison the
// plan chose for the member's kind of value.
template <class V>
[[gnu::always_inline]] inline bool leftOut(const FilingPlan::Step& s, const AcDbObject* obj, bool dropDefaults,
                                           const V& v) {
  if (!dropDefaults || s.test == DefaultTest::kNever) return false;
  if (s.test == DefaultTest::kClass) return s.field->isDefault(obj);
  if constexpr (std::is_same_v<V, AcDbObjectId>) return sameAsDefault(s.test, s.field->def, v);
  else return sameAsDefault(s.field->def, v);
}

// A whole number cut to what the kind of its code holds, as an item's
// number is brought into its code's kind (DxfItem::setInt).
std::int64_t cutTo(RbKind kind, std::int64_t v) {
  if (kind == RbKind::kShort) return static_cast<std::int16_t>(v);
  if (kind == RbKind::kLong) return static_cast<std::int32_t>(v);
  return v;
}

// The item an accessor fills: the thread's, which keeps its text's room
// from field to field (nothing files another object between an accessor's
// get and the put of its value).
DxfItem& accessorItem() {
  thread_local DxfItem item;
  return item;
}

// Whether an accessor's item carries a value of the kind its step files
// (numbers of any kind convert to each other, a symbol takes any item).
bool fitsForm(const DxfItem& it, FilingForm form) {
  switch (form) {
    case FilingForm::kReal:
    case FilingForm::kAngle:
    case FilingForm::kWhole: return it.kind == RbKind::kReal || isWholeKind(it.kind);
    case FilingForm::kText: return it.kind == RbKind::kString;
    case FilingForm::kPoint:
    case FilingForm::kFlatPoint:
    case FilingForm::kOcsPoint: return it.kind == RbKind::kPoint;
    case FilingForm::kName: return it.kind == RbKind::kName;
    default: return true;
  }
}

// The puts of each form.
[[gnu::always_inline]] inline void fileReal(const FilingPlan::Step& s, AcDbDxfFiler* filer, double v) {
  filer->putReal(s.code, s.inDegrees ? dxfAngleOut(filer, v) : v);
}
// A whole number of an item of kind `kind` (a member's: kLong).
[[gnu::always_inline]] inline void fileWhole(const FilingPlan::Step& s, AcDbDxfFiler* filer, std::int64_t v,
                                             RbKind kind) {
  filer->putWhole(s.code, s.whole, kind == s.whole ? v : cutTo(s.whole, v));
}
void fileOcsPoint(const AcDbObject* obj, const FilingPlan::Step& s, AcDbDxfFiler* filer, const AcGePoint3d& p,
                  bool flat) {
  filer->putPoint(s.code, Ocs(normalOf(obj, *s.field)).toOcs(p), flat);
}

// An accessor's field: its value as the item it fills, left out at its
// default or filed in the form of its step; an item of another kind goes
// as it is.
[[gnu::noinline]] void writeAccessed(const AcDbObject* obj, const FilingPlan::Step& s, AcDbDxfFiler* filer,
                                     bool dropDefaults) {
  const FieldDef& f = *s.field;
  if (dropDefaults && s.test == DefaultTest::kClass && f.isDefault(obj)) return;
  DxfItem& it = accessorItem();
  it.kind = RbKind::kNone;
  it.flat = false;
  f.get(obj, it);
  if (dropDefaults && atDefault(defaultTest(f, it.kind), f.def, it)) return;
  if (!fitsForm(it, s.form)) {
    it.code = s.code;
    filer->writeItem(static_cast<const DxfItem&>(it));
    return;
  }
  switch (s.form) {
    case FilingForm::kReal:
    case FilingForm::kAngle: return fileReal(s, filer, it.kind == RbKind::kReal ? it.real : static_cast<double>(it.integer));
    case FilingForm::kWhole:
      return fileWhole(s, filer, it.kind == RbKind::kReal ? static_cast<std::int64_t>(it.real) : it.integer, it.kind);
    case FilingForm::kText: return filer->putText(s.code, it.text);
    case FilingForm::kPoint: return filer->putPoint(s.code, it.point, it.flat);
    case FilingForm::kFlatPoint: return filer->putPoint(s.code, it.point, true);
    case FilingForm::kOcsPoint: return fileOcsPoint(obj, s, filer, it.point, it.flat);
    case FilingForm::kName: return filer->putName(s.code, it.id);
    case FilingForm::kSymbol: return writeSymbol(obj, s, filer, dropDefaults && s.optional && !f.isDefault, it.id);
    case FilingForm::kMarker:
    case FilingForm::kHook: return;
  }
}

// The form a field's value takes, from its kind and the kind its code
// carries; a table that pairs a kind with a code of another kind, or a
// member with a kind it cannot hold, is a mistake in the program.
FilingForm formOf(const FieldDef& f) {
  const RbKind k = rbKind(f.code);
  const MemberType m = f.member;
  const bool accessor = m == MemberType::kNone;
  const bool number = m == MemberType::kDouble;
  const bool whole = m != MemberType::kNone && m >= MemberType::kBool && m <= MemberType::kUInt64;
  const bool point = m == MemberType::kPoint || m == MemberType::kVector;
  const auto fits = [&](bool codeFits, bool memberFits, FilingForm form) {
    if (!codeFits || !(accessor || memberFits))
      throw std::logic_error("field table: group " + std::to_string(f.code) + " does not fit its field's kind");
    return form;
  };
  switch (f.kind) {
    case FieldKind::kReal: return fits(k == RbKind::kReal, number, FilingForm::kReal);
    case FieldKind::kAngle: return fits(k == RbKind::kReal, number, FilingForm::kAngle);
    case FieldKind::kInt: return fits(isWholeKind(k), whole, FilingForm::kWhole);
    case FieldKind::kString: return fits(k == RbKind::kString, m == MemberType::kText, FilingForm::kText);
    case FieldKind::kPoint:
    case FieldKind::kVector:
    case FieldKind::kNormal:
      return fits(k == RbKind::kPoint, point || m == MemberType::kPoint2d, FilingForm::kPoint);
    case FieldKind::kPoint2d:
      return fits(k == RbKind::kPoint, point || m == MemberType::kPoint2d, FilingForm::kFlatPoint);
    case FieldKind::kOcsPoint:
      return fits(k == RbKind::kPoint && f.hasNormal, m == MemberType::kPoint, FilingForm::kOcsPoint);
    case FieldKind::kId: return fits(k == RbKind::kName, m == MemberType::kId, FilingForm::kName);
    case FieldKind::kSymbol: return fits(true, m == MemberType::kId, FilingForm::kSymbol);
    case FieldKind::kHook: return FilingForm::kHook;
    case FieldKind::kKept: break;
  }
  throw std::logic_error("field table: a kept code is not written");
}

// What a step of a field of this form does (formOf checked that its member
// can hold the form).
StepOp opOf(const FieldDef& f, FilingForm form) {
  switch (form) {
    case FilingForm::kMarker: return StepOp::kMarker;
    case FilingForm::kHook: return StepOp::kHook;
    default: break;
  }
  if (f.member == MemberType::kNone) return StepOp::kAccessor;
  switch (form) {
    case FilingForm::kReal:
    case FilingForm::kAngle: return StepOp::kReal;
    case FilingForm::kWhole: return StepOp::kWhole;
    case FilingForm::kText: return StepOp::kText;
    case FilingForm::kOcsPoint: return StepOp::kOcsPoint;
    case FilingForm::kName: return StepOp::kName;
    case FilingForm::kSymbol: return StepOp::kSymbol;
    default: break;
  }
  // A point, flat or not.
  if (f.member == MemberType::kVector) return StepOp::kVector;
  if (f.member == MemberType::kPoint2d) return StepOp::kPoint2d;
  return StepOp::kPoint;
}

}  // namespace

// ---- the plan -------------------------------------------------------------------------------
FilingPlan::FilingPlan(const std::vector<SectionFields>& sections) {
  for (const SectionFields& section : sections) {
    Step marker;
    marker.form = FilingForm::kMarker;
    marker.marker = subclassMarker(section.marker ? section.marker : L"");
    steps_.push_back(marker);

    SectionRead read;
    read.section = &section;
    const std::vector<FieldDef>& fields = section.fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const FieldDef& f = fields[i];
      // Writing.
      if (isWritten(f)) {
        Step s;
        s.form = formOf(f);
        s.op = opOf(f, s.form);
        s.flat = s.form == FilingForm::kFlatPoint || f.member == MemberType::kPoint2d;
        s.member = f.member;
        s.code = f.code;
        s.field = &f;
        s.optional = (f.flags & kFieldOptional) != 0;
        s.test = defaultTest(f, valueKindOf(f.member));
        s.whole = s.form == FilingForm::kWhole ? rbKind(f.code) : RbKind::kNone;
        s.inDegrees = s.form == FilingForm::kAngle && !(f.flags & kFieldRadians);
        s.offset = f.offset;
        if (s.form == FilingForm::kSymbol) s.defaultSlot = defaultRecordSlot(f.table, f.def.text);
        steps_.push_back(s);
      }
      // Reading.
      std::vector<int> codes;
      if (f.kind == FieldKind::kHook) codes = f.hook->codes();
      else if (f.kind != FieldKind::kKept) codes.push_back(f.code);
      for (int code : codes)
        if (std::none_of(read.claims.begin(), read.claims.end(), [&](const auto& e) { return e.first == code; }))
          read.claims.emplace_back(code, i);
      if (f.kind == FieldKind::kHook) read.hooks.push_back(i);
      if (f.kind == FieldKind::kSymbol) read.symbols.push_back(i);
      if (f.accepts) read.accepts.push_back(i);
      // The binary filing, and what others ask.
      if (f.kind == FieldKind::kHook || isStored(f)) stored_.push_back(&f);
      if (f.kind == FieldKind::kHook && !codes.empty()) leads_.emplace_back(codes.front(), f.hook->dependents());
      if (f.kind == FieldKind::kPoint2d) flat_.push_back(f.code);
      if (f.kind == FieldKind::kHook)
        for (int code : f.hook->flatCodes()) flat_.push_back(code);
    }
    std::sort(read.claims.begin(), read.claims.end());
    // Normals first: points in their coordinate system follow them. Then the
    // aliases, so that the fields they stand for win when both came.
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].kind == FieldKind::kNormal && isStored(fields[i])) read.setOrder.push_back(i);
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (isAlias(fields[i])) read.setOrder.push_back(i);
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].kind != FieldKind::kNormal && isStored(fields[i])) read.setOrder.push_back(i);
    reads_.push_back(std::move(read));
  }
}

ClassFields::ClassFields(std::vector<SectionFields> list) : sections_(std::move(list)), plan_(sections_) {}

// ---- writing --------------------------------------------------------------------------------
namespace {
// Files one step of a plan: the one writer of every field's group.
void writeStep(const FilingPlan::Step& s, const AcDbObject* obj, AcDbDxfFiler* filer, bool dropDefaults) {
    switch (s.op) {
      case StepOp::kMarker: filer->writeMarker(s.marker); break;
      case StepOp::kHook: s.field->hook->dxfOut(obj, filer); break;
      case StepOp::kAccessor: writeAccessed(obj, s, filer, dropDefaults); break;
      case StepOp::kReal: {
        const double v = memberAt<double>(obj, s.offset);
        if (!leftOut(s, obj, dropDefaults, v)) fileReal(s, filer, v);
        break;
      }
      case StepOp::kWhole: {
        const std::int64_t v = wholeMember(obj, s.member, s.offset);
        if (!leftOut(s, obj, dropDefaults, v)) fileWhole(s, filer, v, RbKind::kLong);
        break;
      }
      case StepOp::kText: {
        const std::wstring_view v = memberAt<std::wstring>(obj, s.offset);
        if (!leftOut(s, obj, dropDefaults, v)) filer->putText(s.code, v);
        break;
      }
      case StepOp::kPoint: {
        const AcGePoint3d& v = memberAt<AcGePoint3d>(obj, s.offset);
        if (!leftOut(s, obj, dropDefaults, v)) filer->putPoint(s.code, v, s.flat);
        break;
      }
      case StepOp::kVector: {
        const AcGeVector3d& d = memberAt<AcGeVector3d>(obj, s.offset);
        const AcGePoint3d v(d.x, d.y, d.z);
        if (!leftOut(s, obj, dropDefaults, v)) filer->putPoint(s.code, v, s.flat);
        break;
      }
      case StepOp::kPoint2d: {
        const AcGePoint2d& p = memberAt<AcGePoint2d>(obj, s.offset);
        const AcGePoint3d v(p.x, p.y, 0.0);
        if (!leftOut(s, obj, dropDefaults, v)) filer->putPoint(s.code, v, true);
        break;
      }
      case StepOp::kOcsPoint: {
        const AcGePoint3d& v = memberAt<AcGePoint3d>(obj, s.offset);
        if (!leftOut(s, obj, dropDefaults, v)) fileOcsPoint(obj, s, filer, v, false);
        break;
      }
      case StepOp::kName: {
        const AcDbObjectId& v = memberAt<AcDbObjectId>(obj, s.offset);
        if (!leftOut(s, obj, dropDefaults, v)) filer->putName(s.code, v);
        break;
      }
      case StepOp::kSymbol: {
        if (dropDefaults && s.test == DefaultTest::kClass && s.field->isDefault(obj)) break;
        writeSymbol(obj, s, filer, dropDefaults && s.optional && s.test != DefaultTest::kClass,
                    memberAt<AcDbObjectId>(obj, s.offset));
        break;
      }
    }
}
}  // namespace

Acad::ErrorStatus FilingPlan::dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const {
  const bool dropDefaults = !filer->includesDefaultValues();
  for (const Step& s : steps_) writeStep(s, obj, filer, dropDefaults);
  return filer->filerStatus();
}

// Each stored field as the item fieldItem makes of it, written from the
// member where it lies (snapshots file every object opened for a change).
Acad::ErrorStatus FilingPlan::dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const {
  for (const FieldDef* f : stored_) {
    if (f->kind == FieldKind::kHook) {
      f->hook->dwgOut(obj, filer);
      continue;
    }
    switch (f->member) {
      case MemberType::kNone: {
        // The thread's item, emptied as a new one would be: a name keeps
        // its room from record to record.
        thread_local DxfItem v;
        emptyItem(v);
        fieldItem(obj, *f, v);
        writeDxfItem(filer, v);
        break;
      }
      case MemberType::kDouble: writeDxfReal(filer, f->code, memberAt<double>(obj, f->offset)); break;
      case MemberType::kText: writeDxfText(filer, f->code, memberAt<std::wstring>(obj, f->offset)); break;
      case MemberType::kPoint: writeDxfPoint(filer, f->code, memberAt<AcGePoint3d>(obj, f->offset), false); break;
      case MemberType::kPoint2d: {
        const AcGePoint2d& p = memberAt<AcGePoint2d>(obj, f->offset);
        writeDxfPoint(filer, f->code, AcGePoint3d(p.x, p.y, 0.0), true);
        break;
      }
      case MemberType::kVector: {
        const AcGeVector3d& d = memberAt<AcGeVector3d>(obj, f->offset);
        writeDxfPoint(filer, f->code, AcGePoint3d(d.x, d.y, d.z), false);
        break;
      }
      case MemberType::kId: writeDxfName(filer, f->code, memberAt<AcDbObjectId>(obj, f->offset)); break;
      default: writeDxfWhole(filer, f->code, RbKind::kLong, wholeMember(obj, f->member, f->offset)); break;
    }
  }
  return filer->filerStatus();
}

namespace {
bool isFinite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// An accessor's value as writeAccessed files it: a real, a whole number (a
// finite real once converted), a point (in the OCS of the class's normal
// for an OCS point), a string or an id; any other value is left to the
// filing.
bool accessedFinite(const AcDbObject* obj, const FilingPlan::Step& s) {
  DxfItem& it = accessorItem();
  it.kind = RbKind::kNone;
  it.flat = false;
  s.field->get(obj, it);
  switch (it.kind) {
    case RbKind::kReal: return std::isfinite(it.real);
    case RbKind::kPoint:
      return s.form == FilingForm::kOcsPoint ? isFinite(Ocs(normalOf(obj, *s.field)).toOcs(it.point)) : isFinite(it.point);
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64:
    case RbKind::kName:
    case RbKind::kNone: return true;
    case RbKind::kString: return s.form == FilingForm::kText || s.form == FilingForm::kSymbol;
    default: return false;
  }
}
// Whether the value one step files is finite (a step that files no real or
// point always is).
bool stepFinite(const AcDbObject* obj, const FilingPlan::Step& s) {
  switch (s.op) {
    case StepOp::kMarker:
    case StepOp::kWhole:
    case StepOp::kText:
    case StepOp::kName:
    case StepOp::kSymbol: return true;
    case StepOp::kHook: return s.field->hook->valuesFinite(obj);
    case StepOp::kAccessor: return accessedFinite(obj, s);
    case StepOp::kReal: return std::isfinite(memberAt<double>(obj, s.offset));
    case StepOp::kPoint: return isFinite(memberAt<AcGePoint3d>(obj, s.offset));
    case StepOp::kVector: {
      const AcGeVector3d& d = memberAt<AcGeVector3d>(obj, s.offset);
      return isFinite(AcGePoint3d(d.x, d.y, d.z));
    }
    case StepOp::kPoint2d: {
      const AcGePoint2d& p = memberAt<AcGePoint2d>(obj, s.offset);
      return std::isfinite(p.x) && std::isfinite(p.y);
    }
    case StepOp::kOcsPoint:
      // Filed in the OCS: the point as converted (a finite one may not
      // stay finite).
      return isFinite(Ocs(normalOf(obj, *s.field)).toOcs(memberAt<AcGePoint3d>(obj, s.offset)));
  }
  return true;
}

// Whether a step may file a real or a point (a hook or an accessor may).
bool filesNumbers(const FilingPlan::Step& s) {
  switch (s.op) {
    case StepOp::kMarker:
    case StepOp::kWhole:
    case StepOp::kText:
    case StepOp::kName:
    case StepOp::kSymbol: return false;
    default: return true;
  }
}
}  // namespace

Acad::ErrorStatus FilingPlan::dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const {
  for (const FieldDef* f : stored_) {
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (f->kind == FieldKind::kHook) {
      f->hook->dwgIn(obj, filer);
      continue;
    }
    DxfItem v;
    readDxfItem(filer, v);
    if (filer->filerStatus() != Acad::eOk) break;
    if (v.code != f->code) {
      filer->setFilerStatus(Acad::eFilerError);
      break;
    }
    setField(obj, *f, v);
  }
  return filer->filerStatus();
}

// ---- reading --------------------------------------------------------------------------------
namespace {

// Checks one item for a field and answers it in the object's form (OCS
// points and symbol names stay as the filer gave them until the section is
// set); kBad with the filer's error set otherwise.
ItemUse inward(const FieldDef& f, const DxfItem& it, AcDbDxfFiler* filer, DxfItem& out) {
  // Emptied in place (no new item made and moved in).
  emptyItem(out);
  out.code = f.code;
  switch (f.kind) {
    case FieldKind::kReal:
    case FieldKind::kAngle: {
      double v = 0.0;
      if (!it.getReal(v) || !std::isfinite(v)) return ItemUse::kBad;
      if ((f.flags & kFieldPositive) && !(v > 0.0)) return ItemUse::kBad;
      if ((f.flags & kFieldNonNegative) && !(v >= 0.0)) return ItemUse::kBad;
      if ((f.flags & kFieldNonZero) && v == 0.0) return ItemUse::kBad;
      if (f.kind == FieldKind::kAngle) {
        if (!(f.flags & kFieldRadians)) v = dxfAngleIn(filer, v);
        if (f.flags & kFieldReduced) v = acgeNormalizeAngle(v);
      }
      out.kind = RbKind::kReal;
      out.real = v;
      return ItemUse::kUsed;
    }
    case FieldKind::kInt: {
      double d = 0.0;
      if (!it.getReal(d) || !std::isfinite(d)) return ItemUse::kBad;
      const std::int64_t v = it.kind == RbKind::kReal ? static_cast<std::int64_t>(d) : it.integer;
      if (v < f.lo || v > f.hi) {
        if (f.rangeMessage) filer->setError(Acad::eInvalidInput, f.rangeMessage, static_cast<int>(v));
        return ItemUse::kBad;
      }
      out.kind = RbKind::kLong;
      out.integer = v;
      return ItemUse::kUsed;
    }
    case FieldKind::kString:
    case FieldKind::kSymbol:
      out.kind = RbKind::kString;
      return usedIf(it.getString(out.text));
    case FieldKind::kPoint:
    case FieldKind::kOcsPoint:
    case FieldKind::kPoint2d:
    case FieldKind::kVector: {
      AcGePoint3d p;
      if (!it.getPoint(p) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return ItemUse::kBad;
      out.kind = RbKind::kPoint;
      out.point = p;
      if (f.kind == FieldKind::kPoint2d) {
        out.point.z = 0.0;
        out.flat = true;
      }
      return ItemUse::kUsed;
    }
    case FieldKind::kNormal: {
      AcGeVector3d n;
      if (!it.getVector(n) || !std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) || n.isZeroLength())
        return ItemUse::kBad;
      n = dv::unitVector(n);
      out.kind = RbKind::kPoint;
      out.point.set(n.x, n.y, n.z);
      return ItemUse::kUsed;
    }
    case FieldKind::kId:
      out.kind = RbKind::kName;
      return usedIf(it.getId(out.id));
    case FieldKind::kKept:
    case FieldKind::kHook:
      break;
  }
  return ItemUse::kNotMine;
}

// One section read and checked, not yet set: each field's value in the
// object's form (OCS points as the filer gave them), each hook's reader.
struct ReadSection {
  const FilingPlan::SectionRead* plan = nullptr;
  std::vector<std::optional<DxfItem>> staged;
  std::vector<std::unique_ptr<HookReader>> hooks;
  // Ready for another section; the vectors keep their storage.
  void reset() {
    plan = nullptr;
    staged.clear();
    hooks.clear();
  }
};

// The sections being read, one list per level of reading (a read inside a
// read takes the next level): an object after another reuses their
// storage instead of allocating it again.
class ReadLevel {
 public:
  ReadLevel() : depth_(depth()++) {
    auto& all = levels();
    if (all.size() <= depth_) all.push_back(std::make_unique<std::vector<ReadSection>>());
  }
  ~ReadLevel() { --depth(); }
  ReadLevel(const ReadLevel&) = delete;
  ReadLevel& operator=(const ReadLevel&) = delete;
  // The next section's buffer, emptied.
  ReadSection& next() {
    std::vector<ReadSection>& mine = *levels()[depth_];
    if (mine.size() <= used_) mine.emplace_back();
    ReadSection& r = mine[used_++];
    r.reset();
    return r;
  }
  std::size_t size() const { return used_; }
  ReadSection& operator[](std::size_t i) const { return (*levels()[depth_])[i]; }

 private:
  static std::size_t& depth() {
    static thread_local std::size_t d = 0;
    return d;
  }
  static std::vector<std::unique_ptr<std::vector<ReadSection>>>& levels() {
    static thread_local std::vector<std::unique_ptr<std::vector<ReadSection>>> all;
    return all;
  }
  std::size_t depth_;
  std::size_t used_ = 0;
};

// Reads one section and checks every value; nothing is set yet.
bool readSection(AcDbObject* obj, const FilingPlan::SectionRead& plan, AcDbDxfFiler* filer, ReadSection& read) {
  const std::vector<FieldDef>& fields = plan.section->fields;
  read.plan = &plan;
  std::vector<std::optional<DxfItem>>& staged = read.staged;
  std::vector<std::unique_ptr<HookReader>>& hooks = read.hooks;
  staged.resize(fields.size());
  hooks.resize(fields.size());
  for (std::size_t i : plan.hooks) hooks[i] = fields[i].hook->reader(obj);

  const std::vector<std::pair<int, std::size_t>>& claimed = plan.claims;
  readDxfSection(filer, [&](const DxfItem& it) {
    const auto c = std::lower_bound(claimed.begin(), claimed.end(), std::make_pair(it.code, std::size_t{0}));
    if (c == claimed.end() || c->first != it.code) return ItemUse::kNotMine;
    const std::size_t i = c->second;
    const FieldDef& f = fields[i];
    if (hooks[i]) return hooks[i]->take(it, filer);
    if (f.flags & kFieldWriteOnly) return ItemUse::kUsed;  // derived: nothing to set
    // Read straight into the field's slot (a field's kinds answer kUsed or
    // kBad, and kBad ends the read).
    std::optional<DxfItem>& slot = staged[i];
    if (!slot) slot.emplace();
    const ItemUse use = inward(f, it, filer, *slot);
    if (use != ItemUse::kUsed) slot.reset();
    return use;
  });
  if (filer->filerStatus() != Acad::eOk) return false;

  AcDbDatabase* db = filer->database() ? filer->database() : obj->databaseOrWorking();
  // Names of records become their ids.
  for (std::size_t i : plan.symbols) {
    const FieldDef& f = fields[i];
    if (!staged[i]) continue;
    const std::wstring& name = staged[i]->text;
    if (name.empty() && (f.flags & kFieldKeepBlank)) {
      staged[i].reset();
      continue;
    }
    AcDbObjectId id = findSymbol(db, f.table, name.empty() ? std::wstring(f.def.text) : name);
    if (id.isNull() && !(f.flags & kFieldAnyName) && !name.empty() && filer->recordMaker())
      id = filer->recordMaker()(static_cast<int>(f.table), name);
    if (id.isNull() && !(f.flags & kFieldAnyName)) {
      filer->setError(f.table == AcDb::kLayerTable ? Acad::eInvalidLayer : Acad::eInvalidInput,
                      L"%s %s does not exist", f.noun, messageText(name).c_str());
      return false;
    }
    staged[i] = DxfItem::ofId(f.code, id);  // name is not used past here
  }
  // The classes' own rules, before anything is set.
  for (std::size_t i : plan.accepts)
    if (staged[i] && !fields[i].accepts(obj, *staged[i], filer)) {
      if (filer->filerStatus() == Acad::eOk)
        filer->setError(Acad::eInvalidInput, L"group %d: the value is refused", fields[i].code);
      return false;
    }
  for (std::size_t i : plan.hooks)
    if (hooks[i] && !hooks[i]->check(obj, filer)) {
      if (filer->filerStatus() == Acad::eOk)
        filer->setError(Acad::eBadDxfSequence, L"group %d: the value does not fit the code", fields[i].code);
      return false;
    }
  return true;
}

// Sets what readSection read.
bool setSection(AcDbObject* obj, ReadSection& read, AcDbDxfFiler* filer) {
  const FilingPlan::SectionRead& plan = *read.plan;
  const std::vector<FieldDef>& fields = plan.section->fields;
  std::vector<std::optional<DxfItem>>& staged = read.staged;
  std::vector<std::unique_ptr<HookReader>>& hooks = read.hooks;
  AcDbDatabase* db = filer->database() ? filer->database() : obj->databaseOrWorking();
  for (std::size_t i : plan.setOrder) {
    const FieldDef& f = fields[i];
    if (staged[i]) {
      DxfItem& v = *staged[i];
      if (f.kind == FieldKind::kOcsPoint) v.point = Ocs(normalOf(obj, f)).toWorld(v.point);
      setField(obj, f, v);
      continue;
    }
    if (!(f.flags & kFieldOptional)) {
      // A symbol a drawing file leaves out: the record the file format
      // means by its absence.
      if ((f.flags & kFieldFileDefault) && f.kind == FieldKind::kSymbol && filer->filerType() == AcDb::kFileFiler) {
        const AcDbObjectId id = findSymbol(db, f.table, f.fallback);
        if (!id.isNull()) setField(obj, f, DxfItem::ofId(f.code, id));
      }
      continue;
    }
    if (f.absent) {
      f.absent(obj);
      continue;
    }
    if (f.kind == FieldKind::kSymbol) {
      const AcDbObjectId id = findSymbol(db, f.table, f.def.text);
      if (!id.isNull()) setField(obj, f, DxfItem::ofId(f.code, id));
      continue;
    }
    setField(obj, f, f.def);
  }
  for (std::size_t i : plan.hooks)
    if (hooks[i] && !hooks[i]->finish(obj, filer)) {
      if (filer->filerStatus() == Acad::eOk) filer->setError(Acad::eBadDxfSequence, L"group %d: the value does not fit the code", fields[i].code);
      return false;
    }
  return true;
}

}  // namespace

Acad::ErrorStatus FilingPlan::dxfIn(AcDbObject* obj, AcDbDxfFiler* filer) const {
  // Every section of the class is read and checked before any is set, so
  // that a value refused in a later section (TEXT's second AcDbText) leaves
  // the object as it was.
  ReadLevel read;
  for (const SectionRead& section : reads_) {
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    const SectionFields& fields = *section.section;
    if (fields.markerOptional && filer->filerType() != AcDb::kBagFiler) {
      if (!filer->atSubclassData(fields.marker)) continue;
    } else if (expectSubclass(filer, fields.marker) != Acad::eOk) {
      return filer->filerStatus();
    }
    if (!readSection(obj, section, filer, read.next())) return filer->filerStatus();
  }
  for (std::size_t i = 0; i < read.size(); ++i)
    if (!setSection(obj, read[i], filer)) break;
  return filer->filerStatus();
}

// ---- questions ------------------------------------------------------------------------------
namespace {
using Structures = std::vector<std::pair<int, std::vector<int>>>;

// A class with a table (a class of the platform: it never goes).
struct Registered {
  const ClassFields& (*table)() = nullptr;
  // The structures of the class and its parents (structuresOf), gathered
  // once.
  std::once_flag gathered;
  Structures structures;
  // The one written step of each group code that only one field files
  // (writeFieldByCode), found once.
  std::once_flag indexed;
  std::unordered_map<int, const FilingPlan::Step*> stepByCode;
  // The steps of the plans of the class and its parents that may file a
  // real or a point, the root's first (tableValuesFinite), gathered once:
  // only those are looked at when an object is added.
  std::once_flag planned;
  std::vector<const FilingPlan::Step*> checks;
};

std::map<const AcRxClass*, Registered>& registry() {
  static std::map<const AcRxClass*, Registered> tables;
  return tables;
}

// Calls fn with the table of cls and of each of its parents, the root's
// first; fn answers true to stop.
template <class Fn>
bool visitTables(const AcRxClass* cls, Fn&& fn) {
  if (!cls) return false;
  if (visitTables(cls->myParent(), fn)) return true;
  auto t = registry().find(cls);
  return t != registry().end() && fn(t->second.table());
}

// The entry of a class with a table, or null. The last class found is kept
// for each thread: an entry never goes, so a class found stays found (one
// not found is looked up each time: a module's class may go, and another
// take its address).
Registered* registeredOf(const AcRxClass* cls) {
  thread_local const AcRxClass* lastClass = nullptr;
  thread_local Registered* lastEntry = nullptr;
  if (cls && cls == lastClass) return lastEntry;
  const auto it = registry().find(cls);
  if (it == registry().end()) return nullptr;
  lastClass = cls;
  lastEntry = &it->second;
  return lastEntry;
}
}  // namespace

void registerClassFields(const AcRxClass* cls, const ClassFields& (*table)()) { registry()[cls].table = table; }

std::vector<const SectionFields*> sectionsOf(const AcRxClass* cls) {
  std::vector<const SectionFields*> out;
  visitTables(cls, [&](const ClassFields& t) {
    for (const SectionFields& s : t.sections()) out.push_back(&s);
    return false;
  });
  return out;
}

std::vector<std::pair<int, std::vector<int>>> structuresOf(const AcRxClass* cls) {
  const auto gather = [cls] {
    Structures all;
    visitTables(cls, [&](const ClassFields& t) {
      all.insert(all.end(), t.plan().leads().begin(), t.plan().leads().end());
      return false;
    });
    return all;
  };
  // A class with a table keeps its answer (entmod asks for each list); a
  // module's class, which may go, is asked each time.
  const auto known = registry().find(cls);
  if (known == registry().end()) return gather();
  Registered& r = known->second;
  std::call_once(r.gathered, [&] { r.structures = gather(); });
  return r.structures;
}

bool isFlatPointCode(const AcRxClass* cls, int code) {
  return visitTables(cls, [&](const ClassFields& t) {
    const std::vector<int>& flat = t.plan().flatCodes();
    return std::find(flat.begin(), flat.end(), code) != flat.end();
  });
}

bool writeFieldByCode(const AcDbObject* obj, int code, AcDbDxfFiler* filer) {
  // Only a class with a table (the platform's, which never go) answers; a
  // module's class, or one that files its own section by hand, may file
  // any code anywhere.
  const auto known = registry().find(obj->isA());
  if (known == registry().end()) return false;
  Registered& r = known->second;
  // A selection asks this of every entity it tests: each class's codes
  // are indexed once.
  std::call_once(r.indexed, [&] {
    std::unordered_map<int, int> uses;
    std::unordered_map<int, const FilingPlan::Step*> step;
    visitTables(obj->isA(), [&](const ClassFields& t) {
      for (const SectionFields& sec : t.sections())
        for (const FieldDef& f : sec.fields) {
          if (f.kind == FieldKind::kHook) {
            for (const int c : f.hook->codes()) ++uses[c];
          } else {
            ++uses[f.code];
            for (const FilingPlan::Step& st : t.plan().steps())
              if (st.op != StepOp::kMarker && st.field == &f) step[f.code] = &st;
          }
        }
      return false;
    });
    for (const auto& [c, st] : step)
      if (uses[c] == 1 && isWritten(*st->field)) r.stepByCode.emplace(c, st);
  });
  const auto it = r.stepByCode.find(code);
  if (it == r.stepByCode.end()) return false;
  writeStep(*it->second, obj, filer, !filer->includesDefaultValues());
  return true;
}

bool tableValuesFinite(const AcDbObject* obj) {
  // Only a class with a table: a module's class may file anything.
  Registered* r = registeredOf(obj->isA());
  if (!r) return false;
  std::call_once(r->planned, [&] {
    visitTables(obj->isA(), [&](const ClassFields& t) {
      for (const FilingPlan::Step& s : t.plan().steps())
        if (filesNumbers(s)) r->checks.push_back(&s);
      return false;
    });
  });
  // Every value is looked at, even one its filing leaves out at its default
  // (a default is finite; a value that is not is judged by the filing).
  for (const FilingPlan::Step* s : r->checks)
    if (!stepFinite(obj, *s)) return false;
  return true;
}

std::vector<int> sectionCodes(const AcRxClass* cls, const wchar_t* marker) {
  std::vector<int> codes;
  for (const SectionFields* s : sectionsOf(cls)) {
    if (!sameMarker(s->marker, marker)) continue;
    for (const FieldDef& f : s->fields) {
      if (f.kind == FieldKind::kHook) {
        const std::vector<int> h = f.hook->codes();
        codes.insert(codes.end(), h.begin(), h.end());
      } else {
        codes.push_back(f.code);
      }
    }
  }
  return codes;
}

}  // namespace dv
