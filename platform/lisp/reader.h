#pragma once
// The LISP reader: text to values.
//
// Reads integers (32 bits; a literal out of range reads as a real), reals
// ("1.5", ".5", "1.", "2e3"), strings with the escapes \\ \" \n \r \t \e and
// \nnn (octal), symbols (any other run of characters up to a blank, a
// parenthesis, a quote, a double quote or a semicolon; folded to upper case;
// "nil" reads as nil), 'x as (QUOTE x), lists and dotted pairs. Comments
// run from ";" to the end of the line, or from ";|" to "|;".
//
// Malformed input throws LispError with the host's messages: "malformed
// list on input", "malformed string on input", "extra right paren on input",
// "misplaced dot on input".

#include <string_view>

#include "lisp/value.h"

namespace dv::lisp {

class Reader {
 public:
  explicit Reader(std::wstring_view text) : text_(text) {}
  // Reads the next form into out; false when only blanks and comments are
  // left.
  bool next(Value& out);
  // The line (from 1) where the form last read began, or where the reader
  // stopped on an error.
  int formLine() const { return formLine_; }

 private:
  Value readForm(int depth);
  Value readList(int depth);
  Value readString();
  Value readAtom();
  void skipBlanks();
  bool atEnd() const { return pos_ >= text_.size(); }
  wchar_t peek() const { return text_[pos_]; }
  wchar_t get();

  std::wstring_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int formLine_ = 1;
};

// Reads the first form of text; nil when it holds none (the LISP `read`).
Value readFirst(std::wstring_view text);
// Classifies one token as an integer, a real or a symbol (nil for "nil").
Value parseAtom(std::wstring_view token);

}  // namespace dv::lisp
