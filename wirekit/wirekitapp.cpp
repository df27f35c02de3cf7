// Wirekit's application object: its LISP table is defined in every drawing
// (kLoadDwgMsg), undefined when a drawing closes (kUnloadDwgMsg) and
// dispatched on each call (kInvkSubrMsg). Wirekit registers no command and
// no class. Its unload must leave no thread and no message filter of its
// own behind (the host checks and reports any).

#include "entry/lispentry.h"
#include "lisptable.h"
#include "tools/layertools.h"

class CWirekit_2004App : public CLispTableApp {
 public:
  CWirekit_2004App() : CLispTableApp(WirekitLispFuncs()) {}

  AcRx::AppRetCode On_kInitAppMsg(void* pkt) override { return CLispTableApp::On_kInitAppMsg(pkt); }
  AcRx::AppRetCode On_kUnloadAppMsg(void* pkt) override {
    // The Esc filter is the module's code: it goes before the module does.
    ReleaseEscLock();
    return CLispTableApp::On_kUnloadAppMsg(pkt);
  }
};

IMPLEMENT_ARX_ENTRYPOINT(CWirekit_2004App)
