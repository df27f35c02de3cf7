// The LISP evaluator under fuzzing: each input is a script evaluated in a
// fresh host (a new drawing, the modules built beside this program loaded)
// with a poll budget, so that loops end as if the user had pressed Ctrl-C.
// Whatever the script did, the drawing must still save and read back.
// Anything else (a crash, a sanitizer report, a drawing left unsavable) is
// a finding.
//
// Markutil's file tools act on real paths: the target works in a scratch
// folder of its own (the DORVANE install folder too), made at start.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/session.h"
#include "base/strutil.h"
#include "base/userbreak.h"
#include "db/dbdatabase.h"
#include "db/dxffile.h"
#include "editor/command.h"
#include "editor/docman.h"
#include "host/host.h"
#include "lisp/interp.h"

namespace {

// Polls (calls and loop turns) one input may make.
constexpr std::uint64_t kEvalBudget = 2000;

std::vector<std::filesystem::path> g_modules;

[[noreturn]] void finding(const char* what, const std::wstring& message) {
  std::fprintf(stderr, "lisp_fuzz: %s: %s\n", what, dv::toUtf8(message).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  g_modules = dv::modulesIn(self.parent_path());
  // The modules stay mapped after the host closes them: their coverage
  // counters live in their code.
  for (const fs::path& m : g_modules) dlopen(m.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  const fs::path scratch = fs::temp_directory_path() / ("dorvane-lisp-fuzz-" + std::to_string(::getpid()));
  fs::create_directories(scratch / "install", ec);
  if (ec || ::chdir(scratch.c_str()) != 0) {
    std::fprintf(stderr, "lisp_fuzz: cannot work in %s\n", scratch.c_str());
    std::exit(1);
  }
  setenv("DORVANE", (scratch / "install").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dv::resetSession();
  std::wstring message;
  {
    dv::Host host;
    AcApDocument* doc = host.newDrawing();
    for (const auto& m : g_modules) host.loadModule(m, message);
    dv::setBreakBudget(kEvalBudget);
    dv::lisp::evalText(dv::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)),
                       dv::lisp::OnError::kContinue);
    dv::setBreakBudget(0);
    dv::takeBreak();
    dv::cancelPendingCommand();
    std::string saved;
    if (dv::writeDxf(doc->database(), saved, &message) != Acad::eOk)
      finding("a script left a drawing that cannot be saved", message);
    std::unique_ptr<AcDbDatabase> back;
    if (dv::readDxf(saved, back, &message) != Acad::eOk) finding("a saved drawing does not read back", message);
  }
  dv::resetSession();
  return 0;
}
