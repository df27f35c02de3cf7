// Contour points (qev_pio) and boss and notch insertion (qev_udboss).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "contourtest.h"

namespace {

using cstest::kTol;
using cstest::Vert;

using PointsTest = cstest::ContourToolTest;

TEST_F(PointsTest, InsideStartAndOutsidePointsOfARectangleAndAWirePath) {
  bind(L"E", polyline({{0, 0}, {10, 0}, {10, 8}, {0, 8}}, true));
  EXPECT_EQ(eval(L"(qev_pio e)"), eval(L"(list (list 5.0 (- 8 (/ 8.0 128))) '(0.0 0.0) '(15.0 4.0))"));
  // The same contour as a wire path starting at (-3, 4).
  bind(L"E", polyline({{-3, 4}, {0, 0}, {10, 0}, {10, 8}, {0, 8}, {0, 0}}));
  EXPECT_EQ(eval(L"(qev_pio e)"), eval(L"(list (list 3.5 (- 8 (/ 8.0 128))) '(0.0 0.0) '(15.0 4.0))"));
}

TEST_F(PointsTest, AUShapeIsSearchedFromItsBaseOrGivenUp) {
  // Open to the top, 1 thick at the bottom: the middle line x = 10 crosses
  // the interior only in the base (y 0 to 1).
  bind(L"E", polyline({{0, 0}, {20, 0}, {20, 20}, {19, 20}, {19, 1}, {1, 1}, {1, 20}, {0, 20}}, true));
  const std::wstring found = eval(L"(qev_pio e)");
  ASSERT_NE(found, L"nil");
  EXPECT_EQ(eval(L"(progn (setq p (car (qev_pio e))) (and (< 0 (cadr p) 1) (= (car p) 10.0)))"), L"T");
  // A base thinner than the smallest step is never met.
  bind(L"E", polyline({{0, 0}, {20, 0}, {20, 20}, {19, 20}, {19, 0.001}, {1, 0.001}, {1, 20}, {0, 20}}, true));
  EXPECT_EQ(eval(L"(qev_pio e)"), L"nil");
}

TEST_F(PointsTest, RefusedEntitiesGiveNil) {
  bind(L"O", polyline({{0, 0}, {10, 0}, {10, 8}, {0, 0}}));  // 4 vertices, vertex 1 = last
  bind(L"C", append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 5)));
  bind(L"L", append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0))));
  for (const wchar_t* call : {L"(qev_pio o)", L"(qev_pio c)", L"(qev_pio l)"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
    EXPECT_EQ(transcript(), L"");
  }
  for (const wchar_t* call : {L"(qev_pio)", L"(qev_pio \"e\")"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(countOf(transcript(), L"\nParam(ads_name) error!"), 1u);
  }
}

// ---- bosses and notches ----

class BossTest : public cstest::ContourToolTest {
 protected:
  // A clockwise square of side 30; its bottom edge runs from (30, 0) to
  // (0, 0) as the closing segment.
  AcDbObjectId square() { return polyline({{0, 0}, {0, 30}, {30, 30}, {30, 0}}, true); }
  static void expectPoints(const std::vector<Vert>& got, const std::vector<Vert>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(got[i].x, want[i].x, kTol);
      EXPECT_NEAR(got[i].y, want[i].y, kTol);
      EXPECT_NEAR(got[i].bulge, want[i].bulge, kTol);
    }
  }
};

TEST_F(BossTest, RectangularTabsAndNotchesSitOnTheEdgesMiddle) {
  struct Case {
    const wchar_t* args;
    std::vector<Vert> inserted;
  };
  const Case cases[] = {
      {L"10 5 0 0", {{20, 0}, {20, -5}, {10, -5}, {10, 0}}},
      {L"10 -5 0 0", {{20, 0}, {20, 5}, {10, 5}, {10, 0}}},
      {L"25 5 4 0", {{25, 0}, {25, -5}, {5, -5}, {5, 0}}},  // a radius narrows 25 to 2/3 of 30
      {L"\"12.5\" 5 0 0", {{21, 0}, {21, -5}, {9, -5}, {9, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.args));
    const AcDbObjectId id = square();
    eval(std::wstring(L"(qev_udboss '(15 0) ") + c.args + L")");
    std::vector<Vert> want = {{0, 0}, {0, 30}, {30, 30}, {30, 0}};
    want.insert(want.end(), c.inserted.begin(), c.inserted.end());
    expectPoints(vertsOf(id), want);
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
    ent->erase();
    ent->close();
  }
}

TEST_F(BossTest, RoundedAndSShapedFlanksAreArcsOfTheRadius) {
  const AcDbObjectId one = square();
  eval(L"(qev_udboss '(15 0) 10 5 5 1)");
  std::vector<Vert> v = vertsOf(one);
  ASSERT_EQ(v.size(), 8u);
  // P1 (25, 0) to P2 (20, -5): a quarter circle about (25, -5), tangent to the edge.
  const double q = std::tan(std::numbers::pi / 8);
  expectPoints({v.begin() + 4, v.end()}, {{25, 0, q}, {20, -5}, {10, -5, q}, {5, 0}});
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenObject(ent, one, AcDb::kForWrite), Acad::eOk);
  ent->erase();
  ent->close();

  const AcDbObjectId s = square();
  eval(L"(qev_udboss '(15 0) 10 4 5 2)");
  v = vertsOf(s);
  ASSERT_EQ(v.size(), 10u);
  for (int i = 4; i < 9; ++i) {
    if (v[i].bulge == 0) continue;
    EXPECT_NEAR(arcRadius(v[i], v[i + 1], v[i].bulge), 5, 1e-9) << i;
  }
  EXPECT_NEAR(v[6].y, -4, kTol);  // the top
  EXPECT_NEAR(v[5].y, -2, kTol);  // turning point halfway down
  EXPECT_LT(v[4].bulge * v[5].bulge, 0);  // the flank turns one way, then back
}

TEST_F(BossTest, WhatDoesNotFitChangesNothing) {
  const AcDbObjectId id = square();
  polyline({{0, 0, 1}, {10, 0}, {10, -20}});
  const std::wstring before = drawingText();
  for (const wchar_t* call : {
           L"(qev_udboss '(15 0) 30 5 0 0)",   // the tab is as wide as the edge
           L"(qev_udboss '(15 0) 10 5 2 1)",   // rounded flanks deeper than 2R
           L"(qev_udboss '(15 0) 10 9 2 2)",   // S flanks deeper than 4R
           L"(qev_udboss '(5 -5) 2 1 0 0)",    // on the arc segment
           L"(qev_udboss '(100 100) 2 1 0 0)",  // nothing there
       }) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
    EXPECT_EQ(transcript(), L"");
  }
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(vertsOf(id).size(), 4u);
  for (const wchar_t* call : {L"(qev_udboss)", L"(qev_udboss '(15 0) 10 5 0)", L"(qev_udboss 15 10 5 0 0)",
                              L"(qev_udboss '(15 0) 10 5 0 nil)"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(countOf(transcript(), L"\n Parameters error!"), 1u) << dv::toUtf8(call);
  }
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
