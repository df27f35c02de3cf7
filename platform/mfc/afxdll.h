#pragma once
// The start-up and tear-down calls of a framework extension library. The
// platform loads a module as a plain shared library, so these only keep the
// bookkeeping a module relies on:
// - AfxInitExtensionModule records the module handle and answers TRUE.
// - A CDynLinkLibrary made with `new` for an extension module belongs to
//   it: AfxTermExtensionModule deletes what is left of them, so a module
//   that makes one at load and ends the extension module at unload leaks
//   nothing.
// - CAcModuleResourceOverride and InitAcUiDLL do nothing (there are no
//   resources to switch).

#include "mfc/cobject.h"
#include "win/wintypes.h"

struct AFX_EXTENSION_MODULE {
  BOOL bInitialized = FALSE;
  HMODULE hModule = nullptr;
  HMODULE hResource = nullptr;
};

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

class CDynLinkLibrary : public CObject {
 public:
  explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
  ~CDynLinkLibrary() override;
  CDynLinkLibrary(const CDynLinkLibrary&) = delete;
  CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

  HMODULE m_hModule = nullptr;
  HMODULE m_hResource = nullptr;
  BOOL m_bSystem = FALSE;

  bool belongsTo(const AFX_EXTENSION_MODULE* state) const { return state_ == state; }

 private:
  AFX_EXTENSION_MODULE* state_;
};

class CAcModuleResourceOverride {
 public:
  CAcModuleResourceOverride() = default;
  explicit CAcModuleResourceOverride(HINSTANCE) {}
  // Written out (not defaulted) so that a scope guard of this type is not an
  // "unused variable" to the compiler.
  ~CAcModuleResourceOverride() {}
  CAcModuleResourceOverride(const CAcModuleResourceOverride&) = delete;
  CAcModuleResourceOverride& operator=(const CAcModuleResourceOverride&) = delete;
};

void InitAcUiDLL();

namespace dv {
// Library objects not yet deleted (for checks that a module cleaned up).
std::size_t dynLinkLibraryCount();
}  // namespace dv
