#include "mfc/afxdll.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Libraries {
  std::mutex mutex;
  std::vector<CDynLinkLibrary*> list;
  ~Libraries() {
    // What modules never ended goes with the process.
    std::vector<CDynLinkLibrary*> left;
    left.swap(list);
    for (CDynLinkLibrary* lib : left) delete lib;
  }
};

Libraries& libraries() {
  static Libraries l;
  return l;
}

}  // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
  state.hModule = module;
  state.hResource = module;
  state.bInitialized = TRUE;
  return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL) {
  std::vector<CDynLinkLibrary*> mine;
  {
    Libraries& l = libraries();
    std::lock_guard<std::mutex> lock(l.mutex);
    for (CDynLinkLibrary* lib : l.list) {
      if (lib->belongsTo(&state)) mine.push_back(lib);
    }
  }
  for (CDynLinkLibrary* lib : mine) delete lib;
  state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system), state_(&state) {
  Libraries& l = libraries();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.list.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
  Libraries& l = libraries();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.list.erase(std::remove(l.list.begin(), l.list.end(), this), l.list.end());
}

void InitAcUiDLL() {}

namespace dv {
std::size_t dynLinkLibraryCount() {
  Libraries& l = libraries();
  std::lock_guard<std::mutex> lock(l.mutex);
  return l.list.size();
}
}  // namespace dv
