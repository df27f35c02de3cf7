#include "lisp/extcall.h"

#include <exception>
#include <vector>

#include "ads/rbutil.h"
#include "base/strutil.h"
#include "lisp/error.h"
#include "lisp/interp.h"
#include "lisp/rbconv.h"

namespace dv::lisp {
namespace {

std::vector<ExternalCall*>& callStack() {
  static std::vector<ExternalCall*> stack;
  return stack;
}

int g_lastResultType = RTNONE;

// Keeps a call on the stack for its duration. When the outermost call ends,
// the argument copies that the modules did not release are freed; an inner
// call leaves them to the outer one, whose module may still hold its own.
class CallFrame {
 public:
  explicit CallFrame(ExternalCall& call) { callStack().push_back(&call); }
  ~CallFrame() {
    callStack().pop_back();
    if (callStack().empty()) releaseTrackedRbNodes();
  }
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;
};

}  // namespace

ExternalCall* currentExternalCall() { return callStack().empty() ? nullptr : callStack().back(); }

int lastExternalResultType() { return g_lastResultType; }

Value callExternal(Interp&, const std::wstring& name, const Args& args) {
  const LispFunctionDef* found = findLispFunction(name);
  if (!found || !found->module) fail(L"no function definition: " + name);
  ExternalCall call;
  call.def = *found;  // a copy: the module may undefine names while it runs
  RbPtr argList(valuesToRb(args));
  call.args = argList.get();

  std::wstring failure;
  {
    CallFrame frame(call);
    LispModuleScope scope(call.def.module);
    try {
      if (LispRegFunc fn = registeredLispFunc(call.def.module, call.def.code)) {
        if (fn() == RSERR) failure = L"function failed: " + call.def.name;
      } else if (call.def.module->invoke) {
        call.def.module->invoke();
      } else {
        failure = L"no function definition: " + call.def.name;
      }
    } catch (const LispError&) {
      throw;
    } catch (const std::exception& e) {
      failure = L"exception in " + call.def.name + L": " + fromUtf8(e.what());
    } catch (...) {
      failure = L"exception in " + call.def.name;
    }
  }
  g_lastResultType = call.resultType;
  if (!failure.empty()) fail(failure);
  if (!call.resultError.empty()) fail(call.resultError);
  return call.result;
}

}  // namespace dv::lisp
