// The start path builder on its own: the line-arc and arc-arc fillets it
// makes agree with the library's vertex fillet, a fillet that does not fit
// is retried at half the radius, and what it refuses.

#include <cmath>
#include <memory>
#include <vector>

#include "plfillet.h"
#include "startpath.h"
#include "wirepathtest.h"

namespace {

using wptest::V;

class StartPathBuilderTest : public wptest::WirePathTest {
 protected:
  // The builder's path of the polyline, and its start points.
  std::vector<V> build(const std::vector<V>& verts, const stStartPathParam& p, bool closed = true) {
    starts.clear();
    const AcDbObjectId id = addPline(verts, closed);
    AcDbEntity* src = nullptr;
    EXPECT_EQ(acdbOpenObject(src, id, AcDb::kForRead), Acad::eOk);
    std::unique_ptr<AcDbPolyline> path(BuildStartPath(src, &p, starts));
    src->close();
    return path ? wptest::verticesOf(path.get()) : std::vector<V>{};
  }
  std::vector<AcGePoint3d> starts;
};

stStartPathParam convexRadius(double s) {
  stStartPathParam p;
  p.layer = L"0";
  p.cornerMode = L"P";  // line-line corners stay, so only the corner under test changes
  p.convexRadius = s;
  return p;
}

// The library's fillet of radius r at vertex v: its two tangent points and
// the fillet's bulge (the rest of the segment after it is trimmed again by
// the next corner).
void expectFilletAt(const std::vector<V>& source, int v, double r, const V& t1, const V& t2) {
  const auto pl = wptest::pline(source, true);
  stBulgePoint res[3];
  ASSERT_TRUE(FilletPlineVertex(pl.get(), v, r, res, false));
  EXPECT_NEAR(t1.x, res[1].pt.x, 1e-7);
  EXPECT_NEAR(t1.y, res[1].pt.y, 1e-7);
  EXPECT_NEAR(t1.bulge, res[1].bulge, 1e-7);
  EXPECT_NEAR(t2.x, res[2].pt.x, 1e-7);
  EXPECT_NEAR(t2.y, res[2].pt.y, 1e-7);
}

TEST_F(StartPathBuilderTest, LineArcAndArcArcFilletsAgreeWithTheVertexFillet) {
  // A line into an outward arc at (10, 0): convex, filleted with radius 1.
  const std::vector<V> lineArc = {{0, 0}, {10, 0, 0.4}, {10, 10}, {0, 10}};
  auto path = build(lineArc, convexRadius(1));
  ASSERT_GE(path.size(), 3u);
  expectFilletAt(lineArc, 1, 1, path[1], path[2]);
  // Two outward arcs meeting at (10, 0); the line-arc corner at (0, 0)
  // comes first.
  const std::vector<V> arcArc = {{0, 0, 0.4}, {10, 0, 0.4}, {10, 10}, {0, 10}};
  path = build(arcArc, convexRadius(1));
  ASSERT_GE(path.size(), 4u);
  expectFilletAt(arcArc, 1, 1, path[2], path[3]);
  EXPECT_TRUE(starts.empty());
}

TEST_F(StartPathBuilderTest, LineArcFilletThatDoesNotFitIsRetriedAtHalfTheRadius) {
  // The line into the corner at (10, 0) is 0.3 long: a fillet of radius 1
  // would touch it beyond its start, one of 0.5 fits.
  const std::vector<V> shape = {{0, 0}, {9.7, 0}, {10, 0, 0.4}, {10, 10}, {0, 10}};
  const auto path = build(shape, convexRadius(1));
  ASSERT_GE(path.size(), 4u);
  expectFilletAt(shape, 2, 0.5, path[2], path[3]);
  // Below 0.02 it gives up: the corner is copied.
  const auto tiny = build({{0, 0}, {9.99, 0}, {10, 0, 0.4}, {10, 10}, {0, 10}}, convexRadius(1));
  ASSERT_GE(tiny.size(), 3u);
  EXPECT_NEAR(tiny[2].x, 10, 1e-12);
  EXPECT_NEAR(tiny[2].y, 0, 1e-12);
  EXPECT_EQ(tiny.size(), 6u);  // the far corner at (10, 10) is still filleted
}

TEST_F(StartPathBuilderTest, SharpLineArcCornerIsAStartPointUnlessTheArcIsSmall) {
  const std::vector<V> lineArc = {{0, 0}, {10, 0, 0.4}, {10, 10}, {0, 10}};
  build(lineArc, convexRadius(0));
  ASSERT_EQ(starts.size(), 2u);  // both line-arc corners
  stStartPathParam p = convexRadius(2);
  p.minArcRadius = 20;  // the arc's radius (about 13) is not above it
  const auto path = build(lineArc, p);
  ASSERT_EQ(path.size(), 4u);
  EXPECT_NEAR(path[1].bulge, 0.4, 1e-12);
}

TEST_F(StartPathBuilderTest, RefusesWhatIsNoPolylineOrTooShort) {
  EXPECT_TRUE(build({{0, 0}, {10, 0}}, convexRadius(0), false).empty());
  const AcDbObjectId line = append(new AcDbLine(wptest::P(0, 0), wptest::P(1, 0)));
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenObject(ent, line, AcDb::kForRead), Acad::eOk);
  const stStartPathParam p = convexRadius(0);
  EXPECT_EQ(BuildStartPath(ent, &p, starts), nullptr);
  ent->close();
}

}  // namespace
