#pragma once
// LISP values.
//
// A value is a shared pointer to an immutable object; nil is the null
// pointer. Nothing ever changes a cons cell after it is made, so lists can be
// shared freely and no cycle can form. Symbols are interned: one object per
// name, names kept in upper case (the reader folds case), so two symbols are
// the same symbol exactly when their pointers are equal.
//
// Integers are 32 bits and wrap on overflow as the host's LISP does; an
// integer literal out of that range reads as a real. Entity names and
// selection sets are values of their own that carry an ads_name.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/adscodes.h"

namespace dv::lisp {

enum class Type { kInt, kReal, kStr, kSym, kList, kSubr, kUsubr, kExsubr, kEname, kPickset };

struct Obj {
  explicit Obj(Type t) : type(t) {}
  virtual ~Obj() = default;
  Obj(const Obj&) = delete;
  Obj& operator=(const Obj&) = delete;
  const Type type;
};

using Value = std::shared_ptr<const Obj>;
using Args = std::vector<Value>;

class Interp;
// A built-in function: receives its evaluated arguments.
using BuiltinFn = std::function<Value(Interp&, const Args&)>;

struct IntObj : Obj {
  explicit IntObj(std::int32_t v) : Obj(Type::kInt), value(v) {}
  std::int32_t value;
};
struct RealObj : Obj {
  explicit RealObj(double v) : Obj(Type::kReal), value(v) {}
  double value;
};
struct StrObj : Obj {
  explicit StrObj(std::wstring v) : Obj(Type::kStr), value(std::move(v)) {}
  std::wstring value;
};
struct Symbol : Obj {
  explicit Symbol(std::wstring n) : Obj(Type::kSym), name(std::move(n)) {}
  std::wstring name;  // upper case
};
struct Cons : Obj {
  Cons(Value a, Value d) : Obj(Type::kList), car(std::move(a)), cdr(std::move(d)) {}
  // Frees long or deeply nested lists without deep recursion.
  ~Cons() override;
  Value car;
  Value cdr;
};
struct Builtin {
  std::wstring name;  // upper case
  BuiltinFn fn;
};
struct SubrObj : Obj {
  explicit SubrObj(std::shared_ptr<const Builtin> b) : Obj(Type::kSubr), builtin(std::move(b)) {}
  std::shared_ptr<const Builtin> builtin;
};
// A function made by defun or lambda: parameters, locals (after "/") and body.
struct UsubrObj : Obj {
  UsubrObj() : Obj(Type::kUsubr) {}
  std::wstring name;  // the defun name, or "LAMBDA"
  std::vector<std::shared_ptr<const Symbol>> params;
  std::vector<std::shared_ptr<const Symbol>> locals;
  Value body;  // list of forms
};
// A function that a module defined: looked up by name in the current
// document's function table each time it is called.
struct ExsubrObj : Obj {
  explicit ExsubrObj(std::wstring n) : Obj(Type::kExsubr), name(std::move(n)) {}
  std::wstring name;  // upper case
};
struct NameObj : Obj {
  NameObj(Type t, const ads_name n) : Obj(t) { ads_name_set(n, name); }
  ads_name name;
};

// ---- making values ----------------------------------------------------------
Value makeInt(std::int32_t v);
Value makeReal(double v);
Value makeStr(std::wstring v);
Value makeCons(Value car, Value cdr);
Value makeList(const std::vector<Value>& items, Value tail = nullptr);
// The same, taking the items over (no reference counts change).
Value makeList(std::vector<Value>&& items, Value tail = nullptr);
Value makeEname(const ads_name name);
Value makePickset(const ads_name name);
Value makeBool(bool b);  // T or nil
// The interned symbol of a name (folded to upper case).
std::shared_ptr<const Symbol> intern(std::wstring_view name);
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
inline const std::wstring& strOf(const Value& v) { return static_cast<const StrObj&>(*v).value; }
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
// point: 1.0, 3.14159, 1.0e+10.
std::wstring toText(const Value& v, bool readable);
std::wstring realToText(double v);

// ---- comparing --------------------------------------------------------------
// eq: the same object, the same symbol, or integers, entity names or
// selection sets of the same value.
bool eqValues(const Value& a, const Value& b);
// equal: the same structure; numbers (integer or real) agree within fuzz.
bool equalValues(const Value& a, const Value& b, double fuzz = 0.0);

// Deepest nesting that printing, comparing and converting follow.
inline constexpr int kMaxNesting = 1000;

}  // namespace dv::lisp
