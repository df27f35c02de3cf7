/*
 * Turns LISP source text into values, one top-level form at a time. next skips blanks and
 * comments, records the line where the form starts, and calls readForm. readForm looks at the
 * first character and hands off to readList, readString, a quote expansion or readAtom, and
 * parseAtom decides whether an atom is an integer, a real, null or an interned symbol. All these
 * methods share the reader's position and line count, and every syntax error is raised through
 * fail.
 */
#include "lisp/reader.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <string>

#include "lisp/error.h"
#include "lisp/stack.h"

namespace dv::lisp {
namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v'; }
bool isDelimiter(wchar_t c) { return isBlank(c) || c == L'(' || c == L')' || c == L'\'' || c == L'"' || c == L';'; }
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Integer syntax: [sign] digits.
bool isIntegerToken(std::wstring_view t) {
  // A lone sign has no digits, so "+" and "-" are rejected here and by isRealToken, and end up as
  // symbols.
  std::size_t i = (!t.empty() && (t[0] == L'+' || t[0] == L'-')) ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i) {
    if (!isDigit(t[i])) return false;
  }
  return true;
}

// Real syntax: [sign] (digits [. digits] | . digits) [(e|E) [sign] digits].
bool isRealToken(std::wstring_view t) {
  std::size_t i = (!t.empty() && (t[0] == L'+' || t[0] == L'-')) ? 1 : 0;
  std::size_t digits = 0;
  while (i < t.size() && isDigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == L'.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
  }
  // digits counts both sides of the dot, so "5." and ".5" are reals while "." alone is not.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == L'e' || t[i] == L'E')) {
    ++i;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) ++i;
    std::size_t expDigits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++expDigits;
    // An exponent marker needs digits after it, so "1e" and "1e+" are not reals and become
    // symbols.
    if (expDigits == 0) return false;
  }
  return i == t.size();
}

double toDouble(std::wstring_view t) {
  std::string narrow;
  // Narrowing each character is enough because the token has already passed isIntegerToken or
  // isRealToken, so it holds only ASCII digits, signs, a dot and e or E.
  for (wchar_t c : t) narrow.push_back(static_cast<char>(c));
  std::size_t start = (!narrow.empty() && narrow[0] == '+') ? 1 : 0;
  // from_chars does not take ".5" with a sign in front of the dot well on
  // every library; strip the sign and apply it ourselves.
  bool neg = false;
  if (!narrow.empty() && narrow[0] == '-') {
    neg = true;
    start = 1;
  }
  double value = 0.0;
  auto res = std::from_chars(narrow.data() + start, narrow.data() + narrow.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: strtod gives infinity or zero.
    value = std::strtod(narrow.c_str() + start, nullptr);
  }
  return neg ? -value : value;
}

}  // namespace

Value parseAtom(std::wstring_view t) {
  if (isIntegerToken(t)) {
    long long v = 0;
    bool overflow = false;
    // The magnitude is built first and stops at INT_MAX+1, so v cannot overflow long long.
    // INT_MAX+1 itself is allowed because its negation is INT_MIN: "-2147483648" becomes an
    // integer, while "2147483648" fails the INT_MAX test and becomes the real 2147483648.0.
    std::size_t i = (t[0] == L'+' || t[0] == L'-') ? 1 : 0;
    for (; i < t.size(); ++i) {
      v = v * 10 + (t[i] - L'0');
      if (v > static_cast<long long>(INT_MAX) + 1) {
        overflow = true;
        break;
      }
    }
    if (t[0] == L'-') v = -v;
    if (!overflow && v >= INT_MIN && v <= INT_MAX) return makeInt(static_cast<std::int32_t>(v));
    return makeReal(toDouble(t));
  }
  if (isRealToken(t)) return makeReal(toDouble(t));
  auto sym = intern(t);
  // A token interned as NIL reads as null rather than as a symbol.
  if (sym->name == L"NIL") return nullptr;
  return sym;
}

wchar_t Reader::get() {
  wchar_t c = text_[pos_++];
  // Every character has to be consumed through get so that line_ keeps counting newlines.
  if (c == L'\n') ++line_;
  return c;
}

void Reader::skipBlanks() {
  while (!atEnd()) {
    wchar_t c = peek();
    if (isBlank(c)) {
      get();
    } else if (c == L';') {
      // ";|" opens a block comment that runs to "|;" and may span lines. If the text ends before
      // the comment closes, the error is reported at the comment's first line.
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == L'|') {
        const int startLine = line_;
        get();
        get();
        for (;;) {
          if (atEnd()) {
            formLine_ = startLine;
            fail(L"malformed comment on input");
          }
          if (get() == L'|' && !atEnd() && peek() == L';') {
            get();
            break;
          }
        }
      } else {
        while (!atEnd() && peek() != L'\n') get();
      }
    } else {
      return;
    }
  }
}

bool Reader::next(Value& out) {
  skipBlanks();
  // Set after blanks and comments are skipped, so it marks the line where the form itself begins.
  formLine_ = line_;
  if (atEnd()) return false;
  out = readForm(0);
  return true;
}

Value Reader::readForm(int depth) {
  skipBlanks();
  if (atEnd()) fail(L"malformed list on input");
  const wchar_t c = peek();
  // A parenthesis and a quote each begin a list.
  if ((c == L'(' || c == L'\'') && !mayEnterList(depth)) fail(L"list nested too deeply on input");
  if (c == L'(') {
    get();
    return readList(depth + 1);
  }
  if (c == L')') {
    get();
    fail(L"extra right paren on input");
  }
  if (c == L'\'') {
    get();
    skipBlanks();
    if (atEnd()) fail(L"malformed list on input");
    Value quoted = readForm(depth + 1);
    return makeList({symQuote(), quoted});
  }
  if (c == L'"') {
    get();
    return readString();
  }
  Value atom = readAtom();
  return atom;
}

Value Reader::readList(int depth) {
  std::vector<Value> items;
  Value tail;
  for (;;) {
    skipBlanks();
    if (atEnd()) fail(L"malformed list on input");
    if (peek() == L')') {
      get();
      break;
    }
    // A lone "." before the last element makes a dotted list.
    if (peek() == L'.' && (pos_ + 1 >= text_.size() || isDelimiter(text_[pos_ + 1]))) {
      get();
      if (items.empty()) fail(L"misplaced dot on input");
      skipBlanks();
      if (atEnd()) fail(L"malformed list on input");
      if (peek() == L')') fail(L"misplaced dot on input");
      tail = readForm(depth);
      skipBlanks();
      if (atEnd()) fail(L"malformed list on input");
      if (peek() != L')') fail(L"misplaced dot on input");
      get();
      break;
    }
    items.push_back(readForm(depth));
  }
  return makeList(items, tail);
}

Value Reader::readString() {
  std::wstring s;
  for (;;) {
    if (atEnd()) fail(L"malformed string on input");
    wchar_t c = get();
    if (c == L'"') break;
    if (c != L'\\') {
      s += c;
      continue;
    }
    if (atEnd()) fail(L"malformed string on input");
    c = get();
    switch (c) {
      case L'n': s += L'\n'; break;
      case L'r': s += L'\r'; break;
      case L't': s += L'\t'; break;
      case L'e': s += wchar_t(27); break;
      default:
        // An octal escape takes one to three digits: "\101" gives code 65, and "\18" gives code 1
        // followed by the character 8.
        if (c >= L'0' && c <= L'7') {
          unsigned code = static_cast<unsigned>(c - L'0');
          for (int k = 0; k < 2 && !atEnd() && peek() >= L'0' && peek() <= L'7'; ++k)
            code = code * 8 + static_cast<unsigned>(get() - L'0');
          s += static_cast<wchar_t>(code);
        } else {
          s += c;  // \\ and \" and any other escaped character stand for themselves
        }
    }
  }
  return makeStr(std::move(s));
}

Value Reader::readAtom() {
  const std::size_t start = pos_;
  while (!atEnd() && !isDelimiter(peek())) get();
  std::wstring_view token = text_.substr(start, pos_ - start);
  // Reached only by a lone dot that readList did not take as a pair marker, such as one at top
  // level or right after a quote.
  if (token == L".") fail(L"misplaced dot on input");
  return parseAtom(token);
}

Value readFirst(std::wstring_view text) {
  Reader reader(text);
  Value v;
  // Empty or comment-only text gives null, and anything after the first form is ignored.
  if (!reader.next(v)) return nullptr;
  return v;
}

}  // namespace dv::lisp
