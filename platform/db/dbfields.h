#pragma once
// Database classes declared once: each class describes the fields of its
// subclass section as a table, and its four filing functions follow from it.
//
// A field is a member (or a pair of accessors), its group code, the kind of
// value it files and its rules:
// - kinds: a real, an angle (radians in the object and in ADS lists, degrees
//   in drawing files), a whole number (with an optional range), a string, a
//   point in world coordinates, a 2D point (its DXF group has no Z), a point
//   filed in the object coordinate system of the class's normal, a vector, a
//   normal (a non-zero vector kept as its unit vector), an object id, or a
//   symbol-table record named in the file (layer, linetype, text style);
// - optional fields are left out of files and lists at their default and
//   take the default when a list or a file leaves them out; the others are
//   always written and keep their value when left out;
// - a number may have to be positive, not negative or other than zero, an
//   angle may be reduced into [0, 2pi), a field may be written only (derived
//   from other state, such as the paper-space flag 67) or read only (an alias
//   a file may carry, such as an MText's rotation 50 next to its direction
//   11: it is set before the other fields of its section, so that the field
//   it stands for wins when both come);
// - a symbol may also read a name no record has as no record (a layer's
//   linetype: a drawing file may name one that its tables bring later);
// - a class may add a rule of its own that the kinds cannot state (a
//   record's name must be free in its table, a block reference may not name
//   the block it is in): it sees a value once every value of the section is
//   read and checked, before any is set;
// - kept codes name groups that belong to the section but that the platform
//   does not interpret (true colour 420, transparency 440, ...): the object
//   keeps them as they came (see dbobject.h), and lists without markers put
//   them in this section.
// Structured data (polyline vertices, MText text in chunks, a dictionary's
// entries) is a hook: a small object that files its own groups at its place
// in the table and names the codes it claims, the one that leads a
// structure (an LWPOLYLINE's 10) and those that follow it (40, 41, 42). A
// hook that claims no code files state that only the binary filer carries
// (a table's records, a block's entities).
//
// From one table follow: the DXF filing (markers, order, defaults,
// includesDefaultValues(), conversions, validation, the kept groups), the
// binary filing (every stored field by value, in table order), entmod's
// dependent codes (dependentCodes) and the LISP form of 2D points
// (isFlatPointCode). A class's sections are read as a whole: every value in
// them is checked before any is set, so a refused value changes none of them.
//
// A class of the platform declares its table with DV_DECLARE_FIELDS in its
// body and defines it with DV_DEFINE_FIELDS(CLASS, PARENT) { return
// dv::ClassFields{...}; } in its source; DV_DECLARE_FIELDS declares the four
// filing functions and DV_DEFINE_FIELDS defines them (parent first, then the
// table). A module's own class keeps implementing the four functions by hand.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "db/dbdatabase.h"
#include "db/dbfiler.h"
#include "db/dbobject.h"

namespace dv {

enum class FieldKind : std::uint8_t {
  kReal,
  kAngle,
  kInt,
  kString,
  kPoint,
  kPoint2d,
  kOcsPoint,
  kVector,
  kNormal,
  kId,
  kSymbol,
  kKept,
  kHook,
};

// Field rules (bits).
constexpr unsigned kFieldOptional = 0x01;     // left out at its default
constexpr unsigned kFieldPositive = 0x02;     // a number above 0
constexpr unsigned kFieldNonNegative = 0x04;  // a number not below 0
constexpr unsigned kFieldReduced = 0x08;      // an angle reduced into [0, 2pi)
constexpr unsigned kFieldWriteOnly = 0x10;    // derived: written, never read into the object
constexpr unsigned kFieldReadOnly = 0x20;     // an alias a file may carry: read, never written
constexpr unsigned kFieldRadians = 0x40;      // an angle in radians in files too
constexpr unsigned kFieldKeepBlank = 0x80;    // a symbol: an empty name keeps the record
constexpr unsigned kFieldNonZero = 0x100;     // a number other than 0
constexpr unsigned kFieldAnyName = 0x200;     // a symbol: a name no record has reads as no record

// ---- members as fields ------------------------------------------------------------
namespace fields_detail {
template <class T>
void toItem(const T& v, DxfItem& it) {
  if constexpr (std::is_same_v<T, double>) {
    it.kind = RbKind::kReal;
    it.real = v;
  } else if constexpr (std::is_same_v<T, bool>) {
    it.kind = RbKind::kLong;
    it.integer = v ? 1 : 0;
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    it.kind = RbKind::kLong;
    it.integer = static_cast<std::int64_t>(v);
  } else if constexpr (std::is_same_v<T, std::wstring>) {
    it.kind = RbKind::kString;
    it.text = v;
  } else if constexpr (std::is_same_v<T, AcGePoint3d>) {
    it.kind = RbKind::kPoint;
    it.point = v;
  } else if constexpr (std::is_same_v<T, AcGePoint2d>) {
    it.kind = RbKind::kPoint;
    it.point.set(v.x, v.y, 0.0);
    it.flat = true;
  } else if constexpr (std::is_same_v<T, AcGeVector3d>) {
    it.kind = RbKind::kPoint;
    it.point.set(v.x, v.y, v.z);
  } else {
    static_assert(std::is_base_of_v<AcDbObjectId, T>, "no field form for this member type");
    it.kind = RbKind::kName;
    it.id = v;
  }
}

template <class T>
void fromItem(const DxfItem& it, T& v) {
  if constexpr (std::is_same_v<T, double>) {
    it.getReal(v);
  } else if constexpr (std::is_same_v<T, bool>) {
    int i = 0;
    it.getInt(i);
    v = i != 0;
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    double d = 0.0;
    it.getReal(d);
    v = it.kind == RbKind::kReal ? static_cast<T>(static_cast<std::int64_t>(d)) : static_cast<T>(it.integer);
  } else if constexpr (std::is_same_v<T, std::wstring>) {
    it.getString(v);
  } else if constexpr (std::is_same_v<T, AcGePoint3d>) {
    it.getPoint(v);
  } else if constexpr (std::is_same_v<T, AcGePoint2d>) {
    it.getPoint2d(v);
  } else if constexpr (std::is_same_v<T, AcGeVector3d>) {
    it.getVector(v);
  } else {
    AcDbObjectId id;
    it.getId(id);
    v = id;
  }
}

// Whether a member's value is the field's default `d` as the filing
// compares them (a whole number with a whole default, a real, point or
// vector coordinate by coordinate, a string by its characters, an id by
// value; an optional id without a default of its own when it is null). A
// record named by a symbol field is compared by name later: never here.
template <class T>
bool memberAtDefault(const T& v, const DxfItem& d, FieldKind kind) {
  const bool wholeDefault = d.kind == RbKind::kShort || d.kind == RbKind::kLong || d.kind == RbKind::kInt64;
  if constexpr (std::is_same_v<T, double>) {
    return d.kind == RbKind::kReal && v == d.real;
  } else if constexpr (std::is_same_v<T, bool>) {
    return wholeDefault && (v ? 1 : 0) == d.integer;
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return wholeDefault && static_cast<std::int64_t>(v) == d.integer;
  } else if constexpr (std::is_same_v<T, std::wstring>) {
    return d.kind == RbKind::kString && v == d.text;
  } else if constexpr (std::is_same_v<T, AcGePoint3d> || std::is_same_v<T, AcGeVector3d>) {
    return d.kind == RbKind::kPoint && v.x == d.point.x && v.y == d.point.y && v.z == d.point.z;
  } else if constexpr (std::is_same_v<T, AcGePoint2d>) {
    return d.kind == RbKind::kPoint && v.x == d.point.x && v.y == d.point.y && d.point.z == 0.0;
  } else {
    if (kind == FieldKind::kSymbol) return false;
    if (kind == FieldKind::kId && d.kind != RbKind::kName) return v.isNull();
    return d.kind == RbKind::kName && v == d.id;
  }
}

template <auto M>
struct Member;
template <class C, class T, T C::*M>
struct Member<M> {
  using Class = C;
  using Type = T;
};
}  // namespace fields_detail

class FieldHook;
class CommonGroups;

// Helpers that build parts of tables for several classes (a section two
// classes share) specialise this template: every class with a table grants
// it access to its members.
template <class Tag>
struct FieldAccess;

struct FieldDef;
// Files one field of an object, or leaves it out at its default when
// defaults are left out.
using FieldWriter = void (*)(const AcDbObject*, const FieldDef&, AcDbDxfFiler*, bool defaultsLeftOut);

struct FieldDef {
  int code = 0;
  FieldKind kind = FieldKind::kReal;
  unsigned flags = 0;
  DxfItem def;  // the default, in the object's form (kOptional)
  std::int64_t lo = std::numeric_limits<std::int64_t>::min();
  std::int64_t hi = std::numeric_limits<std::int64_t>::max();
  const wchar_t* rangeMessage = nullptr;  // "%d": the value (kInt)
  AcDb::SymbolTableKind table = AcDb::kLayerTable;
  const wchar_t* noun = L"";      // kSymbol: "layer" in "layer %s does not exist"
  const wchar_t* fallback = L"";  // kSymbol: the name written when the id names no record
  void (*get)(const AcDbObject*, DxfItem&) = nullptr;
  void (*set)(AcDbObject*, const DxfItem&) = nullptr;
  // Optional fields: whether the value is the default (else `def` decides),
  // and what leaving the field out does (else the default is set).
  bool (*isDefault)(const AcDbObject*) = nullptr;
  void (*absent)(AcDbObject*) = nullptr;
  // A member field: whether the member holds the default, asked before its
  // value is taken (true only where the filing would find it at default).
  bool (*memberIsDefault)(const AcDbObject*, const FieldDef&) = nullptr;
  // A member field whose value the filer takes as it is (field<M>() sets it
  // where the member's type, the kind and the code's kind allow): files the
  // field, or leaves it out at its default, with no item filled. Null: the
  // field goes the general way (get, then the item's conversions).
  FieldWriter write = nullptr;
  // kOcsPoint: the normal whose coordinate system the file uses.
  AcGeVector3d (*normalOf)(const AcDbObject*) = nullptr;
  // The class's own rule (see above): a test of a value read (in the
  // object's form, records already named by id) against the object, before
  // anything is set; false, with the filer's error set, refuses the section.
  bool (*accepts)(const AcDbObject*, const DxfItem& value, AcDbDxfFiler*) = nullptr;
  std::shared_ptr<const FieldHook> hook;  // kHook

  // ---- building a table ----
  FieldDef& optional() {
    flags |= kFieldOptional;
    return *this;
  }
  FieldDef& with(unsigned more) {
    flags |= more;
    return *this;
  }
  FieldDef& orDefault(double v);
  FieldDef& orDefault(int v);
  FieldDef& orDefault(const AcGeVector3d& v);
  FieldDef& orDefault(const wchar_t* name);
  FieldDef& range(std::int64_t low, std::int64_t high, const wchar_t* message = nullptr) {
    lo = low;
    hi = high;
    rangeMessage = message;
    return *this;
  }
  FieldDef& symbol(AcDb::SymbolTableKind kind, const wchar_t* what, const wchar_t* fallbackName = L"") {
    table = kind;
    noun = what;
    fallback = fallbackName;
    return *this;
  }
  FieldDef& defaultWhen(bool (*test)(const AcDbObject*)) {
    isDefault = test;
    return *this;
  }
  FieldDef& whenAbsent(void (*reset)(AcDbObject*)) {
    absent = reset;
    return *this;
  }
  FieldDef& checkedBy(bool (*rule)(const AcDbObject*, const DxfItem&, AcDbDxfFiler*)) {
    accepts = rule;
    return *this;
  }
  // kOcsPoint: the member N holds the normal of the coordinate system.
  template <auto N>
  FieldDef& ocsOf() {
    using C = typename fields_detail::Member<N>::Class;
    normalOf = [](const AcDbObject* o) -> AcGeVector3d { return static_cast<const C*>(o)->*N; };
    return *this;
  }
};

// Reads one structure's groups while a section is read. check() looks at
// what was read before anything of the section is set (answering false,
// with the filer's error set, refuses the whole section and changes
// nothing); finish() then sets it.
class HookReader {
 public:
  virtual ~HookReader() = default;
  virtual ItemUse take(const DxfItem& item, const AcDbDxfFiler* filer) = 0;
  virtual bool check(const AcDbObject* obj, AcDbDxfFiler* filer) { return true; }
  virtual bool finish(AcDbObject* obj, AcDbDxfFiler* filer) = 0;
};

class FieldHook {
 public:
  virtual ~FieldHook() = default;
  // The codes the hook files: codes[0] leads the structure (entmod then
  // takes the whole structure from the list), the rest follow it. None for
  // a hook of the binary filer only (its reader may then be null).
  virtual std::vector<int> codes() const = 0;
  // Codes among them that the list gives for the whole structure: when the
  // list gives the lead code, the object's items of these are not carried.
  virtual std::vector<int> dependents() const { return {}; }
  // Point codes written without Z.
  virtual std::vector<int> flatCodes() const { return {}; }
  virtual void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const = 0;
  virtual std::unique_ptr<HookReader> reader(const AcDbObject* obj) const = 0;
  virtual void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const = 0;
  virtual void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const = 0;
};

// One subclass section: its marker and fields in file order.
struct SectionFields {
  const wchar_t* marker = L"";
  std::vector<FieldDef> fields;
  // A second section of a marker the class has already written (TEXT's
  // second AcDbText) that older files leave out.
  bool markerOptional = false;
  // A section whose groups records and lists may give after a later
  // subclass marker (AcDbEntity's): the hook that puts them back and
  // places its kept groups (db/dbcommongroups.h). Null for the others.
  const CommonGroups* common = nullptr;
};

// The sections one class adds to its parent's, fixed when the table is made.
class ClassFields {
 public:
  ClassFields() = default;
  // Tables are written as braced lists of sections.
  ClassFields(std::vector<SectionFields> list);  // NOLINT(google-explicit-constructor)
  ClassFields(const ClassFields& other) : ClassFields(other.sections_) {}
  ClassFields& operator=(const ClassFields& other) {
    if (this != &other) *this = ClassFields(other.sections_);
    return *this;
  }
  ClassFields(ClassFields&&) = default;  // the steps point into the sections' own storage
  ClassFields& operator=(ClassFields&&) = default;
  ~ClassFields() = default;

  const std::vector<SectionFields>& sections() const { return sections_; }

  // What the DXF filing writes, in order: each section's marker, then the
  // fields of it that files and lists get (kept codes and read-only fields
  // left out). A step holds a marker, or a field with the function that
  // writes it (its own writer, its hook, or the general way).
  struct WriteStep {
    const wchar_t* marker = nullptr;
    const FieldDef* field = nullptr;
    FieldWriter write = nullptr;
  };
  const std::vector<WriteStep>& writeSteps() const { return steps_; }

 private:
  std::vector<SectionFields> sections_;
  std::vector<WriteStep> steps_;
};

// ---- member fields written straight to the filer ----------------------------------
namespace fields_detail {
// Whether an optional field is left out: defaults are left out and the
// member holds the default (the field's own test when it has one).
template <class T>
bool leftOut(const AcDbObject* o, const FieldDef& f, const T& v, bool defaultsLeftOut) {
  if (!defaultsLeftOut || !(f.flags & kFieldOptional)) return false;
  return f.isDefault ? f.isDefault(o) : memberAtDefault(v, f.def, f.kind);
}

// A point of the object in the coordinate system of the field's normal.
AcGePoint3d ocsPointOut(const AcDbObject* o, const FieldDef& f, const AcGePoint3d& p);
// A symbol field naming the record id: left out at its default, else the
// record's name (see dbfields.cpp).
void writeSymbol(const AcDbObject* o, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut,
                 const AcDbObjectId& id);

template <auto M>
const typename Member<M>::Type& memberOf(const AcDbObject* o) {
  return static_cast<const typename Member<M>::Class*>(o)->*M;
}

// One writer per form of value. Each files exactly what the general way
// files for its field (see writerFor): the value in its code's kind, an
// angle in the filer's unit, an OCS point converted, a 2D point flat.
template <auto M>
void writeRealMember(const AcDbObject* o, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut) {
  double v = memberOf<M>(o);
  if (leftOut(o, f, v, defaultsLeftOut)) return;
  if (f.kind == FieldKind::kAngle && !(f.flags & kFieldRadians)) v = dxfAngleOut(filer, v);
  filer->putReal(f.code, v);
}

template <auto M>
void writeShortMember(const AcDbObject* o, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut) {
  const auto& v = memberOf<M>(o);
  if (leftOut(o, f, v, defaultsLeftOut)) return;
  filer->putWhole(f.code, RbKind::kShort, static_cast<std::int16_t>(static_cast<std::int64_t>(v)));
}

template <auto M>
void writeLongMember(const AcDbObject* o, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut) {
  const auto& v = memberOf<M>(o);
  if (leftOut(o, f, v, defaultsLeftOut)) return;
  filer->putWhole(f.code, RbKind::kLong, static_cast<std::int64_t>(v));
}

template <auto M>
void writeTextMember(const AcDbObject* o, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut) {
  const std::wstring& v = memberOf<M>(o);
  if (leftOut(o, f, v, defaultsLeftOut)) return;
  filer->putText(f.code, v);
}

template <auto M>
void writePointMember(const AcDbObject* o, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut) {
  using T = typename Member<M>::Type;
  const T& v = memberOf<M>(o);
  if (leftOut(o, f, v, defaultsLeftOut)) return;
  if constexpr (std::is_same_v<T, AcGePoint2d>) {
    filer->putPoint(f.code, AcGePoint3d(v.x, v.y, 0.0), true);
  } else {
    AcGePoint3d p(v.x, v.y, v.z);
    if (f.kind == FieldKind::kOcsPoint) p = ocsPointOut(o, f, p);
    filer->putPoint(f.code, p, f.kind == FieldKind::kPoint2d);
  }
}

template <auto M>
void writeIdMember(const AcDbObject* o, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut) {
  const AcDbObjectId& v = memberOf<M>(o);
  if (leftOut(o, f, v, defaultsLeftOut)) return;
  filer->putName(f.code, v);
}

template <auto M>
void writeSymbolMember(const AcDbObject* o, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut) {
  writeSymbol(o, f, filer, defaultsLeftOut, memberOf<M>(o));
}

// The writer of member M as field `kind` under `code`, where the general
// way would hand the value on as it is (its kind is the code's, once a
// whole number is cut to a short code's 16 bits); null elsewhere (a number
// the code carries as another kind, a 64-bit code, a 2D point in an OCS).
template <auto M>
FieldWriter writerFor(int code, FieldKind kind) {
  using T = typename Member<M>::Type;
  const RbKind k = rbKind(code);
  if constexpr (std::is_same_v<T, double>) {
    if (k == RbKind::kReal && (kind == FieldKind::kReal || kind == FieldKind::kAngle)) return &writeRealMember<M>;
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    if (kind == FieldKind::kInt && k == RbKind::kShort) return &writeShortMember<M>;
    if (kind == FieldKind::kInt && k == RbKind::kLong) return &writeLongMember<M>;
  } else if constexpr (std::is_same_v<T, std::wstring>) {
    if (k == RbKind::kString && kind == FieldKind::kString) return &writeTextMember<M>;
  } else if constexpr (std::is_same_v<T, AcGePoint3d> || std::is_same_v<T, AcGeVector3d>) {
    if (k == RbKind::kPoint && kind != FieldKind::kSymbol) return &writePointMember<M>;
  } else if constexpr (std::is_same_v<T, AcGePoint2d>) {
    if (k == RbKind::kPoint && kind != FieldKind::kOcsPoint) return &writePointMember<M>;
  } else {
    if (kind == FieldKind::kSymbol) return &writeSymbolMember<M>;
    if (kind == FieldKind::kId && k == RbKind::kName) return &writeIdMember<M>;
  }
  return nullptr;
}
}  // namespace fields_detail

// A field that is the member M.
template <auto M>
FieldDef field(int code, FieldKind kind, unsigned flags = 0) {
  using C = typename fields_detail::Member<M>::Class;
  FieldDef f;
  f.code = code;
  f.kind = kind;
  f.flags = flags;
  f.get = [](const AcDbObject* o, DxfItem& it) { fields_detail::toItem(static_cast<const C*>(o)->*M, it); };
  f.set = [](AcDbObject* o, const DxfItem& it) { fields_detail::fromItem(it, static_cast<C*>(o)->*M); };
  f.memberIsDefault = [](const AcDbObject* o, const FieldDef& self) {
    return fields_detail::memberAtDefault(static_cast<const C*>(o)->*M, self.def, self.kind);
  };
  f.write = fields_detail::writerFor<M>(code, kind);
  return f;
}

// A field with accessors of its own (a value derived from or kept in other
// members).
FieldDef field(int code, FieldKind kind, void (*get)(const AcDbObject*, DxfItem&),
               void (*set)(AcDbObject*, const DxfItem&), unsigned flags = 0);
// Codes of the section that the object keeps as they came.
FieldDef kept(int code);
// A code the section takes as its own without filing it (data that the
// reader or writer of drawing files handles, such as a block's name on its
// BLOCK record).
FieldDef claimed(int code);
// A structure the hook files.
FieldDef hook(std::shared_ptr<const FieldHook> h);

// ---- the filing that follows from a table ------------------------------------------
Acad::ErrorStatus dxfOutFieldsOf(const AcDbObject* obj, const ClassFields& table, AcDbDxfFiler* filer);
Acad::ErrorStatus dxfInFieldsOf(AcDbObject* obj, const ClassFields& table, AcDbDxfFiler* filer);
Acad::ErrorStatus dwgOutFieldsOf(const AcDbObject* obj, const ClassFields& table, AcDbDwgFiler* filer);
Acad::ErrorStatus dwgInFieldsOf(AcDbObject* obj, const ClassFields& table, AcDbDwgFiler* filer);

// ---- what others ask of the tables -------------------------------------------------
// Records a class's table (DV_DEFINE_FIELDS does it when the class registers).
void registerClassFields(const AcRxClass* cls, const ClassFields& (*table)());
// The sections of cls and its parents, the root's first; empty for a class
// without tables.
std::vector<const SectionFields*> sectionsOf(const AcRxClass* cls);
// Codes that the list of an object of class cls gives for a whole
// structure with `code` (entmod): an LWPOLYLINE's 10 brings 40, 41, 42, 90.
std::vector<int> dependentCodes(const AcRxClass* cls, int code);
// Whether group `code` of cls is a 2D point (its lists show X and Y only).
bool isFlatPointCode(const AcRxClass* cls, int code);
// The codes of one section (fields, kept codes, hook codes) of cls, by marker.
std::vector<int> sectionCodes(const AcRxClass* cls, const wchar_t* marker);

}  // namespace dv

// Declares a class's field table and its four filing functions.
#define DV_DECLARE_FIELDS                                                  \
  template <class>                                                         \
  friend struct dv::FieldAccess;                                           \
                                                                           \
 public:                                                                   \
  static const dv::ClassFields& fieldTable();                              \
  [[gnu::noinline]] static const dv::ClassFields& makeFieldTable();        \
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;      \
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;             \
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;      \
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

// Defines the four filing functions over the table and opens the
// definition of the table itself (a function body answering the table,
// called once).
#define DV_DEFINE_FIELDS(CLASS, PARENT)                                                              \
  Acad::ErrorStatus CLASS::dwgOutFields(AcDbDwgFiler* filer) const {                                \
    PARENT::dwgOutFields(filer);                                                                    \
    return dv::dwgOutFieldsOf(this, fieldTable(), filer);                                           \
  }                                                                                                 \
  Acad::ErrorStatus CLASS::dwgInFields(AcDbDwgFiler* filer) {                                       \
    if (Acad::ErrorStatus es = PARENT::dwgInFields(filer); es != Acad::eOk) return es;              \
    return dv::dwgInFieldsOf(this, fieldTable(), filer);                                            \
  }                                                                                                 \
  Acad::ErrorStatus CLASS::dxfOutFields(AcDbDxfFiler* filer) const {                                \
    PARENT::dxfOutFields(filer);                                                                    \
    return dv::dxfOutFieldsOf(this, fieldTable(), filer);                                           \
  }                                                                                                 \
  Acad::ErrorStatus CLASS::dxfInFields(AcDbDxfFiler* filer) {                                       \
    if (Acad::ErrorStatus es = PARENT::dxfInFields(filer); es != Acad::eOk) return es;              \
    return dv::dxfInFieldsOf(this, fieldTable(), filer);                                            \
  }                                                                                                 \
  [[maybe_unused]] static const bool dv_fields_registered_##CLASS =                                                \
      (dv::registerClassFields(CLASS::desc(), &CLASS::fieldTable), true);                          \
  /* Made once, apart: asking for the table costs a test. */                                      \
  const dv::ClassFields& CLASS::fieldTable() {                                                      \
    static const dv::ClassFields& table = makeFieldTable();                                         \
    return table;                                                                                   \
  }                                                                                                 \
  const dv::ClassFields& CLASS::makeFieldTable()
