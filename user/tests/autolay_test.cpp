// qev_autolay through LISP: the angle of the smallest feed pitch, the strip
// it lays out and the measures it answers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "base/userbreak.h"
#include "editor/docdb.h"
#include "editor/docman.h"
#include "vidahost.h"

namespace {

using vidatest::expectVertices;
using vidatest::V;

// Whether two vertex lists agree within 1e-9 (points and bulges).
bool sameVertices(const std::vector<V>& a, const std::vector<V>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].x - b[i].x) > 1e-9 || std::fabs(a[i].y - b[i].y) > 1e-9 ||
        std::fabs(a[i].bulge - b[i].bulge) > 1e-9)
      return false;
  return true;
}

class AutolayTest : public vidatest::VidaHostTest {
 protected:
  // A 30 x 10 blank at the origin with a hole of diameter 4 in it.
  void blankWithHole() {
    blank = polyline({{0, 0}, {30, 0}, {30, 10}, {0, 10}}, true);
    hole = append(new AcDbCircle(AcGePoint3d(15, 5, 0), AcGeVector3d::kZAxis, 2));
    eval(L"(setq ss (ssget \"X\"))");
  }
  // (setq r (qev_autolay ss '(0 0) <args>)); answers the printed result.
  std::wstring run(const std::wstring& args) { return eval(L"(setq r (qev_autolay ss '(0 0) " + args + L"))"); }
  // Item i of the result, a real, with six decimals.
  std::wstring item(int i) { return eval(L"(rtos (nth " + std::to_wstring(i) + L" r) 2 6)"); }
  std::wstring measures() { return item(0) + L" " + item(1) + L" " + item(2) + L" " + item(3); }
  std::wstring setLength() { return eval(L"(sslength (nth 4 r))"); }
  int flushes() const { return doc->transactionManager()->graphicsFlushCount(); }

  AcDbObjectId blank, hole;
};

TEST_F(AutolayTest, SingleRowAtTheAngleOfTheSmallestPitch) {
  blankWithHole();
  run(L"15 90 1 2 0 3");
  // 90 degrees, pitch 10 + 2, width 30, utilisation 3 x 300 / ((2 x 12 + 10) x 30).
  EXPECT_EQ(measures(), L"\"90.000000\" \"12.000000\" \"30.000000\" \"0.882353\"");
  EXPECT_EQ(setLength(), L"6");
  EXPECT_EQ(modelSpaceCount(), 6);
  expectVertices(verticesOf(blank), {{0, 0}, {0, 30}, {-10, 30}, {-10, 0}}, 1e-9);
  // The copies follow along X at the pitch (the set holds each entity
  // followed by its copies: the blank, its copies, the hole, its copies).
  EXPECT_EQ(eval(L"(mapcar '(lambda (x) (rtos x 2 3)) (cdr (assoc 10 (entget (ssname (nth 4 r) 2)))))"),
            L"(\"24.000\" \"0.000\")");
  EXPECT_EQ(eval(L"(mapcar '(lambda (x) (rtos x 2 3)) (cdr (assoc 10 (entget (ssname (nth 4 r) 5)))))"),
            L"(\"19.000\" \"15.000\" \"0.000\")");
}

TEST_F(AutolayTest, StepsSenseAndCount) {
  blankWithHole();
  // Sense 0 turns clockwise, and a negative step turns against the sense:
  // the same pitch at -90 or 90 degrees. Each case starts from a fresh
  // blank.
  for (auto [args, angle] : {std::pair{L"15 90 0 2 0 3", L"\"-90.000000\""}, {L"-15 -90 1 2 0 3", L"\"-90.000000\""},
                             {L"-15 -90 0 2 0 3", L"\"90.000000\""}, {L"15 90 1 2 0 3", L"\"90.000000\""}}) {
    eval(L"(command \"ERASE\" (ssget \"X\") \"\")");
    blankWithHole();
    run(args);
    EXPECT_EQ(item(0), angle) << dv::toUtf8(args);
    EXPECT_EQ(item(1), L"\"12.000000\"") << dv::toUtf8(args);
  }
  struct Case {
    const wchar_t* args;
    int angles;
  };
  // Range 10, step 4: n = (int)(2.5 + 0.9) = 3, four angles (the last past
  // the range); step 5: three; range 0: the start only.
  for (const Case& c : {Case{L"4 10 1 0 0 1", 4}, Case{L"5 10 1 0 0 1", 3}, Case{L"5 0 1 0 0 1", 1},
                        Case{L"\"x\" 0 1 0 0 1", 0}}) {
    const int before = flushes();
    run(c.args);
    // One refresh for each angle and one for the layout.
    EXPECT_EQ(flushes() - before, c.angles == 0 ? 0 : c.angles + 1) << dv::toUtf8(c.args);
  }
}

TEST_F(AutolayTest, EqualPitchesKeepTheFirstAngle) {
  // A square measures 10 at 0 and at 90 degrees (to the last bit or so);
  // with a gap of 1000 both pitches are the same number, 1010.
  polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  eval(L"(setq ss (ssget \"X\"))");
  run(L"90 90 1 1000 0 1");
  EXPECT_EQ(item(0) + L" " + item(1), L"\"0.000000\" \"1010.000000\"");
  run(L"90 90 0 1000 0 1");
  EXPECT_EQ(item(0), L"\"0.000000\"");
}

TEST_F(AutolayTest, OneBlankAndTheUtilisationOfACount) {
  blank = polyline({{0, 0}, {30, 0}, {30, 10}, {0, 10}}, true);
  eval(L"(setq ss (ssadd))");
  bind(L"B", blank);
  eval(L"(setq ss (ssadd b ss))");
  run(L"90 90 \"1\" \"2.5\" \"0\" 1.9");
  // N read from a real is truncated to 1: one blank, utilisation 300 / (10 x 30).
  EXPECT_EQ(measures(), L"\"90.000000\" \"12.500000\" \"30.000000\" \"1.000000\"");
  EXPECT_EQ(setLength(), L"1");
  // An entity by name (left standing at 90 degrees), N = 4: a set of four;
  // the name's own set is freed. 4 x 300 / ((3 x 11 + 10) x 30).
  const std::size_t sets = dv::selectionSetCount();
  eval(L"(setq r (qev_autolay b '(0 0) 0.5 0 1 1 0 4))");
  EXPECT_EQ(measures(), L"\"0.000000\" \"11.000000\" \"30.000000\" \"0.930233\"");
  EXPECT_EQ(setLength(), L"4");
  EXPECT_EQ(dv::selectionSetCount(), sets + 1);  // the answer's set
}

TEST_F(AutolayTest, PairsNestAPartnerTurnedHalfRound) {
  blankWithHole();
  run(L"15 90 1 2 1 2");
  // The partner goes right of the blank (candidate C, 2 apart); the pair
  // turns to 90 degrees: pitch 12, width 62, utilisation
  // 2 x 2 x 300 / ((12 + 10) x 62).
  EXPECT_EQ(measures(), L"\"90.000000\" \"12.000000\" \"62.000000\" \"0.879765\"");
  // Blank, hole, the hole's copy, the partner, each with one copy.
  EXPECT_EQ(setLength(), L"8");
  EXPECT_EQ(modelSpaceCount(), 8);
  expectVertices(verticesOf(blank), {{0, 0}, {0, 30}, {-10, 30}, {-10, 0}}, 1e-9);
  // The partner (in the set after the blank, the hole, the hole's partner
  // and their copies): the blank turned half round, 2 to its right, then
  // turned with it; the hole's partner with it.
  EXPECT_EQ(eval(L"(mapcar '(lambda (x) (rtos x 2 3)) (cdr (assoc 10 (entget (ssname (nth 4 r) 6)))))"),
            L"(\"-10.000\" \"62.000\")");
  EXPECT_EQ(eval(L"(mapcar '(lambda (x) (rtos x 2 3)) (cdr (assoc 10 (entget (ssname (nth 4 r) 4)))))"),
            L"(\"-5.000\" \"47.000\" \"0.000\")");

  // A standing blank takes its partner above (candidate A) and stays at 0.
  eval(L"(command \"ERASE\" (ssget \"X\") \"\")");
  const AcDbObjectId tall = polyline({{0, 0}, {10, 0}, {10, 30}, {0, 30}}, true);
  eval(L"(setq ss (ssget \"X\"))");
  run(L"15 90 1 2 1 2");
  EXPECT_EQ(measures(), L"\"0.000000\" \"12.000000\" \"62.000000\" \"0.879765\"");
  expectVertices(verticesOf(tall), {{0, 0}, {10, 0}, {10, 30}, {0, 30}}, 1e-9);
  EXPECT_EQ(eval(L"(mapcar '(lambda (x) (rtos x 2 3)) (cdr (assoc 10 (entget (ssname (nth 4 r) 2)))))"),
            L"(\"10.000\" \"62.000\")");
}

TEST_F(AutolayTest, TheUsersBreakInTheSearchLeavesTheDrawingAsItWasAndInTheLayoutKeepsWhatItMade) {
  // The break lands at each poll in turn. In the evaluation, while the
  // partner is placed, or in an angle's measure, the call is cancelled, the
  // blank is back where it stood, and no partner or copy made for the
  // search is left. In the layout, the selection stands at the chosen angle
  // and the copies made so far stay, as a stopped LISP loop leaves its work
  // (all of them when the break meets the form after the call).
  const std::vector<V> start{{0, 0}, {30, 0}, {30, 10}, {0, 10}};
  for (const wchar_t* mode : {L"0", L"1"}) {
    SCOPED_TRACE(testing::Message() << "mode " << dv::toUtf8(mode));
    const std::wstring form = std::wstring(L"(qev_autolay ss '(0 0) 15 180 1 2 ") + mode + L" 3) (princ)";
    const auto fresh = [&] {
      eval(L"(command \"ERASE\" (ssget \"X\") \"\")");
      blankWithHole();
    };
    // The whole layout, made without a break.
    fresh();
    eval(form);
    const std::vector<V> laidOut = verticesOf(blank);
    const int whole = modelSpaceCount();
    fresh();
    int inSearch = 0, inLayout = 0;
    breakAtEveryPollOf(form, [&] {
      if (sameVertices(verticesOf(blank), start)) {
        ++inSearch;
        EXPECT_EQ(modelSpaceCount(), 2);
      } else {
        ++inLayout;
        expectVertices(verticesOf(blank), laidOut, 1e-9);
        EXPECT_LE(modelSpaceCount(), whole);
      }
      fresh();
    });
    // The search of 13 angles polls at least once an angle, the layout once
    // a copy; the run that meets no break lays out the whole strip.
    EXPECT_GT(inSearch, 13);
    EXPECT_GT(inLayout, 0);
    expectVertices(verticesOf(blank), laidOut, 1e-9);
    EXPECT_EQ(modelSpaceCount(), whole);
  }
  // A range of more angles than any count holds: searched until the break.
  eval(L"(command \"ERASE\" (ssget \"X\") \"\")");
  blankWithHole();
  dv::setBreakBudget(100);
  const std::wstring out = eval(L"(qev_autolay ss '(0 0) 15 1e300 1 2 0 3) (princ)");
  dv::setBreakBudget(0);
  EXPECT_EQ(out, L"error: Function cancelled");
  EXPECT_EQ(modelSpaceCount(), 2);
  expectVertices(verticesOf(blank), {{0, 0}, {30, 0}, {30, 10}, {0, 10}}, 1e-9);
}

// Any number of angles is searched: a full turn in steps of 0.01 degrees is
// 36,001 angles (a refresh for each and one for the layout). The 30 x 10
// blank is narrowest standing, at 90 degrees or half a turn on.
TEST_F(AutolayTest, AFullTurnInHundredthsOfADegree) {
  blank = polyline({{0, 0}, {30, 0}, {30, 10}, {0, 10}}, true);
  eval(L"(setq ss (ssget \"X\"))");
  const int before = flushes();
  ASSERT_NE(run(L"0.01 360 1 2 0 1"), L"nil");
  EXPECT_EQ(flushes() - before, 36002);
  EXPECT_EQ(item(1), L"\"12.000000\"");
  EXPECT_EQ(eval(L"(rtos (rem (car r) 180) 2 3)"), L"\"90.000\"");
}

TEST_F(AutolayTest, SearchesThatCannotRunChangeNothing) {
  blankWithHole();
  const std::wstring before = drawingText();
  const int flushesBefore = flushes();
  for (const wchar_t* args : {L"0 90 1 2 0 3", L"15 -90 1 2 0 3", L"-15 90 1 2 0 3", L"(expt 10.0 400) 90 1 2 0 3",
                              L"15 (expt 10.0 400) 1 2 0 3", L"15 (* 0.0 (expt 10.0 400)) 1 2 0 3",
                              L"0.005 1 1 2 0 3", L"15 90 1 2 2 3", L"15 90 1 2 -1 3"}) {
    EXPECT_EQ(run(args), L"nil") << dv::toUtf8(args);
  }
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(flushes(), flushesBefore);
}

TEST_F(AutolayTest, ArgumentErrors) {
  blankWithHole();
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    const wchar_t* message;
  };
  for (const Case& c : {Case{L"(qev_autolay)", L"\nParam(ads_name) error!"},
                        Case{L"(qev_autolay '(0 0) '(0 0) 15 90 1 2 0 3)", L"\nParam(ads_name) error!"},
                        Case{L"(qev_autolay ss \"0,0\" 15 90 1 2 0 3)", L"\n Parameters error!"},
                        Case{L"(qev_autolay ss '(0 0) \"15\" 90 1 2 0 3)", L"\n Parameters error!"},
                        Case{L"(qev_autolay ss '(0 0) 15 90 nil 2 0 3)", L"\n Parameters error!"},
                        Case{L"(qev_autolay ss '(0 0) 15 90 1 2 0)", L"\n Parameters error!"},
                        Case{L"(qev_autolay (ssadd) '(0 0) 15 90 1 2 0 3)", L""}}) {
    const std::size_t from = transcript().size();
    EXPECT_EQ(eval(c.call), L"nil") << dv::toUtf8(c.call);
    EXPECT_EQ(transcript().substr(from), c.message) << dv::toUtf8(c.call);
  }
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
