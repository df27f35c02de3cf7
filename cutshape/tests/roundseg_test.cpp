// Segment rounding and rejoin (qev_wnr).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "contourtest.h"

namespace {

using cstest::kTol;
using cstest::Vert;

class RoundTest : public cstest::ContourToolTest {
 protected:
  static void expectPoints(const std::vector<Vert>& got, const std::vector<Vert>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
      EXPECT_NEAR(got[i].bulge, want[i].bulge, 1e-9);
    }
  }
  // The cut-corner square, started at vertex `first`.
  static std::vector<Vert> cutSquare(int first) {
    const std::vector<Vert> v = {{0, 0}, {10, 0}, {10, 7}, {7, 10}, {0, 10}};
    std::vector<Vert> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(v[(i + first) % v.size()]);
    return out;
  }
};

TEST_F(RoundTest, TheCutCornerBecomesTwoArcsMeetingAtItsMiddle) {
  const double c = 8.5 - std::sqrt(3.75);
  // Arcs about (8, c) from (10, c) to M and about (c, 8) from M to (c, 10).
  const double b1 = std::tan(std::atan2(8.5 - c, 0.5) / 4);
  const double b2 = std::tan((std::numbers::pi / 2 - std::atan2(0.5, 8.5 - c)) / 4);
  const std::vector<Vert> want = {{0, 0}, {10, 0}, {10, c, b1}, {8.5, 8.5, b2}, {c, 10}, {0, 10}};
  // The cut as an inner segment, as the first segment and as the closing
  // one: the result starts where the input did, the middle vertex right
  // after the cut's start.
  struct Case {
    int first;   // the input starts at this vertex of the square
    int result;  // the result starts at this vertex of want
  };
  for (const Case& k : {Case{0, 0}, Case{2, 2}, Case{3, 4}}) {
    SCOPED_TRACE(k.first);
    const AcDbObjectId id = polyline(cutSquare(k.first), true);
    EXPECT_EQ(eval(L"(qev_wnr '(8.5 8.5) 2)"), L"nil");
    EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
    std::vector<Vert> rotated;
    for (int i = 0; i < 6; ++i) rotated.push_back(want[(i + k.result) % 6]);
    expectPoints(vertsOf(id), rotated);
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
    ent->erase();
    ent->close();
  }
}

TEST_F(RoundTest, WhatCannotBeRoundedStaysAsItWas) {
  polyline(cutSquare(0), true);
  polyline({{100, 0}, {110, 0}, {110, 10}});  // an open polyline
  const std::wstring before = drawingText();
  for (const wchar_t* call : {
           L"(qev_wnr '(8.5 8.5) 1)",    // the circle about M misses both shifted sides
           L"(qev_wnr '(105 0) 3)",      // the first segment of an open polyline
           L"(qev_wnr '(110 5) 3)",      // its last
           L"(qev_wnr '(50 50) 3)",      // nothing there
       }) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
    EXPECT_EQ(transcript(), L"");
  }
  for (const wchar_t* call : {L"(qev_wnr)", L"(qev_wnr '(8.5 8.5))", L"(qev_wnr 8.5 2)", L"(qev_wnr '(8.5 8.5) nil)"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(countOf(transcript(), L"\n Parameters error!"), 1u) << dv::toUtf8(call);
  }
  EXPECT_EQ(drawingText(), before);
}

TEST_F(RoundTest, ALineBetweenALineAndAnArcTrimsBoth) {
  // (0 0)-(10 0), the picked (10 0)-(10 10), then a half circle below the
  // chord (10 10)-(20 10) about (15 10).
  const AcDbObjectId id = polyline({{0, 0}, {10, 0}, {10, 10, 1}, {20, 10}});
  eval(L"(qev_wnr '(10 5) \"5\")");
  const std::vector<Vert> v = vertsOf(id);
  ASSERT_EQ(v.size(), 5u);
  // The line is shortened along itself to (5 0); the quarter arc about (5 5) follows.
  EXPECT_NEAR(v[1].x, 5, kTol);
  EXPECT_NEAR(v[1].y, 0, kTol);
  EXPECT_NEAR(v[1].bulge, std::tan(std::numbers::pi / 8), kTol);
  EXPECT_NEAR(v[2].x, 10, kTol);
  EXPECT_NEAR(v[2].y, 5, kTol);
  // The second new arc has radius 5 and ends on the neighbour's circle,
  // whose rest runs on to (20 10) about (15 10).
  EXPECT_NEAR(arcRadius(v[2], v[3], v[2].bulge), 5, 1e-9);
  EXPECT_NEAR(std::hypot(v[3].x - 15, v[3].y - 10), 5, 1e-9);
  EXPECT_NEAR(arcRadius(v[3], v[4], v[3].bulge), 5, 1e-9);
  EXPECT_GT(v[3].bulge, 0);
  EXPECT_NEAR(v[4].x, 20, kTol);
  EXPECT_NEAR(v[4].y, 10, kTol);
}

TEST_F(RoundTest, ThreeLooseLinesAreJoinedThenRounded) {
  append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  append(new AcDbLine(AcGePoint3d(10, 0, 0), AcGePoint3d(10, 10, 0)));
  append(new AcDbLine(AcGePoint3d(10, 10, 0), AcGePoint3d(20, 10, 0)));
  EXPECT_EQ(eval(L"(qev_wnr '(10 5) 5)"), L"nil");
  const std::vector<AcDbObjectId> ids = entities();
  ASSERT_EQ(ids.size(), 1u);
  const double q = std::tan(std::numbers::pi / 8);
  expectPoints(vertsOf(ids[0]), {{0, 0}, {5, 0, q}, {10, 5, -q}, {15, 10}, {20, 10}});
  // A loose line with nothing at one end is neither joined nor rounded.
  append(new AcDbLine(AcGePoint3d(100, 0, 0), AcGePoint3d(110, 0, 0)));
  append(new AcDbLine(AcGePoint3d(110, 0, 0), AcGePoint3d(110, 10, 0)));
  const std::wstring before = drawingText();
  eval(L"(qev_wnr '(110 5) 5)");
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
