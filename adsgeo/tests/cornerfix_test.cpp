// Corner fixing through the loaded module: qev_ifixp's relief modes, concave
// fillets, radius tables and slot ends, qev_wcfillet's fillets, and how both
// leave the source contour and its fixed copy, on contours made by LISP.

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <numbers>
#include <string>
#include <vector>

#include "base/rblist.h"
#include "host/tests/testkit/modulehost.h"

// A named namespace: the folder's tests build as one unit.
namespace cornerfix_lisp {
namespace {

constexpr double kPi = std::numbers::pi;
const double kRoot2 = std::sqrt(2.0);
const double kQuarterBulge = std::tan(kPi / 8);  // a 90 degree arc

struct Vx {
  double x, y, bulge = 0.0;
};

struct Pt {
  double x, y;
};

struct Contour {
  std::vector<Vx> v;
  int flags = 0;
  std::wstring layer;
};

// An arc segment from p to q with bulge b: centre and radius.
struct ArcGeom {
  Pt centre;
  double radius;
};
ArcGeom arcOf(const Vx& p, const Vx& q) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double chord = std::hypot(dx, dy);
  const double sweep = 4.0 * std::atan(p.bulge);
  const double radius = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
  // The centre lies left of the chord for a counter-clockwise arc below a
  // half turn, at the sagitta's complement from the chord's midpoint.
  const double toCentre = chord / 2.0 / std::tan(sweep / 2.0);
  return {{(p.x + q.x) / 2 - dy / chord * toCentre, (p.y + q.y) / 2 + dx / chord * toCentre}, radius};
}

// A real as LISP reads it back exactly enough (always with a point).
std::wstring num(double v) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%.15f", v);
  return text;
}

// qev_ifixp's 21 arguments after the set, in call order.
struct FixArgs {
  double limit1 = 2, radius1 = 0.5, limit2 = 5, cut2 = 0.5, limit3 = 10, cut3 = 1;
  double concaveFillet = 0, concaveMin = 0.1, concaveLimit1 = 2, concaveAdd1 = 0.2, concaveLimit2 = 5,
         concaveAdd2 = 0.3;
  std::wstring erase = L"N", layer;
  double shift = 0, obAng = 170;
  std::wstring mode = L"0";
  double width = 1, depth = 0.2;

  std::wstring call(const std::wstring& set) const {
    std::wstring text = L"(qev_ifixp " + set;
    for (double v : {limit1, radius1, limit2, cut2, limit3, cut3, concaveFillet, concaveMin, concaveLimit1,
                     concaveAdd1, concaveLimit2, concaveAdd2})
      text += L" " + num(v);
    text += L" \"" + erase + L"\" \"" + layer + L"\" " + num(shift) + L" " + num(obAng) + L" \"N\" \"" + mode +
            L"\" " + num(width) + L" " + num(depth) + L")";
    return text;
  }
};

std::vector<Vx> reversed(const std::vector<Vx>& vs) {
  std::vector<Vx> out;
  const std::size_t n = vs.size();
  for (std::size_t k = 0; k < n; ++k) out.push_back({vs[n - 1 - k].x, vs[n - 1 - k].y, -vs[(2 * n - 2 - k) % n].bulge});
  return out;
}

const std::vector<Vx> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<Vx> kEll = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};

class CornerFixTest : public dvtest::ModuleHostTest {
 protected:
  CornerFixTest() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    eval(L"(setvar \"CMDECHO\" 0)");
    for (const wchar_t* layer : {L"CUT", L"FIXED"})
      eval(std::wstring(L"(entmake '((0 . \"LAYER\") (100 . \"AcDbSymbolTableRecord\") (100 . \"AcDbLayerTableRecord\")"
                        L" (2 . \"") + layer + L"\") (70 . 0) (62 . 7) (6 . \"CONTINUOUS\")))");
    dv::transcriptClear();
  }

  // An LWPOLYLINE on CUT through the vertices, its name bound to sym.
  static void polyline(const wchar_t* sym, const std::vector<Vx>& vs, bool closed = true) {
    std::wstring text = L"(progn (entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (8 . \"CUT\")"
                        L" (100 . \"AcDbPolyline\") (90 . " +
                        std::to_wstring(vs.size()) + L") (70 . " + (closed ? L"1" : L"0") + L")";
    for (const Vx& v : vs) text += L" (10 " + num(v.x) + L" " + num(v.y) + L") (42 . " + num(v.bulge) + L")";
    text += L")) (setq " + std::wstring(sym) + L" (entlast)))";
    ASSERT_EQ(eval(text).rfind(L"<Entity name", 0), 0u) << dv::toUtf8(text);
  }
  // The contour named by a LISP symbol, or the last entity for "(entlast)".
  static Contour contour(const std::wstring& symbol) {
    Contour out;
    ads_name name = {0, 0};
    if (symbol == L"(entlast)") {
      acdbEntLast(name);
    } else {
      resbuf* value = nullptr;
      EXPECT_EQ(acedGetSym(symbol.c_str(), &value), RTNORM);
      if (!value) return out;
      name[0] = value->resval.rlname[0];
      name[1] = value->resval.rlname[1];
      acutRelRb(value);
    }
    dv::RbPtr list(acdbEntGet(name));
    for (const resbuf* rb = list.get(); rb; rb = rb->rbnext) {
      if (rb->restype == 10) out.v.push_back({rb->resval.rpoint[0], rb->resval.rpoint[1]});
      if (rb->restype == 42 && !out.v.empty()) out.v.back().bulge = rb->resval.rreal;
      if (rb->restype == 70) out.flags = rb->resval.rint;
      if (rb->restype == 8) out.layer = rb->resval.rstring;
    }
    return out;
  }
  static std::wstring count(const wchar_t* kind) {
    return eval(std::wstring(L"(if (setq s (ssget \"X\" '((0 . \"") + kind + L"\")))) (sslength s) 0)");
  }
  static void eraseAll() { eval(L"(if (setq s (ssget \"X\")) (command \"erase\" s \"\"))"); }
};

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The points follow one another somewhere in the closed vertex cycle.
::testing::AssertionResult runsThrough(const std::vector<Vx>& v, const std::vector<Pt>& seq) {
  const std::size_t n = v.size();
  for (std::size_t s = 0; s < n; ++s) {
    bool all = true;
    for (std::size_t k = 0; k < seq.size() && all; ++k)
      all = near(v[(s + k) % n].x, seq[k].x) && near(v[(s + k) % n].y, seq[k].y);
    if (all) return ::testing::AssertionSuccess();
  }
  std::string text;
  for (const Vx& p : v)
    text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.bulge) + ") ";
  return ::testing::AssertionFailure() << "sequence not in " << text;
}

TEST_F(CornerFixTest, EveryReliefModeOnASharpConvexCorner) {
  // The corner (10, 0) of a 10 x 10 square, W = 1, D = 0.2, convex limit 1 =
  // 2; the inward bisector there is (-1, 1) / sqrt 2.
  const double s = 1.0 / kRoot2;
  const Pt tip = {10 + 0.2 * s, -0.2 * s};
  struct Case {
    const wchar_t* mode;
    std::size_t vertices;     // of the fixed square
    std::vector<Pt> around;  // the path around the corner, counter-clockwise
  };
  const Case cases[] = {
      {L"0", 4, {{0, 0}, {10, 0}, {10, 10}}},
      {L"x", 4, {{0, 0}, {10, 0}, {10, 10}}},  // no number: mode 0
      {L"2", 12, {{9, 0}, tip, {10, 1}}},       // V with its tip D beyond the corner
      // A notch W wide, sides along the bisector, bottom D beyond the corner.
      {L"3", 16, {{10 - s, 0}, {10 - s + 0.7 * s, -0.7 * s}, {10 + 0.7 * s, s - 0.7 * s}, {10, s}}},
      {L"4", 4, {{0, 0}, {10, 0}, {10, 10}}},     // the preliminary fillet removed again
      {L"5", 8, {{11, 0}, {10, -1}, {10, 11}}},  // W beyond the corner on both extensions
      {L"7", 8, {{9, 0}, {10, 1}}},              // no such mode: the fillet of half limit 1 stays
  };
  for (const bool clockwise : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(dv::toUtf8(c.mode) + (clockwise ? " clockwise" : " counter-clockwise"));
      polyline(L"sq", clockwise ? reversed(kSquare) : kSquare);
      FixArgs args;
      args.mode = c.mode;
      EXPECT_EQ(eval(args.call(L"(ssadd sq)")), L"nil");
      const Contour fixed = contour(L"(entlast)");
      ASSERT_EQ(fixed.v.size(), c.vertices);
      std::vector<Pt> path = c.around;
      if (clockwise) path.assign(c.around.rbegin(), c.around.rend());
      EXPECT_TRUE(runsThrough(fixed.v, path));
      if (std::wstring(c.mode) == L"7") {
        for (const Vx& v : fixed.v) {
          if (v.bulge != 0.0) {
            EXPECT_NEAR(std::fabs(v.bulge), kQuarterBulge, 1e-9);
          }
        }
      }
      eraseAll();
    }
  }
  EXPECT_EQ(transcript(), L"");
}

TEST_F(CornerFixTest, ReliefCircleReachesDepthBeyondTheCorner) {
  polyline(L"sq", kSquare);
  FixArgs args;
  args.mode = L"1";
  eval(args.call(L"(ssadd sq)"));
  const Contour fixed = contour(L"(entlast)");
  ASSERT_EQ(fixed.v.size(), 8u);  // each corner: in to the circle, round it, out
  int circles = 0;
  for (std::size_t k = 0; k < fixed.v.size(); ++k) {
    if (fixed.v[k].bulge == 0.0) continue;
    const ArcGeom arc = arcOf(fixed.v[k], fixed.v[(k + 1) % fixed.v.size()]);
    EXPECT_NEAR(arc.radius, 0.5, 1e-9);  // diameter W
    if (near(arc.centre.x, 10 - 0.3 / kRoot2) && near(arc.centre.y, 0.3 / kRoot2)) ++circles;
    EXPECT_GT(fixed.v[k].bulge, 1.0);  // the long way round, past the corner
  }
  EXPECT_EQ(circles, 1);  // centre on the bisector W/2 - D from (10, 0)
}

TEST_F(CornerFixTest, ReliefCircleOnACornerWithAnArcGoesRoundTheCorner) {
  // A half disc of radius 10: each convex corner joins the diameter to the
  // half circle. The relief circle (W = 1, D = 0.2) enters from the diameter
  // and leaves onto the half circle, next to the corner.
  const std::vector<Vx> halfDisc = {{-10, 0}, {10, 0, 1.0}};
  const double a = 0.3 / kRoot2;                        // the centre's offset from the corner on each axis
  const double x1 = 10 - a - std::sqrt(0.25 - a * a);  // where it cuts the diameter
  for (const bool clockwise : {false, true}) {
    SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
    polyline(L"hd", clockwise ? reversed(halfDisc) : halfDisc);
    FixArgs args;
    args.mode = L"1";
    eval(args.call(L"(ssadd hd)"));
    const Contour fixed = contour(L"(entlast)");
    ASSERT_EQ(fixed.v.size(), 4u);
    int reliefs = 0, halves = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const Vx& p = fixed.v[k];
      const Vx& q = fixed.v[(k + 1) % 4];
      if (p.bulge == 0.0) {
        EXPECT_NEAR(std::fabs(p.x), x1, 1e-6);  // the diameter, cut back on both sides
        EXPECT_NEAR(p.y, 0.0, 1e-9);
        EXPECT_NEAR(p.x, -q.x, 1e-6);
        continue;
      }
      const ArcGeom arc = arcOf(p, q);
      if (near(arc.radius, 0.5)) {
        ++reliefs;
        EXPECT_NEAR(std::fabs(arc.centre.x), 10 - a, 1e-6);
        EXPECT_NEAR(arc.centre.y, a, 1e-6);
        EXPECT_GT(std::fabs(p.bulge), 1.0);  // the long way round, past the corner
      } else {
        ++halves;
        EXPECT_NEAR(arc.radius, 10.0, 1e-6);  // the half circle keeps its circle
        EXPECT_NEAR(arc.centre.x, 0.0, 1e-6);
        EXPECT_NEAR(arc.centre.y, 0.0, 1e-6);
        EXPECT_GT(p.y, 0.0);  // both ends inside its half turn
        EXPECT_GT(q.y, 0.0);
        EXPECT_LT(std::fabs(p.bulge), 1.0);
      }
    }
    EXPECT_EQ(reliefs, 2);
    EXPECT_EQ(halves, 1);
    eraseAll();
  }
}

TEST_F(CornerFixTest, ConcaveCornersGetFilletsCentredOutsideTheContour) {
  for (const bool clockwise : {false, true}) {
    SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
    polyline(L"ell", clockwise ? reversed(kEll) : kEll);
    FixArgs args;
    args.concaveFillet = 1.0;
    eval(args.call(L"(ssadd ell)"));
    const Contour fixed = contour(L"(entlast)");
    ASSERT_EQ(fixed.v.size(), 7u);
    int arcs = 0;
    for (std::size_t k = 0; k < fixed.v.size(); ++k) {
      if (fixed.v[k].bulge == 0.0) continue;
      ++arcs;
      const ArcGeom arc = arcOf(fixed.v[k], fixed.v[(k + 1) % 7]);
      EXPECT_NEAR(arc.radius, 1.0, 1e-9);
      EXPECT_NEAR(arc.centre.x, 5.0, 1e-9);  // (5, 5): outside the L
      EXPECT_NEAR(arc.centre.y, 5.0, 1e-9);
    }
    EXPECT_EQ(arcs, 1);
    EXPECT_TRUE(runsThrough(fixed.v, clockwise ? std::vector<Pt>{{4, 5}, {5, 4}} : std::vector<Pt>{{5, 4}, {4, 5}}));
    eraseAll();
  }
}

// A 30 x 30 square whose corners are arcs of radius r, counter-clockwise.
std::vector<Vx> roundedSquare(double r) {
  const double b = kQuarterBulge;
  return {{r, 0}, {30 - r, 0, b}, {30, r}, {30, 30 - r, b}, {30 - r, 30}, {r, 30, b}, {0, 30 - r}, {0, r, b}};
}
// An L whose inner corner at (8, 8) is an arc of radius r.
std::vector<Vx> roundedEll(double r) {
  return {{0, 0}, {20, 0}, {20, 8}, {8 + r, 8, -kQuarterBulge}, {8, 8 + r}, {8, 20}, {0, 20}};
}

TEST_F(CornerFixTest, CornerArcsGetTheRadiusOfTheirTable) {
  // Convex: below limit 1 (2) radius 1 = 0.5; below limit 2 (5) minus 0.5;
  // below limit 3 (10) minus 1; beyond unchanged. Concave: below the minimum
  // (0.1) unchanged; below limit 1 (2) plus 0.2; below limit 2 (5) plus 0.3;
  // beyond unchanged.
  // Relief mode 4 gives a convex arc within limit 1 its sharp corner back.
  struct Case {
    bool convex;
    double radius, expected;  // expected 0: no arc left
    const wchar_t* mode = L"0";
  };
  const Case cases[] = {{true, 1, 0.5},      {true, 3, 2.5},  {true, 7, 6},    {true, 12, 12},
                        {false, 0.05, 0.05}, {false, 1, 1.2}, {false, 3, 3.3}, {false, 6, 6},
                        {true, 1, 0, L"4"},  {true, 3, 2.5, L"4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE((c.convex ? "convex " : "concave ") + std::to_string(c.radius) + " mode " + dv::toUtf8(c.mode));
    polyline(L"pl", c.convex ? roundedSquare(c.radius) : roundedEll(c.radius));
    FixArgs args;
    args.mode = c.mode;
    eval(args.call(L"(ssadd pl)"));
    const Contour fixed = contour(L"(entlast)");
    int arcs = 0;
    for (std::size_t k = 0; k < fixed.v.size(); ++k) {
      if (fixed.v[k].bulge == 0.0) continue;
      ++arcs;
      const ArcGeom arc = arcOf(fixed.v[k], fixed.v[(k + 1) % fixed.v.size()]);
      EXPECT_NEAR(arc.radius, c.expected, 1e-6);
      EXPECT_NEAR(std::fabs(fixed.v[k].bulge), kQuarterBulge, 1e-6);  // still a tangent quarter
      if (!c.convex) {
        EXPECT_NEAR(arc.centre.x, 8 + c.expected, 1e-6);
        EXPECT_NEAR(arc.centre.y, 8 + c.expected, 1e-6);
      }
    }
    EXPECT_EQ(arcs, c.expected == 0 ? 0 : c.convex ? 4 : 1);
    if (c.expected == 0) {
      EXPECT_TRUE(runsThrough(fixed.v, {{0, 0}, {30, 0}, {30, 30}, {0, 30}}));
    }
    eraseAll();
  }
}

TEST_F(CornerFixTest, SlotEndsMoveAlongTheSlot) {
  FixArgs args;
  args.shift = 0.5;
  // A slot with two convex half-circle ends: both lines grow by the shift at
  // each end.
  polyline(L"slot", {{0, 0}, {20, 0, 1.0}, {20, 10}, {0, 10, 1.0}});
  eval(args.call(L"(ssadd slot)"));
  Contour fixed = contour(L"(entlast)");
  ASSERT_EQ(fixed.v.size(), 4u);
  EXPECT_TRUE(runsThrough(fixed.v, {{-0.5, 0}, {20.5, 0}, {20.5, 10}, {-0.5, 10}}));
  EXPECT_EQ(fixed.v[1].bulge, 1.0);
  eraseAll();
  // A concave half-circle at the bottom of a notch: the notch gets shorter;
  // with its radius below the concave minimum it stays.
  for (const double r : {2.0, 0.05}) {
    SCOPED_TRACE(r);
    polyline(L"notch",
             {{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10, -1.0}, {20 - 2 * r, 10}, {20 - 2 * r, 20}, {0, 20}});
    eval(args.call(L"(ssadd notch)"));
    fixed = contour(L"(entlast)");
    ASSERT_EQ(fixed.v.size(), 8u);
    const double y = r == 2.0 ? 10.5 : 10.0;
    EXPECT_TRUE(runsThrough(fixed.v, {{20, 20}, {20, y}, {20 - 2 * r, y}, {20 - 2 * r, 20}}));
    eraseAll();
  }
  // A convex arc of 240 degrees between parallel lines (a keyhole end) is
  // never shifted.
  const std::vector<Vx> keyhole = {{-1, 10}, {-1, 0, std::tan(kPi / 3)}, {1, 0}, {1, 10}};
  polyline(L"key", keyhole);
  eval(args.call(L"(ssadd key)"));
  fixed = contour(L"(entlast)");
  ASSERT_EQ(fixed.v.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(fixed.v[k].x, keyhole[k].x, 1e-9);
    EXPECT_NEAR(fixed.v[k].y, keyhole[k].y, 1e-9);
    EXPECT_NEAR(fixed.v[k].bulge, keyhole[k].bulge, 1e-9);
  }
}

TEST_F(CornerFixTest, WcfilletPutsATangentFilletInsideEveryCorner) {
  struct Case {
    const char* name;
    std::vector<Vx> vertices;
    std::vector<Pt> centres;
  };
  const std::vector<Vx> rectangle = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  const std::vector<Pt> rectangleCentres = {{1, 1}, {9, 1}, {9, 4}, {1, 4}};
  const std::vector<Pt> ellCentres = {{1, 1}, {9, 1}, {9, 3}, {5, 5}, {3, 9}, {1, 9}};
  const Case cases[] = {{"rectangle", rectangle, rectangleCentres},
                        {"rectangle clockwise", reversed(rectangle), rectangleCentres},
                        {"L", kEll, ellCentres},
                        {"L clockwise", reversed(kEll), ellCentres}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    polyline(L"pl", c.vertices);
    EXPECT_EQ(eval(L"(qev_wcfillet pl 0.5 1.0 \"\" \"N\")"), L"nil");
    const Contour fixed = contour(L"(entlast)");
    ASSERT_EQ(fixed.v.size(), 2 * c.vertices.size());
    std::vector<Pt> centres;
    for (std::size_t k = 0; k < fixed.v.size(); ++k) {
      const Vx& p = fixed.v[k];
      const Vx& q = fixed.v[(k + 1) % fixed.v.size()];
      if (p.bulge == 0.0) continue;
      const ArcGeom arc = arcOf(p, q);
      EXPECT_NEAR(arc.radius, 1.0, 1e-9);
      EXPECT_NEAR(std::fabs(p.bulge), kQuarterBulge, 1e-9);  // tangent to both edges
      centres.push_back(arc.centre);
    }
    ASSERT_EQ(centres.size(), c.centres.size());
    for (const Pt& want : c.centres) {
      bool found = false;
      for (const Pt& got : centres) found = found || (near(got.x, want.x) && near(got.y, want.y));
      EXPECT_TRUE(found) << want.x << "," << want.y;
    }
    eraseAll();
  }
  // Arcs up to the largest radius are refilleted; larger ones stay.
  std::vector<Vx> mixed = roundedSquare(0.4);
  mixed[3] = {30, 28, kQuarterBulge};  // the corner at (30, 30): radius 2
  mixed[4] = {28, 30};
  polyline(L"pl", mixed);
  eval(L"(qev_wcfillet pl 0.5 1.0 \"\" \"N\")");
  const Contour fixed = contour(L"(entlast)");
  std::vector<double> radii;
  for (std::size_t k = 0; k < fixed.v.size(); ++k)
    if (fixed.v[k].bulge != 0.0) radii.push_back(arcOf(fixed.v[k], fixed.v[(k + 1) % fixed.v.size()]).radius);
  ASSERT_EQ(radii.size(), 4u);
  int ones = 0, twos = 0;
  for (double r : radii) {
    ones += near(r, 1.0);
    twos += near(r, 2.0);
  }
  EXPECT_EQ(ones, 3);
  EXPECT_EQ(twos, 1);
}

TEST_F(CornerFixTest, TheSourceIsKeptOrErasedAndTheCopyMovesToTheTargetLayer) {
  polyline(L"a", kSquare);
  polyline(L"b", reversed(kSquare));
  eval(L"(entmake '((0 . \"LINE\") (10 0 0 0) (11 5 5 0)))");  // not a contour: ignored
  FixArgs args;
  args.layer = L"FIXED";
  EXPECT_EQ(eval(args.call(L"(ssget \"X\")")), L"nil");
  EXPECT_EQ(count(L"LWPOLYLINE"), L"4");  // both sources and their copies
  EXPECT_EQ(eval(L"(sslength (ssget \"X\" '((8 . \"FIXED\"))))"), L"2");
  EXPECT_EQ(count(L"LINE"), L"1");
  eraseAll();

  // "Y" erases the source; an empty layer keeps the contour's.
  polyline(L"a", kSquare);
  args.erase = L"Y";
  args.layer = L"";
  args.mode = L"2";
  eval(args.call(L"(ssadd a)"));
  EXPECT_EQ(count(L"LWPOLYLINE"), L"1");
  EXPECT_EQ(eval(L"(entget a)"), L"nil");
  const Contour fixed = contour(L"(entlast)");
  EXPECT_EQ(fixed.layer, L"CUT");
  EXPECT_EQ(fixed.v.size(), 12u);
  EXPECT_EQ(fixed.flags, 1);
  eraseAll();

  // qev_wcfillet the same way: "Y" exactly erases, any other text keeps.
  polyline(L"a", kSquare);
  eval(L"(qev_wcfillet a 0.5 1.0 \"FIXED\" \"y\")");
  EXPECT_EQ(count(L"LWPOLYLINE"), L"2");
  EXPECT_EQ(contour(L"(entlast)").layer, L"FIXED");
  eval(L"(qev_wcfillet a 0.5 1.0 \"\" \"Y\")");
  EXPECT_EQ(count(L"LWPOLYLINE"), L"2");
  EXPECT_EQ(eval(L"(entget a)"), L"nil");
  EXPECT_EQ(transcript(), L"");
}

TEST_F(CornerFixTest, AnOpenContourWithoutALoopIsLeftAlone) {
  polyline(L"open", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
  polyline(L"sq", kSquare);
  const std::wstring openBefore = eval(L"(entget open)");
  FixArgs args;
  args.erase = L"Y";
  args.mode = L"2";
  eval(args.call(L"(ssget \"X\")"));
  // The open contour stays as it was (no vertex appended, not erased) and
  // has no copy; the square after it is still fixed.
  EXPECT_EQ(eval(L"(entget open)"), openBefore);
  EXPECT_EQ(count(L"LWPOLYLINE"), L"2");
  EXPECT_EQ(eval(L"(entget sq)"), L"nil");
  EXPECT_EQ(contour(L"(entlast)").v.size(), 12u);
  EXPECT_EQ(transcript(), L"\nPLINE不闭合,不能处理!");
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(qev_wcfillet open 0.5 1.0 \"\" \"Y\")"), L"nil");
  EXPECT_EQ(eval(L"(entget open)"), openBefore);
  EXPECT_EQ(count(L"LWPOLYLINE"), L"2");
}

TEST_F(CornerFixTest, AContourTheTargetLayerRefusesIsLeftAlone) {
  polyline(L"sq", kSquare);
  FixArgs args;
  args.erase = L"Y";
  args.layer = L"NO<SUCH>LAYER";  // a name no layer may have (a missing layer is made)
  eval(args.call(L"(ssadd sq)"));
  EXPECT_EQ(count(L"LWPOLYLINE"), L"1");  // no unfixed duplicate, the source kept
  EXPECT_EQ(contour(L"sq").v.size(), 4u);
  eval(L"(qev_wcfillet sq 0.5 1.0 \"NO<SUCH>LAYER\" \"Y\")");
  EXPECT_EQ(count(L"LWPOLYLINE"), L"1");
  EXPECT_EQ(contour(L"sq").v.size(), 4u);
}

TEST_F(CornerFixTest, AnOpenContourEndingOnItsStartHasEveryCornerFixedAndStaysOpen) {
  std::vector<Vx> loop = kSquare;
  loop.push_back({0, 0});
  polyline(L"pl", loop, false);
  FixArgs args;
  args.mode = L"2";
  eval(args.call(L"(ssadd pl)"));
  const Contour fixed = contour(L"(entlast)");
  EXPECT_EQ(fixed.flags, 0);
  ASSERT_EQ(fixed.v.size(), 13u);  // four V notches and the end back on the start
  EXPECT_NEAR(fixed.v.front().x, fixed.v.back().x, 1e-9);
  EXPECT_NEAR(fixed.v.front().y, fixed.v.back().y, 1e-9);
  const double s = 0.2 / kRoot2;
  EXPECT_TRUE(runsThrough(fixed.v, {{0, 1}, {-s, -s}, {1, 0}}));  // the corner at the start too
  eval(L"(qev_wcfillet pl 0.5 1.0 \"\" \"N\")");
  const Contour filleted = contour(L"(entlast)");
  EXPECT_EQ(filleted.flags, 0);
  ASSERT_EQ(filleted.v.size(), 9u);
  int arcs = 0;
  for (const Vx& v : filleted.v) arcs += v.bulge != 0.0;
  EXPECT_EQ(arcs, 4);
}

TEST_F(CornerFixTest, ArgumentsAreCheckedInOrder) {
  polyline(L"sq", kSquare);
  eval(L"(setq ln (progn (entmake '((0 . \"LINE\") (10 0 0 0) (11 5 5 0))) (entlast)))");
  const std::wstring before = drawingText();
  // qev_ifixp: silent, even for an integer where a real belongs; only ob_ang
  // has a message of its own.
  FixArgs args;
  const std::wstring good = args.call(L"(ssadd sq)");
  const std::wstring integerLimit = L"(qev_ifixp (ssadd sq) 2" + good.substr(good.find(L' ', 22));
  for (const std::wstring& call : {std::wstring(L"(qev_ifixp)"), std::wstring(L"(qev_ifixp sq)"), integerLimit,
                                   good.substr(0, good.rfind(L' ')) + L")"}) {
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
    EXPECT_EQ(transcript(), L"") << dv::toUtf8(call);
  }
  const std::wstring intObAng = L"(qev_ifixp (ssadd sq) 2.0 0.5 5.0 0.5 10.0 1.0 0.0 0.1 2.0 0.2 5.0 0.3"
                                L" \"N\" \"\" 0.0 170 \"N\" \"2\" 1.0 0.2)";
  EXPECT_EQ(eval(intObAng), L"nil");
  EXPECT_EQ(transcript(), L"\n参数长半圆角度ob_ang要用实数(float).\n");
  EXPECT_EQ(drawingText(), before);
  EXPECT_TRUE(dv::messageBoxes().empty());

  // qev_wcfillet: the message boxes of the argument check; a LINE is left
  // alone.
  struct Case {
    const wchar_t* call;
    const wchar_t* box;
  };
  const Case cases[] = {{L"(qev_wcfillet sq 1 1.0 \"\" \"N\")", L"第2个参数类型不对!"},
                        {L"(qev_wcfillet \"sq\" 0.5 1.0 \"\" \"N\")", L"第1个参数类型不对!"},
                        {L"(qev_wcfillet sq 0.5 1.0 \"\")", L"只传入了4个参数,参数个数不够"},
                        {L"(qev_wcfillet ln 0.5 1.0 \"\" \"Y\")", L""}};
  for (const Case& c : cases) {
    const std::size_t boxes = dv::messageBoxes().size();
    EXPECT_EQ(eval(c.call), L"nil") << dv::toUtf8(c.call);
    if (*c.box) {
      ASSERT_EQ(dv::messageBoxes().size(), boxes + 1) << dv::toUtf8(c.call);
      EXPECT_EQ(dv::messageBoxes().back().text, c.box);
    } else {
      EXPECT_EQ(dv::messageBoxes().size(), boxes);
    }
  }
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
}  // namespace cornerfix_lisp
