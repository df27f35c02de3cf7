#pragma once
// The application side of the host that modules touch at load time: the
// dynamic linker (recorded calls) and the profile manager.
//
// A profile's registry key is
// "HKEY_CURRENT_USER\Software\Dorvane\Host\Profiles\<name>"; with a null
// name it is the key of the current profile (CPROFILE). Modules open the key
// in the registry store of platform/win, where the host or a test seeds it.

#include <string>
#include <vector>

#include "base/acdefs.h"

class AcRxDynamicLinker {
 public:
  bool unlockApplication(void* appId) const;
  bool registerAppMDIAware(void* appId) const;
};

class AcApProfileManager {
 public:
  // The key in a new[] buffer (release with acutDelBuffer).
  void ProfileRegistryKey(ACHAR*& strRegProfileKey, const ACHAR* strProfileName);
  // The key in any string class that takes a const ACHAR* (CString, ...).
  template <typename Str>
  void ProfileRegistryKey(Str& strRegProfileKey, const ACHAR* strProfileName);
};

AcApProfileManager* acProfileManagerPtr();
#define acProfileManager acProfileManagerPtr()

namespace dv {

AcRxDynamicLinker* dynamicLinker();

std::wstring profileRegistryKey(const ACHAR* profileName);

struct LinkerRecord {
  std::wstring call;  // "unlockApplication", "registerAppMDIAware"
  void* appId = nullptr;
};
const std::vector<LinkerRecord>& linkerLog();
void clearLinkerLog();

}  // namespace dv

#define acrxDynamicLinker (dv::dynamicLinker())

template <typename Str>
void AcApProfileManager::ProfileRegistryKey(Str& strRegProfileKey, const ACHAR* strProfileName) {
  strRegProfileKey = dv::profileRegistryKey(strProfileName).c_str();
}
