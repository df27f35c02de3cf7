// The benchmarks' timer of LISP work: opens a drawing in the platform's
// host, loads the modules it is given, evaluates a set-up file, then
// evaluates the timed file and prints how long that took (the best of
// --repeat runs, each on a freshly opened drawing), in seconds: wall time,
// or with --cpu the process's CPU time (steadier on a loaded machine).
//
// lisptime DRAWING.dxf SETUP.lsp TIMED.lsp [--module PATH]... [--repeat N] [--cpu]
//
// Only the timed file counts: opening the drawing, loading the modules and
// the set-up are left out.

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/session.h"
#include "base/strutil.h"
#include "host/host.h"
#include "lisp/interp.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: lisptime DRAWING.dxf SETUP.lsp TIMED.lsp [--module PATH]... [--repeat N]\n");
    return 2;
  }
  std::vector<std::string> modules;
  int repeat = 1;
  bool cpu = false;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--cpu") cpu = true;
    else if (arg == "--module" && i + 1 < argc) modules.push_back(argv[++i]);
    else if (arg == "--repeat" && i + 1 < argc) repeat = std::atoi(argv[++i]);
  }
  auto now = [cpu] {
    if (!cpu) return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
  };
  double best = -1.0;
  for (int run = 0; run < repeat; ++run) {
    dv::Host host;
    std::wstring error;
    if (!host.openDrawing(argv[1], error)) {
      std::fprintf(stderr, "lisptime: %s\n", dv::toUtf8(error).c_str());
      return 3;
    }
    for (const std::string& m : modules)
      if (!host.loadModule(m, error)) {
        std::fprintf(stderr, "lisptime: %s\n", dv::toUtf8(error).c_str());
        return 4;
      }
    if (!dv::lisp::evalFile(argv[2], dv::lisp::OnError::kStop).ok) return 1;
    const double t0 = now();
    if (!dv::lisp::evalFile(argv[3], dv::lisp::OnError::kStop).ok) return 1;
    const double s = now() - t0;
    if (best < 0.0 || s < best) best = s;
    host.closeAllDrawings();
    host.unloadAllModules();
  }
  std::printf("%.6f\n", best);
  return 0;
}
