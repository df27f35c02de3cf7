// Built-in printing functions. Everything goes to the session transcript.
//   princ  the value as it reads to a person (strings without quotes)
//   prin1  the value as it reads back (strings quoted, with escapes)
//   print  a new line, prin1, then a blank
//   terpri a new line
//   prompt a string as it is
// princ, prin1 and print answer their argument; with none they print
// nothing and answer nil. terpri and prompt answer nil.

#include "base/session.h"
#include "lisp/builtins.h"

namespace dv::lisp {

void addOutputBuiltins(BuiltinTable& t) {
  addBuiltin(t, L"princ", [](Interp&, const Args& a) -> Value {
    checkArgCount(a, 0, 1);
    if (a.empty()) return nullptr;
    transcriptWrite(toText(a[0], false));
    return a[0];
  });
  addBuiltin(t, L"prin1", [](Interp&, const Args& a) -> Value {
    checkArgCount(a, 0, 1);
    if (a.empty()) return nullptr;
    transcriptWrite(toText(a[0], true));
    return a[0];
  });
  addBuiltin(t, L"print", [](Interp&, const Args& a) -> Value {
    checkArgCount(a, 0, 1);
    if (a.empty()) return nullptr;
    transcriptWrite(L"\n" + toText(a[0], true) + L" ");
    return a[0];
  });
  addBuiltin(t, L"terpri", [](Interp&, const Args& a) -> Value {
    checkArgCount(a, 0, 0);
    transcriptWrite(L"\n");
    return nullptr;
  });
  addBuiltin(t, L"prompt", [](Interp&, const Args& a) -> Value {
    checkArgCount(a, 1, 1);
    transcriptWrite(argStr(a[0]));
    return nullptr;
  });
}

}  // namespace dv::lisp
