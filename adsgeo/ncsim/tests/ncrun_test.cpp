// The run loop as users meet it through qev_wcnc and qev_mcnc: run modes,
// single step with Q and Esc, Esc in the pre-pass and the probes, the pass
// colours, argument checks and unreadable files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "ads/entfuncs.h"
#include "ads/rbutil.h"
#include "base/session.h"
#include "db/tests/dxfcheck.h"
#include "editor/command.h"
#include "host/tests/testkit/modulehost.h"
#include "win/winsys.h"

namespace {

namespace fs = std::filesystem;

class NCRunTest : public dvtest::ModuleHostTest {
 protected:
  NCRunTest() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    dv::transcriptClear();
    dv::clearCommandLog();
    dv::resetSleepRecord();
  }
  // Writes the program into the install folder and answers its path.
  std::wstring program(const std::string& name, const std::string& text) {
    const fs::path path = install / name;
    std::ofstream(path, std::ios::binary) << text;
    return dv::fromUtf8(path.string());
  }
  static std::wstring wcnc(const std::wstring& file, const wchar_t* mode, const wchar_t* extra = L"",
                           const wchar_t* kind = L"2") {
    return L"(qev_wcnc \"" + file + L"\" '(0.0 0.0 0.0) \"" + kind + L"\" 1.0 \"" + mode +
           L"\" \"0\" \"0\" \"7\" \"8\" \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"9\" \"10\" \"11\" \"12\"" + extra + L")";
  }
  static std::wstring mcnc(const std::wstring& file, const wchar_t* mode) {
    return L"(qev_mcnc \"" + file + L"\" '(0.0 0.0 0.0) \"2\" 0.0 \"" + mode +
           L"\" \"0\" \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"7\" \"8\" \"9\" \"10\")";
  }
  static std::size_t redraws() {
    std::size_t n = 0;
    for (const auto& r : dv::commandLog()) n += r.name == L"REDRAW" ? 1 : 0;
    return n;
  }
  // The colours of the drawn entities, in drawing order.
  static std::wstring colours() {
    std::wstring out;
    ads_name e;
    if (acdbEntNext(nullptr, e) != RTNORM) return out;
    do {
      dv::RbPtr list(acdbEntGet(e));
      for (const resbuf* rb = list.get(); rb; rb = rb->rbnext)
        if (rb->restype == 62) out += std::to_wstring(rb->resval.rint) + L" ";
    } while (acdbEntNext(e, e) == RTNORM);
    return out;
  }
};

// Four milling feed moves (the milling machine runs no probes).
const char kMill[] = "T1 (D10)\nG01 X0 Y0 Z-1\nG01 X10 Y0 Z-1\nG01 X20 Y0 Z-1\n";

TEST_F(NCRunTest, RunModesRedrawAfterEveryLineExceptInSingleStep) {
  const std::wstring file = program("mill.nc", kMill);
  const struct {
    const wchar_t* mode;
    std::size_t redraws, sleeps;
  } cases[] = {{L"3", 4, 0}, {L"2", 4, 4}, {L"7", 4, 0}};
  for (const auto& c : cases) {
    dv::clearCommandLog();
    dv::resetSleepRecord();
    EXPECT_EQ(eval(mcnc(file, c.mode)), L"nil");
    EXPECT_EQ(redraws(), c.redraws) << dv::toUtf8(c.mode);
    EXPECT_EQ(dv::sleepCount(), c.sleeps) << dv::toUtf8(c.mode);
  }
  // Single step: a prompt per line, no redraw; Enter and a point go on.
  dv::clearCommandLog();
  dv::transcriptClear();
  for (const wchar_t* w : {L"", L"1,1", L"", L""}) dv::pushAnswer(w);
  EXPECT_EQ(eval(mcnc(file, L"1")), L"nil");
  EXPECT_EQ(redraws(), 0u);
  EXPECT_EQ(dv::answersLeft(), 0u);
  EXPECT_EQ(countOf(transcript(), L"\n\t"), 4u);
}

TEST_F(NCRunTest, QAtTheSingleStepPromptRunsOnAndEscEndsTheRun) {
  const std::wstring file = program("mill.nc", kMill);
  dv::pushAnswer(L"Q");
  EXPECT_EQ(eval(mcnc(file, L"1")), L"nil");
  EXPECT_EQ(redraws(), 3u);  // the lines after the first, continuously
  const int afterQ = modelSpaceCount();
  EXPECT_GT(afterQ, 0);

  // Esc at the second prompt: two lines ran, the entities stay.
  dv::transcriptClear();
  for (const wchar_t* w : {L"", L"*cancel*"}) dv::pushAnswer(w);
  EXPECT_EQ(eval(mcnc(file, L"1")), L"nil");
  EXPECT_EQ(countOf(transcript(), L"\n\t"), 2u);
  EXPECT_EQ(dv::answersLeft(), 0u);

  // Esc during a continuous run ends it after the line that ran.
  dv::transcriptClear();
  dv::pushAnswer(L"*esc*");
  EXPECT_EQ(eval(mcnc(file, L"3")), L"nil");
  EXPECT_EQ(countOf(transcript(), L"\n\t"), 1u);
}

TEST_F(NCRunTest, SingleStepHighlightsLongEnoughCuttingMoves) {
  // The G92 move (5 long) and the approach are highlighted; the short move
  // and the rapid are not; a width of 0 highlights nothing. The prompt
  // comes after every line all the same.
  const std::wstring file = program("step.nc", "G92 X-5 Y0\nG01 X0 Y0\nG01 X0.1 Y0\nG00 X5 Y0\n");
  const struct {
    const wchar_t* width;
    std::size_t highlights;
  } cases[] = {{L"", 2}, {L" 0.0", 0}, {L" 6.0", 0}};
  for (const auto& c : cases) {
    const std::wstring before = drawingText();
    dv::transcriptClear();
    // Four prompts, and the probes' and pre-pass's Esc polls in between.
    for (int i = 0; i < 40; ++i) dv::pushAnswer(L"");
    EXPECT_EQ(eval(wcnc(file, L"1", c.width)), L"nil");
    dv::clearAnswers();
    const std::wstring after = drawingText().substr(before.size());
    EXPECT_EQ(countOf(after, L" erased "), c.highlights) << dv::toUtf8(c.width);
    EXPECT_EQ(countOf(transcript(), L"\n\t"), 4u);
  }
}

TEST_F(NCRunTest, EscInThePrePassOrAProbeEndsOnlyThatRun) {
  const std::wstring file = program("cut.nc", "G92 X-5 Y0\nG01 X0 Y0\nG41\nG01 X0 Y4\nG01 X4 Y4\n");
  EXPECT_EQ(eval(wcnc(file, L"3")), L"nil");
  const std::wstring full = colours();
  const std::wstring trace = transcript();
  // The pre-pass polls Esc after each of its five lines, then the first
  // look-ahead probe after the rest of line 0: an Esc in either stops only
  // that inner run, and the drawing goes on.
  const std::vector<std::vector<const wchar_t*>> scripts = {{L"*esc*"}, {L"x", L"x", L"x", L"x", L"x", L"*esc*"}};
  std::wstring all = full;
  for (const auto& words : scripts) {
    dv::transcriptClear();
    for (const wchar_t* w : words) dv::pushAnswer(w);
    EXPECT_EQ(eval(wcnc(file, L"3")), L"nil");
    EXPECT_EQ(dv::answersLeft(), 0u);
    all += full;
    EXPECT_EQ(colours(), all);
    EXPECT_EQ(transcript(), trace);
  }
}

TEST_F(NCRunTest, PassesTakeTheirColoursAndTheEleventhTheFirstsAgain) {
  std::string text;
  for (int i = 0; i < 11; ++i) text += "G92 X0 Y0\nG01 X1 Y0\n";
  // A G40 right after a short move ends no pass: the G41 counts nothing.
  text += "G41\nG01 X1.1 Y0\nG40\nG41\nG01 X2 Y0\n";
  EXPECT_EQ(eval(wcnc(program("passes.nc", text), L"3")), L"nil");
  EXPECT_EQ(colours(), L"1 2 3 4 5 6 9 10 11 12 1 1 1 ");
}

TEST_F(NCRunTest, TheTaperSideStartsAtRightInEveryRun) {
  // Line 0 lies before every side range: its upper point leans to the side
  // a run starts with. The contour is clockwise, so a run ends leaning left.
  const std::wstring file =
      program("side.nc", "G92 X-5 Y0 G41 A45\nG01 X-5 Y5\nG01 X5 Y5\nG01 X5 Y-5\nG01 X-5 Y-5\n");
  EXPECT_EQ(eval(wcnc(file, L"3")), L"nil");
  const int first = modelSpaceCount();
  ads_name e;
  ASSERT_EQ(acdbEntNext(nullptr, e), RTNORM);
  EXPECT_EQ(eval(wcnc(file, L"3")), L"nil");
  ASSERT_EQ(modelSpaceCount(), 2 * first);
  // Entity by entity, the second run draws what the first drew.
  std::vector<std::wstring> lists;
  do {
    dv::RbPtr list(acdbEntGet(e));
    std::wstring t;
    for (const resbuf* rb = list.get(); rb; rb = rb->rbnext) {
      if (rb->restype == 10 || rb->restype == 11)
        t += std::to_wstring(rb->resval.rpoint[0]) + L"," + std::to_wstring(rb->resval.rpoint[1]) + L" ";
    }
    lists.push_back(t);
  } while (acdbEntNext(e, e) == RTNORM);
  for (int i = 0; i < first; ++i) EXPECT_EQ(lists[i], lists[i + first]) << i;
  // The upper path of the first cut starts right of the G92 point (the side
  // a run starts with) and ends left of the contour (its own range).
  EXPECT_EQ(lists[1], L"-4.000000,0.000000 -6.000000,6.000000 ");
}

// An arc whose centre falls on its start point (R is no word of the
// wire-cut dialect, so I and J stay 0) has no size: its message is
// printed (by the pre-pass, the look-ahead probe and the drawing pass),
// and the drawing, which takes no arc of radius 0, gets nothing for it, in
// 2D and in solid mode alike; the moves around it are drawn.
TEST_F(NCRunTest, AnArcTheDrawingRefusesLeavesNothing) {
  const std::wstring file = program("r.nc", "G92 X58 Y20\nG41\nG02 X64. Y20. R6.\nG01 X64 Y26\n");
  for (const wchar_t* kind : {L"2", L"3"}) {
    host->activate(host->newDrawing());
    dv::transcriptClear();
    EXPECT_EQ(eval(wcnc(file, L"3", L"", kind)), L"nil");
    EXPECT_EQ(countOf(transcript(), L"\nG02 x=64.000000,y=20.000000,i=0.000000,j=0.000000,参数不正确."), 3u)
        << dv::toUtf8(transcript());
    std::wstring kinds;
    ads_name e;
    for (int rc = acdbEntNext(nullptr, e); rc == RTNORM; rc = acdbEntNext(e, e)) {
      dv::RbPtr list(acdbEntGet(e));
      for (const resbuf* rb = list.get(); rb; rb = rb->rbnext)
        if (rb->restype == 0) kinds += std::wstring(rb->resval.rstring) + L" ";
    }
    // The G92 line (no length, from the origin to the G92 point) and the
    // last move.
    EXPECT_EQ(kinds, kind == std::wstring(L"2") ? L"LINE " : L"3DFACE ") << dv::toUtf8(kind);
  }
}

TEST_F(NCRunTest, BadArgumentsAndUnreadableFilesDrawNothing) {
  const std::wstring file = program("cut.nc", "G92 X-5 Y0\nG01 X0 Y0\n");
  EXPECT_EQ(eval(wcnc(file, L"3", L" \"0.5\"")), L"nil");
  ASSERT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_EQ(dv::messageBoxes()[0].text, L"第20个参数类型不对!");
  EXPECT_EQ(eval(L"(qev_mcnc \"x\" '(0.0 0.0 0.0))"), L"nil");
  ASSERT_EQ(dv::messageBoxes().size(), 2u);
  EXPECT_EQ(dv::messageBoxes()[1].text, L"只传入了2个参数,参数个数不够");
  EXPECT_EQ(modelSpaceCount(), 0);

  // A missing file and a folder: the file-error box, nothing drawn or echoed.
  dv::transcriptClear();
  EXPECT_EQ(eval(wcnc(dv::fromUtf8((install / "missing.nc").string()), L"3")), L"nil");
  EXPECT_EQ(eval(wcnc(dv::fromUtf8(install.string()), L"3")), L"nil");
  EXPECT_EQ(eval(mcnc(dv::fromUtf8(install.string()), L"3")), L"nil");
  EXPECT_EQ(modelSpaceCount(), 0);
  EXPECT_EQ(countOf(transcript(), L"\n\t"), 0u);
  EXPECT_EQ(dv::commandLog().size(), 0u);

  // A width as twentieth argument is taken.
  EXPECT_EQ(eval(wcnc(file, L"3", L" 0.5")), L"nil");
  EXPECT_EQ(modelSpaceCount(), 1);
}

// The back-plotters draw on the layer they are given; one the drawing lacks
// is made (colour 7, Continuous) and the paths keep their own colour,
// linetype and linetype scale. Run as a user runs them, through dorvane.
TEST(NCProgram, ANewLayerIsMadeForThePathsDrawnOnIt) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("ncrun_layer_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "m.nc", std::ios::binary) << "T1 (D10)\nG0 X10 Y0 Z5\nG1 X10 Y0 Z-10\n";
  std::ofstream(dir / "w.nc", std::ios::binary) << "G00 X10 Y0\n";
  const std::string shown =
      "(mapcar '(lambda (k) (cdr (assoc k (entget (entlast))))) '(0 8 62 6 48 10 40))";
  const dvtest::CommandResult run = dvtest::runDorvane(
      dir.string(),
      "-e '(qev_mcnc \"m.nc\" (quote (0.0 0.0 0.0)) \"2\" 1.0 \"3\" \"NEWL\" \"11\" \"12\" \"13\" \"14\" "
      "\"15\" \"16\" \"17\" \"18\" \"19\" \"20\")' -e \"" + shown + "\" "
      "-e '(qev_wcnc \"w.nc\" (quote (0.0 0.0 0.0)) \"2\" 1.0 \"3\" \"NEWW\" \"0\" \"7\" \"8\" \"1\" \"2\" "
      "\"3\" \"4\" \"5\" \"6\" \"9\" \"10\" \"11\" \"12\")' -e \"" + shown + "\" "
      "-e '(mapcar (quote (lambda (l) (mapcar (quote (lambda (k) (cdr (assoc k (tblsearch \"LAYER\" l))))) "
      "(quote (62 6))))) (quote (\"NEWL\" \"NEWW\")))' -o out.dxf");
  const std::string& out = run.output;
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("(\"CIRCLE\" \"NEWL\" 13 nil nil (10.0 0.0 0.0) 5.0)"), std::string::npos) << out;
  EXPECT_NE(out.find("(\"LINE\" \"NEWW\" 8 \"DASHED\" 0.05 (0.0 0.0 0.0) nil)"), std::string::npos) << out;
  EXPECT_NE(out.find("((7 \"Continuous\") (7 \"Continuous\"))"), std::string::npos) << out;
  dvtest::checkDxf((dir / "out.dxf").string());
  fs::remove_all(dir);
}

}  // namespace
