// COPY and OFFSET as modules drive them.

#include <gtest/gtest.h>

#include <vector>

#include "ads/ads.h"
#include "db/acdb.h"
#include "editor/command.h"
#include "editor_fixture.h"

namespace {

class ModifyCommands : public dvtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    bindDocument();
  }
  static void setOf(std::initializer_list<AcDbObjectId> ids, ads_name set) {
    set[0] = set[1] = 0;
    for (const AcDbObjectId& id : ids) {
      ads_name n;
      acdbGetAdsName(n, id);
      acedSSAdd(n, set[0] || set[1] ? set : nullptr, set);
    }
  }
  // The entities of model space after the first `skip`, live ones only.
  std::vector<AcDbObjectId> after(std::size_t skip) {
    AcDbBlockTableRecord* ms = nullptr;
    acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead);
    std::vector<AcDbObjectId> out;
    const std::vector<AcDbObjectId>& ids = ms->entityIds();
    for (std::size_t i = skip; i < ids.size(); ++i)
      if (!ids[i].isErased()) out.push_back(ids[i]);
    ms->close();
    return out;
  }
  template <class T>
  T* open(const AcDbObjectId& id) {
    T* obj = nullptr;
    EXPECT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eOk);
    return obj;
  }
};

TEST_F(ModifyCommands, CopyMovesEveryMemberAndKeepsExtendedData) {
  acdbRegApp(L"APP");
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  dv::RbPtr xd(acutBuildList(1001, L"APP", 1000, L"v", 0));
  line->setXData(xd.get());
  const AcDbObjectId a = append(line);
  const AcDbObjectId b = append(new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2));
  ads_name set;
  setOf({b, a}, set);
  const double base[3] = {1, 1, 0}, to[3] = {4, 5, 0};
  ASSERT_EQ(RTNORM, acedCommand(RTSTR, L"copy", RTPICKS, set, RTSTR, L"", RT3DPOINT, base, RT3DPOINT, to, RTNONE));
  EXPECT_TRUE(dv::pendingCommand().empty());
  const std::vector<AcDbObjectId> made = after(2);
  ASSERT_EQ(made.size(), 2u);
  AcDbCircle* c = nullptr;
  AcDbLine* l = nullptr;
  for (const AcDbObjectId& id : made) {
    if (id.objectClass() == AcDbCircle::desc()) acdbOpenObject(c, id, AcDb::kForRead);
    if (id.objectClass() == AcDbLine::desc()) acdbOpenObject(l, id, AcDb::kForRead);
  }
  ASSERT_NE(c, nullptr);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(c->center(), AcGePoint3d(8, 9, 0));
  EXPECT_EQ(l->endPoint(), AcGePoint3d(4, 4, 0));
  dv::RbPtr copied(l->xData(L"APP"));
  EXPECT_NE(copied, nullptr);
  c->close();
  l->close();
  acedSSFree(set);
}

TEST_F(ModifyCommands, OffsetGoesToTheSideOfThePoint) {
  const AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 5));
  const AcDbObjectId open1 = append(dvtest::newPolyline({{0, 0}, {10, 0}, {10, 10}}, false));
  struct Case {
    AcDbObjectId id;
    AcGePoint3d side;
    double expect;  // circle: the radius; polyline: y of vertex 0
  } cases[] = {{circle, AcGePoint3d(1, 0, 0), 3}, {circle, AcGePoint3d(9, 0, 0), 7},
               {open1, AcGePoint3d(5, 1, 0), 2}, {open1, AcGePoint3d(5, -1, 0), -2}};
  std::size_t count = 2;
  for (const Case& c : cases) {
    ads_name n;
    acdbGetAdsName(n, c.id);
    const double side[3] = {c.side.x, c.side.y, c.side.z};
    ASSERT_EQ(RTNORM, acedCommand(RTSTR, L"offset", RTREAL, 2.0, RTENAME, n, RT3DPOINT, side, RTSTR, L"", RTNONE));
    const std::vector<AcDbObjectId> made = after(count);
    ASSERT_EQ(made.size(), 1u);
    ++count;
    if (c.id == circle) {
      AcDbCircle* o = open<AcDbCircle>(made[0]);
      EXPECT_DOUBLE_EQ(o->radius(), c.expect);
      o->close();
    } else {
      AcDbPolyline* o = open<AcDbPolyline>(made[0]);
      AcGePoint3d p;
      o->getPointAt(0, p);
      EXPECT_DOUBLE_EQ(p.y, c.expect);
      o->close();
    }
  }
  // Inside a circle of radius 1 by 2: nothing, and no error.
  const AcDbObjectId small = append(new AcDbCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 1));
  ads_name n;
  acdbGetAdsName(n, small);
  const double inside[3] = {20.5, 0, 0};
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"offset", RTREAL, 2.0, RTENAME, n, RT3DPOINT, inside, RTSTR, L"", RTNONE));
  EXPECT_TRUE(after(count + 1).empty());
}

}  // namespace
