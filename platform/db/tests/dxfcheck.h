#pragma once
// Runs the independent DXF check (tools/dxfcheck.py with /usr/bin/python3,
// which has ezdxf) on a file that a test wrote. Any test binary can use it:
//   #include "db/tests/dxfcheck.h"
//   dvtest::checkDxf(path);   // fails the test with the checker's report
// The check answers its output (empty for a clean file).

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace dvtest {

struct DxfCheckResult {
  int status = -1;  // the checker's exit status: 0 clean, 1 problems, 2 unreadable
  std::string output;
};

// s as one shell word, in single quotes.
inline std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What a shell command prints (standard output and whatever it sends there)
// and its exit status (-1 when it could not run or did not exit).
struct CommandResult {
  int status = -1;
  std::string output;
};
inline CommandResult commandOutput(const std::string& cmd) {
  CommandResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) r.output.append(buf.data(), n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Each line of a tool's output with what precedes its first ": " left
// out (a file name or a handle that a test cannot know in advance).
inline std::string afterLabels(const std::string& output) {
  std::string lines;
  for (std::size_t at = 0, nl; (nl = output.find('\n', at)) != std::string::npos; at = nl + 1) {
    const std::string line = output.substr(at, nl - at);
    const std::size_t colon = line.find(": ");
    lines += (colon == std::string::npos ? line : line.substr(colon + 2)) + "\n";
  }
  return lines;
}

// What the Python script prints (errors too) run with /usr/bin/python3,
// which has ezdxf, on the file (sys.argv[1]).
inline std::string pythonOn(const std::string& script, const std::string& file) {
  return commandOutput("/usr/bin/python3 -c " + shellQuoted(script) + " " + shellQuoted(file) + " 2>&1").output;
}

// The dorvane program of this build run in `dir` with `args` (shell words,
// quoted by the caller), at most `seconds` long: what it prints (standard
// output and error) and its exit status.
inline CommandResult runDorvane(const std::string& dir, const std::string& args, int seconds = 120) {
  return commandOutput("cd " + shellQuoted(dir) + " && timeout " + std::to_string(seconds) + " " +
                       shellQuoted(DORVANE_BINARY_DIR "/bin/dorvane") + " " + args + " 2>&1");
}

// The checker's verdict and report, without judging it.
inline DxfCheckResult runDxfCheck(const std::string& path) {
  const CommandResult c = commandOutput("/usr/bin/python3 " + shellQuoted(DORVANE_SOURCE_DIR "/tools/dxfcheck.py") + " " +
                                        shellQuoted(path) + " 2>&1");
  if (c.status == -1 && c.output.empty()) return {-1, "cannot start the DXF checker"};
  return {c.status, c.output};
}

// Checks the file; a file that is not clean fails the current test with the
// checker's report. Answers the report.
inline std::string checkDxf(const std::string& path) {
  const DxfCheckResult r = runDxfCheck(path);
  if (r.status != 0) ADD_FAILURE() << "DXF check of " << path << " (status " << r.status << "):\n" << r.output;
  return r.output;
}

}  // namespace dvtest
