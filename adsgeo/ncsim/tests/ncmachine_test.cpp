// The machines run headless on program texts, in a drawing of their own:
// the wire-cut interpreter's moves, modes and arc check, and the milling
// machine's arcs by radius and its tool table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "adsentities.h"
#include "ads/entfuncs.h"
#include "ads/rbutil.h"
#include "base/session.h"
#include "host/tests/testkit/modulehost.h"
#include "ncsim/ncmill.h"
#include "ncsim/ncwire.h"

namespace {

class NCMachineTest : public dvtest::ModuleHostTest {
 protected:
  NCMachineTest() : ModuleHostTest({}, AtStart::kDrawing) {}
  // Runs the text on the machine silently, with the wire-cut or milling rules.
  static void run(CCNCAllBaseVirtualMachine& m, const wchar_t* text, bool mill = false) {
    CCNCProgram program;
    program.m_strText = text;
    static CCNCCommands lines;  // outlives the run: the machine keeps a pointer
    lines.RemoveAll();
    if (mill) SplitMillProgram(program, lines);
    else SplitWireProgram(program, lines);
    m.m_nTrace = 0;
    m.RunCommands(lines);
  }
  static std::string point(const CGePiont& p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.6f,%.6f,%.6f", p.x, p.y, p.z);
    std::string s = buf;
    for (std::size_t at; (at = s.find("-0.000000")) != std::string::npos;) s.erase(at, 1);
    return s;
  }
};

TEST_F(NCMachineTest, WireCutModalCoordinatesAndModes) {
  const struct {
    const wchar_t* text;
    std::string end;
  } cases[] = {
      {L"G01 X5 Y7\nG01 X10\n", "10.000000,7.000000,0.000000"},
      {L"G91\nG01 X1 Y0\nG01 X1 Y0\n", "2.000000,0.000000,0.000000"},
      {L"G90\nG01 X1 Y0\nG01 X1 Y0\n", "1.000000,0.000000,0.000000"},
      {L"G91\nG01 X1 Y1\nG01 X0 Y0\n", "1.000000,1.000000,0.000000"},
      {L"G01 X5 Y7\nG92 X3\nG01 Y1\n", "5.000000,1.000000,0.000000"},  // G92 keeps the modal X
  };
  for (const auto& c : cases) {
    CCNCBaseVirtualMachine m;
    m.SetStartPoint(CGePiont(0, 0, 0));
    run(m, c.text);
    EXPECT_EQ(point(m.GetCurrentPoint()), c.end) << dv::toUtf8(c.text);
  }
  CCNCBaseVirtualMachine g92;
  run(g92, L"G01 X5 Y7\nG92 X3\n");
  EXPECT_EQ(point(g92.m_ptReference), "3.000000,7.000000,0.000000");
  EXPECT_EQ(g92.m_dX, 5.0);
}

TEST_F(NCMachineTest, WireCutArcsReportCentresThatDoNotFit) {
  const struct {
    const wchar_t* text;
    bool message;
    double radius;
  } cases[] = {
      {L"G02 X10 Y0 I5 J0\n", false, 5.0},
      {L"G02 X10 Y0 I5 J1\n", false, std::sqrt(26.0)},
      {L"G02 X10 Y0 I4 J0\n", true, 4.0},
  };
  for (const auto& c : cases) {
    dv::transcriptClear();
    CCNCBaseVirtualMachine m;
    run(m, c.text);
    const CCNCSegment s = m.GetCurrentSegment();
    ASSERT_FALSE(s.m_Segment.IsLine());
    EXPECT_NEAR(s.m_Segment.m_Arc.m_dRadius, c.radius, 1e-9);
    EXPECT_EQ(s.m_Segment.m_Arc.m_nClockWise, 1);
    EXPECT_EQ(transcript().find(L"G02 x=10.000000,y=0.000000,i=4.000000,j=0.000000,参数不正确") != std::wstring::npos,
              c.message)
        << dv::toUtf8(c.text);
  }
}

TEST_F(NCMachineTest, MillingArcsTakeTheCentreOfTheirDirection) {
  const double h = 5.0 * std::sqrt(3.0);
  const struct {
    const wchar_t* text;
    bool moved;
    CGePiont centre;
  } cases[] = {
      {L"G02 X10 Y0 R5\n", true, {5, 0, 0}},
      {L"G02 X10 Y0 R10\n", true, {5, -h, 0}},   // clockwise: right of the chord
      {L"G03 X10 Y0 R10\n", true, {5, h, 0}},    // counter-clockwise: left of it
      {L"G03 X10 Y0 Z-2 R10\n", true, {5, h, -2}},
      {L"G02 X10 Y0 R2\n", false, {}},           // chord longer than 2R
      {L"G02 X0 Y0 R5\n", false, {}},            // end point = start
      {L"G02 X10 Y0 R-10\n", false, {}},
  };
  for (const auto& c : cases) {
    CCNCMBaseVirtualMachine m;
    m.SetStartPoint(CGePiont(0, 0, 0));
    run(m, c.text, true);
    const CCNCSegment s = m.GetCurrentSegment();
    EXPECT_EQ(!s.m_Segment.IsLine(), c.moved) << dv::toUtf8(c.text);
    if (c.moved) {
      EXPECT_EQ(point(s.m_Segment.m_Arc.m_ptCenter), point(c.centre)) << dv::toUtf8(c.text);
    }
  }
}

// The list of the last entity, its name and handle left out.
std::wstring lastEntityList() {
  ads_name e;
  if (acdbEntLast(e) != RTNORM) return L"";
  dv::RbPtr list(acdbEntGet(e));
  std::wstring out;
  for (const resbuf* rb = list.get(); rb; rb = rb->rbnext) {
    if (rb->restype == -1 || rb->restype == 5) continue;
    out += std::to_wstring(rb->restype) + L"=";
    if (rb->restype == 0 || rb->restype == 6 || rb->restype == 8) out += rb->resval.rstring;
    else if (rb->restype == 10 || rb->restype == 11)
      out += std::to_wstring(rb->resval.rpoint[0]) + L"," + std::to_wstring(rb->resval.rpoint[1]);
    else if (rb->restype == 62) out += std::to_wstring(rb->resval.rint);
    else if (rb->restype == 48) out += std::to_wstring(rb->resval.rreal);
    out += L" ";
  }
  return out;
}

// A drawn line is made in one step, and gives what the class library's
// steps give (made, placed, then its properties set): the whole line, or
// the bare one when the drawing refuses a property.
TEST_F(NCMachineTest, ALineIsMadeInOneStepAsTheStepsWouldMakeIt) {
  ASSERT_NE(eval(L"(entmake '((0 . \"LAYER\") (2 . \"CUT\") (70 . 0) (62 . 7)))"), L"nil");
  const CGeLine line(CGePiont(1, 2, 0), CGePiont(4, 6, 0));
  const struct {
    const wchar_t* layer;
    const wchar_t* linetype;
  } cases[] = {{L"CUT", L"ByLayer"}, {L"CUT", L"NOSUCH"}, {L"NOLAYER", L"ByLayer"}};
  for (const auto& c : cases) {
    const std::string what = dv::toUtf8(std::wstring(c.layer) + L"/" + c.linetype);
    CCNCBaseVirtualMachine m;
    m.m_strLayer = c.layer;
    const int before = modelSpaceCount();
    EXPECT_EQ(m.DrawLine(line, 3, c.linetype), 1);
    ASSERT_EQ(modelSpaceCount(), before + 1) << what;
    const std::wstring drawn = lastEntityList();

    CAdsResbufLine steps;
    line.addToModelspace(steps);
    steps.SetColorIndex(3);
    steps.SetLayer(c.layer);
    steps.SetLineType(c.linetype);
    steps.SetLineTypeScale(kNCLineTypeScale);
    steps.Modify();
    EXPECT_EQ(drawn, lastEntityList()) << what;
    if (c.layer == std::wstring(L"CUT")) {
      EXPECT_EQ(drawn.find(L"8=CUT") != std::wstring::npos, c.linetype == std::wstring(L"ByLayer")) << dv::toUtf8(drawn);
    }
  }
}

TEST_F(NCMachineTest, ToolLettersGiveAngleColourAndHowTheyCut) {
  const struct {
    wchar_t letter;
    double angle;
    int colour;
    int swept;
  } cases[] = {
      {L'R', 118, 1, 0}, {L'P', 90, 2, 0}, {L'D', 118, 3, 0}, {L'Q', 118, 4, 0},  {L'S', 118, 5, 0},
      {L'T', 118, 6, 0}, {L'B', 118, 7, 0}, {L'E', 180, 8, 1}, {L'M', 180, 9, 1}, {L'C', 90, 10, 1},
      {L'X', 90, 0, 0},
  };
  for (const auto& c : cases) {
    CCNCMVirtualMachine m;
    for (int i = 0; i < kNCToolLetters; ++i) m.m_nColors[i] = i + 1;
    m.m_strToolLetter = CString(c.letter);
    m.m_CurrentMove.m_Segment.m_Line = CGeLine(CGePiont(0, 0, 0), CGePiont(5, 0, -1));
    double angle = 90;
    int colour = 0;
    EXPECT_EQ(m.GetToolShape(angle, colour), c.colour ? 1 : 0);
    EXPECT_EQ(angle, c.angle) << char(c.letter);
    EXPECT_EQ(colour, c.colour) << char(c.letter);
    EXPECT_EQ(m.IsSweptMove(), c.swept) << char(c.letter);
    // A vertical plunge, and a line in a drilling cycle, are never swept.
    m.m_CurrentMove.m_Segment.m_Line = CGeLine(CGePiont(5, 0, 0), CGePiont(5, 0, -1));
    EXPECT_EQ(m.IsSweptMove(), 0);
    m.m_CurrentMove.m_Segment.m_Line = CGeLine(CGePiont(0, 0, 0), CGePiont(5, 0, -1));
    m.m_nDrillCycle = 1;
    EXPECT_EQ(m.IsSweptMove(), 0);
  }
  CCNCTool tool;
  tool.m_dRadius = 5;
  tool.m_dPointAngle = 118;
  EXPECT_NEAR(tool.GetTipLength(), 5 / std::tan(59 * std::numbers::pi / 180), 1e-12);
  tool.m_dPointAngle = 90;
  EXPECT_NEAR(tool.GetTipLength(), 5, 1e-12);
}

}  // namespace

// Taper runs get their side from their moves' area: a run is the taper
// moves of one pass count in a row; a move of another pass ends it (and
// belongs to no run), a straight move too; each range starts after the
// last. Built move by move (the pre-pass) as from the recorded moves.
TEST(NCSideRanges, RunsOfTaperMovesTakeTheSideOfTheirArea) {
  struct Move {
    double x0, y0, x1, y1;
    int pass, taper, line;
  };
  const Move moves[] = {
      {0, 0, 0, 5, 0, 1, 2},  {0, 5, 5, 5, 0, 1, 3},  {5, 5, 5, 0, 0, 1, 4},  // clockwise, not closed
      {5, 0, 9, 9, 1, 1, 5},                                               // another pass: ends the run
      {0, 0, 5, 0, 1, 1, 6},  {5, 0, 5, 5, 1, 1, 7},  {5, 5, 0, 0, 1, 1, 8},  // counter-clockwise, closed
      {0, 0, 1, 1, 1, 0, 9},                                               // straight: ends the run
      {0, 0, 1, 0, 0, 1, 10}, {1, 0, 0, 0, 0, 1, 11},                      // back and forth: no area
  };
  CCNCSegments recorded;
  CCNCBLeftArray streamed;
  CCNCSideRanges ranges(streamed);
  for (const Move& m : moves) {
    CCNCSegment s;
    s.m_Segment.m_Line = CGeLine(CGePiont(m.x0, m.y0, 0), CGePiont(m.x1, m.y1, 0));
    s.m_nPassCount = m.pass;
    s.m_nTaper = m.taper;
    s.m_nLineIndex = m.line;
    recorded.Add(s);
    ranges.Add(s);
  }
  ranges.Finish();
  CCNCBLeftArray built;
  recorded.BuildSideRanges(built);
  const CCNCBLeft want[] = {{1, 4, 1}, {5, 8, -1}, {9, 11, 0}};
  ASSERT_EQ(built.GetSize(), 3);
  ASSERT_EQ(streamed.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(built[i].m_nFirst, want[i].m_nFirst) << i;
    EXPECT_EQ(built[i].m_nLast, want[i].m_nLast) << i;
    EXPECT_EQ(built[i].m_nSide, want[i].m_nSide) << i;
    EXPECT_EQ(streamed[i].m_nFirst, built[i].m_nFirst) << i;
    EXPECT_EQ(streamed[i].m_nLast, built[i].m_nLast) << i;
    EXPECT_EQ(streamed[i].m_nSide, built[i].m_nSide) << i;
  }
}

// The pass counter finds a point among many in its cell and in the cells
// around it (points equal within the tolerance may lie across a cell
// border), always as the first equal entry, and counts it there; far
// points are filed too, and many points (the cells' table grown) stay found.
TEST(NCPassCounter, CountsEachPointAtItsFirstEqualEntry) {
  CCNCPassCounter counter;
  const double e = CTolerance::getTolerance() / 4;
  const CGePiont points[] = {{0.25, 0.25, 0}, {0.5, 0.5, 0}, {0.75, 0.25, 0}, {1.0 - e, 0.5, 0}, {-3, 7, 0},
                             {1e12, -1e12, 5e11}};
  for (const CGePiont& p : points) counter.Count(p);
  for (int k = 0; k < 1000; ++k) counter.Count({20.0 * (k % 40), 20.0 * (k / 40), 0});
  counter.Count({0.5, 0.5, 0});          // the second entry of a shared cell
  counter.Count({1.0 + e, 0.5, 0});      // across the border: the fourth entry
  counter.Count({-3, 7 + e, 0});         // alone in its cell
  counter.Count({1e12, -1e12, 5e11});
  counter.Count({380, 460, 0});
  const struct {
    CGePiont p;
    int count;
  } cases[] = {{{0.25, 0.25, 0}, 0}, {{0.5, 0.5, 0}, 1},     {{0.75, 0.25, 0}, 0},       {{1.0, 0.5, 0}, 1},
               {{-3, 7, 0}, 1},      {{2, 2, 0}, 0},         {{1e12, -1e12, 5e11}, 1},   {{380, 460, 0}, 1},
               {{20, 0, 0}, 0},      {{20, 0, 1}, 0}};
  for (const auto& c : cases) EXPECT_EQ(counter.GetCount(c.p), c.count) << c.p.x << "," << c.p.y;
  EXPECT_EQ(counter.GetSize(), 6 + 1000);
  EXPECT_EQ(counter.Find({1.0 + e, 0.5, 0}), 3);
}
