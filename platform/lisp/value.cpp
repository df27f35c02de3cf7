#include "lisp/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "base/strutil.h"
#include "lisp/error.h"

namespace dv::lisp {

// Children of dying cells wait here instead of being destroyed from inside
// their parent's destructor, so freeing a list of any length or depth takes
// constant stack.
Cons::~Cons() {
  static thread_local std::vector<Value>* pending = nullptr;
  if (pending) {
    if (car) pending->push_back(std::move(car));
    if (cdr) pending->push_back(std::move(cdr));
    return;
  }
  std::vector<Value> stack;
  pending = &stack;
  if (car) stack.push_back(std::move(car));
  if (cdr) stack.push_back(std::move(cdr));
  while (!stack.empty()) {
    Value v = std::move(stack.back());
    stack.pop_back();
    v.reset();  // a cell freed here pushes its own children
  }
  pending = nullptr;
}

// Small integers (every group code of an entity list among them) are made
// once and shared: values never change, and eq compares integers by value.
Value makeInt(std::int32_t v) {
  constexpr std::int32_t kLow = -64, kHigh = 1100;
  if (v < kLow || v > kHigh) return std::make_shared<IntObj>(v);
  static const std::vector<Value> shared = [] {
    std::vector<Value> all;
    all.reserve(kHigh - kLow + 1);
    for (std::int32_t i = kLow; i <= kHigh; ++i) all.push_back(std::make_shared<IntObj>(i));
    return all;
  }();
  return shared[static_cast<std::size_t>(v - kLow)];
}
Value makeReal(double v) { return std::make_shared<RealObj>(v); }
Value makeStr(std::wstring v) { return std::make_shared<StrObj>(std::move(v)); }
Value makeCons(Value a, Value d) { return std::make_shared<Cons>(std::move(a), std::move(d)); }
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
Value makeEname(const ads_name name) { return std::make_shared<NameObj>(Type::kEname, name); }
Value makePickset(const ads_name name) { return std::make_shared<NameObj>(Type::kPickset, name); }
Value makeBool(bool b) { return b ? symT() : nullptr; }

std::shared_ptr<const Symbol> intern(std::wstring_view name) {
  static std::unordered_map<std::wstring, std::shared_ptr<const Symbol>> table;
  std::wstring key = toUpper(name);
  auto it = table.find(key);
  if (it != table.end()) return it->second;
  auto sym = std::make_shared<const Symbol>(key);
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

std::wstring quoteString(const std::wstring& s) {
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
    case Type::kStr: out += readable ? quoteString(strOf(v)) : strOf(v); return;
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
