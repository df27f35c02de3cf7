// Segment records of polylines: searches at and near a point.

#include <cmath>

#include "commontest.h"
#include "editor/sysvars.h"
#include "geomutil.h"
#include "plseg.h"
#include "user/commonrules.h"

namespace {

using ctest::CommonTest;
using ctest::V;

// Opens a database polyline for read for the length of a scope.
struct ReadPline {
  explicit ReadPline(AcDbObjectId id) { EXPECT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk); }
  ~ReadPline() {
    if (pl) pl->close();
  }
  AcDbPolyline* pl = nullptr;
};

// (0,0) -> (10,0) -> semicircle to (10,10) -> (0,10); the arc bulges to +X
// when counter-clockwise (bulge 1) and to -X when clockwise (bulge -1).
std::vector<V> hook(double bulge) { return {{0, 0}, {10, 0, bulge}, {10, 10}, {0, 10}}; }

TEST_F(CommonTest, SegAtPointFindsTheFirstSegmentHoldingThePoint) {
  const AcDbObjectId ccw = addPline({{0, 0}, {10, 0, 1}, {10, 10}, {0, 10}});
  const AcDbObjectId cw = addPline({{0, 0}, {10, 0, -1}, {10, 10}, {0, 10}});
  const AcDbObjectId ccwClosed = addPline({{0, 0}, {10, 0, 1}, {10, 10}, {0, 10}}, true);
  const AcDbObjectId nearlyStraight = addPline({{0, 0, 9e-7}, {10, 0}});
  struct Case {
    AcDbObjectId id;
    double x, y;
    int kind, index;
  } cases[] = {
      {ccw, 5, 0, 1, 0},       {ccw, 15, 5, 2, 1},  {ccw, 5, 5, 0, 0},   {cw, 5, 5, 2, 1},
      {cw, 15, 5, 0, 0},       {ccw, 10, 0, 1, 0},  // a vertex: the segment that ends there
      {ccw, 0, 10, 1, 2},      // the last vertex of an open polyline: its last segment
      {ccw, 0, 5, 0, 0},       {ccwClosed, 0, 5, 1, 3}, {ccwClosed, 0, 0, 1, 0},
      {nearlyStraight, 5, 0, 1, 0},
  };
  for (const Case& c : cases) {
    ReadPline r(c.id);
    stPlineSeg seg;
    seg.index = -9;
    GetSegAtPoint(r.pl, AcGePoint3d(c.x, c.y, 0), seg);
    EXPECT_EQ(seg.kind, c.kind) << c.x << "," << c.y;
    EXPECT_EQ(seg.index, c.kind ? c.index : -9) << c.x << "," << c.y;
    if (c.kind == 2) {
      EXPECT_TRUE(seg.center.isEqualTo(AcGePoint3d(10, 5, 0)));
    }
    // VIDA's form of the point as two numbers finds the same.
    stPlineSeg seg2d;
    seg2d.index = -9;
    vida::GetSegAtPoint2d(r.pl, c.x, c.y, seg2d);
    EXPECT_EQ(seg2d.kind, seg.kind) << c.x << "," << c.y;
    EXPECT_EQ(seg2d.index, seg.index) << c.x << "," << c.y;
  }
  // The record follows the direction of travel.
  ReadPline r(cw);
  stPlineSeg seg;
  GetSegAtPoint(r.pl, AcGePoint3d(5, 5, 0), seg);
  EXPECT_TRUE(seg.start.isEqualTo(AcGePoint3d(10, 0, 0)));
  EXPECT_TRUE(seg.end.isEqualTo(AcGePoint3d(10, 10, 0)));
}

TEST_F(CommonTest, SegAtPointClosedSearchesTheClosingSegmentAndPrefersTheStartingSegment) {
  const AcDbObjectId id = addPline({{0, 0}, {10, 0}, {10, 10, -0.5}, {0, 10}});
  struct Case {
    double x, y;
    int kind, index;
  } cases[] = {
      {10, 10, 2, 2},  // on vertex 2: the segment starting there
      {0, 10, 1, 3},   // the last vertex: the closing segment
      {0, 5, 1, 3},    {0, 0, 1, 0}, {5, 0, 1, 0}, {10, 0, 1, 1},
  };
  for (const Case& c : cases) {
    ReadPline r(id);
    stPlineSeg seg;
    const double xy[2] = {c.x, c.y};
    GetSegAtPointClosed(r.pl, xy, seg);
    EXPECT_EQ(seg.kind, c.kind) << c.x << "," << c.y;
    EXPECT_EQ(seg.index, c.index) << c.x << "," << c.y;
  }
  EXPECT_FALSE(isClosedPline(id));  // the caller's polyline is unchanged
}

TEST_F(CommonTest, PickSegNearPoint) {
  const AcDbObjectId id = addPline(hook(1));
  ASSERT_EQ(dv::sysVarShort(L"PICKBOX"), 3);  // 0.3 drawing units at the default pixel size
  struct Case {
    double x, y;
    int kind, index;
  } cases[] = {
      {10.1, 0.1, 2, 1},  // vertex 1 inside the pick box: the arc that starts there
      {0.1, 9.9, 0, 3},   // the last vertex of an open polyline starts no segment
      {5, 0.5, 1, 0},     // nearest: the first line
      {15.2, 5, 2, 1},    // nearest: the arc
      {5, 9, 1, 2},
  };
  for (const Case& c : cases) {
    ReadPline r(id);
    stPlineSeg seg;
    seg.kind = -1;
    PickSegNearPoint(r.pl, AcGePoint2d(c.x, c.y), seg);
    EXPECT_EQ(seg.kind, c.kind) << c.x << "," << c.y;
    EXPECT_EQ(seg.index, c.index) << c.x << "," << c.y;
  }
  // Beside no line and outside the arc's span: nothing.
  ReadPline r(id);
  stPlineSeg seg;
  PickSegNearPoint(r.pl, AcGePoint2d(-1, 5), seg);
  EXPECT_EQ(seg.kind, 0);
}

TEST(PlineSeg, DistPointToSeg) {
  struct Case {
    double ax, ay, bx, by, px, py, want;
  } cases[] = {
      {0, 0, 10, 0, 5, 3, 3},   {0, 0, 10, 0, 5, -2, 2},   {0, 0, 10, 0, -1, 1, -1}, {0, 0, 10, 0, 11, 1, -1},
      {0, 0, 10, 0, 5, 0, 0},   {0, 0, 10, 0, 0, 0, 0},    {0, 0, 10, 0, 10, 0, 0},  {10, 0, 0, 0, 10, 0, 0},
      {10, 0, 0, 0, 0, 0, 0},   {0, 0, 0, 10, 1, 5, 1},    {0, 0, 3, 4, 4, -3.5, -1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DistPointToSeg(AcGePoint2d(c.ax, c.ay), AcGePoint2d(c.bx, c.by), AcGePoint2d(c.px, c.py)), c.want,
                1e-12)
        << c.px << "," << c.py;
  }
  EXPECT_DOUBLE_EQ(GetDistDeviation(AcGePoint2d(0, 0), AcGePoint2d(3, 4), 7), 2.0);
}

TEST_F(CommonTest, SegInfoAtVertexAndOnSegment) {
  // Closed: a line, a clockwise semicircle of radius 5, a line, a line.
  const AcDbObjectId closed = addPline({{0, 0}, {10, 0, -1}, {10, 10}, {0, 10}}, true);
  const AcDbObjectId open = addPline({{0, 0}, {10, 0}, {10, 0}, {10, 10}});  // a zero-length segment
  {
    ReadPline r(closed);
    stPlineSegInfo info;
    ASSERT_TRUE(GetSegInfoAt(r.pl, 0, info));
    EXPECT_EQ(info.prev, 3);
    EXPECT_EQ(info.next, 1);
    EXPECT_EQ(info.segType, AcDbPolyline::kLine);
    EXPECT_DOUBLE_EQ(info.length, 10.0);
    ASSERT_TRUE(GetSegInfoAt(r.pl, 1, info));
    EXPECT_EQ(info.segType, AcDbPolyline::kArc);
    EXPECT_NEAR(info.length, 5 * kPi, 1e-12);
    EXPECT_TRUE(info.arc.center().isEqualTo(AcGePoint3d(10, 5, 0)));
    EXPECT_TRUE(info.arc.normal().isEqualTo(AcGeVector3d(0, 0, -1)));
    ASSERT_TRUE(GetSegInfoAt(r.pl, 3, info));
    EXPECT_EQ(info.next, 0);
    EXPECT_TRUE(info.end.isEqualTo(AcGePoint3d(0, 0, 0)));
    EXPECT_FALSE(GetSegInfoAt(r.pl, 4, info));
    EXPECT_FALSE(GetSegInfoAt(r.pl, -1, info));

    ASSERT_TRUE(GetSegInfoAtPoint(r.pl, AcGePoint3d(10, 10, 0), info));
    EXPECT_EQ(info.index, 2);
    EXPECT_FALSE(GetSegInfoAtPoint(r.pl, AcGePoint3d(5, 0, 0), info));

    ASSERT_TRUE(GetSegInfoOnPoint(r.pl, AcGePoint3d(5, 5, 0), info));  // the arc's far point
    EXPECT_EQ(info.index, 1);
    EXPECT_NEAR(info.length, 5 * kPi, 1e-12);
    ASSERT_TRUE(GetSegInfoOnPoint(r.pl, AcGePoint3d(0, 4, 0), info));
    EXPECT_EQ(info.index, 3);
    EXPECT_FALSE(GetSegInfoOnPoint(r.pl, AcGePoint3d(15, 5, 0), info));
  }
  {
    ReadPline r(open);
    stPlineSegInfo info;
    EXPECT_FALSE(GetSegInfoAt(r.pl, 1, info));  // coincident
    EXPECT_EQ(info.segType, AcDbPolyline::kCoincident);
    EXPECT_FALSE(GetSegInfoAt(r.pl, 3, info));  // the last vertex starts nothing
    // Vertex 1 equals the point but starts a zero-length segment: vertex 2.
    ASSERT_TRUE(GetSegInfoAtPoint(r.pl, AcGePoint3d(10, 0, 0), info));
    EXPECT_EQ(info.index, 2);
    // The last segment of an open polyline ends at its last vertex.
    ASSERT_TRUE(GetSegInfoOnPoint(r.pl, AcGePoint3d(10, 7, 0), info));
    EXPECT_EQ(info.index, 2);
    EXPECT_EQ(info.next, 3);
    EXPECT_TRUE(info.end.isEqualTo(AcGePoint3d(10, 10, 0)));
  }
}

}  // namespace
