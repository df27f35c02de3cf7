// qev_woffset: offsets of lines and arcs, their corners, collapsing arcs,
// merged segments, open sources and the argument checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "ads/selset.h"
#include "cutshapehost.h"
#include "geomutil.h"

namespace {

using cstest::Vert;


class WOffsetTest : public cstest::CutshapeHostTest {
 protected:
  void SetUp() override {
    CutshapeHostTest::SetUp();
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(acdbCurDwg()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(L"OFF");
    ASSERT_EQ(layers->add(rec), Acad::eOk);
    rec->close();
    layers->close();
  }
  // The entities on layer OFF, in drawing order.
  static std::vector<AcDbObjectId> results() {
    std::vector<AcDbObjectId> ids;
    dv::RbPtr filter(acutBuildList(8, L"OFF", 0));
    ads_name ss;
    if (acedSSGet(L"X", nullptr, nullptr, filter.get(), ss) != RTNORM) return ids;
    Adesk::Int32 n = 0;
    acedSSLength(ss, &n);
    for (Adesk::Int32 i = 0; i < n; ++i) {
      ads_name e;
      AcDbObjectId id;
      acedSSName(ss, i, e);
      acdbGetObjectId(id, e);
      ids.push_back(id);
    }
    acedSSFree(ss);
    return ids;
  }
  static double area(AcDbObjectId id) {
    AcDbPolyline* pl = nullptr;
    EXPECT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
    double a = 0;
    if (pl) {
      pl->getArea(a);
      pl->close();
    }
    return a;
  }
  static bool closed(AcDbObjectId id) {
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool c = pl->isClosed();
    pl->close();
    return c;
  }
  // How far from the source lie the points of each result segment at the
  // given fractions of it.
  static std::vector<double> distancesFromSource(AcDbObjectId result, AcDbObjectId source,
                                                 std::initializer_list<double> at) {
    std::vector<double> out;
    AcDbPolyline* pl = nullptr;
    AcDbPolyline* src = nullptr;
    EXPECT_EQ(acdbOpenObject(pl, result, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(acdbOpenObject(src, source, AcDb::kForRead), Acad::eOk);
    if (pl && src) {
      const unsigned segs = pl->isClosed() ? pl->numVerts() : pl->numVerts() - 1;
      for (unsigned i = 0; i < segs; ++i) {
        for (const double t : at) {
          AcGePoint3d p, near;
          EXPECT_EQ(pl->getPointAtParam(i + t, p), Acad::eOk);
          EXPECT_EQ(src->getClosestPointTo(p, near), Acad::eOk);
          out.push_back(p.distanceTo(near));
        }
      }
    }
    if (pl) pl->close();
    if (src) src->close();
    return out;
  }
  // Every result segment's midpoint lies |d| from the source.
  static void expectMidpointsAt(AcDbObjectId result, AcDbObjectId source, double dist) {
    for (const double d : distancesFromSource(result, source, {0.5})) EXPECT_NEAR(d, dist, 1e-9);
  }
  // Every result segment's ends and midpoint lie at least dist from the
  // source.
  static void expectMidpointsAtLeast(AcDbObjectId result, AcDbObjectId source, double dist) {
    for (const double d : distancesFromSource(result, source, {0.0, 0.5})) EXPECT_GE(d, dist);
  }
  AcDbObjectId run(const std::vector<Vert>& verts, bool isClosed, const std::wstring& tail) {
    const AcDbObjectId id = polyline(verts, isClosed);
    bind(L"E", id);
    EXPECT_EQ(eval(L"(qev_woffset e " + tail + L")"), L"nil");
    return id;
  }
};

const std::vector<Vert> kRectCcw = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};
const std::vector<Vert> kRectCw = {{0, 0}, {0, 6}, {10, 6}, {10, 0}};

TEST_F(WOffsetTest, RectanglesEitherWayGrowRoundOrSharpAndShrinkSharp) {
  struct Case {
    const char* name;
    bool cw;
    const wchar_t* args;
    int verts;
    double area;
  };
  const double roundArea = 60 + 2 * 2 * (10 + 6) + kPi * 4;
  const Case cases[] = {
      {"ccw +2 round", false, L"2.0 \"OFF\" \"N\"", 8, roundArea},
      {"cw +2 round", true, L"2.0 \"OFF\" \"N\" \"1\"", 8, roundArea},
      {"ccw +2 sharp", false, L"2.0 \"OFF\" \"N\" \"2\"", 4, 14 * 10},
      {"cw +2 sharp", true, L"2.0 \"OFF\" \"N\" \"2\"", 4, 14 * 10},
      {"ccw -2 round", false, L"-2.0 \"OFF\" \"N\"", 4, 6 * 2},
      {"cw -2 round", true, L"-2.0 \"OFF\" \"N\" \"1\"", 4, 6 * 2},
      {"ccw -2 sharp", false, L"-2.0 \"OFF\" \"N\" \"2\"", 4, 6 * 2},
      {"cw -2 sharp", true, L"-2.0 \"OFF\" \"N\" \"2\"", 4, 6 * 2},
      {"mode 0 is sharp", false, L"2.0 \"OFF\" \"N\" \"0\"", 4, 14 * 10},
      {"a mode that is no string is round", false, L"2.0 \"OFF\" \"N\" 2", 8, roundArea},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId src = run(c.cw ? kRectCw : kRectCcw, true, c.args);
    const std::vector<AcDbObjectId> out = results();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(closed(out[0]));
    const std::vector<Vert> v = vertsOf(out[0]);
    EXPECT_EQ(static_cast<int>(v.size()), c.verts);
    EXPECT_NEAR(area(out[0]), c.area, 1e-9);
    expectMidpointsAt(out[0], src, 2.0);
    // Round corners are quarter arcs of radius 2 about the source corners.
    int arcs = 0;
    for (const Vert& x : v) {
      if (x.bulge == 0) continue;
      ++arcs;
      EXPECT_NEAR(std::fabs(x.bulge), cstest::kQuarterBulge, 1e-12);
    }
    EXPECT_EQ(arcs, c.verts == 8 ? 4 : 0);
    eval(L"(entdel e)");
    for (AcDbObjectId id : out) {
      AcDbEntity* ent = nullptr;
      ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
      ent->erase();
      ent->close();
    }
  }
}

TEST_F(WOffsetTest, LinesMeetingArcsEitherWay) {
  // A half disc of radius 5 on its diameter, drawn both ways. Outward by 1
  // with round corners it grows by its perimeter and a unit disc; with
  // sharp ones the diameter's offset runs to the offset circle; inward by 1
  // it is the segment of the circle of radius 4 above the line y = 1.
  const std::vector<Vert> ccw = {{0, 0}, {10, 0, 1}};
  const std::vector<Vert> cw = {{0, 0, -1}, {10, 0}};
  const double round = 18.5 * kPi + 10;
  const double sharp = 36 * kPi - (36 * std::acos(1.0 / 6) - std::sqrt(35.0));
  const double inner = 16 * std::acos(0.25) - std::sqrt(15.0);
  const struct {
    const char* name;
    const std::vector<Vert>* verts;
    const wchar_t* args;
    double area;
    double dist;
  } cases[] = {
      {"ccw round", &ccw, L"1.0 \"OFF\" \"N\"", round, 1},  {"cw round", &cw, L"1.0 \"OFF\" \"N\"", round, 1},
      {"ccw sharp", &ccw, L"1.0 \"OFF\" \"N\" \"2\"", sharp, 0}, {"cw sharp", &cw, L"1.0 \"OFF\" \"N\" \"2\"", sharp, 0},
      {"ccw inward", &ccw, L"-1.0 \"OFF\" \"N\"", inner, 1}, {"cw inward", &cw, L"-1.0 \"OFF\" \"N\" \"2\"", inner, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId src = run(*c.verts, true, c.args);
    const std::vector<AcDbObjectId> out = results();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(closed(out[0]));
    EXPECT_NEAR(area(out[0]), c.area, 1e-9);
    if (c.dist > 0) expectMidpointsAt(out[0], src, c.dist);
    eval(L"(entdel e)");
    eval(L"(entdel (ssname (ssget \"X\" '((8 . \"OFF\"))) 0))");
  }
}

TEST_F(WOffsetTest, ArcsMeetingArcs) {
  // A lens of two arcs of radius 6.25 about (5, +-3.75). Outward by 1 with
  // round corners it grows by its perimeter and a unit disc; with sharp
  // ones the offset circles (radius 7.25) meet on the x axis.
  const std::vector<Vert> lens = {{0, 0, 0.5}, {10, 0, 0.5}};
  const double theta = 4 * std::atan(0.5), r = 6.25;
  const double lensArea = r * r * (theta - std::sin(theta));
  const double round = lensArea + 2 * r * theta + kPi;
  const double half = std::sqrt(7.25 * 7.25 - 3.75 * 3.75);
  const double theta2 = 2 * std::asin(half / 7.25);
  const double sharp = 7.25 * 7.25 * (theta2 - std::sin(theta2));
  const AcDbObjectId src = run(lens, true, L"1.0 \"OFF\" \"N\"");
  std::vector<AcDbObjectId> out = results();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(area(out[0]), round, 1e-9);
  expectMidpointsAt(out[0], src, 1.0);
  eval(L"(entdel (ssname (ssget \"X\" '((8 . \"OFF\"))) 0))");

  run(lens, true, L"1.0 \"OFF\" \"N\" \"2\"");
  out = results();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(closed(out[0]));
  const std::vector<Vert> v = vertsOf(out[0]);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(std::fabs(v[0].x - v[1].x), 2 * half, 1e-9);
  EXPECT_NEAR(v[0].y, 0, 1e-9);
  EXPECT_NEAR(area(out[0]), sharp, 1e-9);
}

TEST_F(WOffsetTest, ACollapsingArcIsBridgedBetweenItsNeighbours) {
  // A 10 x 4 plate whose right end has a half-circle nose of radius 1
  // between two short walls; inward by 1 the nose collapses to its centre
  // and the walls' offsets are joined by a bridge, then merged into one edge.
  run({{0, 0}, {10, 0}, {10, 1, 1.0}, {10, 3}, {10, 4}, {0, 4}}, true, L"-1.0 \"OFF\" \"N\"");
  const std::vector<AcDbObjectId> out = results();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(closed(out[0]));
  EXPECT_EQ(vertsOf(out[0]).size(), 4u);
  EXPECT_NEAR(area(out[0]), 8 * 2, 1e-9);
  // The rectangle 1..9 x 1..3; its right edge is the bridge, 1 from the
  // walls and sqrt 2 from the nose's ends.
  for (const Vert& v : vertsOf(out[0])) {
    EXPECT_EQ(v.bulge, 0.0);
    EXPECT_TRUE((std::fabs(v.x - 1) < 1e-12 || std::fabs(v.x - 9) < 1e-12) &&
                (std::fabs(v.y - 1) < 1e-12 || std::fabs(v.y - 3) < 1e-12))
        << v.x << ", " << v.y;
  }
}

TEST_F(WOffsetTest, ACollapsingArcLeavesNoTraceWhereItsNeighboursMeet) {
  // A wedge with a tip rounded at radius 1 about (10, 0): inward by 1 the
  // offsets of the two flanks meet exactly at the tip's centre.
  const double a = kPi / 6;
  const AcGePoint2d t1(10 + std::sin(a), -std::cos(a)), t2(10 + std::sin(a), std::cos(a));
  const double run1 = t1.x / std::cos(a);
  const AcGePoint2d A(0, t1.y - run1 * std::sin(a)), B(0, -A.y);
  const AcDbObjectId src =
      run({{A.x, A.y}, {t1.x, t1.y, std::tan(kPi * 2 / 3 / 4)}, {t2.x, t2.y}, {B.x, B.y}}, true, L"-1.0 \"OFF\" \"N\"");
  const std::vector<AcDbObjectId> out = results();
  ASSERT_EQ(out.size(), 1u);
  const std::vector<Vert> v = vertsOf(out[0]);
  ASSERT_EQ(v.size(), 3u);
  int atTip = 0;
  for (const Vert& x : v) {
    EXPECT_EQ(x.bulge, 0.0);
    if (std::hypot(x.x - 10, x.y) < 1e-9) ++atTip;
  }
  EXPECT_EQ(atTip, 1);
  expectMidpointsAt(out[0], src, 1.0);
}

TEST_F(WOffsetTest, CollinearLinesAndCocircularArcsAreMerged) {
  // A rectangle with a vertex halfway along its bottom edge.
  const AcDbObjectId rect = run({{0, 0}, {5, 0}, {10, 0}, {10, 6}, {0, 6}}, true, L"2.0 \"OFF\" \"N\" \"2\"");
  std::vector<AcDbObjectId> out = results();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(vertsOf(out[0]).size(), 4u);
  EXPECT_NEAR(area(out[0]), 140, 1e-9);
  expectMidpointsAt(out[0], rect, 2.0);
  eval(L"(entdel (ssname (ssget \"X\" '((8 . \"OFF\"))) 0))");

  // A circle of radius 3 drawn as four quarter arcs grows into one of radius
  // 4 of two arcs: merging never closes an arc into a whole turn.
  const AcDbObjectId circle =
      run({{3, 0, cstest::kQuarterBulge}, {0, 3, cstest::kQuarterBulge}, {-3, 0, cstest::kQuarterBulge}, {0, -3, cstest::kQuarterBulge}}, true, L"1.0 \"OFF\" \"N\"");
  out = results();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(closed(out[0]));
  EXPECT_EQ(vertsOf(out[0]).size(), 2u);
  EXPECT_NEAR(area(out[0]), kPi * 16, 1e-9);
  expectMidpointsAt(out[0], circle, 1.0);
}

TEST_F(WOffsetTest, ZeroDistanceCopiesTheSourceAndMayEraseIt) {
  const std::vector<Vert> src = {{0, 0, 0.5}, {10, 0}, {10, 6, -0.25}, {0, 6}, {0, 6}};
  const AcDbObjectId id = run(src, true, L"0.0 \"OFF\" \"y\"");
  const std::vector<AcDbObjectId> out = results();
  ASSERT_EQ(out.size(), 1u);
  const std::vector<Vert> v = vertsOf(out[0]);
  ASSERT_EQ(v.size(), src.size());  // vertex for vertex, no merge
  for (std::size_t i = 0; i < v.size(); ++i) {
    EXPECT_EQ(v[i].x, src[i].x);
    EXPECT_EQ(v[i].y, src[i].y);
    EXPECT_EQ(v[i].bulge, src[i].bulge);
  }
  EXPECT_TRUE(closed(out[0]));
  AcDbEntity* ent = nullptr;
  EXPECT_NE(acdbOpenObject(ent, id, AcDb::kForRead), Acad::eOk);  // erased
}

TEST_F(WOffsetTest, AnOpenSourceGivesAnOpenResultWithItsLastSegment) {
  // A U open at the top: outward by 1, round corners, both ends left open.
  const AcDbObjectId src = run({{0, 10}, {0, 0}, {10, 0}, {10, 10}}, false, L"1.0 \"OFF\" \"N\"");
  const std::vector<AcDbObjectId> out = results();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FALSE(closed(out[0]));
  const std::vector<Vert> v = vertsOf(out[0]);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(v.front().x, -1, 1e-12);
  EXPECT_NEAR(v.front().y, 10, 1e-12);
  EXPECT_NEAR(v.back().x, 11, 1e-12);
  EXPECT_NEAR(v.back().y, 10, 1e-12);
  expectMidpointsAt(out[0], src, 1.0);
}

TEST_F(WOffsetTest, NothingMadeLeavesTheSourceAndOtherEntitiesAreLeftAlone) {
  // Inward by 3 a 4 x 4 square leaves nothing: "Y" keeps the source.
  const AcDbObjectId sq = run({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, L"-3.0 \"OFF\" \"Y\"");
  EXPECT_TRUE(results().empty());
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenObject(ent, sq, AcDb::kForRead), Acad::eOk);
  ent->close();

  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0));
  const AcDbObjectId lineId = append(line);
  bind(L"L", lineId);
  const std::wstring before = drawingText();
  EXPECT_EQ(eval(L"(qev_woffset l 1.0 \"OFF\" \"Y\")"), L"nil");
  EXPECT_EQ(drawingText(), before);
}

// A band with a row of teeth (as bench/genwavy.py draws it): each tooth a
// rising flank, a half-circle cap of radius 0.5, a falling flank and a
// half-circle valley of radius 0.5, counter-clockwise.
std::vector<Vert> teeth(int count) {
  const double length = 4.0 * count;
  std::vector<Vert> v = {{0, -10}, {length, -10}};
  for (int k = 0; k < count; ++k) {
    const double x = length - 4.0 * k;
    v.push_back({x, 0});
    v.push_back({x - 1, 3, 1.0});
    v.push_back({x - 2, 3});
    v.push_back({x - 3, 0, -1.0});
  }
  v.push_back({0, 0});
  return v;
}

TEST_F(WOffsetTest, TeethWhoseOffsetsCrossAndCollapse) {
  // Inward the caps collapse and the flanks' offsets cross at every tooth:
  // one closed contour. Outward the valleys collapse; the half valley at the
  // left end leaves a piece that comes nearer the source than the distance,
  // and pieces are cut only where the raw offset crosses itself, so that
  // piece goes whole and the contour stays open there. Either way no result
  // comes nearer the source than the distance.
  for (const wchar_t* d : {L"-0.6", L"0.6"}) {
    SCOPED_TRACE(d);
    const AcDbObjectId src = run(teeth(20), true, std::wstring(d) + L" \"OFF\" \"N\"");
    const std::vector<AcDbObjectId> out = results();
    ASSERT_FALSE(out.empty());
    if (d[0] == L'-') {
      ASSERT_EQ(out.size(), 1u);
      EXPECT_TRUE(closed(out[0]));
    }
    for (AcDbObjectId id : out) {
      expectMidpointsAtLeast(id, src, 0.6 - 0.001);
      AcDbEntity* ent = nullptr;
      ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
      ent->erase();
      ent->close();
    }
    eval(L"(entdel e)");
  }
}

TEST_F(WOffsetTest, BadArgumentsAreNamedAndChangeNothing) {
  const AcDbObjectId id = polyline(kRectCcw, true);
  bind(L"E", id);
  const struct {
    const wchar_t* call;
    const wchar_t* message;
  } cases[] = {
      {L"(qev_woffset)", L"the first argument error!\n"},
      {L"(qev_woffset \"e\" 1.0 \"OFF\" \"N\")", L"the first argument error!\n"},
      {L"(qev_woffset e 2 \"OFF\" \"N\")", L"the Second parameter error!\n"},
      {L"(qev_woffset e)", L"the Second parameter error!\n"},
      {L"(qev_woffset e 1.0 1 \"N\")", L"the Third parameter error!\n"},
      {L"(qev_woffset e 1.0 \"OFF\" \"yes\")", L"the fourth parameter error!\n"},
      {L"(qev_woffset e 1.0 \"OFF\")", L"the fourth parameter error!\n"},
      // Beyond what the engine's grid can hold.
      {L"(qev_woffset e 1e17 \"OFF\" \"N\")", L"the Second parameter error!\n"},
      {L"(qev_woffset e -1e17 \"OFF\" \"N\")", L"the Second parameter error!\n"},
  };
  const std::wstring before = drawingText();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    const std::size_t seen = countOf(transcript(), c.message);
    EXPECT_EQ(eval(c.call), L"nil");
    EXPECT_EQ(countOf(transcript(), c.message), seen + 1);
    EXPECT_EQ(drawingText(), before);
  }
}

TEST_F(WOffsetTest, CoordinatesBeyondTheEnginesReachAreRefused) {
  const AcDbObjectId id = polyline({{0, 0}, {1e17, 0}, {1e17, 10}, {0, 10}}, true);
  bind(L"E", id);
  const std::wstring before = drawingText();
  EXPECT_EQ(eval(L"(qev_woffset e 1.0 \"OFF\" \"Y\")"), L"nil");
  EXPECT_EQ(countOf(transcript(), L"the first argument error!\n"), 1u);
  EXPECT_EQ(drawingText(), before);
}

// A plate whose top edge is a row of pointed teeth 1 wide and 2 high,
// counter-clockwise.
std::vector<Vert> sawBlade(int count) {
  std::vector<Vert> v = {{0, -10}, {1.0 * count, -10}};
  for (int k = 0; k < count; ++k) {
    const double x = count - k;
    v.push_back({x, 0});
    v.push_back({x - 0.5, 2});
  }
  v.push_back({0, 0});
  return v;
}

TEST_F(WOffsetTest, FeaturesNarrowerThanTwiceTheDistanceLeaveNoLooseArcs) {
  // Offset by 1.5 a tooth 1 wide has no room: round corners about the tips
  // (inward) or the notches (outward) run outside the part or into its
  // body. Only the one loop on the offset's side stays.
  struct Case {
    const wchar_t* what;
    const wchar_t* args;
    bool inward;
  };
  const Case cases[] = {
      {L"inward, round", L"-1.5 \"OFF\" \"N\"", true},
      {L"inward, sharp", L"-1.5 \"OFF\" \"N\" \"2\"", true},
      {L"outward, round", L"1.5 \"OFF\" \"N\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AcDbObjectId src = run(sawBlade(30), true, c.args);
    const std::vector<AcDbObjectId> out = results();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(closed(out[0]));
    // Inward the loop lies under the teeth's roots; outward it holds the
    // whole plate.
    double top = -HUGE_VAL, bottom = HUGE_VAL;
    for (const Vert& v : vertsOf(out[0])) {
      top = std::max(top, v.y);
      bottom = std::min(bottom, v.y);
    }
    if (c.inward) {
      EXPECT_LT(top, 0.0);
    } else {
      EXPECT_LT(bottom, -10.0);
    }
    expectMidpointsAtLeast(out[0], src, 1.5 - 0.001);
    eval(L"(entdel e)");
    eval(L"(entdel (ssname (ssget \"X\" '((8 . \"OFF\"))) 0))");
  }
}

TEST_F(WOffsetTest, ASerrationTheRayTestCannotDecideGoesByItsArea) {
  // 360 teeth round a disc of radius 50: no segment's side rays decide the
  // direction, so the sign of the area does.
  std::vector<Vert> serration;
  for (int k = 0; k < 720; ++k) {
    const double a = k * kGePi / 360, r = k % 2 == 0 ? 50 : 48;
    serration.push_back({r * std::cos(a), r * std::sin(a)});
  }
  for (const bool cw : {false, true}) {
    SCOPED_TRACE(cw ? "clockwise" : "counter-clockwise");
    std::vector<Vert> verts = serration;
    if (cw) std::reverse(verts.begin(), verts.end());
    const AcDbObjectId src = run(verts, true, L"-0.2 \"OFF\" \"N\"");
    const std::vector<AcDbObjectId> out = results();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(closed(out[0]));
    EXPECT_LT(area(out[0]), area(src));  // inward
    EXPECT_EQ(countOf(transcript(), L"Polyline have not Line segment or Arc segment"), 0u);
    eval(L"(entdel e)");
    eval(L"(entdel (ssname (ssget \"X\" '((8 . \"OFF\"))) 0))");
  }
}

}  // namespace
