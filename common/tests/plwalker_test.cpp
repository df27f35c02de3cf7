// The polyline vertex walker.

#include <cmath>

#include "commontest.h"
#include "geomutil.h"
#include "moduleforms.h"
#include "plwalker.h"

namespace {

using ctest::CommonTest;
using ctest::V;

// The four-vertex polyline is open, yet NextIndex and PrevIndex still wrap (3 goes to 0 and 0 back
// to 3); only an index outside 0..3 gives -1.
TEST_F(CommonTest, WalkerIndexesWrapAround) {
  auto four = pline({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  const CPlineWalker w(four.get());
  EXPECT_EQ(w.NumVerts(), 4u);
  struct Case {
    int i, next, prev;
  } cases[] = {{0, 1, 3}, {2, 3, 1}, {3, 0, 2}, {4, -1, -1}, {-1, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(w.NextIndex(c.i), c.next) << c.i;
    EXPECT_EQ(w.PrevIndex(c.i), c.prev) << c.i;
  }
  // With a single vertex, vertex 0 is both its own next and its own previous.
  auto one = pline({{5, 5}});
  const CPlineWalker w1(one.get());
  EXPECT_EQ(w1.NextIndex(0), 0);
  EXPECT_EQ(w1.PrevIndex(0), 0);
  // A walker built with no polyline reports zero vertices rather than failing.
  EXPECT_EQ(CPlineWalker().NumVerts(), 0u);
}

// A code's tens digit is the segment arriving at the vertex and its units digit the segment
// leaving it, 1 for a line and 2 for an arc: 12 is a line in and an arc out. A zero-length or
// missing side after the vertex leaves the units 0 (10, 20). One before the vertex makes the whole
// code 0.
TEST_F(CommonTest, WalkerCornerCodes) {
  struct Case {
    const char* what;
    std::vector<V> verts;
    bool closed;
    std::vector<int> codes;
  } cases[] = {
      {"rectangle", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true, {11, 11, 11, 11}},
      {"rectangle with an arc at vertex 1", {{0, 0}, {10, 0, 0.5}, {10, 5}, {0, 5}}, true, {11, 12, 21, 11}},
      {"two arcs", {{0, 0, 1}, {10, 0, 1}}, true, {22, 22}},
      {"a zero-length line after a line", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, true, {11, 10, 0, 11, 11}},
      {"a zero-length line after an arc", {{0, 0, 0.5}, {10, 0}, {10, 0}, {10, 10}}, true, {12, 20, 0, 11}},
      // Vertex 0 of an open polyline looks back at its last vertex, which
      // starts no segment; the last vertex itself starts none.
      {"open", {{0, 0}, {10, 0, -0.5}, {10, 10}}, false, {0, 12, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pl = pline(c.verts, c.closed);
    const CPlineWalker w(pl.get());
    for (std::size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(w.GetCornerCode(static_cast<int>(i)), c.codes[i]) << i;
    // An index outside the vertex range gives code 0 on both sides.
    EXPECT_EQ(w.GetCornerCode(-1), 0);
    EXPECT_EQ(w.GetCornerCode(static_cast<int>(c.codes.size())), 0);
  }
}

TEST_F(CommonTest, WalkerSegmentKindsLengthsAndVertices) {
  // Segment 2 is worked from its bulge: -2 gives an included angle of 4·atan(2), and with a chord
  // of 10 the radius is 10 / (2·sin(2·atan(2))) = 10 / 1.6 = 6.25.
  auto pl = pline({{0, 0}, {3, 4, 1}, {3, 14, -2}, {3, 4}, {3, 4}}, false);
  const CPlineWalker w(pl.get());
  struct Case {
    int i, kind;
    double length;
  } cases[] = {
      {0, 1, 5.0},
      {1, 2, 5 * kPi},                       // half circle of radius 5
      {2, 2, 6.25 * 4 * std::atan(2.0)},     // clockwise, more than a half turn (radius 6.25)
      {3, -1, 0.0},                          // zero length
      {4, -1, 0.0},                          // the last vertex of an open polyline
      {5, -1, 0.0},
  };
  for (const Case& c : cases) {
    // SegKind is 1 for a line and 2 for an arc. It is -1 for a zero-length segment, the last
    // vertex of an open polyline, or an index past the end; each of these has length 0.
    EXPECT_EQ(w.SegKind(c.i), c.kind) << c.i;
    EXPECT_NEAR(w.SegLength(c.i), c.length, 1e-9) << c.i;
  }
  double bulge = 0.0;
  EXPECT_EQ(w.GetBulgeAt(2, bulge), Acad::eOk);
  EXPECT_EQ(bulge, -2.0);
  // An out-of-range index is reported through the status, not through the bulge.
  EXPECT_NE(w.GetBulgeAt(9, bulge), Acad::eOk);
  EXPECT_TRUE(w.GetVertex(1).isEqualTo(AcGePoint3d(3, 4, 0)));
  // An out-of-range vertex reads as the origin.
  EXPECT_TRUE(w.GetVertex(9).isEqualTo(AcGePoint3d(0, 0, 0)));
  EXPECT_TRUE(w.GetId().isNull());  // not in a database
}

TEST_F(CommonTest, WalkerByIdReadsThePolylineOnlyWhileItIsOpen) {
  const AcDbObjectId id = addPline({{0, 0}, {10, 0}, {10, 10}}, true);
  CPlineWalker w(id);
  EXPECT_EQ(w.GetId(), id);
  EXPECT_TRUE(w.IsClosed());
  EXPECT_EQ(w.NumVerts(), 3u);

  // The walker holds nothing open: the polyline can be edited meanwhile,
  // and the walker sees the edit. The closed flag is not refreshed.
  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForWrite), Acad::eOk);
  pl->addVertexAt(3, AcGePoint2d(0, 10), 0.25);
  pl->setClosed(false);
  pl->close();
  EXPECT_EQ(w.NumVerts(), 4u);
  // The added vertex is now the last of an open polyline, so it starts no segment.
  EXPECT_EQ(w.SegKind(3), -1);
  EXPECT_TRUE(w.GetVertex(3).isEqualTo(AcGePoint3d(0, 10, 0)));
  EXPECT_TRUE(w.IsClosed());

  // Once the polyline is gone the walker answers as for an empty one.
  db.reset();
  // After the database is gone, every query falls back to its empty answer.
  EXPECT_EQ(w.NumVerts(), 0u);
  EXPECT_EQ(w.SegKind(0), -1);
  EXPECT_TRUE(w.GetVertex(0).isEqualTo(AcGePoint3d(0, 0, 0)));
  EXPECT_EQ(w.GetCornerCode(1), 0);
  EXPECT_EQ(w.SegLength(0), 0.0);
  double bulge = 0.0;
  // A walker that once had a polyline reports eNotOpenForRead, while one that never had any
  // reports eNullObjectPointer.
  EXPECT_EQ(w.GetBulgeAt(0, bulge), Acad::eNotOpenForRead);

  CPlineWalker empty;
  EXPECT_FALSE(empty.OpenById(AcDbObjectId()));
  EXPECT_EQ(empty.NumVerts(), 0u);
  EXPECT_EQ(empty.GetBulgeAt(0, bulge), Acad::eNullObjectPointer);
}

TEST_F(CommonTest, WalkerDirection) {
  auto ccw = pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  auto cw = pline({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
  auto sliver = pline({{3, 3}, {3, 3.0005}, {3.0005, 3.0005}}, true);
  for (const ctest::ModuleForms& m : ctest::kModuleForms) {
    SCOPED_TRACE(m.name);
    // GetDirection returns 1 for the counter-clockwise square and 0 for the clockwise one under
    // every module's vote.
    EXPECT_EQ(CPlineWalker::GetDirection(ccw.get(), m.vote), 1);
    EXPECT_EQ(CPlineWalker::GetDirection(cw.get(), m.vote), 0);
    // The sliver's sides are each 0.0005 long. Only Cutshape's vote still gives it direction 1;
    // the others return -3.
    EXPECT_EQ(CPlineWalker::GetDirection(sliver.get(), m.vote), m.module == ctest::Module::kCutshape ? 1 : -3);
  }
}

}  // namespace
