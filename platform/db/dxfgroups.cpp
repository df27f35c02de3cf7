#include "db/dxfgroups.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/strutil.h"

namespace dv {

char* formatDxfRealAt(double value, char* at) {
  if (!std::isfinite(value)) return nullptr;
  if (value == 0.0) {  // the most common value, and no "-0.0"
    std::memcpy(at, "0.0", 3);
    return at + 3;
  }
  // The shortest form takes at most 24 characters; two more for ".0".
  char* end = std::to_chars(at, at + kDxfRealRoom - 2, value).ptr;
  if (std::find_if(at, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
    *end++ = '.';
    *end++ = '0';
  }
  return end;
}

bool appendDxfReal(double value, std::string& out) {
  char buf[kDxfRealRoom];
  char* end = formatDxfRealAt(value, buf);
  if (!end) return false;
  out.append(buf, end);
  return true;
}

bool formatDxfReal(double value, std::string& out) {
  out.clear();
  return appendDxfReal(value, out);
}

bool parseDxfReal(std::string_view text, double& value) {
  text = trimDxfBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  double v = 0.0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool parseDxfInt(std::string_view text, std::int64_t& value) {
  text = trimDxfBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  std::int64_t v = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
  value = v;
  return true;
}

std::string encodeDxfString(std::wstring_view text) {
  std::string out;
  appendDxfString(text, out);
  return out;
}

void appendDxfString(std::wstring_view text, std::string& out, const DxfCodePage* page) {
  static const char* hex = "0123456789ABCDEF";
  // Printable ASCII without a backslash (nearly every value) goes as it is.
  if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x20 && c < 0x7F && c != L'\\'; })) {
    const std::size_t at = out.size();
    out.resize(at + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out[at + i] = static_cast<char>(text[i]);
    return;
  }
  auto unit = [&](std::uint32_t u) {
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(u >> shift) & 0xF];
  };
  auto isHex = [](wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t wc = text[i];
    const auto c = static_cast<std::uint32_t>(wc);
    if (c == '\\' && i + 6 < text.size() && (text[i + 1] == L'U' || text[i + 1] == L'u') && text[i + 2] == L'+' &&
        isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && isHex(text[i + 6])) {
      unit(c);  // a backslash that would read as the start of an escape
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (page && c >= 0xA0 && page->encode(wc, out)) {
      // held by the code page
    } else if (c > 0xFFFF && c <= 0x10FFFF) {
      const std::uint32_t v = c - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else if (c <= 0xFFFF) {
      unit(c);
    } else {
      unit(0xFFFD);
    }
  }
}

namespace {
// The value of the escape \U+XXXX at text[i], or -1.
long escapeAt(std::wstring_view text, std::size_t i) {
  if (i + 7 > text.size() || text[i] != L'\\' || (text[i + 1] != L'U' && text[i + 1] != L'u') || text[i + 2] != L'+')
    return -1;
  long v = 0;
  for (std::size_t k = i + 3; k < i + 7; ++k) {
    const wchar_t c = text[k];
    int d = -1;
    if (c >= L'0' && c <= L'9') d = c - L'0';
    else if (c >= L'a' && c <= L'f') d = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F') d = c - L'A' + 10;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}
}  // namespace

std::wstring decodeDxfEscapes(std::wstring_view text) {
  if (text.find(L'\\') == std::wstring_view::npos) return std::wstring(text);
  std::wstring out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const long u = escapeAt(text, i);
    if (u < 0) {
      out += text[i++];
      continue;
    }
    i += 7;
    if (u >= 0xD800 && u <= 0xDBFF) {
      const long low = escapeAt(text, i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 7;
        out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    out += static_cast<wchar_t>(u);
  }
  return out;
}

bool isValidUtf8(std::string_view bytes) { return validUtf8Length(bytes) == bytes.size(); }

std::size_t validUtf8Length(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    // Runs of ASCII (nearly every byte of a drawing file), eight at a time.
    while (i + 8 <= n) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    std::uint32_t c = 0;
    if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
    } else {
      return i;
    }
    if (i + static_cast<std::size_t>(extra) >= n) return i;
    for (int k = 1; k <= extra; ++k) {
      const auto cb = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((cb & 0xC0) != 0x80) return i;
      c = (c << 6) | (cb & 0x3F);
    }
    static const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return i;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return n;
}

std::wstring decodeDxfText(std::string_view raw, bool utf8) {
  // ASCII without a backslash (nearly every value): each byte is its
  // character, in UTF-8 and Windows-1252 alike.
  if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\\'; }))
    return std::wstring(raw.begin(), raw.end());
  if (utf8) return decodeDxfEscapes(fromUtf8(raw));
  // Windows-1252 0x80-0x9F; 0 marks the undefined bytes.
  static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::wstring out;
  out.reserve(raw.size());
  for (const char ch : raw) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b <= 0x9F && high[b - 0x80] != 0) out += static_cast<wchar_t>(high[b - 0x80]);
    else out += static_cast<wchar_t>(b);
  }
  return decodeDxfEscapes(out);
}

DxfCodePage::~DxfCodePage() {
  if (in_) iconv_close(static_cast<iconv_t>(in_));
  if (out_) iconv_close(static_cast<iconv_t>(out_));
}

std::string DxfCodePage::iconvName(std::wstring_view dwgCodePage) {
  std::string name = toUtf8(std::wstring(dwgCodePage));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The Windows (ANSI_NNN) and DOS (DOSNNN) code pages by number; the
  // numbers are iconv's CPNNN.
  std::string digits;
  if (name.rfind("ANSI_", 0) == 0) digits = name.substr(5);
  else if (name.rfind("DOS", 0) == 0) digits = name.substr(3);
  if (digits.empty() || digits.size() > 4 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "";
  return "CP" + digits;
}

bool DxfCodePage::open(std::wstring_view dwgCodePage) {
  const std::string cp = iconvName(dwgCodePage);
  if (cp.empty()) return false;
  const iconv_t in = iconv_open("WCHAR_T", cp.c_str());
  if (in == reinterpret_cast<iconv_t>(-1)) return false;
  const iconv_t out = iconv_open(cp.c_str(), "WCHAR_T");
  if (out == reinterpret_cast<iconv_t>(-1)) {
    iconv_close(in);
    return false;
  }
  if (in_) iconv_close(static_cast<iconv_t>(in_));
  if (out_) iconv_close(static_cast<iconv_t>(out_));
  in_ = in;
  out_ = out;
  name_ = std::wstring(dwgCodePage);
  return true;
}

std::wstring DxfCodePage::decode(std::string_view raw) const {
  const bool ascii =
      std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\\'; });
  if (ascii) return std::wstring(raw.begin(), raw.end());
  // A file declared ANSI_1252 but valid UTF-8 throughout is UTF-8 (as
  // several programs write it); so is any file without a code page.
  if (!in_ || utf8_) return decodeDxfText(raw, utf8_);
  std::wstring out;
  out.reserve(raw.size());
  auto* cd = static_cast<iconv_t>(in_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(raw.data());
  std::size_t left = raw.size();
  wchar_t buf[256];
  // Code pages with combining marks (Windows-1258, 1255) hold a character
  // back until the next shows whether a mark joins it: flushing gives it.
  const auto flush = [&] {
    char* dst = reinterpret_cast<char*>(buf);
    std::size_t room = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf, static_cast<std::size_t>(reinterpret_cast<wchar_t*>(dst) - buf));
  };
  while (left > 0) {
    char* dst = reinterpret_cast<char*>(buf);
    std::size_t room = sizeof buf;
    const std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<std::size_t>(reinterpret_cast<wchar_t*>(dst) - buf));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte the code page does not define (or a cut sequence): kept as
      // the character of the same value, as the Windows-1252 reading does,
      // after the character held back before it.
      flush();
      out += static_cast<wchar_t>(static_cast<unsigned char>(*src));
      ++src;
      --left;
    }
  }
  flush();
  return decodeDxfEscapes(out);
}

bool DxfCodePage::encode(wchar_t c, std::string& out) const {
  if (!out_) {
    // No code page opened: Windows-1252's Latin-1 part.
    if (c >= 0xA0 && c <= 0xFF) {
      out += static_cast<char>(c);
      return true;
    }
    return false;
  }
  auto* cd = static_cast<iconv_t>(out_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  wchar_t in[1] = {c};
  char* src = reinterpret_cast<char*>(in);
  std::size_t left = sizeof in;
  char buf[16];
  char* dst = buf;
  std::size_t room = sizeof buf;
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0) return false;
  // Anything held back (see decode).
  if (iconv(cd, nullptr, nullptr, &dst, &room) == static_cast<std::size_t>(-1)) return false;
  out.append(buf, static_cast<std::size_t>(dst - buf));
  return true;
}

}  // namespace dv
