// The polyline corner analyzer and the Properties palette guard.

#include <cmath>

#include "commontest.h"
#include "editor/command.h"
#include "editor/sysvars.h"
#include "geomutil.h"
#include "moduleforms.h"
#include "plcorner.h"

namespace {

using ctest::CommonTest;
using ctest::reversed;
using ctest::V;

const std::vector<V> kRectangle = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
const std::vector<V> kLShape = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
// The plain direction vote.
const dv::DirectionVote kVote{};

TEST_F(CommonTest, CornerAnalyzerOfAnOpenPolylineIsNotValid) {
  const AcDbObjectId id = addPline({{0, 0}, {10, 0, 0.5}, {10, 5}, {0, 5}});
  CPlineCornerAnalyzer a(kVote, id);
  EXPECT_FALSE(a.IsValid());
  EXPECT_TRUE(a.GetId().isNull());
  EXPECT_EQ(a.NumVerts(), 4);
  EXPECT_EQ(a.GetDirection(), -1);
  EXPECT_TRUE(a.GetVertex(1).isEqualTo(AcGePoint3d(0, 0, 0)));  // not loaded
  EXPECT_EQ(a.GetCornerCode(1), 0);
  EXPECT_EQ(a.CountArcs(), 0);
  a.AnalyseRightAngles();
  EXPECT_TRUE(a.TwoSegmentFeatures().empty() && a.SkewedLines().empty());
  // The free per-vertex numbers work all the same.
  a.SetValue(2, 3.5);
  a.SetValue(7, 1.0);
  EXPECT_EQ(a.GetValue(2), 3.5);
  EXPECT_EQ(a.GetValue(7), 0.0);
  EXPECT_EQ(a.GetValue(-1), 0.0);

  // Attached by id it reads the polyline while it asks, never after the
  // polyline is gone.
  EXPECT_EQ(a.GetBulgeAt(1), 0.5);
  EXPECT_EQ(a.GetBulgeAt(-1), 0.0);
  db.reset();
  EXPECT_EQ(a.GetBulgeAt(1), 0.0);
  AcGeCircArc3d arc;
  EXPECT_EQ(a.GetNthArc(1, arc), -1);

  CPlineCornerAnalyzer none(kVote, AcDbObjectId{});
  EXPECT_EQ(none.NumVerts(), 0);
  EXPECT_FALSE(none.AttachById(AcDbObjectId()));
}

TEST_F(CommonTest, CornerAnalyzerTakesItsDirectionByItsVote) {
  // Segments shorter than 0.001: no direction by the plain vote, counter-
  // clockwise by Cutshape's, which lets every segment vote.
  const AcDbObjectId sliver = addPline({{3, 3}, {3, 3.0005}, {3.0005, 3.0005}}, true);
  for (const ctest::ModuleForms& m : ctest::kModuleForms) {
    SCOPED_TRACE(m.name);
    const bool votes = m.module == ctest::Module::kCutshape;
    CPlineCornerAnalyzer a(m.vote, sliver);
    EXPECT_EQ(a.IsValid(), votes);
    EXPECT_EQ(a.GetDirection(), votes ? 1 : -1);
    CPlineCornerAnalyzer square(m.vote, addPline(reversed(kRectangle), true));
    EXPECT_EQ(square.GetDirection(), 0);
  }
}

TEST_F(CommonTest, CornerAnalyzerAnglesOfRectangleAndLShape) {
  for (bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "clockwise" : "counter-clockwise");
    const AcDbObjectId id = addPline(backwards ? reversed(kRectangle) : kRectangle, true);
    CPlineCornerAnalyzer a(kVote, id);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.GetId(), id);
    EXPECT_EQ(a.GetDirection(), backwards ? 0 : 1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(a.GetCornerCode(i), 11);
      EXPECT_NEAR(a.GetCornerAngleDeg(i), 270.0, 1e-9) << i;
      EXPECT_EQ(a.GetKind(i), 1);
    }
    a.AnalyseRightAngles();
    EXPECT_TRUE(a.TwoSegmentFeatures().empty());
    EXPECT_TRUE(a.ThreeSegmentFeatures().empty());
    EXPECT_TRUE(a.RightAngleRuns().empty());
    EXPECT_TRUE(a.SkewedLines().empty());
  }
  CPlineCornerAnalyzer a(kVote, addPline(kRectangle, true));
  EXPECT_NEAR(a.GetSegDirectionDeg(1), 90.0, 1e-9);
  EXPECT_NEAR(a.GetSegDirectionDeg(2), 180.0, 1e-9);
  EXPECT_EQ(a.GetLineLength(1), 5.0);
  EXPECT_NEAR(a.GetBisector(1), 7 * kPi / 4, 1e-12);  // out of the corner at (10, 0)
  EXPECT_EQ(a.NextIndex(3), 0);
  EXPECT_EQ(a.PrevIndex(0), 3);

  for (bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "clockwise L" : "counter-clockwise L");
    CPlineCornerAnalyzer l(kVote, addPline(backwards ? reversed(kLShape) : kLShape, true));
    const int notch = backwards ? 2 : 3;  // the vertex (5, 5)
    EXPECT_NEAR(l.GetCornerAngleDeg(notch), 90.0, 1e-9);
    l.AnalyseRightAngles();
    ASSERT_EQ(l.TwoSegmentFeatures().size(), 1u);
    const stCornerFeature2& f = l.TwoSegmentFeatures()[0];
    EXPECT_EQ(f.vertex, notch - 1);
    EXPECT_EQ(f.cls, 3);
    EXPECT_EQ(f.length[0], 5.0);
    EXPECT_EQ(f.length[1], 5.0);
    EXPECT_TRUE(l.SkewedLines().empty());
  }
}

TEST_F(CommonTest, CornerAnalyzerRightAngleFeatures) {
  // A rectangle with a rectangular notch in its top edge: two re-entrant
  // right corners in a row, one three-segment feature.
  CPlineCornerAnalyzer notch(
      kVote,
      addPline({{0, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 5}, {10, 5}, {10, 10}, {0, 10}}, true));
  notch.AnalyseRightAngles();
  ASSERT_EQ(notch.ThreeSegmentFeatures().size(), 1u);
  const stCornerFeature3& f = notch.ThreeSegmentFeatures()[0];
  EXPECT_EQ(f.vertex, 3);
  EXPECT_EQ(f.cls, 3);
  EXPECT_EQ(f.length[0], 5.0);
  EXPECT_EQ(f.length[1], 10.0);
  EXPECT_EQ(f.length[2], 5.0);
  EXPECT_NEAR(f.direction[0], 270.0, 1e-9);
  EXPECT_NEAR(f.direction[1], 180.0, 1e-9);
  EXPECT_NEAR(f.direction[2], 90.0, 1e-9);
  EXPECT_TRUE(notch.TwoSegmentFeatures().empty());

  // A square ring cut open by a slit: the inner square runs clockwise, three
  // re-entrant corners in a row make a run of four segments.
  CPlineCornerAnalyzer ring(kVote, addPline(
      {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 19}, {0, 19}}, true));
  ring.AnalyseRightAngles();
  ASSERT_EQ(ring.RightAngleRuns().size(), 1u);
  EXPECT_EQ(ring.RightAngleRuns()[0].vertex, 4);
  EXPECT_EQ(ring.RightAngleRuns()[0].segments, 4);
  EXPECT_TRUE(ring.TwoSegmentFeatures().empty() && ring.ThreeSegmentFeatures().empty());

  // Lines off the axes.
  const double c30 = 10 * std::cos(kPi / 6);
  CPlineCornerAnalyzer skew(kVote, addPline({{0, 0}, {c30, 5}, {0, 10}}, true));
  skew.AnalyseRightAngles();
  ASSERT_EQ(skew.SkewedLines().size(), 2u);
  EXPECT_NEAR(skew.SkewedLines()[0].angle, -60.0, 1e-9);
  EXPECT_EQ(skew.SkewedLines()[0].vertex, 0);
  EXPECT_NEAR(skew.SkewedLines()[1].angle, -30.0, 1e-9);
  CPlineCornerAnalyzer nearly(kVote, addPline({{0, 0}, {10, 0}, {9.95, 10}, {0, 10}}, true));  // 90.29 degrees
  nearly.AnalyseRightAngles();
  EXPECT_TRUE(nearly.SkewedLines().empty());
}

TEST_F(CommonTest, CornerAnalyzerArcs) {
  // A slot: two lines and two outward half circles, counter-clockwise.
  const std::vector<V> slot = {{0, 0}, {10, 0, 1}, {10, 10}, {0, 10, 1}};
  CPlineCornerAnalyzer a(kVote, addPline(slot, true));
  ASSERT_TRUE(a.IsValid());
  const int codes[] = {21, 12, 21, 12};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.GetCornerCode(i), codes[i]);
    EXPECT_NEAR(a.GetCornerAngleDeg(i), 180.0, 1e-9) << i;  // tangent joins
  }
  EXPECT_EQ(a.IsArcOutward(1), 1);
  EXPECT_EQ(a.IsArcOutward(3), 1);
  EXPECT_EQ(a.IsArcOutward(0), -1);
  EXPECT_EQ(a.IsArcOutward(-1), -1);
  EXPECT_NEAR(a.GetSegDirectionDeg(3), 180.0, 1e-9);
  EXPECT_EQ(a.GetLineLength(1), -1.0);
  EXPECT_EQ(a.CountArcs(), 2);
  AcArray<AcGeCircArc3d> arcs;
  EXPECT_EQ(a.GetArcs(arcs), 2);
  EXPECT_TRUE(arcs[1].center().isEqualTo(AcGePoint3d(0, 5, 0)));
  AcGeCircArc3d arc;
  EXPECT_EQ(a.GetNthArc(2, arc), 3);
  EXPECT_TRUE(arc.center().isEqualTo(AcGePoint3d(0, 5, 0)));
  EXPECT_EQ(a.GetNthArc(0, arc), -1);
  EXPECT_EQ(a.GetNthArc(3, arc), -1);

  int start = -9;
  EXPECT_EQ(a.FindVertexNearPoint(AcGePoint3d(4, 0, 0), start), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(a.FindVertexNearPoint(AcGePoint3d(15, 5, 0), start), 1);  // the tie: the start
  EXPECT_EQ(start, 1);
  EXPECT_EQ(a.FindVertexNearPoint(AcGePoint3d(3, 10, 0), start), 3);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(a.FindVertexNearPoint(AcGePoint3d(5, 5, 0), start), -1);

  // The slot with its arcs turned inward (clockwise bulges on a
  // counter-clockwise contour): a sharp convex corner at every joint, where
  // the arc leaves half its sweep to the left of its chord.
  CPlineCornerAnalyzer in(kVote, addPline({{0, 0}, {10, 0, -0.5}, {10, 10}, {0, 10, -0.5}}, true));
  ASSERT_TRUE(in.IsValid());
  EXPECT_EQ(in.GetDirection(), 1);
  EXPECT_EQ(in.IsArcOutward(1), 0);
  const double halfSweep = 2 * std::atan(0.5) * 180 / kPi;
  EXPECT_NEAR(in.GetCornerAngleDeg(1), 270 + halfSweep, 1e-9);
  EXPECT_NEAR(in.GetCornerAngleDeg(2), 270 + halfSweep, 1e-9);
}

TEST_F(CommonTest, OpmStateGuardClosesAndReopensThePalette) {
  EXPECT_EQ(acedCommand(RTSTR, L"_properties", RTNONE), RTNORM);
  ASSERT_EQ(dv::sysVarShort(L"OPMSTATE"), 1);
  {
    COpmStateGuard guard;
    EXPECT_EQ(dv::sysVarShort(L"OPMSTATE"), 0);
  }
  EXPECT_EQ(dv::sysVarShort(L"OPMSTATE"), 1);
  // Closed to begin with: nothing is run either way.
  acedCommand(RTSTR, L"_propertiesclose", RTNONE);
  {
    COpmStateGuard guard;
    acedCommand(RTSTR, L"_properties", RTNONE);
    guard.Restore();
  }
  EXPECT_EQ(dv::sysVarShort(L"OPMSTATE"), 1);
}

}  // namespace
