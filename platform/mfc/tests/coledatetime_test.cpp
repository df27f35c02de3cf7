#include <gtest/gtest.h>

#include "mfc/coledatetime.h"

TEST(COleDateTime, ParsesTheBuildStampAndFormatsItWithStrftimeFields) {
  COleDateTime t;
  // The compiler's date pads a one-digit day with a blank.
  ASSERT_TRUE(t.ParseDateTime(L"May  2 2011 10:11:12", 0, LANG_USER_DEFAULT));
  EXPECT_EQ(COleDateTime::valid, t.GetStatus());
  EXPECT_EQ(CString(L"build ver 2011Y05M02D 10:11:12"), t.Format(L"build ver %YY%mM%dD %H:%M:%S"));
  EXPECT_EQ(CString(L"Mon May 2 (122) 10 AM 100%"), t.Format(L"%a %b %#d (%j) %I %p 100%%"));

  EXPECT_FALSE(t.ParseDateTime(L"Foo 99 2011 10:11:12"));
  EXPECT_EQ(COleDateTime::invalid, t.GetStatus());
  EXPECT_EQ(CString(L"Invalid DateTime"), t.Format(L"ver %Y"));
  EXPECT_EQ(CString(L"Invalid DateTime"), t.Format());
  t.SetStatus(COleDateTime::null);
  EXPECT_EQ(CString(), t.Format(L"%Y"));
}

TEST(COleDateTime, AcceptedAndRefusedTexts) {
  struct Case {
    const wchar_t* text;
    const wchar_t* formatted;  // nullptr: refused
  };
  const Case cases[] = {
      {L"Dec 25 2024 23:59:59", L"2024-12-25 23:59:59"},
      {L"25 December 2024", L"2024-12-25 00:00:00"},
      {L"December 25, 2024 2:05 PM", L"2024-12-25 14:05:00"},
      {L"12/25/2024 12:00:01 AM", L"2024-12-25 00:00:01"},
      {L"2024-2-29", L"2024-02-29 00:00:00"},
      {L"1/2/29", L"2029-01-02 00:00:00"},
      {L"1/2/30", L"1930-01-02 00:00:00"},
      {L"14:30", L"1899-12-30 14:30:00"},
      {L"2023-2-29", nullptr},
      {L"13/1/2024", nullptr},
      {L"Dec 25 2024 24:00:00", nullptr},
      {L"13:00 PM", nullptr},
      {L"Dec 2024", nullptr},
      {L"", nullptr},
      {L"now", nullptr},
  };
  for (const auto& c : cases) {
    COleDateTime t;
    const bool ok = t.ParseDateTime(c.text);
    EXPECT_EQ(c.formatted != nullptr, ok) << c.text;
    if (ok && c.formatted) {
      EXPECT_EQ(CString(c.formatted), t.Format(L"%Y-%m-%d %H:%M:%S")) << c.text;
    }
  }

  COleDateTime t;
  ASSERT_TRUE(t.ParseDateTime(L"Dec 25 2024 18:00:00", VAR_DATEVALUEONLY));
  EXPECT_EQ(CString(L"12/25/2024"), t.Format());
  ASSERT_TRUE(t.ParseDateTime(L"Dec 25 2024 18:00:00"));
  EXPECT_EQ(CString(L"12/25/2024 6:00:00 PM"), t.Format());
  EXPECT_DOUBLE_EQ(45651.75, t.m_dt);
  ASSERT_TRUE(t.ParseDateTime(L"Dec 25 2024 18:00:00", VAR_TIMEVALUEONLY));
  EXPECT_EQ(CString(L"6:00:00 PM"), t.Format());
  EXPECT_DOUBLE_EQ(0.75, t.m_dt);
  EXPECT_DOUBLE_EQ(-1.25, COleDateTime(1899, 12, 29, 6, 0, 0).m_dt);
  EXPECT_EQ(COleDateTime::invalid, COleDateTime(2024, 4, 31, 0, 0, 0).GetStatus());
}

TEST(COleDateTime, CurrentTimeCanBeFixed) {
  std::tm tm{};
  tm.tm_year = 2012 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 9;
  tm.tm_min = 7;
  dv::setFixedCurrentTime(tm);
  EXPECT_EQ(CString(L"2012.03.05 09:07"), COleDateTime::GetCurrentTime().Format(L"%Y.%m.%d %H:%M"));
  dv::setFixedCurrentTime(std::nullopt);
  EXPECT_GE(COleDateTime::GetCurrentTime().GetYear(), 2024);
}
