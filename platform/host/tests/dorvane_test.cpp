// The dorvane program as a user runs it: options, transcript on standard
// output, messages on standard error and the exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/acdb.h"
#include "db/dxffile.h"
#include "host/tests/probe.h"
#include "win/tests/smalldisk.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDorvane = fs::path(DORVANE_BINARY_DIR) / "bin" / "dorvane";
using hosttest::kProbe;

struct Outcome {
  int status = -1;
  int signal = 0;  // the signal that ended the program, if one did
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

  int stackKb = 0;

  // Runs dorvane in `dir` (or in the folder `in`) with the arguments,
  // standard input and extra environment ("NAME=value" words) given, under
  // a stack limit of stackKb (`ulimit -s`) where that is set.
  Outcome run(const std::vector<std::string>& args, const std::string& input = "",
          const std::vector<std::string>& env = {}, const fs::path& in = {}) const {
    std::ofstream(dir / "stdin.txt", std::ios::binary) << input;
    std::string cmd = "cd " + quoted((in.empty() ? dir : in).string()) + " && ";
    if (stackKb > 0) cmd += "ulimit -s " + std::to_string(stackKb) + " && ";
    // A run that hangs fails the test instead of holding up the suite.
    cmd += "timeout 120 env";
    for (const std::string& e : env) cmd += " " + quoted(e);
    cmd += " " + quoted(kDorvane.string());
    for (const std::string& a : args) cmd += " " + quoted(a);
    cmd += " <" + quoted((dir / "stdin.txt").string()) + " >" + quoted((dir / "stdout.txt").string()) + " 2>" +
           quoted((dir / "stderr.txt").string());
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

  // Starts dorvane in `dir`, waits until its standard output shows `ready`
  // (or `delay` passes when `ready` is empty), sends it `sig` `times` times
  // and waits for it to end. Standard input is a pipe that stays open.
  // Whether process `pid` has a handler of its own for `sig` (the SigCgt
  // mask of /proc/PID/status).
  static bool catches(pid_t pid, int sig) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1u;
    return false;
  }

  Outcome interrupt(const std::vector<std::string>& args, const std::string& ready, int sig, int times = 1,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(300)) const {
    fs::remove(dir / "stdout.txt");  // `ready` must come from this run
    int input[2];
    if (::pipe(input) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The program stands for a run in the foreground of a terminal: a test
      // run as a background job must not pass on its ignored SIGINT.
      ::signal(SIGINT, SIG_DFL);
      ::signal(SIGTERM, SIG_DFL);
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      ::dup2(input[0], 0);
      ::close(input[1]);
      const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<char*> argv{const_cast<char*>(kDorvane.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(kDorvane.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(input[0]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    if (ready.empty()) {
      // Nothing is printed to wait for: wait until the program has taken the
      // signal (its handler shows in /proc), however slow its start-up is,
      // then give it the delay to reach its wait.
      while (!catches(pid, sig) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::this_thread::sleep_for(delay);
    }
    while (!ready.empty() && slurp(dir / "stdout.txt").find(ready) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int k = 0; k < times; ++k) {
      ::kill(pid, sig);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    int raw = 0;
    while (::waitpid(pid, &raw, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &raw, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(input[1]);
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    r.out = slurp(dir / "stdout.txt");
    r.err = slurp(dir / "stderr.txt");
    return r;
  }

  // The temporary files a save left in `dir`.
  int tempFiles() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().ends_with(".dorvane-tmp")) ++n;
    return n;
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
  const Outcome empty = run({"-e", "1", "-o", ""});
  EXPECT_EQ(empty.status, 2);
  EXPECT_CONTAINS(empty.err, "the output file name (-o) is empty");

  // A script must be a file: a folder or a device is refused before
  // anything runs (/dev/zero would never end).
  fs::create_directory(dir / "scripts");
  for (const auto& [script, why] : {std::pair<std::string, std::string>{"scripts", "it is a folder, not a LISP file"},
                                    {"/dev/zero", "it is not a regular file"}}) {
    const Outcome r = run({"-e", "(princ \"never\")", "-f", script});
    EXPECT_EQ(r.status, 2) << script;
    EXPECT_CONTAINS(r.err, script + ": " + why);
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

  write("broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n0\nENDSEC\n0\nEOF\n");
  const Outcome broken = run({"broken.dxf", "-e", "1"});
  EXPECT_EQ(broken.status, 3);
  EXPECT_CONTAINS(broken.err, "broken.dxf: ");
  EXPECT_CONTAINS(broken.err, "line");

  const Outcome unwritable = run({"-e", "1", "-o", "no/such/folder/out.dxf"});
  EXPECT_EQ(unwritable.status, 3);
  EXPECT_CONTAINS(unwritable.err, "out.dxf");
  EXPECT_FALSE(fs::exists(dir / "no"));

  // A folder or a device is no drawing; neither is read.
  fs::create_directory(dir / "folder.dxf");
  for (const auto& [drawing, why] : {std::pair<std::string, std::string>{"folder.dxf", "it is a folder, not a drawing file"},
                                     {"/dev/zero", "it is not a regular file"}}) {
    const Outcome r = run({drawing, "-e", "(princ \"never\")"});
    EXPECT_EQ(r.status, 3) << drawing;
    EXPECT_CONTAINS(r.err, drawing + ": " + why);
    EXPECT_EQ(r.out.find("never"), std::string::npos);
  }
}

// Names in any language, whatever the locale: the drawing, the working
// folder, the output and the install folder (with the template drawing that
// find_layer inserts from it) in a folder named in Latin and in CJK
// letters. A name with a byte that is not UTF-8 is refused in each of those
// roles, with a message, before anything runs.
TEST_F(DorvaneTest, FileAndFolderNamesInAnyLanguage) {
  const fs::path examples = fs::path(DORVANE_SOURCE_DIR) / "examples";
  const auto overwrite = fs::copy_options::overwrite_existing;
  const std::string bad = "b\xff";
  fs::create_directory(dir / bad);
  fs::copy_file(examples / "dieplate.dxf", dir / bad / "plate.dxf");
  for (const std::string locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
    for (const std::string name : {"\xc3\xa9", "\xe6\xbc\xa2\xe5\xad\x97"}) {
      SCOPED_TRACE(locale + " " + name);
      const fs::path folder = dir / name;
      fs::create_directory(folder);
      fs::copy_file(examples / "dieplate.dxf", folder / "plate.dxf", overwrite);
      fs::copy_file(examples / "install" / "dorvane.dxf", folder / "dorvane.dxf", overwrite);
      const Outcome inside = run({"plate.dxf", "--dorvane", folder.string(), "-e", "(find_layer \"MARK\")", "-e",
                                  "(getvar \"DWGPREFIX\")", "-o", "out.dxf"},
                                 "", {locale}, folder);
      EXPECT_EQ(inside.status, 0) << inside.out << inside.err;
      EXPECT_CONTAINS(inside.out, "\n\"" + folder.string() + "/\"\n");
      EXPECT_CONTAINS(slurp(folder / "out.dxf"), "\n  2\nMARK\n") << "the template's layer, saved";

      const Outcome outside = run({(folder / "plate.dxf").string(), "-e", "(getvar \"DWGNAME\")", "-o",
                                   (folder / "again.dxf").string()},
                                  "", {locale});
      EXPECT_EQ(outside.status, 0) << outside.err;
      EXPECT_EQ(outside.out, "\"plate.dxf\"\n");
      EXPECT_TRUE(fs::exists(folder / "again.dxf"));
      // A new drawing's folder is the working folder; TMPDIR names the
      // folder of temporary files.
      EXPECT_EQ(run({"-e", "(list (getvar \"DWGPREFIX\") (getvar \"TEMPPREFIX\"))"}, "",
                    {locale, "TMPDIR=" + folder.string()}, folder)
                    .out,
                "(\"" + folder.string() + "/\" \"" + folder.string() + "/\")\n");
    }
    struct Role {
      std::vector<std::string> args;
      std::vector<std::string> env;
      fs::path in;
      std::string what;
    };
    const std::vector<Role> roles = {
        {{bad + "/plate.dxf", "-e", "(princ \"never\")"}, {locale}, {}, "the drawing"},
        {{"-e", "(princ \"never\")", "-o", bad + "/out.dxf"}, {locale}, {}, "the output file (-o)"},
        {{"--dorvane", bad, "-e", "(princ \"never\")"}, {locale}, {}, "the install folder (--dorvane)"},
        {{"-e", "(princ \"never\")"}, {locale, "DORVANE=" + (dir / bad).string()}, {}, "the install folder (DORVANE)"},
        {{"-e", "(princ \"never\")"}, {locale}, dir / bad, "the working folder"}};
    for (const Role& role : roles) {
      SCOPED_TRACE(locale + " " + role.what);
      const Outcome r = run(role.args, "", role.env, role.in);
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_CONTAINS(r.err, "dorvane: " + role.what + " ");
      EXPECT_CONTAINS(r.err, "b\\xFF");
      EXPECT_CONTAINS(r.err, ": its name is not valid UTF-8");
      EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(dir / bad / "out.dxf"));
  }
}

TEST_F(DorvaneTest, TheSaveReplacesOnlyARegularFileAndKeepsWhatItWas) {
  write("old.dxf", "old");
  ::chmod((dir / "old.dxf").c_str(), 0600);
  fs::create_symlink("old.dxf", dir / "link.dxf");
  const Outcome viaLink = run({"-e", "1", "-o", "link.dxf"});
  ASSERT_EQ(viaLink.status, 0) << viaLink.err;
  EXPECT_TRUE(fs::is_symlink(dir / "link.dxf")) << "the link stays a link";
  EXPECT_CONTAINS(slurp(dir / "old.dxf"), "EOF");
  struct stat st {};
  ::stat((dir / "old.dxf").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "the saved drawing keeps the mode of the one it replaced";

  // Refused: each stays what it was, and nothing is left beside it.
  ASSERT_EQ(::mkfifo((dir / "fifo.dxf").c_str(), 0644), 0);
  write("shared.dxf", "old");
  fs::create_hard_link(dir / "shared.dxf", dir / "other-name.dxf");
  std::vector<std::pair<std::string, std::string>> refused = {
      {"fifo.dxf", "it is a FIFO (named pipe), not a regular file"},
      {"shared.dxf", "it has 2 names (hard links)"}};
  // A device node of the test's own (a null device) where the process may
  // make one: the machine's devices are never at stake.
  if (::mknod((dir / "null.dxf").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    refused.push_back({"null.dxf", "it is a device, not a regular file"});
  for (const auto& [target, why] : refused) {
    struct stat before {};
    ::lstat((dir / target).c_str(), &before);
    const Outcome r = run({"-e", "1", "-o", target});
    EXPECT_EQ(r.status, 3) << target;
    EXPECT_CONTAINS(r.err, "cannot write " + target + ": " + why);
    struct stat after {};
    ::lstat((dir / target).c_str(), &after);
    EXPECT_EQ(before.st_mode, after.st_mode) << target;
    EXPECT_EQ(before.st_ino, after.st_ino) << target;
  }
  EXPECT_EQ(slurp(dir / "other-name.dxf"), "old");
  EXPECT_EQ(tempFiles(), 0);
}

TEST_F(DorvaneTest, ASaveThatFailsHalfwayLeavesTheOldDrawing) {
  const fs::path small = dir / "small";
  dvtest::SmallDisk disk(small, 64 * 1024);
  ASSERT_TRUE(disk.ready());
  std::ofstream(small / "plate.dxf") << "old";
  // About 300 KB of lines, far more than the disk holds.
  const Outcome r = run({"-e", "(repeat 3000 (command \"LINE\" \"0,0\" \"10,10\" \"\"))", "-o", "small/plate.dxf"});
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_CONTAINS(r.err, "cannot write small/plate.dxf: ");
  EXPECT_EQ(slurp(small / "plate.dxf"), "old");
  for (const auto& e : fs::directory_iterator(small)) EXPECT_EQ(e.path().filename(), "plate.dxf");
}

// A read-only drawing is not replaced (exit 3, the drawing as it was); the
// temporary file of a save that was killed (its process gone) is removed
// by the next save into its folder.
TEST_F(DorvaneTest, TheSaveRefusesAReadOnlyDrawingAndClearsAKilledSavesFile) {
  write("plate.dxf", "old");
  ::chmod((dir / "plate.dxf").c_str(), 0444);
  const Outcome readOnly = run({"-e", "1", "-o", "plate.dxf"});
  EXPECT_EQ(readOnly.status, 3) << readOnly.out;
  EXPECT_CONTAINS(readOnly.err, "cannot write plate.dxf: it is read-only");
  EXPECT_EQ(slurp(dir / "plate.dxf"), "old");

  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string left = ".plate.dxf." + std::to_string(gone) + "-1.dorvane-tmp";
  write(left, "half a drawing");
  ::chmod((dir / "plate.dxf").c_str(), 0644);
  const Outcome save = run({"-e", "1", "-o", "plate.dxf"});
  EXPECT_EQ(save.status, 0) << save.err;
  EXPECT_CONTAINS(slurp(dir / "plate.dxf"), "EOF");
  EXPECT_FALSE(fs::exists(dir / left));
  EXPECT_EQ(tempFiles(), 0);
}

TEST_F(DorvaneTest, CtrlCAndSigtermCancelTheRunAsEscDoes) {
  // A runaway script: cancelled, nothing saved, the old drawing kept.
  for (const int sig : {SIGINT, SIGTERM}) {
    write("out.dxf", "old");
    const Outcome r = interrupt({"-e", "(princ \"spinning\")", "-e", "(while 0)", "-e", "(princ \"never\")", "-o", "out.dxf"},
                                "spinning", sig);
    EXPECT_EQ(r.status, 1) << sig << r.out << r.err;
    EXPECT_CONTAINS(r.out, "; error: Function cancelled");
    EXPECT_EQ(r.out.find("never"), std::string::npos);
    EXPECT_CONTAINS(r.err, "not saved");
    EXPECT_EQ(slurp(dir / "out.dxf"), "old");
    EXPECT_EQ(tempFiles(), 0);
  }

  // A module's loop that polls acedUsrBrk sees the break, though it locked
  // Esc with a window-message filter.
  const Outcome module = interrupt({"--module", kProbe.string(), "-e", "(probe_spin)"}, "[probe] spinning", SIGINT);
  EXPECT_EQ(module.status, 1) << module.out << module.err;
  EXPECT_CONTAINS(module.out, "[probe] broken");
  EXPECT_CONTAINS(module.out, "; error: Function cancelled");

  // Waiting for a script on standard input.
  const Outcome waiting = interrupt({}, "", SIGINT);
  EXPECT_EQ(waiting.status, 1);
  EXPECT_CONTAINS(waiting.out, "; error: Function cancelled");

  // Work that never looks at the break: a second signal ends the program.
  const Outcome hung = interrupt({"--module", kProbe.string(), "-e", "(probe_hang)"}, "[probe] hanging", SIGINT, 2);
  EXPECT_EQ(hung.signal, SIGINT);
}

// Every entity of the drawing as its list, without the parts that name
// objects of this session (-1 and 330).
const char* const kListing =
    "(progn (setq e (entnext) r nil)"
    " (while e (foreach i (entget e) (if (not (member (car i) '(-1 330))) (setq r (cons i r))))"
    " (setq e (entnext e)))"
    " (reverse r))";

// A 26 KB drawing of 25 block levels, each inserting the next twice beside
// it: 2^25 unit squares two units apart. A pick used to explode them all.
TEST_F(DorvaneTest, APickOnBlocksNestedToMultiplyAnswersAtOnce) {
  {
    AcDbDatabase db;
    auto appendTo = [](AcDbObjectId block, AcDbEntity* ent) {
      AcDbBlockTableRecord* rec = nullptr;
      ASSERT_EQ(acdbOpenObject(rec, block, AcDb::kForWrite), Acad::eOk);
      ASSERT_EQ(rec->appendAcDbEntity(ent), Acad::eOk);
      ent->close();
      rec->close();
    };
    AcDbObjectId inner;
    for (int level = 0; level <= 25; ++level) {
      auto* rec = new AcDbBlockTableRecord();
      rec->setName((L"L" + std::to_wstring(level)).c_str());
      AcDbBlockTable* table = nullptr;
      ASSERT_EQ(db.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
      AcDbObjectId block;
      ASSERT_EQ(table->add(block, rec), Acad::eOk);
      rec->close();
      table->close();
      if (level == 0) {
        auto* square = new AcDbPolyline();
        for (unsigned i = 0; i < 4; ++i) square->addVertexAt(i, AcGePoint2d(i == 1 || i == 2, i >= 2));
        square->setClosed(true);
        appendTo(block, square);
      } else {
        const double step = std::ldexp(1.0, (level + 1) / 2);
        appendTo(block, new AcDbBlockReference(AcGePoint3d(0, 0, 0), inner));
        appendTo(block, new AcDbBlockReference(level % 2 ? AcGePoint3d(step, 0, 0) : AcGePoint3d(0, step, 0), inner));
      }
      inner = block;
    }
    appendTo(db.modelSpaceId(), new AcDbBlockReference(AcGePoint3d(0, 0, 0), inner));
    ASSERT_EQ(dv::writeDxfFile(&db, dir / "bomb.dxf"), Acad::eOk);
  }
  const auto start = std::chrono::steady_clock::now();
  const Outcome r = run({"bomb.dxf", "-e", "(sslength (ssget '(5 5)))", "-e", "(ssget '(5.5 4.5))", "-e",
                         "(sslength (ssget \"C\" '(4.5 4.5) '(5.5 5.5)))"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "1\nnil\n1\n");
  EXPECT_LT(seconds, 10.0) << "a whole run: start, open, three picks";
}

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

// Under a stack limit of 1 MB (`ulimit -s 1024`) the program evaluates,
// and runaway recursion ends in the interpreter's error.
TEST_F(DorvaneTest, ASmallStackLimitStillEvaluates) {
  rlimit saved {};
  ASSERT_EQ(0, ::getrlimit(RLIMIT_STACK, &saved));
  rlimit small = saved;
  small.rlim_cur = 1 << 20;
  ASSERT_EQ(0, ::setrlimit(RLIMIT_STACK, &small));
  const Outcome r = run({"-e", "(+ 1 2)", "-e", "(defun loop (n) (+ 1 (loop n)))", "-e", "(loop 1)"});
  ::setrlimit(RLIMIT_STACK, &saved);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_CONTAINS(r.out, "3\nLOOP\n; error: internal stack limit reached");
}

// Under a stack limit of 64 KB every routine that recurses on nested data,
// and the evaluator, ends in its error and the program ends normally: the
// room kept for throwing the error does not shrink with the stack. Deep
// data is made with a loop, so that reading the script takes no depth.
TEST_F(DorvaneTest, ASixtyFourKilobyteStackReportsDeepNesting) {
  write("deep.lsp", "(setq x '" + std::string(200, '(') + std::string(200, ')') + ")\n");
  const std::string data =
      "(setq d nil e nil s \"\") (repeat 2000 (setq d (list d) e (list e) s (strcat \"(\" s \")\")))";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* error;  // null: no error, the nesting printed as (...)
  };
  const Case cases[] = {
      {"a script", {"-f", "deep.lsp"}, "list nested too deeply on input"},
      {"read", {"-e", data, "-e", "(read s)"}, "list nested too deeply on input"},
      {"recursion", {"-e", "(defun loop (n) (+ 1 (loop n)))", "-e", "(loop 1)"}, "internal stack limit reached"},
      {"reading in the deepest call", {"-e", data, "-e", "(defun deeper () (read s) (deeper))", "-e", "(deeper)"}, ""},
      {"equal", {"-e", data, "-e", "(equal d e)"}, "list nested too deeply"},
      {"to result buffers", {"-e", data, "-e", "(setvar \"USERS1\" d)"}, "list nested too deeply"},
      {"from result buffers", {"--module", kProbe.string(), "-e", "(probe_nest 2000)"}, "list nested too deeply"},
      {"printing", {"-e", data, "-e", "(princ d)"}, nullptr},
  };
  stackKb = 64;
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    if (!c.error) {
      EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
      EXPECT_CONTAINS(r.out, "(((...)))");
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err.substr(0, 2000);
    EXPECT_CONTAINS(r.out, "; error: " + std::string(c.error)) << c.what;
  }
}

TEST_F(DorvaneTest, ACommandLeftWaitingAtTheEndIsCancelledAndReported) {
  const Outcome r = run({"-e", "(command \"LINE\" \"0,0\")"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_CONTAINS(r.out, "; the command LINE was left waiting for input; it was cancelled.");
}

}  // namespace
