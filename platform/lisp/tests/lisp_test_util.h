#pragma once
// Helpers for the LISP tests: evaluate text in a fresh document and show the
// result (or the error) as text.

#include <string>

#include "ads/lispfuncs.h"
#include "base/session.h"
#include "lisp/interp.h"
#include "lisp/reader.h"

namespace lisptest {

// Gives each test its own document (own symbols and function table) and a
// clean transcript.
class FreshDocument {
 public:
  FreshDocument() {
    dv::resetSession();
    dv::setCurrentLispDocument(this);
  }
  ~FreshDocument() {
    dv::forgetLispDocument(this);
    dv::setCurrentLispDocument(nullptr);
  }
};

// Every form of text evaluated in order; the last value as prin1 prints it,
// or "error: <message> in <form>".
inline std::wstring run(std::wstring_view text) {
  dv::lisp::Reader reader(text);
  dv::lisp::Value form, last;
  try {
    while (reader.next(form)) last = dv::lisp::current().eval(form);
  } catch (const dv::lisp::LispError& e) {
    std::wstring s = L"error: " + e.message();
    if (e.hasForm()) s += L" in " + dv::lisp::toText(e.form(), true);
    return s;
  }
  return dv::lisp::toText(last, true);
}

}  // namespace lisptest
