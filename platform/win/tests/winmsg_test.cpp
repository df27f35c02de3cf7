#include <gtest/gtest.h>

#include <vector>

#include "win/winmsg.h"

namespace {
std::vector<int> gSeen;

bool escFilter(MSG* msg) {
  gSeen.push_back(1);
  return (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_ESCAPE;
}
bool watcher(MSG*) {
  gSeen.push_back(2);
  return false;
}
bool selfRemoving(MSG*) {
  gSeen.push_back(3);
  acedRemoveFilterWinMsg(selfRemoving);
  return false;
}
}  // namespace

class WinMsgFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    dv::clearWinMsgFilters();
    gSeen.clear();
  }
  void TearDown() override { dv::clearWinMsgFilters(); }
};

TEST_F(WinMsgFilters, FirstDiscardingFilterStopsTheMessage) {
  ASSERT_TRUE(acedRegisterFilterWinMsg(escFilter));
  ASSERT_TRUE(acedRegisterFilterWinMsg(watcher));
  EXPECT_FALSE(acedRegisterFilterWinMsg(escFilter));
  EXPECT_EQ(2u, dv::winMsgFilterCount());

  MSG esc = dv::makeKeyMsg(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_TRUE(dv::dispatchWinMsg(esc));
  EXPECT_EQ((std::vector<int>{1}), gSeen);

  gSeen.clear();
  MSG enter = dv::makeKeyMsg(WM_KEYUP, VK_RETURN);
  EXPECT_FALSE(dv::dispatchWinMsg(enter));
  MSG timer{};
  timer.message = WM_TIMER;
  timer.wParam = VK_ESCAPE;
  EXPECT_FALSE(dv::dispatchWinMsg(timer));
  EXPECT_EQ((std::vector<int>{1, 2, 1, 2}), gSeen);

  EXPECT_TRUE(acedRemoveFilterWinMsg(escFilter));
  EXPECT_FALSE(acedRemoveFilterWinMsg(escFilter));
  EXPECT_FALSE(dv::dispatchWinMsg(esc));
  EXPECT_EQ(1u, dv::winMsgFilterCount());
}

TEST_F(WinMsgFilters, FilterMayRemoveItselfWhileRunning) {
  ASSERT_TRUE(acedRegisterFilterWinMsg(selfRemoving));
  ASSERT_TRUE(acedRegisterFilterWinMsg(watcher));
  MSG esc = dv::makeKeyMsg(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(dv::dispatchWinMsg(esc));
  EXPECT_FALSE(dv::dispatchWinMsg(esc));
  EXPECT_EQ((std::vector<int>{3, 2, 2}), gSeen);
  EXPECT_EQ(1u, dv::winMsgFilterCount());
}
