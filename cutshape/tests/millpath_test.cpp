// Cutter bands (qev_mcpline) and milling relief circles (qev_draw_mill).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "contourtest.h"

namespace {

using cstest::kTol;
using cstest::Vert;

// A 10 by 10 square with its vertices listed counter-clockwise, used closed or open by several
// tests.
const std::vector<Vert> kSquareCcw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// Reverses vertex order only and leaves each bulge on its vertex, so it flips direction correctly
// only for bulge-free lists; contours with arcs are reversed by hand further down.
std::vector<Vert> reversed(std::vector<Vert> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

class BandTest : public cstest::ContourToolTest {
 protected:
  // The one band a call adds.
  std::vector<Vert> band(const std::wstring& call, AcDbObjectId* id = nullptr) {
    // Counting entities first lets added(before) return only what this call creates; the band must
    // be the single new entity, and an empty result makes the caller's size asserts fail instead
    // of indexing past the end.
    const std::size_t before = entities().size();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
    const std::vector<AcDbObjectId> ids = added(before);
    EXPECT_EQ(ids.size(), 1u);
    if (ids.empty()) return {};
    if (id) *id = ids[0];
    return vertsOf(ids[0]);
  }
  // A bulge of exactly 1.0 is a half-circle segment (bulge is tan of a quarter of the swept
  // angle), which is how the caps are drawn.
  static int halfDiscs(const std::vector<Vert>& v) {
    return static_cast<int>(std::count_if(v.begin(), v.end(), [](const Vert& x) { return x.bulge == 1.0; }));
  }
};

// Width 2 offsets the band by w/2 = 1 from the 10 by 10 square, so "O" spans -1 to 11 and "I"
// spans 1 to 9; colour 3.9 comes out as 3, and the width may be given as the text "2".
TEST_F(BandTest, OutsideAndInsideBandsLieOnTheirSideWhicheverWayTheContourRuns) {
  struct Case {
    bool ccw;
    const wchar_t* mode;
    double lo, hi;  // the band's extents
  };
  // Mode letters are case sensitive: lowercase "o" falls into the +w/2 rule, not the "O" rule.
  const Case cases[] = {
      {true, L"O", -1, 11}, {false, L"O", -1, 11}, {true, L"I", 1, 9}, {false, L"I", 1, 9},
      // any other text offsets by +w/2: outward on a counter-clockwise
      // contour, inward on a clockwise one
      {true, L"o", -1, 11}, {false, L"o", 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ccw ? "ccw " : "cw ") + dv::toUtf8(c.mode));
    // E is rebound to a fresh polyline on every pass, so each case starts from its own contour.
    bind(L"E", polyline(c.ccw ? kSquareCcw : reversed(kSquareCcw), true));
    AcDbObjectId id;
    const std::vector<Vert> v = band(std::wstring(L"(qev_mcpline e \"2\" 3.9 \"") + c.mode + L"\" \"MILL\")", &id);
    ASSERT_EQ(v.size(), 4u);
    for (const Vert& x : v) {
      // Each coordinate must sit on one of the two extents, which makes the band the offset square
      // with nothing extra.
      EXPECT_TRUE(std::fabs(x.x - c.lo) < kTol || std::fabs(x.x - c.hi) < kTol) << x.x;
      EXPECT_TRUE(std::fabs(x.y - c.lo) < kTol || std::fabs(x.y - c.hi) < kTol) << x.y;
      EXPECT_EQ(x.startWidth, 2.0);
      EXPECT_EQ(x.endWidth, 2.0);
    }
    EXPECT_EQ(layerOf(id), L"MILL");
    EXPECT_EQ(colorOf(id), 3);
  }
}

// Four vertices in gives four out; the first vertex moves from y = 10 to 11 and the second from x
// = 10 to 11, i.e. outward, as "O" does on the closed square.
TEST_F(BandTest, AnOpenContourIsJudgedAsIfClosed) {
  // An open clockwise U: "O" goes to its outside, as for the closed square.
  bind(L"E", polyline({{0, 10}, {10, 10}, {10, 0}, {0, 0}}));
  const std::vector<Vert> v = band(L"(qev_mcpline e 2 1 \"O\" \"MILL\")");
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(v[0].y, 11, kTol);
  EXPECT_NEAR(v[1].x, 11, kTol);
}

// Each cap is a bulge-1 semicircle of radius w/4 = 0.5 drawn with width w/2 = 1, so it covers
// radii 0 to 1 about the end point; vertices with default width link the caps to the width-2 body
// from (0,0) to (10,0).
TEST_F(BandTest, CentreBandOfOneLineHasHalfDiscsBehindItsStartAndBeyondItsEnd) {
  bind(L"E", polyline({{0, 0}, {10, 0}}));
  const std::vector<Vert> v = band(L"(qev_mcpline e 2 1 \"M\" \"MILL\")");
  const std::vector<Vert> want = {{0, 0},        {0, 0.5, 1, 1, 1},   {0, -0.5}, {0, 0, 0, 2, 2}, {10, 0},
                                  {10, 0},       {10, -0.5, 1, 1, 1}, {10, 0.5}, {10, 0}};
  ASSERT_EQ(v.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(v[i].x, want[i].x, kTol);
    EXPECT_NEAR(v[i].y, want[i].y, kTol);
    EXPECT_EQ(v[i].bulge, want[i].bulge);
    EXPECT_EQ(v[i].startWidth, want[i].startWidth);
  }
}

// A cap is added where two segments meet at an angle; the arc with bulge tan(pi/8) starts tangent
// to the first line, so only the two end caps remain, and the band's closed flag follows the
// input's.
TEST_F(BandTest, CentreBandCapsCornersButNotSmoothJoints) {
  struct Case {
    const char* name;
    std::vector<Vert> pl;
    bool closed;
    int discs;
  };
  const Case cases[] = {
      {"line-line corner: one start cap", {{0, 0}, {10, 0}, {10, 10}}, false, 3},
      {"line-arc corner: end and start cap", {{0, 0}, {10, 0, 0.5}, {10, 10}}, false, 4},
      {"tangent arc: no cap", {{0, 0}, {10, 0, std::tan(std::numbers::pi / 8)}, {15, 5}}, false, 2},
      {"closed square: start cap and three corners", kSquareCcw, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bind(L"E", polyline(c.pl, c.closed));
    AcDbObjectId id;
    const std::vector<Vert> v = band(L"(qev_mcpline e 2 1 \"M\" \"MILL\")", &id);
    EXPECT_EQ(halfDiscs(v), c.discs);
    EXPECT_EQ(isClosed(id), c.closed);
  }
  // A line-line corner's cap sits on the second line's start.
  bind(L"E", polyline({{0, 0}, {10, 0}, {10, 10}}));
  const std::vector<Vert> v = band(L"(qev_mcpline e 2 1 \"M\" \"MILL\")");
  ASSERT_GE(v.size(), 8u);
  EXPECT_NEAR(v[5].x, 9.5, kTol);
  EXPECT_NEAR(v[5].y, 0, kTol);
  EXPECT_EQ(v[5].bulge, 1.0);
}

// With half width 2 greater than the arc's radius 1 there is no inner edge, so the band becomes a
// sector: a semicircle of radius (1 + 2) / 2 = 1.5 about (1, 0), from x = -0.5 to 2.5, drawn with
// width 3, covering radii 0 to 3.
TEST_F(BandTest, AnArcTighterThanTheCutterIsFilledAsASector) {
  // A half circle of radius 1 about (1, 0) under a cutter of 4.
  bind(L"E", polyline({{-5, 0}, {0, 0, 1}, {2, 0}}));
  const std::vector<Vert> v = band(L"(qev_mcpline e 4 1 \"M\" \"MILL\")");
  const auto sector = std::find_if(v.begin(), v.end(), [](const Vert& x) { return x.startWidth == 3.0; });
  ASSERT_NE(sector, v.end());
  EXPECT_NEAR(sector->x, -0.5, kTol);
  EXPECT_NEAR(sector->y, 0, kTol);
  EXPECT_EQ(sector->bulge, 1.0);
  EXPECT_NEAR((sector + 1)->x, 2.5, kTol);
  EXPECT_NEAR((sector - 1)->x, 0, kTol);  // from the arc's start point
}

TEST_F(BandTest, BadArgumentsZeroWidthAndOtherEntitiesDrawNothing) {
  // E is a valid closed polyline, L a plain line and SS a selection set, so each case fails on its
  // arguments or entity type, not on a missing symbol.
  const AcDbObjectId pl = polyline(kSquareCcw, true);
  bind(L"E", pl);
  bind(L"L", append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0))));
  bindSet(L"SS", {pl});
  // Comparing the drawing's text before and after proves that no case added or changed anything.
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    const wchar_t* message;  // nullptr: silent
  };
  // qev_mcpline wants an entity name, so a selection set is refused; zero width or a non-polyline
  // entity returns quietly with no message.
  const Case cases[] = {
      {L"(qev_mcpline)", L"\nParam(ads_name) error!"},
      {L"(qev_mcpline ss 2 1 \"O\" \"MILL\")", L"\nParam(ads_name) error!"},
      {L"(qev_mcpline e)", L"\nParam error!"},
      {L"(qev_mcpline e 2 '(1) \"O\" \"MILL\")", L"\nParam error!"},
      {L"(qev_mcpline e 2 1 3 \"MILL\")", L"\nParam error!"},
      {L"(qev_mcpline e 2 1 \"O\")", L"\nParam error!"},
      {L"(qev_mcpline e 0 1 \"O\" \"MILL\")", nullptr},
      {L"(qev_mcpline l 2 1 \"M\" \"MILL\")", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.call));
    dv::transcriptClear();
    EXPECT_EQ(eval(c.call), L"nil");
    // The message must appear exactly once, so a check that reports twice also fails.
    if (c.message) EXPECT_EQ(countOf(transcript(), c.message), 1u) << dv::toUtf8(transcript());
    else EXPECT_EQ(transcript(), L"");
  }
  EXPECT_EQ(drawingText(), before);
}

// ---- relief circles ----

struct Circle {
  double x, y, r;
};

// Orders by x and falls back to y when x values differ by at most 1e-6, so computed centres sort
// the same way whatever order they were drawn in.
bool byPlace(const Circle& a, const Circle& b) { return std::fabs(a.x - b.x) > 1e-6 ? a.x < b.x : a.y < b.y; }

class ReliefTest : public cstest::ContourToolTest {
 protected:
  // Each new entity is opened as a circle, read, closed and checked for the MILL layer; one that
  // fails to open is skipped after the failed expectation.
  std::vector<Circle> circles(const std::wstring& call) {
    const std::size_t before = entities().size();
    EXPECT_EQ(eval(call), L"nil");
    std::vector<Circle> out;
    for (const AcDbObjectId& id : added(before)) {
      AcDbCircle* c = nullptr;
      EXPECT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eOk);
      if (!c) continue;
      out.push_back({c->center().x, c->center().y, c->radius()});
      c->close();
      EXPECT_EQ(layerOf(id), L"MILL");
    }
    std::sort(out.begin(), out.end(),
              byPlace);
    return out;
  }
  // want is taken by value so it can be sorted with the same ordering circles() gives got.
  static void expectCircles(const std::vector<Circle>& got, std::vector<Circle> want) {
    std::sort(want.begin(), want.end(),
              byPlace);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
      EXPECT_NEAR(got[i].r, want[i].r, 1e-9);
    }
  }
};

// k = sqrt(0.5) puts each centre at distance 1 from its corner along the 45-degree bisector, e.g.
// (0.707, 0.707) for (0, 0); radius 2 is half the diameter 4.
TEST_F(ReliefTest, ConvexCornersGetCirclesOnTheirBisectorsWhicheverWayTheContourRuns) {
  // Diameter 4, overcut 1: centres 1 inside each corner along the bisector.
  const double k = std::sqrt(0.5);
  const std::vector<Circle> want = {{k, k, 2}, {k, 10 - k, 2}, {20 - k, k, 2}, {20 - k, 10 - k, 2}};
  const std::vector<Vert> rect = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
  for (bool ccw : {true, false}) {
    SCOPED_TRACE(ccw);
    bind(L"E", polyline(ccw ? rect : reversed(rect), true));
    expectCircles(circles(L"(qev_draw_mill e 1.0 2.0 4 1 \"MILL\")"), want);
  }
  // An L shape: five convex corners, none at the reflex one (10, 10); a
  // straight vertex on the bottom edge gets nothing.
  bind(L"E", polyline({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, true));
  const std::vector<Circle> l = circles(L"(qev_draw_mill e 1.0 2.0 4 1 \"MILL\")");
  expectCircles(l, {{k, k, 2}, {k, 20 - k, 2}, {10 - k, 20 - k, 2}, {20 - k, k, 2}, {20 - k, 10 - k, 2}});
}

TEST_F(ReliefTest, ConvexArcsGetARelieffCircleTheirFullCircleOrNothingByRadius) {
  // A rounded rectangle with corner arcs of radius 2 (bulge tan(pi/8)).
  const double b = std::tan(std::numbers::pi / 8);
  const std::vector<Vert> rounded = {{2, 0},  {18, 0, b}, {20, 2},  {20, 8, b},
                                     {18, 10}, {2, 10, b}, {0, 8},   {0, 2, b}};
  bind(L"E", polyline(rounded, true));
  // r <= d1: a circle of diameter 1 reaching 0.5 beyond each arc's middle.
  const double k = std::sqrt(0.5) * (2 + 0.5 - 0.5);
  expectCircles(circles(L"(qev_draw_mill e 2.5 5.0 1 0.5 \"MILL\")"),
                {{2 - k, 2 - k, 0.5}, {2 - k, 8 + k, 0.5}, {18 + k, 2 - k, 0.5}, {18 + k, 8 + k, 0.5}});
  // d1 < r <= d2: the arcs' full circles; r > d2: nothing.
  expectCircles(circles(L"(qev_draw_mill e 1.0 2.5 1 0.5 \"MILL\")"),
                {{2, 2, 2}, {2, 8, 2}, {18, 2, 2}, {18, 8, 2}});
  expectCircles(circles(L"(qev_draw_mill e 0.5 1.5 1 0.5 \"MILL\")"), {});
  // The same contour drawn clockwise gives the same full circles.
  std::vector<Vert> cw;
  // Going backwards, the segment starting at vertex i is the old segment from i-1 to i, so it
  // takes that vertex's bulge negated; the modulo wraps i = 0 to the last vertex's bulge, the
  // closing segment.
  for (std::size_t i = rounded.size(); i-- > 0;) cw.push_back({rounded[i].x, rounded[i].y, -rounded[(i + rounded.size() - 1) % rounded.size()].bulge});
  bind(L"E", polyline(cw, true));
  expectCircles(circles(L"(qev_draw_mill e 1.0 2.5 1 0.5 \"MILL\")"),
                {{2, 2, 2}, {2, 8, 2}, {18, 2, 2}, {18, 8, 2}});
}

TEST_F(ReliefTest, AConcaveArcGetsNothing) {
  // The top edge bows inward.
  bind(L"E", polyline({{0, 0}, {20, 0}, {20, 10, -0.3}, {0, 10}}, true));
  // Large d1 and d2 put the inward arc's radius in range, so only its concavity keeps it from
  // getting a circle.
  const std::vector<Circle> c = circles(L"(qev_draw_mill e 100.0 200.0 4 1 \"MILL\")");
  for (const Circle& x : c) EXPECT_EQ(x.r, 2.0);  // corner circles only
}

TEST_F(ReliefTest, OpenPolylinesAndBadArgumentsDrawNothing) {
  const AcDbObjectId closed = polyline(kSquareCcw, true);
  bind(L"E", closed);
  bind(L"O", polyline(kSquareCcw));
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    const wchar_t* message;
  };
  // An open polyline is refused even though its vertices match E's; 65536 as the fifth argument is
  // refused with the same message as a string, and a missing layer fails silently.
  const Case cases[] = {
      {L"(qev_draw_mill o 1 2 4 1 \"MILL\")", L"\n polyline is not closed"},
      {L"(qev_draw_mill \"e\" 1 2 4 1 \"MILL\")", L"Argument should be an ads_name"},
      {L"(qev_draw_mill e 1 2 4 65536 \"MILL\")", L"dwid should be an double or int"},
      {L"(qev_draw_mill e \"1\" 2 4 1 \"MILL\")", L"dwid should be an double or int"},
      {L"(qev_draw_mill e 1 2 4 1 7)", L"csLayer should be an string"},
      {L"(qev_draw_mill e 1 2 4 1)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.call));
    dv::transcriptClear();
    EXPECT_EQ(eval(c.call), L"nil");
    if (c.message) EXPECT_EQ(countOf(transcript(), c.message), 1u) << dv::toUtf8(transcript());
    else EXPECT_EQ(transcript(), L"");
  }
  EXPECT_EQ(drawingText(), before);
  // A set uses its first entity; an empty set is refused.
  ads_name empty;
  // Creates a new empty selection set, bound to EMPTY so the call receives a set with no first
  // entity.
  acedSSAdd(nullptr, nullptr, empty);
  dv::RbPtr value(dv::rbNewName(RTPICKS, empty));
  acedPutSym(L"EMPTY", value.get());
  dv::transcriptClear();
  eval(L"(qev_draw_mill empty 1 2 4 1 \"MILL\")");
  EXPECT_EQ(countOf(transcript(), L"Argument should be an ads_name"), 1u);
  bindSet(L"SS", {closed});
  const std::size_t count = entities().size();
  eval(L"(qev_draw_mill ss 1.0 2.0 4 1 \"MILL\")");
  // A set holding the closed square yields one circle for each of its four convex corners.
  EXPECT_EQ(entities().size(), count + 4);
}

}  // namespace
