#include "editor/application.h"

#include <cwchar>

#include "ads/rbutil.h"
#include "editor/sysvars.h"

namespace dv {
namespace {
std::vector<LinkerRecord>& linker() {
  static std::vector<LinkerRecord> log;
  return log;
}
}  // namespace

AcRxDynamicLinker* dynamicLinker() {
  static AcRxDynamicLinker theLinker;
  return &theLinker;
}

std::wstring profileRegistryKey(const ACHAR* profileName) {
  const std::wstring name = profileName ? std::wstring(profileName) : sysVarString(L"CPROFILE");
  return L"HKEY_CURRENT_USER\\Software\\Dorvane\\Host\\Profiles\\" + name;
}

const std::vector<LinkerRecord>& linkerLog() { return linker(); }
void clearLinkerLog() { linker().clear(); }

}  // namespace dv

bool AcRxDynamicLinker::unlockApplication(void* appId) const {
  dv::linker().push_back({L"unlockApplication", appId});
  return true;
}

bool AcRxDynamicLinker::registerAppMDIAware(void* appId) const {
  dv::linker().push_back({L"registerAppMDIAware", appId});
  return true;
}

void AcApProfileManager::ProfileRegistryKey(ACHAR*& strRegProfileKey, const ACHAR* strProfileName) {
  const std::wstring key = dv::profileRegistryKey(strProfileName);
  strRegProfileKey = acutNewBuffer(key.size());
  std::wmemcpy(strRegProfileKey, key.c_str(), key.size() + 1);
}

AcApProfileManager* acProfileManagerPtr() {
  static AcApProfileManager manager;
  return &manager;
}
