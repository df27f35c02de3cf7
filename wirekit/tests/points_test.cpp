// The extreme points of a selection (qev_key_wtblr, qev_xytblr) and its
// levels along an axis (qev_xyaxis), on drawings the tests make.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/session.h"
#include "wirekithost.h"

namespace {

class PointsTest : public wktest::WirekitHostTest {
 protected:
  // The printed values agree but for rounding: the same text between the
  // numbers, and numbers within 1e-6.
  static void expectNear(const std::wstring& actual, const std::wstring& expected) {
    const std::wregex number(L"-?[0-9.]+(e[-+][0-9]+)?");
    auto skeleton = [&](const std::wstring& t) { return std::regex_replace(t, number, L"#"); };
    auto numbers = [&](const std::wstring& t) {
      std::vector<double> v;
      for (std::wsregex_iterator it(t.begin(), t.end(), number), end; it != end; ++it) v.push_back(std::stod(it->str()));
      return v;
    };
    ASSERT_EQ(skeleton(actual), skeleton(expected)) << dv::toUtf8(actual);
    const std::vector<double> a = numbers(actual), e = numbers(expected);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], e[i], 1e-6) << dv::toUtf8(actual);
  }
  static AcDbObjectId polyline(std::initializer_list<std::array<double, 3>> vertices, bool closed = true) {
    auto* pl = new AcDbPolyline();
    unsigned i = 0;
    for (const auto& v : vertices) pl->addVertexAt(i++, AcGePoint2d(v[0], v[1]), v[2]);
    pl->setClosed(closed);
    return append(pl);
  }
  static AcDbObjectId circle(double x, double y, double r) {
    return append(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r));
  }
  static AcDbObjectId arc(double x, double y, double r, double fromDeg, double toDeg) {
    return append(new AcDbArc(AcGePoint3d(x, y, 0), r, fromDeg * M_PI / 180, toDeg * M_PI / 180));
  }
  static AcDbObjectId line(double x1, double y1, double x2, double y2) {
    return append(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)));
  }
  static AcDbObjectId text(double x, double y) {
    auto* t = new AcDbText(AcGePoint3d(x, y, 0), L"T", AcDbObjectId(), 2.0, 0.0);
    return append(t);
  }
  // The rectangle from (0,0) to (10,5).
  static AcDbObjectId rectangle() { return polyline({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}); }
  static const wchar_t* all() { return L"(ssget \"X\")"; }
};

// ---- extreme points ----

TEST_F(PointsTest, WtblrGivesTheFourPointsSizeCentreAndBox) {
  line(0, 0, 10, 5);
  EXPECT_EQ(eval(L"(qev_key_wtblr (ssget \"X\"))"),
            L"((10.0 5.0) (0.0 0.0) (0.0 0.0) (10.0 5.0) 10.0 5.0 5.0 2.5 (0.0 0.0) (10.0 5.0))");
  // An entity name works as a set of one; its set is released.
  bind(L"E", line(-3, 1, -2, 1));
  const std::size_t sets = dv::selectionSetCount();
  EXPECT_EQ(eval(L"(qev_key_wtblr e)"),
            L"((-3.0 1.0) (-3.0 1.0) (-3.0 1.0) (-2.0 1.0) 1.0 0.0 -2.5 1.0 (-3.0 1.0) (-2.0 1.0))");
  EXPECT_EQ(dv::selectionSetCount(), sets);
}

TEST_F(PointsTest, ExtremesOfCirclesArcsAndBulgedSegments) {
  const struct {
    const char* what;
    std::function<void()> draw;
    const wchar_t* points;  // top, bottom, left, right
  } cases[] = {
      {"circle", [] { circle(1, 1, 2); }, L"(1.0 3.0) (1.0 -1.0) (-1.0 1.0) (3.0 1.0)"},
      {"arc 0-90", [] { arc(0, 0, 1, 0, 90); }, L"(0.0 1.0) (1.0 0.0) (0.0 1.0) (1.0 0.0)"},
      {"arc 45-135", [] { arc(0, 0, 1, 45, 135); }, L"(0.0 1.0) (0.707107 0.707107) (-0.707107 0.707107) (0.707107 0.707107)"},
      {"arc 270-90 across 0", [] { arc(0, 0, 2, 270, 90); }, L"(0.0 2.0) (0.0 -2.0) (0.0 2.0) (2.0 0.0)"},
      // A half circle below the chord from (0,0) to (4,0), run clockwise.
      {"bulge -1", [] { polyline({{4, 0, -1}, {0, 0, 0}}, false); }, L"(4.0 0.0) (2.0 -2.0) (0.0 0.0) (4.0 0.0)"},
      // Mirrored arc: normal -Z, the quarter from (0,1) clockwise to (1,0)
      // as seen from above (taken counter-clockwise it would reach (-1,0)).
      {"mirrored arc", [] {
         auto* a = new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, -1), 1.0, M_PI / 2, M_PI);
         append(a);
       }, L"(0.0 1.0) (1.0 0.0) (0.0 1.0) (1.0 0.0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host->activate(host->newDrawing());
    c.draw();
    const std::wstring r = eval(L"(qev_key_wtblr (ssget \"X\"))");
    expectNear(r.substr(1, r.find(L") ", r.find(L") ", r.find(L") ", r.find(L") ") + 1) + 1) + 1)), c.points);
  }
}

TEST_F(PointsTest, XytblrGivesTheEndsOfOneSide) {
  rectangle();
  const struct {
    const wchar_t* side;
    const wchar_t* result;
  } cases[] = {
      {L"\"L\"", L"((0.0 5.0) (0.0 0.0))"}, {L"\"r\"", L"((10.0 5.0) (10.0 0.0))"},
      {L"\"U\"", L"((0.0 5.0) (10.0 5.0))"}, {L"\"D\"", L"((0.0 0.0) (10.0 0.0))"},
      {L"\"Q\"", L"nil"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(eval(L"(qev_xytblr (ssget \"X\") " + std::wstring(c.side) + L")"), c.result) << dv::toUtf8(c.side);
}

TEST_F(PointsTest, EqualTopsKeepTheFirstInWtblrAndBothInXytblr) {
  line(0, 5, 2, 5);
  line(8, 5, 9, 5);
  const std::wstring r = eval(L"(qev_key_wtblr (ssget \"X\"))");
  EXPECT_EQ(r.substr(0, 12), L"((0.0 5.0) (");
  EXPECT_EQ(eval(L"(qev_xytblr (ssget \"X\") \"R\")"), L"((9.0 5.0) (9.0 5.0))");
  EXPECT_EQ(eval(L"(qev_xytblr (ssget \"X\") \"L\")"), L"((0.0 5.0) (0.0 5.0))");
}

TEST_F(PointsTest, TextsOnlyAndBadArgumentsWithTheirMessages) {
  text(0, 0);
  EXPECT_EQ(eval(L"(qev_key_wtblr (ssget \"X\"))"),
            L"((-1.0e+20 -1.0e+20) (1.0e+20 1.0e+20) (1.0e+20 1.0e+20) (-1.0e+20 -1.0e+20) 2.0e+20 2.0e+20 0.0 0.0 "
            L"(-1.0e+20 -1.0e+20) (1.0e+20 1.0e+20))");
  EXPECT_EQ(eval(L"(qev_xytblr (ssget \"X\") \"L\")"), L"nil");
  EXPECT_EQ(eval(L"(qev_key_wtblr (ssadd))"), L"nil");
  const struct {
    const wchar_t* call;
    const wchar_t* message;
  } bad[] = {
      {L"(qev_key_wtblr \"x\")", L"\nParam(ads_name) error! "},
      {L"(qev_key_wtblr)", L"\nParam(ads_name) error! "},
      {L"(qev_xytblr 1 \"L\")", L"\nParam(ads_name) error! "},
      {L"(qev_xytblr (ssget \"X\") 1)", L"\nParam error! "},
      {L"(qev_xytblr (ssget \"X\"))", L"\nParam error! "},
  };
  for (const auto& b : bad) {
    dv::transcriptClear();
    EXPECT_EQ(eval(b.call), L"nil") << dv::toUtf8(b.call);
    EXPECT_EQ(transcript(), b.message) << dv::toUtf8(b.call);
  }
}

// ---- levels along an axis ----

TEST_F(PointsTest, XyaxisLevelsOfARectangleWithAndWithoutFillets) {
  polyline({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}});
  EXPECT_EQ(eval(L"(qev_xyaxis (ssget \"X\") \"Y\" 0 0)"), L"((0.0 0.0 0.0) (0.0 50.0 0.0))");
  EXPECT_EQ(eval(L"(qev_xyaxis (ssget \"X\") \"x\" 50 0)"), L"((0.0 50.0 0.0) (100.0 50.0 0.0))");
  EXPECT_EQ(eval(L"(qev_xyaxis (ssget \"X\") \"Y\" 0 5)"), L"((-5.0 0.0 0.0) (-5.0 50.0 0.0))");
  EXPECT_EQ(eval(L"(qev_xyaxis (ssget \"X\") \"X\" 0 5.0)"), L"((0.0 -5.0 0.0) (100.0 -5.0 0.0))");

  host->activate(host->newDrawing());
  const double b = std::tan(M_PI / 8);  // quarter-circle fillets of radius 5
  polyline({{5, 0, 0}, {95, 0, b}, {100, 5, 0}, {100, 45, b}, {95, 50, 0}, {5, 50, b}, {0, 45, 0}, {0, 5, b}});
  EXPECT_EQ(eval(L"(qev_xyaxis (ssget \"X\") \"Y\" 0 0)"), L"((0.0 0.0 0.0) (0.0 50.0 0.0))");
  EXPECT_EQ(eval(L"(qev_xyaxis (ssget \"X\") \"X\" 0 0)"), L"((0.0 0.0 0.0) (100.0 0.0 0.0))");
}

TEST_F(PointsTest, XyaxisLevelsOfACircleComeFromTheBoxEdges) {
  circle(0, 0, 10);
  EXPECT_EQ(eval(L"(qev_xyaxis (ssget \"X\") \"Y\" 0 0)"),
            L"((0.0 -10.0 0.0) (0.0 0.0 0.0) (0.0 10.0 0.0))");
}

TEST_F(PointsTest, XyaxisWindowAndCloseLevels) {
  line(0, 0, 100, 0);
  line(10, 20, 90, 20.0005);  // one level with y 20
  line(30, 40, 90, 40.002);   // two levels
  line(20, 70, 90, 70);
  EXPECT_EQ(eval(L"(qev_xyaxis (ssget \"X\") \"Y\" 100 0)"),
            L"((100.0 0.0 0.0) (90.0 20.0005 0.0) (30.0 40.0 0.0) (90.0 40.002 0.0) (90.0 70.0 0.0))");
  // The window keeps what lies in it (0.001 to spare); the box edges reach
  // y 0 and 70 outside it.
  EXPECT_EQ(eval(L"(qev_xyaxis (ssget \"X\") \"Y\" 0 0 \"w\" '(0 0) '(50 60 3))"),
            L"((0.0 0.0 0.0) (10.0 20.0 0.0) (30.0 40.0 0.0))");
  // A missing second corner repeats the first.
  EXPECT_EQ(eval(L"(qev_xyaxis (ssget \"X\") \"Y\" 0 0 \"W\" '(10 20))"), L"((10.0 20.0 0.0))");
}

// Points closer than 0.001 along the axis are one level. Their order is the
// one the exchange sort leaves (a point more than 0.001 lower moves ahead,
// swapping places with the one it passes; the order itself is tested
// directly in tools/tests/axisorder_test.cpp), so that of two equally near
// the reference line the one that comes first after it stands for the
// level: a lower point after a tie changes which. A later point stands for
// the level only when nearer the line by more than 0.001, and the next
// level starts more than 0.001 above the point standing for this one. The
// window leaves out the box's edges.
TEST_F(PointsTest, XyaxisPointsOfALevelInTheOrderTheExchangeSortLeaves) {
  struct Case {
    const char* what;
    std::vector<std::array<double, 2>> centres;
    const wchar_t* window;
    const wchar_t* levels;
  } cases[] = {
      {"a tie, a lower point after it: the tie turns round", {{-3, 5}, {3, 5}, {0, 1}}, L"'(-3.5 0.5) '(3.5 5.5)",
       L"((0.0 1.0 0.0) (3.0 5.0 0.0))"},
      {"the same, the tie the other way round", {{3, 5}, {-3, 5}, {0, 1}}, L"'(-3.5 0.5) '(3.5 5.5)",
       L"((0.0 1.0 0.0) (-3.0 5.0 0.0))"},
      {"a symmetric die part", {{10, 30}, {-10, 30}, {0, 15}}, L"'(-10.5 14.5) '(10.5 30.5)",
       L"((0.0 15.0 0.0) (-10.0 30.0 0.0))"},
      {"the lower point first: the tie keeps its order", {{0, 1}, {-3, 5}, {3, 5}}, L"'(-3.5 0.5) '(3.5 5.5)",
       L"((0.0 1.0 0.0) (-3.0 5.0 0.0))"},
      {"two lower points: turned twice", {{-3, 5}, {3, 5}, {0, 1}, {0, 2}}, L"'(-3.5 0.5) '(3.5 5.5)",
       L"((0.0 1.0 0.0) (0.0 2.0 0.0) (-3.0 5.0 0.0))"},
      {"within the tolerance, the higher first", {{-3, 5.0005}, {3, 5}}, L"'(-3.5 4.5) '(3.5 5.5)",
       L"((-3.0 5.0005 0.0))"},
      {"a chain: a level reaches 0.001 above its lowest point", {{-3, 5.0016}, {3, 5}, {-3, 5.0008}},
       L"'(-3.5 4.5) '(3.5 5.5)", L"((3.0 5.0 0.0) (-3.0 5.0016 0.0))"},
      {"a later point nearer the line by no more than 0.001 does not stand for the level",
       {{-3.0008, 5}, {3, 5}}, L"'(-3.5 4.5) '(3.5 5.5)", L"((-3.0008 5.0 0.0))"},
      {"one nearer by more does", {{-3.002, 5}, {3, 5}}, L"'(-3.5 4.5) '(3.5 5.5)", L"((3.0 5.0 0.0))"},
      {"the next point is measured from the one standing for the level",
       {{-3, 5}, {0, 5.0008}, {2, 5.0016}}, L"'(-3.5 4.5) '(3.5 5.5)", L"((0.0 5.0008 0.0))"},
  };
  for (const Case& c : cases) {
    host->activate(host->newDrawing());
    for (const auto& centre : c.centres) circle(centre[0], centre[1], 1);
    EXPECT_EQ(eval(std::wstring(L"(qev_xyaxis (ssget \"X\") \"Y\" 0 0 \"W\" ") + c.window + L")"), c.levels) << c.what;
  }
}

TEST_F(PointsTest, XyaxisBadArgumentsAndNothingToMeasureGiveNilSilently) {
  rectangle();
  bind(L"E", circle(50, 50, 3));
  for (const wchar_t* call :
       {L"(qev_xyaxis e \"Y\" 0 0)", L"(qev_xyaxis (ssadd) \"Y\" 0 0)", L"(qev_xyaxis (ssget \"X\") 1 0 0)",
        L"(qev_xyaxis (ssget \"X\") \"Y\" \"0\" 0)", L"(qev_xyaxis (ssget \"X\") \"Y\" 0)",
        L"(qev_xyaxis (ssget \"X\") \"Y\" 0 0 1)", L"(qev_xyaxis (ssget \"X\") \"Y\" 0 0 \"W\")",
        L"(qev_xyaxis (ssget \"X\") \"Y\" 0 0 \"W\" '(0 0) 5)", L"(qev_xyaxis)"}) {
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
  }
  EXPECT_EQ(transcript(), L"");
}

}  // namespace
