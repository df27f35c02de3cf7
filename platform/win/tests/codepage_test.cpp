#include <gtest/gtest.h>

#include "win/codepage.h"

class CodePage : public ::testing::Test {
 protected:
  void TearDown() override { dv::setAnsiCodePage(CP_1252); }
};

TEST_F(CodePage, EveryByteRoundTripsInTheDefaultCodePage) {
  EXPECT_EQ(CP_1252, dv::ansiCodePage());
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::wstring wide = dv::toWide(all);
  ASSERT_EQ(256u, wide.size());
  EXPECT_EQ(L'\u20AC', wide[0x80]);
  EXPECT_EQ(L'\u0081', wide[0x81]);
  EXPECT_EQ(L'\u2122', wide[0x99]);
  EXPECT_EQ(L'\u00E9', wide[0xE9]);
  bool usedDefault = true;
  EXPECT_EQ(all, dv::toNarrow(wide, CP_ACP, &usedDefault));
  EXPECT_FALSE(usedDefault);
}

TEST_F(CodePage, ConversionCallsFollowTheBufferRules) {
  const wchar_t* text = L"a\u20AC\u4e2d";
  BOOL usedDefault = FALSE;
  EXPECT_EQ(4, WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr));
  char out[4];
  EXPECT_EQ(4, WideCharToMultiByte(CP_ACP, 0, text, -1, out, 4, nullptr, &usedDefault));
  EXPECT_STREQ("a\x80?", out);
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(3, WideCharToMultiByte(CP_ACP, 0, text, 3, out, 4, "#", nullptr));
  EXPECT_EQ(std::string("a\x80#"), std::string(out, 3));
  EXPECT_EQ(0, WideCharToMultiByte(CP_ACP, 0, text, -1, out, 3, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());

  EXPECT_EQ(6, WideCharToMultiByte(CP_UTF8, 0, L"\u00e9\u4e2d", -1, nullptr, 0, nullptr, nullptr));
  wchar_t wide[8];
  EXPECT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9\xE4\xB8\xAD", -1, wide, 8));
  EXPECT_STREQ(L"\u00e9\u4e2d", wide);
  EXPECT_EQ(0, MultiByteToWideChar(936, 0, "x", -1, wide, 8));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());

  // The ANSI code page is settable; Latin-1 maps 0x80 to U+0080.
  EXPECT_FALSE(dv::setAnsiCodePage(936));
  ASSERT_TRUE(dv::setAnsiCodePage(CP_LATIN1));
  EXPECT_EQ(1, MultiByteToWideChar(CP_ACP, 0, "\x80", 1, wide, 8));
  EXPECT_EQ(L'\u0080', wide[0]);
}
