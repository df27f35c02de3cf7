// FindStartCutAngle: the builder's first two vertices without a path, and
// the pick and zoom helpers of the wire-path commands.

#include "ads/ads.h"
#include "pickzoom.h"
#include "startcut.h"
#include "wirepathbuild.h"
#include "wirepathtest.h"

namespace {

using wptest::V;

using wptest::P;

class StartCutTest : public wptest::WirePathTest {};

TEST_F(StartCutTest, AnswersTheFirstTwoVerticesOfTheBuildersPath) {
  const AcDbObjectId plate = addPline(wptest::kPlate);
  const AcDbObjectId thin = addPline({{0, 0}, {20, 0}, {20, 2}, {0, 2}});
  struct Case {
    const char* name;
    AcDbObjectId contour;
    AcGePoint3d A, B;
    const wchar_t* side;
    int startHole;
    const wchar_t* trim;
  };
  const Case cases[] = {
      {"computed on a line", plate, P(15, 0), P(15, 0), L"I", 0, L"N"},
      {"computed on an arc, outside", plate, P(15, 25), P(15, 25), L"O", 0, L"N"},
      {"crossing pulls the start in even without trim", thin, P(10, 0), P(10, 0), L"I", 0, L"N"},
      {"notch: the apex", plate, P(15, 0), P(15, 0), L"I", 1, L"N"},
      {"given and trimmed", plate, P(15, 20), P(15, 0), L"I", 0, L"Y"},
      {"corner start", plate, P(5, 20), P(9.97, 30), L"I", 0, L"N"},
      {"corner start, trimmed", plate, P(5, 20), P(9.97, 30), L"I", 0, L"Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stWirePathParam p = param(c.A, c.B, c.side, 1, c.startHole);
    p.trimLeadIn = c.trim;
    AcGePoint3d start, cutIn;
    ASSERT_TRUE(FindStartCutAngle(&c.contour, &p, start, cutIn));
    AcDbObjectId pathId;
    MakeWirePath(c.contour, &p, &pathId);
    const std::vector<V> path = wptest::verticesOf(pathId);
    ASSERT_GE(path.size(), 2u);
    EXPECT_NEAR(start.x, path[0].x, 1e-12);
    EXPECT_NEAR(start.y, path[0].y, 1e-12);
    EXPECT_NEAR(cutIn.x, path[1].x, 1e-12);
    EXPECT_NEAR(cutIn.y, path[1].y, 1e-12);
  }
}

TEST_F(StartCutTest, CornerStartGivesTheVertexAndTheTrimmedStartPoint) {
  // A vertex in the middle of the bottom edge of a strip 1 high.
  const AcDbObjectId strip = addPline({{-10, 0}, {0, 0}, {10, 0}, {10, 1}, {-10, 1}});
  stWirePathParam p = param(P(0, 5), P(0.01, 0), L"I", 1);
  AcGePoint3d start, cutIn;
  ASSERT_TRUE(FindStartCutAngle(&strip, &p, start, cutIn));
  EXPECT_EQ(cutIn, P(0, 0));
  EXPECT_EQ(start, P(0, 5));  // untrimmed: as given, however far
  // Trimmed: 3 from the vertex, then half the way to the top edge at 1.
  p.trimLeadIn = L"Y";
  ASSERT_TRUE(FindStartCutAngle(&strip, &p, start, cutIn));
  EXPECT_NEAR(start.x, 0, 1e-12);
  EXPECT_NEAR(start.y, 0.5, 1e-12);
}

TEST_F(StartCutTest, FailuresLeaveThePointsAlone) {
  const AcDbObjectId plate = addPline(wptest::kPlate);
  const AcDbObjectId line = append(new AcDbLine(P(0, 0), P(10, 0)));
  const AcGePoint3d mark(-1, -1, -1);
  struct Case {
    const char* name;
    AcDbObjectId contour;
    AcGePoint3d A, B;
    std::size_t boxes;
  };
  const Case cases[] = {
      {"not a polyline", line, P(5, 0), P(5, 0), 0},
      {"cut-in point on no segment", plate, P(15, 15), P(15, 15), 0},
      {"corner start without a start point", plate, P(9.97, 30), P(9.97, 30), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dv::clearMessageBoxes();
    stWirePathParam p = param(c.A, c.B, L"I", 1);
    AcGePoint3d start = mark, cutIn = mark;
    EXPECT_FALSE(FindStartCutAngle(&c.contour, &p, start, cutIn));
    EXPECT_EQ(start, mark);
    EXPECT_EQ(cutIn, mark);
    EXPECT_EQ(dv::messageBoxes().size(), c.boxes);
  }
  EXPECT_EQ(entityCount(), 2);
}

// ---- zooming ----

TEST_F(StartCutTest, ZoomsRedrawTheView) {
  // (The flush of the document's graphics is seen through LISP, where the
  // drawing is a document's.)
  append(new AcDbLine(P(0, 0), P(10, 5)));
  dv::resetDisplayRecords();
  const int views = dv::previousViewCount();
  ZoomExtents();
  EXPECT_EQ(dv::previousViewCount(), views + 1);
  ZoomPrevious();
  EXPECT_EQ(dv::previousViewCount(), views);
  ASSERT_EQ(dv::redrawLog().size(), 2u);
  EXPECT_EQ(dv::redrawLog()[1].mode, 1);
  EXPECT_EQ(dv::redrawLog()[1].ent[0], 0);
}

}  // namespace
