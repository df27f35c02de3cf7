// Adsgeo's entry: the module answers every application message with
// kRetOK, whatever its handler made of it, so a failing function reaches
// LISP as nil and never as a LISP error.
//
// - kInitAppMsg: unlockable and MDI-aware with the dynamic linker, then
//   InitApp.
// - kLoadDwgMsg / kUnloadDwgMsg: the 23 names of the table are defined /
//   undefined in that drawing under their codes.
// - kInvkSubrMsg: DoFunc runs the entry of the call's code.
// - kUnloadAppMsg: nothing.
// As a framework extension library it attaches itself in DllMain.

#include "ads/ads.h"
#include "commands/lisptable.h"
#include "host/rxapp.h"
#include "mfc/afxdll.h"

HINSTANCE _hdllInstance = nullptr;

namespace {

AFX_EXTENSION_MODULE g_adsgeoModule;

void InitApp() { ads_name_clear(g_qcircleSet); }

void UnloadApp() {}

// Defines codes 1..23 in order; stops at the first name that cannot be
// defined, leaving the later ones undefined (RTERROR).
int LoadFuncs() {
  for (int code = 1; code <= kLispFuncCount; ++code) {
    const LispFuncEntry& entry = g_lispFuncs[code];
    if (acedDefun(entry.name, code) != RTNORM) return RTERROR;
    if (entry.regFunc) acedRegFunc(entry.function, code);
  }
  return RTNORM;
}

int UnloadFuncs() {
  for (int code = 1; code <= kLispFuncCount; ++code) acedUndef(g_lispFuncs[code].name, code);
  return RTNORM;
}

// Presets a void result, then runs the entry of the call's code: RSRSLT
// when it answered RTNORM, RSERR otherwise (and for a code outside 1..23,
// which runs nothing).
int DoFunc() {
  acedRetVoid();
  const int code = acedGetFunCode();
  if (code < 1 || code > kLispFuncCount || !g_lispFuncs[code].function) return RTERROR;
  return g_lispFuncs[code].function() == RTNORM ? RSRSLT : RSERR;
}

}  // namespace

DV_MODULE_EXPORT AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId) {
  switch (msg) {
    case AcRx::kInitAppMsg:
      acrxDynamicLinker->unlockApplication(appId);
      acrxDynamicLinker->registerAppMDIAware(appId);
      InitApp();
      break;
    case AcRx::kUnloadAppMsg:
      UnloadApp();
      break;
    case AcRx::kLoadDwgMsg:
      LoadFuncs();
      break;
    case AcRx::kUnloadDwgMsg:
      UnloadFuncs();
      break;
    case AcRx::kInvkSubrMsg:
      DoFunc();
      break;
    default:
      break;
  }
  return AcRx::kRetOK;
}

DV_MODULE_EXPORT int acrxGetApiVersion() { return kDvAcRxApiVersion; }

DV_MODULE_EXPORT BOOL DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    _hdllInstance = hInstance;
    if (!AfxInitExtensionModule(g_adsgeoModule, hInstance)) return FALSE;
    new CDynLinkLibrary(g_adsgeoModule);
  } else if (dwReason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_adsgeoModule);
    _hdllInstance = nullptr;
  }
  return TRUE;
}
