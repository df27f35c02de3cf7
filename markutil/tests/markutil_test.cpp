// Markutil as the suite's LISP layer meets it: the module loaded by the host
// into a drawing, its nine functions called from LISP on files in an
// install folder named by DORVANE.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/tests/testkit/modulehost.h"
#include "lisp/extcall.h"
#include "../tools.h"
#include "win/tests/smalldisk.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTemplate = fs::path(DORVANE_SOURCE_DIR) / "examples" / "install" / "dorvane.dxf";

// A LISP string literal of the text.
std::wstring lispString(const std::wstring& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

// Markutil loaded into a new drawing by the shared test kit, whose install
// folder DORVANE names; the host's letter variable unset.
class MarkutilTest : public dvtest::ModuleHostTest {
 protected:
  MarkutilTest() : ModuleHostTest("markutil.so") {}
  void beforeModuleLoads() override { SetEnvironmentVariableW(kHostLetterVariable, nullptr); }
  void SetUp() override {
    ModuleHostTest::SetUp();
    dv::transcriptClear();
  }
  void TearDown() override {
    ModuleHostTest::TearDown();
    SetEnvironmentVariableW(kHostLetterVariable, nullptr);
  }

  static void setDorvane(const std::wstring& value) { SetEnvironmentVariableW(L"DORVANE", value.c_str()); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(install / name, std::ios::binary) << bytes;
  }
  // The bytes of a file of the install folder.
  std::string read(const std::string& name) const {
    std::ifstream in(install / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& name) const { return fs::exists(install / name); }

  bool hasLayer(const wchar_t* name) const {
    return !dv::findSymbol(acdbCurDwg(), AcDb::kLayerTable, name).isNull();
  }
  static std::size_t insertCount() {
    std::size_t n = 0;
    for (const dv::CommandRecord& r : dv::commandLog()) n += r.name == L"INSERT" ? 1 : 0;
    return n;
  }
};

TEST_F(MarkutilTest, NineFunctionsAreDefinedInTableOrderAndUnloadCleanly) {
  const wchar_t* names[] = {L"mark_list",   L"dorvanetype", L"dorvanetype2", L"remove_zero", L"sorting_word",
                            L"find_layer", L"sort_markdim", L"del_file",    L"copy_file"};
  for (int code = 0; code < 9; ++code) {
    const dv::LispFunctionDef* def = dv::findLispFunction(names[code]);
    ASSERT_NE(def, nullptr) << dv::toUtf8(names[code]);
    EXPECT_EQ(def->code, code) << dv::toUtf8(names[code]);
  }
  EXPECT_EQ(dv::lispFunctions().size(), 9u);
  EXPECT_TRUE(host->unloadModule(L"markutil"));
  EXPECT_TRUE(dv::lispFunctions().empty());
  EXPECT_TRUE(host->faults().empty());
}

TEST_F(MarkutilTest, BadArgumentsGiveTheEmptyResultAndTheirMessage) {
  struct Case {
    const wchar_t* call;
    const wchar_t* value;
    const wchar_t* message;  // null: nothing on the command line
  };
  const Case cases[] = {
      {L"(mark_list)", L"nil", nullptr},
      {L"(mark_list \"1\")", L"nil", L"Argument should be an int"},
      {L"(mark_list 1.0)", L"nil", L"Argument should be an int"},
      {L"(mark_list 70000)", L"nil", L"Argument should be an int"},  // a long, not a short
      {L"(remove_zero)", L"\"\"", nullptr},
      {L"(remove_zero 2.5)", L"\"\"", L"Argument should be an string"},
      {L"(sorting_word)", L"\"\"", nullptr},
      {L"(sorting_word 1)", L"\"\"", L"Argument should be an string"},
      {L"(find_layer)", L"nil", nullptr},
      {L"(find_layer 7)", L"nil", L"Argument should be an string"},
      {L"(dorvanetype)", L"nil", nullptr},
      {L"(dorvanetype \"a\" \"b\")", L"nil", nullptr},
      {L"(dorvanetype2 \"a\")", L"nil", nullptr},
      {L"(del_file)", L"nil", nullptr},
      {L"(del_file 5)", L"nil", nullptr},
      {L"(copy_file)", L"nil", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.call));
    dv::transcriptClear();
    EXPECT_EQ(eval(c.call), c.value);
    // The tool's own message, not a host failure: the call goes on.
    if (c.message) EXPECT_EQ(dv::transcript(), L"\n" + std::wstring(c.message));
    else EXPECT_EQ(dv::transcript(), L"");
  }
  EXPECT_EQ(eval(L"(list zeroname wordname)"), L"(nil nil)");
  EXPECT_EQ(insertCount(), 0u);
  EXPECT_TRUE(fs::is_empty(install));
}

TEST_F(MarkutilTest, RemoveZeroTrimsTheFractionAndSetsZeroname) {
  struct Case {
    const wchar_t* text;
    const wchar_t* result;
    bool setsSymbol;
  };
  const Case cases[] = {
      {L"2.50", L"2.5", true},  {L"2.00", L"2", true}, {L"120.0", L"120", true}, {L"120", L"120", false},
      {L".000", L"", true},     {L"100", L"100", false}, {L"10.10", L"10.1", true}, {L"1.0.0", L"1", true},
      // A character whose low byte is that of "0" is no zero.
      {L"2.5\u0130", L"2.5\u0130", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.text));
    eval(L"(setq zeroname \"before\")");
    EXPECT_EQ(eval(L"(remove_zero " + lispString(c.text) + L")"), lispString(c.result));
    EXPECT_EQ(eval(L"zeroname"), c.setsSymbol ? lispString(c.result) : L"\"before\"");
  }
}

TEST_F(MarkutilTest, SortingWordTrimsBlanksOnlyAndSetsWordname) {
  EXPECT_EQ(eval(L"(sorting_word \"  A1 B  \")"), L"\"A1 B\"");
  EXPECT_EQ(eval(L"wordname"), L"\"A1 B\"");
  EXPECT_EQ(eval(L"(sorting_word \"\\tA \")"), L"\"\\tA\"");
  EXPECT_EQ(eval(L"(sorting_word \"   \")"), L"\"\"");
  EXPECT_EQ(eval(L"wordname"), L"\"\"");
}

TEST_F(MarkutilTest, DorvanetypePrintsTheTextChosenByTheEnvironmentLetter) {
  struct Case {
    const wchar_t* letters;  // the variable's value; null: not set
    const wchar_t* printed;
  };
  const Case cases[] = {
      {L"b", L"third"},      {L"xcb", L"third"},     {L"C", L"second"}, {L"acad", L"second"},
      {L"x", L"first"},      {nullptr, L"first"},    {L"", L"first"},
      {L"BBBBBBBBBBBBBBBBBBBB", L"first"},  // 20 characters do not fit the buffer
      {L"BBBBBBBBBBBBBBBBBBB", L"third"},   // 19 do
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters ? dv::toUtf8(c.letters) : "unset");
    SetEnvironmentVariableW(kHostLetterVariable, c.letters);
    dv::transcriptClear();
    EXPECT_EQ(eval(L"(dorvanetype \"first\" \"second\" \"third\")"), L"nil");
    EXPECT_EQ(dv::transcript(), L"\n" + std::wstring(c.printed));
    dv::transcriptClear();
    EXPECT_EQ(eval(L"(dorvanetype2 \"first\" \"second\" \"third\")"), L"nil");
    EXPECT_EQ(dv::transcript(), c.printed);
  }
  // The text is data, not a format; a non-string argument is an empty text.
  SetEnvironmentVariableW(kHostLetterVariable, nullptr);
  dv::transcriptClear();
  eval(L"(dorvanetype2 \"100% %s %d %n\" 1 2)");
  EXPECT_EQ(dv::transcript(), L"100% %s %d %n");
  dv::transcriptClear();
  SetEnvironmentVariableW(kHostLetterVariable, L"C");
  eval(L"(dorvanetype2 \"x\" 5 \"y\" \"extra\")");
  EXPECT_EQ(dv::transcript(), L"");
}

TEST_F(MarkutilTest, FindLayerInsertsTheTemplateOncePerCallForAMissingLayer) {
  fs::copy_file(kTemplate, install / "dorvane.dxf");
  EXPECT_EQ(eval(L"(find_layer \"0\")"), L"nil");
  EXPECT_EQ(insertCount(), 0u);

  EXPECT_FALSE(hasLayer(L"MARK"));
  EXPECT_EQ(eval(L"(find_layer \"MARK\")"), L"nil");
  EXPECT_EQ(insertCount(), 1u);
  EXPECT_TRUE(hasLayer(L"MARK"));
  EXPECT_TRUE(hasLayer(L"WIR"));
  EXPECT_EQ(dv::commandLog().back().status, RTNORM);

  EXPECT_EQ(eval(L"(find_layer \"mark\")"), L"nil");
  EXPECT_EQ(insertCount(), 1u) << "found now, ignoring case";
  EXPECT_EQ(eval(L"(find_layer \"NOT-IN-TEMPLATE\")"), L"nil");
  EXPECT_EQ(insertCount(), 2u);
  EXPECT_FALSE(hasLayer(L"NOT-IN-TEMPLATE"));
  EXPECT_EQ(dv::pendingCommand(), L"");
}

TEST_F(MarkutilTest, FindLayerWithoutTheTemplateLeavesTheDrawingAlone) {
  // Neither the install folder nor the drawing's folder (the working
  // directory) holds the template.
  EXPECT_EQ(eval(L"(find_layer \"MARK\")"), L"nil");
  EXPECT_EQ(insertCount(), 1u);
  EXPECT_EQ(dv::commandLog().back().status, RTERROR);
  EXPECT_NE(dv::transcript().find(L"INSERT: \"dorvane.dwg\" is no block of the drawing"), std::wstring::npos)
      << dv::toUtf8(dv::transcript());
  EXPECT_FALSE(hasLayer(L"MARK"));
}

TEST_F(MarkutilTest, CopyFileReplacesAnExistingFileAndDelFileRemovesOne) {
  write("a.txt", "new\r\ncontents\n");
  write("b.txt", "old contents that are longer\n");
  const std::wstring a = lispString(dv::fromUtf8((install / "a.txt").string()));
  const std::wstring b = lispString(dv::fromUtf8((install / "b.txt").string()));
  const std::wstring missing = lispString(dv::fromUtf8((install / "missing.txt").string()));

  EXPECT_EQ(eval(L"(copy_file " + a + L" " + b + L")"), L"nil");
  EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
  EXPECT_EQ(read("b.txt"), "new\r\ncontents\n");
  EXPECT_EQ(eval(L"(copy_file " + missing + L" " + b + L")"), L"nil");
  EXPECT_EQ(read("b.txt"), "new\r\ncontents\n");
  EXPECT_EQ(eval(L"(copy_file " + a + L")"), L"nil");  // no destination: nothing copied

  EXPECT_EQ(eval(L"(del_file " + a + L")"), L"nil");
  EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
  EXPECT_FALSE(exists("a.txt"));
  EXPECT_EQ(eval(L"(del_file " + missing + L")"), L"nil");
  EXPECT_TRUE(exists("b.txt"));
  EXPECT_EQ(dv::transcript(), L"");
}

// A copy that fails halfway (a full disk) keeps the old destination and
// leaves no temporary file; a source that is not a regular file (/dev/zero
// would never end) or a folder is refused. (The LISP answer is nil either
// way; the worker answers RTERROR.)
TEST_F(MarkutilTest, CopyFileNeverDestroysItsDestination) {
  write("big.txt", std::string(256 * 1024, 'x'));
  const fs::path small = install / "small";
  dvtest::SmallDisk disk(small, 64 * 1024);
  ASSERT_TRUE(disk.ready());
  std::ofstream(small / "dest.txt") << "old";
  const std::wstring dest = lispString(dv::fromUtf8((small / "dest.txt").string()));
  for (const fs::path& source : {install / "big.txt", fs::path("/dev/zero"), install})
    EXPECT_EQ(eval(L"(copy_file " + lispString(dv::fromUtf8(source.string())) + L" " + dest + L")"), L"nil");
  std::ifstream in(small / "dest.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  for (const auto& e : fs::directory_iterator(small)) EXPECT_EQ(e.path().filename(), "dest.txt");
}

// ---- mark_list ----------------------------------------------------------------

TEST_F(MarkutilTest, MarkListCountsDistinctLinesIntoTheirLastCharacters) {
  // Ten lines of ten P's and two of nine, mixed.
  std::string tenAndTwo = std::string(10, 'P') + "\n" + std::string(9, 'P') + "\n" + std::string(9, 'P') + "\n";
  for (int i = 0; i < 9; ++i) tenAndTwo += std::string(10, 'P') + "\n";
  struct Case {
    const char* why;
    int mode;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"first-seen order", 0, "A1 x\nB2 y\nA1 x\n", "A1 2\r\nB2 1\r\n"},
      {"the carriage return gives way", 0, "A1 x\r\nB2 y\r\nA1 x\r\n", "A1 x2\r\nB2 y1\r\n"},
      {"a last line without a line end counts", 0, "A1 x\nA1 x", "A1 2\r\n"},
      {"tabs are dropped", 9, "A1 \tx\nA1 x\n", "A1 2\r\n"},
      {"lines compare exactly", 0, "a1 x\nA1 x\n", "a1 1\r\nA1 1\r\n"},
      {"ten or more take two characters", 0, tenAndTwo, std::string(8, 'P') + "10\r\n" + std::string(8, 'P') + "2\r\n"},
      {"a line shorter than the count", 0, "\n\n\n\n\n\n\n\n\n\n\n\n", "12\r\n"},
      {"group A before group B", 1, "BA q\nAB r\nB2 s\nA10 t\nA u\n", "A 1\r\nA10 1\r\nB2 1\r\nAB 1\r\nBA 1\r\n"},
      {"an empty first word goes to group B", 1, " lead\nZ9 z\n\nA a\n", "A 1\r\nZ9 1\r\n lea1\r\n1\r\n"},
      {"mode 2 is stable for equal words", 2, "K2 bb\nK1 z\nK2 a\nK10 c\n", "K1 1\r\nK10 1\r\nK2 b1\r\nK2 1\r\n"},
      {"bytes come back unchanged", 0, std::string("\xe9t\xe9\x81 \x00x\n", 8), std::string("\xe9t\xe9\x81 \x00", 6) + "1\r\n"},
      {"words compare as signed bytes", 2, "\xe9 a\nz b\n", "\xe9 1\r\nz 1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    write("Lintxt.txt", c.input);
    fs::remove(install / "Louttxt.txt");
    EXPECT_EQ(eval(L"(mark_list " + std::to_wstring(c.mode) + L")"), L"nil");
    EXPECT_EQ(read("Louttxt.txt"), c.output);
  }
  EXPECT_EQ(dv::transcript(), L"");
}

TEST_F(MarkutilTest, MarkListWithoutInputLeavesTheOutputAsItWas) {
  write("Louttxt.txt", "earlier\r\n");
  EXPECT_EQ(eval(L"(mark_list 1)"), L"nil");  // no Lintxt.txt
  write("Lintxt.txt", "");
  EXPECT_EQ(eval(L"(mark_list 1)"), L"nil");
  EXPECT_EQ(read("Louttxt.txt"), "earlier\r\n");
  EXPECT_EQ(dv::transcript(), L"");
}

TEST_F(MarkutilTest, MarkListFindsTheInstallFolderByTheCommonRule) {
  write("Lintxt.txt", "M1 a\n");
  // A long folder name with trailing separators and blanks.
  setDorvane(dv::fromUtf8(install.string()) + L"\\/  ");
  EXPECT_EQ(eval(L"(mark_list 0)"), L"nil");
  EXPECT_EQ(read("Louttxt.txt"), "M1 1\r\n");
  fs::remove(install / "Louttxt.txt");
  // No install folder: nothing is read or written anywhere.
  SetEnvironmentVariableW(L"DORVANE", nullptr);
  EXPECT_EQ(eval(L"(mark_list 0)"), L"nil");
  EXPECT_FALSE(exists("Louttxt.txt"));
}

// ---- sort_markdim ----------------------------------------------------------------

// One in.txt line as the format gives it.
std::string inLine(const std::string& label, const char* x, const char* y) {
  std::string line = label;
  line.resize(std::max<std::size_t>(line.size(), 9), ' ');
  line += x;
  line.resize(std::max<std::size_t>(line.size(), 30), ' ');
  std::string yField = y;
  yField.resize(std::max<std::size_t>(yField.size(), 12), ' ');
  return line + yField + "\r\n";
}

TEST_F(MarkutilTest, SortMarkdimSweepsRowsAndColumnsAndNumbersEachName) {
  const std::wstring inPath = lispString(dv::fromUtf8(install.string()) + L"\\in.txt");
  struct Case {
    const char* why;
    const wchar_t* args;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"rows: Y descending, then X ascending, descending, ...", L" 3 1 0",
       "P1 0 10\nP1 5 10\nP1 0 0\nP1 5 0\n",
       inLine("P11", "0.000000    ", "10.000000") + inLine("P12", "5.000000    ", "10.000000") +
           inLine("P13", "5.000000    ", "0.000000") + inLine("P14", "0.000000    ", "0.000000")},
      {"shorter names first", L" 3 1 0", "P10 1 1\nP2 2 2\n",
       inLine("P21", "2.000000    ", "2.000000") + inLine("P101", "1.000000    ", "1.000000")},
      {"tolerance 0: only equal Y make a row", L" 3 1 0", "A 0 10\nA 5 10.8\nA 9 10\n",
       inLine("A1", "5.000000    ", "10.800000") + inLine("A2", "9.000000    ", "10.000000") +
           inLine("A3", "0.000000    ", "10.000000")},
      {"tolerance 1: 10 and 10.8 share a row", L" 3 1 1", "A 0 10\nA 5 10.8\nA 9 10\n",
       inLine("A1", "0.000000    ", "10.000000") + inLine("A2", "5.000000    ", "10.800000") +
           inLine("A3", "9.000000    ", "10.000000")},
      {"the key carries into the next name", L" 4 2 0", "A 0 0\nA 5 0\nB 0 0\nB 5 0\n",
       inLine("A1", "5.000000    ", "0.000000") + inLine("A2", "0.000000    ", "0.000000") +
           inLine("B1", "0.000000    ", "0.000000") + inLine("B2", "5.000000    ", "0.000000")},
      {"defaults: columns X ascending, Y down then up", L"", "C 0 0\nC 0 5\nC 3 0\nC 3 5\n",
       inLine("C1", "0.000000    ", "5.000000") + inLine("C2", "0.000000    ", "0.000000") +
           inLine("C3", "3.000000    ", "0.000000") + inLine("C4", "3.000000    ", "5.000000")},
      {"other argument types keep the defaults", L" \"3\" 1.0 nil", "C 3 0\nC 0 0\n",
       inLine("C1", "0.000000    ", "0.000000") + inLine("C2", "3.000000    ", "0.000000")},
      {"another mode only groups names", L" 1 7", "B 1 1\nA 2 2\nB 0 0\n",
       inLine("A1", "2.000000    ", "2.000000") + inLine("B1", "1.000000    ", "1.000000") +
           inLine("B2", "0.000000    ", "0.000000")},
      {"blanks between fields, a last line without its end", L" 3 1 0", "Q   -1.5   2.25",
       inLine("Q1", "-1.500000   ", "2.250000")},
      {"a long name is not cut; Y still starts at column 31", L" 3 1 0", "ABCDEFGHIJKL 5 7\n",
       "ABCDEFGHIJKL15.000000" + std::string(9, ' ') + "7.000000    \r\n"},
      {"fields longer than their columns run on", L" 3 1 0", "ABCDEFGHIJKL 123456789012.5 7\n",
       "ABCDEFGHIJKL1123456789012.5000007.000000    \r\n"},
      {"malformed lines", L" 3 1 0", "\nP1\nP2 5\n",
       inLine("1", "0.000000    ", "0.000000") + inLine("P1", "0.000000    ", "0.000000") +
           inLine("P21", "0.000000    ", "0.000000")},
      {"an empty out.txt", L"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    write("out.txt", c.input);
    fs::remove(install / "in.txt");
    EXPECT_EQ(eval(L"(sort_markdim" + std::wstring(c.args) + L")"), inPath);
    EXPECT_EQ(read("in.txt"), c.output);
  }
  EXPECT_TRUE(dv::messageBoxes().empty());
}

TEST_F(MarkutilTest, SortMarkdimReportsFilesItCannotOpen) {
  EXPECT_EQ(eval(L"(sort_markdim)"), L"\"\"");
  EXPECT_EQ(dv::transcript(), L"[box] Open outfile failed\n");
  EXPECT_FALSE(exists("in.txt"));

  write("out.txt", "P1 0 0\n");
  fs::create_directory(install / "in.txt");  // cannot be written as a file
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(sort_markdim)"), L"\"\"");
  EXPECT_EQ(dv::transcript(), L"[box] Open infile failed\n");

  // Without an install folder nothing is looked for at the root.
  SetEnvironmentVariableW(L"DORVANE", nullptr);
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(sort_markdim)"), L"\"\"");
  EXPECT_EQ(dv::transcript(), L"[box] Open outfile failed\n");
}

// A number that is not finite makes out.txt a bad file: refused as one that
// cannot be read, and in.txt stays as it was.
TEST_F(MarkutilTest, SortMarkdimRefusesNumbersThatAreNotFinite) {
  write("in.txt", "earlier\r\n");
  for (const char* input : {"P1 nan 0\n", "P1 0 0\nP2 1 inf\n", "P1 1e999 2\n", "P1 -INFINITY\n"}) {
    SCOPED_TRACE(input);
    write("out.txt", input);
    dv::transcriptClear();
    EXPECT_EQ(eval(L"(sort_markdim)"), L"\"\"");
    EXPECT_EQ(dv::transcript(), L"[box] Open outfile failed\n");
    EXPECT_EQ(read("in.txt"), "earlier\r\n");
  }
}

// Both outputs are replaced whole: a full disk or a read-only file leaves
// the old file and no temporary file; sort_markdim reports it as a file it
// cannot create, mark_list (as for such a file) says nothing.
TEST_F(MarkutilTest, MarkListAndSortMarkdimNeverLeaveAHalfWrittenFile) {
  const fs::path small = install / "small";
  dvtest::SmallDisk disk(small, 64 * 1024);
  ASSERT_TRUE(disk.ready());
  setDorvane(dv::fromUtf8(small.string()));
  const auto contents = [&small](const char* name) {
    std::ifstream in(small / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto onlyInputsAndOutputs = [&small] {
    for (const auto& e : fs::directory_iterator(small))
      EXPECT_FALSE(e.path().filename().string().ends_with(".dorvane-tmp")) << e.path();
  };
  for (const char* output : {"Louttxt.txt", "in.txt"}) std::ofstream(small / output, std::ios::binary) << "earlier\r\n";
  // Inputs that fit the disk beside the old outputs (56,400 and 11,200
  // bytes), one at a time, whose outputs do not (65,800 and 70,400 bytes).
  std::string marks, points;
  for (int i = 0; i < 9400; ++i) marks += "M" + std::to_string(10000 + i).substr(1) + "\n";
  for (int i = 0; i < 1600; ++i) points += "P " + std::to_string(1000 + i) + "\n";
  std::ofstream(small / "Lintxt.txt", std::ios::binary) << marks;
  EXPECT_EQ(eval(L"(mark_list 0)"), L"nil");
  EXPECT_EQ(dv::transcript(), L"");
  fs::remove(small / "Lintxt.txt");
  std::ofstream(small / "out.txt", std::ios::binary) << points;
  EXPECT_EQ(eval(L"(sort_markdim 1 7)"), L"\"\"");
  EXPECT_EQ(dv::transcript(), L"[box] Open infile failed\n");
  for (const char* output : {"Louttxt.txt", "in.txt"}) EXPECT_EQ(contents(output), "earlier\r\n") << output;
  onlyInputsAndOutputs();

  // Read-only outputs, with room on the disk.
  std::ofstream(small / "Lintxt.txt", std::ios::binary) << "M1 a\n";
  std::ofstream(small / "out.txt", std::ios::binary) << "P 1 1\n";
  for (const char* output : {"Louttxt.txt", "in.txt"}) fs::permissions(small / output, fs::perms(0444));
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(mark_list 0)"), L"nil");
  EXPECT_EQ(dv::transcript(), L"");
  EXPECT_EQ(eval(L"(sort_markdim 1 7)"), L"\"\"");
  EXPECT_EQ(dv::transcript(), L"[box] Open infile failed\n");
  for (const char* output : {"Louttxt.txt", "in.txt"}) {
    EXPECT_EQ(contents(output), "earlier\r\n") << output;
    EXPECT_EQ(fs::status(small / output).permissions(), fs::perms(0444)) << output;
  }
  onlyInputsAndOutputs();

  // Writable again: both written.
  for (const char* output : {"Louttxt.txt", "in.txt"}) fs::permissions(small / output, fs::perms(0644));
  EXPECT_EQ(eval(L"(mark_list 0)"), L"nil");
  EXPECT_EQ(contents("Louttxt.txt"), "M1 1\r\n");
  EXPECT_EQ(eval(L"(sort_markdim 1 7)"), lispString(dv::fromUtf8(small.string()) + L"\\in.txt"));
  EXPECT_EQ(contents("in.txt"), inLine("P1", "1.000000    ", "1.000000"));
}

}  // namespace
