#pragma once
// The LISP function table and the calls a module makes while LISP calls it.
// Modules include this header; the interpreter implements it
// (lisp/lispfuncs.cpp).
//
// Definitions are per document and per module. While the host sends a
// module a message it makes that module current (dv::LispModuleScope) and
// the document current (dv::setCurrentLispDocument); acedDefun then defines
// a name in the current document for the current module. A name beginning
// "c:" or "C:" defines a command of the rest of the name as well: the LISP
// function C:TES is the command TES (dv::findLispCommand). acedDefun
// refuses (RTERROR) an empty name, one with a blank, parenthesis, quote or
// semicolon, a negative code, and a call with no current module; a later
// definition of a name replaces an earlier one. acedUndef needs the code and
// the module of the definition.
//
// A call: LISP converts the arguments to result buffers (lisp/rbconv.h),
// makes the module current and sends it the invoke message through
// LispModule::invoke (or calls the function that acedRegFunc registered for
// the code). During the call:
// - acedGetFunCode answers the code given to acedDefun.
// - acedGetArgs hands out a new copy of the argument list each time (null
//   when there are no arguments). The module may release it; whatever it has
//   not released when the call ends, the host releases, each node once.
// - acedRet* set the value LISP receives; a later one replaces an earlier
//   one (acedRetVoid first, a list later: the list counts). With no acedRet*
//   call LISP receives nil. acedRetList of a null list gives nil.
//   A malformed list answers RTERROR and makes the LISP call fail.
// - A function registered with acedRegFunc runs instead of the invoke
//   message; its answer RSERR makes the LISP call fail, as does an exception
//   out of the module.
// When a module calls back into LISP and so into another external function,
// argument copies are released when the outermost call ends.
// Outside a call acedGetFunCode answers RTERROR, acedGetArgs null and the
// acedRet* functions RTERROR.
//
// acedPutSym and acedGetSym read and write the current document's LISP
// symbols. A value is one item or an RTLB ... RTLE group (nested lists
// kept); acedPutSym with several items at the top sets a list of them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/adscodes.h"

int acedDefun(const ACHAR* name, int code);
int acedUndef(const ACHAR* name, int code);
int acedRegFunc(int (*fhdl)(), int code);
int acedGetFunCode();
resbuf* acedGetArgs();

int acedRetVoid();
int acedRetNil();
int acedRetT();
int acedRetInt(int value);
int acedRetReal(ads_real value);
int acedRetPoint(const ads_point pt);  // a 3D point (x y z)
int acedRetStr(const ACHAR* text);
int acedRetList(const resbuf* list);
int acedRetName(const ads_name name, int type);  // RTENAME or RTPICKS
int acedRetVal(const resbuf* value);             // one item or an RTLB ... RTLE group

int acedPutSym(const ACHAR* name, const resbuf* value);
// Hands out a new list (RTNIL for nil or an unbound symbol) for the caller
// to release.
int acedGetSym(const ACHAR* name, resbuf** value);

namespace dv {

// A module as the function table sees it. The host makes one for each module
// it loads, with invoke sending the module its invoke message; a test makes
// a fake. The object must outlive its definitions: call forgetLispModule
// before destroying it.
struct LispModule {
  std::wstring name;
  std::function<void()> invoke;
};

// Makes a module current for the time of a message (nests).
class LispModuleScope {
 public:
  explicit LispModuleScope(LispModule* module);
  ~LispModuleScope();
  LispModuleScope(const LispModuleScope&) = delete;
  LispModuleScope& operator=(const LispModuleScope&) = delete;

 private:
  LispModule* previous_;
};
LispModule* currentLispModule();

// Documents are told apart by an opaque key (the host's document object).
// Without a host everything happens in the document with key null.
using LispDocument = const void*;
void setCurrentLispDocument(LispDocument doc);
LispDocument currentLispDocument();
// Drops a closed document's function table and LISP symbols.
void forgetLispDocument(LispDocument doc);
// Drops a module's definitions in every document and its registered
// functions (the host calls it when it unloads the module).
void forgetLispModule(const LispModule* module);

struct LispFunctionDef {
  std::wstring name;  // upper case, as LISP calls it: "QEV_WPATH", "C:TES"
  LispModule* module = nullptr;
  int code = 0;
};
// The definition of a name in the current document, or null.
const LispFunctionDef* findLispFunction(std::wstring_view name);
// The definition behind command `command` ("TES" for C:TES), or null.
const LispFunctionDef* findLispCommand(std::wstring_view command);
// Every definition of the current document, by name.
std::vector<LispFunctionDef> lispFunctions();
// The function acedRegFunc registered for a module's code, or null.
using LispRegFunc = int (*)();
LispRegFunc registeredLispFunc(const LispModule* module, int code);

}  // namespace dv
