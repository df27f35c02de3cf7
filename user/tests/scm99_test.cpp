// qev_scm99 through LISP: the NC drilling program of the holes on the
// layers that output.sty names, and the tally list it answers.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "db/dbblkref.h"
#include "mfc/coledatetime.h"
#include "vidahost.h"

namespace {

class Scm99Test : public vidatest::VidaHostTest {
 protected:
  void SetUp() override {
    VidaHostTest::SetUp();
    std::tm t{};
    t.tm_year = 2012 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    dv::setFixedCurrentTime(t);
    out = install / "DRILL.NC";
  }
  void TearDown() override {
    dv::setFixedCurrentTime(std::nullopt);
    VidaHostTest::TearDown();
  }
  // output.sty of the install folder, lines ended by CR LF.
  void style(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    writeBytes(install / "output.sty", text);
  }
  // (qev_scm99 ss '(0 0) order tol out [header]) on every entity drawn.
  std::wstring run(const std::wstring& order = L"\"LR\"", const std::wstring& tol = L"0.5",
                   const std::wstring& more = L"") {
    eval(L"(setq ss (ssget \"X\"))");
    return eval(L"(qev_scm99 ss '(0 0) " + order + L" " + tol + L" " + lispPath(out) + more + L")");
  }
  // The program's lines (CR LF checked and taken off).
  std::vector<std::string> program() const {
    const std::string bytes = readBytes(out);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t end = bytes.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "a line without CR LF";
      if (end == std::string::npos) break;
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  static AcDbObjectId blockRef(const wchar_t* layer, double x, double y) {
    AcDbBlockTable* table = nullptr;
    AcDbObjectId blockId;
    if (acdbCurDwg()->getBlockTable(table, AcDb::kForRead) == Acad::eOk) {
      table->getAt(L"HOLE", blockId);
      table->close();
    }
    if (blockId.isNull()) {
      auto* rec = new AcDbBlockTableRecord();
      rec->setName(L"HOLE");
      blockId = dvtest::addRecord(acdbCurDwg(), AcDb::kBlockTable, rec);
      dvtest::appendTo(blockId, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1));
    }
    auto* ref = new AcDbBlockReference(AcGePoint3d(x, y, 0), blockId);
    if (ref->setLayer(layer) != Acad::eOk) {
      addLayer(layer);
      ref->setLayer(layer);
    }
    return append(ref);
  }
  void workedExample() {
    style({"O1001 (DRILL)", "O1002", "O9000"});
    circle(L"O1001", 10, 20, 5);
    circle(L"O1001", 30, 20.4, 5);
    circle(L"O1001", 30, 10, 5);
    circle(L"O1001", 8, 10, 6.35);
  }

  std::filesystem::path out;
};

using Lines = std::vector<std::string>;

TEST_F(Scm99Test, WritesTheWorkedExample) {
  workedExample();
  EXPECT_EQ(run(), L"((\"O1001\" \"5.\" \"3\") (\"O1001\" \"6.35\" \"1\"))");
  EXPECT_EQ(program(), (Lines{"(DRILL.NC 101.03.05 09:07)", "O1001 (DRILL)(5.,6.35)", "X10.Y20.", "X30.Y20.4",
                              "X30.Y10.", "X8.Y10.", "M99", "O1002", "M99"}));
}

TEST_F(Scm99Test, ColumnsRunTopDownThenBackUp) {
  style({"O1001"});
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 10.0}, {10.2, 5.0}, {10.0, 20.0}, {25.0, 1.0}, {25.0, 2.0}})
    circle(L"O1001", x, y, 3);
  EXPECT_EQ(run(L"\"UD\""), L"((\"O1001\" \"3.\" \"6\"))");
  EXPECT_EQ(program(), (Lines{"(DRILL.NC 101.03.05 09:07)", "O1001(3.)", "X0.Y10.", "X0.Y0.", "X10.2Y5.", "X10.Y20.",
                              "X25.Y2.", "X25.Y1.", "M99"}));
  // "UD" is compared as it stands: "ud" orders by rows.
  run(L"\"ud\"");
  EXPECT_EQ(program()[2], "X10.Y20.");
}

TEST_F(Scm99Test, RowTolerance) {
  style({"O1001"});
  // Tolerance 0: 0.00005 apart is one row (left to right), 0.0002 apart two
  // rows (the second right to left).
  circle(L"O1001", 5, 10.00005, 1);
  circle(L"O1001", 1, 10, 1);
  circle(L"O1001", 3, 10.0002, 1);
  run(L"\"LR\"", L"0");
  EXPECT_EQ(program(), (Lines{"(DRILL.NC 101.03.05 09:07)", "O1001(1.)", "X3.Y10.", "X5.Y10.", "X1.Y10.", "M99"}));
  // A tolerance given as text is read as a number.
  run(L"\"LR\"", L"\"0.001\"");
  EXPECT_EQ(program(), (Lines{"(DRILL.NC 101.03.05 09:07)", "O1001(1.)", "X1.Y10.", "X3.Y10.", "X5.Y10.", "M99"}));
}

TEST_F(Scm99Test, StyleLinesAndLayers) {
  // Indented and repeated lines count once; one with a trailing blank is
  // another line and writes the holes again; a layer of more than five
  // characters never matches; layer case is ignored and the triples spell
  // the layer as its first hole does.
  style({"  O1001", "O1001", "O1001 ", "", "   ", "o1002 (X)"});
  circle(L"o1001", 1, 1, 2);
  circle(L"O1001", 2, 1, 2.00005);
  circle(L"O1001", 3, 1, 2.0002);
  circle(L"O10011", 4, 1, 2);
  circle(L"O1002", 5, 1, 4);
  EXPECT_EQ(run(), L"((\"o1001\" \"2.\" \"2\") (\"o1001\" \"2.0002\" \"1\") (\"o1001\" \"2.\" \"2\") "
                   L"(\"o1001\" \"2.0002\" \"1\") (\"O1002\" \"4.\" \"1\"))");
  EXPECT_EQ(program(), (Lines{"(DRILL.NC 101.03.05 09:07)", "O1001(2.,2.0002)", "X1.Y1.", "X2.Y1.", "X3.Y1.", "M99",
                              "O1001 (2.,2.0002)", "X1.Y1.", "X2.Y1.", "X3.Y1.", "M99", "o1002 (X)(4.)", "X5.Y1.",
                              "M99"}));
}

TEST_F(Scm99Test, LeftoverLinesBelowO6001AreWrittenEmpty) {
  style({"O1003 (A)", "O1001", "o5999", "O6001", "O9000", "P100", "A7"});
  circle(L"O1001", -2.5, 3.25, 5);
  run();
  EXPECT_EQ(program(), (Lines{"(DRILL.NC 101.03.05 09:07)", "O1001(5.)", "X-2.5Y3.25", "M99", "O1003 (A)", "M99",
                              "o5999", "M99", "A7", "M99"}));
}

TEST_F(Scm99Test, BlockReferencesHaveNoDiameter) {
  style({"O2001", "O2002"});
  blockRef(L"O2001", 10, 0);
  blockRef(L"O2001", 0, 0);
  blockRef(L"O2002", 7, 7);
  circle(L"O2002", 1, 1, 3);
  eval(L"(setq ss (ssget \"X\"))");
  EXPECT_EQ(eval(L"(qev_scm99 ss '(10 0 5) \"\" 1 " + lispPath(out) + L")"),
            L"((\"O2001\" \"\" \"2\") (\"O2002\" \"\" \"1\") (\"O2002\" \"3.\" \"1\"))");
  EXPECT_EQ(program(), (Lines{"(DRILL.NC 101.03.05 09:07)", "O2001", "X-10.Y0.", "X0.Y0.", "M99", "O2002(3.)", "X-3.Y7.",
                              "X-9.Y1.", "M99"}));
}

TEST_F(Scm99Test, HeaderFile) {
  style({"O1001"});
  circle(L"O1001", 0, 0, 1);
  writeBytes(install / "head.txt", "%\r\nG90 G54\r\n\r\n  (TOOLS)\r\n");
  run(L"\"LR\"", L"0.5", L" " + lispPath(install / "head.txt"));
  EXPECT_EQ(program(), (Lines{"(DRILL.NC 101.03.05 09:07)", "%", "G90 G54", "", "  (TOOLS)", "O1001(1.)", "X0.Y0.",
                              "M99"}));
  // A missing header, one of another type, and the output file itself add
  // nothing.
  const Lines bare = {"(DRILL.NC 101.03.05 09:07)", "O1001(1.)", "X0.Y0.", "M99"};
  for (const std::wstring& header : {L" " + lispPath(install / "none.txt"), std::wstring(L" 5"), L" " + lispPath(out)}) {
    run(L"\"LR\"", L"0.5", header);
    EXPECT_EQ(program(), bare) << dv::toUtf8(header);
  }
}

TEST_F(Scm99Test, NothingIsWrittenWithoutAStyleOrAWritableOutput) {
  circle(L"O1001", 0, 0, 1);
  // No style file, then one of blank lines only.
  EXPECT_EQ(run(), L"nil");
  style({"", "  "});
  EXPECT_EQ(run(), L"nil");
  EXPECT_FALSE(std::filesystem::exists(out));
  // An output folder that does not exist.
  style({"O1001"});
  out = install / "missing" / "DRILL.NC";
  EXPECT_EQ(run(), L"nil");
  EXPECT_FALSE(std::filesystem::exists(out));
  // No style line finds holes: the program is written, LISP gets nil.
  style({"O1002"});
  out = install / "DRILL.NC";
  EXPECT_EQ(run(), L"nil");
  EXPECT_EQ(program(), (Lines{"(DRILL.NC 101.03.05 09:07)", "O1002", "M99"}));
}

TEST_F(Scm99Test, BadArgumentsWriteNothing) {
  workedExample();
  const AcDbObjectId c = circle(L"O1001", 50, 50, 5);
  bind(L"C", c);
  eval(L"(setq ss (ssget \"X\") empty (ssadd))");
  const std::wstring path = lispPath(out);
  struct Case {
    std::wstring args, message;
  };
  for (const Case& k : std::vector<Case>{
           {L"", L"\nParam(ads_name) error!"},
           {L"'(0 0) '(0 0) \"\" 1 " + path, L"\nParam(ads_name) error!"},
           {L"ss \"0,0\" \"\" 1 " + path, L"\nParam(point) error!"},
           {L"c '(0 0) 1 1 " + path, L"\nParam(point) error!"},
           {L"ss '(0 0) \"\" '(1) " + path, L"\nParam error!"},
           {L"ss '(0 0) \"\" 1", L"\nParam(point) error!"},
           {L"ss '(0 0) \"\" 1 5", L"\nParam(point) error!"},
           {L"empty '(0 0) \"\" 1 " + path, L""},
       }) {
    const std::size_t sets = dv::selectionSetCount();
    const std::size_t before = transcript().size();
    EXPECT_EQ(eval(L"(qev_scm99 " + k.args + L")"), L"nil") << dv::toUtf8(k.args);
    EXPECT_EQ(transcript().substr(before), k.message) << dv::toUtf8(k.args);
    EXPECT_EQ(dv::selectionSetCount(), sets) << dv::toUtf8(k.args);
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // One entity by name: its own set, freed afterwards.
  const std::size_t sets = dv::selectionSetCount();
  EXPECT_EQ(eval(L"(qev_scm99 c '(50 50) \"\" 1 " + path + L")"), L"((\"O1001\" \"5.\" \"1\"))");
  EXPECT_EQ(dv::selectionSetCount(), sets);
  EXPECT_EQ(program(), (Lines{"(DRILL.NC 101.03.05 09:07)", "O1001 (DRILL)(5.)", "X0.Y0.", "M99", "O1002", "M99"}));
}

}  // namespace
