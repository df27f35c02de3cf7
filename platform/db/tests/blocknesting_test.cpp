// Blocks nested to multiply: 25 levels, each inserting the next twice, hold
// 2^25 copies of the innermost block. Picks, windows, extents and the
// other geometry services must answer in bounded time, and their cached
// boxes must follow every change of a block.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "db/dbhittest.h"
#include "dbtest.h"

using dvtest::DbTest;

namespace {

constexpr int kBombLevels = 26;  // L0 and 25 levels that double it
// Far more than any answer below needs (well under a second), even on a
// loaded machine under the sanitizers; the hour an exploding walk took
// would fail it by far.
constexpr double kBombSeconds = 60.0;

AcGePoint2dArray bombWindow(double x0, double y0, double x1, double y1) {
  AcGePoint2dArray out;
  for (const AcGePoint2d& p : {AcGePoint2d(x0, y0), AcGePoint2d(x1, y0), AcGePoint2d(x1, y1), AcGePoint2d(x0, y1)})
    out.append(p);
  return out;
}

class BlockNesting : public DbTest {
 protected:
  // L0 is a unit square outline; Lk inserts L(k-1) at the origin and again
  // beside it, along x for odd k (2, 4, ..., 2^13) and along y for even k
  // (2, ..., 2^12): a grid of 2^13 x 2^12 unit squares two units apart,
  // from (0, 0) to (16383, 8191). With `overlap` both copies lie at the
  // origin, so every copy's box holds the same points.
  AcDbObjectId buildBomb(bool overlap) {
    AcDbObjectId inner = addBlock(L"L0");
    leaf = inner;
    appendTo(inner, dvtest::newPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true));
    for (int k = 1; k < kBombLevels; ++k) {
      const AcDbObjectId outer = addBlock((L"L" + std::to_wstring(k)).c_str());
      const double step = std::ldexp(1.0, (k + 1) / 2);
      const AcGePoint3d beside = overlap ? AcGePoint3d(0, 0, 0) : k % 2 ? AcGePoint3d(step, 0, 0) : AcGePoint3d(0, step, 0);
      appendTo(outer, new AcDbBlockReference(AcGePoint3d(0, 0, 0), inner));
      appendTo(outer, new AcDbBlockReference(beside, inner));
      inner = outer;
    }
    return append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), inner));
  }

  const AcDbBlockReference* ref(AcDbObjectId id) { return AcDbBlockReference::cast(db->objectAt(id.handleValue())); }

  AcDbObjectId leaf;
};

double bombSeconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_F(BlockNesting, PicksWindowsAndExtentsLookOnlyWhereTheyMust) {
  const AcDbObjectId bomb = buildBomb(false);
  const double seconds = bombSeconds([&] {
    double d = -1;
    // On the corner of the square at (4, 4); between squares; far outside.
    ASSERT_EQ(dv::entityDistanceXY(ref(bomb), {5, 5}, d), Acad::eOk);
    EXPECT_NEAR(d, 0.0, 1e-12);
    ASSERT_EQ(dv::entityDistanceXY(ref(bomb), {5.5, 4.5}, d), Acad::eOk);
    EXPECT_NEAR(d, 0.5, 1e-12);
    ASSERT_EQ(dv::entityDistanceXY(ref(bomb), {-3, -4}, d), Acad::eOk);
    EXPECT_NEAR(d, 5.0, 1e-12);
    ASSERT_EQ(dv::entityDistanceXY(ref(bomb), {16383.5, 8191}, d), Acad::eOk);
    EXPECT_NEAR(d, 0.5, 1e-12);

    // A window around everything; one around a part; crossings.
    EXPECT_TRUE(dv::entityInsidePolygon(ref(bomb), bombWindow(-1, -1, 16384, 8192)));
    EXPECT_FALSE(dv::entityInsidePolygon(ref(bomb), bombWindow(-1, -1, 100, 100)));
    EXPECT_TRUE(dv::entityCrossesPolygon(ref(bomb), bombWindow(4.5, 4.5, 5.5, 5.5)));
    EXPECT_FALSE(dv::entityCrossesPolygon(ref(bomb), bombWindow(5.25, 5.25, 5.75, 5.75)));
    EXPECT_FALSE(dv::entityCrossesPolygon(ref(bomb), bombWindow(20000, 0, 20001, 1)));

    AcDbExtents ext;
    ASSERT_EQ(ref(bomb)->getGeomExtents(ext), Acad::eOk);
    EXPECT_EQ(ext.minPoint(), AcGePoint3d(0, 0, 0));
    EXPECT_EQ(ext.maxPoint(), AcGePoint3d(16383, 8191, 0));

    // Services that need the pieces themselves refuse so many, quickly.
    AcDbLine line(AcGePoint3d(-1, 0.5, 0), AcGePoint3d(3, 0.5, 0));
    AcGePoint3dArray points;
    EXPECT_NE(line.intersectWith(ref(bomb), AcDb::kOnBothOperands, points), Acad::eOk);
  });
  EXPECT_LT(seconds, kBombSeconds);
}

TEST_F(BlockNesting, CopiesOnTopOfEachOtherAreBoundedAndCountByTheirBoxes) {
  const AcDbObjectId bomb = buildBomb(true);
  const double seconds = bombSeconds([&] {
    double d = -1;
    // On an edge: found at the first copy.
    ASSERT_EQ(dv::entityDistanceXY(ref(bomb), {1, 0.5}, d), Acad::eOk);
    EXPECT_NEAR(d, 0.0, 1e-12);
    // Inside the square, inside every copy's box: past the bound the copies
    // not looked at count by their boxes, which hold the point.
    ASSERT_EQ(dv::entityDistanceXY(ref(bomb), {0.5, 0.5}, d), Acad::eOk);
    EXPECT_EQ(d, 0.0);
    // Outside every box the boxes answer at once, exactly.
    ASSERT_EQ(dv::entityDistanceXY(ref(bomb), {4, 5}, d), Acad::eOk);
    EXPECT_NEAR(d, 5.0, 1e-12);
    EXPECT_TRUE(dv::entityInsidePolygon(ref(bomb), bombWindow(-1, -1, 2, 2)));
    EXPECT_TRUE(dv::entityCrossesPolygon(ref(bomb), bombWindow(0.25, 0.25, 0.75, 0.75)))
        << "counts by the boxes past the bound";
    AcDbExtents ext;
    ASSERT_EQ(ref(bomb)->getGeomExtents(ext), Acad::eOk);
    EXPECT_EQ(ext.maxPoint(), AcGePoint3d(1, 1, 0));
  });
  EXPECT_LT(seconds, kBombSeconds);
}

TEST_F(BlockNesting, TheCachedBoxesFollowEveryChangeOfABlock) {
  const AcDbObjectId bomb = buildBomb(false);
  AcDbExtents ext;
  ASSERT_EQ(ref(bomb)->getGeomExtents(ext), Acad::eOk);
  double d = -1;
  ASSERT_EQ(dv::entityDistanceXY(ref(bomb), {5, 5}, d), Acad::eOk);

  // The innermost square's far corner moves to (1.5, 1.5): every level's box
  // and every pick follow.
  AcDbBlockTableRecord* l0 = nullptr;
  ASSERT_EQ(acdbOpenObject(l0, leaf, AcDb::kForRead), Acad::eOk);
  const AcDbObjectId square = l0->entityIds().front();
  l0->close();
  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, square, AcDb::kForWrite), Acad::eOk);
  pl->setPointAt(2, AcGePoint2d(1.5, 1.5));
  pl->close();
  ASSERT_EQ(ref(bomb)->getGeomExtents(ext), Acad::eOk);
  EXPECT_EQ(ext.maxPoint(), AcGePoint3d(16383.5, 8191.5, 0));
  ASSERT_EQ(dv::entityDistanceXY(ref(bomb), {5.5, 4.5}, d), Acad::eOk);
  EXPECT_NEAR(d, std::sqrt(0.1), 1e-12) << "the moved corner's edge is nearer than the old square";

  // An aborted transaction puts the square back, and the boxes with it.
  AcTransaction* tr = db->transactionManager()->startTransaction();
  AcDbObject* obj = nullptr;
  ASSERT_EQ(tr->getObject(obj, square, AcDb::kForWrite), Acad::eOk);
  AcDbPolyline::cast(obj)->setPointAt(2, AcGePoint2d(3, 3));
  ASSERT_EQ(ref(bomb)->getGeomExtents(ext), Acad::eOk);
  EXPECT_EQ(ext.maxPoint(), AcGePoint3d(16385, 8193, 0));
  db->transactionManager()->abortTransaction();
  ASSERT_EQ(ref(bomb)->getGeomExtents(ext), Acad::eOk);
  EXPECT_EQ(ext.maxPoint(), AcGePoint3d(16383.5, 8191.5, 0));

  // An erased copy leaves its place empty.
  AcDbBlockTableRecord* l1 = nullptr;
  ASSERT_EQ(acdbOpenObject(l1, ref(bomb)->blockTableRecord(), AcDb::kForRead), Acad::eOk);
  const AcDbObjectId beside = l1->entityIds().back();
  l1->close();
  AcDbObject* copy = nullptr;
  EXPECT_TRUE(dv::entityCrossesPolygon(ref(bomb), bombWindow(10000, 0, 10001, 1)));
  ASSERT_EQ(acdbOpenObject(copy, beside, AcDb::kForWrite), Acad::eOk);
  copy->erase();
  copy->close();
  ASSERT_EQ(ref(bomb)->getGeomExtents(ext), Acad::eOk);
  EXPECT_EQ(ext.maxPoint(), AcGePoint3d(8191.5, 8191.5, 0));
  EXPECT_FALSE(dv::entityCrossesPolygon(ref(bomb), bombWindow(10000, 0, 10001, 1)));
}
