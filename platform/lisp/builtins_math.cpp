// Built-in arithmetic, comparison and point functions.
//
// Integer arithmetic is 32-bit and wraps on overflow; as soon as one
// argument is a real the result is a real. Integer division truncates
// toward zero. Division by zero (integer or real) is the error "divide by
// zero"; sqrt, log and expt outside their domain give "function undefined
// for argument: X".

#include <cmath>
#include <cstdint>

#include "ads/rbutil.h"
#include "lisp/builtins.h"

namespace dv::lisp {
namespace {

std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

bool allInts(const Args& a) {
  for (const Value& v : a) {
    if (!isType(v, Type::kInt)) return false;
  }
  return true;
}

void checkNumbers(const Args& a) {
  for (const Value& v : a) argNumber(v);
}

[[noreturn]] void undefinedFor(const Value& v) { fail(L"function undefined for argument: " + toText(v, true)); }

enum class Op { kAdd, kSub, kMul, kDiv };

Value arith(const Args& a, Op op) {
  // Two integers, the commonest case (counters, sums), answer without the
  // general walks below; what they answer is the same.
  if (a.size() == 2 && isType(a[0], Type::kInt) && isType(a[1], Type::kInt)) {
    const std::int64_t x = intOf(a[0]), y = intOf(a[1]);
    switch (op) {
      case Op::kAdd: return makeInt(wrap(x + y));
      case Op::kSub: return makeInt(wrap(x - y));
      case Op::kMul: return makeInt(wrap(x * y));
      case Op::kDiv:
        if (y == 0) fail(L"divide by zero");
        return makeInt(wrap(x / y));
    }
  }
  checkNumbers(a);
  if (a.empty()) return makeInt(0);
  if (a.size() == 1 && op == Op::kSub) {
    return a[0]->type == Type::kInt ? makeInt(wrap(-static_cast<std::int64_t>(intOf(a[0])))) : makeReal(-realOf(a[0]));
  }
  if (allInts(a)) {
    std::int32_t acc = intOf(a[0]);
    for (std::size_t i = 1; i < a.size(); ++i) {
      const std::int64_t x = acc, y = intOf(a[i]);
      switch (op) {
        case Op::kAdd: acc = wrap(x + y); break;
        case Op::kSub: acc = wrap(x - y); break;
        case Op::kMul: acc = wrap(x * y); break;
        case Op::kDiv:
          if (y == 0) fail(L"divide by zero");
          acc = wrap(x / y);  // 64-bit, so INT_MIN / -1 wraps instead of trapping
          break;
      }
    }
    return makeInt(acc);
  }
  double acc = numOf(a[0]);
  for (std::size_t i = 1; i < a.size(); ++i) {
    const double y = numOf(a[i]);
    switch (op) {
      case Op::kAdd: acc += y; break;
      case Op::kSub: acc -= y; break;
      case Op::kMul: acc *= y; break;
      case Op::kDiv:
        if (y == 0.0) fail(L"divide by zero");
        acc /= y;
        break;
    }
  }
  return makeReal(acc);
}

Value remainder(const Args& a) {
  checkNumbers(a);
  if (a.empty()) return makeInt(0);
  if (allInts(a)) {
    std::int64_t acc = intOf(a[0]);
    for (std::size_t i = 1; i < a.size(); ++i) {
      const std::int64_t y = intOf(a[i]);
      if (y == 0) fail(L"divide by zero");
      acc %= y;
    }
    return makeInt(wrap(acc));
  }
  double acc = numOf(a[0]);
  for (std::size_t i = 1; i < a.size(); ++i) {
    const double y = numOf(a[i]);
    if (y == 0.0) fail(L"divide by zero");
    acc = std::fmod(acc, y);
  }
  return makeReal(acc);
}

Value extremum(const Args& a, bool wantMax) {
  checkNumbers(a);
  if (a.empty()) return makeInt(0);
  if (allInts(a)) {
    std::int32_t best = intOf(a[0]);
    for (const Value& v : a) best = wantMax ? std::max(best, intOf(v)) : std::min(best, intOf(v));
    return makeInt(best);
  }
  double best = numOf(a[0]);
  for (const Value& v : a) best = wantMax ? std::max(best, numOf(v)) : std::min(best, numOf(v));
  return makeReal(best);
}

Value power(const Value& base, const Value& exponent) {
  if (isType(base, Type::kInt) && isType(exponent, Type::kInt)) {
    std::int64_t b = intOf(base);
    std::int32_t e = intOf(exponent);
    if (e < 0) {
      if (b == 0) fail(L"divide by zero");
      if (b == 1) return makeInt(1);
      if (b == -1) return makeInt(e % 2 == 0 ? 1 : -1);
      return makeInt(0);
    }
    std::uint32_t result = 1, factor = static_cast<std::uint32_t>(b);
    for (std::uint32_t n = static_cast<std::uint32_t>(e); n; n >>= 1) {
      if (n & 1) result *= factor;
      factor *= factor;
    }
    return makeInt(static_cast<std::int32_t>(result));
  }
  const double r = std::pow(numOf(base), numOf(exponent));
  if (std::isnan(r)) undefinedFor(base);
  return makeReal(r);
}

// (1+ x) and (1- x): what (+ x 1) and (- x 1) answer, without a list of
// arguments made for it (loops count with them).
Value step(const Args& a, int by) {
  if (a.size() == 1 && isType(a[0], Type::kInt)) return makeInt(wrap(static_cast<std::int64_t>(intOf(a[0])) + by));
  checkArgCount(a, 1, 1);
  checkNumbers(a);
  if (a[0]->type == Type::kInt) return makeInt(wrap(static_cast<std::int64_t>(intOf(a[0])) + by));
  return makeReal(realOf(a[0]) + by);
}

// Numbers compare as numbers and strings as strings (by character code).
int compare(const Value& x, const Value& y) {
  if (isNumber(x) && isNumber(y)) {
    if (x->type == Type::kInt && y->type == Type::kInt) return intOf(x) < intOf(y) ? -1 : intOf(x) > intOf(y);
    const double dx = numOf(x), dy = numOf(y);
    return dx < dy ? -1 : dx > dy;
  }
  if (isType(x, Type::kStr) && isType(y, Type::kStr)) return strOf(x).compare(strOf(y)) < 0 ? -1 : strOf(x) != strOf(y);
  // A number against a string: the second one is out of place.
  badArgType(isNumber(x) ? L"numberp" : L"stringp", y);
}

// A comparison built-in: Pred tells from compare's answer whether a pair is
// in order. A plain function, so that a call costs no std::function.
template <typename Pred>
Value comparison(Interp&, const Args& a) {
  constexpr Pred pred;
  // Two integers (loop tests) answer without the general walks.
  if (a.size() == 2 && isType(a[0], Type::kInt) && isType(a[1], Type::kInt)) {
    const std::int32_t x = intOf(a[0]), y = intOf(a[1]);
    return pred(x < y ? -1 : x > y) ? symT() : nullptr;
  }
  checkArgCount(a, 1, -1);
  for (const Value& v : a) {
    if (!isNumber(v) && !isType(v, Type::kStr)) badArgType(L"numberp", v);
  }
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    if (!pred(compare(a[i], a[i + 1]))) return nullptr;
  }
  return symT();
}
struct InOrderEq {
  constexpr bool operator()(int c) const { return c == 0; }
};
struct InOrderNe {
  constexpr bool operator()(int c) const { return c != 0; }
};
struct InOrderLt {
  constexpr bool operator()(int c) const { return c < 0; }
};
struct InOrderGt {
  constexpr bool operator()(int c) const { return c > 0; }
};
struct InOrderLe {
  constexpr bool operator()(int c) const { return c <= 0; }
};
struct InOrderGe {
  constexpr bool operator()(int c) const { return c >= 0; }
};

// Shortcuts (interp.h) for calls on integers, answering what the functions
// above answer; anything else (a real, a division by zero, an error) goes to
// the function.
template <Op op>
const Obj* arith2(const Value& a, const Value& b) {
  if (!isType(a, Type::kInt) || !isType(b, Type::kInt)) return declined();
  const std::int64_t x = intOf(a), y = intOf(b);
  switch (op) {
    case Op::kAdd: return makeInt(wrap(x + y)).release();
    case Op::kSub: return makeInt(wrap(x - y)).release();
    case Op::kMul: return makeInt(wrap(x * y)).release();
    case Op::kDiv: return y == 0 ? declined() : makeInt(wrap(x / y)).release();
  }
  return declined();
}

template <int by>
const Obj* step1(const Value& a) {
  if (!isType(a, Type::kInt)) return declined();
  return makeInt(wrap(static_cast<std::int64_t>(intOf(a)) + by)).release();
}

template <typename Pred>
const Obj* compare2(const Value& a, const Value& b) {
  if (!isType(a, Type::kInt) || !isType(b, Type::kInt)) return declined();
  static const Value& t = symT();
  constexpr Pred pred;
  const std::int32_t x = intOf(a), y = intOf(b);
  return pred(x < y ? -1 : x > y) ? Value(t).release() : nullptr;
}

Value mathFn(const Args& a, double (*fn)(double)) {
  checkArgCount(a, 1, 1);
  return makeReal(fn(argNumber(a[0])));
}

Value pointValue(const double p[3], bool is3d) {
  std::vector<Value> items{makeReal(p[0]), makeReal(p[1])};
  if (is3d) items.push_back(makeReal(p[2]));
  return makeList(items);
}

}  // namespace

void addMathBuiltins(BuiltinTable& t) {
  addBuiltin(t, L"+", +[](Interp&, const Args& a) { return arith(a, Op::kAdd); }, {nullptr, arith2<Op::kAdd>});
  addBuiltin(t, L"-", +[](Interp&, const Args& a) { return arith(a, Op::kSub); }, {nullptr, arith2<Op::kSub>});
  addBuiltin(t, L"*", +[](Interp&, const Args& a) { return arith(a, Op::kMul); }, {nullptr, arith2<Op::kMul>});
  addBuiltin(t, L"/", +[](Interp&, const Args& a) { return arith(a, Op::kDiv); }, {nullptr, arith2<Op::kDiv>});
  addBuiltin(t, L"1+", +[](Interp&, const Args& a) { return step(a, 1); }, {step1<1>, nullptr});
  addBuiltin(t, L"1-", +[](Interp&, const Args& a) { return step(a, -1); }, {step1<-1>, nullptr});
  addBuiltin(t, L"rem", +[](Interp&, const Args& a) { return remainder(a); });
  addBuiltin(t, L"abs", +[](Interp&, const Args& a) {
    checkArgCount(a, 1, 1);
    argNumber(a[0]);
    if (a[0]->type == Type::kInt) return makeInt(wrap(std::llabs(intOf(a[0]))));
    return makeReal(std::fabs(realOf(a[0])));
  });
  addBuiltin(t, L"max", +[](Interp&, const Args& a) { return extremum(a, true); });
  addBuiltin(t, L"min", +[](Interp&, const Args& a) { return extremum(a, false); });
  addBuiltin(t, L"fix", +[](Interp&, const Args& a) {
    checkArgCount(a, 1, 1);
    const double v = argNumber(a[0]);
    if (a[0]->type == Type::kInt) return a[0];
    const double truncated = std::trunc(v);
    // Beyond the integer range the truncated value stays a real.
    if (truncated < -2147483648.0 || truncated > 2147483647.0 || std::isnan(truncated)) return makeReal(truncated);
    return makeInt(static_cast<std::int32_t>(truncated));
  });
  addBuiltin(t, L"float", +[](Interp&, const Args& a) {
    checkArgCount(a, 1, 1);
    return makeReal(argNumber(a[0]));
  });
  addBuiltin(t, L"sqrt", +[](Interp&, const Args& a) {
    checkArgCount(a, 1, 1);
    const double v = argNumber(a[0]);
    if (v < 0.0) undefinedFor(a[0]);
    return makeReal(std::sqrt(v));
  });
  addBuiltin(t, L"sin", +[](Interp&, const Args& a) { return mathFn(a, std::sin); });
  addBuiltin(t, L"cos", +[](Interp&, const Args& a) { return mathFn(a, std::cos); });
  addBuiltin(t, L"exp", +[](Interp&, const Args& a) { return mathFn(a, std::exp); });
  addBuiltin(t, L"log", +[](Interp&, const Args& a) {
    checkArgCount(a, 1, 1);
    const double v = argNumber(a[0]);
    if (v <= 0.0) undefinedFor(a[0]);
    return makeReal(std::log(v));
  });
  addBuiltin(t, L"atan", +[](Interp&, const Args& a) {
    checkArgCount(a, 1, 2);
    const double y = argNumber(a[0]);
    return makeReal(a.size() == 2 ? std::atan2(y, argNumber(a[1])) : std::atan(y));
  });
  addBuiltin(t, L"expt", +[](Interp&, const Args& a) {
    checkArgCount(a, 2, 2);
    checkNumbers(a);
    return power(a[0], a[1]);
  });

  addBuiltin(t, L"=", comparison<InOrderEq>, {nullptr, compare2<InOrderEq>});
  addBuiltin(t, L"/=", comparison<InOrderNe>, {nullptr, compare2<InOrderNe>});
  addBuiltin(t, L"<", comparison<InOrderLt>, {nullptr, compare2<InOrderLt>});
  addBuiltin(t, L">", comparison<InOrderGt>, {nullptr, compare2<InOrderGt>});
  addBuiltin(t, L"<=", comparison<InOrderLe>, {nullptr, compare2<InOrderLe>});
  addBuiltin(t, L">=", comparison<InOrderGe>, {nullptr, compare2<InOrderGe>});

  // Points: a 2D point has z 0; distance and angle work in the XY plane when
  // either point is 2D (angle always does); polar keeps the dimension of
  // its base point.
  addBuiltin(t, L"distance", +[](Interp&, const Args& a) {
    checkArgCount(a, 2, 2);
    double p1[3], p2[3];
    bool d1 = false, d2 = false;
    argPoint(a[0], p1, &d1);
    argPoint(a[1], p2, &d2);
    if (!d1 || !d2) p1[2] = p2[2] = 0.0;
    return makeReal(acutDistance(p1, p2));
  });
  addBuiltin(t, L"angle", +[](Interp&, const Args& a) {
    checkArgCount(a, 2, 2);
    double p1[3], p2[3];
    argPoint(a[0], p1);
    argPoint(a[1], p2);
    return makeReal(acutAngle(p1, p2));
  });
  addBuiltin(t, L"polar", +[](Interp&, const Args& a) {
    checkArgCount(a, 3, 3);
    double base[3], out[3];
    bool is3d = false;
    argPoint(a[0], base, &is3d);
    acutPolar(base, argNumber(a[1]), argNumber(a[2]), out);
    return pointValue(out, is3d);
  });
}

}  // namespace dv::lisp
