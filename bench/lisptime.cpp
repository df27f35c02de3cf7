// The benchmarks' timer of LISP work: opens a drawing in the platform's
// host, loads the modules it is given, evaluates a set-up file, then
// evaluates the timed file and prints how long that took (the best of
// --repeat runs, each on a freshly opened drawing), in seconds; with
// --cpu 1 the best wall time and the best CPU time of the process, on one
// line.
//
// lisptime DRAWING.dxf SETUP.lsp TIMED.lsp [--module PATH]... [--repeat N] [--cpu 1]
//
// Only the timed file counts: opening the drawing, loading the modules and
// the set-up are left out.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cputime.h"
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
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--module") modules.push_back(argv[i + 1]);
    else if (arg == "--repeat") repeat = std::atoi(argv[i + 1]);
    else if (arg == "--cpu") cpu = std::atoi(argv[i + 1]) != 0;
  }
  double best = -1.0, bestCpu = -1.0;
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
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpuSeconds();
    if (!dv::lisp::evalFile(argv[3], dv::lisp::OnError::kStop).ok) return 1;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double c = cpuSeconds() - c0;
    if (best < 0.0 || s < best) best = s;
    if (bestCpu < 0.0 || c < bestCpu) bestCpu = c;
    host.closeAllDrawings();
    host.unloadAllModules();
  }
  if (cpu) std::printf("%.6f %.6f\n", best, bestCpu);
  else std::printf("%.6f\n", best);
  return 0;
}
