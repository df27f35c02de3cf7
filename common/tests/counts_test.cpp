// Counts from outside, through the dorvane program with every module loaded:
// a count that would make more than one call may (arcs of ellipses, samples
// of splines, copies of a strip's blanks) or a run of numbers a 16-bit xdata
// item cannot hold is a wrong argument, refused with the function's message
// before anything changes; and the user's break (Ctrl-C, SIGTERM) stops a
// long strip search at once, as it stops a LISP loop.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "db/tests/dxfcheck.h"
#include "transcript.h"
#include "win/tests/tempdir.h"

namespace countstest {

namespace fs = std::filesystem;
using ctest::trimmed;
using Clock = std::chrono::steady_clock;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two ellipses, two blanks of different sizes (closed squares), and `show`,
// which prints a call's name and value between < and >, then the number of
// entities in the drawing.
const char* const kPrelude =
    "(defun ellipse (x) (entmake (list '(0 . \"ELLIPSE\") '(100 . \"AcDbEntity\") '(8 . \"0\")"
    " '(100 . \"AcDbEllipse\") (list 10 x 0.0 0.0) '(11 10.0 0.0 0.0) '(40 . 0.5) '(41 . 0.0)"
    " '(42 . 6.283185307179586))) (entlast))\n"
    "(defun square (x s) (entmake (list '(0 . \"LWPOLYLINE\") '(100 . \"AcDbEntity\") '(8 . \"0\")"
    " '(100 . \"AcDbPolyline\") '(90 . 4) '(70 . 1) (list 10 x 0.0) (list 10 (+ x s) 0.0)"
    " (list 10 (+ x s) s) (list 10 x s))) (entlast))\n"
    "(setq e1 (ellipse 0.0) both (ssadd (ellipse 100.0) (ssadd e1)))\n"
    "(setq one (ssadd e1))\n"
    "(setq b1 (square 300.0 10.0) punches (ssadd (square 400.0 20.0) (ssadd b1)))\n"
    "(defun show (name value) (princ (strcat \"\\n<\" name \" \")) (princ value) (princ \" \")"
    " (princ (sslength (ssget \"X\"))) (princ \">\"))\n"
    "(defun wir (e) (cdr (assoc -3 (entget e '(\"WIR\")))))\n";

TEST(CountsTest, CountsBeyondOneCallAndNumbersBeyond16BitsAreRefused) {
  const dvtest::TempDir temp;
  const fs::path dir = temp.path();
  std::ofstream(dir / "counts.lsp")
      << kPrelude
      // Arcs of one ellipse, and of all ellipses of the call together.
      << "(show \"arcs of 2^31-1\" (qev_spline one 2147483647 0.01 \"0\" \"N\"))\n"
         "(show \"arcs of a million and one\" (qev_spline one 1000001 0.01 \"0\" \"N\"))\n"
         "(show \"two ellipses of 600000 arcs\" (qev_spline both 600000 0.01 \"0\" \"N\"))\n"
         "(show \"a thousand arcs\" (qev_spline one 1000 0.01 \"0\" \"N\"))\n"
         // Samples of a spline a billion units long, one a unit.
         "(entmake '((0 . \"SPLINE\") (100 . \"AcDbEntity\") (8 . \"0\") (100 . \"AcDbSpline\") (70 . 8) (71 . 3)"
         " (72 . 8) (73 . 4) (40 . 0.0) (40 . 0.0) (40 . 0.0) (40 . 0.0) (40 . 1.0) (40 . 1.0) (40 . 1.0) (40 . 1.0)"
         " (10 0.0 0.0 0.0) (10 3.0e8 1.0e8 0.0) (10 7.0e8 -1.0e8 0.0) (10 1.0e9 0.0 0.0)))\n"
         "(show \"a spline of a billion units\" (qev_spline (ssadd (entlast)) 8 0.01 \"0\" \"N\"))\n"
         // Blanks of a strip: each further blank copies the selection.
         "(show \"2^31-1 blanks\" (qev_autolay (ssadd b1) '(0 0) 15 90 1 2 0 2147483647))\n"
         "(show \"600000 blanks of two\" (qev_autolay punches '(0 0) 15 90 1 2 0 600000))\n"
         "(show \"3 blanks\" (car (qev_autolay (ssadd b1) '(0 0) 45 90 1 2 0 3)))\n"
         // Punch numbers in the 16-bit item: the first and the last of the run.
         "(show \"start 32768\" (qev_punch_no punches \"S\" \"P\" 32768 \"Y\"))\n"
         "(show \"start -32769\" (qev_punch_no punches \"S\" \"P\" -32769 \"Y\"))\n"
         "(show \"two sizes from 32767\" (qev_punch_no punches \"S\" \"P\" 32767 \"Y\"))\n"
         "(show \"numbers\" (wir b1))\n"
         "(show \"two sizes from 32766\" (qev_punch_no punches \"S\" \"P\" 32766.0 \"Y\"))\n"
         "(show \"numbers\" (mapcar 'wir (list b1 (ssname punches 1))))\n"
         "(show \"two sizes from -32768\" (qev_punch_no punches \"S\" \"P\" -32768 \"Y\"))\n"
         "(show \"numbers\" (mapcar 'wir (list b1 (ssname punches 1))))\n";
  const dvtest::CommandResult run = dvtest::runDorvane(dir.string(), "-f counts.lsp -o counts.dxf", 300);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string usage = " error! [_command ads_name arcnums precision LayerName EraseFlag]";
  EXPECT_EQ(trimmed(run.output),
            "Param(arcnums)" + usage + "\n<arcs of 2^31-1 nil 4>"
            "\nParam(arcnums)" + usage + "\n<arcs of a million and one nil 4>"
            "\nParam(arcnums)" + usage + "\n<two ellipses of 600000 arcs nil 4>"
            "\n 1 ellipse Convert Successed!\n<a thousand arcs nil 5>"
            "\nParam(ads_name)" + usage + "\n<a spline of a billion units nil 6>"
            "\n Parameters error!\n<2^31-1 blanks nil 6>"
            "\n Parameters error!\n<600000 blanks of two nil 6>"
            "\n<3 blanks 0.0 8>"
            "\nParam error!\n<start 32768 nil 8>"
            "\nParam error!\n<start -32769 nil 8>"
            "\nParam error!\n<two sizes from 32767 nil 8>"
            "\n<numbers nil 8>"
            "\n<two sizes from 32766 nil 8>"
            "\n<numbers (((WIR (1002 . {) (1000 . P) (1070 . 32766) (1002 . }))) "
            "((WIR (1002 . {) (1000 . P) (1070 . 32767) (1002 . })))) 8>"
            "\n<two sizes from -32768 nil 8>"
            "\n<numbers (((WIR (1002 . {) (1000 . P) (1070 . -32768) (1002 . }))) "
            "((WIR (1002 . {) (1000 . P) (1070 . -32767) (1002 . })))) 8>");
  dvtest::checkDxf((dir / "counts.dxf").string());
}

// Runs dorvane in `dir` with `args`, waits until its output shows `ready`,
// sends `sig` and answers the exit status (-1 when it did not end within
// `grace` of the signal: it was then killed) and the output.
struct Stopped {
  int status = -1;
  std::string out;
};
Stopped stopWith(const fs::path& dir, const std::vector<std::string>& args, const std::string& ready, int sig,
                 std::chrono::seconds grace) {
  const std::string dorvane = DORVANE_BINARY_DIR "/bin/dorvane";
  fs::remove(dir / "stdout.txt");  // `ready` must come from this run
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The program stands for one run in the foreground of a terminal: a
    // test run as a background job must not pass on its ignored SIGINT.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> argv{const_cast<char*>(dorvane.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(dorvane.c_str(), argv.data());
    ::_exit(127);
  }
  Stopped r;
  int raw = 0;
  const auto start = Clock::now();
  while (slurp(dir / "stdout.txt").find(ready) == std::string::npos && Clock::now() - start < std::chrono::seconds(60) &&
         ::waitpid(pid, &raw, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Into the loop the call runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::kill(pid, sig);
  const auto signalled = Clock::now();
  bool ended = false;
  while (!(ended = ::waitpid(pid, &raw, WNOHANG) == pid) && Clock::now() - signalled < grace)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &raw, 0);
  } else if (WIFEXITED(raw)) {
    r.status = WEXITSTATUS(raw);
  }
  r.out = slurp(dir / "stdout.txt");
  return r;
}

TEST(CountsTest, TheUsersBreakStopsLongSearches) {
  const dvtest::TempDir temp;
  const fs::path dir = temp.path();
  // A strip search over 35,900 angles of a blank of many sides runs far
  // longer than the grace. The break, by either signal, ends the call, and
  // the run stops at the next form.
  std::ofstream(dir / "long.lsp")
      << kPrelude
      // A blank of 720 sides: a square's search ends within the grace in an
      // optimised build.
      << "(defun gon (n r / k a pts) (setq k 0)"
         " (while (< k n) (setq a (/ (* 2 3.141592653589793 k) n)"
         " pts (cons (list 10 (+ 600.0 (* r (cos a))) (* r (sin a))) pts) k (1+ k)))"
         " (entmake (append (list '(0 . \"LWPOLYLINE\") '(100 . \"AcDbEntity\") '(8 . \"0\") '(100 . \"AcDbPolyline\")"
         " (cons 90 n) '(70 . 1)) (reverse pts))) (entlast))\n"
         "(setq many (ssadd (gon 720 5.0)))\n";
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    const Stopped r = stopWith(dir,
                               {"-f", "long.lsp", "-e", "(princ \"started\")", "-e",
                                "(qev_autolay many '(0 0) 0.01 359 1 2 0 1)", "-e", "(princ (strcat \"ne\" \"ver\"))"},
                               "started", sig, std::chrono::seconds(5));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("; error: Function cancelled"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("never"), std::string::npos) << r.out;
  }
}

}  // namespace countstest
