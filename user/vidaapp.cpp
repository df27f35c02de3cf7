// VIDA's application object: its four LISP functions are defined in every
// drawing (kLoadDwgMsg), undefined when a drawing closes (kUnloadDwgMsg) and
// dispatched on each call (kInvkSubrMsg). VIDA registers no command, class
// or reactor and keeps no state between calls.

#include "entry/lispentry.h"
#include "lisptable.h"

class CVidaApp : public CLispTableApp {
 public:
  CVidaApp() : CLispTableApp(VidaLispFuncs()) {}

  AcRx::AppRetCode On_kInitAppMsg(void* pkt) override { return CLispTableApp::On_kInitAppMsg(pkt); }
  AcRx::AppRetCode On_kUnloadAppMsg(void* pkt) override { return CLispTableApp::On_kUnloadAppMsg(pkt); }
};

IMPLEMENT_ARX_ENTRYPOINT(CVidaApp)
