// qev_key_linearc through LISP: runs of short segments refitted into lines
// and arcs on a copy of each polyline, checked in the saved drawing.

#include <gtest/gtest.h>

#include <cmath>

#include "contourtest.h"
#include <numbers>

namespace {

using dvtest::V;

class LineArcTest : public wktest::ContourTest {
 protected:
  // Vertices of an arc about c from angle a0 to a1 in n chords.
  static std::vector<V> chords(double cx, double cy, double r, double a0, double a1, int n) {
    std::vector<V> v;
    for (int k = 0; k <= n; ++k) {
      const double a = a0 + (a1 - a0) * k / n;
      v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return v;
  }
  // The one polyline the call added (the source is still there unless erased).
  std::vector<wktest::Saved> copies(const std::string& layer) {
    std::vector<wktest::Saved> out;
    for (const wktest::Saved& s : ofType(saved(), "LWPOLYLINE"))
      if (s.layer == layer) out.push_back(s);
    return out;
  }
  void makeLayer(const wchar_t* name) { eval(std::wstring(L"(entmake '((0 . \"LAYER\") (2 . \"") + name + L"\") (70 . 0)))"); }
};

TEST_F(LineArcTest, AQuarterCircleOfTenChordsBecomesOneArcUnlessTheRadiusLimitForbidsIt) {
  makeLayer(L"FIT");
  // Chord sagitta 0.154 at radius 50: the arc tolerance must exceed it.
  draw(L"Q", chords(0, 0, 50, 0, (std::numbers::pi / 2), 10));
  EXPECT_EQ(eval(L"(qev_key_linearc q 0.1 0.2 10 10000 \"FIT\" \"N\")"), L"nil");
  EXPECT_NE(transcript().find(L"\n0 LINE + 1 ARC = 1 \n"), std::wstring::npos);
  std::vector<wktest::Saved> fit = copies("FIT");
  ASSERT_EQ(fit.size(), 1u);
  EXPECT_TRUE(sameVerts(fit[0].verts, {{50, 0, std::tan(std::numbers::pi / 8)}, {0, 50}}));

  eval(L"(qev_key_linearc q 0.1 0.2 10 40 \"FIT\" \"N\")");
  EXPECT_NE(transcript().find(L"\n10 LINE + 0 ARC = 10 \n"), std::wstring::npos);
  // Clockwise, the arc's bulge is negative.
  draw(L"CW", dvtest::reversed(chords(0, 0, 50, 0, (std::numbers::pi / 2), 10)));
  eval(L"(qev_key_linearc cw 0.1 0.2 10 10000 \"0\" \"N\")");
  fit = copies("0");
  ASSERT_EQ(fit.size(), 3u);  // the two sources and the copy
  EXPECT_TRUE(sameVerts(fit.back().verts, {{0, 50, -std::tan(std::numbers::pi / 8)}, {50, 0}}));
}

TEST_F(LineArcTest, LinesAndTwoArcsAreCountedAndTheSourceErasedOnY) {
  // 10 collinear lines, then a quarter arc to the left and one to the right,
  // each of 15 chords: 40 segments. Under the largest radius 100 the flat
  // arc through the lines and the first chord is refused.
  std::vector<V> v;
  for (int k = 0; k < 10; ++k) v.push_back({5.0 * k, 0});
  for (const V& p : chords(50, 50, 50, -(std::numbers::pi / 2), 0, 15)) v.push_back(p);
  std::vector<V> right = chords(150, 50, 50, std::numbers::pi, (std::numbers::pi / 2), 15);
  v.insert(v.end(), right.begin() + 1, right.end());
  const AcDbObjectId source = draw(L"P", v);
  eval(L"(qev_key_linearc p 0.1 0.1 10 100 \"0\" \"y\")");
  EXPECT_NE(transcript().find(L"\n1 LINE + 2 ARC = 3 \n"), std::wstring::npos) << dv::toUtf8(transcript());
  EXPECT_TRUE(source.isErased());
  const std::vector<wktest::Saved> fit = copies("0");
  ASSERT_EQ(fit.size(), 1u);
  EXPECT_TRUE(sameVerts(fit[0].verts, {{0, 0}, {50, 0, std::tan(std::numbers::pi / 8)}, {100, 50, -std::tan(std::numbers::pi / 8)}, {150, 100}},
                        1e-6));
}

TEST_F(LineArcTest, ALargeArcIsDividedIntoChordsOfTheArcTolerance) {
  // Radius 20000 over 90 degrees, above the largest radius: chords of
  // sagitta 0.1 (248 of them), too long to join in the first pass and too
  // bent to join in the second; with tolerance 0 one chord.
  draw(L"BIG", {{20000, 0, std::tan(std::numbers::pi / 8)}, {0, 20000}});
  eval(L"(qev_key_linearc big 0.01 0.1 10 10000 \"0\" \"N\")");
  EXPECT_NE(transcript().find(L"\n248 LINE + 0 ARC = 248 \n"), std::wstring::npos);
  eval(L"(qev_key_linearc big 0.01 0 10 10000 \"0\" \"N\")");
  EXPECT_NE(transcript().find(L"\n1 LINE + 0 ARC = 1 \n"), std::wstring::npos);
  const std::vector<wktest::Saved> polys = copies("0");
  ASSERT_EQ(polys.size(), 3u);
  EXPECT_EQ(polys[1].verts.size(), 249u);
  for (const V& p : polys[1].verts) EXPECT_NEAR(std::hypot(p.x, p.y), 20000.0, 1e-6);
  EXPECT_TRUE(sameVerts(polys[2].verts, {{20000, 0}, {0, 20000}}));
}

TEST_F(LineArcTest, CollinearRunsDuplicatesAndClosingVertices) {
  struct Case {
    const char* what;
    std::vector<V> in;
    bool closed;
    const wchar_t* maxSeg;
    std::vector<V> want;
    bool wantClosed;
  };
  const std::vector<Case> cases = {
      {"ten short collinear lines", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}},
       false, L"2", {{0, 0}, {10, 0}}, false},
      {"long collinear lines join in the second pass", {{0, 0}, {20, 0}, {40, 0}, {60, 0}}, false, L"2", {{0, 0}, {60, 0}},
       false},
      {"a duplicate vertex goes", {{0, 0}, {20, 0}, {20, 0}, {20, 20}}, false, L"2", {{0, 0}, {20, 0}, {20, 20}}, false},
      {"first equal to last closes it", {{0, 0}, {20, 0}, {20, 20}, {0, 0}}, false, L"2", {{0, 0}, {20, 0}, {20, 20}}, true},
      {"a zigzag never becomes an arc", {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, false, L"5",
       {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, false},
      {"one vertex is copied unchanged", {{3, 4}}, false, L"2", {{3, 4}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AcDbObjectId source = draw(L"P", c.in, c.closed);
    eval(std::wstring(L"(qev_key_linearc p 0.01 0.01 ") + c.maxSeg + L" 10000 \"0\" \"Y\")");
    EXPECT_TRUE(source.isErased());
    ads_name last;
    AcDbObjectId copy;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    ASSERT_EQ(acdbGetObjectId(copy, last), Acad::eOk);
    EXPECT_NE(copy, source);
    EXPECT_TRUE(sameVerts(dvtest::verticesOf(copy), c.want));
    AcDbPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, copy, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(pl->isClosed(), c.wantClosed);
    pl->close();
  }
}

TEST_F(LineArcTest, BadArgumentsChangeNothing) {
  draw(L"P", {{0, 0}, {1, 0}, {2, 0}});
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    const wchar_t* message;
  };
  for (const Case& c : {Case{L"(qev_key_linearc)", L"\nParam(ads_name) error!"},
                        Case{L"(qev_key_linearc \"p\" 0.1 0.1 1 1 \"0\" \"N\")", L"\nParam(ads_name) error!"},
                        Case{L"(qev_key_linearc p 0.1 0.1 1 1 \"0\")", L"\nParam error!"},
                        Case{L"(qev_key_linearc p 0.1 \"x\" 1 1 \"0\" \"N\")", L"\nParam error!"},
                        Case{L"(qev_key_linearc p 0.1 0.1 1 1 0 \"N\")", L"\nParam error!"}}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(c.call), L"nil") << dv::toUtf8(c.call);
    EXPECT_EQ(transcript(), c.message) << dv::toUtf8(c.call);
  }
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
