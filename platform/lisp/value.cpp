#include "lisp/value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <unordered_map>
#include <utility>

#include "base/strutil.h"
#include "lisp/error.h"

namespace dv::lisp {

// ---- the heap of values ---------------------------------------------------------
namespace cells {

Free* freeLists[kClasses] = {};

namespace {
constexpr std::size_t kBlockBytes = 64 * 1024;
// Every block made, so that they stay reachable; never destroyed, as
// values held by static objects die during exit.
std::vector<void*>& cellBlocks() {
  static auto* blocks = new std::vector<void*>;
  return *blocks;
}
}  // namespace

void* refill(std::size_t cls) {
  const std::size_t size = (cls + 1) * kGrain;
  const std::size_t count = kBlockBytes / size;
  auto* block = static_cast<char*>(std::malloc(size * count));
  if (!block) throw std::bad_alloc();
  cellBlocks().push_back(block);
  // The first cell is the caller's; the others make the free list.
  Free* head = freeLists[cls];
  for (std::size_t i = count; i-- > 1;) {
    auto* cell = reinterpret_cast<Free*>(block + i * size);
    cell->next = head;
    head = cell;
  }
  freeLists[cls] = head;
  poison(block + size, size * (count - 1));
  return block;
}

}  // namespace cells

namespace {

// Destroys one object through its type. A cell is not destroyed here
// (releaseObj takes its children first).
void destroyValueAtom(const Obj* o) noexcept {
  switch (o->type) {
    case Type::kInt: delete static_cast<const IntObj*>(o); return;
    case Type::kReal: delete static_cast<const RealObj*>(o); return;
    case Type::kStr: {
      auto* str = const_cast<StrObj*>(static_cast<const StrObj*>(o));
      const std::size_t bytes = StrObj::bytesFor(str->size);
      str->~StrObj();
      giveCell(str, bytes);
      return;
    }
    case Type::kSym: delete static_cast<const Symbol*>(o); return;
    case Type::kSubr: delete static_cast<const SubrObj*>(o); return;
    case Type::kUsubr: delete static_cast<const UsubrObj*>(o); return;
    case Type::kExsubr: delete static_cast<const ExsubrObj*>(o); return;
    case Type::kEname:
    case Type::kPickset: delete static_cast<const NameObj*>(o); return;
    case Type::kList: return;
  }
}

// Frees an atom whose count reached zero. The kinds an entity list holds by
// the thousand (reals, strings, entity names, integers outside the shared
// range) go straight back to their pools; the others through
// destroyValueAtom, whose destructors may release further values.
[[gnu::always_inline]] inline void freeAtom(const Obj* o) noexcept {
  switch (o->type) {
    case Type::kInt: giveCell(const_cast<Obj*>(o), sizeof(IntObj)); return;
    case Type::kReal: giveCell(const_cast<Obj*>(o), sizeof(RealObj)); return;
    case Type::kStr: giveCell(const_cast<Obj*>(o), StrObj::bytesFor(static_cast<const StrObj*>(o)->size)); return;
    case Type::kEname:
    case Type::kPickset: giveCell(const_cast<Obj*>(o), sizeof(NameObj)); return;
    default: destroyValueAtom(o); return;
  }
}

// Drops one reference that a dying cell held; answers the object when that
// was its last one and it is a cell (the caller frees it), frees an atom at
// once, and sends what only destroyValueAtom may free (a user function,
// whose body can be deep) to the pending list.
[[gnu::always_inline]] inline const Obj* dropHeld(const Obj* o, std::vector<const Obj*>& pending) noexcept {
  if (!o || --o->refs != 0) return nullptr;
  if (o->type == Type::kList) return o;
  if (o->type == Type::kUsubr) pending.push_back(o);
  else freeAtom(o);
  return nullptr;
}

// Gives a cell back to its pool. Its car and cdr have been dropped by hand:
// a Cons holds only those two references, so nothing else needs its
// destructor.
[[gnu::always_inline]] inline void giveCons(const Obj* o) noexcept {
  giveCell(const_cast<Obj*>(o), sizeof(Cons));
}

std::vector<const Obj*>* g_releasePending = nullptr;  // made once, never destroyed
bool g_releasing = false;

// Frees a list whose count reached zero, and what only it held: the spine is
// followed in the loop, and an item that is a list (an entity list's pairs
// and points) has its own spine freed the same way at once; a list inside
// such an item waits in the pending list, so the stack stays constant.
void freeList(const Obj* list, std::vector<const Obj*>& pending) noexcept {
  const Obj* p = list;
  while (p) {
    const auto* cell = static_cast<const Cons*>(p);
    const Obj* item = dropHeld(cell->car.get(), pending);
    const Obj* next = dropHeld(cell->cdr.get(), pending);
    giveCons(cell);
    // The item's spine: its cars that are lists wait.
    while (item) {
      const auto* inner = static_cast<const Cons*>(item);
      if (const Obj* deeper = dropHeld(inner->car.get(), pending)) pending.push_back(deeper);
      const Obj* rest = dropHeld(inner->cdr.get(), pending);
      giveCons(inner);
      item = rest;
    }
    p = next;
  }
}

}  // namespace

// Freeing a list of any length or depth takes constant stack (freeList), and
// everything a dying function's body releases while the loop runs waits in
// the pending list.
void releaseObj(const Obj* o) noexcept {
  // A number, string or name holds nothing: it goes back to its pool at
  // once, whatever else is being freed.
  if (o->type != Type::kList && o->type != Type::kUsubr && o->type != Type::kSubr) {
    freeAtom(o);
    return;
  }
  if (!g_releasePending) g_releasePending = new std::vector<const Obj*>;
  std::vector<const Obj*>& pending = *g_releasePending;
  if (g_releasing) {
    pending.push_back(o);
    return;
  }
  g_releasing = true;
  for (;;) {
    if (o->type == Type::kList) freeList(o, pending);
    else freeAtom(o);
    if (pending.empty()) break;
    o = pending.back();
    pending.pop_back();
  }
  g_releasing = false;
}

// ---- making values -------------------------------------------------------------

namespace smallints {
namespace {
template <std::size_t... I>
constexpr std::array<IntObj, sizeof...(I)> smallIntObjects(std::index_sequence<I...>) {
  return {IntObj(kLow + static_cast<std::int32_t>(I), 1)...};
}
}  // namespace
// Constant-initialised, so that they are there before any code runs.
constinit const std::array<IntObj, kHigh - kLow + 1> table =
    smallIntObjects(std::make_index_sequence<kHigh - kLow + 1>());
}  // namespace smallints

Value makeIntObj(std::int32_t v) { return makeObj<IntObj>(v); }

Value makeStr(std::wstring_view v) {
  if (v.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  auto* str = new (takeCell(StrObj::bytesFor(v.size()))) StrObj(static_cast<std::uint32_t>(v.size()));
  auto* out = const_cast<wchar_t*>(str->chars());
  std::char_traits<wchar_t>::copy(out, v.data(), v.size());
  out[v.size()] = L'\0';
  return Value(str);
}
Value makeList(std::vector<Value>&& items, Value tail) {
  Value list = std::move(tail);
  for (auto it = items.rbegin(); it != items.rend(); ++it) list = makeCons(std::move(*it), std::move(list));
  return list;
}

Value makeList(const std::vector<Value>& items, Value tail) {
  Value list = std::move(tail);
  for (auto it = items.rbegin(); it != items.rend(); ++it) list = makeCons(*it, std::move(list));
  return list;
}
Value makeBool(bool b) { return b ? symT() : nullptr; }

// Symbols live as long as the program: the table is never destroyed.
Ref<const Symbol> intern(std::wstring_view name) {
  static auto& table = *new std::unordered_map<std::wstring, Ref<const Symbol>>;
  std::wstring key = toUpper(name);
  auto it = table.find(key);
  if (it != table.end()) return it->second;
  auto sym = makeObj<Symbol>(key, static_cast<std::uint32_t>(table.size()));
  table.emplace(std::move(key), sym);
  return sym;
}
const Value& symT() {
  static const Value t = intern(L"T");
  return t;
}
const Value& symQuote() {
  static const Value q = intern(L"QUOTE");
  return q;
}

double numOf(const Value& v) { return v->type == Type::kInt ? static_cast<double>(intOf(v)) : realOf(v); }

bool listItems(const Value& list, std::vector<Value>& out) {
  out.clear();
  Value p = list;
  while (isCons(p)) {
    out.push_back(asCons(p).car);
    p = asCons(p).cdr;
  }
  return !p;
}

const wchar_t* typeName(const Value& v) {
  if (!v) return L"";
  switch (v->type) {
    case Type::kInt: return L"INT";
    case Type::kReal: return L"REAL";
    case Type::kStr: return L"STR";
    case Type::kSym: return L"SYM";
    case Type::kList: return L"LIST";
    case Type::kSubr: return L"SUBR";
    case Type::kUsubr: return L"USUBR";
    case Type::kExsubr: return L"EXRXSUBR";
    case Type::kEname: return L"ENAME";
    case Type::kPickset: return L"PICKSET";
  }
  return L"";
}

std::wstring realToText(double v) {
  if (std::isnan(v)) return L"1.#QNAN";
  if (std::isinf(v)) return v > 0 ? L"1.#INF" : L"-1.#INF";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  std::string s(buf, res.ptr);
  const auto e = s.find('e');
  if (s.find('.') == std::string::npos) {
    if (e == std::string::npos) s += ".0";
    else s.insert(e, ".0");
  }
  return fromUtf8(s);
}

namespace {

std::wstring quoteString(std::wstring_view s) {
  std::wstring out = L"\"";
  for (wchar_t c : s) {
    switch (c) {
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      case 27: out += L"\\e"; break;
      default:
        if (c < 32) {
          wchar_t oct[8];
          std::swprintf(oct, 8, L"\\%03o", static_cast<unsigned>(c));
          out += oct;
        } else {
          out += c;
        }
    }
  }
  return out + L"\"";
}

std::wstring hexName(std::int64_t n) {
  wchar_t buf[32];
  std::swprintf(buf, 32, L"%llx", static_cast<unsigned long long>(n));
  return buf;
}

void print(std::wstring& out, const Value& v, bool readable, int depth) {
  if (!v) {
    out += L"nil";
    return;
  }
  switch (v->type) {
    case Type::kInt: out += std::to_wstring(intOf(v)); return;
    case Type::kReal: out += realToText(realOf(v)); return;
    case Type::kStr:
      if (readable) out += quoteString(strOf(v));
      else out += strOf(v);
      return;
    case Type::kSym: out += symOf(v).name; return;
    case Type::kSubr: out += L"#<SUBR " + static_cast<const SubrObj&>(*v).builtin->name + L">"; return;
    case Type::kUsubr: out += L"#<USUBR " + static_cast<const UsubrObj&>(*v).name + L">"; return;
    case Type::kExsubr: out += L"#<EXRXSUBR " + static_cast<const ExsubrObj&>(*v).name + L">"; return;
    // An entity name holds (database serial, handle): the handle tells
    // entities of one drawing apart.
    case Type::kEname: out += L"<Entity name: " + hexName(nameOf(v).name[1]) + L">"; return;
    case Type::kPickset: out += L"<Selection set: " + hexName(nameOf(v).name[0]) + L">"; return;
    case Type::kList: break;
  }
  if (depth >= kMaxNesting) {
    out += L"(...)";
    return;
  }
  out += L'(';
  Value p = v;
  bool first = true;
  while (isCons(p)) {
    if (!first) out += L' ';
    first = false;
    print(out, asCons(p).car, readable, depth + 1);
    p = asCons(p).cdr;
  }
  if (p) {
    out += L" . ";
    print(out, p, readable, depth + 1);
  }
  out += L')';
}

bool equalAt(const Value& a, const Value& b, double fuzz, int depth) {
  Value x = a, y = b;
  for (;;) {
    if (x == y) return true;
    if (!x || !y) return false;
    if (isNumber(x) && isNumber(y)) {
      if (x->type == Type::kInt && y->type == Type::kInt) return intOf(x) == intOf(y);
      return std::fabs(numOf(x) - numOf(y)) <= fuzz;
    }
    if (x->type != y->type) return false;
    switch (x->type) {
      case Type::kStr: return strOf(x) == strOf(y);
      case Type::kEname:
      case Type::kPickset: return ads_name_equal(nameOf(x).name, nameOf(y).name);
      case Type::kSubr:
        return static_cast<const SubrObj&>(*x).builtin == static_cast<const SubrObj&>(*y).builtin;
      case Type::kExsubr:
        return static_cast<const ExsubrObj&>(*x).name == static_cast<const ExsubrObj&>(*y).name;
      case Type::kList: break;
      default: return false;  // symbols are interned; user functions compare by identity
    }
    if (depth >= kMaxNesting) fail(L"list nested too deeply");
    if (!equalAt(asCons(x).car, asCons(y).car, fuzz, depth + 1)) return false;
    x = asCons(x).cdr;
    y = asCons(y).cdr;
  }
}

}  // namespace

std::wstring toText(const Value& v, bool readable) {
  std::wstring out;
  print(out, v, readable, 0);
  return out;
}

bool eqValues(const Value& a, const Value& b) {
  if (a == b) return true;
  if (!a || !b || a->type != b->type) return false;
  switch (a->type) {
    case Type::kInt: return intOf(a) == intOf(b);
    case Type::kEname:
    case Type::kPickset: return ads_name_equal(nameOf(a).name, nameOf(b).name);
    case Type::kSubr:
      return static_cast<const SubrObj&>(*a).builtin == static_cast<const SubrObj&>(*b).builtin;
    case Type::kExsubr:
      return static_cast<const ExsubrObj&>(*a).name == static_cast<const ExsubrObj&>(*b).name;
    default: return false;
  }
}

bool equalValues(const Value& a, const Value& b, double fuzz) { return equalAt(a, b, fuzz, 0); }

}  // namespace dv::lisp
