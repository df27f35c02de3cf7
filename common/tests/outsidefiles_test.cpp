// Files that come from outside, through the dorvane program with every
// module loaded: each reader of a file named by a path, or of a file of the
// install folder, takes only a regular file of a text's size. A FIFO (which
// would wait for a writer for ever), a device (/dev/zero would never end), a
// folder or a file beyond the limit ends the call at once as a file that
// cannot be opened does, with that function's own message.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "db/tests/dxfcheck.h"
#include "db/tests/dxftest.h"
#include "win/safefile.h"
#include "transcript.h"
#include "win/tests/tempdir.h"

namespace {

namespace fs = std::filesystem;
using ctest::trimmed;

// What stands where a file is looked for.
enum class Kind { fifo, device, folder, tooLarge };

const char* nameOf(Kind kind) {
  switch (kind) {
    case Kind::fifo: return "a FIFO";
    case Kind::device: return "a device";
    case Kind::folder: return "a folder";
    case Kind::tooLarge: return "a file beyond the limit";
  }
  return "";
}

void make(Kind kind, const fs::path& path) {
  switch (kind) {
    case Kind::fifo: ASSERT_EQ(0, ::mkfifo(path.c_str(), 0644)) << path; break;
    case Kind::device: fs::create_symlink("/dev/zero", path); break;
    case Kind::folder: fs::create_directory(path); break;
    case Kind::tooLarge:
      // Sparse: nothing of it is on the disk.
      std::ofstream(path).close();
      fs::resize_file(path, dv::kMaxTextFileBytes + 1);
      break;
  }
}

// A profile pair, a hole on layer O1001, and `show`, which prints a call's
// name and value between < and >.
const char* const kPrelude =
    "(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (8 . \"0\") (100 . \"AcDbPolyline\") (90 . 3) (70 . 0)"
    " (10 0.0 10.0) (10 0.0 0.0) (10 20.0 0.0)))\n"
    "(setq p (entlast))\n"
    "(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (8 . \"0\") (100 . \"AcDbPolyline\") (90 . 3) (70 . 0)"
    " (10 -2.0 10.0) (10 -2.0 -2.0) (10 20.0 -2.0)))\n"
    "(setq ss (ssadd p) ss (ssadd (entlast) ss))\n"
    "(entmake '((0 . \"LAYER\") (100 . \"AcDbSymbolTableRecord\") (100 . \"AcDbLayerTableRecord\") (2 . \"O1001\")"
    " (70 . 0) (62 . 7) (6 . \"CONTINUOUS\")))\n"
    "(entmake '((0 . \"CIRCLE\") (8 . \"O1001\") (10 10.0 20.0 0.0) (40 . 2.5)))\n"
    "(setq holes (ssadd (entlast)))\n"
    "(defun show (name value) (princ (strcat \"\\n<\" name \" \")) (princ value) (princ \">\"))\n";

TEST(OutsideFilesTest, EveryReaderTakesOnlyARegularFileOfATextsSize) {
  const dvtest::TempDir temp;
  const fs::path dir = temp.path();
  for (const Kind kind : {Kind::fifo, Kind::device, Kind::folder, Kind::tooLarge}) {
    SCOPED_TRACE(nameOf(kind));
    fs::remove_all(dir / "install");
    fs::remove_all(dir / "good");
    fs::remove_all(dir / "special");
    for (const char* out : {"out.nc", "joined.txt", "atol.lsp"}) fs::remove(dir / out);
    fs::create_directories(dir / "install");
    fs::create_directories(dir / "good");
    std::ofstream(dir / "good/unfold.tbl") << "--\n1 0.4\n";
    std::ofstream(dir / "good/output.sty") << "O1001 (DRILL)\n";

    // The install folder's files: the settings, the drilling style, the
    // search's folder list and the mark lists.
    for (const char* name : {"daz.cfg", "output.sty", "OPENDIR.XN", "Lintxt.txt", "out.txt"})
      make(kind, dir / "install" / name);
    if (::testing::Test::HasFatalFailure()) return;
    std::ofstream(dir / "install.lsp") << kPrelude
                                       << "(show \"settings\" (qev_dimbaspoint ss '(0 0) '(1 1)))\n"
                                          "(show \"style\" (qev_scm99 holes '(0 0) \"LR\" 0 \"out.nc\"))\n"
                                          "(show \"folders\" (qev_openfile \"nothing*.dxf\" \"A\" \"N\" \"N\"))\n"
                                          "(show \"marks\" (mark_list 0))\n"
                                          "(show \"points\" (sort_markdim))\n";
    const dvtest::CommandResult installRun =
        dvtest::runDorvane(dir.string(), "--dorvane install -f install.lsp -o install.dxf", 60);
    ASSERT_EQ(installRun.status, 0) << installRun.output;
    EXPECT_EQ(trimmed(installRun.output),
              "<settings nil>"
              "\n<style nil>"
              "\n[box] !!! File Not Found !!!  \n"
              "\n<folders N>"
              "\n<marks nil>"
              "\n[box] Open outfile failed\n"
              "\n<points >");
    EXPECT_FALSE(fs::exists(dir / "out.nc"));

    // Files named by the call.
    make(kind, dir / "special");
    if (::testing::Test::HasFatalFailure()) return;
    const std::string special = (dir / "special").string();
    std::ofstream(dir / "args.lsp")
        << kPrelude << "(setq s \"" << special << "\")\n"
        << "(show \"unfold table\" (qev_key_unfold p '(-1 -1) 2 s 1))\n"
           "(show \"bend table\" (qev_key_unbend ss nil \"R\" \"good/unfold.tbl\" s \"T\"))\n"
           "(show \"tool calls\" (qev_atool 3 s \"T\" \"\"))\n"
           "(show \"tool change\" (qev_chtool \"T1\" \"T2\" s))\n"
           "(show \"section change\" (qev_chtoolsfq \"T02\" \"T1\" \"T2\" s))\n"
           "(show \"join\" (qev_caddfile s \"joined.txt\"))\n"
           "(show \"header\" (qev_scm99 holes '(0 0) \"LR\" 0 \"out.nc\" s))\n"
           "(show \"lines\" (qev_dorvane_atol s \"atol.lsp\"))\n"
           "(show \"program\" (qev_wcnc s '(0.0 0.0 0.0) \"2\" 1.0 \"0\" \"0\" \"0\" \"7\" \"8\" \"1\" \"2\" \"3\" \"4\" "
           "\"5\" \"6\" \"9\" \"10\" \"11\" \"12\"))\n";
    const dvtest::CommandResult argsRun = dvtest::runDorvane(dir.string(), "--dorvane good -f args.lsp -o args.dxf", 60);
    ASSERT_EQ(argsRun.status, 0) << argsRun.output;
    // The back-plotter's reader shows the framework's box for the file.
    const std::string box = kind == Kind::tooLarge ? "\n[box] An unknown error occurred while accessing " + special + ".\n"
                                                   : "\n[box] Access to " + special + " was denied.\n";
    EXPECT_EQ(trimmed(argsRun.output), "[box] Can't find unfold input file\n"
                              "\n<unfold table nil>"
                              "\n[box] Can't find unfold input file\n"
                              "\n<bend table nil>"
                              "\n[box] File could not be opened\n"
                              "\n<tool calls nil>"
                              "\n<tool change N>"
                              "\n<section change N>"
                              "\n[box] Can't find  file: " +
                                  special +
                                  "\n"
                                  "\n<join nil>"
                                  "\n<header ((O1001 5. 1))>" +
                                  box + "\n<lines 0>" + box + "\n<program nil>");
    // The program was written without the header; the join holds nothing.
    std::ifstream program(dir / "out.nc");
    std::string first, second;
    std::getline(program, first);
    std::getline(program, second);
    EXPECT_EQ(second, "O1001 (DRILL)(5.)\r");
    EXPECT_EQ(fs::file_size(dir / "joined.txt"), 0u);
    EXPECT_FALSE(fs::exists(dir / "atol.lsp"));
    dvtest::checkDxf((dir / "args.dxf").string());
  }
}

// A NUL byte in a text file is damage: each reader of an NC program, a
// table or a setting refuses such a file whole, as one it cannot open,
// after a line naming the file and the line, and writes nothing from it.
// Lines made from C strings lost the rest of a line at the NUL instead
// (a program "G0", "T01 A<NUL>B" came back "G0", "T01T02 A"). The mark
// list, read and written as bytes, keeps the NUL.
TEST(OutsideFilesTest, AFileWithANulByteIsRefusedWholeAndNamed) {
  const dvtest::TempDir temp;
  const fs::path dir = temp.path();
  const std::string damaged = std::string("G0\r\nT01 A") + '\0' + "B\r\nT02\r\nG1\r\n";  // the NUL in line 2
  const auto write = [&](const fs::path& path) { std::ofstream(path, std::ios::binary) << damaged; };
  const auto refused = [](const std::string& file) {
    return "\n" + file + " holds a NUL byte in line 2: the file is not read.";
  };
  fs::create_directories(dir / "install");
  fs::create_directories(dir / "good");
  std::ofstream(dir / "good/unfold.tbl") << "--\n1 0.4\n";
  std::ofstream(dir / "good/output.sty") << "O1001 (DRILL)\n";

  // The install folder's settings, drilling style, point list and mark list.
  for (const char* name : {"daz.cfg", "output.sty", "out.txt", "Lintxt.txt"}) write(dir / "install" / name);
  std::ofstream(dir / "install.lsp") << kPrelude
                                     << "(show \"settings\" (qev_dimbaspoint ss '(0 0) '(1 1)))\n"
                                        "(show \"style\" (qev_scm99 holes '(0 0) \"LR\" 0 \"out.nc\"))\n"
                                        "(show \"points\" (sort_markdim))\n"
                                        "(show \"marks\" (mark_list 0))\n";
  const dvtest::CommandResult installRun =
      dvtest::runDorvane(dir.string(), "--dorvane install -f install.lsp -o install.dxf", 60);
  ASSERT_EQ(installRun.status, 0) << installRun.output;
  EXPECT_EQ(trimmed(installRun.output), trimmed(refused("install\\daz.cfg") + "\n<settings nil>" +
                                                refused("install\\output.sty") + "\n<style nil>" +
                                                refused("install\\out.txt") +
                                                "\n[box] Open outfile failed\n"
                                                "\n<points >"
                                                "\n<marks nil>"));
  EXPECT_FALSE(fs::exists(dir / "out.nc"));
  EXPECT_FALSE(fs::exists(dir / "install/in.txt"));
  EXPECT_NE(dvtest::slurp(dir / "install/Louttxt.txt").find(std::string("T01 A") + '\0' + "B"), std::string::npos);

  // Files named by the call, each its own copy.
  const char* const named[] = {"unfold.nc", "bend.nc", "atool.nc", "chtool.nc", "section.nc",
                               "join.nc",   "header.nc", "atol.nc", "wcnc.nc"};
  for (const char* name : named) write(dir / name);
  std::ofstream(dir / "args.lsp")
      << kPrelude
      << "(show \"unfold table\" (qev_key_unfold p '(-1 -1) 2 \"unfold.nc\" 1))\n"
         "(show \"bend table\" (qev_key_unbend ss nil \"R\" \"good/unfold.tbl\" \"bend.nc\" \"T\"))\n"
         "(show \"tool calls\" (qev_atool 1 \"atool.nc\" \"T\" \"\"))\n"
         "(show \"tool change\" (qev_chtool \"T01\" \"T09\" \"chtool.nc\"))\n"
         "(show \"section change\" (qev_chtoolsfq \"T02\" \"G1\" \"G2\" \"section.nc\"))\n"
         "(show \"join\" (qev_caddfile \"join.nc\" \"joined.txt\"))\n"
         "(show \"header\" (qev_scm99 holes '(0 0) \"LR\" 0 \"out.nc\" \"header.nc\"))\n"
         "(show \"lines\" (qev_dorvane_atol \"atol.nc\" \"atol.lsp\"))\n"
         "(show \"program\" (qev_wcnc \"wcnc.nc\" '(0.0 0.0 0.0) \"2\" 1.0 \"0\" \"0\" \"0\" \"7\" \"8\" \"1\" \"2\" "
         "\"3\" \"4\" \"5\" \"6\" \"9\" \"10\" \"11\" \"12\"))\n";
  const dvtest::CommandResult argsRun = dvtest::runDorvane(dir.string(), "--dorvane good -f args.lsp -o args.dxf", 60);
  ASSERT_EQ(argsRun.status, 0) << argsRun.output;
  EXPECT_EQ(trimmed(argsRun.output), trimmed(refused("unfold.nc") + "\n[box] Can't find unfold input file\n" +
                                             "\n<unfold table nil>" + refused("bend.nc") +
                                             "\n[box] Can't find unfold input file\n" + "\n<bend table nil>" +
                                             refused("atool.nc") + "\n[box] File could not be opened\n" +
                                             "\n<tool calls nil>" + refused("chtool.nc") + "\n<tool change N>" +
                                             refused("section.nc") + "\n<section change N>" + refused("join.nc") +
                                             "\n[box] Can't find  file: join.nc\n" + "\n<join nil>" +
                                             refused("header.nc") + "\n<header ((O1001 5. 1))>" +
                                             refused("atol.nc") + "\n<lines 0>" + refused("wcnc.nc") +
                                             "\n<program nil>"));
  // Nothing was rewritten, the join holds nothing, the program has no header.
  for (const char* name : named) EXPECT_EQ(dvtest::slurp(dir / name), damaged) << name;
  EXPECT_EQ(fs::file_size(dir / "joined.txt"), 0u);
  EXPECT_FALSE(fs::exists(dir / "atol.lsp"));
  EXPECT_EQ(dvtest::slurp(dir / "out.nc").find("T01"), std::string::npos);
  dvtest::checkDxf((dir / "args.dxf").string());
}

}  // namespace
