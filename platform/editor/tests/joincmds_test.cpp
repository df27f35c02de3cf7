// ARC (centre, start, end), CHANGE of the layer, and PEDIT's join: the
// sequences the contour tools send.

#include <gtest/gtest.h>

#include <cmath>

#include "ads/entfuncs.h"
#include "ads/rbutil.h"
#include "ads/selset.h"
#include "base/session.h"
#include "db/dbpl.h"
#include "db/tests/dbtest.h"
#include "editor/command.h"
#include "editor/sysvars.h"
#include "editor_fixture.h"

namespace {

using dvtest::V;

class JoinCmdTest : public dvtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    bindDocument();
  }
  AcDbObjectId line(double x0, double y0, double x1, double y1) {
    return append(new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0)));
  }
  AcDbObjectId last() const {
    ads_name en;
    AcDbObjectId id;
    if (acdbEntLast(en) == RTNORM) dv::adsNameToId(en, id);
    return id;
  }
  // A new set of the ids.
  static void setOf(std::initializer_list<AcDbObjectId> ids, ads_name ss) {
    acedSSAdd(nullptr, nullptr, ss);
    for (const AcDbObjectId& id : ids) {
      ads_name n;
      dv::idToAdsName(id, n);
      acedSSAdd(n, ss, ss);
    }
  }
  static bool isClosed(AcDbObjectId id) {
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool closed = pl->isClosed();
    pl->close();
    return closed;
  }
  static ::testing::AssertionResult same(const std::vector<V>& got, const std::vector<V>& want) {
    bool ok = got.size() == want.size();
    for (std::size_t i = 0; ok && i < got.size(); ++i)
      ok = std::fabs(got[i].x - want[i].x) < 1e-9 && std::fabs(got[i].y - want[i].y) < 1e-9 &&
           std::fabs(got[i].bulge - want[i].bulge) < 1e-9;
    if (ok) return ::testing::AssertionSuccess();
    auto r = ::testing::AssertionFailure();
    for (const V& v : got) r << "(" << v.x << "," << v.y << "," << v.bulge << ") ";
    return r;
  }
};

TEST_F(JoinCmdTest, ArcRunsCounterClockwiseFromTheStartToTheEndDirection) {
  const ads_point c = {0, 0, 0}, s = {0, 5, 0}, e = {10, 0, 0};
  ASSERT_EQ(acedCommand(RTSTR, L"arc", RTSTR, L"C", RTPOINT, c, RTPOINT, s, RTPOINT, e, RTNONE), RTNORM);
  AcDbArc* arc = nullptr;
  ASSERT_EQ(acdbOpenObject(arc, last(), AcDb::kForRead), Acad::eOk);
  EXPECT_DOUBLE_EQ(arc->radius(), 5.0);
  EXPECT_NEAR(arc->startAngle(), M_PI / 2, 1e-12);
  EXPECT_NEAR(arc->endAngle(), 0.0, 1e-12);  // round through 180 and 270 degrees
  arc->close();
  // A point on the centre, the end in the start's direction, a missing "C".
  const ads_point far = {0, 9, 0};
  EXPECT_EQ(acedCommand(RTSTR, L"arc", RTSTR, L"C", RTPOINT, c, RTPOINT, c, RTPOINT, e, RTNONE), RTERROR);
  EXPECT_EQ(acedCommand(RTSTR, L"arc", RTSTR, L"C", RTPOINT, c, RTPOINT, s, RTPOINT, far, RTNONE), RTERROR);
  EXPECT_EQ(acedCommand(RTSTR, L"arc", RTPOINT, c, RTPOINT, s, RTPOINT, e, RTNONE), RTERROR);
  // Only the first arc was made: it is both the first and the last entity.
  ads_name first;
  AcDbObjectId firstId;
  ASSERT_EQ(acdbEntNext(nullptr, first), RTNORM);
  dv::adsNameToId(first, firstId);
  EXPECT_EQ(firstId, last());
}

TEST_F(JoinCmdTest, ChangeMovesTheLastEntityToAnExistingLayer) {
  const AcDbObjectId red = addLayer(L"Red");
  const AcDbObjectId a = line(0, 0, 1, 0);
  const AcDbObjectId b = line(1, 0, 2, 0);
  ASSERT_EQ(acedCommand(RTSTR, L"change", RTSTR, L"L", RTSTR, L"", RTSTR, L"P", RTSTR, L"la", RTSTR, L"red", RTSTR,
                        L"", RTNONE),
            RTNORM);
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, b, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ent->layerId(), red);
  ent->close();
  ASSERT_EQ(acdbOpenAcDbEntity(ent, a, AcDb::kForRead), Acad::eOk);
  EXPECT_NE(ent->layerId(), red);
  ent->close();
  dv::transcriptClear();
  EXPECT_EQ(acedCommand(RTSTR, L"change", RTSTR, L"L", RTSTR, L"", RTSTR, L"P", RTSTR, L"la", RTSTR, L"Nowhere",
                        RTSTR, L"", RTNONE),
            RTERROR);
  EXPECT_NE(dv::transcript().find(L"no layer \"Nowhere\""), std::wstring::npos);
}

TEST_F(JoinCmdTest, PeditJoinsLooseCurvesEndToEndAndClosesAChain) {
  // A rectangle of four loose lines drawn every which way, plus a line
  // that touches nothing and an erased one.
  const AcDbObjectId l1 = line(0, 0, 10, 0);
  const AcDbObjectId l2 = line(10, 5, 10, 0);  // runs backwards
  const AcDbObjectId l3 = line(10, 5, 0, 5);
  const AcDbObjectId l4 = line(0, 0, 0, 5);    // runs backwards
  const AcDbObjectId loose = line(20, 20, 30, 20);
  const AcDbObjectId gone = line(10, 0, 15, 0);
  ads_name g;
  dv::idToAdsName(gone, g);
  acdbEntDel(g);
  ads_name set, first;
  setOf({l1, l2, l3, l4, loose, gone}, set);
  dv::idToAdsName(l1, first);
  ASSERT_EQ(acedCommand(RTSTR, L"pedit", RTENAME, first, RTSTR, L"y", RTSTR, L"j", RTPICKS, set, RTSTR, L"", RTSTR, L"",
                        RTNONE),
            RTNORM);
  const AcDbObjectId pl = last();
  EXPECT_TRUE(same(dvtest::verticesOf(pl), {{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
  EXPECT_TRUE(isClosed(pl));
  for (const AcDbObjectId& id : {l1, l2, l3, l4}) EXPECT_TRUE(id.isErased());
  EXPECT_FALSE(loose.isErased());
  acedSSFree(set);
}

TEST_F(JoinCmdTest, PeditJoinsArcsAndPolylinesAtEitherEnd) {
  // An open polyline (5,0)-(10,0); an arc from (10,0) round to (0,0) over
  // the top (about (5,0), radius 5, clockwise seen along the chain); a
  // polyline ending at the arc's far end, reversed when joined.
  const AcDbObjectId pl = append(dvtest::newPolyline({{5, 0}, {10, 0}}));
  const AcDbObjectId top = append(new AcDbArc(AcGePoint3d(5, 0, 0), 5, 0, M_PI));
  const AcDbObjectId tail = append(dvtest::newPolyline({{3, -3}, {0, -3, 1}, {0, 0}}));
  const AcDbObjectId closedOne = append(dvtest::newPolyline({{10, 0}, {20, 0}, {20, 10}}, true));
  ads_name set, head;
  setOf({top, tail, closedOne}, set);
  dv::idToAdsName(pl, head);
  // Part of the sequence a caller sends with a second "J" at the selection
  // prompt, ending at the options prompt: the join stands.
  ASSERT_EQ(acedCommand(RTSTR, L"PEDIT", RTENAME, head, RTSTR, L"J", RTPICKS, set, RTSTR, L"J", RTSTR, L"", RTNONE),
            RTNORM);
  EXPECT_EQ(dv::pendingCommand(), L"");
  EXPECT_TRUE(same(dvtest::verticesOf(pl), {{5, 0}, {10, 0, 1}, {0, 0, -1}, {0, -3}, {3, -3}}));
  EXPECT_FALSE(isClosed(pl));
  EXPECT_TRUE(top.isErased());
  EXPECT_TRUE(tail.isErased());
  EXPECT_FALSE(closedOne.isErased());
  acedSSFree(set);
}

}  // namespace
