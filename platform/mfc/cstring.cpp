#include "mfc/cstring.h"

#include <algorithm>
#include <climits>

#include "base/strutil.h"
#include "win/codepage.h"

namespace {

template <typename T>
std::basic_string_view<T> view(const T* text) {
  return text ? std::basic_string_view<T>(text) : std::basic_string_view<T>();
}

template <typename T>
bool isWhite(T c) {
  return c == T(' ') || (c >= T('\t') && c <= T('\r'));
}

template <typename T>
T asciiUpper(T c) {
  return (c >= T('a') && c <= T('z')) ? static_cast<T>(c - T('a') + T('A')) : c;
}

template <typename T>
T asciiLower(T c) {
  return (c >= T('A') && c <= T('Z')) ? static_cast<T>(c - T('A') + T('a')) : c;
}

template <typename T>
std::basic_string<T> lowered(std::basic_string_view<T> text) {
  if constexpr (std::is_same_v<T, wchar_t>) {
    return dv::toLower(text);
  } else {
    std::basic_string<T> out(text);
    for (auto& c : out) c = asciiLower(c);
    return out;
  }
}

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int clampCount(long long v, int max) {
  if (v < 0) return 0;
  return v > max ? max : static_cast<int>(v);
}

}  // namespace

template <typename T>
void CStringT<T>::assign(PCXSTR text) {
  // Built apart first: `text` may point into this string.
  s_ = StdString(view(text));
}

template <typename T>
CStringT<T>::CStringT(PCXSTR text, int length) {
  if (text && length > 0) s_.assign(text, static_cast<std::size_t>(length));
}

template <typename T>
CStringT<T>::CStringT(XCHAR ch, int repeat) {
  if (repeat > 0) s_.assign(static_cast<std::size_t>(repeat), ch);
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(PCYSTR text) {
  if constexpr (std::is_same_v<T, wchar_t>) {
    s_ = dv::toWide(view(text));
  } else {
    s_ = dv::toNarrow(view(text));
  }
  return *this;
}

template <typename T>
T CStringT<T>::GetAt(int i) const {
  if (i < 0 || i > GetLength()) return T(0);
  return s_.c_str()[i];
}

template <typename T>
void CStringT<T>::SetAt(int i, XCHAR ch) {
  if (i >= 0 && i < GetLength()) s_[static_cast<std::size_t>(i)] = ch;
}

template <typename T>
T* CStringT<T>::GetBuffer() {
  return s_.data();
}

template <typename T>
T* CStringT<T>::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<std::size_t>(minLength), T(0));
  return s_.data();
}

template <typename T>
T* CStringT<T>::GetBufferSetLength(int length) {
  s_.resize(static_cast<std::size_t>(std::max(length, 0)), T(0));
  return s_.data();
}

template <typename T>
void CStringT<T>::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    const auto nul = s_.find(T(0));
    if (nul != StdString::npos) s_.resize(nul);
  } else if (newLength < GetLength()) {
    s_.resize(static_cast<std::size_t>(newLength));
  }
}

template <typename T>
int CStringT<T>::Find(XCHAR ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  const auto at = s_.find(ch, static_cast<std::size_t>(start));
  return at == StdString::npos ? -1 : static_cast<int>(at);
}

template <typename T>
int CStringT<T>::Find(PCXSTR sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  const auto at = s_.find(view(sub), static_cast<std::size_t>(start));
  return at == StdString::npos ? -1 : static_cast<int>(at);
}

template <typename T>
int CStringT<T>::ReverseFind(XCHAR ch) const {
  const auto at = s_.rfind(ch);
  return at == StdString::npos ? -1 : static_cast<int>(at);
}

template <typename T>
int CStringT<T>::FindOneOf(PCXSTR set) const {
  const auto chars = view(set);
  if (chars.empty()) return -1;
  const auto at = s_.find_first_of(chars);
  return at == StdString::npos ? -1 : static_cast<int>(at);
}

template <typename T>
int CStringT<T>::Replace(XCHAR oldCh, XCHAR newCh) {
  if (oldCh == newCh) return 0;
  int count = 0;
  for (auto& c : s_) {
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  }
  return count;
}

template <typename T>
int CStringT<T>::Replace(PCXSTR oldText, PCXSTR newText) {
  const auto from = view(oldText);
  if (from.empty()) return 0;
  const StdString to(view(newText));
  StdString out;
  int count = 0;
  std::size_t pos = 0;
  for (;;) {
    const auto at = s_.find(from, pos);
    if (at == StdString::npos) break;
    out.append(s_, pos, at - pos);
    out += to;
    pos = at + from.size();
    ++count;
  }
  if (count) {
    out.append(s_, pos, StdString::npos);
    s_ = std::move(out);
  }
  return count;
}

template <typename T>
int CStringT<T>::Remove(XCHAR ch) {
  const auto before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
  return static_cast<int>(before - s_.size());
}

template <typename T>
int CStringT<T>::Insert(int index, XCHAR ch) {
  const int at = clampCount(index, GetLength());
  s_.insert(static_cast<std::size_t>(at), 1, ch);
  return GetLength();
}

template <typename T>
int CStringT<T>::Insert(int index, PCXSTR text) {
  const int at = clampCount(index, GetLength());
  const StdString piece(view(text));  // may alias this string
  s_.insert(static_cast<std::size_t>(at), piece);
  return GetLength();
}

template <typename T>
int CStringT<T>::Delete(int index, int count) {
  const int at = clampCount(index, GetLength());
  const int n = clampCount(count, GetLength() - at);
  if (n > 0) s_.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
  return GetLength();
}

template <typename T>
CStringT<T>& CStringT<T>::MakeUpper() {
  if constexpr (std::is_same_v<T, wchar_t>) {
    s_ = dv::toUpper(s_);
  } else {
    for (auto& c : s_) c = asciiUpper(c);
  }
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeLower() {
  s_ = lowered<T>(s_);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimLeft() {
  std::size_t i = 0;
  while (i < s_.size() && isWhite(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(XCHAR ch) {
  std::size_t i = 0;
  while (i < s_.size() && s_[i] == ch) ++i;
  s_.erase(0, i);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(PCXSTR set) {
  const auto chars = view(set);
  if (chars.empty()) return *this;
  const auto first = s_.find_first_not_of(chars);
  s_.erase(0, first == StdString::npos ? s_.size() : first);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimRight() {
  std::size_t n = s_.size();
  while (n > 0 && isWhite(s_[n - 1])) --n;
  s_.resize(n);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimRight(XCHAR ch) {
  std::size_t n = s_.size();
  while (n > 0 && s_[n - 1] == ch) --n;
  s_.resize(n);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimRight(PCXSTR set) {
  const auto chars = view(set);
  if (chars.empty()) return *this;
  const auto last = s_.find_last_not_of(chars);
  s_.resize(last == StdString::npos ? 0 : last + 1);
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::Trim() {
  return TrimRight().TrimLeft();
}

template <typename T>
CStringT<T>& CStringT<T>::Trim(XCHAR ch) {
  return TrimRight(ch).TrimLeft(ch);
}

template <typename T>
CStringT<T>& CStringT<T>::Trim(PCXSTR set) {
  return TrimRight(set).TrimLeft(set);
}

template <typename T>
CStringT<T> CStringT<T>::Mid(int first) const {
  return Mid(first, INT_MAX);
}

template <typename T>
CStringT<T> CStringT<T>::Mid(int first, int count) const {
  const int from = clampCount(first, GetLength());
  const int n = clampCount(count, GetLength() - from);
  return CStringT(s_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(n)));
}

template <typename T>
CStringT<T> CStringT<T>::Left(int count) const {
  return CStringT(s_.substr(0, static_cast<std::size_t>(clampCount(count, GetLength()))));
}

template <typename T>
CStringT<T> CStringT<T>::Right(int count) const {
  const int n = clampCount(count, GetLength());
  return CStringT(s_.substr(static_cast<std::size_t>(GetLength() - n)));
}

template <typename T>
CStringT<T> CStringT<T>::SpanIncluding(PCXSTR set) const {
  const auto chars = view(set);
  if (chars.empty()) return CStringT();
  const auto end = s_.find_first_not_of(chars);
  return CStringT(s_.substr(0, end));
}

template <typename T>
CStringT<T> CStringT<T>::SpanExcluding(PCXSTR set) const {
  const auto end = view(set).empty() ? StdString::npos : s_.find_first_of(view(set));
  return CStringT(s_.substr(0, end));
}

template <typename T>
CStringT<T> CStringT<T>::Tokenize(PCXSTR set, int& pos) const {
  if (pos >= 0 && pos < GetLength()) {
    const auto chars = view(set);
    if (chars.empty()) {
      CStringT rest(s_.substr(static_cast<std::size_t>(pos)));
      pos = GetLength();
      return rest;
    }
    const auto begin = s_.find_first_not_of(chars, static_cast<std::size_t>(pos));
    if (begin != StdString::npos) {
      auto end = s_.find_first_of(chars, begin);
      if (end == StdString::npos) end = s_.size();
      pos = static_cast<int>(end) + 1;
      return CStringT(s_.substr(begin, end - begin));
    }
  }
  pos = -1;
  return CStringT();
}

template <typename T>
int CStringT<T>::Compare(PCXSTR other) const {
  return sign(std::basic_string_view<T>(s_).compare(view(other)));
}

template <typename T>
int CStringT<T>::CompareNoCase(PCXSTR other) const {
  return sign(lowered<T>(s_).compare(lowered<T>(view(other))));
}

template <typename T>
void CStringT<T>::FormatV(PCXSTR format, va_list args)
  requires std::is_same_v<T, wchar_t>
{
  // (if constexpr as well: clang 14 instantiates constrained members of an
  // explicitly instantiated class whatever their constraint.)
  if constexpr (std::is_same_v<T, wchar_t>) s_ = dv::formatV(format, args);
}

template <typename T>
void CStringT<T>::formatRaw(bool append, PCXSTR format, ...)
  requires std::is_same_v<T, wchar_t>
{
  if constexpr (std::is_same_v<T, wchar_t>) {
    va_list args;
    va_start(args, format);
    StdString text = dv::formatV(format, args);
    va_end(args);
    if (append) {
      s_ += text;
    } else {
      s_ = std::move(text);
    }
  }
}

template class CStringT<wchar_t>;
template class CStringT<char>;
