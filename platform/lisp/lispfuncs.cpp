// The LISP function table and the calls a module makes while LISP calls it
// (declared in ads/lispfuncs.h, where modules find them). They live with
// the interpreter: definitions are per LISP document, and arguments and
// results are LISP values converted by lisp/rbconv.h.

#include "ads/lispfuncs.h"

#include <cwchar>
#include <map>
#include <unordered_map>

#include "ads/rbutil.h"
#include "base/strutil.h"
#include "lisp/error.h"
#include "lisp/extcall.h"
#include "lisp/interp.h"
#include "lisp/rbconv.h"

namespace dv {
namespace {

// Shared by every call in this file: the module whose code is running, the document whose table
// definitions go into, each document's definitions, and the functions registered per module. It is
// one process-wide instance.
struct State {
  LispModule* module = nullptr;
  LispDocument document = nullptr;
  // document -> upper-case name -> definition
  std::unordered_map<LispDocument, std::map<std::wstring, LispFunctionDef>> tables;
  // (module, code) -> function registered with acedRegFunc
  std::map<std::pair<const LispModule*, int>, LispRegFunc> regFuncs;
};

// A function-local static is built on first use, so calls made while other files' statics are
// still being built still find it.
State& state() {
  static State s;
  return s;
}

// operator[] makes an empty table the first time a document is looked up. That table stays until
// forgetLispDocument erases it.
std::map<std::wstring, LispFunctionDef>& currentTable() { return state().tables[state().document]; }

// A name LISP can read back as one symbol.
bool validName(const ACHAR* name) {
  if (!name || !*name) return false;
  for (const ACHAR* p = name; *p; ++p) {
    // Whitespace, parentheses, quotes and semicolons would break the name into several tokens.
    // "C:MY CMD" is rejected, while "C:MYCMD" passes.
    if (std::wcschr(L" \t\r\n()'\";", *p)) return false;
  }
  return true;
}

// Sets the result of the call in progress.
int setResult(int type, lisp::Value value) {
  lisp::ExternalCall* call = lisp::currentExternalCall();
  // Outside an external call there is no result to set.
  if (!call) return RTERROR;
  call->resultType = type;
  call->result = std::move(value);
  // A successful acedRet* clears an error left by an earlier failed conversion, so the last call
  // made wins.
  call->resultError.clear();
  return RTNORM;
}

// The type tests read to tell the kind of a converted result.
int typeOfValue(const lisp::Value& v) {
  if (!v) return RTNIL;
  switch (v->type) {
    // Values in the short range report RTSHORT, others RTLONG. For example, 100 gives RTSHORT and
    // 40000 gives RTLONG.
    case lisp::Type::kInt: return lisp::intOf(v) >= -32768 && lisp::intOf(v) <= 32767 ? RTSHORT : RTLONG;
    case lisp::Type::kReal: return RTREAL;
    case lisp::Type::kStr: return RTSTR;
    case lisp::Type::kEname: return RTENAME;
    case lisp::Type::kPickset: return RTPICKS;
    case lisp::Type::kSym: return RTT;
    // Lists, and any kind not named above, report RTLB.
    default: return RTLB;
  }
}

}  // namespace

// Scopes nest: each one saves the module that was current and puts it back on destruction. Code of
// one module run from within another's scope sees its own module, and the outer module is restored
// afterwards.
LispModuleScope::LispModuleScope(LispModule* module) : previous_(state().module) { state().module = module; }
LispModuleScope::~LispModuleScope() { state().module = previous_; }
LispModule* currentLispModule() { return state().module; }

void setCurrentLispDocument(LispDocument doc) { state().document = doc; }
LispDocument currentLispDocument() { return state().document; }

void forgetLispDocument(LispDocument doc) {
  state().tables.erase(doc);
  lisp::forgetInterp(doc);
}

// Removes the module's definitions from every document, then its registered functions, so lookups
// can no longer return them.
void forgetLispModule(const LispModule* module) {
  for (auto& [doc, table] : state().tables) {
    for (auto it = table.begin(); it != table.end();) {
      // erase returns the following element, which keeps the loop valid while it removes entries.
      if (it->second.module == module) it = table.erase(it);
      else ++it;
    }
  }
  auto& reg = state().regFuncs;
  for (auto it = reg.begin(); it != reg.end();) {
    if (it->first.first == module) it = reg.erase(it);
    else ++it;
  }
}

const LispFunctionDef* findLispFunction(std::wstring_view name) {
  auto& table = currentTable();
  // Names are stored upper-case, so "c:foo" finds "C:FOO".
  auto it = table.find(toUpper(name));
  return it == table.end() ? nullptr : &it->second;
}

const LispFunctionDef* findLispCommand(std::wstring_view command) {
  // A command is the function whose name is the command with "C:" in front. For example, "ZOOMX"
  // looks up "C:ZOOMX".
  return findLispFunction(L"C:" + std::wstring(command));
}

std::vector<LispFunctionDef> lispFunctions() {
  std::vector<LispFunctionDef> out;
  // The table is a std::map, so the copies come out in name order.
  for (const auto& [name, def] : currentTable()) out.push_back(def);
  return out;
}

LispRegFunc registeredLispFunc(const LispModule* module, int code) {
  auto& reg = state().regFuncs;
  // The key pairs the module with the code, so two modules may register the same code without
  // clashing.
  auto it = reg.find({module, code});
  return it == reg.end() ? nullptr : it->second;
}

}  // namespace dv

// ---- definitions ---------------------------------------------------------------

int acedDefun(const ACHAR* name, int code) {
  dv::LispModule* module = dv::currentLispModule();
  // Definitions are accepted only while a module scope is active, and negative codes are refused.
  if (!module || !dv::validName(name) || code < 0) return RTERROR;
  dv::LispFunctionDef def;
  def.name = dv::toUpper(name);
  // "c:" upper-cases to "C:", which has a prefix but no name.
  if (def.name == L"C:") return RTERROR;  // a command needs a name
  def.module = module;
  def.code = code;
  // Defining a name again replaces the old definition, whichever module made it.
  dv::currentTable()[def.name] = def;
  return RTNORM;
}

int acedUndef(const ACHAR* name, int code) {
  if (!name) return RTERROR;
  auto& table = dv::currentTable();
  auto it = table.find(dv::toUpper(name));
  // Both the name and the code must match the definition.
  if (it == table.end() || it->second.code != code) return RTERROR;
  dv::LispModule* module = dv::currentLispModule();
  // With a module in scope, only that module's own definitions can be removed. With no module in
  // scope, any definition can.
  if (module && it->second.module != module) return RTERROR;
  table.erase(it);
  return RTNORM;
}

int acedRegFunc(int (*fhdl)(), int code) {
  dv::LispModule* module = dv::currentLispModule();
  if (!module) return RTERROR;
  auto& reg = dv::state().regFuncs;
  // A null handler removes the registration instead of storing it.
  if (fhdl) reg[{module, code}] = fhdl;
  else reg.erase({module, code});
  return RTNORM;
}

// ---- the call in progress ------------------------------------------------------------

int acedGetFunCode() {
  const dv::lisp::ExternalCall* call = dv::lisp::currentExternalCall();
  // The code given to acedDefun for the function now being called.
  return call ? call->def.code : RTERROR;
}

resbuf* acedGetArgs() {
  const dv::lisp::ExternalCall* call = dv::lisp::currentExternalCall();
  if (!call || !call->args) return nullptr;
  // The module gets its own copy of the arguments, registered with trackRbNodes.
  resbuf* copy = dv::rbCopy(call->args);
  dv::trackRbNodes(copy);
  return copy;
}

int acedRetVoid() { return dv::setResult(RTVOID, nullptr); }
int acedRetNil() { return dv::setResult(RTNIL, nullptr); }
// RTVOID and RTNIL both carry a null value and differ only in the type recorded.
int acedRetT() { return dv::setResult(RTT, dv::lisp::symT()); }
int acedRetInt(int value) {
  dv::lisp::Value v = dv::lisp::makeInt(value);
  // The type follows the value's range, for example RTLONG for 70000.
  return dv::setResult(dv::typeOfValue(v), v);
}
int acedRetReal(ads_real value) { return dv::setResult(RTREAL, dv::lisp::makeReal(value)); }

int acedRetPoint(const ads_point pt) {
  if (!pt) return RTERROR;
  using dv::lisp::makeReal;
  // Always three reals, reported as RT3DPOINT.
  return dv::setResult(RT3DPOINT, dv::lisp::makeList({makeReal(pt[0]), makeReal(pt[1]), makeReal(pt[2])}));
}

int acedRetStr(const ACHAR* text) {
  if (!text) return RTERROR;
  return dv::setResult(RTSTR, dv::lisp::makeStr(text));
}

int acedRetName(const ads_name name, int type) {
  // Only entity names and selection sets have a name to return.
  if (!name || (type != RTENAME && type != RTPICKS)) return RTERROR;
  return dv::setResult(type, type == RTENAME ? dv::lisp::makeEname(name) : dv::lisp::makePickset(name));
}

namespace {
// Converts a result list; a malformed one makes the call fail in LISP once it
// returns, and the module hears RTERROR now.
int setConvertedResult(const resbuf* list, bool asList) {
  dv::lisp::ExternalCall* call = dv::lisp::currentExternalCall();
  if (!call) return RTERROR;
  try {
    dv::lisp::Value v = asList ? dv::lisp::rbToList(list) : dv::lisp::rbToValue(list);
    // As a list, a chain that reads to nil reports RTNIL and anything else RTLB.
    const int type = asList ? (v ? RTLB : RTNIL) : dv::typeOfValue(v);
    return dv::setResult(type, std::move(v));
  } catch (const dv::lisp::LispError& e) {
    // The message is kept on the call, so LISP raises it after the function returns. The earlier
    // result is left as it was.
    call->resultError = e.message();
    return RTERROR;
  }
}
}  // namespace

int acedRetList(const resbuf* list) { return setConvertedResult(list, true); }

int acedRetVal(const resbuf* value) {
  if (!value) return RTERROR;
  // A single value comes back unwrapped from rbToValue, not as a one-item list.
  return setConvertedResult(value, false);
}

// ---- symbols ---------------------------------------------------------------------------

int acedPutSym(const ACHAR* name, const resbuf* value) {
  // T and NIL cannot be assigned, in any letter case.
  if (!dv::validName(name) || dv::equalsNoCase(name, L"T") || dv::equalsNoCase(name, L"NIL")) return RTERROR;
  try {
    // If conversion or assignment raises a LISP error, the result is RTERROR.
    dv::lisp::current().setValue(name, dv::lisp::rbToValue(value));
  } catch (const dv::lisp::LispError&) {
    return RTERROR;
  }
  return RTNORM;
}

int acedGetSym(const ACHAR* name, resbuf** value) {
  if (!value) return RTERROR;
  *value = nullptr;
  // *value was set to null above, so a rejected name leaves the caller nothing to free.
  if (!dv::validName(name)) return RTERROR;
  try {
    *value = dv::lisp::valueToRb(dv::lisp::current().value(name));
  } catch (const dv::lisp::LispError&) {
    return RTERROR;
  }
  return RTNORM;
}
