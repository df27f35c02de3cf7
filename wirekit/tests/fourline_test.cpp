// qev_4line through LISP: four-line paths in paired and "S" mode on
// contours drawn in the drawing, their geometry, WIRDIR xdata, layer and
// colour, the odd/even pairing across calls, and the argument messages.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../wirepath/tests/pathcheck.h"
#include "wirekithost.h"

namespace {

using wptest::V;

// A counter-clockwise rectangle 20 by 10.
const std::vector<V> kBox = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};

class FourLineTest : public wktest::WirekitHostTest {
 protected:
  static AcDbObjectId draw(const std::vector<V>& verts) { return append(wptest::pline(verts, true).release()); }
  static void addLayer(const wchar_t* name) {
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(acdbCurDwg()->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(name);
    ASSERT_EQ(table->add(rec), Acad::eOk);
    rec->close();
    table->close();
  }
  // The polylines of model space made after `mark` (entity names in order).
  static std::vector<AcDbObjectId> pathsAfter(std::size_t mark) {
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    const auto all = ms->entityIds();
    ms->close();
    for (std::size_t i = mark; i < all.size(); ++i)
      if (!all[i].isErased()) ids.push_back(all[i]);
    return ids;
  }
  static std::size_t entityMark() {
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    const std::size_t n = ms->entityIds().size();
    ms->close();
    return n;
  }
  // Runs qev_4line on the contour bound to C; answers the new paths.
  static std::vector<AcDbObjectId> fourLine(AcDbObjectId contour, const std::wstring& args) {
    bind(L"C", contour);
    const std::size_t mark = entityMark();
    EXPECT_EQ(eval(L"(qev_4line c " + args + L")"), L"nil");
    return pathsAfter(mark);
  }
  static std::wstring xdata(AcDbObjectId id) {
    bind(L"XD-ENT", id);
    return eval(L"(cdr (assoc -3 (entget xd-ent '(\"WIRDIR\"))))");
  }
  static std::wstring wirdir(const wchar_t* dir, bool cutOpen) {
    return std::wstring(L"((\"WIRDIR\" (1002 . \"{\") (1000 . \"") + dir +
           L"\") (1042 . 0.0) (1000 . \"0\") (1000 . \"" + (cutOpen ? L"CUTOPEN" : L"NOCUTOPEN") +
           L"\") (1002 . \"}\")))";
  }
};

void expectFourLinePath(AcDbObjectId id, const std::vector<V>& want) {
  const auto got = wptest::verticesOf(id);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
    EXPECT_NEAR(got[i].bulge, want[i].bulge, 1e-9);
  }
}

TEST_F(FourLineTest, PairedModeInsideFollowsTheContourBothWays) {
  // d1 1, d2 2, d3 3, want 1 (the contour's), side "I", d4 default 0.3.
  const auto ids = fourLine(draw(kBox), L"1 2 3 1 \"i\" \"0\" \"N\" 0.3 0 \"P\" '(5 0) '(15 0) '(15 10) '(5 10)");
  ASSERT_EQ(ids.size(), 4u);
  expectFourLinePath(ids[0], {{5, 2}, {5, 0}, {15, 0}, {15, 3}});
  expectFourLinePath(ids[1], {{15, 8}, {15, 10}, {5, 10}, {5, 7}});
  // Each odd point backward to d4 past the even point of the pair before.
  expectFourLinePath(ids[2], {{5, 2}, {5, 0}, {0, 0}, {0, 10}, {5.3, 10}, {5.3, 7}});
  expectFourLinePath(ids[3], {{15, 8}, {15, 10}, {20, 10}, {20, 0}, {14.7, 0}, {14.7, 3}});
  EXPECT_EQ(xdata(ids[0]), wirdir(L"1", false));
  EXPECT_EQ(xdata(ids[1]), wirdir(L"1", false));
  EXPECT_EQ(xdata(ids[2]), wirdir(L"1", true));
  EXPECT_EQ(xdata(ids[3]), wirdir(L"1", true));
}

TEST_F(FourLineTest, SideOutsidePutsLeadsOutsideAndInvertsTheDirection) {
  const auto ids = fourLine(draw(kBox), L"1 2 3 1 \"O\" \"0\" \"N\" 0.3 0 \"P\" '(5 0) '(15 0) '(15 10) '(5 10)");
  ASSERT_EQ(ids.size(), 4u);
  expectFourLinePath(ids[0], {{5, -2}, {5, 0}, {15, 0}, {15, -3}});
  for (AcDbObjectId id : ids) EXPECT_NE(xdata(id).find(L"(1000 . \"0\") (1042"), std::wstring::npos);
  // On a clockwise contour "I" still puts the lead points inside.
  const auto cw =
      fourLine(draw({{0, 0}, {0, 10}, {20, 10}, {20, 0}}), L"1 2 3 0 \"I\" \"0\" \"N\" 0.3 0 \"P\" '(15 0) '(5 0)");
  ASSERT_EQ(cw.size(), 2u);
  expectFourLinePath(cw[0], {{15, 2}, {15, 0}, {5, 0}, {5, 3}});
  EXPECT_EQ(xdata(cw[0]), wirdir(L"0", false));
}

TEST_F(FourLineTest, EvenPointNearTheEndHoldsPAtTheSegmentEnd) {
  // Want 0 on a counter-clockwise contour: paths run backward and the even
  // point's P lies ahead towards the segment's end, 0.5 away, d4 2.
  const auto ids = fourLine(draw(kBox), L"1 2 3 0 \"I\" \"0\" \"N\" 2 0 \"P\" '(5 0) '(19.5 0)");
  ASSERT_EQ(ids.size(), 2u);
  // The second-group path ends at P = (20, 0) and Q 3 inside it.
  const auto second = wptest::verticesOf(ids[1]);
  ASSERT_GE(second.size(), 2u);
  EXPECT_NEAR(second[second.size() - 2].x, 20, 1e-9);
  EXPECT_NEAR(second[second.size() - 2].y, 0, 1e-9);
  EXPECT_NEAR(second.back().x, 20, 1e-9);
  EXPECT_NEAR(second.back().y, 3, 1e-9);
  EXPECT_EQ(xdata(ids[0]), wirdir(L"0", false));
}

TEST_F(FourLineTest, SModeLeavesAPieceAtEachPointAndCutsIt) {
  const AcDbObjectId contour = draw(kBox);
  const auto ids = fourLine(contour, L"1 2 3 1 \"I\" \"0\" \"N\" 0.5 0 \"s\" '(15 10) '(5 0)");
  ASSERT_EQ(ids.size(), 4u);
  expectFourLinePath(ids[0], {{5, 2}, {5, 0}, {20, 0}, {20, 10}, {16, 10}, {16, 7}});
  expectFourLinePath(ids[1], {{15, 8}, {15, 10}, {0, 10}, {0, 0}, {4, 0}, {4, 3}});
  expectFourLinePath(ids[2], {{5, 2}, {5, 0}, {3.5, 0}, {3.5, 3}});
  expectFourLinePath(ids[3], {{15, 8}, {15, 10}, {16.5, 10}, {16.5, 7}});
  EXPECT_EQ(xdata(ids[2]), wirdir(L"1", true));
  EXPECT_FALSE(contour.isErased());
}

TEST_F(FourLineTest, SModeTabOffsetRunsTheCutParallelAndEraseTakesYes) {
  const AcDbObjectId contour = draw(kBox);
  const auto ids = fourLine(contour, L"1 2 3 1 \"I\" \"0\" \"yes\" 0.5 0.1 \"S\" '(15 10) '(5 0)");
  ASSERT_EQ(ids.size(), 4u);
  expectFourLinePath(ids[2], {{5, 2}, {5, 0.1}, {3.5, 0.1}, {3.5, 3}});
  EXPECT_TRUE(contour.isErased());
}

TEST_F(FourLineTest, SModePointNearTheEndHoldsBothPiecesAtIt) {
  // 1.2 from the end ahead with d1 1 and d4 0.5: P1 = P2 = (0, 0).
  const auto ids = fourLine(draw(kBox), L"1 2 3 1 \"I\" \"0\" \"N\" 0.5 0 \"S\" '(1.2 0)");
  ASSERT_EQ(ids.size(), 2u);
  expectFourLinePath(ids[1], {{1.2, 2}, {1.2, 0}, {0, 0}, {0, 3}});
  // One point: the first group runs all the way round back to it.
  expectFourLinePath(ids[0], {{1.2, 2}, {1.2, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}, {0, 3}});
}

TEST_F(FourLineTest, SModeOnAnArcStepsAheadByAngle) {
  // A half disc of radius 10: the line from (-10, 0) to (10, 0), then the
  // counter-clockwise arc back. The point at the top, d1 1, d4 0.5: P1 and
  // P2 lie 0.1 and 0.15 radians ahead (towards the arc's start).
  const auto ids = fourLine(draw({{-10, 0}, {10, 0, 1}}), L"1 2 3 1 \"I\" \"0\" \"N\" 0.5 0 \"S\" '(0 10)");
  ASSERT_EQ(ids.size(), 2u);
  const auto cut = wptest::verticesOf(ids[1]);
  ASSERT_EQ(cut.size(), 4u);
  const double a2 = M_PI / 2 - 0.15;
  EXPECT_NEAR(cut[2].x, 10 * std::cos(a2), 1e-9);
  EXPECT_NEAR(cut[2].y, 10 * std::sin(a2), 1e-9);
  // The lead point 2 inside, the cut clockwise over 0.15 radians.
  EXPECT_NEAR(cut[0].y, 8, 1e-9);
  EXPECT_NEAR(cut[1].bulge, -std::tan(0.15 / 4), 1e-9);
  const auto first = wptest::verticesOf(ids[0]);
  ASSERT_GE(first.size(), 2u);
  const double a1 = M_PI / 2 - 0.1;
  EXPECT_NEAR(first[first.size() - 2].x, 10 * std::cos(a1), 1e-9);
  EXPECT_NEAR(first[first.size() - 2].y, 10 * std::sin(a1), 1e-9);
}

TEST_F(FourLineTest, ArcPieceFrom10To350DegreesClockwise) {
  // A counter-clockwise contour: an arc of radius 10 from 300 to 60 degrees
  // and the chord back. Want 0 runs it backward, so clockwise.
  const double c = std::cos(M_PI / 3) * 10, s = std::sin(M_PI / 3) * 10;
  const AcDbObjectId contour = draw({{c, -s, std::tan(M_PI / 6)}, {c, s}});
  const std::wstring p10 = L"(list (* 10 (cos (/ (atan 1) 4.5))) (* 10 (sin (/ (atan 1) 4.5))))";
  const std::wstring p350 = L"(list (* 10 (cos (/ (atan 1) 4.5))) (* -10 (sin (/ (atan 1) 4.5))))";
  const auto ids = fourLine(contour, L"1 2 3 0 \"I\" \"0\" \"N\" 0.3 0 \"P\" " + p10 + L" " + p350);
  ASSERT_EQ(ids.size(), 2u);
  const auto first = wptest::verticesOf(ids[0]);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_NEAR(first[1].bulge, -std::tan(5 * M_PI / 180), 1e-9);
  EXPECT_NEAR(first[2].y, -10 * std::sin(M_PI / 18), 1e-9);
}

TEST_F(FourLineTest, LayerOrTheContoursLayerAndColour) {
  addLayer(L"PART");
  addLayer(L"WIR");
  auto pl = wptest::pline(kBox, true);
  pl->setLayer(L"PART");
  pl->setColorIndex(3);
  const AcDbObjectId contour = append(pl.release());
  auto layerAndColour = [](AcDbObjectId id) {
    AcDbEntity* ent = nullptr;
    if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) return std::wstring();
    ACHAR* name = ent->layer();
    std::wstring text = std::wstring(name) + L" " + std::to_wstring(ent->colorIndex());
    acutDelBuffer(name);
    ent->close();
    return text;
  };
  auto ids = fourLine(contour, L"1 2 3 1 \"I\" \"NOSUCH\" \"N\" 0.3 0 \"P\" '(5 0) '(15 0)");
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(layerAndColour(ids[0]), L"PART 3");
  ids = fourLine(contour, L"1 2 3 1 \"I\" \"wir\" \"N\" 0.3 0 \"P\" '(5 0) '(15 0)");
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(layerAndColour(ids[1]), L"WIR 256");
}

TEST_F(FourLineTest, OddCountShowsTheBoxAndTheNextCallStartsOdd) {
  const AcDbObjectId contour = draw(kBox);
  EXPECT_TRUE(fourLine(contour, L"1 2 3 1 \"I\" \"0\" \"Y\" 0.3 0 \"P\" '(5 0) '(15 0) '(15 10)").empty());
  ASSERT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_EQ(dv::messageBoxes()[0].text, L"the Odd point unequal to the Even point,\nso can't continue");
  EXPECT_FALSE(contour.isErased());
  const auto ids = fourLine(contour, L"1 2 3 1 \"I\" \"0\" \"N\" 0.3 0 \"P\" '(5 0) '(15 0) '(15 10) '(5 10)");
  ASSERT_EQ(ids.size(), 4u);
  expectFourLinePath(ids[0], {{5, 2}, {5, 0}, {15, 0}, {15, 3}});
}

TEST_F(FourLineTest, PointOnNoSegmentIsPassedOver) {
  // (7, 5) lies inside, on no segment: the pairs are the other four points.
  const auto ids =
      fourLine(draw(kBox), L"1 2 3 1 \"I\" \"0\" \"N\" 0.3 0 \"P\" '(5 0) '(7 5) '(15 0) '(15 10) '(5 10)");
  ASSERT_EQ(ids.size(), 4u);
  expectFourLinePath(ids[0], {{5, 2}, {5, 0}, {15, 0}, {15, 3}});
}

TEST_F(FourLineTest, SModeTwoPointsOnOneSegment) {
  // Both on the bottom side: the path between them runs straight, the one
  // from the later point goes round.
  const auto ids = fourLine(draw(kBox), L"1 2 3 1 \"I\" \"0\" \"N\" 0.5 0 \"S\" '(15 0) '(5 0)");
  ASSERT_EQ(ids.size(), 4u);
  expectFourLinePath(ids[0], {{5, 2}, {5, 0}, {14, 0}, {14, 3}});
  expectFourLinePath(ids[1], {{15, 2}, {15, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}, {4, 0}, {4, 3}});
  // Too close for the uncut piece: no path runs between them.
  const auto near = fourLine(draw(kBox), L"1 2 3 1 \"I\" \"0\" \"N\" 0.5 0 \"S\" '(5.5 0) '(5 0)");
  EXPECT_EQ(near.size(), 3u);
}

TEST_F(FourLineTest, ArgumentMessagesAndNothingChanged) {
  const AcDbObjectId contour = draw(kBox);
  bind(L"C", contour);
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    const wchar_t* message;
  };
  const Case cases[] = {
      {L"(qev_4line \"c\")", L"\nParam(ads_name) error!"},
      {L"(qev_4line c 1 2)", L"\nParam error! "},
      {L"(qev_4line c 1 2 3 '(1 2) \"I\")", L"\nParam error! "},
      {L"(qev_4line c 1 2 3 1 1)", L"\nParam(ads_name) error!"},
      {L"(qev_4line c 1 2 3 1 \"I\" 0)", L"\nParam(ads_name) error! "},
      {L"(qev_4line c 1 2 3 1 \"I\" \"0\")", L"\nParam error! "},
      {L"(qev_4line c 1 2 3 1 \"I\" \"0\" \"N\")", L"\nParam(it) error! "},
      {L"(qev_4line c 1 2 3 1 \"I\" \"0\" \"N\" \"a\" \"b\" 5)", L"\nParam(it) error! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.call));
    dv::transcriptClear();
    EXPECT_EQ(eval(c.call), L"nil");
    EXPECT_EQ(transcript(), c.message);
  }
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
