/*
 * Converts between wide text and UTF-8, formats wide text in the framework's printf dialect, folds
 * case for ASCII and Latin-1, and reads numbers from the front of text. formatV parses each
 * conversion itself and hands numbers to snprintf through appendNumber, while it pads strings and
 * characters here. The number parsers start from numberPrefix and clamp or default rather than
 * fail.
 */
#include "base/strutil.h"

#include <charconv>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <vector>

namespace dv {

// Each wchar_t is taken as one code point; one above U+10FFFF or a surrogate half becomes U+FFFD.
// Example: U+00E9 gives 0xC0|3 = C3, then 0x80|0x29 = A9.
std::string toUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    auto c = static_cast<std::uint32_t>(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Nothing is rejected. A byte that begins no sequence, or a lead whose sequence is cut short or
// broken, is kept as the Latin-1 character of that byte, and decoding resumes at the next byte; so
// C3 28 gives U+00C3 then '('. Overlong forms and encoded surrogates are decoded as they stand,
// which is why pathtext checks a round trip.
std::wstring fromUtf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(text[i]);
    std::uint32_t c = 0;
    int extra = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else {
      // Not UTF-8: keep the byte as a Latin-1 character so nothing is lost.
      out.push_back(static_cast<wchar_t>(b));
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= n) {
        ok = false;
        break;
      }
      auto cb = static_cast<unsigned char>(text[i + k]);
      if ((cb & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) {
      out.push_back(static_cast<wchar_t>(b));
      ++i;
      continue;
    }
    out.push_back(static_cast<wchar_t>(c));
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

namespace {

// A width of -1 (none given) never pads. Right alignment fills on the left with fill; left
// alignment pads with spaces.
void pad(std::wstring& out, std::wstring_view body, int width, bool left, wchar_t fill = L' ') {
  const int len = static_cast<int>(body.size());
  if (!left && width > len) out.append(static_cast<std::size_t>(width - len), fill);
  out.append(body);
  if (left && width > len) out.append(static_cast<std::size_t>(width - len), L' ');
}

// Formats one value with snprintf into a 512-byte buffer. A return of 512 or more means the text
// was cut, so it is formatted again into a buffer of the exact size, as "%600d" would need. A
// negative return (encoding error) appends nothing.
template <typename T>
void appendNumber(std::wstring& out, const std::string& spec, T value) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, spec.c_str(), value);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof buf) {
    out.append(fromUtf8(std::string_view(buf, static_cast<std::size_t>(n))));
  } else {
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.append(fromUtf8(std::string_view(big.data(), static_cast<std::size_t>(n))));
  }
}

}  // namespace

std::wstring formatV(const ACHAR* fmt, va_list args) {
  std::wstring out;
  if (!fmt) return out;
  va_list ap;
  va_copy(ap, args);
  const ACHAR* p = fmt;
  while (*p) {
    if (*p != L'%') {
      out.push_back(*p++);
      continue;
    }
    // start keeps the '%', so an unknown or unfinished conversion can be copied out as written.
    const ACHAR* start = p++;
    if (*p == L'%') {
      out.push_back(L'%');
      ++p;
      continue;
    }
    std::string flags;
    while (*p && std::wcschr(L"-+ #0", *p)) flags.push_back(static_cast<char>(*p++));
    int width = -1;
    if (*p == L'*') {
      width = va_arg(ap, int);
      // As in C, a negative * width means left-justify with its magnitude. A negative * precision
      // leaves prec below 0, which the code below treats as no precision.
      if (width < 0) {
        flags.push_back('-');
        width = -width;
      }
      ++p;
    } else if (*p >= L'0' && *p <= L'9') {
      width = 0;
      while (*p >= L'0' && *p <= L'9') width = width * 10 + (*p++ - L'0');
    }
    int prec = -1;
    if (*p == L'.') {
      ++p;
      prec = 0;
      if (*p == L'*') {
        prec = va_arg(ap, int);
        ++p;
      } else {
        while (*p >= L'0' && *p <= L'9') prec = prec * 10 + (*p++ - L'0');
      }
    }
    // Length modifiers, in the framework's dialect and the C one.
    enum { kNone, kH, kHH, kL, kLL, kBigL, kZ, k64 } len = kNone;
    bool wideForced = false;
    for (;;) {
      if (*p == L'h') {
        len = (len == kH) ? kHH : kH;
        ++p;
      } else if (*p == L'l') {
        len = (len == kL) ? kLL : kL;
        ++p;
      } else if (*p == L'L') {
        len = kBigL;
        ++p;
      } else if (*p == L'z' || *p == L't' || *p == L'j') {
        len = kZ;
        ++p;
      } else if (*p == L'w') {
        wideForced = true;
        ++p;
      } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
        len = k64;
        p += 3;
      } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
        len = kNone;
        p += 3;
      } else if (*p == L'I') {
        len = kZ;
        ++p;
      } else {
        break;
      }
    }
    const ACHAR conv = *p;
    // The text ended inside a conversion, so the rest from '%' is copied raw: "50%" prints as is.
    if (!conv) {
      out.append(start);
      break;
    }
    ++p;
    const bool left = flags.find('-') != std::string::npos;
    // Widths and precisions from * are written into the spec as digits, so snprintf takes only the
    // value: "%*.*f" with 8 and 2 becomes "%8.2f".
    std::string spec(1, '%');
    spec += flags;
    if (width >= 0) spec += std::to_string(width);
    if (prec >= 0) {
      spec += '.';
      spec += std::to_string(prec);
    }
    switch (conv) {
      case L'd':
      case L'i':
        if (len == kLL || len == k64) {
          appendNumber(out, spec + "lld", va_arg(ap, long long));
        } else if (len == kL || len == kZ) {
          appendNumber(out, spec + "ld", va_arg(ap, long));
        } else if (len == kH) {
          // The int is cut to short first, so 70000 under %hd prints 4464.
          appendNumber(out, spec + "d", static_cast<int>(static_cast<short>(va_arg(ap, int))));
        } else {
          appendNumber(out, spec + "d", va_arg(ap, int));
        }
        break;
      case L'u':
      case L'o':
      case L'x':
      case L'X': {
        const char c = static_cast<char>(conv);
        if (len == kLL || len == k64) {
          appendNumber(out, spec + "ll" + c, va_arg(ap, unsigned long long));
        } else if (len == kL || len == kZ) {
          appendNumber(out, spec + "l" + c, va_arg(ap, unsigned long));
        } else if (len == kH) {
          appendNumber(out, spec + c, static_cast<unsigned>(static_cast<unsigned short>(va_arg(ap, unsigned))));
        } else {
          appendNumber(out, spec + c, va_arg(ap, unsigned));
        }
        break;
      }
      case L'f':
      case L'F':
      case L'e':
      case L'E':
      case L'g':
      case L'G':
      case L'a':
      case L'A':
        if (len == kBigL) {
          appendNumber(out, spec + "L" + static_cast<char>(conv), va_arg(ap, long double));
        } else {
          appendNumber(out, spec + static_cast<char>(conv), va_arg(ap, double));
        }
        break;
      case L'p':
        appendNumber(out, spec + "p", va_arg(ap, void*));
        break;
      case L'c':
      case L'C': {
        // %C and %hc take a narrow char, kept as the Latin-1 character of its byte; %c, %lc and
        // %wc take a wint_t.
        const bool narrow = (conv == L'C' && !wideForced) || len == kH;
        wchar_t ch = narrow ? static_cast<wchar_t>(static_cast<unsigned char>(va_arg(ap, int)))
                            : static_cast<wchar_t>(va_arg(ap, wint_t));
        pad(out, std::wstring_view(&ch, 1), width, left);
        break;
      }
      case L's':
      case L'S': {
        // Framework dialect: %s is wide, %S and %hs are narrow, %ls/%ws wide.
        bool narrow = (conv == L'S');
        if (len == kH) narrow = true;
        if (len == kL || wideForced) narrow = false;
        std::wstring value;
        if (narrow) {
          const char* s = va_arg(ap, const char*);
          value = s ? fromUtf8(s) : L"(null)";
        } else {
          const wchar_t* s = va_arg(ap, const wchar_t*);
          value = s ? s : L"(null)";
        }
        // Precision cuts the string in characters before padding: "%-6.3s" of "abcdef" gives "abc
        // ". A null pointer prints "(null)".
        if (prec >= 0 && static_cast<std::size_t>(prec) < value.size()) value.resize(static_cast<std::size_t>(prec));
        pad(out, value, width, left);
        break;
      }
      case L'n':
        // Writing through a pointer in a format is never honoured.
        (void)va_arg(ap, void*);
        break;
      default:
        out.append(start, p);
        break;
    }
  }
  va_end(ap);
  return out;
}

std::wstring format(const ACHAR* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::wstring s = formatV(fmt, args);
  va_end(args);
  return s;
}

namespace {
// The one case folding of names: ASCII and the Latin-1 letters.
wchar_t upperOf(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - L'a' + L'A');
  // Latin-1 small letters 0xE0..0xFE sit 0x20 above their capitals. 0xF7 is the division sign and
  // 0xFF has no capital in Latin-1, so both stay.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<wchar_t>(c - 0x20);
  return c;
}
}  // namespace

std::wstring toUpper(std::wstring_view text) {
  std::wstring out(text);
  toUpperInPlace(out);
  return out;
}

void toUpperInPlace(std::wstring& text) {
  for (auto& c : text) c = upperOf(c);
}

std::wstring toLower(std::wstring_view text) {
  std::wstring out(text);
  for (auto& c : out) {
    // The mirror of upperOf: 0xC0..0xDE, except the multiplication sign 0xD7, move up by 0x20.
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c = static_cast<wchar_t>(c + 0x20);
  }
  return out;
}

// Folds through upperOf only, so "Layer" and "LAYER" match, but letters outside ASCII and Latin-1
// match only when identical.
bool equalsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // the usual case, in one block compare
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && upperOf(a[i]) != upperOf(b[i])) return false;
  return true;
}

namespace {
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f'; }

// The ASCII number prefix of text after leading blanks, as narrow chars.
std::string numberPrefix(std::wstring_view text) {
  // Takes every printable ASCII character up to the first blank, control or non-ASCII one. The
  // parsers then stop at their own end, so "  -42x y" yields "-42x", which parses as -42.
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  std::string s;
  for (; i < text.size() && text[i] < 0x80 && text[i] > 0x20; ++i) s.push_back(static_cast<char>(text[i]));
  return s;
}
// Whether a decimal number that a double cannot hold is too large for it
// rather than too small: the decimal place of its first significant digit,
// exponent included, is positive.
bool tooLargeForDouble(std::string_view number) {
  // The place is the count of digits before the point less one, or else minus (the zeros after the
  // point plus one); the exponent is then added. "1e400" gives 0 + 400, too large; "0.0001e-400"
  // gives -4 - 400, too small.
  long long integerDigits = 0, fractionZeros = 0;
  bool fraction = false, significant = false;
  std::size_t i = 0;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    const char c = number[i];
    if (c == '.') {
      fraction = true;
    } else if (significant || c != '0') {
      significant = true;
      if (!fraction) ++integerDigits;
    } else if (fraction) {
      ++fractionZeros;
    }
  }
  long long place = integerDigits > 0 ? integerDigits - 1 : -(fractionZeros + 1);
  if (i < number.size()) {
    ++i;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    long long exponent = 0;
    // Exponent digits stop adding once past 1,000,000,000, so a huge exponent cannot overflow.
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9' && exponent < 1000000000; ++i)
      exponent = exponent * 10 + (number[i] - '0');
    place += negative ? -exponent : exponent;
  }
  return place > 0;
}

}  // namespace

long long parseLongPrefix(std::wstring_view text) {
  std::string s = numberPrefix(text);
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  long long value = 0;
  bool overflow = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Stops before value * 10 + digit would pass LLONG_MAX and clamps to that sign's limit, so
    // "-9223372036854775808" gives LLONG_MIN.
    if (value > (LLONG_MAX - (s[i] - '0')) / 10) {
      overflow = true;
      break;
    }
    value = value * 10 + (s[i] - '0');
  }
  if (overflow) return neg ? LLONG_MIN : LLONG_MAX;
  return neg ? -value : value;
}

int parseIntPrefix(std::wstring_view text) {
  long long v = parseLongPrefix(text);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double parseRealPrefix(std::wstring_view text) {
  std::string s = numberPrefix(text);
  std::size_t i = 0;
  bool neg = false;
  // The sign is taken here because from_chars accepts no leading '+'. Any parse error, whether no
  // digits or out of range, gives 0.0. "inf" and "nan" are read as from_chars reads them.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  double value = 0.0;
  auto res = std::from_chars(s.data() + i, s.data() + s.size(), value, std::chars_format::general);
  if (res.ec != std::errc()) return 0.0;
  return neg ? -value : value;
}

bool parseFiniteRealPrefix(std::wstring_view text, double& out) {
  const std::string s = numberPrefix(text);
  const std::size_t at = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), value, std::chars_format::general);
  // When from_chars reports out of range, the text is refused only if too large; a number too
  // small for a double is read as 0. end limits the check to the characters from_chars matched.
  if (ec == std::errc::result_out_of_range) {
    if (tooLargeForDouble(std::string_view(s.data() + at, static_cast<std::size_t>(end - s.data() - at)))) return false;
    value = 0.0;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  // Rejects inf and nan. out is written only on success, with the sign applied last.
  if (!std::isfinite(value)) return false;
  out = at == 1 && s[0] == '-' ? -value : value;
  return true;
}

std::string formatReal(double value) {
  char buf[64];
  // to_chars writes the shortest text that reads back to the same double, so 0.1 becomes "0.1"; 64
  // bytes hold any such form.
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, res.ptr);
  return s;
}

}  // namespace dv

int _wtoi(const ACHAR* text) { return text ? dv::parseIntPrefix(text) : 0; }
long _wtol(const ACHAR* text) { return text ? static_cast<long>(dv::parseLongPrefix(text)) : 0; }
double _wtof(const ACHAR* text) { return text ? dv::parseRealPrefix(text) : 0.0; }
