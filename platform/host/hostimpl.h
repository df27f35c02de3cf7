#pragma once
// The host's records of its drawings and modules (internal to host/).

#include <filesystem>
#include <memory>
#include <string>

#include "ads/lispfuncs.h"
#include "db/dbdatabase.h"
#include "editor/docdb.h"
#include "editor/docman.h"
#include "host/host.h"
#include "host/rxapp.h"

namespace dv {

struct Host::Drawing {
  AcApDocument* doc = nullptr;
  std::unique_ptr<AcDbDatabase> db;
  std::unique_ptr<AcTransactionManager> transactions;
};

using AcrxEntryPointFn = AcRx::AppRetCode (*)(AcRx::AppMsgCode, void*);
using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);

struct Host::Module {
  std::wstring name;
  std::filesystem::path path;
  void* library = nullptr;     // the dlopen handle
  const void* base = nullptr;  // where the library is mapped
  AcrxEntryPointFn entry = nullptr;
  DllMainFn dllMain = nullptr;
  LispModule lisp;
  // What the process held before the module came, for the unload checks.
  std::size_t filtersBefore = 0;
  std::size_t registryKeysBefore = 0;
};

// Sends a message with the module current; an exception out of the module
// is a fault and answers kRetError.
AcRx::AppRetCode sendAppMessage(Host& host, Host::Module& m, AcRx::AppMsgCode msg, void* pkt);

}  // namespace dv
