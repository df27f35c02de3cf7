// Built-in functions on lists, symbols and functions: list, cons, car/cdr and
// their compounds, nth, length, append, reverse, assoc, member, last, subst,
// mapcar, apply, eval, read, the type predicates, type, boundp, eq, equal.

#include "lisp/builtins.h"
#include "lisp/reader.h"

namespace dv::lisp {
namespace {

const Value& one(const Args& a) {
  checkArgCount(a, 1, 1);
  return a[0];
}

// One step of a car/cdr chain: the argument must be a list.
Value step(const Value& v, bool takeCar) {
  if (!v) return nullptr;
  if (!isCons(v)) badArgType(L"consp", v);
  return takeCar ? asCons(v).car : asCons(v).cdr;
}

void addCarCdr(BuiltinTable& t) {
  // Every c[ad]{1,4}r: the letters apply from right to left.
  for (int len = 1; len <= 4; ++len) {
    for (int bits = 0; bits < (1 << len); ++bits) {
      std::wstring letters;
      for (int i = 0; i < len; ++i) letters += (bits >> (len - 1 - i)) & 1 ? L'D' : L'A';
      addBuiltin(t, L"C" + letters + L"R", [letters](Interp&, const Args& a) {
        Value v = one(a);
        for (auto it = letters.rbegin(); it != letters.rend(); ++it) v = step(v, *it == L'A');
        return v;
      });
    }
  }
}

// length's shortcut: a proper list (nil included); anything else goes to
// the function, which reports it.
const Obj* lengthOf(const Value& list) {
  // Two cells a turn: entity lists are long enough for it to count.
  std::int32_t n = 0;
  const Obj* p = list.get();
  for (;;) {
    if (!p) break;
    if (p->type != Type::kList) return declined();
    p = static_cast<const Cons*>(p)->cdr.get();
    if (!p) {
      n += 1;
      break;
    }
    if (p->type != Type::kList) return declined();
    p = static_cast<const Cons*>(p)->cdr.get();
    n += 2;
  }
  return makeInt(n).release();
}

}  // namespace

void addListBuiltins(BuiltinTable& t) {
  addCarCdr(t);
  addBuiltin(t, L"list", +[](Interp&, const Args& a) { return makeList(a); });
  addBuiltin(t, L"cons", +[](Interp&, const Args& a) {
    checkArgCount(a, 2, 2);
    return makeCons(a[0], a[1]);
  });
  addBuiltin(t, L"nth", +[](Interp&, const Args& a) -> Value {
    checkArgCount(a, 2, 2);
    std::int32_t n = argInt(a[0]);
    const auto items = argList(a[1]);
    if (n < 0 || static_cast<std::size_t>(n) >= items.size()) return nullptr;
    return items[static_cast<std::size_t>(n)];
  });
  addBuiltin(
      t, L"length",
      +[](Interp&, const Args& a) {
        checkArgCount(a, 1, 1);
        const Value& list = a[0];
        if (list && !isCons(list)) badArgType(L"listp", list);
        std::int32_t n = 0;
        const Obj* p = list.get();
        for (; p && p->type == Type::kList; p = static_cast<const Cons*>(p)->cdr.get()) ++n;
        if (p) fail(L"bad list: " + toText(list, true));
        return makeInt(n);
      },
      {lengthOf, nullptr});
  addBuiltin(t, L"append", +[](Interp&, const Args& a) {
    std::vector<Value> all;
    for (const Value& list : a) {
      auto items = argList(list);
      all.insert(all.end(), items.begin(), items.end());
    }
    return makeList(all);
  });
  addBuiltin(t, L"reverse", +[](Interp&, const Args& a) {
    auto items = argList(one(a));
    return makeList(std::vector<Value>(items.rbegin(), items.rend()));
  });
  addBuiltin(t, L"assoc", +[](Interp&, const Args& a) -> Value {
    checkArgCount(a, 2, 2);
    for (const Value& item : argList(a[1])) {
      if (isCons(item) && equalValues(asCons(item).car, a[0])) return item;
    }
    return nullptr;
  });
  addBuiltin(t, L"member", +[](Interp&, const Args& a) -> Value {
    checkArgCount(a, 2, 2);
    argList(a[1]);
    for (Value p = a[1]; isCons(p); p = asCons(p).cdr) {
      if (equalValues(asCons(p).car, a[0])) return p;
    }
    return nullptr;
  });
  addBuiltin(t, L"last", +[](Interp&, const Args& a) -> Value {
    auto items = argList(one(a));
    return items.empty() ? nullptr : items.back();
  });
  addBuiltin(t, L"subst", +[](Interp&, const Args& a) {
    checkArgCount(a, 3, 3);
    auto items = argList(a[2]);
    for (Value& item : items) {
      if (equalValues(item, a[1])) item = a[0];
    }
    return makeList(items);
  });
  addBuiltin(t, L"mapcar", +[](Interp& in, const Args& a) {
    checkArgCount(a, 2, -1);
    std::vector<std::vector<Value>> lists;
    std::size_t n = static_cast<std::size_t>(-1);
    for (std::size_t i = 1; i < a.size(); ++i) {
      lists.push_back(argList(a[i]));
      n = std::min(n, lists.back().size());
    }
    std::vector<Value> out;
    for (std::size_t k = 0; k < n; ++k) {
      Args callArgs;
      for (const auto& list : lists) callArgs.push_back(list[k]);
      out.push_back(in.apply(a[0], callArgs));
    }
    return makeList(out);
  });
  addBuiltin(t, L"apply", +[](Interp& in, const Args& a) {
    checkArgCount(a, 2, 2);
    return in.apply(a[0], argList(a[1]));
  });
  addBuiltin(t, L"eval", +[](Interp& in, const Args& a) { return in.eval(one(a)); });
  addBuiltin(t, L"read", +[](Interp&, const Args& a) -> Value {
    checkArgCount(a, 0, 1);
    if (a.empty()) return nullptr;
    return readFirst(argStr(a[0]));
  });

  addBuiltin(t, L"not", +[](Interp&, const Args& a) { return makeBool(!one(a)); });
  addBuiltin(t, L"null", +[](Interp&, const Args& a) { return makeBool(!one(a)); });
  addBuiltin(t, L"atom", +[](Interp&, const Args& a) { return makeBool(!isCons(one(a))); });
  addBuiltin(t, L"listp", +[](Interp&, const Args& a) {
    const Value& v = one(a);
    return makeBool(!v || isCons(v));
  });
  addBuiltin(t, L"numberp", +[](Interp&, const Args& a) { return makeBool(isNumber(one(a))); });
  addBuiltin(t, L"type", +[](Interp&, const Args& a) -> Value {
    const Value& v = one(a);
    if (!v) return nullptr;
    return intern(typeName(v));
  });
  addBuiltin(t, L"boundp", +[](Interp& in, const Args& a) -> Value {
    const Value& v = one(a);
    if (!v) return nullptr;
    return makeBool(truthy(in.value(argSym(v))));
  });
  addBuiltin(t, L"eq", +[](Interp&, const Args& a) {
    checkArgCount(a, 2, 2);
    return makeBool(eqValues(a[0], a[1]));
  });
  addBuiltin(t, L"equal", +[](Interp&, const Args& a) {
    checkArgCount(a, 2, 3);
    const double fuzz = a.size() == 3 ? argNumber(a[2]) : 0.0;
    return makeBool(equalValues(a[0], a[1], fuzz));
  });
}

}  // namespace dv::lisp
