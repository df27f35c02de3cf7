// The dorvane program as a user runs it: options, transcript on standard
// output, messages on standard error and the exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "host/tests/probe.h"
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kDorvane = fs::path(DORVANE_BINARY_DIR) / "bin" / "dorvane";
using hosttest::kProbe;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DorvaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("dorvane_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs dorvane in `dir` with the arguments, standard input and extra
  // environment ("NAME=value" words) given.
  Outcome run(const std::vector<std::string>& args, const std::string& input = "",
          const std::vector<std::string>& env = {}) const {
    std::ofstream(dir / "stdin.txt", std::ios::binary) << input;
    std::string cmd = "cd " + quoted(dir.string()) + " && env";
    for (const std::string& e : env) cmd += " " + quoted(e);
    cmd += " " + quoted(kDorvane.string());
    for (const std::string& a : args) cmd += " " + quoted(a);
    cmd += " <stdin.txt >stdout.txt 2>stderr.txt";
    const int raw = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(dir / "stdout.txt");
    r.err = slurp(dir / "stderr.txt");
    return r;
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
  }

  fs::path dir;
};

#define EXPECT_CONTAINS(haystack, needle) \
  EXPECT_NE(std::string(haystack).find(needle), std::string::npos) << "in: " << (haystack)

TEST_F(DorvaneTest, ExpressionsRunInOrderAndPrintTheirValues) {
  write("a.lsp", "(setq x (+ x 10)) (princ \"from file\")");
  const Outcome r = run({"-e", "(setq x 1)", "-f", "a.lsp", "-e", "(* x 2)", "-e", "(strcat \"\xc3\xa9t\xc3\xa9\")"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A value goes on a line of its own; princ goes on where the line is.
  EXPECT_EQ(r.out, "1from file\n22\n\"\xc3\xa9t\xc3\xa9\"\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(DorvaneTest, WithoutExpressionsLispComesFromStandardInput) {
  const Outcome r = run({}, "(princ \"in\")\n(princ (getvar \"CLAYER\"))\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "in0\n");
}

TEST_F(DorvaneTest, AFailingExpressionStopsTheRunWithStatusOne) {
  write("bad.lsp", "(princ \"before\")\n(car 1)\n(princ \"after\")\n");
  const Outcome r = run({"-f", "bad.lsp", "-e", "(princ \"never\")", "-o", "out.dxf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_CONTAINS(r.out, "before");
  EXPECT_CONTAINS(r.out, "; error: bad argument type");
  EXPECT_CONTAINS(r.out, "bad.lsp line 2");
  EXPECT_EQ(r.out.find("never"), std::string::npos);
  EXPECT_CONTAINS(r.err, "not saved");
  EXPECT_FALSE(fs::exists(dir / "out.dxf"));

  EXPECT_EQ(run({"-f", "missing.lsp"}).status, 1);
}

TEST_F(DorvaneTest, UsageErrorsAnswerTwoAndHelpExplainsEveryOption) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"-e"}, {"a.dxf", "b.dxf"}, {"--pixel-size", "0"}, {"--pixel-size", "x"}, {"-o", "a", "-o", "b"}};
  for (const auto& args : bad) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_CONTAINS(r.err, "--help");
    EXPECT_EQ(r.out, "");
  }
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"-e EXPR", "-f SCRIPT", "-o OUT", "--dorvane", "--answer", "--pixel-size", "--module",
                           "Exit status", "Example"})
    EXPECT_CONTAINS(help.out, word);
}

TEST_F(DorvaneTest, ADrawingThatCannotBeReadOrWrittenAnswersThree) {
  const Outcome missing = run({"missing.dxf", "-e", "(princ \"never\")"});
  EXPECT_EQ(missing.status, 3);
  EXPECT_CONTAINS(missing.err, "missing.dxf: no such file");
  EXPECT_EQ(missing.out.find("never"), std::string::npos);

  write("broken.dxf", "0\nSECTION\n2\nBOGUS\n0\nENDSEC\n0\nEOF\n");
  const Outcome broken = run({"broken.dxf", "-e", "1"});
  EXPECT_EQ(broken.status, 3);
  EXPECT_CONTAINS(broken.err, "broken.dxf: ");
  EXPECT_CONTAINS(broken.err, "line");

  const Outcome unwritable = run({"-e", "1", "-o", "no/such/folder/out.dxf"});
  EXPECT_EQ(unwritable.status, 3);
  EXPECT_CONTAINS(unwritable.err, "out.dxf");
  EXPECT_FALSE(fs::exists(dir / "no"));
}

// Every entity of the drawing as its list, without the parts that name
// objects of this session (-1 and 330).
const char* const kListing =
    "(progn (setq e (entnext) r nil)"
    " (while e (foreach i (entget e) (if (not (member (car i) '(-1 330))) (setq r (cons i r))))"
    " (setq e (entnext e)))"
    " (reverse r))";

TEST_F(DorvaneTest, ASavedDrawingReopensWithTheSameEntities) {
  const Outcome first = run({"-e", "(command \"LINE\" \"0,0\" \"30,0\" \"30,20\" \"\")", "-e",
                             "(entmake '((0 . \"CIRCLE\") (10 5.0 5.0 0.0) (40 . 2.5)))", "-e",
                             "(command \"ERASE\" (entnext) \"\")", "-e", kListing, "-o", "a.dxf"});
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  ASSERT_TRUE(fs::exists(dir / "a.dxf"));
  EXPECT_FALSE(fs::exists(dir / "a.dxf.tmp"));
  const std::string listed = first.out.substr(first.out.rfind("\n(") + 1);
  EXPECT_CONTAINS(listed, "(0 . \"LINE\")");
  EXPECT_CONTAINS(listed, "(0 . \"CIRCLE\")");

  const Outcome second = run({"a.dxf", "-e", kListing, "-o", "b.dxf"});
  ASSERT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(second.out, listed);
  EXPECT_EQ(slurp(dir / "b.dxf"), slurp(dir / "a.dxf"));
}

TEST_F(DorvaneTest, AnswersFeedThePromptsInOrder) {
  const Outcome r = run({"--answer", "3,4", "--answer", "", "-e", "(list (getpoint) (getpoint))"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_CONTAINS(r.out, "((3.0 4.0 0.0) nil)");
  // With no answer left a prompt is cancelled.
  const Outcome none = run({"-e", "(getpoint)"});
  EXPECT_EQ(none.status, 1);
  EXPECT_CONTAINS(none.out, "; error: Function cancelled");
}

TEST_F(DorvaneTest, PixelSizeSetsThePickDistance) {
  // PICKBOX is 3 pixels: 0.3 units by default, 0.6 at 0.2 units a pixel.
  const std::vector<std::string> pick = {"-e", "(command \"LINE\" \"0,0\" \"10,0\" \"\")", "-e",
                                         "(if (ssget \":E\" '(5 0.5)) \"hit\" \"miss\")"};
  EXPECT_CONTAINS(run(pick).out, "\"miss\"");
  std::vector<std::string> wider = {"--pixel-size", "0.2"};
  wider.insert(wider.end(), pick.begin(), pick.end());
  EXPECT_CONTAINS(run(wider).out, "\"hit\"");
}

TEST_F(DorvaneTest, ModulesGetTheInstallFolderAndFaultsAnswerFour) {
  const Outcome ok = run({"--module", kProbe.string(), "--dorvane", "/opt/dorvane data", "-e", "(probe_getenv \"DORVANE\")"});
  EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
  EXPECT_CONTAINS(ok.out, "\"/opt/dorvane data\"");
  EXPECT_CONTAINS(ok.out, "[probe] kUnloadAppMsg");

  const Outcome leaky = run({"--module", kProbe.string(), "-e", "1"}, "", {"PROBE_LEAVE_FILTER=1"});
  EXPECT_EQ(leaky.status, 4);
  EXPECT_CONTAINS(leaky.out, "; module hosttest_probe: left 1 window-message filter(s) registered");

  const Outcome missing = run({"--module", "nowhere.so", "-e", "1"});
  EXPECT_EQ(missing.status, 4);
  EXPECT_CONTAINS(missing.out, "; module nowhere: ");
}

TEST_F(DorvaneTest, ACommandLeftWaitingAtTheEndIsCancelledAndReported) {
  const Outcome r = run({"-e", "(command \"LINE\" \"0,0\")"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_CONTAINS(r.out, "; the command LINE was left waiting for input; it was cancelled.");
}

}  // namespace
