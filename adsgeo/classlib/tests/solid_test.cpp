// 3D faces and their strips, and the swept tool solids in solid and 2D mode,
// counted and measured in the drawing they make.

#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "adsface.h"
#include "adsentities.h"
#include "geometry.h"
#include "solid.h"
#include "host/tests/testkit/modulehost.h"

namespace {

class Solids : public dvtest::ModuleHostTest {
 protected:
  Solids() : ModuleHostTest({}, AtStart::kDrawing) {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    resbuf* layer = acutBuildList(RTDXF0, L"LAYER", 2, L"2", 70, 0, 0);  // CSolid's layer
    acdbEntMake(layer);
    acutRelRb(layer);
  }

  // The lists of every main entity of the drawing, in order.
  static std::vector<CAdsResbufEntity> entities() {
    std::vector<CAdsResbufEntity> out;
    ads_name at = {0, 0};
    ads_name next;
    bool first = true;
    while ((first ? acdbEntNext(nullptr, next) : acdbEntNext(at, next)) == RTNORM) {
      first = false;
      CAdsResbufEntity e;
      e.init(CAdsName(next), 0);
      if (!e.isVertex() && !e.isSeqEnd()) out.push_back(e);
      at[0] = next[0];
      at[1] = next[1];
    }
    return out;
  }
  static std::map<std::wstring, int> counts() {
    std::map<std::wstring, int> n;
    for (const CAdsResbufEntity& e : entities()) ++n[e.getClassName().GetString()];
    return n;
  }
  static int edgeFlags(const CAdsResbufEntity& e) {
    for (resbuf* rb = e.getList(); rb; rb = rb->rbnext)
      if (rb->restype == 70) return rb->resval.rint;
    return 0;
  }
};

TEST_F(Solids, FaceCornersAndEdges) {
  CAdsResbuf3DFace face;
  CAdsEntity e;
  ASSERT_EQ(face.Create(e), RTNORM);
  EXPECT_EQ(face.GetPoint(2), CGePiont(1, 1, 0));
  EXPECT_EQ(face.GetPoint(4), CGePiont(0, 0, 0));
  EXPECT_EQ(face.SetPoint(4, CGePiont(5, 5, 5)), 0);
  face.setEdgeVisibleAt(0, 0);
  EXPECT_EQ(edgeFlags(face), 1);
  face.setEdgeVisibleAt(2, 0);
  EXPECT_EQ(edgeFlags(face), 5);
  face.setEdgeVisibleAt(0, 1);
  EXPECT_EQ(edgeFlags(face), 4);
  EXPECT_EQ(face.Modify(), 1);
}

TEST_F(Solids, StripsBetweenArcs) {
  struct Case {
    double sweep;
    int density, showFirst, showLast, faces;
  } cases[] = {{std::numbers::pi / 2, 2, 0, 0, 4}, {1.5, 2, 1, 1, 3}, {1.5, 0, 1, 1, 0}, {0.0, 2, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sweep);
    for (const CAdsResbufEntity& old : entities()) CAdsResbufEntity(old).Del();
    CAdsResbuf3DFace maker;
    EXPECT_EQ(maker.CreateArc(Arc(CGePiont(0, 0, 0), 5, 0, c.sweep), Arc(CGePiont(0, 0, 3), 4, 0, c.sweep),
                              c.density, L"0", 3, c.showFirst, c.showLast),
              1);
    const std::vector<CAdsResbufEntity> faces = entities();
    ASSERT_EQ(int(faces.size()), c.faces);
    for (int i = 0; i < c.faces; ++i) {
      const int flags = edgeFlags(faces[std::size_t(i)]);
      EXPECT_EQ((flags & 8) == 0, c.showFirst && i == 0) << i;  // start seam
      EXPECT_EQ((flags & 2) == 0, c.showLast && i == c.faces - 1) << i;  // end seam
      EXPECT_EQ(flags & 5, 0);  // the chords show
      EXPECT_EQ(faces[std::size_t(i)].GetColorIndex(), 3);
    }
  }
}

TEST_F(Solids, CircleSolidsAndCaps) {
  CAdsResbuf3DFace maker;
  EXPECT_EQ(maker.CreateCircleSolid(CGeCircle(CGePiont(0, 0, 0), 0), CGeCircle(CGePiont(0, 0, 1), 0), 1, L"0", 1, 1,
                                    1),
            0);
  EXPECT_TRUE(entities().empty());
  // Radius 5 below, a point above: the cone wall (2 x 4 faces at density 1)
  // and the lower disc (8 more); the upper cap has no radius.
  EXPECT_EQ(maker.CreateCircleSolid(CGeCircle(CGePiont(0, 0, 0), 5), CGeCircle(CGePiont(0, 0, 4), 0), 1, L"0", 1, 1,
                                    1),
            1);
  EXPECT_EQ(counts()[L"3DFACE"], 16);
}

TEST_F(Solids, FansColumnsAndBodies) {
  CSolid solid;
  // A band between a half circle and the same arc shrunk to its centre: a
  // fan of ceil(5 pi) = 16 faces.
  const CGeArc half = Arc(CGePiont(0, 0, 0), 2, 0, std::numbers::pi);
  solid.CreateArc(half, Arc(CGePiont(0, 0, 0), 0, 0, std::numbers::pi), 1, 1);
  EXPECT_EQ(counts()[L"3DFACE"], 16);
  for (const CAdsResbufEntity& e : entities()) EXPECT_EQ(e.GetLayer().str(), L"2");

  // A column between two circles of radius 3: one mesh of 2 x 4 rows of 17.
  solid.CreateColumn(CGeCircle(CGePiont(0, 0, -2), 3), CGeCircle(CGePiont(0, 0, 0), 3));
  const std::vector<CAdsResbufEntity> all = entities();
  ASSERT_TRUE(all.back().isPolyline());
  const std::wstring header = dv::rbToString(all.back().getList());
  EXPECT_NE(header.find(L"(70 . 16)"), std::wstring::npos) << header;
  EXPECT_NE(header.find(L"(71 . 8)"), std::wstring::npos) << header;
  EXPECT_NE(header.find(L"(72 . 17)"), std::wstring::npos) << header;
  EXPECT_NE(header.find(L"(62 . 1)"), std::wstring::npos) << header;
}

TEST_F(Solids, TwoDOutlinesOfALineMove) {
  CSolid solid;
  solid.m_nSolid = 0;
  CPLineSegment move;
  move.m_Line = CGeLine(CGePiont(0, 0, 1), CGePiont(10, 0, 1));
  solid.Create(move, 2.0, 0.0, 3.0);
  std::map<std::wstring, int> lines;
  std::vector<CGeArc> arcs;
  for (const CAdsResbufEntity& e : entities()) {
    if (e.isLine()) {
      CAdsResbufLine l;
      l.init(e.getEntName(), 0);
      EXPECT_EQ(l.getStartPoint().z, 0.0);
      lines[std::to_wstring(l.getStartPoint().y)]++;
    } else if (e.isArc()) {
      CAdsResbufArc a;
      a.init(e.getEntName(), 0);
      CGeArc g;
      a.GetGeData(g);
      arcs.push_back(g);
    }
  }
  // The left offset three times, the right one once.
  EXPECT_EQ(lines[std::to_wstring(2.0)], 3);
  EXPECT_EQ(lines[std::to_wstring(-2.0)], 1);
  // Two equal half circles behind the start and two beyond the end.
  ASSERT_EQ(arcs.size(), 4u);
  EXPECT_EQ(arcs[0].m_ptCenter, CGePiont(0, 0, 0));
  EXPECT_EQ(arcs[0].getStartPoint(), arcs[1].getStartPoint());
  EXPECT_NEAR(arcs[0].m_dRadius, 2.0, 1e-12);
  EXPECT_EQ(arcs[0].getStartPoint(), CGePiont(0, 2, 0));  // from the left side round behind the start
  EXPECT_EQ(arcs[2].m_ptCenter, CGePiont(10, 0, 0));
  EXPECT_EQ(arcs[2].getStartPoint(), CGePiont(10, -2, 0));
}

}  // namespace
