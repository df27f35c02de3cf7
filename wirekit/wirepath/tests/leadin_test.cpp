// The lead-in calculators on small contours: where the start point, the cut
// point and the notch land, which bulges they carry, and the notch sizes
// that cannot be made.

#include <cmath>
#include <string>

#include "geomutil.h"
#include "leadin.h"
#include "wirepathtest.h"

namespace {

using wptest::V;

// A counter-clockwise 20 x 10 rectangle, and the same clockwise.
const std::vector<V> kRectCcw = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
const std::vector<V> kRectCw = {{0, 0}, {0, 10}, {20, 10}, {20, 0}};
// Counter-clockwise with a convex half circle on its right (segment 1,
// centre (10, 2), radius 2): the "D".
const std::vector<V> kDee = {{0, 0}, {10, 0, 1.0}, {10, 4}, {0, 4}};
// The same with the half circle bulging into the outline (clockwise arc).
const std::vector<V> kDeeConcave = {{0, 0}, {10, 0, -1.0}, {10, 4}, {0, 4}};

// The half-notch bulge as the notch's own circle gives it.
double notchBulge(double width, double depth) {
  const double h = width / 2.0, s = depth;
  const double rho = (h * h + s * s) / (2.0 * s);
  double theta = 2.0 * std::atan2(h, std::fabs(rho - s));
  if (rho < s) theta = kTwoPi - theta;
  return std::tan(theta / 8.0);
}

void expectPoint(const AcGePoint3d& got, double x, double y, const std::string& what) {
  EXPECT_NEAR(got.x, x, 1e-9) << what;
  EXPECT_NEAR(got.y, y, 1e-9) << what;
}

class LeadInTest : public wptest::WirePathTest {
 protected:
  // Runs a calculator on the contour with the start point equal to the
  // cut-in point unless given; line first, arc when the line one declines,
  // as the builder calls them.
  bool calc(const std::vector<V>& contour, int contourDir, AcGePoint3d B, const wchar_t* side, int cutDir,
            stLeadInResult& res, int startHole = 0, double width = 1.2, double depth = 0.4,
            const wchar_t* ratio = L"N", double ratioValue = 0.25, const wchar_t* trim = L"N",
            const wchar_t* radiusLimit = L"Y", const AcGePoint3d* given = nullptr, AcGePoint3d* movedA = nullptr) {
    const auto pl = wptest::pline(contour, true);
    AcGePoint3d A = given ? *given : B;
    CString limit = radiusLimit;
    const bool ok = CalcLineLeadIn(pl.get(), A, B, startHole, contourDir, cutDir, side, ratio, trim, 3.0, width,
                                   depth, ratioValue, res) ||
                    CalcArcLeadIn(pl.get(), A, B, startHole, contourDir, cutDir, side, ratio, trim, 3.0, width,
                                  depth, ratioValue, res, limit);
    if (movedA) *movedA = A;
    return ok;
  }
};

TEST_F(LeadInTest, LineLeadInGoesToTheSideAsked) {
  struct Case {
    const char* name;
    const std::vector<V>* contour;
    int dir;
    const wchar_t* side;
    double lx, ly;
  };
  const Case cases[] = {
      {"ccw inside", &kRectCcw, 1, L"I", 10, 3},   {"ccw outside", &kRectCcw, 1, L"O", 10, -3},
      {"cw inside", &kRectCw, 0, L"I", 10, 3},     {"cw outside", &kRectCw, 0, L"O", 10, -3},
      {"cw other text", &kRectCw, 0, L"X", 10, 3}, {"ccw other text", &kRectCcw, 1, L"X", 10, -3},
      {"lower case", &kRectCcw, 1, L"i", 10, 3},
  };
  for (const Case& c : cases) {
    stLeadInResult res;
    ASSERT_TRUE(calc(*c.contour, c.dir, AcGePoint3d(10, 0, 0), c.side, c.dir, res)) << c.name;
    EXPECT_EQ(res.seg.kind, 1) << c.name;
    ASSERT_EQ(res.lead.size(), 2u) << c.name;
    expectPoint(res.lead[0].pt, c.lx, c.ly, c.name);
    expectPoint(res.lead[1].pt, 10, 0, c.name);
    expectPoint(res.cutPoint, 10, 0, c.name);
    EXPECT_EQ(res.lead[0].bulge, 0.0);
    EXPECT_EQ(res.lead[1].bulge, 0.0);
  }
}

TEST_F(LeadInTest, RatioPlacesTheCutPointBeforeTheSegmentEndInTheCuttingDirection) {
  struct Case {
    double ratio;
    int cutDir;
    double tx;
  };
  // Bottom edge (0,0)-(20,0) of the counter-clockwise rectangle.
  const Case cases[] = {{0.25, 1, 15}, {0.25, 0, 5}, {0.0, 1, 10}, {0.5, 0, 10}};
  for (const Case& c : cases) {
    stLeadInResult res;
    ASSERT_TRUE(calc(kRectCcw, 1, AcGePoint3d(3, 0, 0), L"I", c.cutDir, res, 0, 1.2, 0.4, L"Y", c.ratio));
    expectPoint(res.cutPoint, c.tx, 0, "ratio " + std::to_string(c.ratio));
    expectPoint(res.lead[0].pt, c.tx, 3, "ratio " + std::to_string(c.ratio));
  }
}

TEST_F(LeadInTest, GivenStartPointIsTheFirstLeadPointAndTrimPullsItIn) {
  const AcGePoint3d far(16, 8, 0);  // 10 from the cut-in point
  stLeadInResult res;
  AcGePoint3d moved;
  ASSERT_TRUE(calc(kRectCcw, 1, AcGePoint3d(10, 0, 0), L"I", 1, res, 0, 1.2, 0.4, L"N", 0.25, L"Y", L"Y", &far,
                   &moved));
  expectPoint(moved, 11.8, 2.4, "trimmed start");
  expectPoint(res.lead[0].pt, 11.8, 2.4, "first lead point");
  expectPoint(res.lead[1].pt, 10, 0, "cut point");

  stLeadInResult untrimmed;
  ASSERT_TRUE(calc(kRectCcw, 1, AcGePoint3d(10, 0, 0), L"I", 1, untrimmed, 0, 1.2, 0.4, L"N", 0.25, L"N", L"Y",
                   &far));
  expectPoint(untrimmed.lead[0].pt, 16, 8, "untrimmed start");
}

TEST_F(LeadInTest, LineNotchSitsOutsideWithItsChordOnTheSegment) {
  const double beta = notchBulge(1.2, 0.4);
  struct Case {
    const char* name;
    const wchar_t* side;
    int cutDir;
    double hy, b;        // apex y and the bulge of the first notch half
    double firstEndX;    // the chord end the path reaches first
  };
  // The arc (9.4,0) -> (10,-0.4) -> (10.6,0) turns counter-clockwise.
  const Case cases[] = {
      {"with the contour", L"I", 1, -0.4, beta, 10.6},
      {"against the contour", L"I", 0, -0.4, -beta, 9.4},
      {"outside lead-in mirrors the notch", L"O", 1, 0.4, -beta, 10.6},
  };
  for (const Case& c : cases) {
    stLeadInResult res;
    ASSERT_TRUE(calc(kRectCcw, 1, AcGePoint3d(10, 0, 0), c.side, c.cutDir, res, 1)) << c.name;
    ASSERT_EQ(res.lead.size(), 4u) << c.name;
    expectPoint(res.lead[1].pt, 10, c.hy, c.name);
    EXPECT_NEAR(res.lead[1].bulge, c.b, 1e-12) << c.name;
    expectPoint(res.lead[2].pt, c.firstEndX, 0, c.name);
    EXPECT_EQ(res.lead[2].bulge, 0.0) << c.name;
    expectPoint(res.lead[3].pt, 20 - c.firstEndX, 0, c.name);
    EXPECT_NEAR(res.lead[3].bulge, c.b, 1e-12) << c.name;
    expectPoint(res.cutPoint, 10, 0, c.name);
  }
}

TEST_F(LeadInTest, DeepNotchTakesTheLargerArc) {
  stLeadInResult res;
  ASSERT_TRUE(calc(kRectCcw, 1, AcGePoint3d(10, 0, 0), L"I", 1, res, 1, 1.2, 1.0));
  ASSERT_EQ(res.lead.size(), 4u);
  const double beta = notchBulge(1.2, 1.0);
  EXPECT_GT(beta, std::tan(kPi / 8.0));  // each half sweeps more than 90 degrees
  EXPECT_NEAR(res.lead[1].bulge, beta, 1e-12);
  expectPoint(res.lead[1].pt, 10, -1.0, "apex");
}

TEST_F(LeadInTest, NotchThatCannotBeMadeLeavesAPlainLeadIn) {
  struct Case {
    const char* name;
    const std::vector<V>* contour;
    AcGePoint3d B;
    double width, depth;
  };
  const Case cases[] = {
      {"line, depth 0", &kRectCcw, AcGePoint3d(10, 0, 0), 1.2, 0.0},
      {"line, negative depth", &kRectCcw, AcGePoint3d(10, 0, 0), 1.2, -0.4},
      {"line, width 0", &kRectCcw, AcGePoint3d(10, 0, 0), 0.0, 0.4},
      {"line, depth not a number", &kRectCcw, AcGePoint3d(10, 0, 0), 1.2, std::nan("")},
      {"arc, wider than its diameter", &kDee, AcGePoint3d(12, 2, 0), 4.5, 0.4},
      {"arc, depth 0", &kDee, AcGePoint3d(12, 2, 0), 1.2, 0.0},
  };
  for (const Case& c : cases) {
    stLeadInResult res;
    ASSERT_TRUE(calc(*c.contour, 1, c.B, L"I", 1, res, 1, c.width, c.depth)) << c.name;
    ASSERT_EQ(res.lead.size(), 2u) << c.name;
    expectPoint(res.lead[1].pt, c.B.x, c.B.y, c.name);
    for (const stBulgePoint& p : res.lead)
      EXPECT_TRUE(std::isfinite(p.pt.x) && std::isfinite(p.pt.y) && std::isfinite(p.bulge)) << c.name;
  }
}

TEST_F(LeadInTest, ArcLeadInRunsAlongTheRadius) {
  struct Case {
    const char* name;
    const std::vector<V>* contour;
    const wchar_t* side;
    const wchar_t* limit;
    double lx, ly;
  };
  // B = (12, 2) on the half circle about (10, 2) of radius 2; lead length 3.
  const Case cases[] = {
      {"inside, limited to the radius: from the centre", &kDee, L"I", L"Y", 10, 2},
      {"inside, not limited: beyond the centre", &kDee, L"I", L"N", 9, 2},
      {"outside", &kDee, L"O", L"Y", 14, 2},
      {"other text is outside", &kDee, L"X", L"N", 15, 2},
  };
  for (const Case& c : cases) {
    stLeadInResult res;
    ASSERT_TRUE(calc(*c.contour, 1, AcGePoint3d(12, 2, 0), c.side, 1, res, 0, 1.2, 0.4, L"N", 0.25, L"N", c.limit))
        << c.name;
    EXPECT_EQ(res.seg.kind, 2) << c.name;
    ASSERT_EQ(res.lead.size(), 2u) << c.name;
    expectPoint(res.lead[0].pt, c.lx, c.ly, c.name);
    expectPoint(res.lead[1].pt, 12, 2, c.name);
  }
  // Concave (the centre lies outside): inside is away from the centre.
  stLeadInResult res;
  ASSERT_TRUE(calc(kDeeConcave, 1, AcGePoint3d(8, 2, 0), L"I", 1, res, 0, 1.2, 0.4, L"N", 0.25, L"N", L"N"));
  expectPoint(res.lead[0].pt, 5, 2, "concave inside");
}

TEST_F(LeadInTest, ArcCutPointCarriesTheBulgeOnToTheSegmentEnd) {
  // From (12, 2) a quarter turn to either end of the half circle.
  stLeadInResult with, against;
  ASSERT_TRUE(calc(kDee, 1, AcGePoint3d(12, 2, 0), L"I", 1, with));
  ASSERT_TRUE(calc(kDee, 1, AcGePoint3d(12, 2, 0), L"I", 0, against));
  EXPECT_NEAR(with.lead[1].bulge, std::tan(kPi / 8.0), 1e-12);
  EXPECT_NEAR(against.lead[1].bulge, -std::tan(kPi / 8.0), 1e-12);
}

TEST_F(LeadInTest, ArcRatioAndGivenStartPoint) {
  // Ratio 0.25 cutting with the contour: three quarters of the sweep from
  // the segment's start (angle -90), so at 45 degrees.
  stLeadInResult res;
  ASSERT_TRUE(calc(kDee, 1, AcGePoint3d(12, 2, 0), L"I", 1, res, 0, 1.2, 0.4, L"Y", 0.25));
  expectPoint(res.cutPoint, 10 + std::sqrt(2.0), 2 + std::sqrt(2.0), "ratio 0.25");
  // Ratio 0 on a clockwise arc: its true middle.
  stLeadInResult mid;
  ASSERT_TRUE(calc(kDeeConcave, 1, AcGePoint3d(9, 2 + std::sqrt(3.0), 0), L"I", 1, mid, 0, 1.2, 0.4, L"Y", 0.0));
  expectPoint(mid.cutPoint, 8, 2, "middle of the clockwise arc");
  // A start point 5 from the cut-in point, no trim, radius limit: pulled to
  // the radius.
  const AcGePoint3d far(17, 2, 0);
  AcGePoint3d moved;
  stLeadInResult given;
  ASSERT_TRUE(calc(kDee, 1, AcGePoint3d(12, 2, 0), L"I", 1, given, 0, 1.2, 0.4, L"N", 0.25, L"N", L"Y", &far,
                   &moved));
  expectPoint(moved, 14, 2, "start pulled to the radius");
  expectPoint(given.lead[0].pt, 14, 2, "first lead point");
}

TEST_F(LeadInTest, ArcNotchChordEndsLieOnTheArcAndTheApexOutside) {
  stLeadInResult res;
  ASSERT_TRUE(calc(kDee, 1, AcGePoint3d(12, 2, 0), L"I", 1, res, 1));
  ASSERT_EQ(res.lead.size(), 4u);
  const double m = std::sqrt(4.0 - 0.36);
  expectPoint(res.lead[1].pt, 10 + m + 0.4, 2, "apex");
  expectPoint(res.lead[2].pt, 10 + m, 2.6, "chord end ahead");
  expectPoint(res.lead[3].pt, 10 + m, 1.4, "chord end behind");
  // From the chord end ahead on to the segment's end at (10, 4).
  const double sweep = kHalfPi - std::atan2(0.6, m);
  EXPECT_NEAR(res.lead[2].bulge, std::tan(sweep / 4.0), 1e-12);
  EXPECT_NEAR(std::fabs(res.lead[1].bulge), notchBulge(1.2, 0.4), 1e-12);
}

TEST_F(LeadInTest, CutInPointOnNoSegmentMakesNothing) {
  stLeadInResult res;
  EXPECT_FALSE(calc(kRectCcw, 1, AcGePoint3d(10, 5, 0), L"I", 1, res));
  EXPECT_TRUE(res.lead.empty());
}

}  // namespace
