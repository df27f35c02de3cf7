// dorvane: the headless host. Opens a drawing, loads the modules built
// beside it, evaluates LISP, prints the command-line transcript and saves
// the drawing. Run `dorvane --help` for the options.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/pathtext.h"
#include "base/session.h"
#include "base/strutil.h"
#include "base/userbreak.h"
#include "editor/command.h"
#include "editor/docman.h"
#include "editor/view.h"
#include "host/host.h"
#include "lisp/interp.h"
#include "win/safefile.h"

namespace {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitLispFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitDrawing = 3;
constexpr int kExitModule = 4;

const char* const kHelp = R"HELP(Usage: dorvane [options] [DRAWING.dxf]

Opens DRAWING.dxf (or starts an empty drawing), loads every module built
beside the program (the *.so files of its folder, by file name), evaluates
LISP and prints the command-line transcript on standard output (UTF-8) as it
is written. Nothing is written to disk unless -o is given.

Options:
  -e EXPR          evaluate the LISP expression EXPR and print its value;
                   repeatable, evaluated in order together with -f
  -f SCRIPT.lsp    evaluate the LISP file SCRIPT.lsp (UTF-8); repeatable
  -o OUT.dxf       save the drawing as OUT.dxf after the evaluation (through
                   a temporary file, so OUT.dxf is never left half written;
                   a symbolic link is followed, the file keeps its mode, and
                   only a writable regular file with no other hard link is
                   replaced);
                   not saved when an expression failed
  --dorvane DIR    the install folder of the modules' data files (sets the
                   environment variable DORVANE)
  --answer WORD    queue WORD as the answer to the next prompt, pick or
                   message box; repeatable, used in order ("x,y" a point, ""
                   Enter, "*cancel*" Esc, "yes"/"no" a box); with no answer
                   left a prompt is cancelled
  --pixel-size N   drawing units per screen pixel (default 0.1); pick boxes
                   are PICKBOX pixels
  --module PATH    load the module PATH as well (after the ones beside the
                   program); repeatable
  --help           show this text

With no -e and no -f, LISP is read from standard input until its end.
Evaluation stops at the first expression that fails. Ctrl-C (SIGINT) or
SIGTERM cancels the run as Esc does ("Function cancelled", status 1, nothing
saved); a second one ends the program at once.

Exit status:
  0  success
  1  a LISP expression failed (its error is on the transcript), or the run
     was cancelled
  2  usage error (a script that is a folder or not a regular file included,
     and a file or folder name that is not UTF-8: of an option, of the
     working folder or of the install folder)
  3  the drawing could not be read or written
  4  a module could not be loaded or did not unload cleanly

Example:
  dorvane examples/dieplate.dxf -f examples/demo.lsp -o out/dieplate-out.dxf
  dorvane -e "(getvar \"CLAYER\")"
)HELP";

struct Source {
  bool isFile = false;
  std::string text;  // the expression, or the file's path
};

struct Options {
  std::vector<Source> sources;
  std::optional<std::string> drawing;
  std::optional<std::string> output;
  std::optional<std::string> installFolder;
  std::vector<std::string> answers;
  std::optional<double> pixelSize;
  std::vector<std::string> modules;
  bool help = false;
};

struct UsageError {
  std::string message;
};

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> inlineValue;
    if (arg.rfind("--", 0) == 0) {
      const std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) throw UsageError{arg + " needs a value"};
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "-e") {
      o.sources.push_back({false, value()});
    } else if (arg == "-f") {
      o.sources.push_back({true, value()});
    } else if (arg == "-o") {
      if (o.output) throw UsageError{"-o is given twice"};
      o.output = value();
      if (o.output->empty()) throw UsageError{"the output file name (-o) is empty"};
    } else if (arg == "--dorvane") {
      o.installFolder = value();
    } else if (arg == "--answer") {
      o.answers.push_back(value());
    } else if (arg == "--pixel-size") {
      const std::string v = value();
      char* end = nullptr;
      const double size = std::strtod(v.c_str(), &end);
      if (v.empty() || *end != '\0' || !(size > 0.0))
        throw UsageError{"--pixel-size needs a positive number, not \"" + v + "\""};
      o.pixelSize = size;
    } else if (arg == "--module") {
      o.modules.push_back(value());
    } else if (!arg.empty() && arg[0] == '-') {
      throw UsageError{"unknown option " + arg};
    } else {
      if (o.drawing) throw UsageError{"only one drawing can be opened, not " + *o.drawing + " and " + arg};
      o.drawing = arg;
    }
  }
  return o;
}

// Standard output as the transcript's sink. Transcript lines begin with
// "\n"; the very first one is not needed on a fresh output. Remembers
// whether the last character written ended a line.
bool g_lineEnded = true;
bool g_anything = false;

void writeOut(std::wstring_view text) {
  if (!g_anything && !text.empty() && text.front() == L'\n') text.remove_prefix(1);
  if (text.empty()) return;
  g_anything = true;
  const std::string bytes = dv::toUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
  g_lineEnded = text.back() == L'\n';
}

void complain(const std::wstring& message) {
  std::fflush(stdout);
  std::cerr << "dorvane: " << dv::toUtf8(message) << std::endl;
}

std::filesystem::path programFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path();
}

// ---- the user's break ----------------------------------------------------------
// SIGINT and SIGTERM: the first requests the break (base/userbreak.h), which
// cancels the evaluation as Esc does; a second one ends the program at once,
// removing the temporary file of a save in progress first.
std::atomic<int> g_breakSignals{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onBreakSignal(int sig) {
  if (g_breakSignals.fetch_add(1) == 0) {
    dv::requestBreak();
    return;
  }
  dv::removePendingTempFiles();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// A signal ignored at start stays ignored (a background job of a shell
// ignores SIGINT, so that Ctrl-C in the terminal is not meant for it).
void catchBreakSignals() {
  struct sigaction action {};
  action.sa_handler = onBreakSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

// How often a wait for standard input looks at the user's break.
constexpr int kBreakLookMs = 100;

// Standard input to its end; false when the user's break came first.
bool readStandardInput(std::string& text) {
  char buffer[65536];
  for (;;) {
    if (dv::breakRequested()) return false;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&in, 1, kBreakLookMs);
    if (ready < 0 && errno != EINTR) return true;
    if (ready <= 0) continue;
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// A break that came outside an evaluation ends the run as one inside does.
void reportCancel() { dv::transcriptWrite(L"\n; error: Function cancelled"); }

// The scripts of -f must be files to read: a folder or a device is a
// mistake of the command line. (A missing one fails as a LISP error.)
bool checkScripts(const Options& o) {
  for (const Source& s : o.sources) {
    if (!s.isFile) continue;
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(s.text, ec).type();
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::regular) continue;
    std::cerr << "dorvane: " << s.text << ": "
              << (type == std::filesystem::file_type::directory ? "it is a folder, not a LISP file"
                                                                : "it is not a regular file")
              << std::endl;
    return false;
  }
  return true;
}

// Every path the program takes (its options, the working folder, the
// install folder) is read as text (base/pathtext.h); one whose name is not
// UTF-8 is refused before anything runs, since the modules would otherwise
// work on a file of another name.
bool checkPathNames(const Options& o) {
  std::vector<std::pair<std::wstring, std::string>> paths;
  if (o.drawing) paths.push_back({L"the drawing", *o.drawing});
  if (o.output) paths.push_back({L"the output file (-o)", *o.output});
  if (o.installFolder) {
    paths.push_back({L"the install folder (--dorvane)", *o.installFolder});
  } else if (const char* inherited = std::getenv("DORVANE")) {
    paths.push_back({L"the install folder (DORVANE)", inherited});
  }
  for (const Source& s : o.sources)
    if (s.isFile) paths.push_back({L"the LISP file (-f)", s.text});
  for (const std::string& m : o.modules) paths.push_back({L"the module (--module)", m});
  std::error_code ec;
  if (const std::filesystem::path cwd = std::filesystem::current_path(ec); !ec)
    paths.push_back({L"the working folder", cwd.native()});
  for (const auto& [what, path] : paths) {
    if (dv::pathText(path)) continue;
    complain(what + L" " + dv::notUtf8Message(path));
    return false;
  }
  return true;
}

// Evaluates every source in order; false at the first failure.
bool evaluate(const Options& o) {
  using dv::lisp::OnError;
  if (o.sources.empty()) {
    std::string text;
    if (!readStandardInput(text)) return false;
    return dv::lisp::evalText(dv::fromUtf8(text), OnError::kStop).ok;
  }
  for (const Source& s : o.sources) {
    if (s.isFile) {
      if (!dv::lisp::evalFile(s.text, OnError::kStop).ok) return false;
      continue;
    }
    const dv::lisp::EvalOutcome out = dv::lisp::evalText(dv::fromUtf8(s.text), OnError::kStop);
    if (!out.ok) return false;
    dv::transcriptWrite(L"\n" + dv::lisp::toText(out.value, true));
  }
  return true;
}

int run(const Options& o, const char* argv0) {
  if (o.installFolder) setenv("DORVANE", o.installFolder->c_str(), 1);
  if (o.pixelSize) dv::setPixelSize(*o.pixelSize);
  for (const std::string& a : o.answers) dv::pushAnswer(dv::fromUtf8(a));

  int status = kExitOk;
  bool drawingFailed = false;
  bool lispFailed = false;
  {
    dv::Host host;
    std::wstring error;
    AcApDocument* doc = o.drawing ? host.openDrawing(*o.drawing, error) : host.newDrawing();
    if (!doc) {
      complain(error);
      return kExitDrawing;
    }
    for (const auto& path : dv::modulesIn(programFolder(argv0)))
      if (!host.loadModule(path, error)) host.reportFault(dv::fromUtf8(path.stem().string()), error);
    for (const std::string& path : o.modules)
      if (!host.loadModule(path, error)) host.reportFault(dv::fromUtf8(std::filesystem::path(path).stem().string()), error);

    if (!dv::breakRequested()) lispFailed = !evaluate(o);
    if (dv::takeBreak()) {
      reportCancel();
      lispFailed = true;
    }
    if (const std::wstring left = dv::pendingCommand(); !left.empty()) {
      dv::cancelPendingCommand();
      dv::transcriptWrite(L"\n; the command " + left + L" was left waiting for input; it was cancelled.");
    }
    if (o.output) {
      if (lispFailed) {
        complain(L"the drawing was not saved to " + dv::fromUtf8(*o.output) + L" because an expression failed.");
      } else if (!host.saveDrawing(host.drawings().front(), *o.output, error)) {
        if (dv::takeBreak()) {
          reportCancel();
          complain(L"the drawing was not saved to " + dv::fromUtf8(*o.output) + L" because the run was cancelled.");
          lispFailed = true;
        } else {
          complain(error);
          drawingFailed = true;
        }
      }
    }
    host.closeAllDrawings();
    host.unloadAllModules();
    if (!host.faults().empty()) status = kExitModule;
  }
  if (!g_lineEnded) writeOut(L"\n");
  if (drawingFailed) return kExitDrawing;
  if (lispFailed) return kExitLispFailed;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parseOptions(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "dorvane: " << e.message << "\nTry 'dorvane --help' for more information." << std::endl;
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  if (!checkPathNames(options) || !checkScripts(options)) return kExitUsage;
  catchBreakSignals();
  dv::setTranscriptSink(writeOut);
  const int status = run(options, argv[0]);
  dv::setTranscriptSink(nullptr);
  return status;
}
