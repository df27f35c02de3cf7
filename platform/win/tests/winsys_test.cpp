#include <gtest/gtest.h>

#include "win/winsys.h"

TEST(WinSys, SleepIsRecordedAndAdvancesTheTickCountWithoutWaiting) {
  dv::resetSleepRecord();
  const DWORD before = GetTickCount();
  for (int i = 0; i < 50; ++i) Sleep(100);
  EXPECT_EQ(50u, dv::sleepCount());
  EXPECT_EQ(5000u, dv::sleepTotalMs());
  const DWORD elapsed = GetTickCount() - before;
  EXPECT_GE(elapsed, 5000u);
  EXPECT_LT(elapsed, 5000u + 2000u);  // no real five seconds went by
}

TEST(WinSys, VersionAnswerIsSettableAndNeedsTheSizeField) {
  OSVERSIONINFOW info{};
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());

  dv::setOsVersion({VER_PLATFORM_WIN32_NT, 5, 1, 2600, L"Service Pack 3"});
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(5u, info.dwMajorVersion);
  EXPECT_EQ(1u, info.dwMinorVersion);
  EXPECT_EQ(VER_PLATFORM_WIN32_NT, info.dwPlatformId);
  EXPECT_STREQ(L"Service Pack 3", info.szCSDVersion);

  dv::setOsVersion({}, true);
  EXPECT_FALSE(GetVersionExW(&info));
  dv::resetOsVersion();
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(6u, info.dwMajorVersion);
}

TEST(WinSys, ShellExecuteIsRecordedAndStartsNothing) {
  dv::clearShellExecuteLog();
  HINSTANCE h = ShellExecuteW(nullptr, L"open", L"C:\\dwg\\a.dwg", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_GT(reinterpret_cast<INT_PTR>(h), 32);
  ASSERT_EQ(1u, dv::shellExecuteLog().size());
  EXPECT_EQ(L"open", dv::shellExecuteLog()[0].verb);
  EXPECT_EQ(L"C:\\dwg\\a.dwg", dv::shellExecuteLog()[0].file);
  EXPECT_EQ(SW_SHOWNORMAL, dv::shellExecuteLog()[0].show);

  dv::setShellExecuteResult(2);
  EXPECT_EQ(2, reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"x", nullptr, nullptr, SW_SHOW)));
  dv::clearShellExecuteLog();
}
