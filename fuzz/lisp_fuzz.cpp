// The LISP evaluator under fuzzing: each input is a script evaluated in a
// fresh host (a new drawing, the modules built beside this program loaded)
// with a poll budget, so that loops end as if the user had pressed Ctrl-C.
// Whatever the script did, the drawing must still save and read back.
// Anything else (a crash, a sanitizer report, a drawing left unsavable) is
// a finding.
//
// Markutil's file tools act on real paths: the target works in a scratch
// folder of its own (the DORVANE install folder too), made at start. With
// DORVANE_FUZZ_EXAMPLES naming the examples folder, the scratch folder holds
// a copy of it as "examples" (its install folder is the DORVANE folder), and
// an input whose first line is "; drawing: NAME.dxf" runs on that example
// drawing, read from the copy (what a call writes beside its drawing, such
// as a plot, stays in the scratch folder), instead of a new one: the calls
// of the command reference then find the entities they work on.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// The scratch copy of the examples folder (empty without
// DORVANE_FUZZ_EXAMPLES).
std::filesystem::path g_examples;

// The example drawing an input names in its first line, or an empty path.
std::filesystem::path drawingOf(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view kTag = "; drawing: ";
  if (g_examples.empty()) return {};
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!text.starts_with(kTag)) return {};
  const std::string_view rest = text.substr(kTag.size());
  const std::string name(rest.substr(0, rest.find('\n')));
  // A plain file name of the examples folder, nothing that leads out of it.
  if (name.empty() || name.find('/') != std::string::npos || name.starts_with(".") || !name.ends_with(".dxf"))
    return {};
  std::error_code ec;
  const std::filesystem::path path = g_examples / name;
  return std::filesystem::is_regular_file(path, ec) ? path : std::filesystem::path();
}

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
  fs::path install = scratch / "install";
  if (const char* examples = std::getenv("DORVANE_FUZZ_EXAMPLES"); examples && *examples) {
    fs::create_directories(scratch, ec);
    if (!ec) fs::copy(fs::absolute(examples, ec), scratch / "examples", fs::copy_options::recursive, ec);
    g_examples = scratch / "examples";
    install = g_examples / "install";
  }
  if (!ec) fs::create_directories(install, ec);
  if (ec || ::chdir(scratch.c_str()) != 0) {
    std::fprintf(stderr, "lisp_fuzz: cannot work in %s\n", scratch.c_str());
    std::exit(1);
  }
  setenv("DORVANE", install.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dv::resetSession();
  std::wstring message;
  {
    dv::Host host;
    AcApDocument* doc = nullptr;
    if (const std::filesystem::path drawing = drawingOf(data, size); !drawing.empty()) {
      doc = host.openDrawing(drawing, message);
      if (!doc) finding("an example drawing does not read", message);
    }
    if (!doc) doc = host.newDrawing();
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
