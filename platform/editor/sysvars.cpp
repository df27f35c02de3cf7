/*
 * Keeps one process-wide map from upper-cased variable name to an entry holding the definition
 * and, for a variable the editor stores itself, its current value. The map is built on first use
 * from the built-in table, and registerSysVar adds or replaces entries later. Reads go through
 * findEntry and currentValue, which prefer a bound read function over the stored value. Writes go
 * through convert, then inRange, then the optional validate, and then either the bound write
 * function or the stored value, so a refused value leaves the variable unchanged. acedGetVar and
 * acedSetVar translate between these values and result buffers.
 */
#include "editor/sysvars.h"

#include <cmath>
#include <map>

#include "ads/rbutil.h"
#include "base/strutil.h"

namespace dv {

namespace detail {
// Called once, by registry(), when the map is first built.
std::vector<SysVarDef> builtinSysVars();  // sysvartable.cpp
}

SysVarValue SysVarValue::shortValue(int v) {
  SysVarValue r;
  r.type = RTSHORT;
  r.integer = v;
  return r;
}
SysVarValue SysVarValue::longValue(std::int32_t v) {
  SysVarValue r;
  r.type = RTLONG;
  r.integer = v;
  return r;
}
SysVarValue SysVarValue::realValue(double v) {
  SysVarValue r;
  r.type = RTREAL;
  r.real = v;
  return r;
}
SysVarValue SysVarValue::stringValue(std::wstring v) {
  SysVarValue r;
  r.type = RTSTR;
  r.text = std::move(v);
  return r;
}
// A 2D point (RTPOINT) has its z forced to 0, so (1,2,3) becomes (1,2,0); RT3DPOINT keeps p as
// given.
SysVarValue SysVarValue::pointValue(const AcGePoint3d& p, int type) {
  SysVarValue r;
  r.type = type;
  r.point = p;
  if (type == RTPOINT) r.point.z = 0.0;
  return r;
}
// Compares only the member the type uses, so two RTREAL values that differ in the unused integer
// field are still equal; any other type, such as RTNONE, is equal whenever the types match.
bool SysVarValue::operator==(const SysVarValue& o) const {
  if (type != o.type) return false;
  switch (type) {
    case RTSHORT:
    case RTLONG:
      return integer == o.integer;
    case RTREAL:
      return real == o.real;
    case RTSTR:
      return text == o.text;
    case RTPOINT:
    case RT3DPOINT:
      return point.x == o.point.x && point.y == o.point.y && point.z == o.point.z;
    default:
      return true;
  }
}

namespace {

// value is ignored while def.read is set; currentValue and store choose between them.
struct Entry {
  SysVarDef def;
  SysVarValue value;  // used when def.read is empty
};

// initialFn wins over initial and runs each time a default is needed: when the registry is built,
// in registerSysVar and in resetSysVars.
SysVarValue initialOf(const SysVarDef& def) { return def.initialFn ? def.initialFn() : def.initial; }

std::map<std::wstring, Entry>& registry() {
  // A function-local static, built on the first call. Names are upper-cased here so that lookups,
  // which upper-case the query, find them; a name repeated in the table keeps its later
  // definition.
  static std::map<std::wstring, Entry> vars = [] {
    std::map<std::wstring, Entry> m;
    for (SysVarDef& def : detail::builtinSysVars()) {
      std::wstring key = toUpper(def.name);
      def.name = key;
      SysVarValue v = initialOf(def);
      m[key] = Entry{std::move(def), std::move(v)};
    }
    return m;
  }();
  return vars;
}

Entry* findEntry(std::wstring_view name) {
  auto& vars = registry();
  // Upper-casing the query makes "cmdecho" find CMDECHO. The returned pointer stays valid while
  // the entry exists, because std::map does not move its nodes.
  auto it = vars.find(toUpper(name));
  return it == vars.end() ? nullptr : &it->second;
}

SysVarValue currentValue(const Entry& e) { return e.def.read ? e.def.read() : e.value; }

bool isInteger(int t) { return t == RTSHORT || t == RTLONG; }
bool isPointType(int t) { return t == RTPOINT || t == RT3DPOINT; }

// The value in the variable's own type, or nothing when the type does not fit.
std::optional<SysVarValue> convert(int varType, const SysVarValue& in) {
  // A value of the same type passes unchanged. Otherwise only these conversions are made: short or
  // long to real (5 becomes 5.0), short and long into each other, and 2D and 3D points into each
  // other. A real never becomes an integer and a string never converts.
  if (in.type == varType) return in;
  switch (varType) {
    case RTREAL:
      if (isInteger(in.type)) return SysVarValue::realValue(in.integer);
      return std::nullopt;
    case RTSHORT:
      // The integer is carried over as is; inRange then rejects a long outside -32768..32767 for a
      // short variable.
      if (in.type == RTLONG) return SysVarValue::shortValue(in.integer);
      return std::nullopt;
    case RTLONG:
      if (in.type == RTSHORT) return SysVarValue::longValue(in.integer);
      return std::nullopt;
    case RTPOINT:
    case RT3DPOINT:
      if (isPointType(in.type)) return SysVarValue::pointValue(in.point, varType);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// For a short, the 16-bit check comes before min and max: with a range of 0..1, 40000 fails the
// 16-bit check and 2 fails max. Integers are compared as doubles against the inclusive limits.
// Points need only finite coordinates, and strings and other types always pass.
bool inRange(const SysVarDef& def, const SysVarValue& v) {
  double number = 0.0;
  if (def.type == RTSHORT) {
    if (v.integer < -32768 || v.integer > 32767) return false;
    number = v.integer;
  } else if (def.type == RTLONG) {
    number = v.integer;
  } else if (def.type == RTREAL) {
    number = v.real;
    if (!std::isfinite(number)) return false;  // no variable holds one
  } else if (isPointType(def.type)) {
    return std::isfinite(v.point.x) && std::isfinite(v.point.y) && std::isfinite(v.point.z);
  } else {
    return true;
  }
  if (def.min && number < *def.min) return false;
  if (def.max && number > *def.max) return false;
  return true;
}

bool store(Entry& e, const SysVarValue& given) {
  auto v = convert(e.def.type, given);
  if (!v || !inRange(e.def, *v)) return false;
  if (e.def.validate && !e.def.validate(*v)) return false;
  // A bound variable that has a read but no write refuses every value, and e.value is never
  // touched for it.
  if (e.def.read) return e.def.write ? e.def.write(*v) : false;
  e.value = std::move(*v);
  return true;
}

// The first item of a result buffer as a value, or nothing for a type that no
// variable holds.
std::optional<SysVarValue> fromResbuf(const resbuf* rb) {
  // RTANG and RTORINT arrive as reals, so either can set a real variable. A null string is refused
  // rather than copied.
  switch (rb->restype) {
    case RTSHORT:
      return SysVarValue::shortValue(rb->resval.rint);
    case RTLONG:
      return SysVarValue::longValue(rb->resval.rlong);
    case RTREAL:
    case RTANG:
    case RTORINT:
      return SysVarValue::realValue(rb->resval.rreal);
    case RTSTR:
      if (!rb->resval.rstring) return std::nullopt;
      return SysVarValue::stringValue(rb->resval.rstring);
    case RTPOINT:
    case RT3DPOINT:
      return SysVarValue::pointValue(AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]),
                                     rb->restype);
    default:
      return std::nullopt;
  }
}

}  // namespace

// Replacing an entry drops any read and write that bindSysVar set on it, and the value restarts
// from the default.
void registerSysVar(SysVarDef def) {
  std::wstring key = toUpper(def.name);
  def.name = key;
  SysVarValue v = initialOf(def);
  registry()[key] = Entry{std::move(def), std::move(v)};
}

bool bindSysVar(std::wstring_view name, std::function<SysVarValue()> read,
                std::function<bool(const SysVarValue&)> write) {
  Entry* e = findEntry(name);
  if (!e) return false;
  e->def.read = std::move(read);
  // write is kept only together with a read. Binding a null read clears both and returns the
  // variable to e->value, which still holds what it had before it was bound.
  e->def.write = e->def.read ? std::move(write) : nullptr;
  return true;
}

bool isSysVar(std::wstring_view name) { return findEntry(name) != nullptr; }

const SysVarDef* findSysVar(std::wstring_view name) {
  const Entry* e = findEntry(name);
  return e ? &e->def : nullptr;
}

std::vector<std::wstring> sysVarNames() {
  std::vector<std::wstring> names;
  for (const auto& [key, e] : registry()) names.push_back(key);
  return names;
}

std::optional<SysVarValue> getSysVar(std::wstring_view name) {
  const Entry* e = findEntry(name);
  if (!e) return std::nullopt;
  return currentValue(*e);
}

// Unlike acedSetVar, this ignores readOnly, so host code can change a read-only variable.
bool setSysVarInternal(std::wstring_view name, const SysVarValue& value) {
  Entry* e = findEntry(name);
  return e && store(*e, value);
}

// Bound variables are skipped, because their values live with whoever supplies read.
void resetSysVars() {
  for (auto& [key, e] : registry())
    if (!e.def.read) e.value = initialOf(e.def);
}

// A real variable gives 0 here, not its truncated value.
int sysVarShort(std::wstring_view name) {
  auto v = getSysVar(name);
  return v && isInteger(v->type) ? v->integer : 0;
}

double sysVarReal(std::wstring_view name) {
  auto v = getSysVar(name);
  if (!v) return 0.0;
  if (v->type == RTREAL) return v->real;
  return isInteger(v->type) ? v->integer : 0.0;
}

std::wstring sysVarString(std::wstring_view name) {
  auto v = getSysVar(name);
  return v && v->type == RTSTR ? v->text : std::wstring();
}

}  // namespace dv

int acedGetVar(const ACHAR* name, resbuf* result) {
  if (!name || !result) return RTERROR;
  auto v = dv::getSysVar(name);
  if (!v) return RTERROR;
  result->restype = static_cast<short>(v->type);
  switch (v->type) {
    case RTSHORT:
      result->resval.rint = static_cast<short>(v->integer);
      break;
    case RTLONG:
      result->resval.rlong = v->integer;
      break;
    case RTREAL:
      result->resval.rreal = v->real;
      break;
    case RTSTR:
      result->resval.rstring = acutNewString(v->text.c_str());
      break;
    case RTPOINT:
    case RT3DPOINT:
      result->resval.rpoint[0] = v->point.x;
      result->resval.rpoint[1] = v->point.y;
      // An RTPOINT always gets z 0, whatever is stored.
      result->resval.rpoint[2] = v->type == RTPOINT ? 0.0 : v->point.z;
      break;
    default:
      return RTERROR;
  }
  return RTNORM;
}

int acedSetVar(const ACHAR* name, const resbuf* value) {
  if (!name || !value) return RTERROR;
  const dv::SysVarDef* def = dv::findSysVar(name);
  // readOnly is checked here and not in store, which is why setSysVarInternal can still change
  // read-only variables.
  if (!def || def->readOnly) return RTERROR;
  auto v = dv::fromResbuf(value);
  if (!v) return RTERROR;
  return dv::setSysVarInternal(name, *v) ? RTNORM : RTERROR;
}
