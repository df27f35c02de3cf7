// The corner analysis on outlines held in memory: which corners get records,
// in which order, and which of them are convex.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "base/rblist.h"
#include "base/session.h"
#include "commands/cornerfix.h"

// A named namespace: the folder's tests build as one unit.
namespace cornerfix_analysis {
namespace {

struct Vx {
  double x, y, bulge = 0.0;
};

// An LWPOLYLINE data list through the vertices.
CAdsResbufPolyline outline(const std::vector<Vx>& vs, bool closed) {
  resbuf* head = dv::rbNewString(0, L"LWPOLYLINE");
  resbuf* tail = head;
  auto add = [&](resbuf* rb) {
    tail->rbnext = rb;
    tail = rb;
  };
  add(dv::rbNewString(8, L"0"));
  add(dv::rbNewLong(90, static_cast<std::int32_t>(vs.size())));
  add(dv::rbNewShort(70, closed ? 1 : 0));
  for (const Vx& v : vs) {
    add(dv::rbNewPoint(10, v.x, v.y, 0.0));
    add(dv::rbNewReal(40, 0.0));
    add(dv::rbNewReal(41, 0.0));
    add(dv::rbNewReal(42, v.bulge));
  }
  CAdsResbufPolyline pl;
  pl.Attach(head, 1);
  return pl;
}

std::vector<Vx> reversed(std::vector<Vx> vs) {
  // The same outline the other way round: the bulge of each segment moves to
  // its other end and changes sign.
  std::vector<Vx> out;
  const std::size_t n = vs.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Vx& v = vs[n - 1 - k];
    const Vx& before = vs[(2 * n - 2 - k) % n];
    out.push_back({v.x, v.y, -before.bulge});
  }
  return out;
}

// One record as text: "v3+" a convex sharp corner at vertex 3, "a1-" a
// concave arc segment 1.
std::wstring records(const CFixAngleArray& corners) {
  std::wstring out;
  for (INT_PTR k = 0; k < corners.m_arr.GetSize(); ++k) {
    const CFixAngle& c = corners.m_arr[k];
    if (!out.empty()) out += L' ';
    out += (c.m_bArc ? L"a" : L"v") + std::to_wstring(c.GetCornerIndex()) + (c.m_bConvex ? L"+" : L"-");
  }
  return out;
}

class CornerAnalysis : public ::testing::Test {
 protected:
  void SetUp() override { dv::resetSession(); }
  void TearDown() override { dv::resetSession(); }
};

// An arc of 90 degrees leaving (10, 0) with its start tangent `turn` degrees
// left of the incoming line, then back to the start in two lines.
std::vector<Vx> arcJoint(double turnDegrees) {
  const double deg = std::numbers::pi / 180.0;
  const double chord = (turnDegrees + 45.0) * deg;  // tangent = chord - half the sweep
  const double ex = 10.0 + 10.0 * std::cos(chord), ey = 10.0 * std::sin(chord);
  return {{0, 0}, {10, 0, std::tan(std::numbers::pi / 8)}, {ex, ey}, {0, ey}};
}

TEST_F(CornerAnalysis, CornersAreFoundFromTheEndAndConvexAgainstTheWayTheContourRuns) {
  const std::vector<Vx> rectangle = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  const std::vector<Vx> ell = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
  // A 1 degree bend at vertex 1; a straight run through vertex 2.
  const std::vector<Vx> bend = {{0, 0}, {10, 0}, {20, 10 * std::tan(std::numbers::pi / 180)},
                                {30, 20 * std::tan(std::numbers::pi / 180)},
                                {30, 10}, {0, 10}};
  struct Case {
    const char* name;
    std::vector<Vx> vertices;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"rectangle counter-clockwise", rectangle, L"v0+ v3+ v2+ v1+"},
      {"rectangle clockwise", reversed(rectangle), L"v0+ v3+ v2+ v1+"},
      {"L counter-clockwise", ell, L"v0+ v5+ v4+ v3- v2+ v1+"},
      {"L clockwise", reversed(ell), L"v0+ v5+ v4+ v3+ v2- v1+"},  // (4, 4) is vertex 2 now
      {"1 degree bend and a straight joint", bend, L"v0+ v5+ v4+ v3+ v1+"},
      // The arc meets the line at 10 degrees: smooth, no corner at vertex 1;
      // its end meets the next line at 80 degrees.
      {"10 degree arc joint", arcJoint(10), L"v0+ v3+ v2+ a1+"},
      {"20 degree arc joint", arcJoint(20), L"v0+ v3+ v2+ a1+ v1+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAdsResbufPolyline pl = outline(c.vertices, true);
    CFixAngleArray corners;
    ASSERT_EQ(corners.Analyse(pl), 1);
    EXPECT_EQ(records(corners), c.expected);
    for (INT_PTR k = 0; k < corners.m_arr.GetSize(); ++k) EXPECT_EQ(corners.m_arr[k].m_pPolyline, &pl);
  }
  EXPECT_EQ(dv::transcript(), L"");
}

TEST_F(CornerAnalysis, ArcsAreConvexWhenTheyBulgeOutOfTheContour) {
  // A slot: two half circles; and a rectangle with a half-circle notch.
  const std::vector<Vx> slot = {{0, 0}, {20, 0, 1.0}, {20, 10}, {0, 10, 1.0}};
  const std::vector<Vx> notch = {{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10, -1.0}, {16, 10}, {16, 20}, {0, 20}};
  for (const auto& [vertices, expected] :
       {std::pair{slot, L"a3+ a1+"}, std::pair{reversed(slot), L"a3+ a1+"},
        std::pair{notch, L"v0+ v7+ v6+ a4- v3+ v2+ v1+"}}) {
    CAdsResbufPolyline pl = outline(vertices, true);
    CFixAngleArray corners;
    ASSERT_EQ(corners.Analyse(pl), 1);
    EXPECT_EQ(records(corners), expected);
  }
}

TEST_F(CornerAnalysis, AnOpenContourWithoutALoopHasNoCorners) {
  CAdsResbufPolyline open = outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
  CFixAngleArray corners;
  EXPECT_EQ(corners.Analyse(open), 0);
  EXPECT_EQ(corners.m_arr.GetSize(), 0);
  EXPECT_EQ(open.getPointCount(), 4);  // nothing appended
  EXPECT_EQ(dv::transcript(), L"\nPLINE不闭合,不能处理!");
  // A loop inside an open polyline, closed at vertices 1 and 6 where it runs
  // straight on: its other corners only.
  CAdsResbufPolyline tail =
      outline({{0, -5}, {0, 0}, {10, 0}, {10, 10}, {-10, 10}, {-10, 0}, {0, 0}, {0, 5}}, false);
  CFixAngleArray loop;
  ASSERT_EQ(loop.Analyse(tail), 1);
  EXPECT_EQ(records(loop), L"v5+ v4+ v3+ v2+");
}

}  // namespace
}  // namespace cornerfix_analysis
