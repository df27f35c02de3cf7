// Built-in functions that reach the editor: system variables, driven
// commands and user input.
//   (getvar name)            the variable's value; nil for an unknown name
//   (setvar name value)      the new value; the error "variable setting
//                            rejected: NAME value" when the editor refuses it
//   (command item ...)       runs editor commands as acedCmd does; nil, or the
//                            error "command failed" when the editor refused an
//                            item (its message is on the transcript); with no
//                            items it cancels a command that waits for input
// A command name no editor command has runs the LISP command C:NAME (a
// defun or a module's function) through the runner this file gives the
// editor (editor/command.h); its failure is "; error: <message>" on the
// transcript and the command's failure.
//   (initget [bits] [keywords])
//   (getpoint [base] [prompt]), (getint [prompt]), (getreal [prompt]),
//   (getkword [prompt]), (getstring [spaces] [prompt])
//                            the answer; nil for Enter; the keyword as a
//                            string when a keyword answered; a cancel is the
//                            error "Function cancelled"
// Arguments of the input functions may come in either order where their
// types tell them apart, as in the host's LISP.

#include <cstdlib>
#include <vector>

#include "ads/rbutil.h"
#include "base/session.h"
#include "editor/command.h"
#include "editor/sysvars.h"
#include "editor/userinput.h"
#include "lisp/error.h"
#include "lisp/interp.h"
#include "lisp/rbconv.h"

namespace dv::lisp {
namespace {

constexpr std::size_t kAnswerChars = 2048;

Value getvar(Interp&, const Args& a) {
  checkArgCount(a, 1, 1);
  resbuf rb{};
  if (acedGetVar(argChars(a[0]), &rb) != RTNORM) return nullptr;
  rb.rbnext = nullptr;
  Value v = rbToValue(&rb);
  if (rb.restype == RTSTR) free(rb.resval.rstring);
  return v;
}

Value setvar(Interp& in, const Args& a) {
  checkArgCount(a, 2, 2);
  const std::wstring name(argStr(a[0]));
  RbPtr value(valueToRb(a[1]));
  if (acedSetVar(name.c_str(), value.get()) != RTNORM)
    fail(L"variable setting rejected: \"" + name + L"\" " + toText(a[1], true));
  return getvar(in, {a[0]});
}

Value command(Interp&, const Args& a) {
  RbPtr items(valuesToRb(a));
  const int rc = items ? acedCmd(items.get()) : acedCommand(RTNONE);
  if (rc != RTNORM) fail(L"command failed");
  return nullptr;
}

Value initget(Interp&, const Args& a) {
  checkArgCount(a, 0, 2);
  int bits = 0;
  const wchar_t* keywords = nullptr;
  for (const Value& v : a) {
    if (isType(v, Type::kInt)) bits = argInt(v);
    else keywords = argChars(v);
  }
  acedInitGet(bits, keywords);
  return nullptr;
}

// The answer of an input request: the value, nil for Enter, the keyword for
// a keyword; a cancel fails.
Value answer(int rc, const Value& value) {
  if (rc == RTNORM) return value;
  if (rc == RTNONE) return nullptr;
  if (rc == RTKWORD) {
    ACHAR kw[kAnswerChars] = {0};
    acedGetInput(kw, kAnswerChars);
    return makeStr(kw);
  }
  cancelled();
}

// The prompt argument: the one string among the arguments, if any.
const ACHAR* promptOf(const Args& a) {
  for (const Value& v : a)
    if (isType(v, Type::kStr)) return strChars(v);
  return nullptr;
}

Value getpoint(Interp&, const Args& a) {
  checkArgCount(a, 0, 2);
  ads_point base = {0, 0, 0};
  bool hasBase = false;
  for (const Value& v : a) {
    if (isType(v, Type::kStr)) continue;
    argPoint(v, base);
    hasBase = true;
  }
  ads_point pt = {0, 0, 0};
  const int rc = acedGetPoint(hasBase ? base : nullptr, promptOf(a), pt);
  return answer(rc, rc == RTNORM ? makeList({makeReal(pt[0]), makeReal(pt[1]), makeReal(pt[2])}) : nullptr);
}

Value getint(Interp&, const Args& a) {
  checkArgCount(a, 0, 1);
  int v = 0;
  const int rc = acedGetInt(a.empty() ? nullptr : argChars(a[0]), &v);
  return answer(rc, makeInt(v));
}

Value getreal(Interp&, const Args& a) {
  checkArgCount(a, 0, 1);
  double v = 0.0;
  const int rc = acedGetReal(a.empty() ? nullptr : argChars(a[0]), &v);
  return answer(rc, makeReal(v));
}

Value getkword(Interp&, const Args& a) {
  checkArgCount(a, 0, 1);
  std::vector<ACHAR> buf(kAnswerChars, 0);
  const int rc = acedGetKword(a.empty() ? nullptr : argChars(a[0]), buf.data(), buf.size());
  return answer(rc, makeStr(buf.data()));
}

Value getstring(Interp&, const Args& a) {
  checkArgCount(a, 0, 2);
  int spaces = 0;
  if (!a.empty() && !isType(a[0], Type::kStr)) spaces = a[0] ? 1 : 0;
  std::vector<ACHAR> buf(kAnswerChars, 0);
  int rc = acedGetString(spaces, promptOf(a), buf.data(), buf.size());
  if (rc == RTINPUTTRUNCATED) rc = RTNORM;
  // Enter is the empty string here, not nil.
  if (rc == RTNONE) return makeStr(L"");
  return answer(rc, makeStr(buf.data()));
}

// The editor's runner of LISP commands: C:NAME as a call with no arguments.
int runLispCommand(const std::wstring& name) {
  Interp& in = current();
  Value fn;
  try {
    fn = in.functionOf(Value(intern(L"C:" + name)));
  } catch (const LispError&) {
    return RTNONE;
  }
  try {
    in.apply(fn, {});
  } catch (const LispError& e) {
    transcriptWrite(L"\n; error: " + e.message());
    return RTERROR;
  }
  return RTNORM;
}

struct LispCommandRunnerRegistrar {
  LispCommandRunnerRegistrar() { setLispCommandRunner(runLispCommand); }
};
const LispCommandRunnerRegistrar regLispCommands;

const BuiltinRegistrar regGetvar(L"getvar", getvar);
const BuiltinRegistrar regSetvar(L"setvar", setvar);
const BuiltinRegistrar regCommand(L"command", command);
const BuiltinRegistrar regInitget(L"initget", initget);
const BuiltinRegistrar regGetpoint(L"getpoint", getpoint);
const BuiltinRegistrar regGetint(L"getint", getint);
const BuiltinRegistrar regGetreal(L"getreal", getreal);
const BuiltinRegistrar regGetkword(L"getkword", getkword);
const BuiltinRegistrar regGetstring(L"getstring", getstring);

}  // namespace
}  // namespace dv::lisp
