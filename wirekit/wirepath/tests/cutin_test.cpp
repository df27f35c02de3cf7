// The automatic cut-in search and the lists of the automatic commands: the
// orderings, the inside and outside search on plain contours, and the
// nearest cut-in point from a given start.

#include <cmath>

#include "autoparam.h"
#include "cutin.h"
#include "wirepathtest.h"

namespace {

using wptest::P;
using wptest::V;

class CutInTest : public wptest::WirePathTest {
 protected:
  AcDbObjectId circle(double x, double y, double r) {
    return append(new AcDbCircle(P(x, y), AcGeVector3d::kZAxis, r));
  }
  static AcDbPolyline* open(AcDbObjectId id) {
    AcDbPolyline* pl = nullptr;
    EXPECT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
    return pl;
  }
};

const std::vector<V> kRect = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};

TEST_F(CutInTest, OrderingsKeepThePartsTieRules) {
  // Circles of radii 3, 5, 3: the larger first, of the equal ones the later.
  const AcDbObjectId a = circle(0, 0, 3), b = circle(10, 0, 5), c3 = circle(20, 0, 3);
  const AcDbObjectId line = append(new AcDbLine(P(0, 0), P(1, 1)));
  std::vector<AcDbObjectId> circles = {a, b, line, c3};
  SortCirclesByRadius(circles);
  EXPECT_EQ(circles, (std::vector<AcDbObjectId>{b, c3, a}));

  // Segments longest first, of equal lengths the later first.
  const AcDbObjectId rect = addPline(kRect);
  AcDbPolyline* pl = open(rect);
  std::vector<stPlineSegInfo> segs, lines, arcs;
  GetPlineSegInfos(pl, segs);
  pl->close();
  EXPECT_EQ(SplitSegInfosByType(segs, lines, arcs), 4);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].index, 2);
  EXPECT_EQ(lines[1].index, 0);
  EXPECT_EQ(lines[2].index, 3);
  EXPECT_EQ(lines[3].index, 1);
  EXPECT_TRUE(arcs.empty());

  // Lead-in candidates: longest lead first; of equal ones the longer
  // segment; of equal lines the later, of equal arcs the earlier first.
  auto cand = [](int index, bool arc, double lead, double length) {
    stSegLeadIn c;
    c.seg.index = index;
    c.seg.segType = arc ? AcDbPolyline::kArc : AcDbPolyline::kLine;
    c.seg.length = length;
    c.leadLen = lead;
    return c;
  };
  std::vector<stSegLeadIn> out;
  SortLeadInCandidates({cand(0, false, 3, 10), cand(1, false, 3, 10), cand(2, false, 1, 50), cand(3, false, 3, 20)},
                       out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].seg.index, 3);
  EXPECT_EQ(out[1].seg.index, 1);
  EXPECT_EQ(out[2].seg.index, 0);
  EXPECT_EQ(out[3].seg.index, 2);
  SortLeadInCandidates({cand(0, true, 3, 10), cand(1, true, 3, 10)}, out);
  EXPECT_EQ(out[0].seg.index, 0);
}

TEST_F(CutInTest, SearchWithoutAStartPoint) {
  const AcDbObjectId rect = addPline(kRect);
  const AcDbObjectId round = addPline({{0, 0, 1.0}, {10, 0, 1.0}});  // two half circles
  // Lines of 20 and a half circle about (20, 10), 31.4 long.
  const AcDbObjectId dee = addPline({{0, 0}, {20, 0, 1.0}, {20, 20}, {0, 20}});
  struct Case {
    const char* name;
    AcDbObjectId contour;
    const wchar_t* side;
    double direction;
    AcGePoint3d cutIn, start;
    double lead;
    double linePreferLen = 0.0;
  };
  const Case cases[] = {
      // The middle of a long side, the lead-in 3 inside.
      {"inside", rect, L"I", 1, P(20, 0), P(20, 3), 3},
      {"inside, clockwise cut", rect, L"I", 0, P(20, 0), P(20, 3), 3},
      // The longest line; the start point is the cut-in point.
      {"outside", rect, L"O", 1, P(20, 20), P(20, 20), 3},
      // No line: the longest arc (of equal ones the later), halfway along.
      {"outside, arcs only", round, L"O", 1, P(5, 5), P(5, 5), 3},
      // No line longer than the preference length: the arc first, its lead-in
      // towards its centre.
      {"lines shorter than preferred", dee, L"I", 1, P(30, 10), P(27, 10), 3, 25.0},
      {"a line longer than preferred", dee, L"I", 1, P(10, 0), P(10, 3), 3, 15.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stAutoPathParam prm;
    prm.side = c.side;
    prm.direction = c.direction;
    prm.linePreferLen = c.linePreferLen;
    AcDbPolyline* pl = open(c.contour);
    ASSERT_TRUE(FindCutInPoint(pl, &prm));
    pl->close();
    EXPECT_NEAR(prm.cutInPoint.distanceTo(c.cutIn), 0.0, 1e-9) << prm.cutInPoint.x << ", " << prm.cutInPoint.y;
    EXPECT_NEAR(prm.startPoint.distanceTo(c.start), 0.0, 1e-9) << prm.startPoint.x << ", " << prm.startPoint.y;
    EXPECT_DOUBLE_EQ(prm.leadLength, c.lead);
  }

  // A small pocket inside a 10-wide slot: the lead-in is cut to half the
  // room the probe finds.
  const AcDbObjectId slot = addPline({{0, 0}, {40, 0}, {40, 4}, {0, 4}});
  stAutoPathParam prm;
  prm.side = L"I";
  prm.direction = 1;
  AcDbPolyline* pl = open(slot);
  ASSERT_TRUE(FindCutInPoint(pl, &prm));
  pl->close();
  EXPECT_NEAR(prm.cutInPoint.y, 0.0, 1e-9);
  EXPECT_NEAR(prm.leadLength, 2.0, 1e-9);
  EXPECT_NEAR(prm.startPoint.y, 2.0, 1e-9);

  // A contour with no line and no arc has nowhere to cut in.
  const AcDbObjectId dot = addPline({{5, 5}, {5, 5}});
  for (const wchar_t* side : {L"I", L"O"}) {
    stAutoPathParam p;
    p.side = side;
    pl = open(dot);
    EXPECT_FALSE(FindCutInPoint(pl, &p));
    pl->close();
  }
}

TEST_F(CutInTest, NearestCutInFromAStartPoint) {
  // A rectangle whose right side bulges out by 2 (centre (16, 10), radius
  // 26), and a half-disc whose arc has its centre at (20, 10).
  const AcDbObjectId bulged = addPline({{0, 0}, {40, 0, 0.2}, {40, 20}, {0, 20}});
  const AcDbObjectId dee = addPline({{0, 0}, {20, 0, 1.0}, {20, 20}, {0, 20}});
  const AcDbObjectId ell = addPline({{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}});
  struct Case {
    const char* name;
    AcDbObjectId contour;
    AcGePoint3d start;
    double arcPenalty;
    AcGePoint3d cutIn;
  };
  const Case cases[] = {
      // The arc is 8.5 away, the lines 10: with the penalty of 2 the line wins.
      {"arc penalty", bulged, P(33.5, 10), 2.0, P(33.5, 0)},
      {"no penalty", bulged, P(33.5, 10), 0.0, P(42, 10)},
      // At the arc's centre: across the chord's perpendicular.
      {"at the arc's centre", dee, P(20, 10), 2.0, P(30, 10)},
      // Nearest to the vertex (10, 10), where no foot lies inside a
      // segment: the bottom side, 9 away.
      {"beside a vertex", ell, P(9, 9), 2.0, P(9, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stAutoPathParam prm;
    prm.arcPenalty = c.arcPenalty;
    AcDbPolyline* pl = open(c.contour);
    ASSERT_TRUE(FindNearestCutIn(pl, c.start, &prm));
    pl->close();
    EXPECT_NEAR(prm.cutInPoint.distanceTo(c.cutIn), 0.0, 1e-9) << prm.cutInPoint.x << ", " << prm.cutInPoint.y;
    EXPECT_EQ(prm.startPoint, c.start);
    EXPECT_EQ(prm.trimLeadIn, L"N");
  }
}

}  // namespace
