// qev_spop through LISP: stepped copies of lines, arcs, circles and
// polylines (patterns S and C, stretches), checked in the saved drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "contourtest.h"

namespace {

using dvtest::V;

const wchar_t* const kSpopUsage = L"\nParam(ads_name) error! [_command (qev_spop  ss1 len dep lay yn it cs p1 p2 p3)]";

class SpopTest : public wktest::ContourTest {
 protected:
  AcDbObjectId line(const wchar_t* sym, double x0, double y0, double x1, double y1) {
    const AcDbObjectId id = append(new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0)));
    bind(sym, id);
    return id;
  }
  // The last entity's vertices (the copy the call made).
  static std::vector<V> lastVerts(bool* closed = nullptr) {
    ads_name n;
    AcDbObjectId id;
    acdbEntLast(n);
    acdbGetObjectId(id, n);
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return {};
    if (closed) *closed = pl->isClosed();
    pl->close();
    return dvtest::verticesOf(id);
  }
};

TEST_F(SpopTest, PatternSCentresAnOddNumberOfStepsOnALine) {
  line(L"L100", 0, 0, 100, 0);
  eval(L"(qev_spop l100 10 2 \"0\" \"N\" \"1\" \"S\")");
  std::vector<V> want = {{0, 0}, {5, 0}};
  for (int i = 1; i <= 9; ++i) {
    if (i % 2 == 1) want.insert(want.end(), {{5.0 + 10 * (i - 1), -2}, {5.0 + 10 * i, -2}});
    want.push_back({5.0 + 10 * i, 0});
  }
  want.push_back({100, 0});  // 5 teeth 2 deep on the right
  const std::vector<wktest::Saved> polys = ofType(saved(), "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_TRUE(sameVerts(polys[0].verts, want));

  struct Case {
    double length;
    std::vector<V> want;
  };
  for (const Case& c : {Case{25, {{0, 10}, {7.5, 10}, {7.5, 8}, {17.5, 8}, {17.5, 10}, {25, 10}}},
                        Case{9, {{0, 10}, {9, 10}}}}) {
    line(L"L", 0, 10, c.length, 10);
    eval(L"(qev_spop l 10 2 \"0\" \"N\" 1 \"s\")");
    EXPECT_TRUE(sameVerts(lastVerts(), c.want)) << c.length;
  }
}

TEST_F(SpopTest, PatternCCarriesTheLeftoverLengthToTheNextSegment) {
  draw(L"P", {{0, 0}, {35, 0}, {60, 0}, {75, 0}});
  eval(L"(qev_spop p 10 2 \"0\" \"N\" \"1\" \"c\")");
  // 35: one tooth, 5 carried; 25: the first step ends 5 after its start;
  // 15 (below 2 x 10): no step.
  EXPECT_TRUE(sameVerts(lastVerts(), {{0, 0}, {10, 0}, {10, -2}, {20, -2}, {20, 0}, {30, 0}, {35, 0}, {40, 0},
                                      {40, -2}, {50, -2}, {50, 0}, {60, 0}, {75, 0}}));
}

TEST_F(SpopTest, TeethPointInwardOnClosedPolylinesAndCircles) {
  const std::vector<V> box = {{0, 0}, {50, 0}, {50, 30}, {0, 30}};
  for (const std::vector<V>& verts : {box, dvtest::reversed(box)}) {
    draw(L"B", verts, true);
    eval(L"(qev_spop b 10 2 \"0\" \"N\" \"1\" \"S\")");
    bool closed = false;
    const std::vector<V> got = lastVerts(&closed);
    EXPECT_TRUE(closed);
    int inner = 0;
    for (const V& v : got) {
      EXPECT_TRUE(v.x >= -1e-9 && v.x <= 50 + 1e-9 && v.y >= -1e-9 && v.y <= 30 + 1e-9) << v.x << "," << v.y;
      inner += (std::fabs(v.y - 2) < 1e-9 || std::fabs(v.y - 28) < 1e-9) ? 1 : 0;
    }
    EXPECT_GT(inner, 0);
  }
  append(new AcDbCircle(AcGePoint3d(0, 100, 0), AcGeVector3d::kZAxis, 20));
  eval(L"(qev_spop (entlast) 5 2 \"0\" \"N\" \"1\" \"S\")");
  bool closed = false;
  const std::vector<V> ring = lastVerts(&closed);
  EXPECT_TRUE(closed);
  ASSERT_GT(ring.size(), 10u);
  for (const V& v : ring) {
    const double r = std::hypot(v.x, v.y - 100);
    EXPECT_TRUE(std::fabs(r - 20) < 1e-9 || std::fabs(r - 18) < 1e-9) << r;
    EXPECT_LE(v.bulge, 0.0);  // clockwise pieces
  }
}

TEST_F(SpopTest, ArcTeethAreConcentricOnTheRightOfTravel) {
  // Counter-clockwise about +Z, and the same quarter about -Z (clockwise
  // seen from +Z): the teeth go out, then in.
  struct Case {
    AcGeVector3d normal;
    double toothRadius;
  };
  for (const Case& c : {Case{AcGeVector3d::kZAxis, 52}, Case{-AcGeVector3d::kZAxis, 48}}) {
    append(new AcDbArc(AcGePoint3d(0, 0, 0), c.normal, 50, 0, M_PI / 2));
    eval(L"(qev_spop (entlast) 10 2 \"0\" \"N\" \"1\" \"S\")");
    const std::vector<V> got = lastVerts();
    ASSERT_GT(got.size(), 5u);
    int teeth = 0;
    for (const V& v : got) {
      const double r = std::hypot(v.x, v.y);
      EXPECT_TRUE(std::fabs(r - 50) < 1e-9 || std::fabs(r - c.toothRadius) < 1e-9) << r;
      teeth += std::fabs(r - c.toothRadius) < 1e-9 ? 1 : 0;
      if (v.bulge != 0) {
        EXPECT_EQ(v.bulge > 0, c.normal.z > 0);
      }
    }
    EXPECT_EQ(teeth % 2, 0);
    EXPECT_GT(teeth, 0);
  }
}

TEST_F(SpopTest, AStretchStepsOnlyItsSegmentsAndNeedsVertices) {
  draw(L"R", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
  eval(L"(qev_spop r 10 2 \"0\" \"y\" \"2\" \"S\" '(100 0) '(0 0))");
  bool closed = false;
  const std::vector<V> got = lastVerts(&closed);
  EXPECT_TRUE(closed);  // the rest of the loop is kept
  ASSERT_EQ(got.size(), 24u);
  EXPECT_TRUE(sameVerts({got[2], got[3]}, {{5, 2}, {15, 2}}));  // counter-clockwise: teeth inward
  EXPECT_TRUE(sameVerts({got[21], got[22], got[23]}, {{100, 0}, {100, 50}, {0, 50}}));
  EXPECT_EQ(eval(L"(entget r)"), L"nil");  // erased on "y"

  draw(L"R2", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true);
  expectRefused(L"\nSome of points is error( is not in polyline vertex)\n",
                {L"(qev_spop r2 10 2 \"0\" \"N\" 2 \"S\" '(100 0) '(0 50))",
                 L"(qev_spop r2 10 2 \"0\" \"N\" 2 \"S\" '(100 0) '(7 7))"});
}

TEST_F(SpopTest, BadArgumentsChangeNothing) {
  line(L"L", 0, 0, 100, 0);
  expectRefused(kSpopUsage,
                {L"(qev_spop l 10 2 \"0\" \"N\" \"1\")", L"(qev_spop l \"10\" 2 \"0\" \"N\" \"1\" \"S\")",
                 L"(qev_spop l 10 2 \"0\" \"N\" 1.0 \"S\")", L"(qev_spop l 10 2 \"0\" \"N\" 2 \"S\" '(0 0))",
                 L"(qev_spop 5 10 2 \"0\" \"N\" 1 \"S\")", L"(qev_spop l 0 2 \"0\" \"N\" 1 \"S\")"});
}

TEST_F(SpopTest, CopiesPastWhatOneCallMayMakeAreRefusedBeforeAnyIsMade) {
  // Pattern S on a line of n steps (n odd) lists 2n + 4 vertices: 499,999
  // steps would make 1,000,002, two lines of 249,999 steps 500,002 each;
  // steps of 1e-5 on 100 units would be ten million, and the others far
  // more. Each call is refused with the usage message and nothing changes.
  line(L"L", 0, 0, 500000, 0);
  line(L"M", 0, 10, 250000, 10);
  line(L"N", 0, 20, 250000, 20);
  line(L"S", 0, 30, 100, 30);
  append(new AcDbCircle(AcGePoint3d(0, 100, 0), AcGeVector3d::kZAxis, 20));
  eval(L"(setq c (entlast) mn (ssadd m (ssadd n)))");
  draw(L"P", {{0, 0}, {35, 0}, {60, 0}, {75, 0}});
  expectRefused(kSpopUsage,
                {L"(qev_spop l 1 2 \"0\" \"Y\" 1 \"S\")", L"(qev_spop mn 1 2 \"0\" \"Y\" 1 \"S\")",
                 L"(qev_spop s 0.00001 2 \"0\" \"Y\" 1 \"S\")", L"(qev_spop s 1e-12 2 \"0\" \"Y\" 1 \"C\")",
                 L"(qev_spop c 1e-5 2 \"0\" \"Y\" 1 \"S\")", L"(qev_spop c 1e-5 2 \"0\" \"Y\" 1 \"C\")",
                 L"(qev_spop p 1e-300 2 \"0\" \"Y\" 1 \"C\")",
                 L"(qev_spop p 1e-6 2 \"0\" \"Y\" 2 \"S\" '(35 0) '(60 0))"});

  // 499,997 steps make 999,998 vertices: within the bound.
  line(L"L", 0, 0, 499998, 0);
  eval(L"(qev_spop l 1 2 \"0\" \"N\" 1 \"S\")");
  EXPECT_EQ(lastVerts().size(), 999998u);
}

TEST_F(SpopTest, TheUsersBreakWhileTheStepsAreListedLeavesTheDrawingAsItWas) {
  // A line of 1,999 steps (4,002 vertices) then a polyline: the break
  // lands at each poll in turn, in the evaluation, between the entities or
  // while the steps are listed. The call is cancelled, no copy is made and
  // no source erased; once the break comes too late, both are stepped and
  // erased.
  line(L"L", 0, 0, 2000, 0);
  draw(L"P", {{0, 10}, {35, 10}, {60, 10}, {75, 10}});
  eval(L"(setq both (ssadd p (ssadd l)))");
  const std::wstring before = drawingText();
  const std::uint64_t polls = breakAtEveryPollOf(L"(qev_spop both 1 2 \"0\" \"Y\" 1 \"S\")",
                                                 [&] { EXPECT_EQ(drawingText(), before); });
  EXPECT_GE(polls, 1u + 2 + 4002 / 64);  // the call, the two entities, the vertices
  EXPECT_EQ(eval(L"(list (entget l) (entget p) (sslength (ssget \"X\")))"), L"(nil nil 2)");
}

}  // namespace
