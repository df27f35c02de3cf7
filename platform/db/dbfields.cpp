#include "db/dbfields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "base/strutil.h"
#include "db/dbcurve.h"
#include "db/dbsymtb.h"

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

namespace {

bool fileForm(const AcDbDxfFiler* filer) { return filer->filerType() == AcDb::kFileFiler; }

bool isStored(const FieldDef& f) {
  return f.kind != FieldKind::kKept && f.kind != FieldKind::kHook && !(f.flags & (kFieldWriteOnly | kFieldReadOnly));
}

// A read-only field that sets the object (claimed codes set nothing).
bool isAlias(const FieldDef& f) { return (f.flags & kFieldReadOnly) && !(f.flags & kFieldWriteOnly) && f.set; }

// A hook's codes, asked once: the tables and their hooks live as long as
// the program.
const std::vector<int>& hookCodes(const FieldHook* hook) {
  static thread_local std::unordered_map<const FieldHook*, std::vector<int>> known;
  auto it = known.find(hook);
  if (it == known.end()) it = known.emplace(hook, hook->codes()).first;
  return it->second;
}


// Whether an optional field holds its default (value: its object form).
bool atDefault(const FieldDef& f, const AcDbObject* obj, const DxfItem& value) {
  if (f.isDefault) return f.isDefault(obj);
  if (f.kind == FieldKind::kSymbol) return false;  // compared by name, see below
  const DxfItem& d = f.def;
  // An optional id without a default of its own is left out when null.
  if (f.kind == FieldKind::kId && value.kind == RbKind::kName && d.kind != RbKind::kName) return value.id.isNull();
  const auto whole = [](RbKind k) { return k == RbKind::kShort || k == RbKind::kLong || k == RbKind::kInt64; };
  if (whole(value.kind) && whole(d.kind)) return value.integer == d.integer;
  if (value.kind != d.kind) return false;
  switch (value.kind) {
    case RbKind::kReal: return value.real == d.real;
    case RbKind::kPoint: return value.point.x == d.point.x && value.point.y == d.point.y && value.point.z == d.point.z;
    case RbKind::kString: return value.text == d.text;
    case RbKind::kName: return value.id == d.id;
    default: return false;
  }
}

// What symbol fields look up, kept while nothing in the database changes:
// an entity list names the same few layers and linetypes over and over,
// and finding a record (the object under an id and its class, or a name in
// a table) costs more than filing the group. An entry holds for the
// database of its serial number at its change count (serial numbers are
// never reused, and any change of an object moves the count).
struct KeptLookup {
  std::int64_t serial = 0;
  std::uint64_t changes = 0;
  Adesk::UInt64 handle = 0;                    // the record's id (by id)
  const void* name = nullptr;                  // the name asked (by name): a table's text
  AcDb::SymbolTableKind table = AcDb::kLayerTable;
  const AcDbSymbolTableRecord* record = nullptr;
  AcDbObjectId found;
};
constexpr std::size_t kKeptLookups = 8;
struct KeptLookups {
  std::array<KeptLookup, kKeptLookups> byId{};
  std::array<KeptLookup, kKeptLookups> byName{};
  std::size_t nextById = 0;
  std::size_t nextByName = 0;
};
KeptLookups& keptLookups() {
  static thread_local KeptLookups kept;
  return kept;
}

// The symbol-table record id names (null when it names none), looked up
// in db when the id is db's.
[[gnu::noinline]] const AcDbSymbolTableRecord* symbolRecordLookedUp(const AcDbObjectId& id, const AcDbDatabase* db) {
  if (!db || id.databaseSerial() != db->serialNumber()) return AcDbSymbolTableRecord::cast(peekObject(id));
  KeptLookups& kept = keptLookups();
  const std::uint64_t changes = db->changeCount();
  const Adesk::UInt64 handle = id.handleValue();
  KeptLookup& k = kept.byId[kept.nextById++ % kKeptLookups];
  k.serial = id.databaseSerial();
  k.changes = changes;
  k.handle = handle;
  k.record = AcDbSymbolTableRecord::cast(db->objectAt(handle));
  return k.record;
}

inline const AcDbSymbolTableRecord* symbolRecord(const AcDbObjectId& id, const AcDbDatabase* db) {
  if (db && id.databaseSerial() == db->serialNumber()) {
    const std::uint64_t changes = db->changeCount();
    for (const KeptLookup& k : keptLookups().byId)
      if (k.handle == id.handleValue() && k.serial == id.databaseSerial() && k.changes == changes) return k.record;
  }
  return symbolRecordLookedUp(id, db);
}

// The live record of the table named `name` (findSymbol), for a name of a
// field table, which lives as long as the program.
AcDbObjectId symbolNamed(AcDbDatabase* db, AcDb::SymbolTableKind table, const std::wstring& name) {
  if (!db) return AcDbObjectId();
  KeptLookups& kept = keptLookups();
  const std::uint64_t changes = db->changeCount();
  for (const KeptLookup& k : kept.byName)
    if (k.name == &name && k.table == table && k.serial == db->serialNumber() && k.changes == changes) return k.found;
  const AcDbObjectId found = findSymbol(db, table, name);
  KeptLookup& k = kept.byName[kept.nextByName++ % kKeptLookups];
  k.serial = db->serialNumber();
  k.changes = db->changeCount();  // findSymbol may build the table's index: no change
  k.name = &name;
  k.table = table;
  k.found = found;
  return found;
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

// The object form of a field's value turned, in place, into the form the
// filer carries.
void outward(const FieldDef& f, const AcDbObject* obj, const AcDbDxfFiler* filer, DxfItem& v) {
  v.code = f.code;
  switch (f.kind) {
    case FieldKind::kAngle:
      if (fileForm(filer) && !(f.flags & kFieldRadians)) v.real = dxfAngleOut(filer, v.real);
      break;
    case FieldKind::kOcsPoint:
      v.point = Ocs(f.normalOf(obj)).toOcs(v.point);
      break;
    case FieldKind::kPoint2d:
      v.flat = true;
      break;
    case FieldKind::kSymbol: {
      // The name copied into the item's own room (the item may be used
      // field after field).
      const std::wstring_view name = symbolNameOut(f, obj, filer, v.id);
      v.kind = RbKind::kString;
      v.id = AcDbObjectId();
      v.text.assign(name);
      break;
    }
    default:
      break;
  }
}

// Checks one item for a field and answers it in the object's form (OCS
// points and symbol names stay as the filer gave them until the section is
// set); kBad with the filer's error set otherwise.
ItemUse inward(const FieldDef& f, const DxfItem& it, AcDbDxfFiler* filer, DxfItem& out) {
  // Emptied in place (no new item made and moved in).
  out.kind = RbKind::kNone;
  out.real = 0.0;
  out.point = AcGePoint3d();
  out.flat = false;
  out.integer = 0;
  out.text.clear();
  out.id = AcDbObjectId();
  out.binary.clear();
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
      n = n.normal();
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
struct SectionPlan;
struct ReadSection {
  const SectionFields* section = nullptr;
  const SectionPlan* plan = nullptr;
  std::vector<std::optional<DxfItem>> staged;
  std::vector<std::unique_ptr<HookReader>> hooks;
  // Ready for another section; the vectors keep their storage.
  void reset() {
    section = nullptr;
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

// What reading a section needs to know of its table, made once per section
// (the tables live as long as the program): which field takes each code
// (the first that claims it), sorted by code, and the fields each step of
// the read looks at, so that no step walks every field of the table.
struct SectionPlan {
  std::vector<std::pair<int, std::size_t>> claims;
  std::vector<std::size_t> hooks;     // structures
  std::vector<std::size_t> symbols;   // records named in the file
  std::vector<std::size_t> accepts;   // fields with a rule of their class
  std::vector<std::size_t> setOrder;  // stored normals, aliases, the other stored fields
};

const SectionPlan& sectionPlan(const SectionFields& section) {
  static thread_local std::unordered_map<const SectionFields*, SectionPlan> known;
  auto it = known.find(&section);
  if (it != known.end()) return it->second;
  SectionPlan plan;
  const std::vector<FieldDef>& fields = section.fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    std::vector<int> codes;
    if (f.kind == FieldKind::kHook) codes = hookCodes(f.hook.get());
    else if (f.kind != FieldKind::kKept) codes.push_back(f.code);
    for (int code : codes)
      if (std::none_of(plan.claims.begin(), plan.claims.end(), [&](const auto& e) { return e.first == code; }))
        plan.claims.emplace_back(code, i);
    if (f.kind == FieldKind::kHook) plan.hooks.push_back(i);
    if (f.kind == FieldKind::kSymbol) plan.symbols.push_back(i);
    if (f.accepts) plan.accepts.push_back(i);
  }
  std::sort(plan.claims.begin(), plan.claims.end());
  // Normals first: points in their coordinate system follow them. Then the
  // aliases, so that the fields they stand for win when both came.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].kind == FieldKind::kNormal && isStored(fields[i])) plan.setOrder.push_back(i);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (isAlias(fields[i])) plan.setOrder.push_back(i);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].kind != FieldKind::kNormal && isStored(fields[i])) plan.setOrder.push_back(i);
  return known.emplace(&section, std::move(plan)).first->second;
}

// Reads one section and checks every value; nothing is set yet.
bool readSection(AcDbObject* obj, const SectionFields& section, AcDbDxfFiler* filer, ReadSection& read) {
  const std::vector<FieldDef>& fields = section.fields;
  const SectionPlan& plan = sectionPlan(section);
  read.section = &section;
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
                      L"%s %s does not exist", f.noun, name.c_str());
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
  const std::vector<FieldDef>& fields = read.section->fields;
  const SectionPlan& plan = *read.plan;
  std::vector<std::optional<DxfItem>>& staged = read.staged;
  std::vector<std::unique_ptr<HookReader>>& hooks = read.hooks;
  AcDbDatabase* db = filer->database() ? filer->database() : obj->databaseOrWorking();
  for (std::size_t i : plan.setOrder) {
    const FieldDef& f = fields[i];
    if (staged[i]) {
      DxfItem& v = *staged[i];
      if (f.kind == FieldKind::kOcsPoint) v.point = Ocs(f.normalOf(obj)).toWorld(v.point);
      f.set(obj, v);
      continue;
    }
    if (!(f.flags & kFieldOptional)) continue;
    if (f.absent) {
      f.absent(obj);
      continue;
    }
    if (f.kind == FieldKind::kSymbol) {
      const AcDbObjectId id = findSymbol(db, f.table, f.def.text);
      if (!id.isNull()) f.set(obj, DxfItem::ofId(f.code, id));
      continue;
    }
    f.set(obj, f.def);
  }
  for (std::size_t i : plan.hooks)
    if (hooks[i] && !hooks[i]->finish(obj, filer)) {
      if (filer->filerStatus() == Acad::eOk) filer->setError(Acad::eBadDxfSequence, L"group %d: the value does not fit the code", fields[i].code);
      return false;
    }
  return true;
}

std::map<const AcRxClass*, const ClassFields& (*)()>& registry() {
  static std::map<const AcRxClass*, const ClassFields& (*)()> tables;
  return tables;
}

}  // namespace

// ---- member fields written straight ---------------------------------------------------
namespace fields_detail {
AcGePoint3d ocsPointOut(const AcDbObject* o, const FieldDef& f, const AcGePoint3d& p) {
  return Ocs(f.normalOf(o)).toOcs(p);
}

namespace {
void putSymbolName(const FieldDef& f, AcDbDxfFiler* filer, std::wstring_view name) {
  if (rbKind(f.code) == RbKind::kString) filer->putText(f.code, name);
  else filer->writeItem(f.code, name);
}

// An optional symbol field where defaults are left out.
[[gnu::noinline]] void writeOptionalSymbol(const AcDbObject* o, const FieldDef& f, AcDbDxfFiler* filer,
                                           const AcDbObjectId& id) {
  if (f.isDefault) {
    if (!f.isDefault(o)) putSymbolName(f, filer, symbolNameOut(f, o, filer, id));
    return;
  }
  // Left out when the record has the default's name (a linetype
  // "ByLayer"): first by id, when it is the record found under that name.
  if (!id.isNull()) {
    AcDbDatabase* db = filer->database() ? filer->database() : o->database();
    if (id == symbolNamed(db, f.table, f.def.text)) return;
  }
  const std::wstring_view name = symbolNameOut(f, o, filer, id);
  if (!equalsNoCase(name, f.def.text)) putSymbolName(f, filer, name);
}
}  // namespace

void writeSymbol(const AcDbObject* o, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut,
                 const AcDbObjectId& id) {
  // The record's name is looked at where it is: a sink is handed it
  // without a copy.
  if (defaultsLeftOut && (f.flags & kFieldOptional)) writeOptionalSymbol(o, f, filer, id);
  else putSymbolName(f, filer, symbolNameOut(f, o, filer, id));
}
}  // namespace fields_detail

// ---- filing -------------------------------------------------------------------------------
namespace {
// A field without a writer of its own: its value taken into an item,
// checked against the default and brought into the filer's form.
void writeThroughItem(const AcDbObject* obj, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut,
                      DxfItem& v, bool lent) {
  const bool optional = (f.flags & kFieldOptional) && defaultsLeftOut;
  v.kind = RbKind::kNone;
  v.flat = false;
  f.get(obj, v);
  if (optional && atDefault(f, obj, v)) return;
  if (f.kind == FieldKind::kSymbol && v.kind == RbKind::kName) {
    fields_detail::writeSymbol(obj, f, filer, defaultsLeftOut, v.id);
    return;
  }
  outward(f, obj, filer, v);
  if (optional && f.kind == FieldKind::kSymbol && !f.isDefault && equalsNoCase(v.text, f.def.text)) return;
  if (lent) filer->writeLentItem(v);
  else filer->writeItem(std::move(v));
}

// The general way with the thread's item lent to a sink, which keeps its
// text's room from object to object (a hook that files another object
// runs between fields, when the item holds nothing), or with an item of
// its own that a list takes over.
[[gnu::noinline]] void writeThroughLentItem(const AcDbObject* obj, const FieldDef& f, AcDbDxfFiler* filer,
                                            bool defaultsLeftOut) {
  thread_local DxfItem lentItem;
  writeThroughItem(obj, f, filer, defaultsLeftOut, lentItem, true);
}
[[gnu::noinline]] void writeThroughOwnItem(const AcDbObject* obj, const FieldDef& f, AcDbDxfFiler* filer,
                                           bool defaultsLeftOut) {
  DxfItem own;
  writeThroughItem(obj, f, filer, defaultsLeftOut, own, false);
}

// The general way, with the item the filer's form calls for.
void writeThroughAnItem(const AcDbObject* obj, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut) {
  if (filer->hasSink()) writeThroughLentItem(obj, f, filer, defaultsLeftOut);
  else writeThroughOwnItem(obj, f, filer, defaultsLeftOut);
}

// A field without a writer of its own: a member at its default is left out
// before its value is taken.
[[gnu::noinline]] void writeOtherField(const AcDbObject* obj, const FieldDef& f, AcDbDxfFiler* filer,
                                       bool defaultsLeftOut) {
  if ((f.flags & kFieldOptional) && defaultsLeftOut && f.memberIsDefault && f.memberIsDefault(obj, f)) return;
  writeThroughAnItem(obj, f, filer, defaultsLeftOut);
}

// A structure: its hook files it.
void writeHookField(const AcDbObject* obj, const FieldDef& f, AcDbDxfFiler* filer, bool) { f.hook->dxfOut(obj, filer); }

// An optional field with a test of its default of its own (defaultWhen)
// and no writer: the test comes first.
void writeTestedField(const AcDbObject* obj, const FieldDef& f, AcDbDxfFiler* filer, bool defaultsLeftOut) {
  if (defaultsLeftOut && f.isDefault(obj)) return;
  writeThroughAnItem(obj, f, filer, defaultsLeftOut);
}

bool isWritten(const FieldDef& f) { return f.kind != FieldKind::kKept && !(f.flags & kFieldReadOnly); }

// How a step writes field f (see ClassFields::WriteStep).
FieldWriter writerOf(const FieldDef& f) {
  if (f.write) return f.write;
  if (f.kind == FieldKind::kHook) return &writeHookField;
  if ((f.flags & kFieldOptional) && f.isDefault) return &writeTestedField;
  return &writeOtherField;
}
}  // namespace

ClassFields::ClassFields(std::vector<SectionFields> list) : sections_(std::move(list)) {
  for (const SectionFields& section : sections_) {
    steps_.push_back({section.marker, nullptr, nullptr});
    for (const FieldDef& f : section.fields)
      if (isWritten(f)) steps_.push_back({nullptr, &f, writerOf(f)});
  }
}

Acad::ErrorStatus dxfOutFieldsOf(const AcDbObject* obj, const ClassFields& table, AcDbDxfFiler* filer) {
  const bool defaultsLeftOut = !filer->includesDefaultValues();
  for (const ClassFields::WriteStep& step : table.writeSteps()) {
    if (step.write) step.write(obj, *step.field, filer, defaultsLeftOut);
    else filer->writeMarker(step.marker);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus dxfInFieldsOf(AcDbObject* obj, const ClassFields& table, AcDbDxfFiler* filer) {
  // Every section of the class is read and checked before any is set, so
  // that a value refused in a later section (TEXT's second AcDbText) leaves
  // the object as it was.
  ReadLevel read;
  for (const SectionFields& section : table.sections()) {
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (section.markerOptional && filer->filerType() != AcDb::kBagFiler) {
      if (!filer->atSubclassData(section.marker)) continue;
    } else if (expectSubclass(filer, section.marker) != Acad::eOk) {
      return filer->filerStatus();
    }
    if (!readSection(obj, section, filer, read.next())) return filer->filerStatus();
  }
  for (std::size_t i = 0; i < read.size(); ++i)
    if (!setSection(obj, read[i], filer)) break;
  return filer->filerStatus();
}

Acad::ErrorStatus dwgOutFieldsOf(const AcDbObject* obj, const ClassFields& table, AcDbDwgFiler* filer) {
  for (const SectionFields& section : table.sections())
    for (const FieldDef& f : section.fields) {
      if (f.kind == FieldKind::kHook) {
        f.hook->dwgOut(obj, filer);
      } else if (isStored(f)) {
        DxfItem v;
        f.get(obj, v);
        v.code = f.code;
        writeDxfItem(filer, v);
      }
    }
  return filer->filerStatus();
}

Acad::ErrorStatus dwgInFieldsOf(AcDbObject* obj, const ClassFields& table, AcDbDwgFiler* filer) {
  for (const SectionFields& section : table.sections())
    for (const FieldDef& f : section.fields) {
      if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
      if (f.kind == FieldKind::kHook) {
        f.hook->dwgIn(obj, filer);
      } else if (isStored(f)) {
        DxfItem v;
        readDxfItem(filer, v);
        if (filer->filerStatus() != Acad::eOk) break;
        if (v.code != f.code) {
          filer->setFilerStatus(Acad::eFilerError);
          break;
        }
        f.set(obj, v);
      }
    }
  return filer->filerStatus();
}

// ---- questions ------------------------------------------------------------------------------
void registerClassFields(const AcRxClass* cls, const ClassFields& (*table)()) { registry()[cls] = table; }

namespace {
// Calls fn with each section of cls and its parents, the root's first;
// fn answers true to stop. Walks the chain without collecting it: entmod
// asks this for every code of every list it is given.
template <class Fn>
bool visitSections(const AcRxClass* cls, Fn&& fn) {
  if (!cls) return false;
  if (visitSections(cls->myParent(), fn)) return true;
  auto t = registry().find(cls);
  if (t == registry().end()) return false;
  for (const SectionFields& s : t->second().sections())
    if (fn(s)) return true;
  return false;
}
}  // namespace

std::vector<const SectionFields*> sectionsOf(const AcRxClass* cls) {
  std::vector<const SectionFields*> out;
  visitSections(cls, [&](const SectionFields& s) {
    out.push_back(&s);
    return false;
  });
  return out;
}

std::vector<int> dependentCodes(const AcRxClass* cls, int code) {
  // The structures of each class asked (its hooks' lead codes and their
  // dependents), gathered once: entmod asks for every code of its list, and
  // the tables live as long as the program.
  using Leads = std::vector<std::pair<int, std::vector<int>>>;
  static thread_local std::unordered_map<const AcRxClass*, Leads> known;
  auto it = known.find(cls);
  if (it == known.end()) {
    Leads leads;
    visitSections(cls, [&](const SectionFields& s) {
      for (const FieldDef& f : s.fields)
        if (f.kind == FieldKind::kHook) {
          const std::vector<int>& codes = hookCodes(f.hook.get());
          if (!codes.empty()) leads.emplace_back(codes.front(), f.hook->dependents());
        }
      return false;
    });
    it = known.emplace(cls, std::move(leads)).first;
  }
  // The first hook that leads with the code, as the sections list them.
  for (const auto& [lead, dependents] : it->second)
    if (lead == code) return dependents;
  return {};
}

bool isFlatPointCode(const AcRxClass* cls, int code) {
  return visitSections(cls, [&](const SectionFields& s) {
    for (const FieldDef& f : s.fields) {
      if (f.kind == FieldKind::kPoint2d && f.code == code) return true;
      if (f.kind == FieldKind::kHook) {
        const std::vector<int> flat = f.hook->flatCodes();
        if (std::find(flat.begin(), flat.end(), code) != flat.end()) return true;
      }
    }
    return false;
  });
}

bool writeFieldByCode(const AcDbObject* obj, int code, AcDbDxfFiler* filer) {
  // The field each class and code asked names, looked up once: a selection
  // asks it of every entity it tests.
  static thread_local std::unordered_map<const AcRxClass*, std::vector<std::pair<int, const FieldDef*>>> known;
  std::vector<std::pair<int, const FieldDef*>>& fields = known[obj->isA()];
  auto it = std::find_if(fields.begin(), fields.end(), [code](const auto& f) { return f.first == code; });
  if (it == fields.end()) {
    const FieldDef* found = nullptr;
    int uses = 0;
    // A class that files its own section by hand may file any code there.
    if (registry().count(obj->isA()) == 0) uses = 2;
    visitSections(obj->isA(), [&](const SectionFields& s) {
      for (const FieldDef& f : s.fields) {
        if (f.kind == FieldKind::kHook) {
          const std::vector<int> h = f.hook->codes();
          uses += static_cast<int>(std::count(h.begin(), h.end(), code));
        } else if (f.code == code) {
          ++uses;
          found = &f;
        }
      }
      return false;
    });
    if (uses != 1 || !found || !isWritten(*found)) found = nullptr;
    it = fields.emplace(fields.end(), code, found);
  }
  if (!it->second) return false;
  writerOf(*it->second)(obj, *it->second, filer, !filer->includesDefaultValues());
  return true;
}

std::vector<int> sectionCodes(const AcRxClass* cls, const wchar_t* marker) {
  std::vector<int> codes;
  for (const SectionFields* s : sectionsOf(cls)) {
    if (!equalsNoCase(s->marker, marker)) continue;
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
