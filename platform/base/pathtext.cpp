#include "base/pathtext.h"

#include <algorithm>
#include <string_view>

#include "base/strutil.h"

namespace dv {

namespace {

// The length of the UTF-8 sequence that `lead` begins (1 for ASCII and for
// a byte that begins none).
std::size_t sequenceLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// fromUtf8 keeps a byte that is not UTF-8 as a character of its own, and
// toUtf8 writes U+FFFD for a surrogate: the bytes are UTF-8 exactly when
// their text converts back to them.
std::optional<std::wstring> textOf(std::string_view bytes) {
  std::wstring text = fromUtf8(bytes);
  if (toUtf8(text) != bytes) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::wstring> pathText(const std::filesystem::path& path) { return textOf(path.native()); }

std::wstring pathForMessage(const std::filesystem::path& path) {
  const std::string_view bytes = path.native();
  std::wstring out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = std::min(sequenceLength(lead), bytes.size() - i);
    if (lead >= 0x80) {
      if (const std::optional<std::wstring> one = textOf(bytes.substr(i, n)); one && one->size() == 1) {
        out += *one;
        i += n;
        continue;
      }
      static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
      out += L"\\x";
      out += kHex[lead >> 4];
      out += kHex[lead & 0xF];
      ++i;
      continue;
    }
    out += static_cast<wchar_t>(lead);
    ++i;
  }
  return out;
}

std::wstring notUtf8Message(const std::filesystem::path& path) {
  return pathForMessage(path) + L": its name is not valid UTF-8";
}

}  // namespace dv
