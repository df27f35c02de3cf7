#include "editor/keywords.h"

#include <cwctype>

#include "base/strutil.h"

namespace dv {

KeywordList::Keyword KeywordList::parseOne(std::wstring_view token) {
  Keyword k;
  const std::size_t comma = token.find(L',');
  if (comma != std::wstring_view::npos) {
    k.full = std::wstring(token.substr(0, comma));
    k.required = std::wstring(token.substr(comma + 1));
    if (k.required.empty()) k.required = k.full;
    return k;
  }
  k.full = std::wstring(token);
  std::size_t n = 0;
  while (n < token.size() && !std::iswlower(token[n])) ++n;
  k.required = n == 0 ? k.full : std::wstring(token.substr(0, n));
  return k;
}

KeywordList::KeywordList(std::wstring_view text) {
  std::vector<Keyword> first, second;
  bool afterSplit = false;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::iswspace(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !std::iswspace(text[j])) ++j;
    if (j > i) {
      std::wstring_view token = text.substr(i, j - i);
      if (token == L"_") afterSplit = true;
      else (afterSplit ? second : first).push_back(parseOne(token));
    }
    i = j;
  }
  local_ = std::move(first);
  // Global names only count when there is one for every local keyword.
  global_ = second.size() == local_.size() ? std::move(second) : local_;
}

std::optional<std::size_t> KeywordList::find(const std::vector<Keyword>& list, std::wstring_view typed) {
  const std::wstring t = toUpper(typed);
  if (t.empty()) return std::nullopt;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (toUpper(list[i].full) == t) return i;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::wstring full = toUpper(list[i].full);
    const std::wstring req = toUpper(list[i].required);
    if (t == req) return i;
    if (t.size() >= req.size() && full.compare(0, t.size(), t) == 0 && t.compare(0, req.size(), req) == 0) return i;
  }
  return std::nullopt;
}

std::optional<std::wstring> KeywordList::match(std::wstring_view typed) const {
  if (!typed.empty() && typed.front() == L'_') {
    if (auto i = find(global_, typed.substr(1))) return global_[*i].full;
    return std::nullopt;
  }
  if (auto i = find(local_, typed)) return global_[*i].full;
  return std::nullopt;
}

}  // namespace dv
