// The module's start-up and tear-down as a framework extension library: the
// host calls DllMain right after loading the module and right before
// unloading it (host/rxapp.h).

#include "host/rxapp.h"
#include "mfc/afxdll.h"

HINSTANCE _hdllInstance = nullptr;

namespace {
AFX_EXTENSION_MODULE g_extensionModule;
}  // namespace

DV_MODULE_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    _hdllInstance = hInstance;
    if (!AfxInitExtensionModule(g_extensionModule, hInstance)) return FALSE;
    new CDynLinkLibrary(g_extensionModule);
    InitAcUiDLL();
  } else if (dwReason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_extensionModule);
    _hdllInstance = nullptr;
  }
  return TRUE;
}
