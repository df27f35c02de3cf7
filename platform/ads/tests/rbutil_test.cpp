#include <gtest/gtest.h>

#include <cmath>

#include "ads/rbutil.h"
#include "base/session.h"

TEST(BuildList, ValuesFollowTheirTypeCodes) {
  ads_point p = {1, 2, 3};
  ads_name en = {7, 9};
  dv::RbPtr list(acutBuildList(RTDXF0, L"LINE", 8, L"0", 10, p, 40, 2.5, 62, 3, 90, 70000, RTLB, RTENAME, en, RTLE,
                               1001, L"APP", 1070, 5, 1040, 0.5, RTPOINT, p, 0));
  ASSERT_TRUE(list);
  const resbuf* rb = list.get();
  EXPECT_EQ(RTDXF0, rb->restype);
  EXPECT_STREQ(L"LINE", rb->resval.rstring);
  rb = rb->rbnext;
  EXPECT_STREQ(L"0", rb->resval.rstring);
  rb = rb->rbnext;
  EXPECT_EQ(3.0, rb->resval.rpoint[2]);
  rb = rb->rbnext;
  EXPECT_EQ(2.5, rb->resval.rreal);
  rb = rb->rbnext;
  EXPECT_EQ(3, rb->resval.rint);
  rb = rb->rbnext;
  EXPECT_EQ(70000, rb->resval.rlong);
  rb = rb->rbnext->rbnext;
  EXPECT_EQ(9, rb->resval.rlname[1]);
  rb = rb->rbnext->rbnext->rbnext->rbnext->rbnext;
  EXPECT_EQ(RTPOINT, rb->restype);
  EXPECT_EQ(0.0, rb->resval.rpoint[2]) << "a 2D point carries z 0";
  EXPECT_EQ(13, dv::rbLength(list.get()));

  dv::RbPtr copy(dv::rbCopy(list.get()));
  for (const resbuf *a = list.get(), *b = copy.get(); a || b; a = a->rbnext, b = b->rbnext) {
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(dv::rbItemEquals(a, b));
    if (a->restype == RTSTR || a->restype == 8) {
      EXPECT_NE(a->resval.rstring, b->resval.rstring);
    }
  }
}

TEST(BuildList, GroupCodeTypes) {
  struct Case {
    int code;
    int type;
  };
  const Case cases[] = {{0, RTSTR},       {8, RTSTR},     {10, RT3DPOINT}, {210, RT3DPOINT}, {40, RTREAL},
                        {62, RTSHORT},    {70, RTSHORT},  {90, RTLONG},    {100, RTSTR},     {330, RTENAME},
                        {1000, RTSTR},    {1005, RTSTR},  {1010, RT3DPOINT}, {1040, RTREAL}, {1070, RTSHORT},
                        {1071, RTLONG},   {-1, RTENAME},  {-4, RTSTR},     {RTREAL, RTREAL}, {20, RTNONE}};
  for (const auto& c : cases) EXPECT_EQ(c.type, dv::dxfValueType(c.code)) << c.code;
  // The low 16 bits of a long read through rint, as code that reads group 90
  // as a short does.
  dv::RbPtr l(dv::rbNewLong(90, 12));
  EXPECT_EQ(12, l->resval.rint);
}

TEST(AdsGeometry, AnglesPolarAndIntersections) {
  ads_point o = {0, 0, 5}, e = {0, -1, 0};
  EXPECT_DOUBLE_EQ(1.5 * M_PI, acutAngle(o, e));
  EXPECT_EQ(0.0, acutAngle(o, o));
  ads_point r;
  acutPolar(o, M_PI / 2, 2.0, r);
  EXPECT_NEAR(0.0, r[0], 1e-12);
  EXPECT_NEAR(2.0, r[1], 1e-12);
  EXPECT_EQ(5.0, r[2]) << "polar keeps the base's z";

  ads_point a1 = {0, 0, 0}, a2 = {2, 0, 0}, b1 = {1, 1, 0}, b2 = {1, 3, 0}, par = {1, 1, 0}, par2 = {3, 1, 0};
  EXPECT_EQ(RTNORM, acdbInters(a1, a2, b1, b2, 0, r));
  EXPECT_NEAR(1.0, r[0], 1e-12);
  EXPECT_NEAR(0.0, r[1], 1e-12);
  EXPECT_NE(RTNORM, acdbInters(a1, a2, b1, b2, 1, r)) << "segments do not reach";
  EXPECT_NE(RTNORM, acdbInters(a1, a2, par, par2, 0, r)) << "parallel lines never meet";
}

TEST(Printf, GoesToTheTranscriptAndFailIsRecorded) {
  dv::resetSession();
  acutPrintf(L"\n%s=%d", L"n", 4);
  acdbFail(L"Argument should be an string");
  EXPECT_EQ(L"\nn=4\n; error: Argument should be an string", dv::transcript());
  EXPECT_EQ(L"Argument should be an string", dv::lastFailMessage());
}

TEST(Tracking, NodesReleasedByTheModuleAreNotFreedTwice) {
  resbuf* args = acutBuildList(RTSTR, L"a", RTREAL, 1.0, RTSHORT, 2, 0);
  dv::trackRbNodes(args);
  EXPECT_EQ(3u, dv::trackedRbNodeCount());
  // The module releases the tail only; the host frees the rest once.
  resbuf* tail = args->rbnext;
  args->rbnext = nullptr;
  acutRelRb(tail);
  EXPECT_EQ(1u, dv::trackedRbNodeCount());
  dv::releaseTrackedRbNodes();
  EXPECT_EQ(0u, dv::trackedRbNodeCount());
}
