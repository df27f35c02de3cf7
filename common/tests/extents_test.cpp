// Extents of entities and groups, box tests, outline filtering and the hull
// direction test.

#include <memory>

#include "autord/commonrules.h"
#include "commontest.h"
#include "extents.h"

namespace {

using ctest::CommonTest;
using ctest::reversed;
using ctest::V;

// Only x and y of the two corners are compared, within 1e-9; z is not checked.
void expectBox(const AcDbExtents& e, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(e.minPoint().x, x0, 1e-9);
  EXPECT_NEAR(e.minPoint().y, y0, 1e-9);
  EXPECT_NEAR(e.maxPoint().x, x1, 1e-9);
  EXPECT_NEAR(e.maxPoint().y, y1, 1e-9);
}

TEST_F(CommonTest, EntityAndGroupExtents) {
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 3, 0)));
  const AcDbObjectId other = append(new AcDbLine(AcGePoint3d(-2, 5, 0), AcGePoint3d(1, 6, 0)));
  AcDbExtents ext;
  ASSERT_TRUE(GetEntityExtents(line, ext));
  expectBox(ext, 0, 0, 4, 3);

  // A block of one circle inserted at (10, 10) scaled by 2.
  const AcDbObjectId blockId = addBlock(L"HOLE");
  appendTo(blockId, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1.0));
  auto* ref = new AcDbBlockReference(AcGePoint3d(10, 10, 0), blockId);
  ref->setScaleFactors(AcGeScale3d(2.0));
  const AcDbObjectId refId = append(ref);
  AcDbExtents refExt;
  ASSERT_TRUE(GetEntityExtents(refId, refExt));
  // The unit circle scaled by 2 has radius 2 about (10,10), giving a box from 8 to 12 on both
  // axes.
  expectBox(refExt, 8, 8, 12, 12);

  // A group: the members' boxes added to what the caller holds.
  const AcDbObjectId groupId = addGroup(L"PAIR", L"two lines", {line, other});
  AcDbExtents groupExt;
  // Group extents are added to what the box already holds: the seeded point (0,-1) sets min y to
  // -1, while the lines give x from -2 to 4 and max y 6.
  groupExt.addPoint(AcGePoint3d(0, -1, 0));
  ASSERT_TRUE(GetEntityExtents(groupId, groupExt));
  expectBox(groupExt, -2, -1, 4, 6);

  AcDbExtents none;
  // A non-entity object and a null id both fail.
  EXPECT_FALSE(GetEntityExtents(db->layerTableId(), none));
  EXPECT_FALSE(GetEntityExtents(AcDbObjectId(), none));
  AcDbRay* ray = new AcDbRay();
  // A ray has no finite extents, so the call returns false.
  EXPECT_FALSE(GetEntityExtents(append(ray), none));  // no extents: not a success
}

TEST_F(CommonTest, AutordMeasuresBlockReferencesOrLeavesThemOut) {
  // A block of one circle inserted at (10, 10) scaled by 2, a line, and a
  // group of both.
  const AcDbObjectId blockId = addBlock(L"HOLE");
  appendTo(blockId, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1.0));
  auto* ref = new AcDbBlockReference(AcGePoint3d(10, 10, 0), blockId);
  ref->setScaleFactors(AcGeScale3d(2.0));
  const AcDbObjectId refId = append(ref);
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 3, 0)));
  const AcDbObjectId group = addGroup(L"BOTH", L"hole and line", {refId, line});

  AcDbExtents ext;
  ASSERT_TRUE(autord::GetEntityExtents(refId, ext, false));
  expectBox(ext, 8, 8, 12, 12);
  AcDbExtents skipped;
  // With the third argument true, a block reference is left out and yields false.
  EXPECT_FALSE(autord::GetEntityExtents(refId, skipped, true));
  // Groups pass the choice on to their members.
  AcDbExtents all, lineOnly;
  ASSERT_TRUE(autord::GetEntityExtents(group, all, false));
  // The union of the reference (8..12) and the line (0..4, 0..3) is 0,0 to 12,12; leaving blocks
  // out leaves only the line's box.
  expectBox(all, 0, 0, 12, 12);
  ASSERT_TRUE(autord::GetEntityExtents(group, lineOnly, true));
  expectBox(lineOnly, 0, 0, 4, 3);
  // The two-argument form is the library's, best fit.
  AcDbExtents bestFit;
  ASSERT_TRUE(autord::GetEntityExtents(refId, bestFit));
  expectBox(bestFit, 8, 8, 12, 12);

  // The outline of a set: the skipped reference is neither measured nor kept.
  const std::vector<AcDbObjectId> ids = {refId, line, group};
  std::vector<AcDbObjectId> out;
  AcDbExtents outline;
  // The return counts the ids measured and kept; with blocks left out, refId is dropped from out,
  // while the group still counts, measured by its line alone.
  EXPECT_EQ(autord::GetIdsExtents(ids, out, outline, false), 3);
  expectBox(outline, 0, 0, 12, 12);
  out.clear();
  AcDbExtents withoutBlocks;
  EXPECT_EQ(autord::GetIdsExtents(ids, out, withoutBlocks, true), 2);
  EXPECT_EQ(out, (std::vector<AcDbObjectId>{line, group}));
  expectBox(withoutBlocks, 0, 0, 4, 3);
}

TEST(Extents, PointInBox) {
  // The box is given by two opposite corners.
  const std::vector<AcGePoint3d> box = {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 10, 0)};
  struct Case {
    double x, y;
    bool in;
  } cases[] = {{5, 5, true},        {10.0005, 5, true}, {10.002, 5, false}, {-0.0005, -0.0005, true},
               {5, -0.002, false},  {0, 10, true}};
  // z is ignored; a point 0.0005 outside an edge still counts as inside, while one 0.002 outside
  // does not.
  for (const Case& c : cases) EXPECT_EQ(IsPointInBox(AcGePoint3d(c.x, c.y, 99), box), c.in) << c.x << "," << c.y;
  // A box of three points, or of none, holds every point.
  EXPECT_TRUE(IsPointInBox(AcGePoint3d(50, 50, 0), {AcGePoint3d(), AcGePoint3d(), AcGePoint3d()}));
  EXPECT_TRUE(IsPointInBox(AcGePoint3d(50, 50, 0), {}));
}

TEST_F(CommonTest, FilterIdsByExtentsKeepsTheOutline) {
  std::vector<AcDbObjectId> ids = {
      append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(20, 0, 0))),
      append(new AcDbLine(AcGePoint3d(20, 0, 0), AcGePoint3d(20, 10, 0))),
      append(new AcDbCircle(AcGePoint3d(10, 5, 0), AcGeVector3d(0, 0, 1), 2.0)),
      append(new AcDbLine(AcGePoint3d(20, 10, 0), AcGePoint3d(0, 10, 0))),
      append(new AcDbLine(AcGePoint3d(0, 10, 0), AcGePoint3d(0, 0, 0))),
  };
  ids.push_back(db->layerTableId());  // not an entity: left out
  // out already holds one null id, and the count includes it: the null id plus the four lines
  // makes 5.
  std::vector<AcDbObjectId> out = {AcDbObjectId()};
  AcDbExtents ext;
  EXPECT_EQ(FilterIdsByExtents(ids, out, ext), 5);  // counts what out held
  ASSERT_EQ(out.size(), 5u);
  // The circle lies inside the lines' outline and is dropped, so the fourth line, ids[3], lands at
  // out[3].
  EXPECT_EQ(out[1], ids[0]);
  EXPECT_EQ(out[3], ids[3]);
  expectBox(ext, 0, 0, 20, 10);
  // An empty id list returns 0, whatever out already holds.
  EXPECT_EQ(FilterIdsByExtents({}, out, ext), 0);
}

TEST_F(CommonTest, LinearizeAndHullDirection) {
  // The third value of V is a bulge; 1 is a counter-clockwise semicircle, so this slot has a half
  // circle on its right and on its left side.
  const std::vector<V> slot = {{0, 0}, {10, 0, 1}, {10, 10}, {0, 10, 1}};
  auto pl = pline(slot, true);
  std::unique_ptr<AcDbPolyline> lin(LinearizePlineArcs(pl.get()));
  ASSERT_TRUE(lin);
  EXPECT_TRUE(lin->isClosed());
  // Each semicircle is replaced by its midpoint: the right arc from (10,0) to (10,10) gives
  // (15,5), and the left arc gives (-5,5).
  const V want[] = {{0, 0}, {10, 0}, {15, 5}, {10, 10}, {0, 10}, {-5, 5}};
  ASSERT_EQ(lin->numVerts(), 6u);
  for (unsigned i = 0; i < 6; ++i) {
    AcGePoint2d p;
    // b starts at 1, so reading 0 proves that every bulge was cleared.
    double b = 1;
    lin->getPointAt(i, p);
    lin->getBulgeAt(i, b);
    EXPECT_TRUE(p.isEqualTo(AcGePoint2d(want[i].x, want[i].y), AcGeTol(1e-9, 1e-9))) << i;
    EXPECT_EQ(b, 0.0);
  }
  // A clockwise arc's midpoint lies on its own side.
  auto cw = pline({{0, 0, -1}, {10, 0}});
  std::unique_ptr<AcDbPolyline> cwLin(LinearizePlineArcs(cw.get()));
  ASSERT_EQ(cwLin->numVerts(), 3u);  // the open end is kept
  AcGePoint2d mid, end;
  cwLin->getPointAt(1, mid);
  cwLin->getPointAt(2, end);
  EXPECT_TRUE(mid.isEqualTo(AcGePoint2d(5, 5), AcGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(end.isEqualTo(AcGePoint2d(10, 0)));
  auto one = pline({{1, 1}});
  // A polyline of one vertex, or a null pointer, yields nullptr.
  EXPECT_EQ(LinearizePlineArcs(one.get()), nullptr);
  EXPECT_EQ(LinearizePlineArcs(nullptr), nullptr);

  // Each closed shape listed counter-clockwise gives 1, and its reversal gives 0.
  const std::vector<V> shapes[] = {
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
      slot,
      {{0, 0, 1}, {10, 0, 1}},  // a circle of two arcs
      {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}},
      {{5, 0}, {10, 5}, {5, 10}, {0, 5}},  // the leftmost vertex has no lower twin
  };
  for (const std::vector<V>& s : shapes) {
    EXPECT_EQ(GetPlineDirectionByHull(pline(s, true).get()), 1) << s.size();
    EXPECT_EQ(GetPlineDirectionByHull(pline(reversed(s), true).get()), 0) << s.size();
  }
  // A null pointer gives -1; an open polyline or a closed two-vertex one gives -2.
  EXPECT_EQ(GetPlineDirectionByHull(nullptr), -1);
  EXPECT_EQ(GetPlineDirectionByHull(pline(slot).get()), -2);
  EXPECT_EQ(GetPlineDirectionByHull(pline({{0, 0}, {1, 0}}, true).get()), -2);
}

TEST_F(CommonTest, DirectionByOffset) {
  const std::vector<V> shapes[] = {
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
      {{0, 0}, {10, 0, 1}, {10, 10}, {0, 10, 1}},
      {{0, 0, 1}, {10, 0, 1}},  // arcs only
      {{0, 0}, {20, 0}, {20, 10}, {15, 10, -1}, {5, 10}, {0, 10}},
      {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}},
  };
  for (const std::vector<V>& s : shapes) {
    EXPECT_EQ(GetPlineDirectionByOffset(ctest::pline(s, true).get()), 1) << s.size();
    EXPECT_EQ(GetPlineDirectionByOffset(ctest::pline(reversed(s), true).get()), 0) << s.size();
  }
  EXPECT_EQ(GetPlineDirectionByOffset(nullptr), -1);
  EXPECT_EQ(GetPlineDirectionByOffset(ctest::pline(shapes[0]).get()), -2);
  // A closed polyline whose three vertices coincide gives -3.
  EXPECT_EQ(GetPlineDirectionByOffset(ctest::pline({{1, 1}, {1, 1}, {1, 1}}, true).get()), -3);
}

}  // namespace
