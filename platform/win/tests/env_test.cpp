#include <gtest/gtest.h>

#include <cstdlib>

#include "win/winenv.h"

class Environment : public ::testing::Test {
 protected:
  void TearDown() override {
    ::unsetenv("DV_TEST_VAR");
    ::unsetenv("Dv_Other");
  }
};

TEST_F(Environment, BufferRuleNeverHandsOutACutValue) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"DV_TEST_VAR", L"C:\\dorvane\\"));
  const DWORD length = 11;
  wchar_t buf[32];

  EXPECT_EQ(length, GetEnvironmentVariableW(L"DV_TEST_VAR", buf, length + 1));
  EXPECT_STREQ(L"C:\\dorvane\\", buf);

  // One short: the size needed, and the buffer reads as empty.
  wmemcpy(buf, L"stale", 6);
  EXPECT_EQ(length + 1, GetEnvironmentVariableW(L"DV_TEST_VAR", buf, length));
  EXPECT_STREQ(L"", buf);
  EXPECT_EQ(length + 1, GetEnvironmentVariableW(L"DV_TEST_VAR", nullptr, 0));

  // Names ignore case; a value in the process environment is real.
  EXPECT_EQ(length, GetEnvironmentVariableW(L"dv_test_var", buf, 32));
  EXPECT_STREQ("C:\\dorvane\\", std::getenv("DV_TEST_VAR"));
}

TEST_F(Environment, UnsetRemovedAndRefusedNames) {
  wchar_t buf[8] = L"stale";
  EXPECT_EQ(0u, GetEnvironmentVariableW(L"DV_TEST_VAR", buf, 8));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND), GetLastError());

  // Setting under another case changes the one variable there is.
  ::setenv("Dv_Other", "1", 1);
  ASSERT_TRUE(SetEnvironmentVariableW(L"DV_OTHER", L"\u00e9\u4e2d"));
  EXPECT_STREQ("\xC3\xA9\xE4\xB8\xAD", std::getenv("Dv_Other"));
  EXPECT_EQ(nullptr, std::getenv("DV_OTHER"));
  EXPECT_EQ(2u, GetEnvironmentVariableW(L"dv_other", buf, 8));
  EXPECT_STREQ(L"\u00e9\u4e2d", buf);

  ASSERT_TRUE(SetEnvironmentVariableW(L"dv_other", nullptr));
  EXPECT_EQ(nullptr, std::getenv("Dv_Other"));

  EXPECT_FALSE(SetEnvironmentVariableW(L"A=B", L"x"));
  EXPECT_FALSE(SetEnvironmentVariableW(L"", L"x"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}
