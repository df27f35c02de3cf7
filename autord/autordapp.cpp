// Autord's application object: its seven LISP functions are defined in
// every drawing (kLoadDwgMsg), undefined when a drawing closes
// (kUnloadDwgMsg) and dispatched on each call (kInvkSubrMsg). Autord keeps
// no state between calls.

#include "entry/lispentry.h"
#include "lisptable.h"

class CAutord_2004App : public CLispTableApp {
 public:
  CAutord_2004App() : CLispTableApp(AutordLispFuncs()) {}

  AcRx::AppRetCode On_kInitAppMsg(void* pkt) override { return CLispTableApp::On_kInitAppMsg(pkt); }
  AcRx::AppRetCode On_kUnloadAppMsg(void* pkt) override { return CLispTableApp::On_kUnloadAppMsg(pkt); }
};

IMPLEMENT_ARX_ENTRYPOINT(CAutord_2004App)
