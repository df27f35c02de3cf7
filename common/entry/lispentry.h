#pragma once
// The entry form the modules share: the table of a module's LISP functions,
// their definition in every drawing, the dispatch of a call to its entry,
// and the application class that ties these to the host's messages.
//
// The table is an ordered sequence of pointers to entries; a null slot is
// skipped. The function code of an entry is its position among the present
// entries, counted from 0, so the codes stay dense whatever slots are empty.
//
// - RegisterLispFuncs: for each present entry in order, acedDefun(name,
//   code), and acedRegFunc(function, code) when regFunc is set. Results are
//   ignored: a name that cannot be defined stays undefined in that drawing.
// - UnregisterLispFuncs: acedUndef(name, code) for each present entry.
// - DispatchLispFunc: runs the entry whose code acedGetFunCode gives; a code
//   that matches no entry runs nothing. The entry's own answer is not used.
// All three answer kRetOK.
//
// An entry's name is its `name`; an entry without one would take its name
// from the module's string resource `nameID`, but modules carry no string
// resources on this platform, so such an entry is never defined (it still
// counts for the codes of the entries after it).
//
// CLispTableApp: an application class (AcRxArxApp) whose kLoadDwgMsg,
// kUnloadDwgMsg and kInvkSubrMsg handlers run the three operations over the
// module's table. A module's application class derives from it and
// overrides what else it needs (usually kInitAppMsg and kUnloadAppMsg, each
// calling the base handler).
//
// Built once as a static library that each module using it links whole, so
// that the module has its DllMain (dllmain.cpp) too.

#include <array>
#include <cstddef>
#include <span>

#include "host/rxapp.h"

struct stLispFunc {
  const ACHAR* name = nullptr;    // the LISP name; null: taken from nameID
  int (*function)() = nullptr;    // the entry function
  bool regFunc = false;           // also registered with acedRegFunc
  unsigned int nameID = ~0u;      // string resource of the name; all bits set when name is given
  int reserved = 0;
};

using LispFuncTable = std::span<const stLispFunc* const>;

// The table of pointers to every entry of an array of entries, in order.
template <std::size_t N>
constexpr std::array<const stLispFunc*, N> LispFuncPointers(const stLispFunc (&entries)[N]) {
  std::array<const stLispFunc*, N> table{};
  for (std::size_t i = 0; i < N; ++i) table[i] = &entries[i];
  return table;
}

AcRx::AppRetCode RegisterLispFuncs(LispFuncTable table);
AcRx::AppRetCode UnregisterLispFuncs(LispFuncTable table);
AcRx::AppRetCode DispatchLispFunc(LispFuncTable table);
// The present entry with that code, or null.
const stLispFunc* LispFuncOfCode(LispFuncTable table, int code);

class CLispTableApp : public AcRxArxApp {
 public:
  explicit CLispTableApp(LispFuncTable table) : m_table(table) {}

  AcRx::AppRetCode On_kLoadDwgMsg(void* pkt) override {
    AcRxArxApp::On_kLoadDwgMsg(pkt);
    return RegisterLispFuncs(m_table);
  }
  AcRx::AppRetCode On_kUnloadDwgMsg(void* pkt) override {
    AcRxArxApp::On_kUnloadDwgMsg(pkt);
    return UnregisterLispFuncs(m_table);
  }
  AcRx::AppRetCode On_kInvkSubrMsg(void* pkt) override {
    AcRxArxApp::On_kInvkSubrMsg(pkt);
    return DispatchLispFunc(m_table);
  }

 protected:
  LispFuncTable m_table;
};
