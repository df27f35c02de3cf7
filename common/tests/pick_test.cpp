// Picking at a point, crossing-box selection, region overlap, the
// qev_chkpio worker and chaining of curves into polylines.

#include <cmath>
#include <memory>
#include <random>
#include <set>

#include "ads/ads.h"
#include "commontest.h"
#include "editor/sysvars.h"
#include "editor/ucs.h"
#include "editor/view.h"
#include "extents.h"
#include "geomutil.h"
#include "moduleforms.h"
#include "plchain.h"
#include "plcorner.h"
#include "pldir.h"
#include "picks.h"
#include "plseg.h"

namespace {

using ctest::CommonTest;
using ctest::expectVertices;
using ctest::V;

class PickTest : public CommonTest {
 protected:
  AcDbObjectId addLine(double x0, double y0, double x1, double y1) {
    return append(new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0)));
  }
  AcDbObjectId addArc(double cx, double cy, double r, double a0, double a1) {
    return append(new AcDbArc(AcGePoint3d(cx, cy, 0), r, a0, a1));
  }
  // A region made from a closed polyline (owned by the caller).
  static std::unique_ptr<AcDbRegion> region(const std::vector<V>& verts) {
    auto pl = ctest::pline(verts, true);
    AcDbVoidPtrArray curves, regions;
    curves.append(pl.get());
    EXPECT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
    EXPECT_EQ(regions.length(), 1);
    return std::unique_ptr<AcDbRegion>(regions.isEmpty() ? nullptr : static_cast<AcDbRegion*>(regions[0]));
  }
  static std::vector<V> square(double x, double y, double size) {
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
  }
  static resbuf* args(const AcGePoint3d& p, AcDbObjectId id, int pointType = RTPOINT) {
    ads_name name = {0, 0};
    acdbGetAdsName(name, id);
    const ads_point pt = {p.x, p.y, p.z};
    return acutBuildList(pointType, pt, RTENAME, name, 0);
  }
};

TEST_F(PickTest, PickEntityAtPointCountsWhatPassesThroughThePoint) {
  addLine(0, 0, 10, 10);
  addLine(0, 10, 10, 0);
  addLine(0, 5.05, 10, 5.05);  // within the default pick box of (5, 5), not at PICKBOX 0
  ads_name ss = {0, 0};
  EXPECT_EQ(PickEntityAtPoint(AcGePoint3d(5, 5, 0), ss, false), 2);
  Adesk::Int32 n = 0;
  EXPECT_EQ(acedSSLength(ss, &n), RTNORM);  // the caller's set
  EXPECT_EQ(n, 2);
  acedSSFree(ss);
  EXPECT_EQ(dv::sysVarShort(L"PICKBOX"), 3);

  EXPECT_EQ(PickEntityAtPoint(AcGePoint3d(5, 5, 0), ss, true), 2);
  EXPECT_EQ(acedSSLength(ss, &n), RTERROR);  // freed
  EXPECT_EQ(PickEntityAtPoint(AcGePoint3d(50, 5, 0), ss, true), 0);
  EXPECT_EQ(PickEntityAtPoint(AcGePoint3d(50, 5, 0), ss, false), 0);
  EXPECT_EQ(dv::sysVarShort(L"PICKBOX"), 3);

  // VIDA's form keeps a set it could count for the caller.
  EXPECT_EQ(vida::PickEntityAtPointKeep(AcGePoint3d(5, 5, 0), ss), 2);
  EXPECT_EQ(acedSSLength(ss, &n), RTNORM);
  EXPECT_EQ(n, 2);
  acedSSFree(ss);
  EXPECT_EQ(vida::PickEntityAtPointKeep(AcGePoint3d(50, 5, 0), ss), 0);
  EXPECT_EQ(dv::selectionSetCount(), 0u);
  EXPECT_EQ(dv::sysVarShort(L"PICKBOX"), 3);
}

TEST_F(PickTest, GrowingPickboxStopsAtTheFirstSizeOfTheModulesRangeAndRestoresIt) {
  // Pixel size 0.1: lines at y = 0, 0.05 and 0.5. From (5, 0) size 0 sees
  // only the first, size 1 the second too, and VIDA's range starts at 1.
  // From (5, 1) the line at 0.5 is the first found, at size 5.
  ASSERT_TRUE(dv::setPixelSize(0.1));
  addLine(0, 0, 10, 0);
  addLine(0, 0.05, 10, 0.05);
  addLine(0, 0.5, 10, 0.5);
  resbuf box{};
  box.restype = RTSHORT;
  box.resval.rint = 7;
  ASSERT_EQ(acedSetVar(L"PICKBOX", &box), RTNORM);
  struct Case {
    const char* module;
    long (*pick)(const AcGePoint3d&, ads_name);
    long atLine, nearLine;
  };
  const Case cases[] = {
      {"Wirekit", wirekit::Forms::SelectAtPointGrowPickbox, 1, 1},
      {"Cutshape", cutshape::Forms::SelectAtPointGrowPickbox, 1, 1},
      {"VIDA", vida::Forms::SelectAtPointGrowPickbox, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    ads_name ss = {0, 0};
    EXPECT_EQ(c.pick(AcGePoint3d(5, 0, 0), ss), c.atLine);
    acedSSFree(ss);
    EXPECT_EQ(c.pick(AcGePoint3d(5, 1, 0), ss), c.nearLine);  // the line at 0.5, size 5
    acedSSFree(ss);
    EXPECT_EQ(c.pick(AcGePoint3d(5, 50, 0), ss), 0);  // nothing within 20
    EXPECT_EQ(dv::sysVarShort(L"PICKBOX"), 7);
    EXPECT_EQ(dv::selectionSetCount(), 0u);
  }
  // The plain pick uses the user's PICKBOX: 7 units take in all three.
  ads_name ss = {0, 0};
  EXPECT_EQ(SelectAtPoint(AcGePoint3d(5, 0, 0), ss), 3);
  acedSSFree(ss);
  EXPECT_EQ(SelectAtPoint(AcGePoint3d(5, 50, 0), ss), 0);
  EXPECT_EQ(dv::selectionSetCount(), 0u);
}

TEST_F(PickTest, SelectCrossingBox) {
  const AcDbObjectId bottom = addLine(0, 0, 20, 0);
  const AcDbObjectId right = addLine(20, 0, 20, 10);
  addLine(20, 10, 0, 10);
  const AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(15, 5, 0), AcGeVector3d(0, 0, 1), 2.0));
  std::vector<AcDbObjectId> out = {AcDbObjectId()};
  EXPECT_EQ(SelectCrossingBox(AcGePoint3d(14, -1, 0), AcGePoint3d(25, 4, 0), out), 4);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1], bottom);
  EXPECT_EQ(out[2], right);
  EXPECT_EQ(out[3], circle);
  EXPECT_EQ(SelectCrossingBox(AcGePoint3d(30, 30, 0), AcGePoint3d(40, 40, 0), out), 0);
  EXPECT_EQ(out.size(), 4u);
}

TEST_F(PickTest, RegionOverlapClasses) {
  auto big = region(square(0, 0, 10));
  auto small = region(square(2, 2, 3));
  auto apart = region(square(20, 0, 5));
  auto half = region(square(5, 0, 10));
  auto same = region(square(0, 0, 10));
  struct Case {
    const AcDbRegion *a, *b;
    int cls;
  } cases[] = {{small.get(), big.get(), 2}, {big.get(), small.get(), 3}, {big.get(), apart.get(), 0},
               {big.get(), half.get(), 1},  {big.get(), same.get(), 3}};
  for (const Case& c : cases) {
    int cls = -1;
    EXPECT_EQ(ClassifyRegionOverlap(c.a, c.b, cls, 1e-9), 0);
    EXPECT_EQ(cls, c.cls);
  }
  double area = 0;
  big->getArea(area);
  EXPECT_DOUBLE_EQ(area, 100.0);  // the regions themselves are untouched

  // Autord's, VIDA's and Cutshape's forms classify the regions themselves:
  // the first becomes the common part, the second is emptied.
  for (auto inPlace : {autord::Forms::ClassifyRegionOverlapInPlace, vida::Forms::ClassifyRegionOverlapInPlace,
                       cutshape::Forms::ClassifyRegionOverlapInPlace}) {
    auto a = region(square(0, 0, 10)), b = region(square(5, 0, 10));
    int cls = -1;
    EXPECT_EQ(inPlace(a.get(), b.get(), cls), 0);
    EXPECT_EQ(cls, 1);
    a->getArea(area);
    EXPECT_DOUBLE_EQ(area, 50.0);
    b->getArea(area);
    EXPECT_EQ(area, 0.0);
    auto inner = region(square(2, 2, 3)), outer = region(square(0, 0, 10));
    EXPECT_EQ(inPlace(inner.get(), outer.get(), cls), 0);
    EXPECT_EQ(cls, 2);
  }

  CPlineCornerAnalyzer a(dv::DirectionVote{}, addPline(square(0, 0, 4), true));
  AcDbRegion* made = nullptr;
  ASSERT_TRUE(a.MakeRegion(made));
  std::unique_ptr<AcDbRegion> owned(made);
  made->getArea(area);
  EXPECT_DOUBLE_EQ(area, 16.0);
  CPlineCornerAnalyzer open(dv::DirectionVote{}, addPline(square(0, 0, 4)));
  EXPECT_FALSE(open.MakeRegion(made));
}

TEST_F(PickTest, CheckPointInPlineArguments) {
  const AcDbObjectId sq = addPline(square(0, 0, 10), true);
  const AcDbObjectId path = addPline({{-5, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}});
  const AcDbObjectId shortPath = addPline({{-5, 5}, {0, 5}, {10, 5}, {0, 5}});
  const AcDbObjectId open = addPline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}});
  const AcDbObjectId ln = addLine(0, 0, 1, 1);
  struct Case {
    const char* what;
    AcDbObjectId id;
    double x, y;
    int want;
  } cases[] = {
      {"inside", sq, 5, 5, 0},         {"outside", sq, 15, 5, 1},         {"on the left edge", sq, 0, 5, 0},
      {"on a vertex", sq, 10, 10, 0},  {"level with a vertex", sq, -1, 10, 1},
      {"wire path: inside", path, 5, 5, 0}, {"wire path: on the lead-in", path, -2, 5, 1},
      {"wire path of 4 vertices", shortPath, 5, 5, -1}, {"open, no wire path", open, 5, 5, -1},
      {"a line", ln, 5, 5, -1},
  };
  for (const Case& c : cases) {
    dv::RbPtr list(args(AcGePoint3d(c.x, c.y, 0), c.id));
    EXPECT_EQ(CheckPointInPline(list.get()), c.want) << c.what;
  }
  dv::RbPtr threeD(args(AcGePoint3d(5, 5, 0), sq, RT3DPOINT));
  EXPECT_EQ(CheckPointInPline(threeD.get()), 0);
  // Bad arguments.
  EXPECT_EQ(CheckPointInPline(nullptr), -1);
  const ads_point pt = {5, 5, 0};
  dv::RbPtr onlyPoint(acutBuildList(RTPOINT, pt, 0));
  EXPECT_EQ(CheckPointInPline(onlyPoint.get()), -1);
  ads_name name = {0, 0};
  acdbGetAdsName(name, sq);
  dv::RbPtr text(acutBuildList(RTSTR, L"5,5", RTENAME, name, 0));
  EXPECT_EQ(CheckPointInPline(text.get()), -1);
  ads_name set = {0, 0};
  acedSSAdd(name, nullptr, set);
  dv::RbPtr picks(acutBuildList(RTPOINT, pt, RTPICKS, set, 0));
  EXPECT_EQ(CheckPointInPline(picks.get()), -1);
  acedSSFree(set);
  acdbEntDel(name);
  dv::RbPtr erased(args(AcGePoint3d(5, 5, 0), sq));
  EXPECT_EQ(CheckPointInPline(erased.get()), -1);
}

// The taken set against a plain one, through growth and through chains
// taken back.
TEST(ChainedPiecesTest, AnswersAsAPlainSetThroughAddsAndTruncations) {
  std::mt19937 rng(7);
  dv::ChainedPieces used;
  std::vector<AcDbObjectId> order;
  std::set<AcDbObjectId> plain;
  for (int round = 0; round < 4000; ++round) {
    const AcDbObjectId id = AcDbObjectId::fromParts(1 + rng() % 2, 1 + rng() % 3000);
    if (plain.insert(id).second) order.push_back(id);
    used.add(id);
    if (rng() % 7 == 0) {
      const std::size_t keep = order.size() - std::min<std::size_t>(order.size(), rng() % 5);
      used.truncate(keep);
      while (order.size() > keep) {
        plain.erase(order.back());
        order.pop_back();
      }
    }
    if (round % 97 == 0) {
      ASSERT_EQ(used.ids(), order);
      for (std::int64_t serial = 1; serial <= 2; ++serial)
        for (Adesk::UInt64 h = 1; h <= 3000; ++h) {
          const AcDbObjectId probe = AcDbObjectId::fromParts(serial, h);
          ASSERT_EQ(used.contains(probe), plain.count(probe) != 0) << serial << ":" << h;
        }
    }
  }
  EXPECT_FALSE(used.contains(AcDbObjectId()));
  used.add(AcDbObjectId());
  EXPECT_TRUE(used.contains(AcDbObjectId()));
  used.truncate(used.size() - 1);
  EXPECT_FALSE(used.contains(AcDbObjectId()));
  // Handles at the far end of the range and of pages, and one database's
  // handle beside the same handle of another.
  const Adesk::UInt64 far[] = {~Adesk::UInt64{0}, ~Adesk::UInt64{0} - 1, Adesk::UInt64{1} << 63, 511, 512};
  for (const Adesk::UInt64 h : far) {
    const AcDbObjectId id = AcDbObjectId::fromParts(3, h);
    EXPECT_FALSE(used.contains(id)) << h;
    used.add(id);
    EXPECT_TRUE(used.contains(id)) << h;
    EXPECT_FALSE(used.contains(AcDbObjectId::fromParts(4, h))) << h;
  }
  EXPECT_FALSE(used.contains(AcDbObjectId::fromParts(3, 510)));
}

TEST_F(PickTest, ChainPickedCurvesAroundAClosedLoop) {
  // (0,0) -> (10,0) line, a counter-clockwise half circle to (10,10), a line
  // drawn the other way, and a polyline drawn from (0,0) up to (0,10); a
  // duplicate of the first line and a line across (10,0) that only passes.
  const AcDbObjectId a = addLine(0, 0, 10, 0);
  const AcDbObjectId b = addArc(10, 5, 5, 1.5 * kPi, 0.5 * kPi);
  const AcDbObjectId c = addLine(0, 10, 10, 10);
  const AcDbObjectId d = addPline({{0, 0, 0.3}, {-2, 5}, {0, 10}});
  addLine(0, 0, 10, 0);
  addLine(10, -3, 10, 3);
  // Autord's chain takes in no polyline and so stops at (0,10).
  for (const ctest::ModuleForms& m : ctest::kModuleForms) {
    SCOPED_TRACE(m.name);
    dv::ChainedPieces used;
    AcDbPolyline* out = nullptr;
    ASSERT_TRUE(m.chainPickedCurves(a, out, used));
    std::unique_ptr<AcDbPolyline> pl(out);
    EXPECT_FALSE(pl->isClosed());
    if (m.module == ctest::Module::kAutord) {
      expectVertices(verticesOf(pl.get()), {{0, 0}, {10, 0, 1}, {10, 10}, {0, 10}});
      EXPECT_EQ(used.ids(), std::vector<AcDbObjectId>({a, b, c}));
    } else {
      expectVertices(verticesOf(pl.get()), {{0, 0}, {10, 0, 1}, {10, 10}, {0, 10}, {-2, 5, -0.3}, {0, 0}});
      EXPECT_EQ(used.ids(), std::vector<AcDbObjectId>({a, b, c, d}));
    }
  }
  const auto ChainPickedCurves = wirekit::Forms::ChainPickedCurves;
  dv::ChainedPieces used = {a, b, c, d};
  AcDbPolyline* out = nullptr;

  // Pieces already used are not taken again.
  AcDbPolyline* again = nullptr;
  EXPECT_FALSE(ChainPickedCurves(b, again, used));
  EXPECT_EQ(again, nullptr);

  // From the line drawn backwards: the arc is run against its sense.
  dv::ChainedPieces fresh;
  ASSERT_TRUE(ChainPickedCurves(c, out, fresh));
  std::unique_ptr<AcDbPolyline> fromC(out);
  AcGePoint2d p1;
  double b1 = 0;
  fromC->getPointAt(1, p1);
  fromC->getBulgeAt(1, b1);
  EXPECT_TRUE(p1.isEqualTo(AcGePoint2d(10, 10)));
  EXPECT_NEAR(b1, -1.0, 1e-12);
  EXPECT_EQ(fromC->numVerts(), 6u);
}

TEST_F(PickTest, ChainPickedCurvesGrowsAtBothEnds) {
  // A polyline ending at (0,0), a half circle from (0,0) to (5,0) below its
  // chord, the picked line (5,0)-(10,0) and a line up to (15,5).
  auto p = ctest::pline({{-10, 0, 0.2}, {-5, 2}, {0, 0}});
  p->setWidthsAt(0, 0.5, 1.0);
  const AcDbObjectId poly = append(p.release());
  addArc(2.5, 0, 2.5, kPi, 0.0);
  const AcDbObjectId picked = addLine(5, 0, 10, 0);
  addLine(10, 0, 15, 5);
  const auto ChainPickedCurves = wirekit::Forms::ChainPickedCurves;
  dv::ChainedPieces used;
  AcDbPolyline* out = nullptr;
  ASSERT_TRUE(ChainPickedCurves(picked, out, used));
  std::unique_ptr<AcDbPolyline> pl(out);
  expectVertices(verticesOf(pl.get()), {{-10, 0, 0.2}, {-5, 2}, {0, 0, 1}, {5, 0}, {10, 0}, {15, 5}});
  double sw = 0, ew = 0;
  pl->getWidthsAt(0, sw, ew);
  EXPECT_EQ(sw, 0.5);
  EXPECT_EQ(ew, 1.0);
  EXPECT_EQ(used.size(), 4u);
  EXPECT_EQ(used.ids().back(), poly);

  // One isolated line makes no polyline; a circle is no start.
  const AcDbObjectId lone = addLine(50, 50, 60, 50);
  dv::ChainedPieces none;
  EXPECT_FALSE(ChainPickedCurves(lone, out, none));
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(
      ChainPickedCurves(append(new AcDbCircle(AcGePoint3d(80, 80, 0), AcGeVector3d(0, 0, 1), 1.0)), out, none));
}

// A piece whose ends and midpoint already lie on the chain is passed over,
// also where its midpoint lies on an arc's bulge well beyond the chain's
// vertices (a major arc), where a step tells most points off the chain
// without a closest point.
TEST_F(PickTest, AChainStepPassesOverAPieceLyingOnAMajorArcOfTheChain) {
  AcDbPolyline pl;
  pl.addVertexAt(0, AcGePoint2d(0, 0), 2.0);
  pl.addVertexAt(1, AcGePoint2d(10, 0));
  AcGeCircArc3d seg;
  ASSERT_EQ(pl.getArcSegAt(0, seg), Acad::eOk);
  const double a0 = std::atan2(seg.startPoint().y - seg.center().y, seg.startPoint().x - seg.center().x);
  const double a1 = std::atan2(seg.endPoint().y - seg.center().y, seg.endPoint().x - seg.center().x);
  append(new AcDbArc(seg.center(), seg.radius(), a0, a1));  // the same arc again
  const AcDbObjectId onward = addLine(10, 0, 10, -20);
  dv::ChainedPieces used;
  AcGePoint3d next;
  ASSERT_TRUE(dv::chainCurves(AcGePoint3d(10, 0, 0), &pl, next, used, dv::ChainPieces::kCurvesOnly));
  EXPECT_TRUE(next.isEqualTo(AcGePoint3d(10, -20, 0)));
  EXPECT_EQ(used.ids(), std::vector<AcDbObjectId>{onward});
}

// At the end of a U-shaped chain, a piece along its last side lies on it
// and is passed over; the piece taken after it is either a line into the
// U's inside (its far end within the chain's box but off every side) or an
// arc over that last side bulging away from it (both ends on the chain,
// its midpoint off). The same far from the origin.
TEST_F(PickTest, AChainStepTellsPiecesOnTheChainFromPiecesInsideItsBox) {
  for (const double o : {0.0, 1e6}) {
    for (const bool arc : {false, true}) {
      SCOPED_TRACE(testing::Message() << o << (arc ? " arc" : " line"));
      const double x = arc ? o + 100 : o;  // apart from the other row's pieces
      AcDbPolyline pl;
      const double u[][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
      for (unsigned i = 0; i < 4; ++i) pl.addVertexAt(i, AcGePoint2d(x + u[i][0], o + u[i][1]));
      addLine(x, o + 10, x + 10, o + 10);
      const AcDbObjectId taken = arc ? addArc(x + 5, o + 10, 5, 0.0, kPi) : addLine(x, o + 10, x + 5, o + 5);
      dv::ChainedPieces used;
      AcGePoint3d next;
      ASSERT_TRUE(dv::chainCurves(AcGePoint3d(x, o + 10, 0), &pl, next, used, dv::ChainPieces::kCurvesOnly));
      EXPECT_TRUE(next.isEqualTo(arc ? AcGePoint3d(x + 10, o + 10, 0) : AcGePoint3d(x + 5, o + 5, 0)));
      EXPECT_EQ(used.ids(), std::vector<AcDbObjectId>{taken});
    }
  }
}

// A table of model space's chain ends, read once, answers every chain step
// as the pick at the chain's end does. The drawing: random lines and arcs on
// a coarse grid (ends shared by two, three or more curves, lines passing
// through ends), with a zero-length line, a curve lifted off the plane, a
// start curve on a layer that is off (no pick finds it) and another one on
// a frozen layer; each curve in drawing order starts a chain, as Autord's
// collection does, once picking and once from the table.
TEST_F(PickTest, AChainEndTableAnswersEveryStepAsThePickDoes) {
  auto* off = new AcDbLayerTableRecord();
  off->setName(L"OFF");
  off->setIsOff(true);
  auto* frozen = new AcDbLayerTableRecord();
  frozen->setName(L"FROZEN");
  frozen->setIsFrozen(true);
  dvtest::addRecord(acdbCurDwg(), AcDb::kLayerTable, off);
  dvtest::addRecord(acdbCurDwg(), AcDb::kLayerTable, frozen);
  std::mt19937 rng(41);
  std::uniform_int_distribution<int> grid(0, 6), kind(0, 3);
  const auto at = [&] { return AcGePoint3d(grid(rng) * 5.0, grid(rng) * 5.0, 0); };
  for (int i = 0; i < 160; ++i) {
    if (kind(rng) == 0) {
      addArc(grid(rng) * 5.0, grid(rng) * 5.0, 5.0 * (1 + grid(rng) % 2), grid(rng) * kPi / 2, grid(rng) * kPi / 2 + kPi / 2);
    } else {
      addLine(at().x, at().y, at().x, at().y);
    }
  }
  addLine(10, 10, 10, 10);
  append(new AcDbLine(AcGePoint3d(15, 15, 2), AcGePoint3d(20, 15, 0)));
  for (const wchar_t* layer : {L"OFF", L"FROZEN"}) {
    auto* hidden = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0));
    hidden->setLayer(layer);
    append(hidden);
  }
  std::vector<AcDbObjectId> curves;
  {
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    curves = ms->entityIds();
    ms->close();
  }
  dv::ChainEndTable table;
  dv::forEachPickableInModelSpace({AcDbLine::desc(), AcDbArc::desc()},
                                  [&](AcDbObjectId id, const AcDbEntity* ent) { table.add(id, ent); });
  table.seal();
  // Every curve chained by the pick and through the table: the same chains,
  // vertex for vertex, and the same pieces taken.
  int chains = 0;
  const auto chainBothWays = [&](dv::ChainedPieces& picked, dv::ChainedPieces& tabled) {
    for (const AcDbObjectId& id : curves) {
      AcDbPolyline *a = nullptr, *b = nullptr;
      const bool byPick = dv::chainPickedCurves(id, a, picked, dv::ChainPieces::kCurvesOnly);
      const bool byTable = dv::chainPickedCurves(id, b, tabled, dv::ChainPieces::kCurvesOnly, &table);
      std::unique_ptr<AcDbPolyline> pa(a), pb(b);
      ASSERT_EQ(byPick, byTable);
      if (byPick) {
        ++chains;
        const std::vector<V> va = verticesOf(pa.get()), vb = verticesOf(pb.get());
        ASSERT_EQ(va.size(), vb.size());
        for (std::size_t k = 0; k < va.size(); ++k) {
          EXPECT_EQ(va[k].x, vb[k].x);
          EXPECT_EQ(va[k].y, vb[k].y);
          EXPECT_EQ(va[k].bulge, vb[k].bulge);
        }
      }
      ASSERT_EQ(picked.ids(), tabled.ids());
    }
  };
  dv::ChainedPieces picked, tabled;
  chainBothWays(picked, tabled);
  EXPECT_GT(chains, 10);

  // Where the table cannot vouch for the pick it says so, and the step
  // picks: far out, in a UCS other than the world's, and with a point
  // tolerance near the pick's reach.
  std::vector<const dv::ChainEndTable::Piece*> ends;
  EXPECT_TRUE(table.endsAt(AcGePoint3d(10, 10, 0), ends));
  EXPECT_FALSE(table.endsAt(AcGePoint3d(6e6, 0, 0), ends));
  ASSERT_TRUE(dv::setUcsMatrix(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))));
  EXPECT_FALSE(table.endsAt(AcGePoint3d(10, 10, 0), ends));
  dv::resetUcs();
  const AcGeTol saved = AcGeContext::gTol;
  AcGeContext::gTol.setEqualPoint(1e-6);
  EXPECT_FALSE(table.endsAt(AcGePoint3d(10, 10, 0), ends));
  AcGeContext::gTol = saved;

  // A whole chain in such a UCS is the pick's: the chain asks once, at its
  // start, and then every step picks.
  ASSERT_TRUE(dv::setUcsMatrix(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))));
  dv::ChainedPieces pickedInUcs, tabledInUcs;
  chainBothWays(pickedInUcs, tabledInUcs);
  EXPECT_NE(pickedInUcs.ids(), picked.ids());  // the UCS changes what the picks find
  dv::resetUcs();
}

}  // namespace
