// The wire path builder: the geometry of the paths it makes (start point,
// lead-in, the contour round in the cutting direction, the notch), corner
// starts, the two lead-in adjustments, WIRDIR and WIROIL, the erase and
// layer options, and what it refuses.

#include <cmath>
#include <string>

#include "base/strutil.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "mfc/afxmsgbox.h"
#include "pldir.h"
#include "wirepathbuild.h"
#include "wirepathtest.h"
#include "wirexdata.h"

namespace {

using wptest::V;

using wptest::P;

class BuilderTest : public wptest::WirePathTest {
 protected:
  // Builds the path; answers its vertices (empty when none was made).
  std::vector<V> build(AcDbObjectId contour, const stWirePathParam& p) {
    pathId = AcDbObjectId();
    MakeWirePath(contour, &p, &pathId);
    return pathId.isNull() ? std::vector<V>() : wptest::verticesOf(pathId);
  }

  // The lead-in from the start point meets the contour only at the cut
  // point.
  static void expectLeadInMeetsAt(const std::vector<V>& contour, const V& start, const V& cut) {
    const auto outline = wptest::pline(contour, true);
    AcDbLine lead(P(start.x, start.y), P(cut.x, cut.y));
    AcGePoint3dArray hits;
    ASSERT_EQ(outline->intersectWith(&lead, AcDb::kOnBothOperands, hits), Acad::eOk);
    ASSERT_EQ(hits.length(), 1);
    EXPECT_NEAR(hits[0].x, cut.x, 1e-9);
    EXPECT_NEAR(hits[0].y, cut.y, 1e-9);
  }

  // WIRDIR as stored: direction text and diameter.
  static void expectWirDir(AcDbObjectId id, const wchar_t* dir, double diameter) {
    resbuf* list = nullptr;
    ASSERT_TRUE(ReadEntXData(id, kWirDirApp, &list));
    ASSERT_NE(list, nullptr);
    const int codes[] = {1001, 1002, 1000, 1042, 1000, 1002};
    const resbuf* rb = list;
    for (int code : codes) {
      ASSERT_NE(rb, nullptr);
      EXPECT_EQ(rb->restype, code);
      if (code == 1042) {
        EXPECT_DOUBLE_EQ(rb->resval.rreal, diameter);
      }
      rb = rb->rbnext;
    }
    EXPECT_EQ(rb, nullptr);
    EXPECT_STREQ(list->rbnext->rbnext->resval.rstring, dir);
    acutRelRb(list);
  }

  AcDbObjectId pathId;
};

// ---- the path's geometry, case by case ----

struct PathCase {
  const char* name;
  bool clockwiseContour;
  AcGePoint3d B;
  const wchar_t* side;
  double direction;
  int startHole;
  AcGePoint3d start;  // the expected start point
  // With a notch: apex, chord middle and the contour length the chord cuts.
  AcGePoint3d apex, chordMid;
  double cutLength;
};

const double kR45 = std::sqrt(0.5);
// The convex arc's point at -45 degrees and its notch.
const AcGePoint3d kArcB(30 + 10 * kR45, 10 - 10 * kR45, 0);
const double kArcM = std::sqrt(100 - 0.36);

const AcGePoint3d kNoNotch(0, 0, 0);

const PathCase kPathCases[] = {
    {"line, cutting with the contour", false, P(15, 0), L"I", 1, 0, P(15, 3), kNoNotch, kNoNotch, 0.0},
    {"line, cutting against it", false, P(15, 0), L"I", 0, 0, P(15, 3), kNoNotch, kNoNotch, 0.0},
    {"line, outside", false, P(15, 0), L"O", 1, 0, P(15, -3), kNoNotch, kNoNotch, 0.0},
    {"convex arc", false, kArcB, L"I", 1, 0, P(30 + 7 * kR45, 10 - 7 * kR45), kNoNotch, kNoNotch, 0.0},
    {"convex arc against", false, kArcB, L"I", 0, 0, P(30 + 7 * kR45, 10 - 7 * kR45), kNoNotch, kNoNotch, 0.0},
    {"concave arc", false, P(15, 25), L"I", 1, 0, P(15, 22), kNoNotch, kNoNotch, 0.0},
    {"concave arc against, outside", false, P(15, 25), L"O", 0, 0, P(15, 28), kNoNotch, kNoNotch, 0.0},
    {"clockwise contour, with it", true, P(15, 0), L"I", 0, 0, P(15, 3), kNoNotch, kNoNotch, 0.0},
    {"clockwise contour, against it", true, P(15, 0), L"O", 1, 0, P(15, -3), kNoNotch, kNoNotch, 0.0},
    {"line notch", false, P(15, 0), L"I", 1, 1, P(15, 3), P(15, -0.4), P(15, 0), 1.2},
    {"line notch against", false, P(15, 0), L"I", 0, 1, P(15, 3), P(15, -0.4), P(15, 0), 1.2},
    {"line notch, outside lead-in", false, P(15, 0), L"O", 1, 1, P(15, -3), P(15, 0.4), P(15, 0), 1.2},
    {"line notch, clockwise contour", true, P(15, 0), L"I", 0, 1, P(15, 3), P(15, -0.4), P(15, 0), 1.2},
    {"arc notch", false, kArcB, L"I", 1, 1, P(30 + 7 * kR45, 10 - 7 * kR45),
     P(30 + (kArcM + 0.4) * kR45, 10 - (kArcM + 0.4) * kR45), P(30 + kArcM * kR45, 10 - kArcM * kR45),
     20 * std::asin(0.06)},
    {"arc notch against", false, kArcB, L"I", 0, 1, P(30 + 7 * kR45, 10 - 7 * kR45),
     P(30 + (kArcM + 0.4) * kR45, 10 - (kArcM + 0.4) * kR45), P(30 + kArcM * kR45, 10 - kArcM * kR45),
     20 * std::asin(0.06)},
    // On an arc that bulges into the contour the apex lies towards the centre.
    {"concave arc notch", false, P(15, 25), L"I", 1, 1, P(15, 22), P(15, 30 - std::sqrt(25 - 0.36) + 0.4),
     P(15, 30 - std::sqrt(25 - 0.36)), 10 * std::asin(0.12)},
};

TEST_F(BuilderTest, PathRunsFromTheStartPointRoundTheContourInTheCuttingDirection) {
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(c.name);
    const std::vector<V> contour = c.clockwiseContour ? wptest::reversed(wptest::kPlate) : wptest::kPlate;
    const AcDbObjectId id = addPline(contour);
    const std::vector<V> path = build(id, param(c.B, c.B, c.side, c.direction, c.startHole));
    const std::size_t n = contour.size();
    ASSERT_EQ(path.size(), c.startHole ? n + 5 : n + 3);
    EXPECT_NEAR(path[0].x, c.start.x, 1e-9);
    EXPECT_NEAR(path[0].y, c.start.y, 1e-9);
    EXPECT_EQ(path[0].bulge, 0.0);
    const int dir = c.direction == 0 ? 0 : 1;
    if (c.startHole) {
      const wptest::Notch notch{AcGePoint2d(c.apex.x, c.apex.y), AcGePoint2d(c.chordMid.x, c.chordMid.y), 1.2, 0.4,
                                c.cutLength};
      wptest::expectTracesContour(path, contour, dir, &notch);
    } else {
      EXPECT_NEAR(path[1].x, c.B.x, 1e-9);
      EXPECT_NEAR(path[1].y, c.B.y, 1e-9);
      wptest::expectTracesContour(path, contour, dir);
      expectLeadInMeetsAt(contour, path[0], path[1]);
    }
    int written = -1;
    ASSERT_TRUE(ReadWirDirDirection(pathId, written));
    EXPECT_EQ(written, dir);
    EXPECT_EQ(EntHasXData(pathId, kWirOilApp), c.startHole != 0);
    EXPECT_FALSE(isErased(id));
  }
}

TEST_F(BuilderTest, AnyNonZeroDirectionCutsCounterClockwise) {
  // The clockwise contour cut with direction 2: against its vertex order.
  const std::vector<V> contour = wptest::reversed(wptest::kPlate);
  const AcDbObjectId id = addPline(contour);
  const std::vector<V> path = build(id, param(P(15, 0), P(15, 0), L"I", 2, 0));
  ASSERT_FALSE(path.empty());
  wptest::expectTracesContour(path, contour, 1);
  expectWirDir(pathId, L"1", 0.0);
}

TEST_F(BuilderTest, NotchWritesWirOilWithItsDepth) {
  const AcDbObjectId id = addPline(wptest::kPlate);
  for (int flag : {1, 2}) {
    SCOPED_TRACE(flag);
    ASSERT_EQ(build(id, param(P(15, 0), P(15, 0), L"I", 0, flag)).size(), wptest::kPlate.size() + 5);
    double size = 0.0;
    ASSERT_TRUE(ReadWirOilSize(pathId, size));
    EXPECT_DOUBLE_EQ(size, 0.4);
    resbuf* list = nullptr;
    ASSERT_TRUE(ReadEntXData(pathId, kWirOilApp, &list));
    EXPECT_EQ(list->rbnext->rbnext->restype, 1003);
    EXPECT_STREQ(list->rbnext->rbnext->resval.rstring, L"0");
    acutRelRb(list);
    expectWirDir(pathId, L"0", 0.0);
  }
}

// ---- corner starts ----

TEST_F(BuilderTest, CutInNearAVertexStartsThePathThere) {
  const std::vector<V>& k = wptest::kPlate;
  const AcDbObjectId id = addPline(k);
  // 0.03 from vertex 5, start point given inside.
  const std::vector<V> with = build(id, param(P(5, 20), P(9.97, 30), L"I", 1));
  ASSERT_EQ(with.size(), k.size() + 2);
  EXPECT_NEAR(with[0].x, 5, 1e-12);
  EXPECT_NEAR(with[0].y, 20, 1e-12);
  for (std::size_t m = 0; m < k.size(); ++m) {
    const V& want = k[(5 + m) % k.size()];
    EXPECT_NEAR(with[1 + m].x, want.x, 1e-12) << m;
    EXPECT_NEAR(with[1 + m].y, want.y, 1e-12) << m;
    EXPECT_NEAR(with[1 + m].bulge, want.bulge, 1e-12) << m;
  }
  EXPECT_NEAR(with.back().x, 10, 1e-12);
  wptest::expectTracesContour(with, k, 1);

  const std::vector<V> against = build(id, param(P(5, 20), P(9.97, 30), L"I", 0));
  ASSERT_EQ(against.size(), k.size() + 2);
  EXPECT_NEAR(against[2].x, 20, 1e-12);                 // vertex 4 next
  EXPECT_NEAR(against[1].bulge, -k[4].bulge, 1e-12);    // the half circle run backwards
  wptest::expectTracesContour(against, k, 0);
  EXPECT_FALSE(EntHasXData(pathId, kWirOilApp));
}

TEST_F(BuilderTest, CornerStartWithoutAStartPointShowsTheMessageAndMakesNothing) {
  const AcDbObjectId id = addPline(wptest::kPlate);
  const int before = entityCount();
  AcDbObjectId out;
  stWirePathParam p = param(P(9.97, 30), P(9.97, 30), L"I", 1);
  MakeWirePath(id, &p, &out);
  EXPECT_TRUE(out.isNull());
  EXPECT_EQ(entityCount(), before);
  ASSERT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_EQ(dv::messageBoxes()[0].text, L"Can't calculate start cut angle");
  EXPECT_EQ(dv::messageBoxes()[0].type, static_cast<unsigned>(MB_OK));
}

TEST_F(BuilderTest, StartHoleFlagDecidesTheCornerLimit) {
  const AcDbObjectId id = addPline(wptest::kPlate);
  const std::size_t n = wptest::kPlate.size();
  // Flag 1: within half the hole width (0.6) of vertex 0 is a corner, with
  // WIROIL recording no hole.
  std::vector<V> path = build(id, param(P(5, 5), P(0.5, 0), L"I", 1, 1));
  ASSERT_EQ(path.size(), n + 2);
  EXPECT_NEAR(path[1].x, 0, 1e-12);
  double size = -1.0;
  ASSERT_TRUE(ReadWirOilSize(pathId, size));
  EXPECT_EQ(size, 0.0);
  EXPECT_FALSE(HasStartHole(pathId));
  // Flag 0: only within 0.05.
  EXPECT_EQ(build(id, param(P(5, 5), P(0.5, 0), L"I", 1, 0)).size(), n + 3);
  // Flag 2: never a corner, even 0.03 from a vertex.
  stWirePathParam p = param(P(5, 5), P(0.03, 0), L"I", 1, 2);
  p.holeDepth = 0.0;  // (a notch there would overhang the vertex)
  EXPECT_EQ(build(id, p).size(), n + 3);
}

TEST_F(BuilderTest, TheLowerIndexWinsBetweenTwoNearVertices) {
  const std::vector<V> contour = {{0, 0}, {10, 0}, {10.04, 0}, {10.04, 10}, {0, 10}};
  const AcDbObjectId id = addPline(contour);
  const std::vector<V> path = build(id, param(P(5, 5), P(10.02, 0), L"I", 1));
  ASSERT_EQ(path.size(), contour.size() + 2);
  EXPECT_NEAR(path[1].x, 10, 1e-12);
  EXPECT_NEAR(path[2].x, 10.04, 1e-12);
}

TEST_F(BuilderTest, CornerStartTrimPullsTheStartPointClearOfTheContour) {
  // A U: the start point beyond the arm across the gap from vertex 0.
  const std::vector<V> u = {{0, 0}, {10, 0}, {10, 10}, {8, 10}, {8, 2}, {2, 2}, {2, 10}, {0, 10}};
  const AcDbObjectId id = addPline(u);
  stWirePathParam p = param(P(4, 3), P(10, 0), L"I", 1);
  p.trimLeadIn = L"Y";
  // Towards (4, 3) from vertex (10, 0), 3 long; its line leaves the U's
  // base at (6, 2), sqrt(20) from the vertex: half of that.
  const std::vector<V> path = build(id, p);
  ASSERT_EQ(path.size(), u.size() + 2);
  EXPECT_NEAR(path[0].x, 8, 1e-9);
  EXPECT_NEAR(path[0].y, 1, 1e-9);
  wptest::expectTracesContour(path, u, 1);
  // Without trim the start point stays where it was given.
  p.trimLeadIn = L"N";
  const std::vector<V> given = build(id, p);
  EXPECT_NEAR(given[0].x, 4, 1e-12);
  EXPECT_NEAR(given[0].y, 3, 1e-12);
}

// ---- the lead-in adjustments ----

TEST_F(BuilderTest, LeadInIsPulledBackFromAWallAndShortenedUntilClear) {
  struct Case {
    const char* name;
    std::vector<V> contour;
    AcGePoint3d B;
    AcGePoint3d given;  // equal to B: computed
    const wchar_t* trim;
    double sx, sy;
  };
  const Case cases[] = {
      // The lead-in of 3 would cross the top at 2: pulled to 1.
      {"crossing", {{0, 0}, {20, 0}, {20, 2}, {0, 2}}, P(10, 0), P(10, 0), L"N", 10, 1},
      // 1.5 from the left side the circle of 2 touches it: shortened to 1.
      {"clearance", {{0, 0}, {20, 0}, {20, 10}, {0, 10}}, P(1.5, 0), P(1.5, 0), L"N", 1.5, 1},
      // A given start point with trim "Y": pulled to 3 first.
      {"trimmed given start", {{0, 0}, {20, 0}, {20, 10}, {0, 10}}, P(10, 0), P(10, 9), L"Y", 10, 3},
      // A given start point without trim is used as it is.
      {"given start, no trim", {{0, 0}, {20, 0}, {20, 2}, {0, 2}}, P(10, 0), P(10, 50), L"N", 10, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId id = addPline(c.contour);
    stWirePathParam p = param(c.given, c.B, L"I", 1);
    p.trimLeadIn = c.trim;
    const std::vector<V> path = build(id, p);
    ASSERT_EQ(path.size(), c.contour.size() + 3);
    EXPECT_NEAR(path[0].x, c.sx, 1e-9);
    EXPECT_NEAR(path[0].y, c.sy, 1e-9);
    wptest::expectTracesContour(path, c.contour, 1);
  }
}

TEST_F(BuilderTest, ClearanceGivesUpAfterTheFourthLength) {
  // 0.3 from the left side no lead-in is clear: 3, then 1.0, 0.75 and 0.5
  // (half the chord, 10, is longer than the lead-in and skipped); the
  // last stays.
  const std::vector<V> rect = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
  const AcDbObjectId id = addPline(rect);
  const std::vector<V> path = build(id, param(P(0.3, 0), P(0.3, 0), L"I", 1));
  ASSERT_EQ(path.size(), rect.size() + 3);
  EXPECT_NEAR(path[0].x, 0.3, 1e-9);
  EXPECT_NEAR(path[0].y, 0.5, 1e-9);
}

// ---- options ----

TEST_F(BuilderTest, EraseAndLayerOptions) {
  AcDbLayerTableRecord* layer = new AcDbLayerTableRecord();
  layer->setName(L"WIR");
  AcDbLayerTable* table = nullptr;
  ASSERT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(table->add(layer), Acad::eOk);
  layer->close();
  table->close();

  struct Case {
    const wchar_t* erase;
    const wchar_t* layer;
    bool erased;
    const wchar_t* onLayer;
  };
  const Case cases[] = {{L"Y", L"WIR", true, L"WIR"},
                        {L"yes", L"wir", true, L"WIR"},
                        {L"N", L"NOSUCH", false, L"0"},
                        {L"", L"WIR", false, L"WIR"}};
  for (const Case& c : cases) {
    const AcDbObjectId id = addPline(wptest::kPlate);
    stWirePathParam p = param(P(15, 0), P(15, 0), L"I", 1);
    p.eraseSource = c.erase;
    p.layer = c.layer;
    ASSERT_FALSE(build(id, p).empty());
    EXPECT_EQ(isErased(id), c.erased) << dv::toUtf8(c.erase);
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, pathId, AcDb::kForRead), Acad::eOk);
    ACHAR* name = ent->layer();
    EXPECT_STREQ(name, c.onLayer);
    acutDelBuffer(name);
    ent->close();
  }
}

// ---- refusals and faults ----

TEST_F(BuilderTest, WhatIsNoClosedContourMakesNothing) {
  const AcDbObjectId open = addPline(wptest::kPlate, false);
  const AcDbObjectId line = append(new AcDbLine(P(0, 0), P(10, 0)));
  const AcDbObjectId one = addPline({{0, 0}});
  const int before = entityCount();
  for (AcDbObjectId id : {open, line, one, AcDbObjectId()}) {
    AcDbObjectId out = line;  // left alone
    stWirePathParam p = param(P(5, 0), P(5, 0), L"I", 1);
    MakeWirePath(id, &p, &out);
    EXPECT_EQ(out, line);
  }
  // A cut-in point on no segment.
  const AcDbObjectId plate = addPline(wptest::kPlate);
  AcDbObjectId out;
  stWirePathParam p = param(P(15, 15), P(15, 15), L"I", 1);
  p.eraseSource = L"Y";
  MakeWirePath(plate, &p, &out);
  EXPECT_TRUE(out.isNull());
  EXPECT_FALSE(isErased(plate));
  EXPECT_EQ(entityCount(), before + 1);
}

TEST_F(BuilderTest, PathThatCannotBeAppendedKeepsTheSource) {
  const AcDbObjectId id = addPline(wptest::kPlate);
  const int before = entityCount();
  // Model space held open for write: the append fails.
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
  bt->close();
  AcDbObjectId out;
  stWirePathParam p = param(P(15, 0), P(15, 0), L"I", 1, 1);
  p.eraseSource = L"Y";
  MakeWirePath(id, &p, &out);
  ms->close();
  EXPECT_TRUE(out.isNull());
  EXPECT_FALSE(isErased(id));
  EXPECT_EQ(entityCount(), before);
  AcDbRegAppTable* apps = nullptr;
  ASSERT_EQ(db->getRegAppTable(apps, AcDb::kForRead), Acad::eOk);
  EXPECT_FALSE(apps->has(kWirDirApp));
  EXPECT_FALSE(apps->has(kWirOilApp));
  apps->close();
}

TEST_F(BuilderTest, NotchThatCannotBeMadeGivesAPlainPathAndNoHole) {
  struct Case {
    const char* name;
    AcGePoint3d B;
    double width, depth;
  };
  const Case cases[] = {
      {"depth 0", P(15, 0), 1.2, 0.0},
      {"negative depth", P(15, 0), 1.2, -0.4},
      {"wider than the concave arc", P(15, 25), 10.5, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId id = addPline(wptest::kPlate);
    stWirePathParam p = param(c.B, c.B, L"I", 1, 2);
    p.holeWidth = c.width;
    p.holeDepth = c.depth;
    const std::vector<V> path = build(id, p);
    ASSERT_EQ(path.size(), wptest::kPlate.size() + 3);
    wptest::expectTracesContour(path, wptest::kPlate, 1);
    double size = -1.0;
    ASSERT_TRUE(ReadWirOilSize(pathId, size));
    EXPECT_EQ(size, 0.0);
  }
}

TEST_F(BuilderTest, NotchWhoseChordWouldLeaveTheCutInSegmentIsNotMade) {
  // Start-hole flag 2 (never a corner start) puts the cut-in point as near
  // a vertex as asked. A chord end up to the segment's end makes the notch;
  // one beyond it would run the path past the vertex and back, so the path
  // gets a plain lead-in and WIROIL records no hole.
  auto on = [](double cx, double cy, double r, double a) {
    return P(cx + r * std::cos(a), cy + r * std::sin(a));
  };
  // The convex arc (centre (30, 10), radius 10, -90 to 0 degrees,
  // counter-clockwise) and the concave one (centre (15, 30), radius 5, 0 to
  // -180 degrees, clockwise): a chord of 1.2 spans dX either side of T.
  const double dX = std::asin(0.06), mX = std::sqrt(100 - 0.36), cutX = 20 * dX;
  const double dV = std::asin(0.12), mV = std::sqrt(25 - 0.36), cutV = 10 * dV;
  auto convex = [&](double a) { return on(30, 10, 10, a); };
  auto concave = [&](double a) { return on(15, 30, 5, a); };
  struct Case {
    const char* name;
    AcGePoint3d A, B;
    double direction;
    bool notch;
    AcGePoint3d apex, chordMid;
    double cutLength;
  };
  const Case cases[] = {
      // The bottom edge (0, 0)-(30, 0).
      {"line, fits at its start", P(0.6, 0), P(0.6, 0), 1, true, P(0.6, -0.4), P(0.6, 0), 1.2},
      {"line, fits at its end", P(29.4, 0), P(29.4, 0), 0, true, P(29.4, -0.4), P(29.4, 0), 1.2},
      {"line, over its start", P(0.3, 0), P(0.3, 0), 1, false, {}, {}, 0},
      {"line, over its end", P(29.7, 0), P(29.7, 0), 0, false, {}, {}, 0},
      {"line, over its end, start point given", P(29.7, 5), P(29.7, 0), 1, false, {}, {}, 0},
      {"convex arc, fits at its start", convex(-kHalfPi + dX), convex(-kHalfPi + dX), 0, true,
       on(30, 10, mX + 0.4, -kHalfPi + dX), on(30, 10, mX, -kHalfPi + dX), cutX},
      {"convex arc, fits at its end", convex(-dX), convex(-dX), 1, true, on(30, 10, mX + 0.4, -dX),
       on(30, 10, mX, -dX), cutX},
      {"convex arc, over its start", convex(-kHalfPi + dX / 2), convex(-kHalfPi + dX / 2), 0, false, {}, {}, 0},
      {"convex arc, over its end", convex(-dX / 2), convex(-dX / 2), 1, false, {}, {}, 0},
      {"convex arc, over its end, start point given", P(33, 3), convex(-dX / 2), 0, false, {}, {}, 0},
      {"concave arc, fits at its start", concave(-dV), concave(-dV), 1, true, on(15, 30, mV - 0.4, -dV),
       on(15, 30, mV, -dV), cutV},
      {"concave arc, fits at its end", concave(-kPi + dV), concave(-kPi + dV), 0, true,
       on(15, 30, mV - 0.4, -kPi + dV), on(15, 30, mV, -kPi + dV), cutV},
      {"concave arc, over its start", concave(-dV / 2), concave(-dV / 2), 0, false, {}, {}, 0},
      {"concave arc, over its end", concave(-kPi + dV / 2), concave(-kPi + dV / 2), 1, false, {}, {}, 0},
  };
  const std::vector<V>& k = wptest::kPlate;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId id = addPline(k);
    const std::vector<V> path = build(id, param(c.A, c.B, L"I", c.direction, 2));
    const int dir = c.direction == 0 ? 0 : 1;
    if (c.notch) {
      ASSERT_EQ(path.size(), k.size() + 5);
      const wptest::Notch notch{AcGePoint2d(c.apex.x, c.apex.y), AcGePoint2d(c.chordMid.x, c.chordMid.y), 1.2, 0.4,
                                c.cutLength};
      wptest::expectTracesContour(path, k, dir, &notch);
    } else {
      ASSERT_EQ(path.size(), k.size() + 3);
      EXPECT_NEAR(path[1].x, c.B.x, 1e-9);
      EXPECT_NEAR(path[1].y, c.B.y, 1e-9);
      wptest::expectTracesContour(path, k, dir);
    }
    double size = -1.0;
    ASSERT_TRUE(ReadWirOilSize(pathId, size));
    EXPECT_EQ(size, c.notch ? 0.4 : 0.0);
  }
}

}  // namespace
