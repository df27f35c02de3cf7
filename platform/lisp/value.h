#pragma once
// LISP values.
//
// A value is a counted reference (Ref) to an immutable object; nil is the
// null reference. Nothing ever changes a cons cell after it is made, so
// lists can be shared freely and no cycle can form. Symbols are interned:
// one object per name, names kept in upper case (the reader folds case), so
// two symbols are the same symbol exactly when their pointers are equal.
//
// The count lives in the object and is not atomic: values belong to the
// thread that evaluates LISP, as the interpreter, the symbol table and the
// built-in table do. Cells, numbers, strings and names come from pools of
// cells of their size (value.cpp), so making and dropping the values of an
// entity list costs no trip through malloc per value.
//
// Integers are 32 bits and wrap on overflow as the host's LISP does; an
// integer literal out of that range reads as a real. Entity names and
// selection sets are values of their own that carry an ads_name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ads/adscodes.h"

namespace dv::lisp {

enum class Type { kInt, kReal, kStr, kSym, kList, kSubr, kUsubr, kExsubr, kEname, kPickset };

struct Obj {
  explicit constexpr Obj(Type t, std::uint32_t held = 0) : type(t), refs(held) {}
  Obj(const Obj&) = delete;
  Obj& operator=(const Obj&) = delete;
  const Type type;
  // References held by Ref values; the object goes when it drops to zero.
  mutable std::uint32_t refs;

 protected:
  // Objects are destroyed through their type (releaseObj), never through a
  // pointer to Obj.
  ~Obj() = default;
};

// Frees an object whose count reached zero (and what only it held).
void releaseObj(const Obj* o) noexcept;

// A counted reference to an object of the LISP heap.
template <typename T>
class Ref {
 public:
  using element_type = T;
  constexpr Ref() noexcept = default;
  constexpr Ref(std::nullptr_t) noexcept {}  // NOLINT: nil converts implicitly, as for a pointer
  // A new reference to p (which may be held by other references already).
  explicit Ref(T* p) noexcept : p_(p) { retain(); }
  Ref(const Ref& o) noexcept : p_(o.p_) { retain(); }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) noexcept : p_(o.get()) {  // NOLINT: as a pointer to a derived class converts
    retain();
  }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& o) noexcept : p_(o.release()) {}  // NOLINT
  ~Ref() { drop(); }
  Ref& operator=(const Ref& o) noexcept {
    Ref(o).swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    Ref(std::move(o)).swap(*this);
    return *this;
  }
  Ref& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  void reset() noexcept { Ref().swap(*this); }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
  // Gives up the reference without dropping it: the caller now holds it.
  T* release() noexcept { return std::exchange(p_, nullptr); }
  // Makes a nil reference refer to p, taking over a reference the caller
  // holds (the count does not change; nothing is dropped).
  void adoptIntoNil(T* p) noexcept { p_ = p; }
  // Takes over a reference the caller holds (the count does not change).
  static Ref adopt(T* p) noexcept {
    Ref r;
    r.p_ = p;
    return r;
  }

  T* get() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  void retain() const noexcept {
    if (p_) ++p_->refs;
  }
  void drop() noexcept {
    if (p_ && --p_->refs == 0) releaseObj(p_);
  }
  T* p_ = nullptr;
};

// A reference of another static type to the same object (the caller knows
// its type).
template <typename T, typename U>
Ref<T> refCast(const Ref<U>& r) noexcept {
  return Ref<T>(static_cast<T*>(r.get()));
}

// new and delete of the small value classes go to pools of cells of their
// size: a free list per size (rounded up to 8 bytes), refilled from blocks
// that are never given back (value.cpp). Inline, as making and dropping a
// value is the interpreter's commonest work.
namespace cells {
#if defined(__SANITIZE_ADDRESS__)
#define DV_LISP_CELLS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DV_LISP_CELLS_ASAN 1
#endif
#endif
#ifdef DV_LISP_CELLS_ASAN
extern "C" void __asan_poison_memory_region(void const volatile* addr, std::size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, std::size_t size);
// A free cell is poisoned, so that a value used after it was freed is
// reported as it would be with malloc.
inline void poison(void* p, std::size_t n) { __asan_poison_memory_region(p, n); }
inline void unpoison(void* p, std::size_t n) { __asan_unpoison_memory_region(p, n); }
#else
inline void poison(void*, std::size_t) {}
inline void unpoison(void*, std::size_t) {}
#endif
inline constexpr std::size_t kGrain = 8;
inline constexpr std::size_t kClasses = 16;  // cells of 8 to 128 bytes
struct Free {
  Free* next;
};
extern Free* freeLists[kClasses];
// Fills the free list of a size class from a new block and takes one cell.
void* refill(std::size_t cls);
}  // namespace cells

[[gnu::always_inline]] inline void* takeCell(std::size_t size) {
  const std::size_t cls = (size - 1) / cells::kGrain;
  if (cls >= cells::kClasses) return ::operator new(size);
  cells::Free* cell = cells::freeLists[cls];
  if (!cell) return cells::refill(cls);
  cells::unpoison(cell, (cls + 1) * cells::kGrain);
  cells::freeLists[cls] = cell->next;
  return cell;
}
[[gnu::always_inline]] inline void giveCell(void* p, std::size_t size) noexcept {
  const std::size_t cls = (size - 1) / cells::kGrain;
  if (cls >= cells::kClasses) {
    ::operator delete(p);
    return;
  }
  auto* cell = static_cast<cells::Free*>(p);
  cell->next = cells::freeLists[cls];
  cells::freeLists[cls] = cell;
  cells::poison(cell, (cls + 1) * cells::kGrain);
}
template <typename Self>
struct Pooled {
  [[gnu::always_inline]] static void* operator new(std::size_t size) { return takeCell(size); }
  [[gnu::always_inline]] static void operator delete(void* p, std::size_t size) noexcept { giveCell(p, size); }
};

using Value = Ref<const Obj>;
using Args = std::vector<Value>;

class Interp;
// A built-in function: receives its evaluated arguments.
using BuiltinFn = std::function<Value(Interp&, const Args&)>;
using BuiltinPtr = Value (*)(Interp&, const Args&);
// A special form: receives its unevaluated arguments (the form's cdr).
using SpecialFormFn = Value (*)(Interp&, const Value& args);

struct IntObj : Obj, Pooled<IntObj> {
  explicit constexpr IntObj(std::int32_t v, std::uint32_t held = 0) : Obj(Type::kInt, held), value(v) {}
  std::int32_t value;
};
struct RealObj : Obj, Pooled<RealObj> {
  explicit RealObj(double v, std::uint32_t held = 0) : Obj(Type::kReal, held), value(v) {}
  double value;
};
// A string: its characters follow the object in the same cell, with a NUL
// after them so that they can be handed on as a C string (makeStr).
struct StrObj : Obj {
  explicit StrObj(std::uint32_t n, std::uint32_t held = 0) : Obj(Type::kStr, held), size(n) {}
  const std::uint32_t size;  // characters, the NUL after them not counted
  const wchar_t* chars() const { return reinterpret_cast<const wchar_t*>(this + 1); }
  std::wstring_view view() const { return {chars(), size}; }
  // The cell a string of n characters takes.
  static constexpr std::size_t bytesFor(std::size_t n) { return sizeof(StrObj) + (n + 1) * sizeof(wchar_t); }
};
struct Builtin {
  std::wstring name;  // upper case
  BuiltinFn fn;
  // fn's function when it holds a plain function (most do), so that a call
  // costs one indirect call.
  BuiltinPtr direct = nullptr;
  Value call(Interp& in, const Args& args) const { return direct ? direct(in, args) : fn(in, args); }
};
struct Symbol : Obj {
  Symbol(std::wstring n, std::uint32_t i) : Obj(Type::kSym), name(std::move(n)), id(i) {}
  std::wstring name;  // upper case
  // Symbols are numbered from 0 as they are interned: an interpreter keeps
  // a symbol's value at this index.
  const std::uint32_t id;
  // What a call with this symbol at its head finds without a look-up by
  // name: the special form, and the built-in function of the name (both
  // kept current by their tables).
  mutable SpecialFormFn special = nullptr;
  mutable const Builtin* builtin = nullptr;
};
struct Cons : Obj, Pooled<Cons> {
  Cons(Value a, Value d) : Obj(Type::kList), car(std::move(a)), cdr(std::move(d)) {}
  // A cell that takes over references its maker holds (no count changes),
  // itself held once by that maker (see heldCons).
  struct Adopt {};
  Cons(Adopt, const Obj* a, const Obj* d) noexcept
      : Obj(Type::kList, 1), car(Value::adopt(a)), cdr(Value::adopt(d)) {}
  Value car;
  Value cdr;
};
struct SubrObj : Obj {
  explicit SubrObj(std::shared_ptr<const Builtin> b) : Obj(Type::kSubr), builtin(std::move(b)) {}
  std::shared_ptr<const Builtin> builtin;
};
// A function made by defun or lambda: parameters, locals (after "/") and body.
struct UsubrObj : Obj {
  UsubrObj() : Obj(Type::kUsubr) {}
  std::wstring name;  // the defun name, or "LAMBDA"
  std::vector<Ref<const Symbol>> params;
  std::vector<Ref<const Symbol>> locals;
  Value body;  // list of forms
};
// A function that a module defined: looked up by name in the current
// document's function table each time it is called.
struct ExsubrObj : Obj {
  explicit ExsubrObj(std::wstring n) : Obj(Type::kExsubr), name(std::move(n)) {}
  std::wstring name;  // upper case
};
struct NameObj : Obj, Pooled<NameObj> {
  NameObj(Type t, const ads_name n, std::uint32_t held = 0) : Obj(t, held) { ads_name_set(n, name); }
  ads_name name;
};

// A new object of the LISP heap as a value.
template <typename T, typename... A>
[[gnu::always_inline]] inline Ref<const T> makeObj(A&&... args) {
  return Ref<const T>(new T(std::forward<A>(args)...));
}

// ---- making values ----------------------------------------------------------
// Small integers (every group code of an entity list among them) are made
// once and shared: values never change, and eq compares integers by value.
// They are static objects that hold a reference of their own, so they are
// never freed.
namespace smallints {
inline constexpr std::int32_t kLow = -64, kHigh = 1100;
extern const std::array<IntObj, kHigh - kLow + 1> table;
}  // namespace smallints
Value makeIntObj(std::int32_t v);  // any integer, as a new object
[[gnu::always_inline]] inline Value makeInt(std::int32_t v) {
  if (v < smallints::kLow || v > smallints::kHigh) return makeObj<IntObj>(v);
  return Value(&smallints::table[v - smallints::kLow]);
}
[[gnu::always_inline]] inline Value makeReal(double v) { return makeObj<RealObj>(v); }
Value makeStr(std::wstring_view v);
[[gnu::always_inline]] inline Value makeCons(Value car, Value cdr) { return makeObj<Cons>(std::move(car), std::move(cdr)); }
// Makes a list front to back: each add puts a cell at its end (the cells
// are the builder's alone until take hands the list out).
class ListBuilder {
 public:
  void add(Value item) {
    Cons* cell = new Cons(std::move(item), nullptr);
    Value held(cell);
    if (last_) last_->cdr = std::move(held);
    else head_ = std::move(held);
    last_ = cell;
  }
  bool empty() const { return !last_; }
  // The list, ending in tail (nil for a proper list); the builder is empty
  // again.
  Value take(Value tail = nullptr) {
    if (!last_) return tail;
    last_->cdr = std::move(tail);
    last_ = nullptr;
    return std::move(head_);
  }

 private:
  Value head_;
  Cons* last_ = nullptr;
};
Value makeList(const std::vector<Value>& items, Value tail = nullptr);
// The same, taking the items over (no reference counts change).
Value makeList(std::vector<Value>&& items, Value tail = nullptr);
inline Value makeEname(const ads_name name) { return makeObj<NameObj>(Type::kEname, name); }
inline Value makePickset(const ads_name name) { return makeObj<NameObj>(Type::kPickset, name); }
Value makeBool(bool b);  // T or nil

// ---- making values by the thousand ------------------------------------------
// For code that makes many values at once (an entity list): each maker
// answers a new object already held once by its caller, as a raw pointer to
// hand on to a cell made with heldCons (which takes over both references it
// is given) or to Value::adopt. No count goes up and down on the way.
//
// The memory of a value is taken before anything is made in it: should a
// pool be unable to grow (std::bad_alloc), nothing is left half made;
// heldPair drops the value it was to take over, the other makers leave
// theirs the caller's.
namespace cells {
// Adds a new block's cells to the free list of a size class.
void grow(std::size_t cls);
namespace detail {
// Steps along the free list while it has cells, unrolled: out[I] for each I.
template <std::size_t N, std::size_t... I>
[[gnu::always_inline]] inline bool walkCells(Free*& cell, std::size_t bytes, void* (&out)[N],
                                             std::index_sequence<I...>) noexcept {
  return ((cell ? (unpoison(cell, bytes), out[I] = cell, cell = cell->next, true) : false) && ...);
}
}  // namespace detail
// N cells of a size class when its free list holds them, without growing
// the pool: false, and nothing taken, otherwise. The list is walked first,
// and only when it holds N cells are they taken.
template <std::size_t N>
[[gnu::always_inline]] inline bool tryTakeCells(std::size_t cls, void* (&out)[N]) noexcept {
  static_assert(N > 0);
  const std::size_t bytes = (cls + 1) * kGrain;
  Free* cell = freeLists[cls];
  if (detail::walkCells(cell, bytes, out, std::make_index_sequence<N>())) [[likely]] {
    freeLists[cls] = cell;
    return true;
  }
  // Back as they were: the cells walked are poisoned again.
  for (Free* walked = freeLists[cls]; walked;) {
    Free* next = walked->next;
    poison(walked, bytes);
    walked = next;
  }
  return false;
}
// Puts back the cells that the last tryTakeCells of their class took, before
// anything was made in them or taken from the class since.
template <std::size_t N>
[[gnu::always_inline]] inline void untakeCells(std::size_t cls, void* (&taken)[N]) noexcept {
  freeLists[cls] = static_cast<Free*>(taken[0]);
  for (void* cell : taken) poison(cell, (cls + 1) * kGrain);
}
// N cells of class a and M of class b, all or none, without growing the
// pools.
template <std::size_t N, std::size_t M>
[[gnu::always_inline]] inline bool tryTakeCells(std::size_t a, void* (&inA)[N], std::size_t b, void* (&inB)[M]) noexcept {
  if (!tryTakeCells(a, inA)) return false;
  if (tryTakeCells(b, inB)) return true;
  untakeCells(a, inA);
  return false;
}
// N cells of one size, all or none, the pool grown when it runs short.
template <std::size_t N>
[[gnu::always_inline]] inline void takeCells(std::size_t size, void* (&out)[N]) {
  const std::size_t cls = (size - 1) / kGrain;
  while (!tryTakeCells(cls, out)) grow(cls);
}
}  // namespace cells
// Drops a reference held as a raw pointer (nil is nothing to drop).
[[gnu::always_inline]] inline void releaseHeld(const Obj* o) noexcept {
  if (o && --o->refs == 0) releaseObj(o);
}
// Another reference to an object held already.
[[gnu::always_inline]] inline const Obj* retainHeld(const Obj* o) noexcept {
  if (o) ++o->refs;
  return o;
}
// The shared object of an integer from smallints::kLow to kHigh (the
// caller checked the range).
[[gnu::always_inline]] inline const Obj* heldSmallInt(std::int32_t v) noexcept {
  return retainHeld(&smallints::table[v - smallints::kLow]);
}
[[gnu::always_inline]] inline const Obj* heldInt(std::int32_t v) {
  if (v < smallints::kLow || v > smallints::kHigh) return new IntObj(v, 1);
  return heldSmallInt(v);
}
[[gnu::always_inline]] inline const Obj* heldReal(double v) { return new RealObj(v, 1); }
[[gnu::always_inline]] inline const Obj* heldEname(const ads_name name) { return new NameObj(Type::kEname, name, 1); }
// A string; its cell holds the characters and a NUL after them.
[[gnu::always_inline]] inline const Obj* heldStr(std::wstring_view v) {
  if (v.size() >= UINT32_MAX) throw std::bad_alloc();
  auto* str = ::new (takeCell(StrObj::bytesFor(v.size()))) StrObj(static_cast<std::uint32_t>(v.size()), 1);
  auto* out = const_cast<wchar_t*>(str->chars());
  std::char_traits<wchar_t>::copy(out, v.data(), v.size());
  out[v.size()] = L'\0';
  return str;
}
// A cell of car and cdr, which it takes over (on std::bad_alloc they stay
// the caller's).
[[gnu::always_inline]] inline const Obj* heldCons(const Obj* car, const Obj* cdr) {
  return new Cons(Cons::Adopt{}, car, cdr);
}
// A cell for an object that will take over held: when none can be had,
// held is dropped before the failure goes on.
[[gnu::always_inline]] inline void* takeCellFor(std::size_t size, const Obj* held) {
  try {
    return takeCell(size);
  } catch (...) {
    releaseHeld(held);
    throw;
  }
}
// (code . value), taking over value (also when it fails). code must be a
// shared integer (from smallints::kLow to kHigh), as every group code up to
// 1100 is.
[[gnu::always_inline]] inline const Obj* heldPair(std::int32_t code, const Obj* value) {
  return ::new (takeCellFor(sizeof(Cons), value)) Cons(Cons::Adopt{}, heldSmallInt(code), value);
}
namespace detail {
// (code . value) with a value made by make(): the cell is taken first, so
// that a failure leaves nothing made.
template <typename Make>
[[gnu::always_inline]] inline const Obj* heldPairMade(std::int32_t code, Make&& make) {
  void* cell = takeCell(sizeof(Cons));
  const Obj* value;
  try {
    value = make();
  } catch (...) {
    giveCell(cell, sizeof(Cons));
    throw;
  }
  return ::new (cell) Cons(Cons::Adopt{}, heldSmallInt(code), value);
}
}  // namespace detail
// (code . value) for a real, a string and an entity name; code as for
// heldPair.
[[gnu::always_inline]] inline const Obj* heldRealPair(std::int32_t code, double v) {
  return detail::heldPairMade(code, [v] { return heldReal(v); });
}
[[gnu::always_inline]] inline const Obj* heldStrPair(std::int32_t code, std::wstring_view v) {
  return detail::heldPairMade(code, [v] { return heldStr(v); });
}
[[gnu::always_inline]] inline const Obj* heldEnamePair(std::int32_t code, const ads_name name) {
  return detail::heldPairMade(code, [name] { return heldEname(name); });
}
namespace detail {
template <std::size_t Reals>
[[gnu::always_inline]] inline const Obj* heldPoint(std::int32_t code, const double (&v)[3]) {
  static_assert(Reals == 2 || Reals == 3);
  void* cell[Reals + 1];
  void* num[Reals];
  cells::takeCells(sizeof(Cons), cell);
  try {
    cells::takeCells(sizeof(RealObj), num);
  } catch (...) {
    for (void* c : cell) giveCell(c, sizeof(Cons));
    throw;
  }
  const Obj* rest = nullptr;
  if constexpr (Reals == 3) rest = ::new (cell[3]) Cons(Cons::Adopt{}, ::new (num[2]) RealObj(v[2], 1), rest);
  rest = ::new (cell[2]) Cons(Cons::Adopt{}, ::new (num[1]) RealObj(v[1], 1), rest);
  rest = ::new (cell[1]) Cons(Cons::Adopt{}, ::new (num[0]) RealObj(v[0], 1), rest);
  return ::new (cell[0]) Cons(Cons::Adopt{}, heldSmallInt(code), rest);
}
}  // namespace detail
// (code x y z), or (code x y) without z: three or four cells and two or
// three reals made at once. code as for heldPair.
[[gnu::always_inline]] inline const Obj* heldPoint(std::int32_t code, double x, double y, const double* z) {
  const double v[3] = {x, y, z ? *z : 0.0};
  return z ? detail::heldPoint<3>(code, v) : detail::heldPoint<2>(code, v);
}

// The interned symbol of a name (folded to upper case).
Ref<const Symbol> intern(std::wstring_view name);
const Value& symT();
const Value& symQuote();

// ---- looking at values ------------------------------------------------------
inline bool isNil(const Value& v) { return !v; }
inline bool isType(const Value& v, Type t) { return v && v->type == t; }
inline bool isCons(const Value& v) { return isType(v, Type::kList); }
inline bool isNumber(const Value& v) { return isType(v, Type::kInt) || isType(v, Type::kReal); }
inline bool isSymbol(const Value& v) { return isType(v, Type::kSym); }
inline bool isFunction(const Value& v) {
  return isType(v, Type::kSubr) || isType(v, Type::kUsubr) || isType(v, Type::kExsubr);
}
inline const Cons& asCons(const Value& v) { return static_cast<const Cons&>(*v); }
inline std::int32_t intOf(const Value& v) { return static_cast<const IntObj&>(*v).value; }
inline double realOf(const Value& v) { return static_cast<const RealObj&>(*v).value; }
inline std::wstring_view strOf(const Value& v) { return static_cast<const StrObj&>(*v).view(); }
// The same as a C string (it ends at the first NUL it holds).
inline const wchar_t* strChars(const Value& v) { return static_cast<const StrObj&>(*v).chars(); }
inline const Symbol& symOf(const Value& v) { return static_cast<const Symbol&>(*v); }
inline const NameObj& nameOf(const Value& v) { return static_cast<const NameObj&>(*v); }
// A number as a double (the caller checked isNumber).
double numOf(const Value& v);
inline Value car(const Value& v) { return isCons(v) ? asCons(v).car : nullptr; }
inline Value cdr(const Value& v) { return isCons(v) ? asCons(v).cdr : nullptr; }
// The elements of a proper list; false for an atom other than nil or a
// list that ends in a dotted tail.
bool listItems(const Value& list, std::vector<Value>& out);
// The type name that (type v) answers: INT, REAL, STR, SYM, LIST, SUBR,
// USUBR, EXRXSUBR, ENAME, PICKSET; empty for nil.
const wchar_t* typeName(const Value& v);

// ---- printing ---------------------------------------------------------------
// princ form (strings as they are) or prin1 form (strings quoted with
// escapes). Reals print with six significant digits and always a decimal
// point: 1.0, 3.14159, 1.0e+10. A list nested deeper than lisp/stack.h
// lets routines follow prints as "(...)".
std::wstring toText(const Value& v, bool readable);
std::wstring realToText(double v);

// ---- comparing --------------------------------------------------------------
// eq: the same object, the same symbol, or integers, entity names or
// selection sets of the same value.
bool eqValues(const Value& a, const Value& b);
// equal: the same structure; numbers (integer or real) agree within fuzz.
// Lists nested deeper than lisp/stack.h lets routines follow fail with
// "list nested too deeply".
bool equalValues(const Value& a, const Value& b, double fuzz = 0.0);

}  // namespace dv::lisp
