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
//   a field's kind goes with the kind of value its code carries (a real
//   or an angle under a real code, a whole number under a whole one, ...);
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
// - a symbol that is always written may still mean a record when a drawing
//   file leaves it out (its fallback name), while a list that leaves it out
//   leaves it to the class (a text's style: STANDARD in a file, the current
//   style for entmake);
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
// A table is compiled once, when it is made, into the class's filing plan
// (FilingPlan): the steps its DXF filing writes in order (markers, interned;
// fields, each with the form of its value and where its member lies in the
// object), what reading each section needs (which field takes each code,
// the order values are set in) and what the binary filing stores. The plan
// is the only thing that files: one loop writes, one reads, and a member's
// value and an accessor's go through the same steps (the default left out,
// an angle in degrees for files, an OCS point converted, a record named).
// From it follow the DXF filing (markers, order, defaults,
// includesDefaultValues(), conversions, validation, the kept groups), the
// binary filing (every stored field by value, in table order), entmod's
// structures (structuresOf) and the LISP form of 2D points
// (isFlatPointCode). A class's sections are read as a whole: every value in
// them is checked before any is set, so a refused value changes none of them.
//
// A class of the platform declares its table with DV_DECLARE_FIELDS in its
// body and defines it with DV_DEFINE_FIELDS(CLASS, PARENT) { return
// dv::ClassFields{...}; } in its source; DV_DECLARE_FIELDS declares the four
// filing functions and DV_DEFINE_FIELDS defines them (parent first, then the
// plan). A module's own class keeps implementing the four functions by hand.

#include <bit>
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
constexpr unsigned kFieldFileDefault = 0x400; // a symbol a drawing file leaves out is its fallback
                                              // record (a list leaves it to the class)

// The type of the member a field is, as the plan reads and sets it (an
// enumeration as its underlying integer, an id of any of the id classes as
// an AcDbObjectId).
enum class MemberType : std::uint8_t {
  kNone,  // a field with accessors of its own
  kDouble,
  kBool,
  kInt8,
  kUInt8,
  kInt16,
  kUInt16,
  kInt32,
  kUInt32,
  kInt64,
  kUInt64,
  kText,     // std::wstring
  kPoint,    // AcGePoint3d
  kPoint2d,  // AcGePoint2d
  kVector,   // AcGeVector3d
  kId,       // AcDbObjectId
};

namespace fields_detail {
template <auto M>
struct Member;
template <class C, class T, T C::*M>
struct Member<M> {
  using Class = C;
  using Type = T;
};

template <class T>
constexpr MemberType memberTypeOf() {
  if constexpr (std::is_enum_v<T>) {
    return memberTypeOf<std::underlying_type_t<T>>();
  } else if constexpr (std::is_same_v<T, double>) {
    return MemberType::kDouble;
  } else if constexpr (std::is_same_v<T, bool>) {
    return MemberType::kBool;
  } else if constexpr (std::is_integral_v<T>) {
    constexpr bool s = std::is_signed_v<T>;
    if constexpr (sizeof(T) == 1) return s ? MemberType::kInt8 : MemberType::kUInt8;
    else if constexpr (sizeof(T) == 2) return s ? MemberType::kInt16 : MemberType::kUInt16;
    else if constexpr (sizeof(T) == 4) return s ? MemberType::kInt32 : MemberType::kUInt32;
    else return s ? MemberType::kInt64 : MemberType::kUInt64;
  } else if constexpr (std::is_same_v<T, std::wstring>) {
    return MemberType::kText;
  } else if constexpr (std::is_same_v<T, AcGePoint3d>) {
    return MemberType::kPoint;
  } else if constexpr (std::is_same_v<T, AcGePoint2d>) {
    return MemberType::kPoint2d;
  } else if constexpr (std::is_same_v<T, AcGeVector3d>) {
    return MemberType::kVector;
  } else {
    static_assert(std::is_base_of_v<AcDbObjectId, T> && sizeof(T) == sizeof(AcDbObjectId),
                  "no field form for this member type");
    return MemberType::kId;
  }
}

// Where member M lies in an object of its class, counted from the object's
// AcDbObject part: a pointer to a data member of AcDbObject is that offset
// (the Itanium C++ ABI of g++ and clang).
template <auto M>
std::uint32_t memberOffset() {
  using C = typename Member<M>::Class;
  using T = typename Member<M>::Type;
  static_assert(std::is_base_of_v<AcDbObject, C>, "a field is a member of a database class");
  const T AcDbObject::*inObject = static_cast<T AcDbObject::*>(M);
  static_assert(sizeof(inObject) == sizeof(std::ptrdiff_t));
  return static_cast<std::uint32_t>(std::bit_cast<std::ptrdiff_t>(inObject));
}
}  // namespace fields_detail

class FieldHook;
class CommonGroups;

// Helpers that build parts of tables for several classes (a section two
// classes share) specialise this template: every class with a table grants
// it access to its members.
template <class Tag>
struct FieldAccess;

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
  // A member field: the member's type and where it lies (see
  // fields_detail::memberOffset).
  MemberType member = MemberType::kNone;
  std::uint32_t offset = 0;
  // kOcsPoint: where the member that holds the normal of the coordinate
  // system lies (an AcGeVector3d).
  std::uint32_t normalOffset = 0;
  bool hasNormal = false;
  // A field with accessors of its own: its value as an item, and setting it.
  void (*get)(const AcDbObject*, DxfItem&) = nullptr;
  void (*set)(AcDbObject*, const DxfItem&) = nullptr;
  // Optional fields: whether the value is the default (else `def` decides),
  // and what leaving the field out does (else the default is set).
  bool (*isDefault)(const AcDbObject*) = nullptr;
  void (*absent)(AcDbObject*) = nullptr;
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
    static_assert(std::is_same_v<typename fields_detail::Member<N>::Type, AcGeVector3d>, "a normal is a vector");
    normalOffset = fields_detail::memberOffset<N>();
    hasNormal = true;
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
  // Whether every real and point that dxfOut files for obj is finite, told
  // from the object itself: true only when it is sure; false when one is
  // not finite or the hook cannot tell (the object is then filed to find
  // out, see tableValuesFinite).
  virtual bool valuesFinite(const AcDbObject* obj) const { return false; }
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

// The form a value takes in the filing: what a step of the plan files.
enum class FilingForm : std::uint8_t {
  kMarker,     // a subclass marker
  kHook,       // a structure, filed by its hook
  kReal,       // a real
  kAngle,      // an angle: degrees in drawing files unless the field files radians
  kWhole,      // a whole number, as its code's kind carries it
  kText,       // a string
  kPoint,      // a point or vector (a 2D member's is flat)
  kFlatPoint,  // a 2D point: no Z
  kOcsPoint,   // a point in the coordinate system of the class's normal
  kName,       // an object id
  kSymbol,     // the name of the record an id names
};

// What a step of the DXF filing does: a marker, a hook, a field with
// accessors, or a member field, which reads its member where it lies: a
// double (a real or an angle), a whole number (of any integer type), a
// string, a point, vector or 2D point (filed as a point, flat or not), a
// point in an OCS, an id, or the id of a record named by its name.
enum class StepOp : std::uint8_t {
  kMarker,
  kHook,
  kAccessor,
  kReal,
  kWhole,
  kText,
  kPoint,
  kVector,
  kPoint2d,
  kOcsPoint,
  kName,
  kSymbol,
};

// How the plan finds an optional field's value to be its default (see
// dbfields.cpp): never (a field that is always written), by the class's
// own test, or by comparing the value of a kind with the field's default.
enum class DefaultTest : std::uint8_t { kNever, kClass, kReal, kWhole, kPoint, kText, kId, kNullId };

// A class's table compiled (see above): made once with the table, never
// changed. Fields point into the table's sections.
class FilingPlan {
 public:
  FilingPlan() = default;
  explicit FilingPlan(const std::vector<SectionFields>& sections);

  // One step of the DXF filing, in the order files and lists carry them.
  struct Step {
    StepOp op = StepOp::kMarker;
    FilingForm form = FilingForm::kMarker;
    MemberType member = MemberType::kNone;  // kNone: the field's accessors
    RbKind whole = RbKind::kNone;           // kWhole: the kind the code carries
    bool optional = false;                  // left out at its default where defaults are
    DefaultTest test = DefaultTest::kNever; // how a member's value is found to be the default
    bool inDegrees = false;                 // kAngle: degrees in drawing files
    bool flat = false;                      // a point filed without Z
    int code = 0;
    std::uint32_t offset = 0;               // the member's place
    std::uint32_t defaultSlot = 0;          // kSymbol: the databases' look-up of its default's record
    const FieldDef* field = nullptr;        // the rest (default, rules, hook, accessors)
    SubclassMarker marker;                  // kMarker
  };
  // What reading one section needs: which field takes each code (the
  // first that claims it), sorted by code, and the fields each stage of
  // the read looks at, so that no stage walks every field.
  struct SectionRead {
    const SectionFields* section = nullptr;
    std::vector<std::pair<int, std::size_t>> claims;
    std::vector<std::size_t> hooks;     // structures
    std::vector<std::size_t> symbols;   // records named in the file
    std::vector<std::size_t> accepts;   // fields with a rule of their class
    std::vector<std::size_t> setOrder;  // stored normals, aliases, the other stored fields
  };

  Acad::ErrorStatus dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const;
  Acad::ErrorStatus dxfIn(AcDbObject* obj, AcDbDxfFiler* filer) const;
  Acad::ErrorStatus dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const;
  Acad::ErrorStatus dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const;
  const std::vector<Step>& steps() const { return steps_; }
  const std::vector<SectionRead>& reads() const { return reads_; }
  // The structures the hooks lead (lead code, its dependents), in table order.
  const std::vector<std::pair<int, std::vector<int>>>& leads() const { return leads_; }
  // Point codes the class files as 2D points.
  const std::vector<int>& flatCodes() const { return flat_; }

 private:
  std::vector<Step> steps_;
  std::vector<SectionRead> reads_;
  std::vector<const FieldDef*> stored_;  // the binary filing: hooks and stored fields, in table order
  std::vector<std::pair<int, std::vector<int>>> leads_;
  std::vector<int> flat_;
};

// The sections one class adds to its parent's, fixed when the table is
// made, and their plan.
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
  ClassFields(ClassFields&&) = default;  // the plan points into the sections' own storage
  ClassFields& operator=(ClassFields&&) = default;
  ~ClassFields() = default;

  const std::vector<SectionFields>& sections() const { return sections_; }
  const FilingPlan& plan() const { return plan_; }

 private:
  std::vector<SectionFields> sections_;
  FilingPlan plan_;
};

// A field that is the member M.
template <auto M>
FieldDef field(int code, FieldKind kind, unsigned flags = 0) {
  FieldDef f;
  f.code = code;
  f.kind = kind;
  f.flags = flags;
  f.member = fields_detail::memberTypeOf<typename fields_detail::Member<M>::Type>();
  f.offset = fields_detail::memberOffset<M>();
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

// ---- what others ask of the tables -------------------------------------------------
// Records a class's table (DV_DEFINE_FIELDS does it when the class registers).
void registerClassFields(const AcRxClass* cls, const ClassFields& (*table)());
// The sections of cls and its parents, the root's first; empty for a class
// without tables.
std::vector<const SectionFields*> sectionsOf(const AcRxClass* cls);
// The structures of an object of class cls as entmod takes them from a
// list: each hook's lead code with the codes the list then gives for the
// whole structure (an LWPOLYLINE's 10 brings 40, 41, 42, 90), the root
// class's first. A code that leads two counts as the first's.
std::vector<std::pair<int, std::vector<int>>> structuresOf(const AcRxClass* cls);
// Whether group `code` of cls is a 2D point (its lists show X and Y only).
bool isFlatPointCode(const AcRxClass* cls, int code);
// The codes of one section (fields, kept codes, hook codes) of cls, by marker.
std::vector<int> sectionCodes(const AcRxClass* cls, const wchar_t* marker);
// Files group `code` of obj into filer as the object's whole filing files
// it (its field's writer), and nothing else; false, nothing filed, unless
// obj's own class files by its table and exactly one field of the tables
// of the class and its parents has the code (no hook, kept or claimed code
// shares it).
bool writeFieldByCode(const AcDbObject* obj, int code, AcDbDxfFiler* filer);
// Whether every real and point the tables of obj's class and its parents
// file for it is finite, read from its fields without filing it: true only
// when that is sure. False when obj's own class does not file by its table,
// a hook cannot tell, or a value is not finite (one its filing may yet leave
// out): the caller then files the object to judge it.
bool tableValuesFinite(const AcDbObject* obj);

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

// Defines the four filing functions over the table's plan and opens the
// definition of the table itself (a function body answering the table,
// called once).
#define DV_DEFINE_FIELDS(CLASS, PARENT)                                                              \
  Acad::ErrorStatus CLASS::dwgOutFields(AcDbDwgFiler* filer) const {                                \
    PARENT::dwgOutFields(filer);                                                                    \
    return fieldTable().plan().dwgOut(this, filer);                                                 \
  }                                                                                                 \
  Acad::ErrorStatus CLASS::dwgInFields(AcDbDwgFiler* filer) {                                       \
    if (Acad::ErrorStatus es = PARENT::dwgInFields(filer); es != Acad::eOk) return es;              \
    return fieldTable().plan().dwgIn(this, filer);                                                  \
  }                                                                                                 \
  Acad::ErrorStatus CLASS::dxfOutFields(AcDbDxfFiler* filer) const {                                \
    PARENT::dxfOutFields(filer);                                                                    \
    return fieldTable().plan().dxfOut(this, filer);                                                 \
  }                                                                                                 \
  Acad::ErrorStatus CLASS::dxfInFields(AcDbDxfFiler* filer) {                                       \
    if (Acad::ErrorStatus es = PARENT::dxfInFields(filer); es != Acad::eOk) return es;              \
    return fieldTable().plan().dxfIn(this, filer);                                                  \
  }                                                                                                 \
  [[maybe_unused]] static const bool dv_fields_registered_##CLASS =                                                \
      (dv::registerClassFields(CLASS::desc(), &CLASS::fieldTable), true);                          \
  /* Made once, apart: asking for the table costs a test. */                                      \
  const dv::ClassFields& CLASS::fieldTable() {                                                      \
    static const dv::ClassFields& table = makeFieldTable();                                         \
    return table;                                                                                   \
  }                                                                                                 \
  const dv::ClassFields& CLASS::makeFieldTable()
