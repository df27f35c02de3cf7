// Free placement met directly on a drawing: the overlap test of a text and
// a leader, the search of a free text position, where a record's leader
// end goes, the move beyond the extents and the final pass over the placed
// records of one axis.

#include <gtest/gtest.h>

#include <string>

#include "autodimengine.h"
#include "autordhost.h"
#include "db/tests/dbtest.h"
#include "entityhelpers.h"
#include "freeplace.h"
#include "ordinatedim.h"

namespace {

using dvtest::V;

// A dimension whose picture has no text piece, as a dimension kind of
// another program may explode.
class TextlessOrdinateDim : public AcDbOrdinateDimension {
 public:
  using AcDbOrdinateDimension::AcDbOrdinateDimension;

 protected:
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& pieces) const override {
    pieces.append(new AcDbLine(definingPoint(), leaderEndPoint()));
    return Acad::eOk;
  }
};

class FreePlaceTest : public adtest::AutordHostTest {
 protected:
  FreePlaceTest() {
    cfg.SetMissingFileFlags();
    cfg.m_text.m_dDbDimScale = 1.0;
    cfg.m_text.m_dTextHeight = 3.0;
    cfg.m_text.m_dTextGap = 2.0;  // row spacing 5
    cfg.m_layout.m_strDimType = L"A";
    cfg.m_layout.m_nOabs177 = 0;
    cfg.m_layout.m_dDimExl = 10.0;
    cfg.m_layout.m_dTowp = 100.0;
    ext.addPoint(AcGePoint3d(0, 0, 0));
    ext.addPoint(AcGePoint3d(100, 80, 0));
    cfg.m_layout.m_dOabs177MidX = 50.0;
    cfg.m_layout.m_dOabs177MidY = 40.0;
  }
  // A dimension as the factory makes it, in the drawing.
  AcDbObjectId dim(bool x, const AcGePoint3d& def, const AcGePoint3d& end) {
    AcDbOrdinateDimension* d = nullptr;
    CreateOrdinateDim(&d, cfg.m_text, x, false, def, end);
    FinishOrdinateDim(d, cfg, AcGePoint3d(0, 0, 0), def);
    return AppendOrdinateDim(d);
  }
  static AcDbObjectId line(double x1, double y1, double x2, double y2) {
    return append(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)));
  }
  // A text large enough to lie under every place a search may try.
  static void coverEverything() {
    auto* t = new AcDbText(AcGePoint3d(-1000, -1000, 0), L"WWWWWWWW", AcDbObjectId::kNull, 2000.0);
    append(t);
  }
  static std::vector<CDimPointRecord> recordsAt(std::initializer_list<std::initializer_list<AcGePoint3d>> recs) {
    std::vector<CDimPointRecord> out;
    for (const auto& pts : recs) {
      CDimPointRecord rec;
      for (const AcGePoint3d& p : pts) {
        CFeaturePoint fp;
        fp.m_pt = p;
        rec.m_points.push_back(fp);
      }
      out.push_back(rec);
    }
    return out;
  }
  struct Ends {
    AcGePoint3d def, leader;
  };
  static Ends ends(AcDbObjectId id) {
    Ends e;
    AcDbOrdinateDimension* d = nullptr;
    EXPECT_EQ(acdbOpenObject(d, id, AcDb::kForRead), Acad::eOk);
    if (!d) return e;
    e.def = d->definingPoint();
    e.leader = d->leaderEndPoint();
    d->close();
    return e;
  }
  CAutoDimConfig cfg;
  AcDbExtents ext;
};

// A dimension of x at x = 20 whose text stands above y = 51.
TEST_F(FreePlaceTest, ATextIsBlockedByAnythingUnderItsBoxButItsOwnDimension) {
  const AcDbObjectId id = dim(true, AcGePoint3d(20, 30, 0), AcGePoint3d(20, 50, 0));
  EXPECT_FALSE(IsDimTextBlocked(id, false));  // only the dimension itself lies there
  EXPECT_FALSE(IsDimTextBlocked(id, true));
  AcDbExtents box;
  ASSERT_TRUE(GetDimTextExtents(id, box));
  const double right = box.maxPoint().x, mid = (box.minPoint().y + box.maxPoint().y) / 2;
  const AcDbObjectId beside = line(right + 2 * kTextBoxGrowth, mid - 1, right + 2 * kTextBoxGrowth, mid + 1);
  EXPECT_FALSE(IsDimTextBlocked(id, false));
  const AcDbObjectId touching = line(right + kTextBoxGrowth / 2, mid - 1, right + kTextBoxGrowth / 2, mid + 1);
  EXPECT_TRUE(IsDimTextBlocked(id, false));  // within the box's growth
  EraseObject(touching);
  EraseObject(beside);
  line(10, 55, 30, 55);  // the part outline across the text
  EXPECT_TRUE(IsDimTextBlocked(id, false));
  EXPECT_FALSE(IsDimTextBlocked(AcDbObjectId::kNull, false));
}

TEST_F(FreePlaceTest, UnderTheLeaderOnlyAnotherDimensionCounts) {
  const AcDbObjectId id = dim(true, AcGePoint3d(20, 30, 0), AcGePoint3d(20, 50, 0));
  line(10, 40, 30, 40);  // a line of the part across the leader
  EXPECT_FALSE(IsDimTextBlocked(id, true));
  dim(false, AcGePoint3d(10, 45, 0), AcGePoint3d(30, 45, 0));  // a dimension of y across it
  EXPECT_TRUE(IsDimTextBlocked(id, true));
  EXPECT_FALSE(IsDimTextBlocked(id, false));
}

// While a run's index lives, the answers follow the drawing as the crossing
// selection's would: a remembered answer goes when a dimension moves onto
// or off the text, a dimension the run makes or erases counts from then on,
// and hidden entities never count.
TEST_F(FreePlaceTest, ARunsIndexAnswersAsTheSelectionWhileDimensionsMove) {
  const AcDbObjectId a = dim(true, AcGePoint3d(20, 30, 0), AcGePoint3d(20, 50, 0));
  const AcDbObjectId b = dim(true, AcGePoint3d(60, 30, 0), AcGePoint3d(60, 50, 0));
  auto* hidden = new AcDbLine(AcGePoint3d(10, 55, 0), AcGePoint3d(30, 55, 0));
  hidden->setVisibility(AcDb::kInvisible);
  append(hidden);
  const AcDbObjectId c = dim(true, AcGePoint3d(90, 30, 0), AcGePoint3d(90, 50, 0));
  line(80, 55, 100, 55);  // across the text of c
  CFreePlaceIndex index;
  EXPECT_FALSE(IsDimTextBlocked(a, false));
  EXPECT_FALSE(IsDimTextBlocked(b, false));
  EXPECT_TRUE(IsDimTextBlocked(c, false));
  SetDimLeaderEnd(b, AcGePoint3d(20, 50, 0));  // b's text onto a's
  EXPECT_TRUE(IsDimTextBlocked(a, false));
  EXPECT_TRUE(IsDimTextBlocked(b, false));
  SetDimLeaderEnd(b, AcGePoint3d(60, 50, 0));
  EXPECT_FALSE(IsDimTextBlocked(a, false));
  // A dimension of y across a's leader, made and noted as the run does.
  const AcDbObjectId across = dim(false, AcGePoint3d(10, 40, 0), AcGePoint3d(30, 40, 0));
  NoteDimChanged(across);
  EXPECT_FALSE(IsDimTextBlocked(a, false));
  EXPECT_TRUE(IsDimTextBlocked(a, true));
  CDimPointRecord rec;
  rec.m_idDim = across;
  ASSERT_TRUE(rec.EraseDim());
  EXPECT_FALSE(IsDimTextBlocked(a, true));
  EXPECT_FALSE(IsDimTextBlocked(AcDbObjectId::kNull, false));
}

// A dimension whose picture has no text piece hides nothing: free, and
// nothing of a missing piece is read.
TEST_F(FreePlaceTest, ADimensionWithoutATextPieceIsFree) {
  auto* d = new TextlessOrdinateDim(true, AcGePoint3d(20, 30, 0), AcGePoint3d(20, 50, 0));
  const AcDbObjectId id = append(d);
  line(10, 51, 30, 60);
  line(10, 40, 30, 40);
  AcDbExtents box;
  EXPECT_FALSE(GetDimTextExtents(id, box));
  EXPECT_FALSE(IsDimTextBlocked(id, false));
  EXPECT_FALSE(IsDimTextBlocked(id, true));
}

TEST_F(FreePlaceTest, TheEditorsMoveOneEndAndRefuseWhatDoesNotOpen) {
  const AcDbObjectId id = dim(true, AcGePoint3d(20, 30, 0), AcGePoint3d(20, 50, 0));
  const int draws = dv::entityDrawCount();
  EXPECT_TRUE(SetDimLeaderEnd(id, AcGePoint3d(25, 60, 0)));
  EXPECT_TRUE(SetDimDefiningPoint(id, AcGePoint3d(20, 35, 0)));
  EXPECT_EQ(dv::entityDrawCount(), draws + 2);
  EXPECT_EQ(ends(id).leader, AcGePoint3d(25, 60, 0));
  EXPECT_EQ(ends(id).def, AcGePoint3d(20, 35, 0));
  EXPECT_FALSE(SetDimLeaderEnd(AcDbObjectId::kNull, AcGePoint3d(0, 0, 0)));
  const AcDbObjectId other = line(0, 0, 1, 1);
  EXPECT_FALSE(SetDimDefiningPoint(other, AcGePoint3d(0, 0, 0)));
}

// With every place blocked, the trials show how far the search goes: four
// per step, every second step recursing to the next level with half as
// many steps, the first call of a level starting at n / 2^k.
TEST_F(FreePlaceTest, TheSearchIsBoundedByItsLevelsAndHalvedSteps) {
  coverEverything();
  const AcGePoint3d d(50, 30, 0), l(50, 20, 0);
  const AcDbObjectId id = dim(true, d, l);
  struct Case {
    int k, n;
    bool first;
    int moves;
  } cases[] = {
      {0, 3, true, 12},   // i = 0, 1, 2; at i = 1 level 1 gets n = 1, halved to 0
      {0, 4, true, 20},   // and at i = 3 level 1 gets n = 2, halved to 1: one step
      {1, 4, true, 4},    // n halved to 2, starting at 2 / 2
      {3, 8, true, 16},   // n halved to 4, starting at 4 / 8 = 0; level 4 is past the last
      {4, 8, true, 0},
      {1, 4, false, 4},   // a recursive call: only its last step
  };
  for (const Case& c : cases) {
    CDimPointRecord rec;
    const int before = dv::entityDrawCount();
    EXPECT_FALSE(FindFreeTextPosition(id, d, l, rec, kFreeSearchLevels, c.k, c.n, -2.0, 5.0, true, c.first));
    EXPECT_EQ(dv::entityDrawCount() - before, c.moves) << c.k << " " << c.n << " " << c.first;
  }
}

TEST_F(FreePlaceTest, TheSearchLeavesTheTextOnTheFirstFreePlaceAndNotesItsShift) {
  const AcGePoint3d d(50, 30, 0), l(50, 20, 0);
  const AcDbObjectId id = dim(true, d, l);
  line(45, 15, 52, 15);  // across the text below the leader end
  ASSERT_TRUE(IsDimTextBlocked(id, false));
  CDimPointRecord rec;
  rec.m_dShift = 7.0;
  // Level 0: along the leader, from its end and mirrored through d.
  ASSERT_TRUE(FindFreeTextPosition(id, d, l, rec, kFreeSearchLevels, 0, 3, -2.0, 5.0, true, true));
  EXPECT_FALSE(IsDimTextBlocked(id, false));
  EXPECT_EQ(ends(id).leader, AcGePoint3d(50, 40, 0));  // i = 0: the mirror of the leader end
  EXPECT_DOUBLE_EQ(rec.m_dShift, 0.0);
  // Level 1 shifts across by one row spacing first.
  SetDimLeaderEnd(id, l);
  ASSERT_TRUE(FindFreeTextPosition(id, d, l, rec, kFreeSearchLevels, 1, 4, -2.0, 5.0, true, true));
  EXPECT_EQ(ends(id).leader, AcGePoint3d(55, 18, 0));  // n = 2, from i = 1
  EXPECT_DOUBLE_EQ(rec.m_dShift, 5.0);
}

TEST_F(FreePlaceTest, APointNearAnEdgeGoesBeyondTheExtentsOthersBeyondTheirOwnOutline) {
  cfg.m_layout.m_dOabs177L = 5.0;
  // A square hole drawn as four lines: the engine chains it into an
  // outline of its own.
  std::vector<AcDbObjectId> ids{line(40, 30, 60, 30), line(60, 30, 60, 50), line(60, 50, 40, 50),
                                line(40, 50, 40, 30),
                                append(dvtest::newPolyline({{0, 0}, {100, 0}, {100, 80}, {0, 80}}, true))};
  CAutoDimEngine engine(ids, cfg, false);
  std::vector<CDimPointRecord> records;
  engine.BuildXRecords(records);
  ASSERT_EQ(records.size(), 4u);  // x = 0, 40, 60, 100
  const AcDbObjectId hole = engine.CreateDimForRecordFree(true, records, 1, ext, false);
  ASSERT_FALSE(hole.isNull());
  EXPECT_EQ(records[1].m_bPlaced, 0);
  EXPECT_EQ(records[1].m_bLowSide, 1);  // below the hole's centre
  EXPECT_EQ(ends(hole).def, AcGePoint3d(40, 30, 0));
  EXPECT_EQ(ends(hole).leader, AcGePoint3d(40, 20, 0));  // DIMEXL below the hole: free there
  EXPECT_FALSE(IsDimTextBlocked(hole, false));

  // A centre 3 above the bottom edge, within OABS177_L.
  auto near = recordsAt({{{70, 3, 0}}});
  const AcDbObjectId edge = engine.CreateDimForRecordFree(true, near, 0, ext, false);
  EXPECT_EQ(near[0].m_bPlaced, 1);
  EXPECT_EQ(ends(edge).leader, AcGePoint3d(70, -10, 0));

  // Something under the text at its first place: the search moves it.
  line(10, 25, 30, 25);
  auto inside = recordsAt({{{20, 40, 0}}});  // low side (at MIDY), 10 below
  const AcDbObjectId moved = engine.CreateDimForRecordFree(true, inside, 0, ext, false);
  EXPECT_EQ(inside[0].m_bPlaced, 0);
  EXPECT_NE(ends(moved).leader, AcGePoint3d(20, 30, 0));
  EXPECT_FALSE(IsDimTextBlocked(moved, false));

  cfg.m_layout.m_strDimType = L"XA";
  CAutoDimEngine notFree(std::vector<AcDbObjectId>{}, cfg, false);
  auto none = recordsAt({{{70, 3, 0}}});
  EXPECT_TRUE(notFree.CreateDimForRecordFree(true, none, 0, ext, false).isNull());
}

TEST_F(FreePlaceTest, ALongRecordSplitsOffItsOtherEndUnlessItsSideIsInverted) {
  cfg.m_layout.m_dTowp = 20.0;
  CAutoDimEngine engine(std::vector<AcDbObjectId>{}, cfg, false);
  auto records = recordsAt({{{20, 30, 0}, {20, 60, 0}}, {{90, 30, 0}}});
  engine.CreateDimForRecordFree(true, records, 0, ext, false);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].m_nDefPointIndex, 1);  // 60 is nearer the top than 30 the bottom
  ASSERT_EQ(records[1].m_points.size(), 1u);
  EXPECT_EQ(records[1].m_points[0].m_pt, AcGePoint3d(20, 30, 0));
  EXPECT_TRUE(records[1].m_idDim.isNull());  // the caller's loop dimensions it next

  engine.m_config.m_layout.m_nOabs177IO = 1;
  auto io = recordsAt({{{20, 30, 0}, {20, 60, 0}}});
  engine.CreateDimForRecordFree(true, io, 0, ext, false);
  EXPECT_EQ(io.size(), 1u);
  EXPECT_EQ(io[0].m_bLowSide, 1);  // 60 lies above MIDY: the high side, inverted
}

TEST_F(FreePlaceTest, TheDatumPointDefinesARecordOnTheDatumsCoordinate) {
  cfg.m_layout.m_ptDatum = AcGePoint3d(10, 10, 0);
  CAutoDimEngine engine(std::vector<AcDbObjectId>{}, cfg, false);
  for (const bool datumFirst : {true, false}) {
    auto records = recordsAt({{{10, 0, 0}, {10, 10, 0}, {10, 30, 0}}});
    const AcDbObjectId id = engine.CreateDimForRecordFree(true, records, 0, ext, datumFirst);
    EXPECT_EQ(ends(id).def, datumFirst ? AcGePoint3d(10, 10, 0) : AcGePoint3d(10, 0, 0));
    EXPECT_EQ(records[0].m_nDefPointIndex, datumFirst ? 1 : 0);
    EXPECT_EQ(records[0].m_bPlaced, 1);  // the datum itself, or a point on the edge
    EXPECT_EQ(records.size(), 1u);       // first and last are one point: no split
  }
}

TEST_F(FreePlaceTest, UpdateLeaderEndMovesOnlyTheAlongCoordinateBeyondTheExtents) {
  CAutoDimEngine engine(std::vector<AcDbObjectId>{}, cfg, false);
  auto records = recordsAt({{{30, 40, 0}}, {{60, 50, 0}}});
  records[0].m_idDim = dim(true, AcGePoint3d(30, 40, 0), AcGePoint3d(33, 25, 0));
  records[0].m_bLowSide = 1;
  records[1].m_idDim = dim(false, AcGePoint3d(60, 50, 0), AcGePoint3d(70, 52, 0));
  EXPECT_EQ(engine.UpdateLeaderEnd(records, 0, ext, false), records[0].m_idDim);
  EXPECT_EQ(ends(records[0].m_idDim).leader, AcGePoint3d(33, -10, 0));
  EXPECT_EQ(records[0].m_bPlaced, 1);
  engine.UpdateLeaderEnd(records, 1, ext, true);  // the flag changes nothing
  EXPECT_EQ(ends(records[1].m_idDim).leader, AcGePoint3d(110, 52, 0));
  records[1].m_bPlaced = 0;
  EraseObject(records[1].m_idDim);
  EXPECT_TRUE(engine.UpdateLeaderEnd(records, 1, ext, false).isNull());
  EXPECT_EQ(records[1].m_bPlaced, 0);
}

// Two records above the middle, 2 apart: the second needs an offset of 3
// (a jogged leader) on the high side.
TEST_F(FreePlaceTest, TheFinalPassRestaggersAndWithDimtypeATakesAFreeStraightLeader) {
  cfg.m_layout.m_nOabs177 = 1;
  for (const wchar_t* type : {L"X", L"A"}) {
    cfg.m_layout.m_strDimType = L"A";
    CAutoDimEngine engine(std::vector<AcDbObjectId>{}, cfg, false);
    auto records = recordsAt({{{50, 70, 0}}, {{52, 70, 0}}});
    engine.CreateDimRowsTwoSided(true, records, ext);
    ASSERT_EQ(ends(records[1].m_idDim).leader, AcGePoint3d(55, 90, 0));
    SetDimLeaderEnd(records[1].m_idDim, AcGePoint3d(52, 90, 0));  // straightened over the first text
    engine.m_config.m_layout.m_strDimType = type;
    engine.ArrangeLeaders(records, ext);
    const std::string t = dv::toUtf8(type);
    EXPECT_EQ(ends(records[0].m_idDim).leader, AcGePoint3d(50, 90, 0)) << t;
    if (std::wstring(type) == L"X") {
      EXPECT_EQ(ends(records[1].m_idDim).leader, AcGePoint3d(55, 90, 0));
      EXPECT_EQ(records[1].m_bLowSide, 0);
      EXPECT_EQ(records[1].m_bPlaced, 1);
    } else {
      // Downward from (52, 70), DIMEXL long, inside the part: straight.
      EXPECT_EQ(ends(records[1].m_idDim).leader, AcGePoint3d(52, 60, 0));
      EXPECT_EQ(records[1].m_bLowSide, 1);
      EXPECT_EQ(records[1].m_bPlaced, 0);
      EXPECT_FALSE(IsDimTextBlocked(records[1].m_idDim, true));
    }
    EraseObject(records[0].m_idDim);
    EraseObject(records[1].m_idDim);
  }
}

}  // namespace
