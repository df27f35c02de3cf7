// Trimmed offsets: which side a positive distance goes, arcs that vanish,
// and the caller owning the new curves.

#include <memory>

#include "ge/gecurves.h"
#include "gehelpers.h"

namespace {

using P = AcGePoint2d;

// Takes ownership of every offset curve so that nothing leaks.
template <typename Curve>
std::vector<std::unique_ptr<Curve>> own(AcGeVoidPointerArray& arr) {
  std::vector<std::unique_ptr<Curve>> out;
  for (void* p : arr) out.emplace_back(static_cast<Curve*>(p));
  arr.removeAll();
  return out;
}

TEST(TrimmedOffset, LinesGoLeftOfTravel) {
  struct Case {
    P s, e;
    double dist;
    P expectS, expectE;
  };
  const Case cases[] = {
      {{0, 0}, {2, 0}, 1, {0, 1}, {2, 1}},
      {{0, 0}, {2, 0}, -1, {0, -1}, {2, -1}},
      {{2, 0}, {0, 0}, 1, {2, -1}, {0, -1}},
      {{0, 0}, {0, 3}, 0.5, {-0.5, 0}, {-0.5, 3}},
  };
  for (const auto& c : cases) {
    AcGeVoidPointerArray arr;
    AcGeLineSeg2d(c.s, c.e).getTrimmedOffset(c.dist, arr, AcGe::kFillet);
    auto curves = own<AcGeCurve2d>(arr);
    ASSERT_EQ(curves.size(), 1u);
    auto* seg = dynamic_cast<AcGeLineSeg2d*>(curves[0].get());
    ASSERT_NE(seg, nullptr);
    EXPECT_TRUE(Near(seg->startPoint(), c.expectS));
    EXPECT_TRUE(Near(seg->endPoint(), c.expectE));

    // The 3D form goes the same way about +Z and the other way about -Z.
    const AcGeLineSeg3d seg3(AcGePoint3d(c.s, 2), AcGePoint3d(c.e, 2));
    for (double sense : {1.0, -1.0}) {
      seg3.getTrimmedOffset(c.dist, AcGeVector3d(0, 0, sense), arr, AcGe::kNoExtension);
      auto curves3 = own<AcGeCurve3d>(arr);
      ASSERT_EQ(curves3.size(), 1u);
      AcGePoint3d start;
      ASSERT_TRUE(curves3[0]->hasStartPoint(start));
      const P expect = c.s + (c.expectS - c.s) * sense;
      EXPECT_TRUE(Near(start, AcGePoint3d(expect, 2)));
    }
  }
  // Rays and lines keep their class and shift the same way.
  AcGeVoidPointerArray arr;
  AcGeRay2d(P(0, 0), P(1, 0)).getTrimmedOffset(2, arr);
  auto rays = own<AcGeCurve2d>(arr);
  ASSERT_EQ(rays.size(), 1u);
  EXPECT_EQ(rays[0]->type(), AcGe::kRay2d);
  EXPECT_TRUE(rays[0]->isOn(P(100, 2)));
  EXPECT_FALSE(rays[0]->isOn(P(-1, 2)));
}

TEST(TrimmedOffset, ArcsShrinkWhenCounterClockwiseAndGrowWhenClockwise) {
  struct Case {
    const char* name;
    bool clockwise;
    double dist;
    double radius;  // 0: no curve
  };
  const Case cases[] = {
      {"ccw inward", false, 0.5, 1.5}, {"ccw outward", false, -0.5, 2.5}, {"cw outward", true, 0.5, 2.5},
      {"cw inward", true, -0.5, 1.5},  {"ccw to zero", false, 2.0, 0},    {"ccw past zero", false, 3.0, 0},
      {"cw to zero", true, -2.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Radius 2 about (1,1), from angle 0 to pi/2 in the arc's direction.
    const AcGeCircArc2d arc = c.clockwise ? AcGeCircArc2d(P(3, 1), P(1 + std::sqrt(2), 1 - std::sqrt(2)), P(1, -1))
                                          : AcGeCircArc2d(P(3, 1), P(1 + std::sqrt(2), 1 + std::sqrt(2)), P(1, 3));
    AcGeVoidPointerArray arr;
    arc.getTrimmedOffset(c.dist, arr);
    auto curves = own<AcGeCurve2d>(arr);
    if (c.radius == 0) {
      EXPECT_TRUE(curves.empty());
      continue;
    }
    ASSERT_EQ(curves.size(), 1u);
    auto* off = dynamic_cast<AcGeCircArc2d*>(curves[0].get());
    ASSERT_NE(off, nullptr);
    EXPECT_NEAR(off->radius(), c.radius, kEps);
    EXPECT_TRUE(Near(off->center(), arc.center()));
    EXPECT_EQ(off->isClockWise(), arc.isClockWise());
    EXPECT_NEAR(off->endAng(), arc.endAng(), kEps);
    // Left of travel at the start point, which travels along +Y or -Y.
    const AcGeVector2d travel(0, c.clockwise ? -1 : 1);
    EXPECT_NEAR((off->startPoint() - arc.startPoint()).dotProduct(travel.perpVector()), c.dist, kEps);

    // 3D with the arc's own normal as the plane normal: the same radii.
    const AcGeCircArc3d arc3(AcGePoint3d(3, 1, 0), AcGePoint3d(arc.evalPoint(0.7), 0), AcGePoint3d(arc.endPoint(), 0));
    arc3.getTrimmedOffset(c.dist, arc3.normal(), arr, AcGe::kNoExtension);
    auto curves3 = own<AcGeCurve3d>(arr);
    ASSERT_EQ(curves3.size(), 1u);
    EXPECT_NEAR(static_cast<AcGeCircArc3d*>(curves3[0].get())->radius(), arc3.radius() - c.dist, kEps)
        << "own normal shrinks for a positive distance";
  }
}

TEST(TrimmedOffset, ThreeDimensionalArcsFollowThePlaneNormal) {
  const AcGeCircArc3d up(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2);
  const AcGeCircArc3d down(AcGePoint3d(0, 0, 0), -AcGeVector3d::kZAxis, 2);
  struct Case {
    const AcGeCircArc3d& arc;
    AcGeVector3d planeNormal;
    double dist;
    double radius;  // 0: no curve
  };
  const Case cases[] = {
      {up, AcGeVector3d::kZAxis, 0.5, 1.5},   {up, -AcGeVector3d::kZAxis, 0.5, 2.5},
      {down, -AcGeVector3d::kZAxis, 0.5, 1.5}, {down, AcGeVector3d::kZAxis, 0.5, 2.5},
      {up, AcGeVector3d::kXAxis, 0.5, 0},     {up, AcGeVector3d(0, 0, 0), 0.5, 0},
      {up, AcGeVector3d::kZAxis, 2.5, 0},
  };
  for (const auto& c : cases) {
    AcGeVoidPointerArray arr;
    c.arc.getTrimmedOffset(c.dist, c.planeNormal, arr);
    auto curves = own<AcGeCurve3d>(arr);
    if (c.radius == 0) {
      EXPECT_TRUE(curves.empty());
      continue;
    }
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_NEAR(static_cast<AcGeCircArc3d*>(curves[0].get())->radius(), c.radius, kEps);
  }
}

TEST(TrimmedOffset, ZeroLengthSegmentsHaveNoOffset) {
  AcGeVoidPointerArray arr;
  AcGeLineSeg2d(P(1, 1), P(1, 1)).getTrimmedOffset(1, arr);
  AcGeLineSeg3d(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 1, 0)).getTrimmedOffset(1, AcGeVector3d::kZAxis, arr);
  // A segment along the plane normal has no side to go to.
  AcGeLineSeg3d(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 1)).getTrimmedOffset(1, AcGeVector3d::kZAxis, arr);
  EXPECT_TRUE(arr.isEmpty());
}

}  // namespace
