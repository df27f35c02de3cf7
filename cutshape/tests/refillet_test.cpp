// The fillet engines: GetTangentArcWide (Cutshape's form of the library's
// vertex fillet) and FilletPlineVertexEx (a fillet's radius changed).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "commonrules.h"
#include "cutshapehost.h"
#include "geomutil.h"
#include "refillet.h"

namespace {

using cstest::Vert;
using cutshape::stFilletVertex;


// Builds a polyline outside any database, owned by the unique_ptr, from the Vert list, with each
// vertex keeping its own bulge.
std::unique_ptr<AcDbPolyline> pline(const std::vector<Vert>& verts, bool closed = false) {
  auto pl = std::make_unique<AcDbPolyline>();
  for (unsigned i = 0; i < verts.size(); ++i)
    pl->addVertexAt(i, AcGePoint2d(verts[i].x, verts[i].y), verts[i].bulge, -1, -1);
  pl->setClosed(closed);
  return pl;
}

// The polyline with the fillet of radius r applied at vertex v.
std::unique_ptr<AcDbPolyline> filleted(const std::vector<Vert>& verts, int v, double r) {
  auto pl = pline(verts);
  // Row 0 is the vertex before v, whose bulge changes. Row 1 is the first tangent point with the
  // fillet's bulge and is inserted at v. Row 2 is the second tangent point, which replaces vertex
  // v along with its bulge. Columns 0 and 1 hold the point and column 3 the bulge; v must be at
  // least 1 because p is v - 1.
  double rows[3][6];
  EXPECT_TRUE(cutshape::GetTangentArcWide(pl.get(), v, r, rows));
  const int p = v - 1;
  pl->setBulgeAt(static_cast<unsigned>(p), rows[0][3]);
  pl->setPointAt(static_cast<unsigned>(v), AcGePoint2d(rows[2][0], rows[2][1]));
  pl->setBulgeAt(static_cast<unsigned>(v), rows[2][3]);
  pl->addVertexAt(static_cast<unsigned>(v), AcGePoint2d(rows[1][0], rows[1][1]), rows[1][3], -1, -1);
  return pl;
}

TEST(GetTangentArcWide, EdgeCases) {
  double rows[3][6];
  // Two perpendicular lines turning left: tangent points 1 from the corner.
  auto corner = pline({{0, 0}, {10, 0}, {10, 10}});
  ASSERT_TRUE(cutshape::GetTangentArcWide(corner.get(), 1, 1.0, rows));
  EXPECT_NEAR(rows[1][0], 9, 1e-12);
  EXPECT_NEAR(rows[1][1], 0, 1e-12);
  EXPECT_NEAR(rows[1][3], cstest::kQuarterBulge, 1e-12);
  EXPECT_NEAR(rows[2][0], 10, 1e-12);
  EXPECT_NEAR(rows[2][1], 1, 1e-12);
  // Turning right the bulge turns too.
  auto right = pline({{0, 0}, {10, 0}, {10, -10}});
  ASSERT_TRUE(cutshape::GetTangentArcWide(right.get(), 1, 1.0, rows));
  EXPECT_NEAR(rows[1][3], -cstest::kQuarterBulge, 1e-12);
  // Vertex 0 of a closed polyline: the closing segment comes before it.
  auto square = pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  ASSERT_TRUE(cutshape::GetTangentArcWide(square.get(), 0, 1.0, rows));
  EXPECT_NEAR(rows[1][0], 0, 1e-12);
  EXPECT_NEAR(rows[1][1], 1, 1e-12);
  EXPECT_NEAR(rows[2][0], 1, 1e-12);
  EXPECT_NEAR(rows[2][1], 0, 1e-12);

  // Refused inputs: radii with a magnitude below 0.0001 of either sign, a straight or tangential
  // meeting at the vertex, and the last vertex of an open polyline, which is picked by its name as
  // vertex 2.
  const struct {
    const char* name;
    std::vector<Vert> verts;
    double r;
  } refused[] = {
      {"a radius below 0.0001", {{0, 0}, {10, 0}, {10, 10}}, 0.00009},
      {"a negative radius below 0.0001", {{0, 0}, {10, 0}, {10, 10}}, -0.00009},
      {"straight through", {{0, 0}, {10, 0}, {20, 0}}, 1.0},
      {"a line and an arc leaving it tangentially", {{0, 0}, {10, 0, cstest::kQuarterBulge}, {15, 5}}, 1.0},
      {"two arcs meeting tangentially", {{0, 0, 1}, {10, 0, -1}, {20, 0}}, 1.0},
      {"the end of an open polyline", {{0, 0}, {10, 0}, {10, 10}}, 1.0},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    auto pl = pline(c.verts);
    const int v = std::string(c.name) == "the end of an open polyline" ? 2 : 1;
    EXPECT_FALSE(cutshape::GetTangentArcWide(pl.get(), v, c.r, rows));
  }
}

// The old fillet at corner 1 of a 10 + 2 + 10 corner: lines from (0, 0)
// to (10, 0), a quarter arc of radius 2 to (12, 2), up to (12, 12).
const std::vector<Vert> kFillet2 = {{0, 0}, {10, 0, cstest::kQuarterBulge}, {12, 2}, {12, 12}};

// rec mirrors the rows above: rec[0] is the vertex before, rec[1] the first tangent point with the
// arc, rec[2] the second. Radius 5 at the old corner (12 0) gives the tangent points (7 0) and (12
// 5).
TEST(FilletPlineVertexEx, BetweenTwoLines) {
  auto pl = pline(kFillet2);
  stFilletVertex rec[3];
  int mode = 0;
  ASSERT_TRUE(cutshape::FilletPlineVertexEx(pl.get(), 1, 5.0, rec, mode));
  EXPECT_EQ(mode, cutshape::kRefilletReplace);
  EXPECT_NEAR(rec[1].pt.x, 7, 1e-12);
  EXPECT_NEAR(rec[1].pt.y, 0, 1e-12);
  EXPECT_NEAR(rec[1].bulge, cstest::kQuarterBulge, 1e-12);
  EXPECT_NEAR(rec[2].pt.x, 12, 1e-12);
  EXPECT_NEAR(rec[2].pt.y, 5, 1e-12);
  EXPECT_EQ(rec[0].bulge, 0.0);
  EXPECT_EQ(rec[2].bulge, 0.0);

  // A new radius below 0: the corner where the lines meet.
  ASSERT_TRUE(cutshape::FilletPlineVertexEx(pl.get(), 1, -3.0, rec, mode));
  EXPECT_EQ(mode, cutshape::kRefilletRemove);
  EXPECT_NEAR(rec[2].pt.x, 12, 1e-12);
  EXPECT_NEAR(rec[2].pt.y, 0, 1e-12);
  EXPECT_EQ(rec[0].bulge, 0.0);

  // Radius 15: the tangent points lie 3 beyond the far ends.
  ASSERT_TRUE(cutshape::FilletPlineVertexEx(pl.get(), 1, 15.0, rec, mode));
  EXPECT_EQ(mode, cutshape::kRefilletNoFit);
}

// a is the vertex that starts the old arc and x the new radius. The refusals are: a radius equal
// to the old one within 0.0001, a vertex whose segment is a line, parallel neighbours, radius 0
// next to an arc, a first-segment arc of an open polyline, and arcs meeting the old one
// tangentially on both sides.
TEST(FilletPlineVertexEx, Refusals) {
  stFilletVertex rec[3];
  int mode = 0;
  const struct {
    const char* name;
    std::vector<Vert> verts;
    int a;
    double x;
  } cases[] = {
      {"the same radius", kFillet2, 1, 2.0},
      {"the same radius within 0.0001", kFillet2, 1, 2.00009},
      {"a line segment", kFillet2, 0, 5.0},
      {"parallel neighbours", {{0, 0}, {10, 0, 1}, {10, 4}, {0, 4}}, 1, 3.0},
      {"parallel neighbours, radius 0", {{0, 0}, {10, 0, 1}, {10, 4}, {0, 4}}, 1, -1.0},
      {"radius 0 next to an arc", {{0, 0}, {10, 0, cstest::kQuarterBulge}, {12, 2, 0.3}, {12, 12}}, 1, 0.0},
      {"an arc at the start of an open polyline", {{10, 0, cstest::kQuarterBulge}, {12, 2}, {12, 12}}, 0, 5.0},
      {"arcs meeting the old one tangentially on both sides", {{0, 0, 1}, {10, 0, 1}, {20, 0, 1}, {30, 0}}, 1, 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pl = pline(c.verts);
    EXPECT_FALSE(cutshape::FilletPlineVertexEx(pl.get(), c.a, c.x, rec, mode));
  }
}

// rec[0].pt is not compared because only the bulge of the vertex before the fillet changes. The
// tolerance is 1e-9 because two separately computed fillets are compared.
TEST(FilletPlineVertexEx, ANewRadiusGivesTheFilletOfThatRadiusOnLinesAndArcs) {
  // Each corner at vertex 1 filleted at radius 1, then changed to 2: the
  // same as filleting the corner at radius 2 at once.
  const struct {
    const char* name;
    std::vector<Vert> corner;
  } cases[] = {
      {"line, line", {{0, 0}, {10, 0}, {10, 10}}},
      {"line, arc", {{0, 0}, {10, 0, 0.5}, {20, 0}}},
      {"arc, line", {{0, 0, 0.5}, {10, 0}, {20, 0}}},
      {"arc, arc", {{0, 0, 0.5}, {10, 0, 0.5}, {20, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto old = filleted(c.corner, 1, 1.0);
    auto plain = pline(c.corner);
    double want[3][6];
    ASSERT_TRUE(cutshape::GetTangentArcWide(plain.get(), 1, 2.0, want));
    stFilletVertex rec[3];
    int mode = 0;
    ASSERT_TRUE(cutshape::FilletPlineVertexEx(old.get(), 1, 2.0, rec, mode));
    EXPECT_EQ(mode, cutshape::kRefilletReplace);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      if (i > 0) {
        EXPECT_NEAR(rec[i].pt.x, want[i][0], 1e-9);
        EXPECT_NEAR(rec[i].pt.y, want[i][1], 1e-9);
      }
      EXPECT_NEAR(rec[i].bulge, want[i][3], 1e-9);
    }
  }
}

}  // namespace
