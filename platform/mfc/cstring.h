#pragma once
// CString (wide) and CStringA (narrow, in the ANSI code page): the
// framework's string class.
//
// Index arguments follow the framework's forgiving rules, and nothing here
// reads or writes outside the string:
// - GetAt and operator[] answer the character, the terminating 0 at
//   GetLength(), and 0 for any other index; SetAt outside the string does
//   nothing.
// - Find answers -1 for a start outside the string (for a substring, a start
//   equal to the length is inside); an empty substring is found at the start.
// - Mid, Left and Right clamp a negative first index or count to 0 and a
//   count past the end to the end.
// - Insert at a negative index inserts at 0, past the end appends; Delete
//   clamps the same way.
// - Replace and Remove answer how many places they changed; Replace of an
//   empty substring, or of a character by itself, changes nothing and
//   answers 0.
// - Tokenize(set, pos) skips leading characters of the set, answers the
//   token up to the next one and moves pos past it; with no token left it
//   answers "" and sets pos to -1. An empty set answers the rest of the
//   string once (and then ends), so a loop over tokens always stops.
// - Compare is ordinal by code unit; CompareNoCase compares lower-cased
//   text. Both answer -1, 0 or 1.
// - Trim() removes white space (tab, line feed, vertical tab, form feed,
//   carriage return, space); Trim(ch) that character; Trim(set) any
//   character of the set.
// - A null pointer argument reads as an empty string.
//
// Format and AppendFormat use the framework's printf dialect (%s is a wide
// string; see dv::formatV). A CString argument is passed as its text, so
// Format(L"%s", str) works as it does in the framework; other class objects
// are refused at compile time. CStringA has no Format.
//
// GetBuffer(n) hands out room for at least n characters and a NUL;
// ReleaseBuffer(-1) then takes the text up to the first NUL (never past the
// buffer), ReleaseBuffer(n) the first n characters.
//
// Conversion between CString and CStringA (construction or assignment
// from the other character type) goes through the ANSI code page.

#include <algorithm>
#include <cstdarg>
#include <string>
#include <type_traits>

#include "base/acdefs.h"

template <typename T>
class CStringT;

namespace dv::detail {
// How a Format argument goes through "...": strings as their text pointer,
// everything else as it is (and only if the C calling convention can carry
// it).
template <typename X>
decltype(auto) fmtArg(const X& x) {
  if constexpr (std::is_base_of_v<CStringT<wchar_t>, X> || std::is_base_of_v<CStringT<char>, X>) {
    return x.GetString();
  } else {
    static_assert(std::is_trivially_copyable_v<X>, "only numbers, pointers and CStrings can be formatted");
    return (x);
  }
}
}  // namespace dv::detail

template <typename T>
class CStringT {
 public:
  using XCHAR = T;
  using YCHAR = std::conditional_t<std::is_same_v<T, wchar_t>, char, wchar_t>;
  using PXSTR = T*;
  using PCXSTR = const T*;
  using PCYSTR = const YCHAR*;
  using StdString = std::basic_string<T>;

  CStringT() = default;
  CStringT(const CStringT&) = default;
  CStringT(CStringT&&) noexcept = default;
  CStringT(PCXSTR text) { assign(text); }
  CStringT(PCYSTR text) { *this = text; }
  CStringT(PCXSTR text, int length);
  explicit CStringT(XCHAR ch, int repeat = 1);
  CStringT(const StdString& text) : s_(text) {}
  ~CStringT() = default;

  CStringT& operator=(const CStringT&) = default;
  CStringT& operator=(CStringT&&) noexcept = default;
  CStringT& operator=(PCXSTR text) {
    assign(text);
    return *this;
  }
  CStringT& operator=(PCYSTR text);
  CStringT& operator=(XCHAR ch) {
    s_.assign(1, ch);
    return *this;
  }
  CStringT& operator=(const StdString& text) {
    s_ = text;
    return *this;
  }

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  XCHAR GetAt(int i) const;
  void SetAt(int i, XCHAR ch);
  XCHAR operator[](int i) const { return GetAt(i); }
  PCXSTR GetString() const { return s_.c_str(); }
  operator PCXSTR() const { return s_.c_str(); }
  const StdString& str() const { return s_; }

  PXSTR GetBuffer();
  PXSTR GetBuffer(int minLength);
  PXSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  CStringT& operator+=(const CStringT& other) {
    s_ += other.s_;
    return *this;
  }
  CStringT& operator+=(PCXSTR text) {
    if (text) s_ += StdString(text);
    return *this;
  }
  CStringT& operator+=(XCHAR ch) {
    s_.push_back(ch);
    return *this;
  }
  void Append(PCXSTR text) { *this += text; }
  // The first `length` characters of text (a null text or a negative length
  // appends nothing).
  void Append(PCXSTR text, int length) {
    if (text && length > 0) s_.append(text, static_cast<std::size_t>(length));
  }
  // Room for `length` characters, so that appending up to there does not
  // move the text.
  void Preallocate(int length) { s_.reserve(static_cast<std::size_t>(std::max(length, 0))); }
  void AppendChar(XCHAR ch) { s_.push_back(ch); }

  int Find(XCHAR ch, int start = 0) const;
  int Find(PCXSTR sub, int start = 0) const;
  int ReverseFind(XCHAR ch) const;
  int FindOneOf(PCXSTR set) const;

  int Replace(XCHAR oldCh, XCHAR newCh);
  int Replace(PCXSTR oldText, PCXSTR newText);
  int Remove(XCHAR ch);
  int Insert(int index, XCHAR ch);
  int Insert(int index, PCXSTR text);
  int Delete(int index, int count = 1);

  CStringT& MakeUpper();
  CStringT& MakeLower();
  CStringT& MakeReverse();
  CStringT& Trim();
  CStringT& Trim(XCHAR ch);
  CStringT& Trim(PCXSTR set);
  CStringT& TrimLeft();
  CStringT& TrimLeft(XCHAR ch);
  CStringT& TrimLeft(PCXSTR set);
  CStringT& TrimRight();
  CStringT& TrimRight(XCHAR ch);
  CStringT& TrimRight(PCXSTR set);

  CStringT Mid(int first) const;
  CStringT Mid(int first, int count) const;
  CStringT Left(int count) const;
  CStringT Right(int count) const;
  CStringT SpanIncluding(PCXSTR set) const;
  CStringT SpanExcluding(PCXSTR set) const;
  CStringT Tokenize(PCXSTR set, int& pos) const;

  int Compare(PCXSTR other) const;
  int CompareNoCase(PCXSTR other) const;

  template <typename... A>
  void Format(PCXSTR format, const A&... args)
    requires std::is_same_v<T, wchar_t>
  {
    formatRaw(false, format, dv::detail::fmtArg(args)...);
  }
  template <typename... A>
  void AppendFormat(PCXSTR format, const A&... args)
    requires std::is_same_v<T, wchar_t>
  {
    formatRaw(true, format, dv::detail::fmtArg(args)...);
  }
  void FormatV(PCXSTR format, va_list args)
    requires std::is_same_v<T, wchar_t>;

 private:
  void assign(PCXSTR text);
  void formatRaw(bool append, PCXSTR format, ...)
    requires std::is_same_v<T, wchar_t>;

  StdString s_;
};

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

using CString = CStringT<wchar_t>;
using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;

template <typename T>
bool operator==(const CStringT<T>& a, const CStringT<T>& b) {
  return a.Compare(b) == 0;
}
template <typename T>
bool operator==(const CStringT<T>& a, const T* b) {
  return a.Compare(b) == 0;
}
template <typename T>
bool operator<(const CStringT<T>& a, const CStringT<T>& b) {
  return a.Compare(b) < 0;
}
template <typename T>
bool operator<(const CStringT<T>& a, const T* b) {
  return a.Compare(b) < 0;
}
template <typename T>
bool operator<(const T* a, const CStringT<T>& b) {
  return b.Compare(a) > 0;
}
template <typename T>
bool operator>(const CStringT<T>& a, const CStringT<T>& b) {
  return b < a;
}
template <typename T>
bool operator<=(const CStringT<T>& a, const CStringT<T>& b) {
  return !(b < a);
}
template <typename T>
bool operator>=(const CStringT<T>& a, const CStringT<T>& b) {
  return !(a < b);
}

template <typename T>
CStringT<T> operator+(const CStringT<T>& a, const CStringT<T>& b) {
  CStringT<T> r(a);
  r += b;
  return r;
}
template <typename T>
CStringT<T> operator+(const CStringT<T>& a, const T* b) {
  CStringT<T> r(a);
  r += b;
  return r;
}
template <typename T>
CStringT<T> operator+(const T* a, const CStringT<T>& b) {
  CStringT<T> r(a);
  r += b;
  return r;
}
template <typename T>
CStringT<T> operator+(const CStringT<T>& a, T b) {
  CStringT<T> r(a);
  r += b;
  return r;
}
template <typename T>
CStringT<T> operator+(T a, const CStringT<T>& b) {
  CStringT<T> r(a);
  r += b;
  return r;
}
