#pragma once
// The application framework a module derives its application object from,
// and the module's exports.
//
// A module is a shared library that exports
//   extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt);
//   extern "C" int acrxGetApiVersion();
// and may export DllMain (see below). The host sends acrxEntryPoint:
// - kInitAppMsg once after loading (pkt: the application id the dynamic
//   linker knows the module by);
// - kLoadDwgMsg for every drawing that is open or opens later, with that
//   drawing current (pkt: its AcApDocument);
// - kInvkSubrMsg for every LISP call of a function the module defined
//   (pkt: null);
// - kUnloadDwgMsg when a drawing closes, with it current (pkt: its
//   AcApDocument);
// - kUnloadAppMsg once before unloading (pkt: the application id).
// While it sends a message the module is the current LISP module, so its
// acedDefun calls define names for it.
//
// DllMain: when the module exports
//   extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
// the host calls it with DLL_PROCESS_ATTACH right after loading (after the
// module's static objects are built, before any message) and with
// DLL_PROCESS_DETACH right before unloading. `instance` is the module's
// handle; the module keeps it in its own `_hdllInstance`, which the base
// init handler reads. A DllMain answering FALSE to the attach fails the load.
//
// The application object (AcRxArxApp, based on AcRxDbxApp) has one virtual
// handler per message, in this slot order: kInitAppMsg, kUnloadAppMsg,
// kLoadDwgMsg, kUnloadDwgMsg, kInvkSubrMsg, kCfgMsg, kEndMsg, kQuitMsg,
// kSaveMsg, kDependencyMsg, kNoDependencyMsg, kOleUnloadAppMsg, kPreQuitMsg,
// kInitDialogMsg, kEndDialogMsg, kNullMsg, and last RegisterServerComponents.
// Every handler answers kRetOK; the init handler first stores the instance
// handle, marks the application unlockable and MDI-aware with the dynamic
// linker (with the message packet) and calls RegisterServerComponents.
// EntryPoint hands a message to its handler; codes without one answer
// kRetOK. IMPLEMENT_ARX_ENTRYPOINT(CLASS) in one source file of the module
// makes the one static application object and the two exports.
//
// Everything here is compiled into the module itself (inline), as the
// framework's application classes are.

#include "editor/application.h"
#include "win/wintypes.h"

namespace AcRx {
enum AppMsgCode : int {
  kNullMsg = 0,
  kInitAppMsg = 1,
  kUnloadAppMsg = 2,
  kLoadDwgMsg = 3,
  kUnloadDwgMsg = 4,
  kInvkSubrMsg = 5,
  kCfgMsg = 6,
  kEndMsg = 7,
  kQuitMsg = 8,
  kSaveMsg = 9,
  kDependencyMsg = 10,
  kNoDependencyMsg = 11,
  kOleUnloadAppMsg = 12,
  kPreQuitMsg = 13,
  kInitDialogMsg = 14,
  kEndDialogMsg = 15,
  kSuspendMsg = 16,
};
enum AppRetCode : int { kRetOK = 0, kRetError = 3 };
}  // namespace AcRx

// The interface version a module is built against; the host refuses a
// module that answers another one from acrxGetApiVersion.
constexpr int kDvAcRxApiVersion = 1;

// Marks a symbol that the host looks up in a module (modules are built with
// hidden visibility).
#define DV_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// The module's instance handle, defined by the module and set by its
// DllMain.
extern HINSTANCE _hdllInstance;

class AcRxDbxApp {
 public:
  AcRxDbxApp() = default;
  virtual ~AcRxDbxApp() = default;
  AcRxDbxApp(const AcRxDbxApp&) = delete;
  AcRxDbxApp& operator=(const AcRxDbxApp&) = delete;

  virtual AcRx::AppRetCode On_kInitAppMsg(void* pkt) {
    m_hdllInstance = _hdllInstance;
    if (m_bUnlocked) acrxDynamicLinker->unlockApplication(pkt);
    if (m_bMDIAware) acrxDynamicLinker->registerAppMDIAware(pkt);
    RegisterServerComponents();
    return AcRx::kRetOK;
  }
  virtual AcRx::AppRetCode On_kUnloadAppMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kLoadDwgMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kUnloadDwgMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kInvkSubrMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kCfgMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kEndMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kQuitMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kSaveMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kDependencyMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kNoDependencyMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kOleUnloadAppMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kPreQuitMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kInitDialogMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kEndDialogMsg(void*) { return AcRx::kRetOK; }
  virtual AcRx::AppRetCode On_kNullMsg(void*) { return AcRx::kRetOK; }
  virtual void RegisterServerComponents() {}

  // Hands a message to its handler.
  AcRx::AppRetCode EntryPoint(AcRx::AppMsgCode msg, void* pkt) {
    switch (msg) {
      case AcRx::kInitAppMsg: return On_kInitAppMsg(pkt);
      case AcRx::kUnloadAppMsg: return On_kUnloadAppMsg(pkt);
      case AcRx::kLoadDwgMsg: return On_kLoadDwgMsg(pkt);
      case AcRx::kUnloadDwgMsg: return On_kUnloadDwgMsg(pkt);
      case AcRx::kInvkSubrMsg: return On_kInvkSubrMsg(pkt);
      case AcRx::kCfgMsg: return On_kCfgMsg(pkt);
      case AcRx::kEndMsg: return On_kEndMsg(pkt);
      case AcRx::kQuitMsg: return On_kQuitMsg(pkt);
      case AcRx::kSaveMsg: return On_kSaveMsg(pkt);
      case AcRx::kDependencyMsg: return On_kDependencyMsg(pkt);
      case AcRx::kNoDependencyMsg: return On_kNoDependencyMsg(pkt);
      case AcRx::kOleUnloadAppMsg: return On_kOleUnloadAppMsg(pkt);
      case AcRx::kPreQuitMsg: return On_kPreQuitMsg(pkt);
      case AcRx::kInitDialogMsg: return On_kInitDialogMsg(pkt);
      case AcRx::kEndDialogMsg: return On_kEndDialogMsg(pkt);
      case AcRx::kNullMsg: return On_kNullMsg(pkt);
      default: return AcRx::kRetOK;
    }
  }

  HINSTANCE GetModuleInstance() const { return m_hdllInstance; }

 protected:
  HINSTANCE m_hdllInstance = nullptr;
  bool m_bUnlocked = true;
  bool m_bMDIAware = true;
};

class AcRxArxApp : public AcRxDbxApp {
 public:
  AcRxArxApp() = default;
};

// The module's one application object and its exports, in one source file:
//   IMPLEMENT_ARX_ENTRYPOINT(CWirekit_2004App)
#define IMPLEMENT_ARX_ENTRYPOINT(CLASSNAME)                                                  \
  static CLASSNAME theArxApp;                                                                \
  DV_MODULE_EXPORT AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt) {        \
    return theArxApp.EntryPoint(msg, pkt);                                                   \
  }                                                                                          \
  DV_MODULE_EXPORT int acrxGetApiVersion() { return kDvAcRxApiVersion; }
