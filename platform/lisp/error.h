#pragma once
// LISP errors.
//
// A built-in function that cannot do its work throws LispError with the
// message the host's LISP prints after "; error: " ("bad argument type:
// numberp: \"a\"", "too few arguments", "divide by zero", ...). The evaluator
// adds the innermost form that was being called when it passes the error on,
// and the top level reports both and never lets the error escape further.

#include <exception>
#include <string>

#include "base/userbreak.h"
#include "lisp/value.h"

namespace dv::lisp {

class LispError : public std::exception {
 public:
  explicit LispError(std::wstring message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return "LISP error"; }
  const std::wstring& message() const { return message_; }
  // The form whose call failed (nil until the evaluator attaches one).
  const Value& form() const { return form_; }
  bool hasForm() const { return hasForm_; }
  void setForm(Value form) {
    form_ = std::move(form);
    hasForm_ = true;
  }

 private:
  std::wstring message_;
  Value form_;
  bool hasForm_ = false;
};

[[noreturn]] void fail(std::wstring message);
// "bad argument type: <predicate>: <value as prin1 prints it>"
[[noreturn]] void badArgType(const wchar_t* predicate, const Value& v);
// "bad argument value: <what>: <value>"
[[noreturn]] void badArgValue(const wchar_t* what, const Value& v);
[[noreturn]] void tooFewArgs();
[[noreturn]] void tooManyArgs();
// "Function cancelled": an input request cancelled, or the user's break.
[[noreturn]] void cancelled();
// Fails with "Function cancelled" while the user's break is pending
// (base/userbreak.h); each call counts as one poll.
inline void pollUserBreak() {
  if (pollBreak()) [[unlikely]]
    cancelled();
}
// Throws unless min <= args.size() <= max (max < 0: no upper limit).
inline void checkArgCount(const Args& args, int min, int max) {
  const auto n = static_cast<std::ptrdiff_t>(args.size());
  if (n < min) tooFewArgs();
  if (max >= 0 && n > max) tooManyArgs();
}

// Argument readers for built-in functions: each checks the type and throws
// the host's "bad argument type" error for anything else.
inline std::int32_t argInt(const Value& v) {  // fixnump
  if (!isType(v, Type::kInt)) badArgType(L"fixnump", v);
  return intOf(v);
}
inline double argNumber(const Value& v) {  // numberp
  if (isType(v, Type::kInt)) return intOf(v);
  if (!isType(v, Type::kReal)) badArgType(L"numberp", v);
  return realOf(v);
}
std::wstring_view argStr(const Value& v);    // stringp
const wchar_t* argChars(const Value& v);     // stringp, as a C string
inline const Symbol& argSym(const Value& v) {  // symbolp
  if (!isSymbol(v)) badArgType(L"symbolp", v);
  return symOf(v);
}
const ads_name& argEname(const Value& v);    // lentityp
// A point: a list of two or three numbers; a 2D point gets z 0. `is3d`
// tells which it was.
void argPoint(const Value& v, double out[3], bool* is3d = nullptr);
// A proper list (nil included).
std::vector<Value> argList(const Value& v);

}  // namespace dv::lisp
