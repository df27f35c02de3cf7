// The feature-point collector and the records, met directly on a drawing
// (the points they give, loose lines and centre lines, chamfers, marks).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "autodimengine.h"
#include "autordhost.h"
#include "db/dbopened.h"
#include "db/tests/dbtest.h"
#include "entityhelpers.h"
#include "explodedim.h"
#include "loosecurves.h"
#include "ordinatedim.h"
#include "picks.h"

namespace {

using dvtest::V;

class EngineTest : public adtest::AutordHostTest {
 protected:
  static CAutoDimConfig settings() {
    CAutoDimConfig cfg;
    cfg.SetMissingFileFlags();
    cfg.m_bArcAutoDim = true;
    return cfg;
  }
  static AcDbObjectId line(double x1, double y1, double x2, double y2) {
    return append(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)));
  }
  static AcDbObjectId pline(const std::vector<V>& verts, bool closed) {
    return append(dvtest::newPolyline(verts, closed));
  }
  // The points of a list as (x y) texts, sorted.
  static std::vector<std::string> pts(const std::vector<CFeaturePoint>& list) {
    std::vector<std::string> out;
    for (const CFeaturePoint& p : list) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "(%g %g)", p.m_pt.x, p.m_pt.y);
      out.push_back(buf);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  using L = std::vector<std::string>;
  // The engine over every entity of model space, through a selection set
  // (loose lines left out).
  static std::unique_ptr<CAutoDimEngine> engineOverAll(const CAutoDimConfig& cfg) {
    ads_name ss;
    EXPECT_EQ(acedSSGet(L"X", nullptr, nullptr, nullptr, ss), RTNORM);
    auto engine = std::make_unique<CAutoDimEngine>(ss, cfg, false);
    acedSSFree(ss);
    return engine;
  }
};

TEST_F(EngineTest, FourLinesChainIntoTheirCornersAsAPolylineDoesAndAFreeLineGivesNothing) {
  line(0, 0, 40, 0);
  line(40, 0, 40, 20);
  line(40, 20, 0, 20);
  line(0, 20, 0, 0);
  line(100, 50, 120, 50);  // touches nothing: loose
  const L corners{"(0 0)", "(0 20)", "(40 0)", "(40 20)"};
  {
    auto engine = engineOverAll(settings());
    EXPECT_EQ(pts(engine->m_pointsXY), corners);
    EXPECT_EQ(engine->m_items.size(), 5u);  // four lines and their chain
    EXPECT_EQ(modelSpaceCount(), 6);
  }
  EXPECT_EQ(modelSpaceCount(), 5);  // the chain is erased with the engine
  CAutoDimConfig cfg = settings();
  auto asPolyline = std::make_unique<CAutoDimEngine>(
      std::vector<AcDbObjectId>{pline({{0, 0}, {40, 0}, {40, 20}, {0, 20}}, true)}, cfg, false);
  EXPECT_EQ(pts(asPolyline->m_pointsXY), corners);
}

// A chain's extents are those its polyline measures once appended: a
// straight chain's read off its vertices (here across the axes), one with
// an arc reaching beyond its vertices measured.
TEST_F(EngineTest, AChainsExtentsAreThoseItsPolylineMeasures) {
  line(-30, -10, 40, -10);
  line(40, -10, 40, 20.5);
  line(40, 20.5, -30, 20.5);
  line(-30, 20.5, -30, -10);
  line(100, 0, 120, 0);
  append(new AcDbArc(AcGePoint3d(120, 10, 0), 10, -kGePi / 2, kGePi / 2));  // out to x 130
  line(120, 20, 100, 20);
  line(100, 20, 100, 0);
  auto engine = engineOverAll(settings());
  std::vector<double> maxX;
  for (const CDimEntityItem& item : engine->m_items) {
    if (!item.m_bMade) continue;
    dv::Opened<AcDbEntity> chain(item.m_id, AcDb::kForRead);
    ASSERT_TRUE(chain);
    AcDbExtents measured;
    ASSERT_EQ(chain->getGeomExtents(measured), Acad::eOk);
    for (const auto& [mine, its] : {std::pair(item.m_extents.minPoint(), measured.minPoint()),
                                    std::pair(item.m_extents.maxPoint(), measured.maxPoint())}) {
      EXPECT_EQ(mine.x, its.x);
      EXPECT_EQ(mine.y, its.y);
      EXPECT_EQ(mine.z, its.z);
    }
    maxX.push_back(measured.maxPoint().x);
  }
  std::sort(maxX.begin(), maxX.end());
  EXPECT_EQ(maxX, (std::vector<double>{40, 130}));
}

// A selection in model space's order is measured, and model space's tables
// filed, in one walk; a selection of fewer than half of model space reads
// the tables in a pass of their own. Both give the same points, with the
// centre lines left out of the selection and a line on a layer that is off
// taken alike.
TEST_F(EngineTest, OneWalkAndTwoPassesGiveTheSamePoints) {
  addLayer(L"OFF", true);
  std::vector<AcDbObjectId> sel;
  sel.push_back(line(0, 0, 40, 0));
  line(20, -5, 20, 25);  // centre lines through the circle, not selected
  sel.push_back(line(40, 0, 40, 20));
  sel.push_back(line(40, 20, 0, 20));
  line(15, 10, 25, 10);
  sel.push_back(line(0, 20, 0, 0));
  sel.push_back(append(new AcDbCircle(AcGePoint3d(20, 10, 0), AcGeVector3d::kZAxis, 3)));
  auto* hidden = new AcDbLine(AcGePoint3d(40, 20, 0), AcGePoint3d(50, 30, 0));
  hidden->setLayer(L"OFF");
  append(hidden);
  sel.push_back(append(new AcDbArc(AcGePoint3d(100, 100, 0), 5, 0, kGePi / 2)));
  sel.push_back(append(new AcDbPoint(AcGePoint3d(60, 5, 0))));
  sel.push_back(pline({{70, 0}, {80, 0, 0.4}, {80, 10}, {70, 10}}, true));
  const auto collect = [&] {
    CAutoDimEngine engine(sel, settings(), false);
    std::vector<std::string> out;
    for (const auto* list : {&engine.m_pointsXY, &engine.m_pointsX, &engine.m_pointsY}) {
      for (const CFeaturePoint& p : *list) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%d (%g %g) %d", p.m_nEntity, p.m_pt.x, p.m_pt.y, p.m_bCentre);
        out.push_back(buf);
      }
      out.push_back("|");
    }
    out.push_back(std::to_string(engine.m_items.size()));
    return out;
  };
  const std::vector<std::string> walked = collect();
  for (int i = 0; i < 20; ++i) append(new AcDbPoint(AcGePoint3d(500 + i, 500, 0)));
  const std::vector<std::string> passes = collect();
  EXPECT_EQ(walked, passes);
  // The circle's centre lines give their ends; the rectangle chains into
  // its corners (the line on the layer that is off does not stop it).
  EXPECT_NE(std::find(walked.begin(), walked.end(), "5 (20 -5) 1"), walked.end());
  EXPECT_NE(std::find(walked.begin(), walked.end(), "1 (0 20) 0"), walked.end());
}

TEST_F(EngineTest, LooseLines) {
  line(0, 0, 40, 0);
  line(40, 0, 40, 20);
  line(40, 20, 0, 20);
  line(0, 20, 0, 0);
  const AcDbObjectId onCorner = line(40, 20, 60, 40);
  const AcDbObjectId free = line(100, 50, 120, 50);
  const AcDbObjectId a = line(200, 0, 210, 0), b = line(210, 0, 230, 0);  // collinear, end to end
  auto* c = new AcDbCircle(AcGePoint3d(300, 0, 0), AcGeVector3d::kZAxis, 5);
  append(c);
  const AcDbObjectId toCircle = line(305, 0, 330, 0);  // ends on the circle's start point
  EXPECT_FALSE(IsLooseLine(onCorner));
  EXPECT_TRUE(IsLooseLine(free));
  EXPECT_FALSE(IsLooseLine(a));
  EXPECT_FALSE(IsLooseLine(b));
  EXPECT_TRUE(IsLooseLine(toCircle));
}

TEST_F(EngineTest, ChamferEndsGoToOneAxisEachAndTheOutlineGetsItsCallout) {
  CAutoDimConfig cfg = settings();
  cfg.m_layout.m_dChamferDist = 3.0;
  const AcDbObjectId outline = pline({{0, 0}, {38, 0}, {40, 2}, {40, 20}, {0, 20}}, true);
  CAutoDimEngine engine(std::vector<AcDbObjectId>{outline}, cfg, false);
  EXPECT_EQ(pts(engine.m_pointsXY), (L{"(0 0)", "(0 20)", "(40 20)"}));
  EXPECT_EQ(pts(engine.m_pointsY), (L{"(38 0)"}));  // the end on the horizontal edge
  EXPECT_EQ(pts(engine.m_pointsX), (L{"(40 2)"}));
  ASSERT_EQ(engine.m_chamfers.size(), 1u);
  EXPECT_NEAR(engine.m_chamfers[0].m_dSize, 2.0, 1e-9);
  EXPECT_EQ(engine.m_chamfers[0].m_nCorner, 2);  // bottom-right
  cfg.m_layout.m_dChamferDist = 2.0;              // shorter than the chamfer (2.83): a plain corner
  CAutoDimEngine plain(std::vector<AcDbObjectId>{outline}, cfg, false);
  EXPECT_EQ(plain.m_pointsXY.size(), 5u);
  EXPECT_TRUE(plain.m_chamfers.empty());
}

TEST_F(EngineTest, CentreLinesGiveTheirEndsInsteadOfTheCentre) {
  auto* c = new AcDbCircle(AcGePoint3d(10, 10, 0), AcGeVector3d::kZAxis, 3);
  const AcDbObjectId circle = append(c);
  line(10, 5, 10, 15);
  line(4, 10, 16, 10);
  line(6, 10, 14, 10);  // a shorter horizontal line: the longer one counts
  CAutoDimEngine engine(std::vector<AcDbObjectId>{circle}, settings(), false);
  EXPECT_TRUE(engine.m_pointsXY.empty());
  EXPECT_EQ(pts(engine.m_pointsX), (L{"(10 15)", "(10 5)"}));
  EXPECT_EQ(pts(engine.m_pointsY), (L{"(16 10)", "(4 10)"}));
}

TEST_F(EngineTest, MarkBlocksSpreadBySizeAndArrowBlocksGiveNothing) {
  auto* arrow = new AcDbBlockTableRecord();
  arrow->setName(L"my_arrow_1");
  auto* mark = new AcDbBlockTableRecord();
  mark->setName(L"MARK");
  dvtest::addRecord(acdbCurDwg(), AcDb::kBlockTable, arrow);
  dvtest::addRecord(acdbCurDwg(), AcDb::kBlockTable, mark);
  ASSERT_EQ(acdbRegApp(L"DORVANEMARK"), RTNORM);
  auto* a = new AcDbBlockReference(AcGePoint3d(50, 50, 0), dv::findSymbol(acdbCurDwg(), AcDb::kBlockTable, L"my_arrow_1"));
  auto* m = new AcDbBlockReference(AcGePoint3d(10, 20, 0), dv::findSymbol(acdbCurDwg(), AcDb::kBlockTable, L"MARK"));
  dv::RbPtr xdata(dv::dxfItemsToList({dv::DxfItem::ofString(1001, L"DORVANEMARK"), dv::DxfItem::ofString(1000, L"x"),
                                       dv::DxfItem::ofString(1000, L"20"), dv::DxfItem::ofString(1000, L"y"),
                                       dv::DxfItem::ofReal(1040, 4.0)}));
  m->setXData(xdata.get());
  const AcDbObjectId arrowId = append(a), markId = append(m);
  CAutoDimEngine engine(std::vector<AcDbObjectId>{arrowId, markId}, settings(), false);
  EXPECT_TRUE(engine.m_pointsXY.empty());
  EXPECT_EQ(pts(engine.m_pointsY), (L{"(12 20)", "(8 20)"}));
  EXPECT_EQ(pts(engine.m_pointsX), (L{"(10 18)", "(10 22)"}));
  for (const CFeaturePoint& p : engine.m_pointsX) EXPECT_EQ(p.m_bMark + p.m_bBlock, 2);
}

TEST_F(EngineTest, AnOpenWirePathGivesOnlyItsStartPoint) {
  CAutoDimConfig cfg = settings();
  cfg.m_bOplineAutoDim = true;
  const AcDbObjectId path = pline({{-5, 10}, {0, 10}, {0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 10}}, false);
  CAutoDimEngine engine(std::vector<AcDbObjectId>{path}, cfg, false);
  EXPECT_EQ(pts(engine.m_pointsXY), (L{"(-5 10)"}));
}

TEST_F(EngineTest, ARoundedCornerGivesItsSharpCornerAndArcsTheirCentres) {
  // A 20 x 10 rectangle with the corner at (20, 0) rounded (radius 2).
  const double b = std::tan(M_PI / 8);
  const AcDbObjectId pl = pline({{0, 0}, {18, 0, b}, {20, 2}, {20, 10}, {0, 10}}, true);
  CAutoDimEngine engine(std::vector<AcDbObjectId>{pl}, settings(), false);
  EXPECT_EQ(pts(engine.m_pointsXY), (L{"(0 0)", "(0 10)", "(20 0)", "(20 10)"}));
}

// Polylines inside an outline are read from the vertices the walk kept:
// each gives the points it gives read whole (alone, as its own outline,
// which changes none of these rules). Under HOLEPLINE_BSIDE a hole is read
// whole, for its extreme points.
TEST_F(EngineTest, PolylinesInsideTheOutlineGiveThePointsTheyGiveReadWhole) {
  CAutoDimConfig cfg = settings();
  cfg.m_bOplineAutoDim = true;
  const double b = std::tan(M_PI / 8);
  std::vector<AcDbObjectId> holes = {
      pline({{10, 10}, {18, 10, b}, {20, 12}, {20, 20}, {10, 20}}, true),  // a rounded corner
      pline({{30, 10}, {40, 10}, {40, 20}, {30, 20}, {30, 10}}, false),    // last vertex on the first
      pline({{50, 10}, {60, 10, 0.5}, {60, 20}, {50, 20, -0.3}}, true),    // arcs
      pline({{65, 15}, {70, 15}, {70, 10}, {80, 10}, {80, 20}, {70, 20}, {70, 15}}, false),  // a wire path
      pline({{10, 30}, {12, 30}, {13, 31}, {13, 40}, {10, 40}}, true),     // a chamfer
  };
  std::vector<AcDbObjectId> sel = {pline({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true)};
  sel.insert(sel.end(), holes.begin(), holes.end());
  const auto pointsOf = [](const CAutoDimEngine& engine, std::size_t item) {
    std::vector<std::string> out;
    for (const auto* list : {&engine.m_pointsXY, &engine.m_pointsX, &engine.m_pointsY}) {
      for (const CFeaturePoint& p : *list) {
        if (static_cast<std::size_t>(p.m_nEntity) != item) continue;
        char buf[96];
        std::snprintf(buf, sizeof buf, "(%.17g %.17g) %d", p.m_pt.x, p.m_pt.y, p.m_bCentre);
        out.push_back(buf);
      }
      out.push_back("|");
    }
    return out;
  };
  {
    CAutoDimEngine engine(sel, cfg, false);
    ASSERT_EQ(engine.m_items.size(), sel.size());
    for (std::size_t i = 0; i < holes.size(); ++i) {
      SCOPED_TRACE(i);
      CAutoDimEngine alone(std::vector<AcDbObjectId>{holes[i]}, cfg, false);
      const std::vector<std::string> whole = pointsOf(alone, 0);
      EXPECT_GT(whole.size(), 3u);
      EXPECT_EQ(pointsOf(engine, i + 1), whole);
    }
  }
  cfg.m_bHolePlineBSide = true;
  CAutoDimEngine sides(sel, cfg, false);
  ASSERT_EQ(sides.m_items.size(), sel.size());
  // Its extreme points go to the axes' own lists, none to both.
  const std::vector<std::string> first = pointsOf(sides, 1);
  ASSERT_GT(first.size(), 5u);
  EXPECT_EQ(first.front(), "|");
  EXPECT_NE(first[1], "|");
  EXPECT_NE(std::find(first.begin(), first.end(), "(20 20) 0"), first.end());
}

TEST_F(EngineTest, RecordsMergeWithinTheToleranceInFrontOfEqualPoints) {
  const double t = 0.001;
  CAutoDimEngine engine(std::vector<AcDbObjectId>{}, settings(), false);
  for (const AcGePoint3d& p : {AcGePoint3d(5, 1, 0), AcGePoint3d(5 + 0.8 * t, 0, 0), AcGePoint3d(5 + 2 * t, 3, 0)}) {
    CFeaturePoint fp;
    fp.m_pt = p;
    engine.m_pointsXY.push_back(fp);
  }
  std::vector<CDimPointRecord> records;
  EXPECT_EQ(engine.BuildXRecords(records), 3);
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(records[0].m_points.size(), 2u);
  EXPECT_EQ(records[0].m_points[0].m_pt, AcGePoint3d(5 + 0.8 * t, 0, 0));
  EXPECT_EQ(records[0].m_points[1].m_pt, AcGePoint3d(5, 1, 0));
  EXPECT_EQ(records[1].m_points[0].m_pt, AcGePoint3d(5 + 2 * t, 3, 0));
  EXPECT_EQ(engine.m_pointsXY.size(), 3u);  // the x-only points are taken out again
  // y-only points join only the records of y.
  CFeaturePoint yOnly;
  yOnly.m_pt = AcGePoint3d(9, 3, 0);
  engine.m_pointsY.push_back(yOnly);
  std::vector<CDimPointRecord> ys;
  engine.BuildYRecords(ys);
  ASSERT_EQ(ys.size(), 3u);
  EXPECT_EQ(ys[2].m_points.size(), 2u);  // (5.002 3) and (9 3)
}

// Chains of points closer than the tolerance let a record's first point
// drift, along the list past its neighbour's or within the record out of
// order; the records are those of a scan of the list from its start for
// every point.
TEST_F(EngineTest, RecordsFollowTheScanFromTheStartWhereCloseCoordinatesDrift) {
  struct Case {
    const char* what;
    std::vector<AcGePoint3d> points;
    std::vector<std::vector<double>> ys;  // each record's points' y, in order
  } cases[] = {
      {"the first record's first x drifts past the second's",
       {{0, 5, 0}, {0.0015, 5, 0}, {0.0009, 0, 0}, {0.0018, -1, 0}, {0.0016, 9, 0}, {0.003, 4, 0}, {0.0005, 2, 0}},
       {{2}, {-1, 0, 5, 9}, {5}, {4}}},
      {"a record's points fall out of order",
       {{0, 5, 0}, {0, 5.0015, 0}, {0, 5.0009, 0}, {0, 5.0012, 0}, {0, 5.0030, 0}},
       {{5.0012, 5.0009, 5, 5.0015, 5.0030}}},
  };
  for (const Case& c : cases) {
    CAutoDimEngine engine(std::vector<AcDbObjectId>{}, settings(), false);
    for (const AcGePoint3d& p : c.points) {
      CFeaturePoint fp;
      fp.m_pt = p;
      engine.m_pointsXY.push_back(fp);
    }
    std::vector<CDimPointRecord> records;
    engine.BuildXRecords(records);
    std::vector<std::vector<double>> ys;
    for (const CDimPointRecord& r : records) {
      ys.emplace_back();
      for (const CFeaturePoint& p : r.m_points) ys.back().push_back(p.m_pt.y);
    }
    EXPECT_EQ(ys, c.ys) << c.what;
  }
}

// The records against the plain rule they keep, a scan of the list from
// its start for every point (kept here as it reads), on drawn sets: close
// coordinates within and just beyond the tolerance, chains of drift, exact
// ties, NaN in either coordinate, records filed far from the end of the
// list (many more than fit in one block of the bisected list), and a second
// build on top of the records of a first.
std::vector<CDimPointRecord> ScanRecords(std::vector<CDimPointRecord> list, const std::vector<CFeaturePoint>& pts,
                                         bool byX) {
  const auto key = [byX](const CFeaturePoint& p) { return byX ? p.m_pt.x : p.m_pt.y; };
  const auto other = [byX](const CFeaturePoint& p) { return byX ? p.m_pt.y : p.m_pt.x; };
  for (const CFeaturePoint& p : pts) {
    auto rec = list.begin();
    for (; rec != list.end(); ++rec) {
      const double d = key(p) - key(rec->m_points.front());
      if (std::fabs(d) <= kRecordMergeTol) {
        auto& q = rec->m_points;
        q.insert(std::find_if(q.begin(), q.end(), [&](const CFeaturePoint& r) { return other(p) - other(r) < kRecordMergeTol; }), p);
        break;
      }
      if (d <= -kRecordMergeTol) {
        rec = list.insert(rec, CDimPointRecord());
        rec->m_points.push_back(p);
        break;
      }
    }
    if (rec == list.end()) {
      list.emplace_back();
      list.back().m_points.push_back(p);
    }
  }
  return list;
}

TEST_F(EngineTest, RecordsAreThoseOfTheScanOnDrawnSets) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 rng(17);
  const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  const auto chance = [&](double c) { return uniform(0, 1) < c; };
  // A coordinate near one of `levels` levels `step` apart, jittered by up
  // to `jitter`, drifting by `drift` per point, NaN now and then.
  struct Shape {
    int points, levels;
    double step, jitter, drift, nanRate;
  } shapes[] = {
      {60, 8, 0.0015, 0.0008, 0, 0},         // neighbours within twice the tolerance
      {60, 5, 0.001, 0, 0, 0},               // levels exactly the tolerance apart
      {80, 40, 0.0007, 0.0002, 0, 0.02},     // everything chained, NaN
      {80, 3, 5, 0, 0.0004, 0},              // slow drift along each level
      {80, 30, 1, 0.0009, 0, 0.03},          // well apart, jittered within the tolerance
      {1500, 1200, 0.01, 0, 0, 0},           // many records filed anywhere
      {1500, 1200, 0.01, 0.00049, 0, 0},     // the same with close pairs
  };
  int entity = 0;
  const auto draw = [&](const Shape& s, std::vector<CFeaturePoint>& out, int count) {
    for (int i = 0; i < count; ++i) {
      CFeaturePoint fp;
      const int level = std::uniform_int_distribution<int>(0, s.levels - 1)(rng);
      const double x = level * s.step + (s.jitter > 0 ? uniform(-s.jitter, s.jitter) : 0.0) + i * s.drift;
      const double y = chance(0.3) ? std::floor(uniform(0, 4)) : uniform(0, 0.004) + std::floor(uniform(0, 3));
      fp.m_pt = AcGePoint3d(chance(s.nanRate) ? nan : x, chance(s.nanRate) ? nan : y, 0);
      fp.m_nEntity = entity++;
      out.push_back(fp);
    }
  };
  // Records as the points' numbers.
  const auto ids = [](const std::vector<CDimPointRecord>& recs) {
    std::vector<std::vector<int>> out;
    for (const CDimPointRecord& r : recs) {
      out.emplace_back();
      for (const CFeaturePoint& p : r.m_points) out.back().push_back(p.m_nEntity);
    }
    return out;
  };
  for (const Shape& s : shapes) {
    const int rounds = s.points > 1000 ? 2 : 40;
    for (int round = 0; round < rounds; ++round) {
      for (bool byX : {true, false}) {
        CAutoDimEngine engine(std::vector<AcDbObjectId>{}, settings(), false);
        draw(s, engine.m_pointsXY, s.points);
        std::vector<CFeaturePoint>& own = byX ? engine.m_pointsX : engine.m_pointsY;
        draw(s, own, s.points / 4);
        // Falling (NaN last): every record is filed first in the list.
        if (round % 3 == 1)
          std::sort(engine.m_pointsXY.begin(), engine.m_pointsXY.end(), [](const auto& a, const auto& b) {
            return std::isnan(b.m_pt.x) ? !std::isnan(a.m_pt.x) : a.m_pt.x > b.m_pt.x;
          });
        // Keys are x on the x axis: swap for the y axis so the shapes apply.
        if (!byX)
          for (auto* list : {&engine.m_pointsXY, &own})
            for (CFeaturePoint& p : *list) std::swap(p.m_pt.x, p.m_pt.y);
        std::vector<CFeaturePoint> all = engine.m_pointsXY;
        all.insert(all.end(), own.begin(), own.end());
        std::vector<CDimPointRecord> records;
        const int n = byX ? engine.BuildXRecords(records) : engine.BuildYRecords(records);
        EXPECT_EQ(n, static_cast<int>(all.size()));
        const std::vector<CDimPointRecord> expected = ScanRecords({}, all, byX);
        ASSERT_EQ(ids(records), ids(expected)) << "shape " << (&s - shapes) << " round " << round << " x " << byX;
        // A second build files the same points again on top of the first.
        const int again = byX ? engine.BuildXRecords(records) : engine.BuildYRecords(records);
        EXPECT_EQ(again, n);
        ASSERT_EQ(ids(records), ids(ScanRecords(expected, all, byX)))
            << "again: shape " << (&s - shapes) << " round " << round << " x " << byX;
      }
    }
  }
}

// The centre-line table, read once, answers each look-up as the pick at the
// point does: lines and two-vertex straight polylines (one with a bulge
// just under the straight limit, which the pick measures as the arc it is)
// crossing at grid points (two of equal length, where the first in the
// drawing counts), lines passing just within and just beyond the pick's
// reach of a centre, and lines on layers that are off or frozen.
TEST_F(EngineTest, TheCentreLineTableFindsWhatThePickFinds) {
  addLayer(L"OFF", true);
  addLayer(L"FROZEN", false, true);
  for (int k = 0; k <= 4; ++k) {
    line(k * 10.0, -5, k * 10.0, 45);   // vertical
    line(-5, k * 10.0, 45, k * 10.0);   // horizontal
    line(k * 10.0 - 3, 17, k * 10.0 + 3, 23);  // slanted, through (k*10, 20)
  }
  line(-8, 10, 48, 10);  // a longer horizontal line
  line(0, 45, 0, -5);    // as long as the first vertical one: that one stays
  line(20, 30 + 5e-7, 28, 30 + 5e-7);
  line(30, 40 + 2e-6, 38, 40 + 2e-6);
  pline({{0, 40, 0.00009}, {20, 40}}, false);
  pline({{40, 0}, {40, 30}, {45, 30}}, false);  // three vertices: no segment
  for (const wchar_t* layer : {L"OFF", L"FROZEN"}) {
    auto* hidden = new AcDbLine(AcGePoint3d(5, 30, 0), AcGePoint3d(5, 50, 0));
    hidden->setLayer(layer);
    append(hidden);
  }
  CCenterLineTable table;
  dv::forEachPickableInModelSpace({AcDbLine::desc(), AcDbPolyline::desc()},
                                  [&](AcDbObjectId id, const AcDbEntity* ent) { table.Add(id, ent); });
  table.Seal();
  const auto same = [](const stCenterLine& a, const stCenterLine& b) {
    return a.found == b.found && (!a.found || (a.id == b.id && a.start == b.start && a.end == b.end));
  };
  int found = 0;
  for (int i = -1; i <= 9; ++i) {
    for (int j = -1; j <= 9; ++j) {
      for (const AcGePoint3d& p : {AcGePoint3d(i * 5.0, j * 5.0, 0), AcGePoint3d(i * 5.0 + 1, j * 5.0 + 1.2, 0)}) {
        // With the slots empty, and with a segment already in the other one.
        for (bool otherSet : {false, true}) {
          stCenterLine v1, o1, v2, o2;
          if (otherSet) o1 = o2 = {true, AcDbObjectId(), AcGePoint3d(0, 0, 0), AcGePoint3d(100, 0, 0)};
          const bool byPick = FindCenterLinesAtPoint(p, v1, o1);
          const bool byTable = FindCenterLinesAtPoint(p, v2, o2, &table);
          EXPECT_EQ(byPick, byTable) << p.x << " " << p.y;
          EXPECT_TRUE(same(v1, v2) && same(o1, o2)) << p.x << " " << p.y;
          found += byPick && !otherSet ? 1 : 0;
        }
      }
    }
  }
  EXPECT_GT(found, 25);
  for (const AcGePoint3d& p : {AcGePoint3d(24, 30, 0), AcGePoint3d(34, 40, 0), AcGePoint3d(10, 40, 0)}) {
    stCenterLine v1, o1, v2, o2;
    EXPECT_EQ(FindCenterLinesAtPoint(p, v1, o1), FindCenterLinesAtPoint(p, v2, o2, &table)) << p.x << " " << p.y;
    EXPECT_TRUE(same(v1, v2) && same(o1, o2)) << p.x << " " << p.y;
  }
}

// The same on drawn sets of many segments, each looked up at its ends, its
// middle and points beside it: short segments scattered over a plate with
// long ones across it (two-vertex polylines among them), segments meeting
// at shared ends, a crowd packed into a tiny area with one segment far
// away, segments all on one horizontal line, and a plate of more segments
// than the table keeps in one block of its storage.
TEST_F(EngineTest, TheCentreLineTableFindsWhatThePickFindsOnDrawnSets) {
  std::mt19937 rng(23);
  const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  struct Layout {
    const char* what;
    int shorts;
    double area, length;
    int longs;
    bool farAway, flat;
  } layouts[] = {
      {"a plate", 400, 100, 3, 12, false, false},
      {"a crowd and one far away", 300, 1, 0.05, 0, true, false},
      {"all on one horizontal line", 200, 100, 3, 0, false, true},
      {"more segments than the table files in one block", 1500, 400, 3, 4, false, false},
  };
  for (const Layout& l : layouts) {
    std::vector<AcDbObjectId> made;
    std::vector<AcGePoint3d> probes;
    for (int i = 0; i < l.shorts; ++i) {
      // Every fourth starts where the one before ends; some are vertical.
      const AcGePoint3d a = i % 4 == 1 && !probes.empty()
                                ? probes[probes.size() - 3]
                                : AcGePoint3d(uniform(0, l.area), l.flat ? 0.0 : uniform(0, l.area), 0);
      const double angle = l.flat ? 0.0 : i % 5 == 0 ? M_PI / 2 : uniform(0, M_PI);
      const double len = uniform(0.2, 1) * l.length;
      const AcGePoint3d b(a.x + len * std::cos(angle), a.y + len * std::sin(angle), 0);
      made.push_back(i % 7 == 3 ? pline({{a.x, a.y}, {b.x, b.y}}, false) : line(a.x, a.y, b.x, b.y));
      probes.push_back(a);
      probes.push_back(b);
      probes.emplace_back((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
      probes.emplace_back(a.x + uniform(-0.01, 0.01) * l.length, a.y + uniform(-0.01, 0.01) * l.length, 0);
    }
    for (int i = 0; i < l.longs; ++i) {
      const double at = uniform(0, l.area);
      made.push_back(i % 2 ? line(at, -1, at + uniform(-5, 5), l.area + 1) : line(-1, at, l.area + 1, at + uniform(-5, 5)));
    }
    if (l.farAway) {
      made.push_back(line(1e5, 1e5, 1e5 + 1, 1e5));
      probes.emplace_back(1e5, 1e5, 0);
    }
    CCenterLineTable table;
    dv::forEachPickableInModelSpace({AcDbLine::desc(), AcDbPolyline::desc()},
                                    [&](AcDbObjectId id, const AcDbEntity* ent) { table.Add(id, ent); });
    table.Seal();
    int found = 0;
    for (const AcGePoint3d& p : probes) {
      stCenterLine v1, o1, v2, o2;
      const bool byPick = FindCenterLinesAtPoint(p, v1, o1);
      ASSERT_EQ(byPick, FindCenterLinesAtPoint(p, v2, o2, &table)) << l.what << ": " << p.x << " " << p.y;
      const auto same = [](const stCenterLine& a, const stCenterLine& b) {
        return a.found == b.found && (!a.found || (a.id == b.id && a.start == b.start && a.end == b.end));
      };
      EXPECT_TRUE(same(v1, v2) && same(o1, o2)) << l.what << ": " << p.x << " " << p.y;
      found += byPick ? 1 : 0;
    }
    EXPECT_GT(found, static_cast<int>(probes.size()) / 2) << l.what;
    for (AcDbObjectId id : made) {
      dv::Opened<AcDbEntity> ent(id, AcDb::kForWrite);
      ASSERT_TRUE(ent && ent->erase() == Acad::eOk);
    }
  }
}

}  // namespace

namespace {

class RowsTest : public adtest::AutordHostTest {
 protected:
  RowsTest() {
    cfg.SetMissingFileFlags();
    cfg.m_text.m_dDbDimScale = 1.0;
    cfg.m_text.m_dTextHeight = 3.0;
    cfg.m_text.m_dTextGap = 2.0;  // row spacing 5
    cfg.m_layout.m_dVDimLevel = 70.0;
    cfg.m_layout.m_strDimType = L"XY";
    cfg.m_layout.m_dDimExl = 20.0;
    ext.addPoint(AcGePoint3d(0, 0, 0));
    ext.addPoint(AcGePoint3d(60, 40, 0));
  }
  static std::vector<CDimPointRecord> recordsAt(std::initializer_list<AcGePoint3d> pts) {
    std::vector<CDimPointRecord> out;
    for (const AcGePoint3d& p : pts) {
      CDimPointRecord rec;
      CFeaturePoint fp;
      fp.m_pt = p;
      rec.m_points.push_back(fp);
      out.push_back(rec);
    }
    return out;
  }
  static AcGePoint3d leaderEnd(AcDbObjectId id) {
    AcDbOrdinateDimension* dim = nullptr;
    EXPECT_EQ(acdbOpenObject(dim, id, AcDb::kForRead), Acad::eOk);
    if (!dim) return AcGePoint3d();
    const AcGePoint3d p = dim->leaderEndPoint();
    EXPECT_DOUBLE_EQ(dim->dimReal(L"DIMASZ"), 2.0);  // DIMEXL / 10
    dim->close();
    return p;
  }
  CAutoDimConfig cfg;
  AcDbExtents ext;
};

TEST_F(RowsTest, TextsOnALevelStaggerOutwardFromTheMiddleRecord) {
  CAutoDimEngine engine(std::vector<AcDbObjectId>{}, cfg, false);
  auto records = recordsAt({{10, 5, 0}, {12, 5, 0}, {50, 5, 0}});
  engine.CreateDimRowsAlongLevel(true, records, ext);
  EXPECT_DOUBLE_EQ(records[2].m_dTextOffset, 0.0);
  EXPECT_DOUBLE_EQ(records[1].m_dTextOffset, 0.0);  // 50 - 5 - 12 = 33: room enough
  EXPECT_DOUBLE_EQ(records[0].m_dTextOffset, -3.0);
  EXPECT_EQ(leaderEnd(records[0].m_idDim), AcGePoint3d(7, 70, 0));
  EXPECT_EQ(leaderEnd(records[2].m_idDim), AcGePoint3d(50, 70, 0));
}

TEST_F(RowsTest, TextsExactlyASpacingApartStayAndAMissingAxisLetterMakesNothing) {
  CAutoDimEngine engine(std::vector<AcDbObjectId>{}, cfg, false);
  auto records = recordsAt({{30, 5, 0}, {35, 5, 0}});
  engine.CreateDimRowsAlongLevel(true, records, ext);
  EXPECT_DOUBLE_EQ(records[1].m_dTextOffset, 0.0);
  EXPECT_FALSE(records[1].m_idDim.isNull());

  cfg.m_layout.m_strDimType = L"Y";
  CAutoDimEngine yOnly(std::vector<AcDbObjectId>{}, cfg, false);
  auto xs = recordsAt({{30, 5, 0}});
  yOnly.CreateDimRowsAlongLevel(true, xs, ext);
  EXPECT_TRUE(xs[0].m_idDim.isNull());
  EXPECT_EQ(xs[0].m_bLowSide, 1);
}

TEST_F(RowsTest, TwoSidedRowsGoBeyondTheExtentsOnTheNearSide) {
  cfg.m_layout.m_strDimType = L"A";
  cfg.m_layout.m_nOabs177 = 1;
  CAutoDimEngine engine(std::vector<AcDbObjectId>{}, cfg, false);
  auto records = recordsAt({{40, 5, 0}, {50, 35, 0}});
  engine.CreateDimRowsTwoSided(true, records, ext);
  EXPECT_EQ(leaderEnd(records[0].m_idDim), AcGePoint3d(40, -20, 0));  // below the middle: low side
  EXPECT_EQ(leaderEnd(records[1].m_idDim), AcGePoint3d(50, 60, 0));
  auto left = recordsAt({{10, 5, 0}, {20, 5, 0}});  // none reaches the middle
  engine.CreateDimRowsTwoSided(true, left, ext);
  EXPECT_TRUE(left[0].m_idDim.isNull());
  EXPECT_TRUE(left[1].m_idDim.isNull());
  EXPECT_TRUE(records[0].EraseDim());
  EXPECT_TRUE(records[0].m_idDim.isNull());
}

}  // namespace

namespace {

class ExplodeDimTest : public adtest::AutordHostTest {
 protected:
  static AcDbObjectId dim(bool x, const AcGePoint3d& def, const AcGePoint3d& end, const wchar_t* text) {
    CDimTextConfig t;
    t.m_nDimPrec = 3;
    AcDbOrdinateDimension* d = nullptr;
    CreateOrdinateDim(&d, t, x, false, def, end);
    d->setDimensionText(text);
    d->setColorIndex(3);
    return AppendOrdinateDim(d);
  }
  struct Plain {
    std::vector<V> leader;
    std::wstring text;
    AcDb::TextHorzMode h = AcDb::kTextLeft;
    AcGePoint3d align;
    double text0 = 0;
    int leaderColor = 0;
  };
  static Plain plainEntities() {
    Plain out;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    const std::vector<AcDbObjectId> ids = ms->entityIds();
    ms->close();
    for (const AcDbObjectId& id : ids) {
      if (id.isErased()) continue;
      if (id.objectClass() == AcDbPolyline::desc()) {
        out.leader = dvtest::verticesOf(id);
        AcDbEntity* e = nullptr;
        acdbOpenObject(e, id, AcDb::kForRead);
        out.leaderColor = e->colorIndex();
        e->close();
      }
      AcDbText* t = nullptr;
      if (id.objectClass() == AcDbText::desc() && acdbOpenObject(t, id, AcDb::kForRead) == Acad::eOk) {
        out.text = t->textStringConst();
        out.h = t->horizontalMode();
        out.align = t->alignmentPoint();
        dv::RbPtr x(t->xData(L"TEXT0"));
        for (const resbuf* rb = x.get(); rb; rb = rb->rbnext)
          if (rb->restype == 1040) out.text0 = rb->resval.rreal;
        t->close();
      }
    }
    return out;
  }
};

TEST_F(ExplodeDimTest, ADimensionBecomesItsLeaderAndItsTextWithTheSignedValue) {
  const AcDbObjectId id = dim(true, AcGePoint3d(-12.5, 30, 0), AcGePoint3d(-12.5, 5, 0), L"-<>");
  ASSERT_TRUE(ExplodeOrdinateDim(id));
  EXPECT_TRUE(id.isErased());
  const Plain p = plainEntities();
  EXPECT_EQ(p.text, L"-12.500");
  EXPECT_DOUBLE_EQ(p.text0, -12.5);
  EXPECT_EQ(p.h, AcDb::kTextRight);  // the leader runs downward
  EXPECT_EQ(p.leaderColor, 3);
  ASSERT_EQ(p.leader.size(), 2u);
  // The text reads upward and ends DIMGAP below the leader's end: its
  // middle-right point is there.
  EXPECT_NEAR(p.align.x, -12.5, 1e-9);
  EXPECT_NEAR(p.align.y, 4.0, 1e-9);
}

TEST_F(ExplodeDimTest, AJoggedLeaderGivesFourVerticesAndARightwardLeaderAlignsLeft) {
  const AcDbObjectId id = dim(false, AcGePoint3d(10, 3.0000004, 0), AcGePoint3d(40, 8, 0), L"<>");
  ASSERT_TRUE(ExplodeOrdinateDim(id));
  const Plain p = plainEntities();
  EXPECT_EQ(p.leader.size(), 4u);
  EXPECT_EQ(p.h, AcDb::kTextLeft);
  EXPECT_DOUBLE_EQ(p.text0, 3.0);  // within half a millionth of 3
}

TEST_F(ExplodeDimTest, ThePlainFormHandsBackTheTextPlace) {
  const AcDbObjectId id = dim(false, AcGePoint3d(10, 3, 0), AcGePoint3d(40, 3, 0), L"<>");
  AcGePoint3d at;
  int left = -1;
  ASSERT_TRUE(ExplodeOrdinateDimPlain(id, at, left));
  EXPECT_EQ(left, 1);
  EXPECT_EQ(at, AcGePoint3d(41, 3, 0));  // DIMGAP beyond the leader end
  const Plain p = plainEntities();
  EXPECT_EQ(p.leader.size(), 2u);
  EXPECT_TRUE(p.text.empty());
  EXPECT_FALSE(ExplodeOrdinateDim(id));  // erased: nothing more
}

// A failed append keeps the dimension: model space held open for write
// refuses the new pieces.
TEST_F(ExplodeDimTest, AFailedAppendKeepsTheDimension) {
  const AcDbObjectId id = dim(true, AcGePoint3d(5, 0, 0), AcGePoint3d(5, 20, 0), L"<>");
  const int before = modelSpaceCount();
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  EXPECT_FALSE(ExplodeOrdinateDim(id));
  AcGePoint3d at;
  int left = 0;
  EXPECT_FALSE(ExplodeOrdinateDimPlain(id, at, left));
  ms->close();
  EXPECT_FALSE(id.isErased());
  EXPECT_EQ(modelSpaceCount(), before);
}

}  // namespace

namespace {

class HelpersTest : public adtest::AutordHostTest {};

TEST_F(HelpersTest, AGroupMovesWhatItCanAndSaysWhenAMemberStayed) {
  auto* locked = new AcDbLayerTableRecord();
  locked->setName(L"LOCKED");
  const AcDbObjectId lockedId = dvtest::addRecord(acdbCurDwg(), AcDb::kLayerTable, locked);
  const AcDbObjectId a = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  auto* onLocked = new AcDbLine(AcGePoint3d(0, 5, 0), AcGePoint3d(1, 5, 0));
  onLocked->setLayer(lockedId);
  const AcDbObjectId b = append(onLocked);
  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, lockedId, AcDb::kForWrite), Acad::eOk);
  rec->setIsLocked(true);
  rec->close();
  AcDbDictionary* groups = nullptr;
  ASSERT_EQ(acdbCurDwg()->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
  auto* group = new AcDbGroup();
  AcDbObjectId groupId;
  ASSERT_EQ(groups->setAt(L"G", group, groupId), Acad::eOk);
  group->append(a);
  group->append(b);
  group->close();
  groups->close();

  EXPECT_FALSE(MoveEntity(groupId, AcGeVector3d(0, 10, 0)));
  AcDbLine* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, a, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(line->startPoint(), AcGePoint3d(0, 10, 0));
  line->close();
  ASSERT_EQ(acdbOpenObject(line, b, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(line->startPoint(), AcGePoint3d(0, 5, 0));
  line->close();
  EXPECT_FALSE(MoveEntity(AcDbObjectId::kNull, AcGeVector3d(1, 0, 0)));
  EXPECT_TRUE(MoveEntity(a, AcGeVector3d(1, 0, 0)));
  EXPECT_TRUE(EraseObject(a));
  EXPECT_TRUE(a.isErased());
  EXPECT_FALSE(EraseObject(b));  // on a locked layer
}

}  // namespace

namespace {

// Halves away from zero, no minus zero, and no overflow for large values.
TEST(RoundToDecimals, HalvesAwayFromZeroInDoublePrecision) {
  struct Case {
    double x;
    int n;
    double want;
  } cases[] = {{2.5, 0, 3}, {-2.5, 0, -3}, {-0.4, 0, 0}, {-0.6, 0, -1}, {1.23456789, 6, 1.234568},
               {3e9, 0, 3e9}, {-5e12, 2, -5e12}, {2.9999996, 6, 3.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundToDecimals(c.x, c.n), c.want) << c.x << " " << c.n;
  EXPECT_FALSE(std::signbit(RoundToDecimals(-1e-9, 2)));
}

}  // namespace
