#include "lisp/rbconv.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "base/rblist.h"
#include "db/dbfields.h"
#include "db/rxobject.h"
#include "lisp/error.h"
#include "lisp/stack.h"

namespace dv::lisp {
namespace {

// ---- LISP to result buffers ---------------------------------------------------

bool pointItems(const Value& v, std::vector<Value>& items) {
  if (!listItems(v, items) || items.size() < 2 || items.size() > 3) return false;
  for (const Value& item : items) {
    if (!isNumber(item)) return false;
  }
  return true;
}

resbuf* intRb(std::int32_t v) {
  if (v >= SHRT_MIN && v <= SHRT_MAX) return rbNewShort(RTSHORT, static_cast<short>(v));
  return rbNewLong(RTLONG, v);
}

void appendValue(RbChain& out, const Value& v, int depth) {
  if (!v) {
    out.add(acutNewRb(RTNIL));
    return;
  }
  switch (v->type) {
    case Type::kInt: out.add(intRb(intOf(v))); return;
    case Type::kReal: out.add(rbNewReal(RTREAL, realOf(v))); return;
    case Type::kStr: out.add(rbNewString(RTSTR, std::wstring(strOf(v)))); return;
    case Type::kEname: out.add(rbNewName(RTENAME, nameOf(v).name)); return;
    case Type::kPickset: out.add(rbNewName(RTPICKS, nameOf(v).name)); return;
    case Type::kSym:
      if (v == symT()) {
        out.add(acutNewRb(RTT));
        return;
      }
      break;
    case Type::kList: {
      if (!mayEnterList(depth)) fail(L"list nested too deeply");
      std::vector<Value> items;
      if (pointItems(v, items)) {
        const bool is3d = items.size() == 3;
        out.add(rbNewPoint(is3d ? RT3DPOINT : RTPOINT, numOf(items[0]), numOf(items[1]), is3d ? numOf(items[2]) : 0.0));
        return;
      }
      out.add(acutNewRb(RTLB));
      Value p = v;
      while (isCons(p)) {
        appendValue(out, asCons(p).car, depth + 1);
        p = asCons(p).cdr;
      }
      if (p) {
        out.add(acutNewRb(RTDOTE));
        appendValue(out, p, depth + 1);
      }
      out.add(acutNewRb(RTLE));
      return;
    }
    default:
      break;
  }
  fail(L"bad argument type for an external function: " + toText(v, true));
}

// ---- result buffers to LISP -----------------------------------------------------

bool isGroupCode(int t) { return t >= -5 && t <= 4999; }

// The class a list's group 0 names, and whether it files a point code as a
// 2D point. The platform's own classes never go away, so their answers are
// kept; a module's class is asked each time.
const AcRxClass* classOfRecord(const std::wstring& dxfName) {
  static std::unordered_map<std::wstring, const AcRxClass*> builtin;
  if (auto known = builtin.find(dxfName); known != builtin.end()) return known->second;
  const AcRxClass* cls = dv::classByDxfName(dxfName);
  if (cls && cls->isBuiltIn()) builtin.emplace(dxfName, cls);
  return cls;
}
bool flatPointCode(const AcRxClass* cls, int code) {
  if (!cls || !cls->isBuiltIn()) return dv::isFlatPointCode(cls, code);
  static std::map<std::pair<const AcRxClass*, int>, bool> builtin;
  const auto key = std::make_pair(cls, code);
  if (auto known = builtin.find(key); known != builtin.end()) return known->second;
  return builtin.emplace(key, dv::isFlatPointCode(cls, code)).first->second;
}
bool isXdataCode(int t) { return t >= 1000 && t <= 1071; }

// A 64-bit integer as LISP holds it: an integer when it fits 32 bits, else
// a real.
Value int64Value(std::int64_t v) {
  if (v >= INT_MIN && v <= INT_MAX) return makeInt(static_cast<std::int32_t>(v));
  return makeReal(static_cast<double>(v));
}

std::wstring hexBytes(const ads_binary& b) {
  static const wchar_t digits[] = L"0123456789ABCDEF";
  std::wstring s;
  for (int i = 0; i < b.clen && b.buf; ++i) {
    const auto byte = static_cast<unsigned char>(b.buf[i]);
    s += digits[byte >> 4];
    s += digits[byte & 15];
  }
  return s;
}

class RbReader {
 public:
  explicit RbReader(const resbuf* p) : p_(p) {}
  bool done() const { return !p_; }
  // The depth of the deepest list read (lisp/stack.h: the lists enclosing
  // it), -1 before the first.
  int deepest() const { return deepest_; }

  // The items up to the end of the chain (nested false) or to the RTLE that
  // closes the current RTLB (nested true, the RTLE consumed), as a list that
  // `depth` lists enclose.
  Value readItems(bool nested, int depth) {
    if (!mayEnterList(depth)) fail(L"list nested too deeply");
    deepest_ = std::max(deepest_, depth);
    std::vector<Value> items;
    const AcRxClass* entityClass = nullptr;
    while (p_) {
      const int t = p_->restype;
      if (t == RTLE) {
        if (!nested) fail(L"malformed result list: RTLE without RTLB");
        p_ = p_->rbnext;
        return makeList(std::move(items));
      }
      if (t == RTDOTE) {
        if (!nested || items.empty()) fail(L"malformed result list: misplaced RTDOTE");
        p_ = p_->rbnext;
        if (!p_ || p_->restype == RTLE) fail(L"malformed result list: nothing after RTDOTE");
        Value tail = readValue(entityClass, depth + 1);
        if (!p_ || p_->restype != RTLE) fail(L"malformed result list: RTDOTE before more than one item");
        p_ = p_->rbnext;
        return makeList(std::move(items), tail);
      }
      if (t == RTNONE || t == RTVOID) {
        p_ = p_->rbnext;
        continue;
      }
      if (t == -3) {
        items.push_back(readXdata());
        continue;
      }
      items.push_back(readValue(entityClass, depth + 1));
    }
    if (nested) fail(L"malformed result list: RTLB without RTLE");
    return makeList(std::move(items));
  }

  // One value at the reader's position; advances past it. entityClass: the
  // class that the list's group 0 names (its 2D point groups show no Z).
  Value readValue(const AcRxClass*& entityClass, int depth) {
    const resbuf* rb = p_;
    const int t = rb->restype;
    p_ = rb->rbnext;
    switch (t) {
      case RTLB: return readItems(true, depth);
      case RTSHORT: return makeInt(rb->resval.rint);
      case RTLONG: return makeInt(rb->resval.rlong);
      case RTINT64: return int64Value(rb->resval.mnInt64);
      case RTREAL:
      case RTANG:
      case RTORINT: return makeReal(rb->resval.rreal);
      case RTSTR: return makeStr(rb->resval.rstring ? rb->resval.rstring : L"");
      case RTPOINT: return makeList({makeReal(rb->resval.rpoint[0]), makeReal(rb->resval.rpoint[1])});
      case RT3DPOINT:
        return makeList({makeReal(rb->resval.rpoint[0]), makeReal(rb->resval.rpoint[1]), makeReal(rb->resval.rpoint[2])});
      case RTENAME: return makeEname(rb->resval.rlname);
      case RTPICKS: return makePickset(rb->resval.rlname);
      case RTNIL: return nullptr;
      case RTT: return symT();
      case RTDXF0: return readGroup(rb, 0, entityClass);
      default: break;
    }
    if (isGroupCode(t)) return readGroup(rb, t, entityClass);
    fail(L"malformed result list: unknown type " + std::to_wstring(t));
  }

 private:
  Value readGroup(const resbuf* rb, int code, const AcRxClass*& entityClass) {
    const Value key = makeInt(code);
    switch (rbKind(rb->restype == RTDXF0 ? 0 : code)) {
      case RbKind::kString: {
        std::wstring text = rb->resval.rstring ? rb->resval.rstring : L"";
        if (code == 0) entityClass = classOfRecord(text);
        return makeCons(key, makeStr(std::move(text)));
      }
      case RbKind::kReal: return makeCons(key, makeReal(rb->resval.rreal));
      case RbKind::kShort: return makeCons(key, makeInt(rb->resval.rint));
      case RbKind::kLong: return makeCons(key, makeInt(rb->resval.rlong));
      case RbKind::kInt64: return makeCons(key, int64Value(rb->resval.mnInt64));
      case RbKind::kName: return makeCons(key, makeEname(rb->resval.rlname));
      case RbKind::kBinary: return makeCons(key, makeStr(hexBytes(rb->resval.rbinary)));
      case RbKind::kPoint: {
        std::vector<Value> items{key, makeReal(rb->resval.rpoint[0]), makeReal(rb->resval.rpoint[1])};
        if (!flatPointCode(entityClass, code)) items.push_back(makeReal(rb->resval.rpoint[2]));
        return makeList(items);
      }
      default: break;
    }
    fail(L"malformed result list: group code " + std::to_wstring(code) + L" carries no value");
  }

  // (-3 ("APP" groups...) ...) from -3, then 1001 heads and their items.
  Value readXdata() {
    p_ = p_->rbnext;  // the -3 item
    std::vector<Value> apps;
    std::vector<Value> current;
    const AcRxClass* none = nullptr;
    auto flush = [&] {
      if (!current.empty()) apps.push_back(makeList(current));
      current.clear();
    };
    while (p_ && isXdataCode(p_->restype)) {
      if (p_->restype == 1001) {
        flush();
        current.push_back(makeStr(p_->resval.rstring ? p_->resval.rstring : L""));
        p_ = p_->rbnext;
        continue;
      }
      if (current.empty()) fail(L"malformed result list: xdata before its 1001 application name");
      current.push_back(readValue(none, 0));
    }
    flush();
    apps.insert(apps.begin(), makeInt(-3));
    return makeList(apps);
  }

  const resbuf* p_;
  int deepest_ = -1;
};

// ---- association lists to DXF result buffers ----------------------------------

// 2^63: the first real beyond a 64-bit integer.
constexpr double kInt64Limit = 9223372036854775808.0;

[[noreturn]] void badGroup(const Value& item) { fail(L"bad DXF group: " + toText(item, true)); }

int hexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

resbuf* groupRb(const Value& item, bool inXdata) {
  if (!isCons(item) || !isType(asCons(item).car, Type::kInt)) badGroup(item);
  const int code = intOf(asCons(item).car);
  const Value& v = asCons(item).cdr;
  if (!isGroupCode(code) || code == -3 || (inXdata && !isXdataCode(code))) badGroup(item);
  switch (rbKind(code)) {
    case RbKind::kString:
      if (!isType(v, Type::kStr)) badGroup(item);
      return rbNewString(code, std::wstring(strOf(v)));
    case RbKind::kReal:
      // A number that is not finite has no place in a drawing.
      if (!isNumber(v) || !std::isfinite(numOf(v))) badGroup(item);
      return rbNewReal(code, numOf(v));
    case RbKind::kShort:
      if (!isType(v, Type::kInt) || intOf(v) < SHRT_MIN || intOf(v) > SHRT_MAX) badGroup(item);
      return rbNewShort(code, static_cast<short>(intOf(v)));
    case RbKind::kLong:
      if (!isType(v, Type::kInt)) badGroup(item);
      return rbNewLong(code, intOf(v));
    case RbKind::kInt64: {
      // An integer, or a whole real (how a value beyond 32 bits comes out).
      if (isType(v, Type::kInt)) return rbNewInt64(code, intOf(v));
      const double r = isType(v, Type::kReal) ? realOf(v) : 0.5;
      if (r != std::trunc(r) || !(r >= -kInt64Limit && r < kInt64Limit)) badGroup(item);
      return rbNewInt64(code, static_cast<std::int64_t>(r));
    }
    case RbKind::kName:
      if (!isType(v, Type::kEname)) badGroup(item);
      return rbNewName(code, nameOf(v).name);
    case RbKind::kPoint: {
      std::vector<Value> xyz;
      if (!pointItems(v, xyz)) badGroup(item);
      for (const Value& c : xyz)
        if (!std::isfinite(numOf(c))) badGroup(item);
      return rbNewPoint(code, numOf(xyz[0]), numOf(xyz[1]), xyz.size() == 3 ? numOf(xyz[2]) : 0.0);
    }
    case RbKind::kBinary: {
      if (!isType(v, Type::kStr)) badGroup(item);
      const std::wstring_view hex = strOf(v);
      if (hex.size() % 2 != 0 || hex.size() / 2 > SHRT_MAX) badGroup(item);
      std::string bytes;
      for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) badGroup(item);
        bytes.push_back(static_cast<char>(hi * 16 + lo));
      }
      ads_binary b{static_cast<short>(bytes.size()), bytes.data()};
      return acutBuildList(code, &b, 0);
    }
    default:
      badGroup(item);
  }
}

}  // namespace

resbuf* valuesToRb(const Args& values) {
  RbChain out;
  for (const Value& v : values) appendValue(out, v, 0);
  return out.release();
}

resbuf* valueToRb(const Value& v) {
  RbChain out;
  appendValue(out, v, 0);
  return out.release();
}

// Whether a class files a point code as a 2D point, remembered for the
// (class, code) pairs asked lately, two to a set of a small table by both:
// a walk of a drawing asks for the same handful again and again.
class EntListFlatPoints {
 public:
  [[gnu::always_inline]] bool operator()(const AcRxClass* cls, int code) {
    bool flat = false;
    if (known(cls, code, flat)) return flat;
    return lookUp(cls, code);
  }
  // The answer when it is at hand, without a look-up.
  [[gnu::always_inline]] bool known(const AcRxClass* cls, int code, bool& flat) const {
    for (const Known& k : sets_[setOf(cls, code)])
      if (k.cls == cls && k.code == code) {
        flat = k.flat;
        return true;
      }
    return false;
  }

 private:
  struct Known {
    const AcRxClass* cls = nullptr;
    int code = -100;  // no code: the empty slot answers nothing
    bool flat = false;
  };
  static constexpr std::size_t kSets = 32;
  static std::size_t setOf(const AcRxClass* cls, int code) {
    const auto key = reinterpret_cast<std::uintptr_t>(cls) ^ static_cast<std::uintptr_t>(static_cast<unsigned>(code));
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 59);
  }
  // Asks the class, and keeps the answer in the first way (the one there
  // moves to the second).
  bool lookUp(const AcRxClass* cls, int code) {
    auto& set = sets_[setOf(cls, code)];
    set[1] = set[0];
    set[0] = {cls, code, flatPointCode(cls, code)};
    return set[0].flat;
  }
  static_assert(kSets == 32);  // setOf keeps the top five bits
  std::array<std::array<Known, 2>, kSets> sets_{};
};

namespace {

// The chain DxfItem::toResbuf would make, read by RbReader: strings and
// binary chunks point into the items instead of being copied. Used for the
// rare list with an item that is no group code, so that it fails (or reads)
// as the chain does.
Value entListThroughChain(const DxfItems& items) {
  std::vector<resbuf> chain(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const DxfItem& it = items[i];
    resbuf& rb = chain[i];
    rb.rbnext = i + 1 < items.size() ? &chain[i + 1] : nullptr;
    rb.restype = static_cast<short>(it.code);
    switch (it.kind) {
      case RbKind::kReal: rb.resval.rreal = it.real; break;
      case RbKind::kPoint:
        rb.resval.rpoint[0] = it.point.x;
        rb.resval.rpoint[1] = it.point.y;
        rb.resval.rpoint[2] = it.point.z;
        break;
      case RbKind::kShort: rb.resval.rint = static_cast<short>(it.integer); break;
      case RbKind::kLong: rb.resval.rlong = static_cast<std::int32_t>(it.integer); break;
      case RbKind::kInt64: rb.resval.mnInt64 = it.integer; break;
      case RbKind::kString: rb.resval.rstring = const_cast<ACHAR*>(it.text.c_str()); break;
      case RbKind::kName:
        if (!idToAdsName(it.id, rb.resval.rlname)) ads_name_clear(rb.resval.rlname);
        break;
      case RbKind::kBinary:
        rb.resval.rbinary.clen = static_cast<short>(it.binary.size());
        rb.resval.rbinary.buf = it.binary.empty() ? nullptr : reinterpret_cast<char*>(const_cast<std::uint8_t*>(it.binary.data()));
        break;
      case RbKind::kNone: break;
    }
  }
  return rbToList(chain.data());
}


// A whole-number group's value as its code's kind carries it.
Value wholeValue(RbKind kind, std::int64_t v) {
  if (kind == RbKind::kShort) return makeInt(static_cast<short>(v));
  if (kind == RbKind::kLong) return makeInt(static_cast<std::int32_t>(v));
  return int64Value(v);
}

// A point group: (code x y z), or (code x y) for a 2D point.
[[gnu::always_inline]] inline Value pointGroup(int code, const AcGePoint3d& p, bool flatPoint) {
  Value z = flatPoint ? nullptr : makeCons(makeReal(p.z), nullptr);
  return makeCons(makeInt(code), makeCons(makeReal(p.x), makeCons(makeReal(p.y), std::move(z))));
}

// One group of an entity list as RbReader::readGroup makes it from the
// item's result buffer.
Value entListGroup(const DxfItem& it, const AcRxClass*& entityClass, EntListFlatPoints& flat) {
  const int code = it.code;
  switch (rbKind(code)) {
    case RbKind::kString:
      if (code == 0) entityClass = classOfRecord(it.text);
      return makeCons(makeInt(code), makeStr(it.text));
    case RbKind::kReal: return makeCons(makeInt(code), makeReal(it.real));
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64: return makeCons(makeInt(code), wholeValue(rbKind(code), it.integer));
    case RbKind::kName: {
      ads_name name;
      if (!idToAdsName(it.id, name)) ads_name_clear(name);
      return makeCons(makeInt(code), makeEname(name));
    }
    case RbKind::kBinary: {
      // As the chain carries it: the length in a short.
      const ads_binary b{static_cast<short>(it.binary.size()),
                         it.binary.empty() ? nullptr : reinterpret_cast<char*>(const_cast<std::uint8_t*>(it.binary.data()))};
      return makeCons(makeInt(code), makeStr(hexBytes(b)));
    }
    case RbKind::kPoint: return pointGroup(code, it.point, flat(entityClass, code));
    case RbKind::kNone: break;
  }
  fail(L"malformed result list: group code " + std::to_wstring(code) + L" carries no value");
}

}  // namespace

Value itemsToList(const DxfItems& items) {
  if (items.empty()) return nullptr;
  for (const DxfItem& it : items)
    if (!isGroupCode(it.code)) return entListThroughChain(items);
  ListBuilder list;
  const AcRxClass* entityClass = nullptr;
  EntListFlatPoints flat;
  const AcRxClass* none = nullptr;
  std::size_t i = 0;
  while (i < items.size()) {
    if (items[i].code != -3) {
      list.add(entListGroup(items[i++], entityClass, flat));
      continue;
    }
    // (-3 ("APP" groups...) ...) from -3, then 1001 heads and their items.
    ++i;
    ListBuilder xdata, app;
    xdata.add(makeInt(-3));
    for (; i < items.size() && isXdataCode(items[i].code); ++i) {
      const DxfItem& it = items[i];
      if (it.code == 1001) {
        if (!app.empty()) xdata.add(app.take());
        app.add(makeStr(it.text));
        continue;
      }
      if (app.empty()) fail(L"malformed result list: xdata before its 1001 application name");
      app.add(entListGroup(it, none, flat));
    }
    if (!app.empty()) xdata.add(app.take());
    list.add(xdata.take());
  }
  return list.take();
}

// ---- entity lists made item by item ------------------------------------------------
namespace {
// What each code from -5 to 1071 carries (rbKind), laid out by code for the
// puts' check; every code is a shared integer (smallints).
constexpr int kFirstListCode = -5;
const std::array<RbKind, 1072 - kFirstListCode> kListKinds = [] {
  static_assert(kFirstListCode >= smallints::kLow && 1071 <= smallints::kHigh);
  std::array<RbKind, 1072 - kFirstListCode> kinds{};
  for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] = rbKind(static_cast<int>(i) + kFirstListCode);
  return kinds;
}();
}  // namespace

struct EntListBuilder::State {
  State() = default;
  ~State() { dropItems(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The list's cells, front to back, hang from the anchor's cdr (the
  // builder's reference), each cell holding the next; last is the last
  // cell (the anchor while there is none). They are the builder's alone
  // until take hands the list out, so a head group can still be linked in.
  Cons anchor{nullptr, nullptr};
  Cons* last = &anchor;
  // The entity being listed, which the caller found live: its own name
  // (-1) needs no look-up.
  AcDbObjectId subject;
  // Its entity name, when the caller has one (the caller's value, alive
  // until take or clear; the list takes references of its own).
  const Obj* subjectName = nullptr;
  const AcRxClass* entityClass = nullptr;
  EntListFlatPoints flat;
  bool inXData = false;
  ListBuilder xdata, app;
  // Groups that come back list after list in the same form are made once
  // and shared while they keep coming (values never change): the type and
  // the class it names, layers, subclass markers, the owner, the extrusion
  // direction and reals such as zero widths and bulges.
  static constexpr std::size_t kKept = 4;
  struct KeptText {
    std::array<Value, kKept> pair{};  // (code . "text")
    std::array<const AcRxClass*, kKept> cls{};
    std::size_t next = 0;
  };
  KeptText types, layers, markers;
  // The markers of filing plans, by their interned id (an id's text never
  // changes).
  std::vector<Value> planMarkers;
  struct KeptReal {
    int code = 0;
    double value = 0.0;
    Value pair;
  };
  std::array<KeptReal, 16> reals{};
  struct KeptName {
    AcDbObjectId id;
    int code = 0;
    Value pair;
  };
  KeptName owner;
  Value normal;  // (210 0.0 0.0 1.0)

  static constexpr std::uint64_t kZeroBits = std::bit_cast<std::uint64_t>(0.0);
  static constexpr std::uint64_t kOneBits = std::bit_cast<std::uint64_t>(1.0);
  // The slot of a kept zero or one.
  [[gnu::always_inline]] KeptReal& keptReal(int code, std::uint64_t bits) {
    return reals[(static_cast<unsigned>(code) * 2u + static_cast<unsigned>(bits != kZeroBits)) % reals.size()];
  }

  // Exactly (0 0 1), bit for bit: a normal within the tolerance of +Z is
  // another value.
  static bool isPlusZ(const AcGePoint3d& p) {
    return std::bit_cast<std::uint64_t>(p.x) == std::bit_cast<std::uint64_t>(0.0) &&
           std::bit_cast<std::uint64_t>(p.y) == std::bit_cast<std::uint64_t>(0.0) &&
           std::bit_cast<std::uint64_t>(p.z) == std::bit_cast<std::uint64_t>(1.0);
  }

  // The groups below answer a new reference the caller holds (see the held
  // makers of lisp/value.h).

  // The kept (code . "text"), made when missing.
  const Obj* keptText(KeptText& kept, int code, std::wstring_view text) {
    for (std::size_t k = 0; k < kKept; ++k) {
      const Value& p = kept.pair[k];
      if (p && strOf(asCons(p).cdr) == text) {
        if (code == 0) entityClass = kept.cls[k];
        return retainHeld(p.get());
      }
    }
    const std::size_t k = kept.next;
    kept.next = (k + 1) % kKept;
    kept.pair[k] = Value::adopt(heldStrPair(code, text));
    kept.cls[k] = code == 0 ? classOfRecord(std::wstring(text)) : nullptr;
    if (code == 0) entityClass = kept.cls[k];
    return retainHeld(kept.pair[k].get());
  }

  // The groups of each kind, the value in its code's form (rbKind(code)
  // is the kind): what entListGroup makes, shared where it repeats.
  const Obj* text(int code, std::wstring_view value) {
    if (code == 0) return keptText(types, code, value);
    if (code == 8) return keptText(layers, code, value);
    if (code == 100) return keptText(markers, code, value);
    return heldStrPair(code, value);
  }
  // Zeros and ones (widths, bulges, scales) are kept; other values, such
  // as coordinates, seldom repeat.
  [[gnu::always_inline]] const Obj* real(int code, double value) {
    // Compared bit for bit: -0.0 is another value, made afresh.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (bits != kZeroBits && bits != kOneBits) return heldRealPair(code, value);
    KeptReal& k = keptReal(code, bits);
    if (k.pair && k.code == code && std::bit_cast<std::uint64_t>(k.value) == std::bit_cast<std::uint64_t>(value))
      return retainHeld(k.pair.get());
    k.pair = Value::adopt(heldRealPair(code, value));
    k.code = code;
    k.value = value;
    return retainHeld(k.pair.get());
  }
  const Obj* name(int code, const AcDbObjectId& id) {
    if (code == 330 && owner.pair && owner.id == id) return retainHeld(owner.pair.get());
    if (code == -1 && id == subject && subjectName) return heldPair(code, retainHeld(subjectName));
    ads_name n;
    if (code == -1 && id == subject && !id.isNull()) {
      n[0] = id.databaseSerial();
      n[1] = static_cast<std::int64_t>(id.handleValue());
    } else if (!idToAdsName(id, n)) {
      ads_name_clear(n);
    }
    const Obj* made = heldEnamePair(code, n);
    if (code == 330) {
      owner.id = id;
      owner.pair = Value::adopt(retainHeld(made));
    }
    return made;
  }
  [[gnu::always_inline]] const Obj* point(int code, const AcGePoint3d& p) {
    const bool flatPoint = flat(entityClass, code);
    if (code == 210 && !flatPoint && isPlusZ(p)) {
      if (!normal) normal = Value::adopt(heldPoint(code, p.x, p.y, &p.z));
      return retainHeld(normal.get());
    }
    return heldPoint(code, p.x, p.y, flatPoint ? nullptr : &p.z);
  }

  const Obj* group(const DxfItem& it) {
    if (it.kind != rbKind(it.code) || !isSmallCode(it.code)) return entListGroup(it, entityClass, flat).release();
    switch (it.kind) {
      case RbKind::kString: return text(it.code, it.text);
      case RbKind::kReal: return real(it.code, it.real);
      case RbKind::kName: return name(it.code, it.id);
      case RbKind::kPoint: return point(it.code, it.point);
      default: return entListGroup(it, entityClass, flat).release();
    }
  }

  // Group codes the held makers take (a shared integer); every code that
  // carries a value is one.
  static bool isSmallCode(int code) { return code >= -5 && code <= smallints::kHigh; }
  // Whether a typed group of code goes straight onto the list: not inside
  // extended data, and a group code of the kind it is handed as (the rare
  // code beyond the table takes the item's way).
  [[gnu::always_inline]] bool direct(int code, RbKind kind) const { return directKind(code) == kind; }
  // The kind a typed group of code goes straight onto the list as; kNone
  // when it does not.
  [[gnu::always_inline]] RbKind directKind(int code) const {
    const auto at = static_cast<unsigned>(code - kFirstListCode);
    return !inXData && at < kListKinds.size() ? kListKinds[at] : RbKind::kNone;
  }

  // The list's next cell, holding item (a reference it takes over, also
  // when no cell can be had).
  [[gnu::always_inline]] void add(const Obj* item) { link(takeCellFor(sizeof(Cons), item), item); }

  // ---- the puts' fast paths ----
  // Each makes its group and links it when the pools hold every cell it
  // needs and what it shares is at hand, with no call, so that a put saves
  // no registers. Otherwise it makes nothing and answers false, and the put
  // takes the general path, which may grow the pools and look things up.
  static constexpr std::size_t kConsCells = (sizeof(Cons) - 1) / cells::kGrain;
  static constexpr std::size_t kRealCells = (sizeof(RealObj) - 1) / cells::kGrain;
  static_assert((sizeof(NameObj) - 1) / cells::kGrain == kConsCells);

  // Makes the list's next cell in memory, holding item.
  [[gnu::always_inline]] void link(void* memory, const Obj* item) noexcept {
    Cons* cell = ::new (memory) Cons(Cons::Adopt{}, item, nullptr);
    last->cdr.adoptIntoNil(cell);  // the last cell ended the list
    last = cell;
  }
  // A kept group, shared once more.
  [[gnu::always_inline]] bool linkKept(const Value& kept) noexcept {
    void* spine[1];
    if (!cells::tryTakeCells(kConsCells, spine)) return false;
    link(spine[0], retainHeld(kept.get()));
    return true;
  }
  [[gnu::always_inline]] bool realFast(int code, double value) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (bits == kZeroBits || bits == kOneBits) {
      const KeptReal& k = keptReal(code, bits);
      return k.pair && k.code == code && std::bit_cast<std::uint64_t>(k.value) == bits && linkKept(k.pair);
    }
    void* cell[2];  // the pair's and the list's
    void* number[1];
    if (!cells::tryTakeCells(kConsCells, cell, kRealCells, number)) return false;
    link(cell[1], ::new (cell[0]) Cons(Cons::Adopt{}, heldSmallInt(code), ::new (number[0]) RealObj(value, 1)));
    return true;
  }
  // A whole number as its code's kind carries it, when that is a shared
  // integer (flags, counts).
  [[gnu::always_inline]] bool intFast(int code, RbKind kind, std::int64_t value) noexcept {
    const std::int64_t v = kind == RbKind::kShort  ? static_cast<short>(value)
                           : kind == RbKind::kLong ? static_cast<std::int32_t>(value)
                                                   : value;
    if (v < smallints::kLow || v > smallints::kHigh) return false;
    void* cell[2];  // the pair's and the list's
    if (!cells::tryTakeCells(kConsCells, cell)) return false;
    link(cell[1], ::new (cell[0]) Cons(Cons::Adopt{}, heldSmallInt(code), heldSmallInt(static_cast<std::int32_t>(v))));
    return true;
  }
  template <std::size_t Reals>
  [[gnu::always_inline]] bool pointOf(int code, const AcGePoint3d& p) noexcept {
    void* cell[Reals + 2];  // the group's and the list's
    void* number[Reals];
    if (!cells::tryTakeCells(kConsCells, cell, kRealCells, number)) return false;
    const Obj* rest = nullptr;
    if constexpr (Reals == 3) rest = ::new (cell[3]) Cons(Cons::Adopt{}, ::new (number[2]) RealObj(p.z, 1), rest);
    rest = ::new (cell[2]) Cons(Cons::Adopt{}, ::new (number[1]) RealObj(p.y, 1), rest);
    rest = ::new (cell[1]) Cons(Cons::Adopt{}, ::new (number[0]) RealObj(p.x, 1), rest);
    link(cell[Reals + 1], ::new (cell[0]) Cons(Cons::Adopt{}, heldSmallInt(code), rest));
    return true;
  }
  [[gnu::always_inline]] bool pointFast(int code, const AcGePoint3d& p) noexcept {
    bool flatPoint = false;
    if (!flat.known(entityClass, code, flatPoint)) return false;
    if (code == 210 && !flatPoint && isPlusZ(p)) return normal && linkKept(normal);
    return flatPoint ? pointOf<2>(code, p) : pointOf<3>(code, p);
  }
  [[gnu::always_inline]] bool nameFast(int code, const AcDbObjectId& id) noexcept {
    if (code == 330) return owner.pair && owner.id == id && linkKept(owner.pair);
    if (code != -1 || id != subject || id.isNull()) return false;
    if (subjectName) {
      void* pair[2];  // the pair's and the list's
      if (!cells::tryTakeCells(kConsCells, pair)) return false;
      link(pair[1], ::new (pair[0]) Cons(Cons::Adopt{}, heldSmallInt(code), retainHeld(subjectName)));
      return true;
    }
    void* cell[3];  // the name's, the pair's and the list's
    if (!cells::tryTakeCells(kConsCells, cell)) return false;
    const ads_name n = {id.databaseSerial(), static_cast<std::int64_t>(id.handleValue())};
    link(cell[2], ::new (cell[1]) Cons(Cons::Adopt{}, heldSmallInt(code), ::new (cell[0]) NameObj(Type::kEname, n, 1)));
    return true;
  }
  // A kept text, or a new short one.
  [[gnu::always_inline]] bool textFast(int code, std::wstring_view text) noexcept {
    KeptText* kept = code == 0 ? &types : code == 8 ? &layers : code == 100 ? &markers : nullptr;
    if (!kept) return freshTextFast(code, text);
    for (std::size_t k = 0; k < kKept; ++k) {
      const Value& p = kept->pair[k];
      if (p && sameText(static_cast<const StrObj&>(*asCons(p).cdr), text)) {
        if (!linkKept(p)) return false;
        if (code == 0) entityClass = kept->cls[k];
        return true;
      }
    }
    return false;
  }
  // Whether a string holds text, compared here rather than by a call.
  // Two characters at a time.
  [[gnu::always_inline]] static bool sameText(const StrObj& str, std::wstring_view text) noexcept {
    static_assert(sizeof(wchar_t) == 4);
    std::size_t n = text.size();
    if (str.size != n) return false;
    const wchar_t* a = str.chars();
    const wchar_t* b = text.data();
    for (; n >= 2; n -= 2, a += 2, b += 2) {
      std::uint64_t x, y;
      std::memcpy(&x, a, sizeof x);
      std::memcpy(&y, b, sizeof y);
      if (x != y) return false;
    }
    return n == 0 || *a == *b;
  }
  // A new (code . "text") with no call, for a short text (a handle).
  [[gnu::always_inline]] bool freshTextFast(int code, std::wstring_view text) noexcept {
    constexpr std::size_t kLongest = 16;
    const std::size_t n = text.size();
    if (n > kLongest) return false;
    const std::size_t cls = (StrObj::bytesFor(n) - 1) / cells::kGrain;
    void* cell[2];  // the pair's and the list's
    void* chars[1];
    if (!cells::tryTakeCells(kConsCells, cell, cls, chars)) return false;
    auto* str = ::new (chars[0]) StrObj(static_cast<std::uint32_t>(n), 1);
    auto* out = const_cast<wchar_t*>(str->chars());
    const wchar_t* in = text.data();
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
      std::uint64_t two;
      std::memcpy(&two, in + i, sizeof two);
      std::memcpy(out + i, &two, sizeof two);
    }
    if (i < n) out[i] = in[i];
    out[n] = L'\0';
    link(cell[1], ::new (cell[0]) Cons(Cons::Adopt{}, heldSmallInt(code), str));
    return true;
  }
  [[gnu::always_inline]] bool markerFast(const SubclassMarker& marker) noexcept {
    if (inXData || marker.id >= planMarkers.size()) return false;
    const Value& kept = planMarkers[marker.id];
    return kept && linkKept(kept);
  }

  // The general paths, out of the puts' way.
  [[gnu::noinline]] void addReal(int code, double value) { add(real(code, value)); }
  [[gnu::noinline]] void addPoint(int code, const AcGePoint3d& p) { add(point(code, p)); }
  [[gnu::noinline]] void addName(int code, const AcDbObjectId& id) { add(name(code, id)); }
  [[gnu::noinline]] void addText(int code, std::wstring_view value) { add(text(code, value)); }
  [[gnu::noinline]] void addInt(int code, RbKind kind, std::int64_t value) {
    add(heldPair(code, wholeValue(kind, value).release()));
  }

  void closeXData() {
    if (!inXData) return;
    if (!app.empty()) xdata.add(app.take());
    add(xdata.take().release());
    inXData = false;
  }

  // The list of the groups put; the builder holds none again.
  Value takeList() {
    closeXData();
    Value list = std::move(anchor.cdr);
    last = &anchor;
    return list;
  }

  void dropItems() noexcept {
    anchor.cdr = nullptr;
    last = &anchor;
  }

  void reset() {
    dropItems();
    inXData = false;
    xdata.take();
    app.take();
    entityClass = nullptr;
    subject = AcDbObjectId();
    subjectName = nullptr;
  }
};

EntListBuilder::EntListBuilder() : st_(new State) {}
EntListBuilder::~EntListBuilder() { delete st_; }

void EntListBuilder::setSubject(const AcDbObjectId& id, const Value& name) {
  State& st = *st_;
  st.subject = id;
  // Values never change: the caller's name is the list's when it names
  // the same entity.
  const ads_name n = {id.databaseSerial(), static_cast<std::int64_t>(id.handleValue())};
  st.subjectName = isType(name, Type::kEname) && ads_name_equal(nameOf(name).name, n) ? name.get() : nullptr;
}

void EntListBuilder::put(const DxfItem& it) {
  State& st = *st_;
  if (!isGroupCode(it.code)) {
    odd_ = true;
    return;
  }
  if (st.inXData) {
    if (isXdataCode(it.code)) {
      if (it.code == 1001) {
        if (!st.app.empty()) st.xdata.add(st.app.take());
        st.app.add(makeStr(it.text));
        return;
      }
      if (st.app.empty()) fail(L"malformed result list: xdata before its 1001 application name");
      const AcRxClass* none = nullptr;
      st.app.add(entListGroup(it, none, st.flat));
      return;
    }
    st.closeXData();
  }
  if (it.code == -3) {
    st.inXData = true;
    st.xdata.add(makeInt(-3));
    return;
  }
  st.add(st.group(it));
}

void EntListBuilder::putReal(int code, double value) {
  State& st = *st_;
  if (!st.direct(code, RbKind::kReal)) [[unlikely]] return DxfItemSink::putReal(code, value);
  if (!st.realFast(code, value)) [[unlikely]] return st.addReal(code, value);
}

void EntListBuilder::putInt(int code, std::int64_t value) {
  State& st = *st_;
  const RbKind kind = st.directKind(code);
  if (kind != RbKind::kShort && kind != RbKind::kLong && kind != RbKind::kInt64) [[unlikely]]
    return DxfItemSink::putInt(code, value);
  if (!st.intFast(code, kind, value)) return st.addInt(code, kind, value);
}

void EntListBuilder::putPoint(int code, const AcGePoint3d& value, bool flat) {
  State& st = *st_;
  if (!st.direct(code, RbKind::kPoint)) [[unlikely]] return DxfItemSink::putPoint(code, value, flat);
  if (!st.pointFast(code, value)) [[unlikely]] return st.addPoint(code, value);
}

void EntListBuilder::putText(int code, std::wstring_view text) {
  State& st = *st_;
  if (!st.direct(code, RbKind::kString)) [[unlikely]] return DxfItemSink::putText(code, text);
  if (!st.textFast(code, text)) return st.addText(code, text);
}

void EntListBuilder::putName(int code, const AcDbObjectId& id) {
  State& st = *st_;
  if (!st.direct(code, RbKind::kName)) [[unlikely]] return DxfItemSink::putName(code, id);
  if (!st.nameFast(code, id)) [[unlikely]] return st.addName(code, id);
}

void EntListBuilder::putMarker(const SubclassMarker& marker) {
  State& st = *st_;
  if (st.markerFast(marker)) [[likely]] return;
  putMarkerMade(marker);
}

void EntListBuilder::putMarkerMade(const SubclassMarker& marker) {
  State& st = *st_;
  if (st.inXData) st.closeXData();
  if (st.planMarkers.size() <= marker.id) st.planMarkers.resize(marker.id + 1);
  Value& kept = st.planMarkers[marker.id];
  if (!kept) kept = Value::adopt(heldStrPair(100, marker.text));
  st.add(retainHeld(kept.get()));
}

void EntListBuilder::insert(std::size_t at, const DxfItems& items) {
  State& st = *st_;
  if (items.empty()) return;
  // The cell the new groups follow: the at'th (the anchor for none); the
  // last one when the list has no more, and they go at its end.
  Cons* before = &st.anchor;
  for (std::size_t i = 0; i < at && before != st.last; ++i)
    before = const_cast<Cons*>(static_cast<const Cons*>(before->cdr.get()));
  if (before == st.last) {
    for (const DxfItem& it : items) put(it);
    return;
  }
  for (const DxfItem& it : items)
    if (!isGroupCode(it.code) || it.code == -3 || isXdataCode(it.code)) {
      odd_ = true;
      return;
    }
  ListBuilder made;
  for (const DxfItem& it : items) made.add(Value::adopt(st.group(it)));
  before->cdr = made.take(std::move(before->cdr));
}

Value EntListBuilder::take() {
  State& st = *st_;
  if (odd_) {
    clear();
    return nullptr;
  }
  Value list = st.takeList();
  // What the list left: the entity it was of (extended data was closed).
  st.entityClass = nullptr;
  st.subject = AcDbObjectId();
  st.subjectName = nullptr;
  return list;
}

void EntListBuilder::clear() {
  st_->reset();
  odd_ = false;
}

Value rbToList(const resbuf* list) {
  RbReader reader(list);
  return reader.readItems(false, 0);
}

Value rbToValue(const resbuf* list) {
  // The chain's list is read as enclosing nothing, since a chain of one
  // value is that value; a chain of several is their list after all, one
  // level around every list read.
  RbReader reader(list);
  Value all = reader.readItems(false, -1);
  if (isCons(all) && !asCons(all).cdr) return asCons(all).car;
  if (!mayEnterList(reader.deepest() + 1)) fail(L"list nested too deeply");
  return all;
}

resbuf* alistToRb(const Value& alist) {
  RbChain out;
  for (const Value& item : argList(alist)) {
    if (isCons(item) && isType(asCons(item).car, Type::kInt) && intOf(asCons(item).car) == -3) {
      // (-3 ("APP" (1000 . "x") ...) ...)
      out.add(acutNewRb(-3));
      std::vector<Value> apps;
      if (!listItems(asCons(item).cdr, apps)) badGroup(item);
      for (const Value& app : apps) {
        std::vector<Value> parts;
        if (!listItems(app, parts) || parts.empty() || !isType(parts[0], Type::kStr)) badGroup(item);
        out.add(rbNewString(1001, std::wstring(strOf(parts[0]))));
        for (std::size_t i = 1; i < parts.size(); ++i) out.add(groupRb(parts[i], true));
      }
      continue;
    }
    out.add(groupRb(item, false));
  }
  return out.release();
}

}  // namespace dv::lisp
