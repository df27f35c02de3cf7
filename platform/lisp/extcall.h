#pragma once
// Calls of functions that modules defined: the state of the call in
// progress, which the ADS calls of lisp/lispfuncs.cpp read and fill.

#include <string>

#include "ads/lispfuncs.h"
#include "lisp/value.h"

namespace dv::lisp {

class Interp;

struct ExternalCall {
  LispFunctionDef def;
  const resbuf* args = nullptr;  // the converted arguments; acedGetArgs hands out copies
  // The result as the module set it.
  int resultType = RTNONE;  // RTNONE: no acedRet* call yet; RTVOID; else the value's type
  Value result;
  std::wstring resultError;  // set when an acedRet* call could not be converted
};

// The innermost call in progress, or null.
ExternalCall* currentExternalCall();

// Calls the function `name` (upper case) of the current document with the
// given arguments and converts its result; throws LispError when the name is
// not defined, an argument cannot be passed, or the result is malformed.
Value callExternal(Interp& in, const std::wstring& name, const Args& args);

// The result type of the last external call that ended: RTNONE when the
// module set no result, RTVOID for acedRetVoid, RTNIL for nil, RTLB for a
// list, else the type of the single value (RTSHORT, RTLONG, RTREAL, RTSTR,
// RTT, RTENAME, RTPICKS, RT3DPOINT, ...). For tests that tell "nothing"
// from nil.
int lastExternalResultType();

}  // namespace dv::lisp
