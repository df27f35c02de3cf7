// The ADS handle classes on a drawing: names, entities and selection sets,
// and the static services of the root class.

#include <gtest/gtest.h>

#include "adsbase.h"
#include "host/tests/testkit/modulehost.h"
#include "win/winsys.h"

namespace {

// A drawing (no module) with three lines.
class AdsHandles : public dvtest::ModuleHostTest {
 protected:
  AdsHandles() : ModuleHostTest({}, AtStart::kDrawing) {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    for (int i = 0; i < 3; ++i) ids[i] = append(new AcDbLine(AcGePoint3d(0, i, 0), AcGePoint3d(10, i, 0)));
  }
  CAdsName nameOf(int i) const {
    ads_name n;
    EXPECT_EQ(acdbGetAdsName(n, ids[i]), Acad::eOk);
    return CAdsName(n);
  }
  AcDbObjectId ids[3];
};

TEST_F(AdsHandles, NamesAndEntities) {
  CAdsName name;
  EXPECT_TRUE(name.IsNull());
  EXPECT_EQ(name.init(CString(ids[1].handle().text().c_str())), 1);
  EXPECT_TRUE(name == nameOf(1));
  EXPECT_EQ(name.init(CString(L"FFFFFFF")), 0);
  name.SetNull();
  EXPECT_TRUE(name.IsNull());

  CAdsEntity e;
  EXPECT_EQ(e.Last(), RTNORM);
  EXPECT_TRUE(e.m_name == nameOf(2));
  CAdsEntity first(nameOf(0));
  EXPECT_EQ(e.Next(first), RTNORM);
  EXPECT_TRUE(e.m_name == nameOf(1));
  EXPECT_TRUE(e != first);

  resbuf* list = e.Get(0);
  ASSERT_NE(list, nullptr);
  for (resbuf* rb = list; rb; rb = rb->rbnext)
    if (rb->restype == 62) rb->resval.rint = 1;
  acutRelRb(list);
  list = acutBuildList(-1, e.m_name.name(), 62, 3, 0);
  EXPECT_EQ(e.Modify(list), RTNORM);
  acutRelRb(list);
  resbuf* withXData = e.Get(1);
  ASSERT_NE(withXData, nullptr);
  bool red = false;
  for (resbuf* rb = withXData; rb; rb = rb->rbnext) red = red || (rb->restype == 62 && rb->resval.rint == 3);
  EXPECT_TRUE(red);
  acutRelRb(withXData);
  EXPECT_EQ(e.Del(), RTNORM);
  EXPECT_TRUE(ids[1].isErased());
}

TEST_F(AdsHandles, SetsFreeOnlyWhatTheyOwn) {
  // A set LISP would pass in: the object works on a copy of it.
  ads_name given;
  ASSERT_EQ(acedSSAdd(nameOf(0).name(), nullptr, given), RTNORM);
  const std::size_t before = dv::selectionSetCount();
  {
    CAdsSelectionSets set;
    ASSERT_EQ(set.AddSS(CAdsName(given)), RTNORM);
    EXPECT_EQ(set.Length(), 1);
    EXPECT_EQ(set.Add(nameOf(2)), RTNORM);
    EXPECT_EQ(set.Add(CAdsName()), RTERROR);  // a null name changes nothing
    EXPECT_EQ(set.Length(), 2);
    EXPECT_TRUE(set[1] == nameOf(2));
    for (long bad : {2L, 3L, -1L}) EXPECT_TRUE(set[bad].IsNull()) << bad;
    EXPECT_EQ(set.IsMemberOf(nameOf(2)), 1);
    EXPECT_EQ(set.IsMemberOf(nameOf(1)), 0);
    EXPECT_EQ(set.RemoveAt(0), RTNORM);
    EXPECT_EQ(set.Length(), 1);
    CAdsSelectionSets other;
    EXPECT_EQ(other.Add(set), 1);
    EXPECT_EQ(other.Length(), 1);
    // Into the given set, which this object then names: its own set is
    // freed, not lost.
    EXPECT_EQ(other.Add(nameOf(1), set), RTNORM);
    EXPECT_EQ(set.Length(), 2);
    EXPECT_TRUE(other.m_ssName == set.m_ssName);
    other.m_nFree = 0;  // one owner of the shared set
  }
  EXPECT_EQ(dv::selectionSetCount(), before);  // both owned sets freed
  Adesk::Int32 n = 0;
  EXPECT_EQ(acedSSLength(given, &n), RTNORM);  // the given set lives on
  EXPECT_EQ(n, 1);
  acedSSFree(given);

  ads_name kept;
  {
    CAdsSelectionSets handedBack(0);
    handedBack.Add(nameOf(0));
    handedBack.m_ssName.Get(kept);
  }
  EXPECT_EQ(acedSSLength(kept, &n), RTNORM);  // free flag 0: never freed
  acedSSFree(kept);

  CAdsSelectionSets freed;
  freed.Add(nameOf(0));
  EXPECT_EQ(freed.Free(), RTNORM);
  EXPECT_EQ(freed.Length(), 0);
  EXPECT_TRUE(freed[0].IsNull());
}

TEST_F(AdsHandles, SelectingAndErasingMembers) {
  CAdsSelectionSets set;
  ASSERT_EQ(set.Get(L"X", nullptr, nullptr, nullptr), RTNORM);
  EXPECT_EQ(set.Length(), 3);
  EXPECT_EQ(set.Del(nameOf(1)), RTNORM);
  set.DelAllEnts();
  EXPECT_TRUE(ids[0].isErased());
  EXPECT_FALSE(ids[1].isErased());
  EXPECT_TRUE(ids[2].isErased());
  EXPECT_EQ(set.Length(), 2);  // the members stay in the set
}

TEST(AdsBase, BuildStampAndPlatformType) {
  COleDateTime when;
  CAdsBase::parseBuildDateTime(L"May 12 2011", L"10:11:12", when);
  ASSERT_EQ(when.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(when.Format(L"%Y-%m-%d %H:%M:%S").Compare(L"2011-05-12 10:11:12"), 0);
  CAdsBase::parseBuildDateTime(L"Dec  2 2026", L"23:59:59", when);  // the compiler pads the day
  EXPECT_EQ(when.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(when.GetDay(), 2);
  CAdsBase::parseBuildDateTime(L"Foo 99 2011", L"10:11:12", when);
  EXPECT_NE(when.GetStatus(), COleDateTime::valid);
  CAdsBase::getBuildDateTime(when);
  EXPECT_EQ(when.GetStatus(), COleDateTime::valid);

  // Not a listed platform: 0, and asked again next time; a listed one is kept.
  dv::setOsVersion({});
  EXPECT_EQ(CAdsBase::GetPlatformType(), PT_NONE);
  dv::OsVersion xp;
  xp.major = 5;
  xp.minor = 1;
  dv::setOsVersion(xp);
  EXPECT_EQ(CAdsBase::GetPlatformType(), PT_WINXP);
  dv::OsVersion me;
  me.platformId = 1;
  me.major = 4;
  me.minor = 90;
  dv::setOsVersion(me);
  EXPECT_EQ(CAdsBase::GetPlatformType(), PT_WINXP);
  dv::resetOsVersion();
}

}  // namespace
