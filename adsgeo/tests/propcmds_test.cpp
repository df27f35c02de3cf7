// The property, xdata, dimension-style and file functions through the host:
// qev_delxdata, qev_partlts, qev_ipolyline, qev_dimension and
// qev_dorvane_atol on drawings the tests make.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "db/tests/dxfcheck.h"
#include "host/tests/testkit/modulehost.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class PropCmds : public dvtest::ModuleHostTest {
 protected:
  PropCmds() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    dir_ = fs::path(::testing::TempDir()) / ("adsgeo_prop_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    dv::transcriptClear();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    ModuleHostTest::TearDown();
  }
  static std::wstring lastBox() { return dv::messageBoxes().empty() ? L"" : dv::messageBoxes().back().text; }
  std::wstring lispPath(const char* name) const { return wide((dir_ / name).string()); }
  static std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

  fs::path dir_;
};

// A set of a line with the xdata of two applications and a circle with a
// third; the names of the applications each member still carries.
TEST_F(PropCmds, DelXDataRemovesTheApplicationsThePatternMatches) {
  eval(L"(foreach a '(\"DORVANE_A\" \"DORVANE_B\" \"OTHER\") (regapp a))");
  eval(L"(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 5.0 0.0 0.0)"
       L" (-3 (\"DORVANE_A\" (1000 . \"a\")) (\"OTHER\" (1070 . 3)))))");
  eval(L"(setq ln (entlast))");
  eval(L"(entmake '((0 . \"CIRCLE\") (10 0.0 0.0 0.0) (40 . 2.0) (-3 (\"DORVANE_B\" (1040 . 1.5)))))");
  eval(L"(setq ci (entlast) ss (ssadd ln (ssadd ci)))");
  const wchar_t* apps = L"(mapcar '(lambda (e) (mapcar 'car (cdr (assoc -3 (entget e '(\"*\")))))) (list ln ci))";
  ASSERT_EQ(eval(apps), L"((\"DORVANE_A\" \"OTHER\") (\"DORVANE_B\"))");

  // Patterns that match nothing, one of them several hundred characters.
  const std::wstring before = drawingText();
  const std::wstring longPattern = L"*" + std::wstring(400, L'?') + L"*";
  for (const std::wstring& pattern : {std::wstring(L"NOMATCH"), std::wstring(L"dorvane_*"), longPattern}) {
    EXPECT_EQ(eval(L"(qev_delxdata ss \"" + pattern + L"\")"), L"nil");
    EXPECT_EQ(drawingText(), before) << dv::toUtf8(pattern.substr(0, 20));
  }

  EXPECT_EQ(eval(L"(qev_delxdata ss \"DORVANE_*\")"), L"nil");
  EXPECT_EQ(eval(apps), L"((\"OTHER\") nil)");
  EXPECT_EQ(eval(L"(qev_delxdata ss \"*\")"), L"nil");
  EXPECT_EQ(eval(apps), L"(nil nil)");

  // Arguments checked by their types alone: no box, nothing changed.
  eval(L"(entmod (append (entget ln) '((-3 (\"OTHER\" (1070 . 4))))))");
  const std::wstring kept = drawingText();
  for (const wchar_t* call : {L"(qev_delxdata ss)", L"(qev_delxdata ss 1)", L"(qev_delxdata ln \"*\")"}) {
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
  }
  EXPECT_EQ(drawingText(), kept);
  EXPECT_TRUE(dv::messageBoxes().empty());
}

TEST_F(PropCmds, PartLtsScalesEveryMemberAndChecksItsArguments) {
  eval(L"(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 5.0 0.0 0.0)))");
  eval(L"(setq ss (ssadd (entlast)))");
  eval(L"(entmake '((0 . \"CIRCLE\") (10 0.0 0.0 0.0) (40 . 2.0) (48 . 3.0)))");
  eval(L"(ssadd (entlast) ss)");
  eval(L"(entmake '((0 . \"TEXT\") (10 0.0 0.0 0.0) (40 . 2.0) (1 . \"AB\")))");
  eval(L"(ssadd (entlast) ss)");
  EXPECT_EQ(eval(L"(qev_partlts ss 0.5)"), L"nil");
  EXPECT_EQ(eval(L"(mapcar '(lambda (i) (cdr (assoc 48 (entget (ssname ss i))))) '(0 1 2))"), L"(0.5 0.5 0.5)");

  const std::wstring before = drawingText();
  EXPECT_EQ(eval(L"(qev_partlts ss)"), L"nil");
  EXPECT_EQ(lastBox(), L"只传入了1个参数,参数个数不够");
  EXPECT_EQ(eval(L"(qev_partlts ss \"2\")"), L"nil");
  EXPECT_EQ(lastBox(), L"第2个参数类型不对!");
  EXPECT_EQ(eval(L"(qev_partlts 2.0 2.0)"), L"nil");
  EXPECT_EQ(lastBox(), L"第1个参数类型不对!");
  EXPECT_EQ(drawingText(), before);
}

// Makes an old-style POLYLINE of the header's items and the vertices given
// as LISP lists.
std::wstring oldPolyline(const std::wstring& header, const std::wstring& vertices) {
  return L"(progn (entmake '((0 . \"POLYLINE\") (66 . 1) (10 0.0 0.0 0.0) " + header +
         L")) (foreach v '(" + vertices +
         L") (entmake (append '((0 . \"VERTEX\")) v))) (entmake '((0 . \"SEQEND\"))) (entlast))";
}

TEST_F(PropCmds, IPolylineConvertsFlatPolylinesAndKeepsTheRest) {
  eval(L"(entmake '((0 . \"LAYER\") (2 . \"PARTS\") (70 . 0) (62 . 7)))");
  const std::wstring flat = oldPolyline(
      L"(8 . \"PARTS\") (62 . 3) (70 . 129)",
      L"((10 0.0 0.0 0.0) (42 . 0.5) (40 . 0.2) (41 . 0.4)) ((10 10.0 0.0 0.0)) ((10 10.0 5.0 0.0) (42 . -1.0))");
  eval(L"(setq old " + flat + L")");
  eval(L"(setq ss (ssadd old))");
  eval(L"(setq mesh " + oldPolyline(L"(70 . 16) (71 . 2) (72 . 2)",
                                     L"((10 0.0 0.0 0.0) (70 . 64)) ((10 1.0 0.0 0.0) (70 . 64)) "
                                     L"((10 0.0 1.0 0.0) (70 . 64)) ((10 1.0 1.0 0.0) (70 . 64))") +
       L")");
  eval(L"(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (100 . \"AcDbPolyline\") (90 . 2) (70 . 0)"
       L" (10 0.0 0.0) (10 3.0 3.0)))");
  eval(L"(setq lw (entlast))");
  eval(L"(foreach e (list mesh lw) (ssadd e ss))");
  const std::wstring lwBefore = eval(L"(entget lw)");
  const std::wstring meshBefore = eval(L"(entget mesh)");

  EXPECT_EQ(eval(L"(qev_ipolyline ss)"), L"nil");
  EXPECT_EQ(eval(L"(entget old)"), L"nil");  // erased, vertices and all
  EXPECT_EQ(eval(L"(entget lw)"), lwBefore);
  EXPECT_EQ(eval(L"(entget mesh)"), meshBefore);  // a mesh is no outline

  eval(L"(setq new (entget (entlast)))");
  eval(L"(defun groups (code lst / out) (foreach g lst (if (= (car g) code) (setq out (cons (cdr g) out)))) (reverse out))");
  EXPECT_EQ(eval(L"(cdr (assoc 0 new))"), L"\"LWPOLYLINE\"");
  EXPECT_EQ(eval(L"(list (cdr (assoc 8 new)) (cdr (assoc 62 new)) (cdr (assoc 70 new)) (cdr (assoc 90 new)))"),
            L"(\"PARTS\" 3 1 3)");
  EXPECT_EQ(eval(L"(groups 10 new)"),
            L"((0.0 0.0) (10.0 0.0) (10.0 5.0))");
  EXPECT_EQ(eval(L"(groups 42 new)"), L"(0.5 0.0 -1.0)");
  EXPECT_EQ(eval(L"(list (groups 40 new) (groups 41 new))"), L"((0.2 0.0 0.0) (0.4 0.0 0.0))");

  EXPECT_EQ(eval(L"(qev_ipolyline)"), L"nil");
  EXPECT_EQ(lastBox(), L"只传入了0个参数,参数个数不够");
}

// A drawing with one aligned DIMENSION of the style "MYSTYLE" carrying the
// given xdata (DXF lines). A dimension other than ordinate is a kept record
// that entmod does not change, so its xdata comes with the file.
std::string dimensionDrawing(const std::string& xdata) {
  return "0\nSECTION\n2\nENTITIES\n"
         "0\nDIMENSION\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbDimension\n2\n*D1\n"
         "10\n10.0\n20\n0.0\n30\n0.0\n11\n5.0\n21\n5.0\n31\n0.0\n70\n1\n3\nMYSTYLE\n"
         "100\nAcDbAlignedDimension\n13\n0.0\n23\n0.0\n33\n0.0\n14\n10.0\n24\n0.0\n34\n0.0\n" +
         xdata + "0\nENDSEC\n0\nEOF\n";
}

// The overrides DIMTXT 5.0 and DIMTAD 1 under the tag, with a handle and a
// string value and a code without a variable between them.
std::string overrides(const char* tag) {
  return std::string("1001\nACAD\n1000\n") + tag +
         "\n1002\n{\n1070\n140\n1040\n5.0\n1070\n340\n1005\n1F\n1070\n3\n1000\nmm\n"
         "1070\n77\n1070\n1\n1002\n}\n";
}

class DimensionStyle : public PropCmds {
 protected:
  // Opens the drawing, adds the style (DIMSCALE 2.5, DIMTXT 3.5) and resets
  // the variables the tests read.
  // (Named so that no drawing search of a parallel test lists it.)
  void open(const std::string& xdata) {
    writeBytes(dir_ / "dimension.drawing", dimensionDrawing(xdata));
    std::wstring error;
    AcApDocument* opened = host->openDrawing(dir_ / "dimension.drawing", error);
    ASSERT_NE(opened, nullptr) << dv::toUtf8(error);
    host->activate(opened);
    ASSERT_NE(eval(L"(entmake '((0 . \"DIMSTYLE\") (100 . \"AcDbSymbolTableRecord\") (100 . \"AcDbDimStyleTableRecord\")"
                   L" (2 . \"MYSTYLE\") (70 . 0) (40 . 2.5) (140 . 3.5)))"),
              L"nil");
    eval(L"(setq dim (entnext))");
    ASSERT_EQ(eval(L"(cdr (assoc 0 (entget dim)))"), L"\"DIMENSION\"");
    eval(L"(setvar \"DIMTXT\" 1.0) (setvar \"DIMTAD\" 0) (setvar \"DIMSCALE\" 1.0) (setvar \"DIMASZ\" 1.0)");
  }
  static std::wstring vars() {
    return eval(L"(mapcar 'getvar '(\"DIMSTYLE\" \"DIMSCALE\" \"DIMTXT\" \"DIMTAD\" \"DIMASZ\"))");
  }
  static std::wstring styleAsz() { return eval(L"(cdr (assoc 41 (tblsearch \"DIMSTYLE\" \"MYSTYLE\")))"); }
};

TEST_F(DimensionStyle, TheStyleThenTheDimensionsOwnOverrides) {
  // Another application's pairs after the closing brace set nothing.
  open(overrides("DSTYLE") + "1001\nOTHERAPP\n1070\n41\n1040\n9.0\n1070\n77\n1070\n4\n");
  EXPECT_EQ(eval(L"(qev_dimension dim)"), L"nil");
  EXPECT_EQ(vars(), L"(\"MYSTYLE\" 2.5 5.0 1 " + styleAsz() + L")");
}

TEST_F(DimensionStyle, OverridesNeedTheExactTag) {
  open(overrides("dstyle"));
  EXPECT_EQ(eval(L"(qev_dimension dim)"), L"nil");
  EXPECT_EQ(vars(), L"(\"MYSTYLE\" 2.5 3.5 0 " + styleAsz() + L")");  // the style only
}

TEST_F(DimensionStyle, OtherEntitiesAndBadArgumentsChangeNothing) {
  open("");
  const std::wstring before = vars();
  eval(L"(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 5.0 0.0 0.0)))");
  EXPECT_EQ(eval(L"(qev_dimension (entlast))"), L"nil");
  EXPECT_EQ(vars(), before);
  EXPECT_EQ(eval(L"(qev_dimension \"dim\")"), L"nil");
  EXPECT_EQ(lastBox(), L"第1个参数类型不对!");
  EXPECT_EQ(vars(), before);
  // Without overrides the style alone is made current.
  EXPECT_EQ(eval(L"(qev_dimension dim)"), L"nil");
  EXPECT_EQ(vars(), L"(\"MYSTYLE\" 2.5 3.5 0 " + styleAsz() + L")");
}

TEST_F(PropCmds, DorvaneAtolWrapsTheLinesInASetq) {
  struct Case {
    const char* in;
    const char* out;
    const wchar_t* lines;
  };
  const Case cases[] = {
      {"A 1\nB 2\n", "(setq \r\nA 1\r\nB 2\r\n)\r\n", L"2"},
      {"A 1\r\nB 2", "(setq \r\nA 1\r\nB 2)\r\n", L"2"},
  };
  for (const Case& c : cases) {
    writeBytes(dir_ / "in.txt", c.in);
    EXPECT_EQ(eval(L"(qev_dorvane_atol \"" + lispPath("in.txt") + L"\" \"" + lispPath("out.lsp") + L"\")"), c.lines);
    EXPECT_EQ(readBytes(dir_ / "out.lsp"), c.out);
  }
  EXPECT_EQ(eval(wide(readBytes(dir_ / "out.lsp")) + L" (list A B)"), L"(1 2)");

  // An input that cannot be read: the output stays as it was; 0.
  const std::string kept = readBytes(dir_ / "out.lsp");
  EXPECT_EQ(eval(L"(qev_dorvane_atol \"" + lispPath("missing.txt") + L"\" \"" + lispPath("out.lsp") + L"\")"), L"0");
  EXPECT_EQ(lastBox(), lispPath("missing.txt") + L" was not found.");
  EXPECT_EQ(readBytes(dir_ / "out.lsp"), kept);
  EXPECT_EQ(eval(L"(qev_dorvane_atol \"" + lispPath(".") + L"\" \"" + lispPath("out.lsp") + L"\")"), L"0");
  EXPECT_EQ(readBytes(dir_ / "out.lsp"), kept);

  // An output that cannot be written: the framework's file-error box, 0,
  // and nothing written.
  const struct {
    const char* name;
    const wchar_t* box;
  } unwritable[] = {{"missing/out.lsp", L" contains an invalid path."}, {".", L" was denied."}};
  for (const auto& u : unwritable) {
    EXPECT_EQ(eval(L"(qev_dorvane_atol \"" + lispPath("in.txt") + L"\" \"" + lispPath(u.name) + L"\")"), L"0");
    EXPECT_NE(lastBox().find(lispPath(u.name)), std::wstring::npos) << lastBox();
    EXPECT_NE(lastBox().find(u.box), std::wstring::npos) << lastBox();
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_TRUE(fs::is_directory(dir_));

  // Argument checks.
  EXPECT_EQ(eval(L"(qev_dorvane_atol \"" + lispPath("in.txt") + L"\")"), L"nil");
  EXPECT_EQ(lastBox(), L"只传入了1个参数,参数个数不够");
  EXPECT_EQ(eval(L"(qev_dorvane_atol 1 \"x\")"), L"nil");
  EXPECT_EQ(lastBox(), L"第1个参数类型不对!");
}

// Hostile text: the written file, loaded by the dorvane program, only sets
// values and runs nothing.
TEST_F(PropCmds, DorvaneAtolOutputLoadedByTheProgramRunsNothing) {
  writeBytes(dir_ / "hostile.txt",
             "C (entdel (entlast))\n(command \"LINE\" \"0,0\" \"5,5\" \"\")\nD \") (entdel (entlast)) (setq Z \"\n"
             "E 7 ; (princ \"x\")\n\"quoted\" (princ \"x\")");
  ASSERT_EQ(eval(L"(qev_dorvane_atol \"" + lispPath("hostile.txt") + L"\" \"" + lispPath("out.lsp") + L"\")"), L"5");
  writeBytes(dir_ / "base.lsp", "(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 9.0 0.0 0.0)))\n");
  const dvtest::CommandResult run =
      dvtest::runDorvane(dir_.string(), "-f base.lsp -f out.lsp -e '(list C D E Z (cdr (assoc 11 (entget (entlast)))))'");
  const std::string& out = run.output;
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find(R"X(("(entdel (entlast))" "\") (entdel (entlast)) (setq Z \"" "7 ; (princ \"x\")" nil (9.0 0.0 0.0)))X"),
            std::string::npos)
      << out;
}

}  // namespace
