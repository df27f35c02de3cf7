// DRAWORDER and REGEN over a drawing, and the sort table they keep.

#include <gtest/gtest.h>

#include <algorithm>

#include "ads/selset.h"
#include "db/dbsortents.h"
#include "editor/command.h"
#include "editor_fixture.h"

namespace {

class DrawOrderTest : public dvtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    bindDocument();
  }
  static void name(const AcDbObjectId& id, ads_name out) { ASSERT_TRUE(dv::idToAdsName(id, out)); }
  AcDbObjectId line(double y) { return append(new AcDbLine(AcGePoint3d(0, y, 0), AcGePoint3d(1, y, 0))); }
  std::vector<AcDbObjectId> order() const {
    std::vector<AcDbObjectId> ids;
    AcDbSortentsTable* table = nullptr;
    if (dv::getSortentsTable(db->modelSpaceId(), table, AcDb::kForRead, false) != Acad::eOk) return ids;
    EXPECT_EQ(table->getFullDrawOrder(ids), Acad::eOk);
    table->close();
    return ids;
  }
};

TEST_F(DrawOrderTest, FrontPutsTheSelectionOnTopInItsOrderWithTheSameSortHandles) {
  const AcDbObjectId a = line(0), b = line(1), c = line(2), d = line(3);
  ads_name nc, na;
  name(c, nc);
  name(a, na);
  EXPECT_TRUE(order().empty());  // no table until the order changes
  EXPECT_EQ(acedCommand(RTSTR, L"_.DRAWORDER", RTENAME, nc, RTENAME, na, RTSTR, L"", RTSTR, L"F", RTNONE), RTNORM);
  EXPECT_EQ(order(), (std::vector<AcDbObjectId>{b, d, c, a}));
  ads_name set;
  dv::newSelectionSet({b, c}, set);
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTPICKS, set, RTSTR, L"", RTSTR, L"Front", RTNONE), RTNORM);
  EXPECT_EQ(order(), (std::vector<AcDbObjectId>{d, a, b, c}));
  // The sort handles are the entities' own handles, handed round.
  AcDbSortentsTable* table = nullptr;
  ASSERT_EQ(dv::getSortentsTable(db->modelSpaceId(), table, AcDb::kForRead, false), Acad::eOk);
  std::vector<Adesk::UInt64> own, sort;
  for (const AcDbObjectId& id : {a, b, c, d}) {
    own.push_back(id.handle());
    sort.push_back(table->sortHandleOf(id));
  }
  table->close();
  std::sort(sort.begin(), sort.end());
  EXPECT_EQ(sort, own);

  // A stale name or set fails the command whole; another option too.
  ads_name stale = {db->serialNumber(), 0x7FFF};
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, na, RTENAME, stale, RTSTR, L"", RTSTR, L"F", RTNONE), RTERROR);
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTENAME, na, RTSTR, L"", RTSTR, L"X", RTNONE), RTERROR);
  acedSSFree(set);
  EXPECT_EQ(acedCommand(RTSTR, L"DRAWORDER", RTPICKS, set, RTSTR, L"", RTSTR, L"F", RTNONE), RTERROR);
  EXPECT_EQ(order(), (std::vector<AcDbObjectId>{d, a, b, c}));

  dv::clearCommandLog();
  EXPECT_EQ(acedCommand(RTSTR, L"REGEN", RTNONE), RTNORM);
  ASSERT_EQ(dv::commandLog().size(), 1u);
  EXPECT_EQ(dv::commandLog()[0].name, L"REGEN");
}

}  // namespace
