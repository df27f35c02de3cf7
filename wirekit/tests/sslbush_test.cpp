// qev_sslbush: which candidates of the boundary's box lie inside it, for a
// rectangle, a concave outline and a circle, with and without a layer
// filter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/session.h"
#include "lisp/extcall.h"
#include "lisp/interp.h"
#include "wirekithost.h"

namespace {

class SslbushTest : public wktest::WirekitHostTest {
 protected:
  void beforeModuleLoads() override {
    // Creates layers L1, L2 and L3 before the module loads so the layer-filter test can place
    // entities on them; each record is closed once the table has taken it, and the table is closed
    // after the loop.
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(acdbCurDwg()->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    for (const wchar_t* name : {L"L1", L"L2", L"L3"}) {
      auto* rec = new AcDbLayerTableRecord();
      rec->setName(name);
      table->add(rec);
      rec->close();
    }
    table->close();
  }
  // Appends and names an entity.
  AcDbObjectId add(const std::wstring& name, AcDbEntity* ent, const wchar_t* layer = nullptr) {
    if (layer) ent->setLayer(layer);
    const AcDbObjectId id = append(ent);
    names_[id] = name;
    return id;
  }
  // Vertices are numbered in list order; outlines are closed unless the caller passes false.
  static AcDbPolyline* pline(std::initializer_list<std::array<double, 2>> pts, bool closed = true) {
    auto* pl = new AcDbPolyline();
    unsigned i = 0;
    for (const auto& p : pts) pl->addVertexAt(i++, AcGePoint2d(p[0], p[1]));
    pl->setClosed(closed);
    return pl;
  }
  static AcDbPolyline* box(double x1, double y1, double x2, double y2) {
    return pline({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
  }
  static AcDbLine* line(double x1, double y1, double x2, double y2) {
    return new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0));
  }
  // One external loop through the four corners, with no bulges given.
  static AcDbHatch* hatch(double x1, double y1, double x2, double y2) {
    auto* h = new AcDbHatch();
    AcGePoint2dArray pts;
    for (const AcGePoint2d& p : {AcGePoint2d(x1, y1), AcGePoint2d(x2, y1), AcGePoint2d(x2, y2), AcGePoint2d(x1, y2)})
      pts.append(p);
    h->appendLoop(AcDbHatch::kExternal, pts, AcGeDoubleArray());
    return h;
  }
  // A block reference of a small circle block at the point.
  static AcDbBlockReference* insert(double x, double y) {
    AcDbBlockTable* blocks = nullptr;
    EXPECT_EQ(acdbCurDwg()->getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId blockId;
    if (blocks->getAt(L"DOT", blockId) != Acad::eOk) {
      auto* block = new AcDbBlockTableRecord();
      block->setName(L"DOT");
      blocks->add(blockId, block);
      block->appendAcDbEntity(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 30.0));
      block->close();
    }
    blocks->close();
    return new AcDbBlockReference(AcGePoint3d(x, y, 0), blockId);
  }
  // The names of the set's members, sorted.
  std::vector<std::wstring> selected(const std::wstring& call) {
    eval(L"(setq r " + call + L")");
    EXPECT_EQ(dv::lisp::lastExternalResultType(), RTPICKS) << dv::toUtf8(call);
    const dv::lisp::Value set = dv::lisp::current().value(L"R");
    std::vector<std::wstring> out;
    Adesk::Int32 n = 0;
    if (acedSSLength(dv::lisp::nameOf(set).name, &n) != RTNORM) return {L"<no set>"};
    for (Adesk::Int32 i = 0; i < n; ++i) {
      ads_name name;
      AcDbObjectId id;
      acedSSName(dv::lisp::nameOf(set).name, i, name);
      acdbGetObjectId(id, name);
      out.push_back(names_.count(id) ? names_[id] : L"?");
    }
    // Sorting makes the comparison independent of set order.
    std::sort(out.begin(), out.end());
    // Frees the set so repeated calls in one test don't pile up sets.
    eval(L"(qev_ssfree r)");
    return out;
  }
  using Names = std::vector<std::wstring>;
  std::map<AcDbObjectId, std::wstring> names_;
};

// Touching an edge still counts: the box at x = 0..10 and the insert at x = 100 are kept. Crossing
// the edge does not: the box at 90..110, the 60-radius circle and the flat text running past x =
// 100 are left out. The boundary itself never appears.
TEST_F(SslbushTest, ARectangleSelectsWhatLiesInsideIt) {
  bind(L"B", add(L"boundary", box(0, 0, 100, 100)));
  add(L"inner box", box(10, 10, 20, 20));
  add(L"crossing box", box(90, 90, 110, 110));
  add(L"box on the edge", box(0, 30, 10, 40));
  add(L"circle", new AcDbCircle(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, 5));
  add(L"big circle", new AcDbCircle(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, 60));
  add(L"line", line(30, 30, 70, 60));
  add(L"line out", line(30, 30, 170, 60));
  add(L"open zigzag", pline({{60, 10}, {70, 20}, {80, 10}, {90, 20}}, false));
  add(L"arc", new AcDbArc(AcGePoint3d(50, 80, 0), 10, 0, M_PI));
  add(L"insert on edge", insert(100, 50));
  add(L"insert out", insert(130, 50));
  add(L"hatch", hatch(40, 40, 45, 45));
  auto* turned = new AcDbText(AcGePoint3d(97, 10, 0), L"WWWWWWWWWWWW", AcDbObjectId(), 2.5, M_PI / 2);
  add(L"turned text", turned);
  add(L"flat text", new AcDbText(AcGePoint3d(97, 50, 0), L"WWWWWWWWWWWW", AcDbObjectId(), 2.5, 0.0));
  auto* mtext = new AcDbMText();
  mtext->setLocation(AcGePoint3d(20, 90, 0));
  mtext->setContents(L"NOTE");
  mtext->setTextHeight(2.0);
  add(L"mtext", mtext);
  add(L"far line", line(300, 300, 310, 310));

  // The call must leave the drawing unchanged and print nothing.
  const std::wstring before = drawingText();
  EXPECT_EQ(selected(L"(qev_sslbush b \"*\")"),
            (Names{L"arc", L"box on the edge", L"circle", L"hatch", L"inner box", L"insert on edge", L"line",
                   L"mtext", L"open zigzag", L"turned text"}));
  // An empty layer string selects the same ten entities as "*".
  EXPECT_EQ(selected(L"(qev_sslbush b \"\")").size(), 10u);
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(transcript(), L"");
}

// The notch spans x 40..60 and y 40..100. The line at y = 80 crosses it and is dropped, and so is
// the box inside it, yet the hatch with the same corners is expected.
TEST_F(SslbushTest, AConcaveBoundaryLeavesOutWhatCrossesItsNotch) {
  bind(L"B", add(L"boundary", pline({{0, 0}, {100, 0}, {100, 100}, {60, 100}, {60, 40}, {40, 40}, {40, 100}, {0, 100}})));
  add(L"across the notch", line(20, 80, 80, 80));
  add(L"below the notch", line(20, 20, 80, 20));
  add(L"box in the notch", box(45, 60, 55, 70));
  add(L"hatch in the notch", hatch(45, 60, 55, 70));
  add(L"left leg box", box(10, 50, 30, 90));
  EXPECT_EQ(selected(L"(qev_sslbush b \"*\")"), (Names{L"below the notch", L"hatch in the notch", L"left leg box"}));
}

// The corner items lie inside the circle's box but outside the circle. The line from (2,2) to
// (5,5) is at least about 64 from the centre, and the insert at (3,97) is about 66 away, both past
// the radius of 50.
TEST_F(SslbushTest, ACircleBoundaryTestsAgainstTheCircleNotItsBox) {
  bind(L"B", add(L"boundary", new AcDbCircle(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, 50)));
  add(L"line inside", line(40, 50, 60, 50));
  add(L"line in a corner", line(2, 2, 5, 5));
  add(L"box inside", box(40, 40, 60, 60));
  add(L"insert inside", insert(50, 90));
  add(L"insert in a corner", insert(3, 97));
  EXPECT_EQ(selected(L"(qev_sslbush b \"*\")"), (Names{L"box inside", L"insert inside", L"line inside"}));
}

TEST_F(SslbushTest, ALayerFilterSelectsOnlyItsLayersAndNeverTheBoundary) {
  bind(L"B", add(L"boundary", box(0, 0, 100, 100), L"L1"));
  add(L"on L1", line(10, 10, 20, 20), L"L1");
  add(L"on L2", line(30, 10, 40, 20), L"L2");
  add(L"on L3", line(50, 10, 60, 20), L"L3");
  add(L"on 0", line(70, 10, 80, 20));
  // Layer names match without regard to case, so "l2" picks L2. The boundary on L1 is still never
  // returned.
  EXPECT_EQ(selected(L"(qev_sslbush b \"L1,l2\")"), (Names{L"on L1", L"on L2"}));
  EXPECT_EQ(selected(L"(qev_sslbush b \"L*\")"), (Names{L"on L1", L"on L2", L"on L3"}));
  EXPECT_EQ(selected(L"(qev_sslbush b \"*\")"), (Names{L"on 0", L"on L1", L"on L2", L"on L3"}));
}

TEST_F(SslbushTest, BadArgumentsAndBoundariesGiveAnEmptySet) {
  bind(L"B", add(L"boundary", box(0, 0, 100, 100)));
  bind(L"L", add(L"a line boundary", line(0, 0, 100, 100)));
  add(L"inner", box(10, 10, 20, 20));
  const struct {
    const wchar_t* call;
    const wchar_t* message;
  } cases[] = {
      {L"(qev_sslbush (ssget \"X\") \"*\")", L"\nParam(ads_name) error! "},
      {L"(qev_sslbush)", L"\nParam(ads_name) error! "},
      {L"(qev_sslbush b 1)", L"\nParam(layer name) error!"},
      {L"(qev_sslbush b)", L"\nParam(layer name) error!"},
      {L"(qev_sslbush l \"*\")", L""},  // no region can be made of a line
  };
  // Each case clears the transcript so its message is checked alone. Every case must still yield
  // an empty pick set, not nil, since selected() would otherwise report "<no set>".
  for (const auto& c : cases) {
    dv::transcriptClear();
    EXPECT_EQ(selected(c.call), Names{}) << dv::toUtf8(c.call);
    EXPECT_EQ(transcript(), c.message) << dv::toUtf8(c.call);
  }
}

}  // namespace
