#include "editor/inputwords.h"

#include <charconv>
#include <cwctype>

#include "base/strutil.h"

namespace dv {
namespace {

std::wstring_view trimBlanks(std::wstring_view s) {
  while (!s.empty() && std::iswspace(s.front())) s.remove_prefix(1);
  while (!s.empty() && std::iswspace(s.back())) s.remove_suffix(1);
  return s;
}

// The word as ASCII, or empty when it holds a character no number can carry.
std::string asciiNumber(std::wstring_view w) {
  std::string s;
  for (wchar_t c : w) {
    if (!((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.' || c == L'e' || c == L'E')) return {};
    s.push_back(static_cast<char>(c));
  }
  return s;
}

}  // namespace

std::optional<double> parseNumberWord(std::wstring_view word) {
  std::string s = asciiNumber(trimBlanks(word));
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  // from_chars takes no sign of its own and no leading '+'; a second sign is an error.
  if (i >= s.size() || s[i] == '+' || s[i] == '-') return std::nullopt;
  double value = 0.0;
  auto res = std::from_chars(s.data() + i, s.data() + s.size(), value, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return neg ? -value : value;
}

std::optional<long long> parseIntegerWord(std::wstring_view word) {
  std::string s = asciiNumber(trimBlanks(word));
  if (s.empty()) return std::nullopt;
  std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (i >= s.size()) return std::nullopt;
  for (std::size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  if (s[0] == '+') s.erase(0, 1);
  long long value = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), value);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<AcGePoint3d> parsePointWord(std::wstring_view word) {
  double c[3] = {0.0, 0.0, 0.0};
  int n = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = word.find(L',', start);
    std::wstring_view part = word.substr(start, comma == std::wstring_view::npos ? std::wstring_view::npos : comma - start);
    if (n == 3) return std::nullopt;
    auto v = parseNumberWord(part);
    if (!v) return std::nullopt;
    c[n++] = *v;
    if (comma == std::wstring_view::npos) break;
    start = comma + 1;
  }
  if (n < 2) return std::nullopt;
  return AcGePoint3d(c[0], c[1], c[2]);
}

std::wstring numberText(double value) { return fromUtf8(formatReal(value)); }

std::wstring pointText(const AcGePoint3d& p) {
  return numberText(p.x) + L',' + numberText(p.y) + L',' + numberText(p.z);
}

}  // namespace dv
