// The start shapes under Wirekit's and Cutshape's rules: the square
// examples, each line/arc pairing the passes take, the refusals (the
// polyline unchanged with its handle and xdata), shape 8 on lines, arcs and
// circles, the helpers, and the LISP form.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "commontest.h"
#include "cutshape/commonrules.h"
#include "ge/gebulge.h"
#include "startshape.h"
#include "wirekit/commonrules.h"

namespace {

using ctest::CommonTest;
using ctest::expectVertices;
using ctest::V;

constexpr double kR2 = 1.4142135623730951;
constexpr double kH = kR2 / 2;  // sqrt(2) / 2

struct ModuleRules {
  const char* name;
  dv::StartShapeRules rules;
};
const ModuleRules kModules[] = {
    {"Wirekit", wirekit::Rules::kStartShapes},
    {"Cutshape", cutshape::Rules::kStartShapes},
};

AcDbObjectId lastEntity() {
  ads_name en;
  AcDbObjectId id;
  if (acdbEntLast(en) == RTNORM) acdbGetObjectId(id, en);
  return id;
}

const std::vector<V> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

class StartShapeTest : public CommonTest {
 protected:
  // The request for pass type `pass` (the caller's type is one less).
  static stStartShape request(int pass, double x, double y, double s1, double s2 = 0, double s3 = 0) {
    stStartShape r;
    r.point = AcGePoint3d(x, y, 0);
    r.type = pass - 1;
    r.size1 = s1;
    r.size2 = s2;
    r.size3 = s3;
    return r;
  }
  static double bulge3(double x1, double y1, double x2, double y2, double x3, double y3) {
    return GetArc2dBulge(AcGeCircArc2d(AcGePoint2d(x1, y1), AcGePoint2d(x2, y2), AcGePoint2d(x3, y3)));
  }
  // Everything a refusal must leave as it was.
  static std::wstring state(AcDbObjectId id) {
    std::wstring text = id.handle().text() + L" " + std::to_wstring(isClosedPline(id));
    for (const V& v : verticesOf(id))
      text += L" " + std::to_wstring(v.x) + L"," + std::to_wstring(v.y) + L"," + std::to_wstring(v.bulge);
    return text + L" " + ctest::xdataText(id, L"WIRDIR");
  }
  static void tag(AcDbObjectId id) {
    resbuf* list = acutBuildList(1000, L"1", 0);
    ASSERT_TRUE(WriteEntXData(id, L"WIRDIR", list, true));
    acutRelRb(list);
  }
};

TEST_F(StartShapeTest, SquareExamplesUnderBothModules) {
  struct Case {
    const char* what;
    stStartShape req;
    std::vector<V> want;
  };
  const double b2 = bulge3(0, 2, -kH, -kH, 2, 0);
  const Case cases[] = {
      {"shape 1 bump", request(1, 0, 0, 2, 0.5), {{0, 0, 0.5}, {2, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"shape 1 deep bump", request(1, 0, 0, 2, 1.5), {{0, -5.0 / 6, 1}, {2, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"shape 2 without fillets", request(2, 0, 0, 2, 1), {{0, 2, b2}, {2, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"shape 3 tab", request(3, 0, 0, 2, 1), {{0, -1}, {2, -1}, {2, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"shape 4 square loop", request(4, 0, 0, 1), {{0, -1}, {-1, -1}, {-1, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"shape 5 V notch", request(5, 0, 0, 2, 1), {{0, 2}, {-kH, -kH}, {2, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"shape 6 slot", request(6, 0, 0, 2, 1),
       {{0, kR2}, {-kR2, 0}, {0, -kR2}, {kR2, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"shape 7 ear", request(7, 0, 0, 1), {{0, -1}, {-1, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"shape 8 half-circle bulb", request(8, 5, 0, 1, 1), {{0, 0}, {4, 0, 1}, {6, 0}, {10, 0}, {10, 10}, {0, 10}}},
  };
  for (const ModuleRules& m : kModules)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(m.name) + ": " + c.what);
      const AcDbObjectId id = addPline(kSquare, true);
      dv::applyStartShape(id, c.req, m.rules);
      const std::vector<V> got = verticesOf(id);
      ASSERT_EQ(got.size(), c.want.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, c.want[i].y, 1e-9) << i;
        EXPECT_NEAR(got[i].bulge, c.want[i].bulge, 1e-9) << i;
      }
      EXPECT_TRUE(isClosedPline(id));
    }
}

TEST_F(StartShapeTest, FilletsOfShapesOneAndTwo) {
  for (const ModuleRules& m : kModules) {
    SCOPED_TRACE(m.name);
    // Shape 1: the bump arc from (0, 0) through (1, -0.5) to (2, 0), its
    // junction with the line at (2, 0) rounded with 0.2.
    const AcDbObjectId bump = addPline(kSquare, true);
    dv::applyStartShape(bump, request(1, 0, 0, 2, 0.5, 0.2), m.rules);
    std::vector<V> v = verticesOf(bump);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].x, 0, 1e-12);
    EXPECT_GT(v[0].bulge, 0);
    EXPECT_LT(v[0].bulge, 0.5);  // the bump arc, shortened by the fillet
    AcGeCircArc2d fillet;
    ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(v[1].x, v[1].y), AcGePoint2d(v[2].x, v[2].y), v[1].bulge, fillet));
    EXPECT_NEAR(fillet.radius(), 0.2, 1e-9);
    EXPECT_NEAR(v[2].y, 0, 1e-12);  // the fillet ends on the line
    EXPECT_GT(v[2].x, 2);

    // Shape 2: both junctions of the loop rounded.
    const AcDbObjectId loop = addPline(kSquare, true);
    dv::applyStartShape(loop, request(2, 0, 0, 2, 1, 0.2), m.rules);
    v = verticesOf(loop);
    ASSERT_EQ(v.size(), 7u);
    for (int k : {0, 2}) {  // the two fillets
      ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(v[k].x, v[k].y), AcGePoint2d(v[k + 1].x, v[k + 1].y), v[k].bulge,
                                     fillet));
      EXPECT_NEAR(fillet.radius(), 0.2, 1e-9) << k;
    }

    // A radius below 0.0001 leaves the junctions sharp.
    const AcDbObjectId sharp = addPline(kSquare, true);
    dv::applyStartShape(sharp, request(2, 0, 0, 2, 1, 0.00005), m.rules);
    EXPECT_EQ(verticesOf(sharp).size(), 5u);
  }
}

TEST_F(StartShapeTest, EachLineArcPairingThePassesTake) {
  // Vertex (10, 0) of each fixture: a line or an arc arrives, a line or an
  // arc leaves (each arc a quarter of the way round).
  const double q = std::tan(kPi / 8);
  struct Fixture {
    const char* what;
    std::vector<V> verts;
  };
  const Fixture fixtures[] = {
      {"line-line", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"arc in, line out", {{0, 0, -q}, {10, 0}, {10, 10}, {0, 10}}},
      {"line in, arc out", {{0, 0}, {10, 0, q}, {10, 10}, {0, 10}}},
      {"arc in, arc out", {{0, 0, -q}, {10, 0, q}, {10, 10}, {0, 10}}},
  };
  struct Shape {
    int pass;
    double s1, s2;
    bool arcsRefused;  // shapes 1 and 3 need a line, and refuse two arcs
  };
  const Shape shapes[] = {{1, 2, 0.5, true}, {2, 2, 1, false}, {3, 2, 1, true}, {4, 1, 0, false},
                          {5, 2, 1, false},  {6, 2, 1, false}, {7, 1, 0, false}};
  for (const ModuleRules& m : kModules)
    for (const Fixture& f : fixtures)
      for (const Shape& s : shapes) {
        SCOPED_TRACE(std::string(m.name) + ", " + f.what + ", shape " + std::to_string(s.pass));
        const AcDbObjectId id = addPline(f.verts, true);
        dv::applyStartShape(id, request(s.pass, 10, 0, s.s1, s.s2), m.rules);
        const std::vector<V> got = verticesOf(id);
        const bool twoArcs = f.verts[0].bulge != 0 && f.verts[1].bulge != 0;
        if (s.arcsRefused && twoArcs) {
          EXPECT_EQ(got.size(), f.verts.size());
          continue;
        }
        EXPECT_GT(got.size(), f.verts.size());
        // The segments not at the vertex keep their ends.
        EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const V& v) { return v.x == 10 && v.y == 10; }));
        for (const V& v : got) {
          EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.bulge));
          const bool old = std::any_of(f.verts.begin(), f.verts.end(), [&](const V& o) { return o.x == v.x && o.y == v.y; });
          if (!old) {
            EXPECT_LT(std::hypot(v.x - 10, v.y), 4.0) << "a new vertex strays from the corner";
          }
        }
      }
}

TEST_F(StartShapeTest, RefusalsLeaveThePolylineWithItsHandleAndXdata) {
  struct Case {
    const char* what;
    std::vector<V> verts;
    bool closed;
    stStartShape req;
  };
  const double q = std::tan(kPi / 8);
  const Case cases[] = {
      {"type below the shapes", kSquare, true, request(0, 0, 0, 2, 1)},
      {"type above the shapes", kSquare, true, request(9, 0, 0, 2, 1)},
      {"point on a segment, not a vertex", kSquare, true, request(5, 5, 0, 2, 1)},
      {"shape 1 at two arcs", {{0, 0, -q}, {10, 0, q}, {10, 10}, {0, 10}}, true, request(1, 10, 0, 2, 1)},
      {"shape 1 line exactly S1", kSquare, true, request(1, 0, 0, 10, 1)},
      {"shape 2 line-line exactly S1", kSquare, true, request(2, 0, 0, 10, 1)},
      {"shape 2 arc shorter than S1", {{0, 0}, {8, 0, -q}, {10, 0}, {10, 10}, {0, 10}}, true, request(2, 10, 0, 3, 1)},
      {"shape 2 straight through", {{0, 0}, {5, 0}, {10, 0}, {10, 10}}, true, request(2, 5, 0, 2, 1)},
      {"shape 3 straight through", {{0, 0}, {5, 0}, {10, 0}, {10, 10}}, true, request(3, 5, 0, 2, 1)},
      {"shape 3 reversing", {{0, 0}, {10, 0}, {4, 0}, {4, 5}}, true, request(3, 10, 0, 2, 1)},
      {"shape 4 straight through", {{0, 0}, {5, 0}, {10, 0}, {10, 10}}, true, request(4, 5, 0, 1)},
      {"shape 5 straight through", {{0, 0}, {5, 0}, {10, 0}, {10, 10}}, true, request(5, 5, 0, 2, 1)},
      {"shape 6 straight through", {{0, 0}, {5, 0}, {10, 0}, {10, 10}}, true, request(6, 5, 0, 2, 1)},
      {"shape 6 reversing", {{0, 0}, {10, 0}, {4, 0}, {4, 5}}, true, request(6, 10, 0, 2, 1)},
      {"shape 6 chord too long", kSquare, true, request(6, 0, 0, 20, 1)},
      {"shape 7 line into a tangent arc", {{0, 0}, {10, 0, 1}, {10, 10}, {0, 10}}, true, request(7, 10, 0, 1)},
      {"shape 8 higher than its diameter", kSquare, true, request(8, 5, 0, 1, 2.5)},
      {"shape 8 too near a segment's end", kSquare, true, request(8, 0.5, 0, 1, 1)},
      {"shape 8 off the polyline", kSquare, true, request(8, 5, 5, 1, 1)},
      {"the first vertex of an open polyline", kSquare, false, request(5, 0, 0, 2, 1)},
  };
  for (const ModuleRules& m : kModules)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(m.name) + ": " + c.what);
      const AcDbObjectId id = addPline(c.verts, c.closed);
      tag(id);
      const std::wstring before = state(id);
      dv::applyStartShape(id, c.req, m.rules);
      EXPECT_EQ(state(id), before);
    }
}

TEST_F(StartShapeTest, BulbOnLinesArcsAndCircles) {
  for (const ModuleRules& m : kModules) {
    SCOPED_TRACE(m.name);
    // Inward: the same bulb inside the square.
    const AcDbObjectId in = addPline(kSquare, true);
    dv::applyStartShape(in, request(8, 5, 0, 1, -1), m.rules);
    std::vector<V> v = verticesOf(in);
    ASSERT_EQ(v.size(), 6u);
    AcGeCircArc2d arc;
    ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(v[1].x, v[1].y), AcGePoint2d(v[2].x, v[2].y), v[1].bulge, arc));
    EXPECT_NEAR(arc.center().y, 0, 1e-9);
    EXPECT_GT(arc.evalPoint((arc.startAng() + arc.endAng()) / 2).y, 0);  // the apex lies inside

    // With fillets: four vertices on the line, the fillets of radius 0.2,
    // the bulb of radius 1 standing out 1.5.
    const AcDbObjectId fil = addPline(kSquare, true);
    dv::applyStartShape(fil, request(8, 5, 0, 1, 1.5, 0.2), m.rules);
    v = verticesOf(fil);
    ASSERT_EQ(v.size(), 8u);
    ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(v[1].x, v[1].y), AcGePoint2d(v[2].x, v[2].y), v[1].bulge, arc));
    EXPECT_NEAR(arc.radius(), 0.2, 1e-9);
    ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(v[2].x, v[2].y), AcGePoint2d(v[3].x, v[3].y), v[2].bulge, arc));
    EXPECT_NEAR(arc.radius(), 1.0, 1e-9);
    EXPECT_NEAR(arc.center().y, -0.5, 1e-9);
    EXPECT_NEAR(v[1].y, 0, 1e-12);
    EXPECT_NEAR(v[4].y, 0, 1e-12);

    // On an arc segment: a contour of a half circle about (5, 0) below the
    // chord (0, 0)-(10, 0) and a line back over the top; the bulb at the
    // arc's lowest point (5, -5).
    for (double s3 : {0.0, 0.2}) {
      const AcDbObjectId onArc = addPline({{0, 0, 1}, {10, 0}, {10, 5}, {0, 5}}, true);
      dv::applyStartShape(onArc, request(8, 5, -5, 1, 1, s3), m.rules);
      v = verticesOf(onArc);
      ASSERT_EQ(v.size(), s3 > 0 ? 8u : 6u) << s3;
      // The contour arc keeps its circle up to the bulb and after it.
      ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(v[0].x, v[0].y), AcGePoint2d(v[1].x, v[1].y), v[0].bulge, arc));
      EXPECT_NEAR(arc.center().x, 5, 1e-9);
      EXPECT_NEAR(arc.center().y, 0, 1e-9);
      const std::size_t last = s3 > 0 ? 4 : 2;
      ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(v[last].x, v[last].y), AcGePoint2d(10, 0), v[last].bulge, arc));
      EXPECT_NEAR(arc.radius(), 5, 1e-9);
      EXPECT_LT(v[1].y, -4);  // the bulb is at the bottom
    }

    // Inward on the arc: the bulb's apex 1 above the arc's lowest point.
    const AcDbObjectId arcIn = addPline({{0, 0, 1}, {10, 0}, {10, 5}, {0, 5}}, true);
    dv::applyStartShape(arcIn, request(8, 5, -5, 1, -1), m.rules);
    v = verticesOf(arcIn);
    ASSERT_EQ(v.size(), 6u);
    ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(v[1].x, v[1].y), AcGePoint2d(v[2].x, v[2].y), v[1].bulge, arc));
    EXPECT_NEAR(arc.evalPoint((arc.startAng() + arc.endAng()) / 2).y, -4, 1e-9);

    // On a circle: replaced by a closed polyline on its layer and colour.
    for (double s3 : {0.0, 0.2}) {
      auto* c = new AcDbCircle(AcGePoint3d(50, 0, 0), AcGeVector3d::kZAxis, 5);
      c->setColorIndex(3);
      const AcDbObjectId circle = append(c);
      const AcDbObjectId lastBefore = lastEntity();
      ASSERT_EQ(lastBefore, circle);
      dv::applyStartShape(circle, request(8, 55, 0, 1, 1, s3), m.rules);
      EXPECT_TRUE(circle.isErased());
      const AcDbObjectId pl = lastEntity();
      ASSERT_NE(pl, circle);
      v = verticesOf(pl);
      EXPECT_EQ(v.size(), s3 > 0 ? 4u : 2u);
      EXPECT_TRUE(isClosedPline(pl));
      AcDbEntity* ent = nullptr;
      ASSERT_EQ(acdbOpenAcDbEntity(ent, pl, AcDb::kForRead), Acad::eOk);
      EXPECT_EQ(ent->colorIndex(), 3);
      ent->close();
      for (const V& p : v) EXPECT_NEAR(std::hypot(p.x - 50, p.y), 5, 0.3);  // near the old circle
    }
    // Inward on a circle: every vertex within it, the bulb's apex 1 inside.
    const AcDbObjectId hole = append(new AcDbCircle(AcGePoint3d(80, 0, 0), AcGeVector3d::kZAxis, 5));
    dv::applyStartShape(hole, request(8, 85, 0, 1, -1, 0.2), m.rules);
    EXPECT_TRUE(hole.isErased());
    v = verticesOf(lastEntity());
    ASSERT_EQ(v.size(), 4u);
    for (const V& p : v) EXPECT_LE(std::hypot(p.x - 80, p.y), 5 + 1e-9);
    ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(v[2].x, v[2].y), AcGePoint2d(v[3].x, v[3].y), v[2].bulge, arc));
    EXPECT_NEAR(arc.center().x, 85, 1e-9);  // the bulb about (85, 0), reaching in to (84, 0)
    EXPECT_NEAR(arc.radius(), 1, 1e-9);
  }
}

TEST_F(StartShapeTest, CutshapePutsShapeOneOnTheLineTowardTheSidePoint) {
  // Two lines at (0, 0): the outgoing one along +x 10 long, the incoming
  // one along -y 20 long. Wirekit takes the longer; Cutshape the one whose
  // end 10 from the vertex lies nearer the side point.
  const std::vector<V> verts = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
  stStartShape req = request(1, 0, 0, 2, 0.5);
  req.point2 = AcGePoint3d(12, 1, 0);
  const AcDbObjectId w = addPline(verts, true);
  dv::applyStartShape(w, req, wirekit::Rules::kStartShapes);
  const AcDbObjectId c = addPline(verts, true);
  dv::applyStartShape(c, req, cutshape::Rules::kStartShapes);
  const std::vector<V> vw = verticesOf(w), vc = verticesOf(c);
  ASSERT_EQ(vw.size(), 5u);
  ASSERT_EQ(vc.size(), 5u);
  EXPECT_NEAR(vw[4].x, 0, 1e-12);  // on the incoming line, before the vertex
  EXPECT_NEAR(vw[4].y, 2, 1e-12);
  EXPECT_NEAR(vc[1].x, 2, 1e-12);  // on the outgoing line
  EXPECT_NEAR(vc[1].y, 0, 1e-12);
  // Directions within 1e-6 of 0: Wirekit's snap to 0, Cutshape's do not.
  const std::vector<V> tilted = {{0, 0}, {10, 1e-6}, {10, 10}, {0, 10}};
  const AcDbObjectId tw = addPline(tilted, true);
  dv::applyStartShape(tw, request(5, 0, 0, 2, 1), wirekit::Rules::kStartShapes);
  const AcDbObjectId tc = addPline(tilted, true);
  dv::applyStartShape(tc, request(5, 0, 0, 2, 1), cutshape::Rules::kStartShapes);
  EXPECT_EQ(verticesOf(tw)[2].y, 0.0);
  EXPECT_NEAR(verticesOf(tc)[2].y, 2e-7, 1e-12);

  // Shape 8 takes the contour's direction from the module's vote. Five
  // narrow notches 0.0009 deep in the top edge: their ten sides, each
  // shorter than 0.001, vote (clockwise) only in Cutshape's vote, where they
  // outvote the nine long sides, so its bulb goes to the other side.
  std::vector<V> repeated = {{0, 0}, {10, 0}, {10, 10}};
  for (double x : {9.0, 8.0, 7.0, 6.0, 5.0}) {
    repeated.push_back({x, 10});
    repeated.push_back({x - 0.0001, 9.9991});
    repeated.push_back({x - 0.0002, 10});
  }
  repeated.push_back({0, 10});
  double apexY[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const AcDbObjectId id = addPline(repeated, true);
    dv::applyStartShape(id, request(8, 5, 0, 1, 1), k == 0 ? wirekit::Rules::kStartShapes : cutshape::Rules::kStartShapes);
    const std::vector<V> v = verticesOf(id);
    ASSERT_EQ(v.size(), repeated.size() + 2);
    AcGeCircArc2d bulb;
    ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(v[1].x, v[1].y), AcGePoint2d(v[2].x, v[2].y), v[1].bulge, bulb));
    apexY[k] = bulb.evalPoint((bulb.startAng() + bulb.endAng()) / 2).y;
  }
  EXPECT_NEAR(apexY[0], -1, 1e-9);  // Wirekit: out of the square
  EXPECT_NEAR(apexY[1], 1, 1e-9);   // Cutshape: into it

  // A side point on the vertex chooses as Wirekit does.
  req.point2 = req.point;
  const AcDbObjectId same = addPline(verts, true);
  dv::applyStartShape(same, req, cutshape::Rules::kStartShapes);
  EXPECT_NEAR(verticesOf(same)[4].y, 2, 1e-12);
}

TEST_F(StartShapeTest, Helpers) {
  AcGePoint3d p;
  EXPECT_TRUE(GetLineSegEnds(AcGeLineSeg3d(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0)), true, 4, &p));
  EXPECT_TRUE(p.isEqualTo(AcGePoint3d(4, 0, 0)));
  EXPECT_TRUE(GetLineSegEnds(AcGeLineSeg3d(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0)), false, 1, &p));
  EXPECT_TRUE(p.isEqualTo(AcGePoint3d(3, 0, 0)));
  EXPECT_FALSE(GetLineSegEnds(AcGeLineSeg3d(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0)), true, 4.5, &p));

  // A counter-clockwise half circle of radius 2 from (2, 0) to (-2, 0).
  AcGeCircArc2d half;
  ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(2, 0), AcGePoint2d(-2, 0), 1.0, half));
  stBulgePoint rest;
  ASSERT_TRUE(GetBulgeArcData(half, 1.0, true, kPi, &rest, &p));
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  EXPECT_NEAR(rest.bulge, std::tan(kPi / 8), 1e-12);
  ASSERT_TRUE(GetBulgeArcData(half, 1.0, false, kPi / 2, &rest, &p));  // a quarter from the end
  EXPECT_NEAR(p.x, -std::sqrt(2.0), 1e-12);
  EXPECT_TRUE(rest.pt.isEqualTo(AcGePoint3d(2, 0, 0)));
  EXPECT_FALSE(GetBulgeArcData(half, 1.0, true, 7, &rest, &p));

  const AcGePoint3d v(0, 0, 0), a(0, 2, 0), b(2, 0, 0);
  stStartShape req;
  req.size2 = 1;
  PolarPoint2d(&v, &a, &b, &req, &p);
  EXPECT_NEAR(p.x, -kH, 1e-12);
  EXPECT_NEAR(p.y, -kH, 1e-12);
}

TEST_F(StartShapeTest, TheLispFormPicksAndReadsItsArguments) {
  const AcDbObjectId sq = addPline(kSquare, true);
  const ads_point at = {0, 0, 0};
  struct Case {
    const char* what;
    resbuf* args;
    std::size_t verts;
  };
  // Type "1" as text and 1.9 as a real both make shape 2 (a loop, 5 vertices
  // without fillets): the first changes the square, the second finds no
  // vertex at (0, 0) any more.
  resbuf* text = acutBuildList(RTPOINT, at, RTSTR, L"1", RTREAL, 2.0, RTREAL, 1.0, RTSHORT, 0, 0);
  wirekit::Forms::ApplyStartShapeCmd(text);
  acutRelRb(text);
  EXPECT_EQ(verticesOf(sq).size(), 5u);
  const AcDbObjectId sq2 = addPline({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, true);
  const ads_point at2 = {20, 0, 0};
  resbuf* real = acutBuildList(RTPOINT, at2, RTREAL, 1.9, RTLONG, 2, RTREAL, 1.0, RTREAL, 0.0, 0);
  wirekit::Forms::ApplyStartShapeCmd(real);
  acutRelRb(real);
  EXPECT_EQ(verticesOf(sq2).size(), 5u);

  // Bad arguments print the message; an empty pick does nothing.
  for (resbuf* bad : {acutBuildList(RTPOINT, at2, RTSHORT, 1, RTREAL, 1.0, RTREAL, 1.0, 0),
                      acutBuildList(RTSTR, L"x", RTSHORT, 1, RTREAL, 1.0, RTREAL, 1.0, RTREAL, 1.0, 0),
                      acutBuildList(RTPOINT, at2, RTSHORT, 1, RTSTR, L"1", RTREAL, 1.0, RTREAL, 1.0, 0)}) {
    dv::transcriptClear();
    wirekit::Forms::ApplyStartShapeCmd(bad);
    acutRelRb(bad);
    EXPECT_EQ(dv::transcript(), L"\n Parameters error!");
  }
  const ads_point nowhere = {500, 500, 0};
  resbuf* empty = acutBuildList(RTPOINT, nowhere, RTSHORT, 1, RTREAL, 1.0, RTREAL, 1.0, RTREAL, 1.0, 0);
  wirekit::Forms::ApplyStartShapeCmd(empty);
  acutRelRb(empty);
  EXPECT_EQ(dv::selectionSetCount(), 0u);

  // A circle picked for shape 8 (caller's type 7).
  const AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(100, 0, 0), AcGeVector3d::kZAxis, 5));
  const ads_point onCircle = {105, 0, 0};
  resbuf* bulb = acutBuildList(RTPOINT, onCircle, RTSHORT, 7, RTREAL, 1.0, RTREAL, 1.0, RTREAL, 0.0, 0);
  cutshape::Forms::ApplyStartShapeCmd(bulb);
  acutRelRb(bulb);
  EXPECT_TRUE(circle.isErased());
}

}  // namespace
