// The host's modules: loading, messages, LISP calls and unloading with the
// checks that nothing of the module's code is left in use.

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "base/pathtext.h"
#include "base/session.h"
#include "base/strutil.h"
#include "db/dbdatabase.h"
#include "db/rxobject.h"
#include "editor/command.h"
#include "host/hostimpl.h"
#include "lisp/error.h"
#include "lisp/extcall.h"
#include "mfc/afxthread.h"
#include "win/registry.h"
#include "win/winmsg.h"

namespace dv {
namespace {

constexpr DWORD kThreadGraceMs = 2000;

std::wstring lastDlError() {
  const char* e = dlerror();
  return e ? fromUtf8(e) : L"unknown error";
}

// Function pointers and the addresses the dynamic linker deals in. The
// machine keeps both in one word; the copy says so without a cast the
// language leaves to the compiler.
template <typename Fn>
Fn symbolOf(void* library, const char* name) {
  static_assert(sizeof(Fn) == sizeof(void*));
  void* address = dlsym(library, name);
  Fn fn = nullptr;
  std::memcpy(&fn, &address, sizeof fn);
  return fn;
}

template <typename Fn>
const void* addressOf(Fn fn) {
  static_assert(sizeof(Fn) == sizeof(void*));
  const void* address = nullptr;
  std::memcpy(&address, &fn, sizeof address);
  return address;
}

// Where the code at `address` is mapped (null when no library holds it).
const void* libraryBaseOf(const void* address) {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

const wchar_t* messageName(AcRx::AppMsgCode msg) {
  switch (msg) {
    case AcRx::kInitAppMsg: return L"kInitAppMsg";
    case AcRx::kUnloadAppMsg: return L"kUnloadAppMsg";
    case AcRx::kLoadDwgMsg: return L"kLoadDwgMsg";
    case AcRx::kUnloadDwgMsg: return L"kUnloadDwgMsg";
    case AcRx::kInvkSubrMsg: return L"kInvkSubrMsg";
    default: return L"message";
  }
}

// Cancels an editor command that a LISP call left waiting for input and
// says so on the transcript.
class PendingCommandCheck {
 public:
  PendingCommandCheck() : before_(!pendingCommand().empty()) {}
  ~PendingCommandCheck() {
    if (before_) return;
    const std::wstring left = pendingCommand();
    if (left.empty()) return;
    cancelPendingCommand();
    const lisp::ExternalCall* call = lisp::currentExternalCall();
    const std::wstring who = call ? call->def.name : L"the function";
    transcriptWrite(L"\n; " + who + L" left the command " + left + L" waiting for input; it was cancelled.");
  }
  PendingCommandCheck(const PendingCommandCheck&) = delete;
  PendingCommandCheck& operator=(const PendingCommandCheck&) = delete;

 private:
  bool before_;
};

// Reports the database objects that a LISP call of a module left open (a
// module opens an object and closes it within the call): each by class and
// handle, with the mode it is open in. Objects open before the call are
// not the call's.
class OpenObjectCheck {
 public:
  OpenObjectCheck(Host& host, const std::wstring& module) : host_(host), module_(module) {
    if (openObjectCount() > 0) before_ = openObjects();
  }
  ~OpenObjectCheck() {
    if (openObjectCount() <= before_.size()) return;
    std::wstring list;
    int count = 0;
    for (const AcDbObject* obj : openObjects()) {
      if (std::find(before_.begin(), before_.end(), obj) != before_.end()) continue;
      list += (count++ > 0 ? L", " : L"") + std::wstring(obj->isA()->name()) + L" " + obj->handle().text() +
              (obj->numReaders() > 0 ? L" (read)" : L" (write)");
    }
    if (count == 0) return;
    const lisp::ExternalCall* call = lisp::currentExternalCall();
    const std::wstring who = call ? call->def.name : L"a LISP call";
    host_.reportFault(module_, who + format(L" left %d object(s) open: ", count) + list + L".");
  }
  OpenObjectCheck(const OpenObjectCheck&) = delete;
  OpenObjectCheck& operator=(const OpenObjectCheck&) = delete;

 private:
  Host& host_;
  const std::wstring& module_;
  std::vector<const AcDbObject*> before_;
};

}  // namespace

AcRx::AppRetCode sendAppMessage(Host& host, Host::Module& m, AcRx::AppMsgCode msg, void* pkt) {
  LispModuleScope scope(&m.lisp);
  try {
    return m.entry(msg, pkt);
  } catch (const std::exception& e) {
    host.reportFault(m.name, std::wstring(messageName(msg)) + L" ended in an exception: " + fromUtf8(e.what()));
  } catch (...) {
    host.reportFault(m.name, std::wstring(messageName(msg)) + L" ended in an exception.");
  }
  return AcRx::kRetError;
}

std::vector<std::filesystem::path> modulesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::filesystem::path& p = entry.path();
    if (!entry.is_regular_file(ec) || p.extension() != ".so") continue;
    if (p.filename().string().rfind("lib", 0) == 0) continue;
    found.push_back(p);
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  return found;
}

std::vector<std::wstring> Host::moduleNames() const {
  std::vector<std::wstring> names;
  for (const auto& m : modules_) names.push_back(m->name);
  return names;
}

bool Host::loadModule(const std::filesystem::path& path, std::wstring& error) {
  auto m = std::make_unique<Module>();
  m->path = path;
  m->name = fromUtf8(path.stem().string());
  const std::wstring where = pathForMessage(path) + L": ";
  for (const auto& other : modules_)
    if (other->name == m->name) {
      error = where + L"a module named " + m->name + L" is loaded already.";
      return false;
    }

  m->filtersBefore = winMsgFilterCount();
  m->registryKeysBefore = regOpenHandleCount();
  dlerror();
  m->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m->library) {
    error = where + lastDlError();
    return false;
  }
  m->entry = symbolOf<AcrxEntryPointFn>(m->library, "acrxEntryPoint");
  auto version = symbolOf<int (*)()>(m->library, "acrxGetApiVersion");
  if (!m->entry || !version) {
    error = where + L"exports no acrxEntryPoint and acrxGetApiVersion; it is no module.";
    dlclose(m->library);
    return false;
  }
  if (version() != kDvAcRxApiVersion) {
    error = where + format(L"built for interface version %d, the host has %d.", version(), kDvAcRxApiVersion);
    dlclose(m->library);
    return false;
  }
  m->base = libraryBaseOf(addressOf(m->entry));
  m->dllMain = symbolOf<DllMainFn>(m->library, "DllMain");
  if (m->dllMain && !m->dllMain(static_cast<HINSTANCE>(m->library), DLL_PROCESS_ATTACH, nullptr)) {
    error = where + L"its DllMain refused to start.";
    dlclose(m->library);
    return false;
  }

  Module* module = m.get();
  module->lisp.name = module->name;
  module->lisp.invoke = [this, module] {
    OpenObjectCheck open(*this, module->name);
    PendingCommandCheck pending;
    if (module->entry(AcRx::kInvkSubrMsg, nullptr) != AcRx::kRetOK) {
      const lisp::ExternalCall* call = lisp::currentExternalCall();
      lisp::fail(L"function failed: " + (call ? call->def.name : module->name));
    }
  };

  if (sendAppMessage(*this, *module, AcRx::kInitAppMsg, module) != AcRx::kRetOK) {
    error = where + L"refused to start (kInitAppMsg).";
    finishUnload(*module);
    return false;
  }
  modules_.push_back(std::move(m));
  for (const auto& d : drawings_) sendLoadDwg(*module, *d);
  return true;
}

bool Host::unloadModule(std::wstring_view name) {
  auto it = std::find_if(modules_.begin(), modules_.end(), [name](const auto& m) { return m->name == name; });
  if (it == modules_.end()) return false;
  std::unique_ptr<Module> m = std::move(*it);
  modules_.erase(it);
  if (sendAppMessage(*this, *m, AcRx::kUnloadAppMsg, m.get()) != AcRx::kRetOK)
    reportFault(m->name, L"kUnloadAppMsg did not answer kRetOK.");
  finishUnload(*m);
  return true;
}

void Host::unloadAllModules() {
  while (!modules_.empty()) unloadModule(modules_.back()->name);
}

void Host::finishUnload(Module& m) {
  forgetLispModule(&m.lisp);

  // Runtime classes whose objects would be made by the module's code.
  std::vector<AcRxClass*> classes;
  if (AcRxDictionary* dict = acrxClassDictionary) {
    for (const auto& [name, obj] : dict->entries()) {
      AcRxClass* cls = AcRxClass::cast(obj);
      if (cls && !cls->isBuiltIn() && cls->pseudoConstructor() &&
          libraryBaseOf(addressOf(cls->pseudoConstructor())) == m.base)
        classes.push_back(cls);
    }
  }
  for (AcRxClass* cls : classes) {
    reportFault(m.name, L"left its runtime class " + std::wstring(cls->name()) +
                            L" registered; the host deleted it (its objects are proxies now).");
    deleteAcRxClass(cls);
  }

  bool keepMapped = false;
  if (winMsgFilterCount() > m.filtersBefore) {
    reportFault(m.name, format(L"left %d window-message filter(s) registered; the module stays loaded.",
                               static_cast<int>(winMsgFilterCount() - m.filtersBefore)));
    keepMapped = true;
  }
  if (runningThreadCount() > 0 && !waitForThreads(kThreadGraceMs)) {
    reportFault(m.name, L"left a worker thread running; the module stays loaded.");
    keepMapped = true;
  }
  if (regOpenHandleCount() > m.registryKeysBefore)
    reportFault(m.name, format(L"left %d registry key(s) open.",
                               static_cast<int>(regOpenHandleCount() - m.registryKeysBefore)));
  if (keepMapped) return;  // its code may still be called: never unmap it
  if (m.dllMain) m.dllMain(static_cast<HINSTANCE>(m.library), DLL_PROCESS_DETACH, nullptr);
  dlclose(m.library);
}

}  // namespace dv
