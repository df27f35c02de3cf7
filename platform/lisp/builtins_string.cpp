// Built-in string functions: strcat, strlen, substr, strcase, itoa, atoi,
// atof, rtos.
//
// rtos without a mode or precision uses mode 2 (decimal) and 4 places, the
// defaults of the LUNITS and LUPREC variables. Modes: 1 scientific
// ("1.5000E+01"), 2 decimal ("15.0000"), 3 engineering (feet and decimal
// inches, "1'-3.0000\""), 4 architectural (feet and fractional inches to
// 1/2^precision, "1'-3 1/2\""), 5 fractional ("15 1/2"). Precision 0 to 8.

#include <charconv>
#include <cmath>
#include <numeric>

#include "base/strutil.h"
#include "lisp/builtins.h"

namespace dv::lisp {
namespace {

// Number formatting through to_chars: the same text whatever the C locale.
std::wstring fixed(double v, int prec) {
  char buf[512];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, prec);
  std::wstring s = fromUtf8(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
  // No "-0.00": a value that rounds to zero has no sign.
  if (!s.empty() && s[0] == L'-' && s.find_first_of(L"123456789") == std::wstring::npos) s.erase(0, 1);
  return s;
}

std::wstring scientific(double v, int prec) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, prec);
  return toUpper(fromUtf8(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf))));
}

// Whole units and a reduced fraction of 1/denominator.
std::wstring fraction(long long whole, long long num, long long den, bool showZeroWhole) {
  std::wstring s;
  if (whole != 0 || num == 0 || showZeroWhole) s = std::to_wstring(whole);
  if (num != 0) {
    const long long g = std::gcd(num, den);
    if (!s.empty()) s += L' ';
    s += std::to_wstring(num / g) + L"/" + std::to_wstring(den / g);
  }
  return s;
}

std::wstring rtos(double v, int mode, int prec) {
  if (!std::isfinite(v)) return realToText(v);
  // Fractions of an inch are counted in 64-bit units; beyond that range a
  // value is shown in decimal.
  if ((mode == 4 || mode == 5) && std::fabs(v) * static_cast<double>(1LL << prec) >= 9.0e18) mode = 2;
  switch (mode) {
    case 1: return scientific(v, prec);
    case 2: return fixed(v, prec);
    default: break;
  }
  const bool neg = v < 0.0;
  const double a = std::fabs(v);
  std::wstring body;
  if (mode == 3) {
    double feet = std::floor(a / 12.0);
    double inches = a - feet * 12.0;
    const double scale = std::pow(10.0, prec);
    if (std::round(inches * scale) >= 12.0 * scale) {  // rounding carries into the next foot
      feet += 1.0;
      inches = 0.0;
    }
    body = fixed(feet, 0) + L"'-" + fixed(inches, prec) + L"\"";
  } else {
    const long long den = 1LL << prec;
    const long long units = std::llround(a * static_cast<double>(den));
    if (mode == 4) {
      const long long perFoot = 12 * den;
      const long long feet = units / perFoot, rest = units % perFoot;
      body = std::to_wstring(feet) + L"'-" + fraction(rest / den, rest % den, den, false) + L"\"";
    } else {
      body = fraction(units / den, units % den, den, false);
    }
  }
  const bool zero = body.find_first_of(L"123456789") == std::wstring::npos;
  return (neg && !zero ? L"-" : L"") + body;
}

}  // namespace

void addStringBuiltins(BuiltinTable& t) {
  addBuiltin(t, L"strcat", [](Interp&, const Args& a) {
    std::wstring s;
    for (const Value& v : a) s += argStr(v);
    return makeStr(std::move(s));
  });
  addBuiltin(t, L"strlen", [](Interp&, const Args& a) {
    std::size_t n = 0;
    for (const Value& v : a) n += argStr(v).size();
    return makeInt(static_cast<std::int32_t>(n));
  });
  addBuiltin(t, L"substr", [](Interp&, const Args& a) {
    checkArgCount(a, 2, 3);
    const std::wstring_view s = argStr(a[0]);
    const std::int32_t start = argInt(a[1]);
    if (start < 1) badArgValue(L"substr start", a[1]);
    std::int32_t len = -1;
    if (a.size() == 3) {
      len = argInt(a[2]);
      if (len < 0) badArgValue(L"substr length", a[2]);
    }
    const std::size_t from = static_cast<std::size_t>(start - 1);
    if (from >= s.size()) return makeStr(L"");
    return makeStr(s.substr(from, len < 0 ? std::wstring::npos : static_cast<std::size_t>(len)));
  });
  addBuiltin(t, L"strcase", [](Interp&, const Args& a) {
    checkArgCount(a, 1, 2);
    const std::wstring_view s = argStr(a[0]);
    return makeStr(a.size() == 2 && truthy(a[1]) ? toLower(s) : toUpper(s));
  });
  addBuiltin(t, L"itoa", [](Interp&, const Args& a) {
    checkArgCount(a, 1, 1);
    return makeStr(std::to_wstring(argInt(a[0])));
  });
  addBuiltin(t, L"atoi", [](Interp&, const Args& a) {
    checkArgCount(a, 1, 1);
    return makeInt(parseIntPrefix(argStr(a[0])));
  });
  addBuiltin(t, L"atof", [](Interp&, const Args& a) {
    checkArgCount(a, 1, 1);
    return makeReal(parseRealPrefix(argStr(a[0])));
  });
  addBuiltin(t, L"rtos", [](Interp&, const Args& a) {
    checkArgCount(a, 1, 3);
    const double v = argNumber(a[0]);
    const std::int32_t mode = a.size() > 1 ? argInt(a[1]) : 2;
    const std::int32_t prec = a.size() > 2 ? argInt(a[2]) : 4;
    if (mode < 1 || mode > 5) badArgValue(L"rtos mode", a[1]);
    if (prec < 0 || prec > 8) badArgValue(L"rtos precision", a[2]);
    return makeStr(rtos(v, mode, prec));
  });
}

}  // namespace dv::lisp
