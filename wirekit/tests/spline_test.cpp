// qev_spline through LISP on drawings whose splines and ellipses ezdxf
// wrote: sampling steps, closeness to the curve (measured by ezdxf), the
// arcs of ellipses, the erase and explode options and the messages.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "contourtest.h"

namespace {

using dvtest::V;

const std::wstring kSplineUsage = L" error! [_command ads_name arcnums precision LayerName EraseFlag]";

class SplineTest : public wktest::ContourTest {
 protected:
  SplineTest() : ContourTest(AtStart::kHostOnly) {}

  // Opens a drawing of the curves (platform/db/tests/ezcurves.py specs)
  // with Wirekit loaded; answers their handles.
  std::vector<std::string> open(const std::vector<std::string>& specs) {
    const std::filesystem::path file = install / "curves.dxf";
    std::string cmd = std::string("/usr/bin/python3 '") + DORVANE_SOURCE_DIR + "/platform/db/tests/ezcurves.py' '" +
                      file.string() + "'";
    for (const std::string& s : specs) cmd += " '" + s + "'";
    const std::string out = run(cmd);
    std::vector<std::string> handles;
    std::istringstream in(out);
    std::string word;
    while (in >> word)
      if (word == "SPLINE" || word == "ELLIPSE") {
        in >> word;
        handles.push_back(word);
      }
    std::wstring error;
    EXPECT_NE(host->openDrawing(file, error), nullptr) << dv::toUtf8(error);
    loadModule();
    return handles;
  }
  static std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n = 0;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      EXPECT_EQ(::pclose(p), 0) << out;
    }
    return out;
  }
  // ezdxf's measure of a saved polyline against its source curve.
  std::pair<double, double> deviation(const std::string& curve, const std::string& polyline) {
    const std::string out = run(std::string("/usr/bin/python3 '") + DORVANE_SOURCE_DIR + "/wirekit/tests/curvedev.py' '" +
                                (install / "contour.dxf").string() + "' " + curve + " " + polyline);
    std::istringstream in(out);
    std::string word;
    double on = -1, within = -1;
    in >> word >> on >> word >> within;
    return {on, within};
  }
};

TEST_F(SplineTest, SplinesAreSampledByLengthAndStayOnTheCurve) {
  // Lengths about 10, 100, 1000 and 5000: steps L / 500, 0.05, L / 2000
  // and 1.0.
  const std::vector<std::string> h =
      open({"ctrl:3:0,0;3,1;7,-1;10,0", "ctrl:3:0,20;30,30;70,10;100,20", "ctrl:3:0,100;300,150;700,50;1000,100",
            "ctrl:3:0,1000;1500,1100;3500,900;5000,1000"});
  eval(L"(qev_spline (ssget \"X\") 8 -1 \"0\" \"N\")");
  const std::vector<wktest::Saved> ents = saved();
  const std::vector<wktest::Saved> polys = ofType(ents, "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 4u);
  const double nominal[] = {10, 100, 1000, 5000};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(nominal[i]);
    const std::vector<V>& v = polys[i].verts;
    double length = 0.0;
    for (std::size_t k = 0; k + 1 < v.size(); ++k) length += std::hypot(v[k + 1].x - v[k].x, v[k + 1].y - v[k].y);
    const double step = i == 0 ? length / 500 : i == 1 ? 0.05 : i == 2 ? length / 2000 : 1.0;
    EXPECT_NEAR(std::hypot(v[1].x - v[0].x, v[1].y - v[0].y), step, step * 1e-3);
    EXPECT_NEAR(static_cast<double>(v.size()), std::ceil(length / step) + 1, 1.0);
    const auto [on, within] = deviation(h[i], polys[i].handle);
    EXPECT_LT(on, 1e-6);
    EXPECT_LT(within, step * step);  // chords of short steps on a gentle curve
  }
}

TEST_F(SplineTest, ThinningKeepsTheCurveWithinThePrecision) {
  const std::vector<std::string> h = open({"ctrl:3:0,0;30,40;70,-40;100,0", "ctrl:1:0,50;100,50"});
  eval(L"(qev_spline (ssget \"X\") 8 0.01 \"0\" \"n\")");
  std::vector<wktest::Saved> ents = saved();
  const std::vector<wktest::Saved> polys = ofType(ents, "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_LT(polys[0].verts.size(), 2002u / 4);  // thinned
  EXPECT_LT(deviation(h[0], polys[0].handle).second, 0.01 + 1e-4);
  EXPECT_EQ(polys[1].verts.size(), 2u);         // a straight spline: its two ends
  EXPECT_EQ(ofType(ents, "SPLINE").size(), 2u);
  // The erase flag in any case.
  eval(L"(qev_spline (ssget \"X\" '((0 . \"SPLINE\"))) 8 0.01 \"0\" \"Yes\")");
  ents = saved();
  EXPECT_TRUE(ofType(ents, "SPLINE").empty());
  EXPECT_EQ(ofType(ents, "LWPOLYLINE").size(), 4u);
}

TEST_F(SplineTest, EllipsesBecomeArcsThroughPointsOfThem) {
  open({"ellipse:0,0,20,0,0.5,0,6.283185307179586", "ellipse:100,0,10,0,1,0,6.283185307179586"});
  // Picks and windows find the ellipses by their outlines.
  EXPECT_EQ(eval(L"(sslength (ssget \"C\" '(19.9 -0.1) '(20.1 0.1)))"), L"1");
  EXPECT_EQ(eval(L"(ssget \"C\" '(5 -1) '(6 1))"), L"nil");  // inside, touching nothing
  EXPECT_EQ(eval(L"(sslength (ssget \"W\" '(-21 -11) '(111 11)))"), L"2");
  eval(L"(qev_spline (ssget \"X\") 4 0.01 \"0\" \"N\")");
  EXPECT_NE(transcript().find(L"\n 2 ellipse Convert Successed!"), std::wstring::npos);
  std::vector<wktest::Saved> polys = ofType(saved(), "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 2u);
  // arcnums 4 counts as 8: eight arcs, each vertex on the ellipse.
  EXPECT_TRUE(polys[0].closed);
  ASSERT_EQ(polys[0].verts.size(), 8u);
  for (const V& v : polys[0].verts) EXPECT_NEAR(v.x * v.x / 400 + v.y * v.y / 100, 1.0, 1e-12);
  // Radius ratio 1: equal arcs, the first vertex one step (2pi / 16) after
  // the major axis end.
  const std::vector<V>& ring = polys[1].verts;
  EXPECT_NEAR(ring[0].x, 100 + 10 * std::cos(2 * M_PI / 16), 1e-12);
  EXPECT_NEAR(ring[0].y, 10 * std::sin(2 * M_PI / 16), 1e-12);
  for (const V& v : ring) EXPECT_NEAR(v.bulge, std::tan(2 * M_PI / 8 / 4), 1e-12);

  eval(L"(qev_spline (ssget \"X\" '((0 . \"ELLIPSE\"))) 12 0.01 \"0\" \"N\")");
  polys = ofType(saved(), "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 4u);
  EXPECT_EQ(polys[2].verts.size(), 12u);
}

TEST_F(SplineTest, AnEllipticalArcIsCutAtItsEndRays) {
  // A quarter from the major axis end (20,0) to the minor axis end (0,10),
  // and a part from 30 to 60 degrees within one arc of sixteen.
  const std::vector<std::string> h =
      open({"ellipse:0,0,20,0,0.5,0,1.5707963267948966", "ellipse:0,50,20,0,1,0.5235987755982988,0.6"});
  eval(L"(qev_spline (ssget \"X\") 8 0.01 \"0\" \"N\")");
  const std::vector<wktest::Saved> polys = ofType(saved(), "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 2u);
  const std::vector<V>& q = polys[0].verts;
  EXPECT_FALSE(polys[0].closed);
  EXPECT_NEAR(q.front().x, 20, 1e-9);
  EXPECT_NEAR(q.front().y, 0, 1e-9);
  EXPECT_NEAR(q.back().x, 0, 1e-9);
  EXPECT_NEAR(q.back().y, 10, 1e-9);
  for (const V& v : q) EXPECT_NEAR(v.x * v.x / 400 + v.y * v.y / 100, 1.0, 1e-9);
  // On a circle the piece between the rays is one arc of two vertices.
  const std::vector<V>& piece = polys[1].verts;
  ASSERT_EQ(piece.size(), 2u);
  EXPECT_NEAR(std::atan2(piece[0].y - 50, piece[0].x), M_PI / 6, 1e-9);
  EXPECT_NEAR(std::atan2(piece[1].y - 50, piece[1].x), 0.6, 1e-9);
  EXPECT_NEAR(piece[0].bulge, std::tan((0.6 - M_PI / 6) / 4), 1e-9);
}

TEST_F(SplineTest, OtherOutputModesExplodeAndMessagesGuardTheArguments) {
  open({"ctrl:3:0,0;30,40;70,-40;100,0", "ellipse:0,100,20,0,0.5,0,6.283185307179586"});
  eval(L"(qev_spline (ssget \"X\") 8 0.01 \"0\" \"N\" \"x\")");
  const std::vector<wktest::Saved> ents = saved();
  EXPECT_TRUE(ofType(ents, "LWPOLYLINE").empty());
  EXPECT_GT(ofType(ents, "LINE").size(), 10u);
  EXPECT_EQ(ofType(ents, "ARC").size(), 8u);
  EXPECT_EQ(ofType(ents, "SPLINE").size(), 1u);  // kept

  expectRefused(L"\nParam(ads_name)" + kSplineUsage, {L"(qev_spline (entlast) 8 0.01 \"0\" \"N\")"});
  expectRefused(L"\nParam(arcnums)" + kSplineUsage, {L"(qev_spline (ssget \"X\") 8.0 0.01 \"0\" \"N\")"});
  expectRefused(L"\nParam(precision)" + kSplineUsage, {L"(qev_spline (ssget \"X\") 8 \"0.01\" \"0\" \"N\")"});
  expectRefused(L"\nParam(LayerName)" + kSplineUsage, {L"(qev_spline (ssget \"X\") 8 0.01 0 \"N\")"});
  expectRefused(L"\nParam(EraseFlag)" + kSplineUsage, {L"(qev_spline (ssget \"X\") 8 0.01 \"0\")"});
  const std::wstring before = drawingText();
  // Neither splines nor ellipses: nothing made, 0 reported.
  dv::transcriptClear();
  eval(L"(qev_spline (ssget \"X\" '((0 . \"LINE\"))) 8 0.01 \"0\" \"N\")");
  EXPECT_EQ(transcript(), L"\n 0 ellipse Convert Successed!");
  EXPECT_EQ(drawingText(), before);
}

TEST_F(SplineTest, SamplesPastWhatOneCallMayMakeAreRefusedBeforeAnyIsMade) {
  // Straight splines of 1,000,001 and 600,000 units, sampled one point a
  // unit, and an ellipse: a spline past the bound, two that pass it
  // together, and a spline with the arcs of an ellipse past it together.
  open({"ctrl:1:0,0;1000001,0", "ctrl:1:0,10;600000,10", "ctrl:1:0,20;600000,20",
        "ellipse:0,100,20,0,0.5,0,6.283185307179586"});
  eval(L"(setq all (ssget \"X\") e (ssname all 3) s2 (ssname all 1) two (ssadd s2 (ssadd (ssname all 2)))"
       L" s2e (ssadd e (ssadd s2)))");
  expectRefused(L"\nParam(ads_name)" + kSplineUsage,
                {L"(qev_spline (ssadd (ssname all 0)) 8 0.01 \"0\" \"Y\")", L"(qev_spline two 8 0.01 \"0\" \"Y\")"});
  expectRefused(L"\nParam(arcnums)" + kSplineUsage, {L"(qev_spline s2e 400000 0.01 \"0\" \"Y\")"});
  // Within it: the spline's 600,001 samples and the ellipse's 399,990 arcs.
  dv::transcriptClear();
  eval(L"(qev_spline s2e 399990 0.01 \"0\" \"Y\")");
  EXPECT_EQ(transcript(), L"\n 1 ellipse Convert Successed!");
  // The straight spline's two ends, then the ellipse's arcs; both sources
  // erased.
  EXPECT_EQ(eval(L"(setq p (ssget \"X\" '((0 . \"LWPOLYLINE\"))) a (entget (ssname p 0)))"
                 L" (list (sslength p) (cdr (assoc 90 a)) (cdr (assoc 10 a)) (cdr (assoc 10 (reverse a)))"
                 L" (cdr (assoc 90 (entget (ssname p 1)))))"),
            L"(2 2 (0.0 10.0) (600000.0 10.0) 399990)");
  EXPECT_EQ(eval(L"(list (entget e) (entget s2))"), L"(nil nil)");
}

TEST_F(SplineTest, TheUsersBreakWhileASplineIsSampledOrThinnedLeavesTheDrawingAsItWas) {
  // A spline about 2,000 long, sampled one point a unit: the break lands on
  // each poll in turn, in the evaluation, while it is sampled or while the
  // samples are thinned. The call is cancelled, no polyline is made and the
  // spline, to be erased, stays; once the break comes too late, the spline
  // is converted and erased.
  open({"ctrl:3:0,1000;600,1040;1400,960;2000,1000"});
  const std::wstring before = drawingText();
  const std::uint64_t polls = breakAtEveryPollOf(L"(qev_spline (ssget \"X\") 8 0.01 \"0\" \"Y\")",
                                                 [&] { EXPECT_EQ(drawingText(), before); });
  // The evaluation's two calls, the spline, its samples, then the thinning.
  EXPECT_GT(polls, 3u + 2000 / 64);
  const std::vector<wktest::Saved> ents = saved();
  EXPECT_EQ(ofType(ents, "LWPOLYLINE").size(), 1u);
  EXPECT_TRUE(ofType(ents, "SPLINE").empty());
}

}  // namespace
