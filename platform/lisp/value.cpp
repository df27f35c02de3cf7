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
#include "lisp/stack.h"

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

void grow(std::size_t cls) { giveCell(refill(cls), (cls + 1) * kGrain); }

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

// The size class of the cell of each kind of atom that goes straight back
// to its pool, plus one (0: a string, whose cell fits its characters, or a
// kind only destroyValueAtom frees).
constexpr std::uint8_t kAtomCellClass[] = {
    (sizeof(IntObj) - 1) / cells::kGrain + 1,   // kInt
    (sizeof(RealObj) - 1) / cells::kGrain + 1,  // kReal
    0, 0, 0, 0, 0, 0,                           // kStr, kSym, kList, kSubr, kUsubr, kExsubr
    (sizeof(NameObj) - 1) / cells::kGrain + 1,  // kEname
    (sizeof(NameObj) - 1) / cells::kGrain + 1,  // kPickset
};
static_assert(std::size(kAtomCellClass) == static_cast<std::size_t>(Type::kPickset) + 1 &&
              static_cast<int>(Type::kReal) == 1 && static_cast<int>(Type::kEname) == 8);

// Gives a cell of size class cls back to its pool.
[[gnu::always_inline]] inline void giveClassCell(const Obj* o, std::size_t cls) noexcept {
  auto* cell = reinterpret_cast<cells::Free*>(const_cast<Obj*>(o));
  cell->next = cells::freeLists[cls];
  cells::freeLists[cls] = cell;
  cells::poison(cell, (cls + 1) * cells::kGrain);
}

// Frees an atom whose count reached zero. The kinds an entity list holds by
// the thousand (reals, strings, entity names, integers outside the shared
// range) go straight back to their pools; the others through
// destroyValueAtom, whose destructors may release further values.
[[gnu::always_inline]] inline void freeAtom(const Obj* o) noexcept {
  if (const std::size_t cls = kAtomCellClass[static_cast<std::size_t>(o->type)]) {
    giveClassCell(o, cls - 1);
    return;
  }
  if (o->type == Type::kStr) {
    giveCell(const_cast<Obj*>(o), StrObj::bytesFor(static_cast<const StrObj*>(o)->size));
    return;
  }
  destroyValueAtom(o);
}

constexpr std::size_t kNumberClass = (sizeof(RealObj) - 1) / cells::kGrain;
constexpr std::size_t kConsClass = (sizeof(Cons) - 1) / cells::kGrain;
static_assert((sizeof(IntObj) - 1) / cells::kGrain == kNumberClass &&
              (sizeof(NameObj) - 1) / cells::kGrain == kConsClass);

// The free lists of the two sizes a list is made of (numbers; cells and
// entity names), held apart while one list is freed, so that giving a cell
// back costs a store: the pools see them again when the list is done, or
// before anything else might touch the pools.
class FreeHeads {
 public:
  FreeHeads() : numbers_(cells::freeLists[kNumberClass]), conses_(cells::freeLists[kConsClass]) {}
  FreeHeads(const FreeHeads&) = delete;
  FreeHeads& operator=(const FreeHeads&) = delete;
  ~FreeHeads() { store(); }
  void store() noexcept {
    cells::freeLists[kNumberClass] = numbers_;
    cells::freeLists[kConsClass] = conses_;
  }
  void load() noexcept {
    numbers_ = cells::freeLists[kNumberClass];
    conses_ = cells::freeLists[kConsClass];
  }
  [[gnu::always_inline]] void giveNumber(const Obj* o) noexcept { push(numbers_, o, kNumberClass); }
  [[gnu::always_inline]] void giveCons(const Obj* o) noexcept { push(conses_, o, kConsClass); }

 private:
  [[gnu::always_inline]] static void push(cells::Free*& head, const Obj* o, std::size_t cls) noexcept {
    auto* cell = reinterpret_cast<cells::Free*>(const_cast<Obj*>(o));
    cell->next = head;
    head = cell;
    cells::poison(cell, (cls + 1) * cells::kGrain);
  }
  cells::Free* numbers_;
  cells::Free* conses_;
};

// An atom (not a cell) whose last reference a dying cell held: a number
// or a name goes onto its free list, a string back to its pool; what only
// destroyValueAtom may free waits in the pending list when it may be deep
// (a user function's body), or is destroyed with the pools seen as they
// are.
[[gnu::always_inline]] inline void freeHeldAtom(const Obj* o, FreeHeads& heads,
                                                std::vector<const Obj*>& pending) noexcept {
  const Type t = o->type;
  if (t == Type::kReal || t == Type::kInt) {
    heads.giveNumber(o);
    return;
  }
  if (t == Type::kEname || t == Type::kPickset) {
    heads.giveCons(o);
    return;
  }
  if (t == Type::kStr) {
    const std::size_t bytes = StrObj::bytesFor(static_cast<const StrObj*>(o)->size);
    const std::size_t cls = (bytes - 1) / cells::kGrain;
    if (cls == kNumberClass) heads.giveNumber(o);
    else if (cls == kConsClass) heads.giveCons(o);
    else giveCell(const_cast<Obj*>(o), bytes);
    return;
  }
  if (t == Type::kUsubr) {
    pending.push_back(o);
    return;
  }
  heads.store();
  destroyValueAtom(o);
  heads.load();
}

// Frees a list whose count reached zero, and what only it held: the spine is
// followed in the loop, and an item that is a list (an entity list's pairs
// and points) has its own spine freed the same way at once; a list inside
// such an item waits in the pending list, so the stack stays constant.
// Shared values (small integers, kept groups) only lose a reference.
void freeList(const Obj* list, std::vector<const Obj*>& pending) noexcept {
  FreeHeads heads;
  const auto* cell = static_cast<const Cons*>(list);
  for (;;) {
    const Obj* item = cell->car.get();
    const Obj* next = cell->cdr.get();
    heads.giveCons(cell);
    if (item && --item->refs == 0) {
      if (item->type != Type::kList) {
        freeHeldAtom(item, heads, pending);
      } else {
        // The item's spine: its cars that are lists wait.
        const auto* inner = static_cast<const Cons*>(item);
        for (;;) {
          const Obj* head = inner->car.get();
          const Obj* rest = inner->cdr.get();
          heads.giveCons(inner);
          if (head && --head->refs == 0) {
            if (head->type == Type::kList) pending.push_back(head);
            else freeHeldAtom(head, heads, pending);
          }
          if (!rest || --rest->refs != 0) break;
          if (rest->type != Type::kList) {
            freeHeldAtom(rest, heads, pending);
            break;
          }
          inner = static_cast<const Cons*>(rest);
        }
      }
    }
    if (!next || --next->refs != 0) return;
    if (next->type != Type::kList) {
      freeHeldAtom(next, heads, pending);
      return;
    }
    cell = static_cast<const Cons*>(next);
  }
}

std::vector<const Obj*>* g_releasePending = nullptr;  // made once, never destroyed
bool g_releasing = false;
}  // namespace

namespace {

// Frees a list, a function or another atom that destroyValueAtom frees.
// Freeing a list of any length or depth takes constant stack (freeList), and
// everything a dying function's body releases while the loop runs waits in
// the pending list.
[[gnu::noinline]] void releaseHolder(const Obj* o) noexcept {
  // A string, symbol or module function holds no value: it goes at once,
  // whatever else is being freed.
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

}  // namespace

void releaseObj(const Obj* o) noexcept {
  // A number or a name goes back to its pool at once (the commonest case,
  // kept free of the work of the others).
  if (const std::size_t cls = kAtomCellClass[static_cast<std::size_t>(o->type)]) [[likely]] {
    giveClassCell(o, cls - 1);
    return;
  }
  releaseHolder(o);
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

Value makeStr(std::wstring_view v) { return Value::adopt(heldStr(v)); }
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
  if (!mayEnterList(depth)) {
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
    if (!mayEnterList(depth)) fail(L"list nested too deeply");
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
