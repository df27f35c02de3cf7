// Cutshape's application object: its LISP table is defined in every drawing
// (kLoadDwgMsg), undefined when a drawing closes (kUnloadDwgMsg) and
// dispatched on each call (kInvkSubrMsg). At its init it registers its one
// entity class, the cutting-direction marker; at its unload it deletes the
// class, so that markers become proxies before the code that draws them
// goes away. Cutshape registers no command.

#include "dashdirobject.h"
#include "entry/lispentry.h"
#include "lisptable.h"

class CCutshape_2004App : public CLispTableApp {
 public:
  CCutshape_2004App() : CLispTableApp(CutshapeLispFuncs()) {}

  AcRx::AppRetCode On_kInitAppMsg(void* pkt) override {
    const AcRx::AppRetCode rc = CLispTableApp::On_kInitAppMsg(pkt);
    CDashDirObject::rxInit();
    acrxBuildClassHierarchy();
    return rc;
  }
  AcRx::AppRetCode On_kUnloadAppMsg(void* pkt) override {
    const AcRx::AppRetCode rc = CLispTableApp::On_kUnloadAppMsg(pkt);
    if (AcRxClass* cls = CDashDirObject::desc()) deleteAcRxClass(cls);
    return rc;
  }
};

IMPLEMENT_ARX_ENTRYPOINT(CCutshape_2004App)
