/*
 * Checks the string helpers against fixed cases: the framework's printf dialect, UTF-8 conversion,
 * the runtime's number-prefix rules and the checked real parse. It also checks the session's queue
 * of answers and its transcript. The session test resets shared session state before it starts,
 * because other tests may have left answers queued.
 */
#include <gtest/gtest.h>

#include "base/session.h"
#include "base/strutil.h"

TEST(Format, FrameworkDialectStringsAndNumbers) {
  struct Case {
    std::wstring expected;
    std::wstring actual;
  };
  // Each pair holds the expected text and the formatted result. %s and %c take wide arguments
  // while %S and %hs take narrow ones, so a wide string given to %S would go wrong. "%0.3f" of 1.5
  // gives "1.500" with '.' whatever the locale.
  const Case cases[] = {
      {L"a=wide", dv::format(L"a=%s", L"wide")},
      {L"n=narrow", dv::format(L"n=%S", "narrow")},
      {L"h=narrow", dv::format(L"h=%hs", "narrow")},
      {L"[   ab]", dv::format(L"[%5s]", L"ab")},
      {L"[ab   ]", dv::format(L"[%-5s]", L"ab")},
      {L"[ab]", dv::format(L"[%.2s]", L"abcd")},
      {L"1.500", dv::format(L"%0.3f", 1.5)},
      {L"    7", dv::format(L"%5d", 7)},
      {L"-12", dv::format(L"%ld", -12L)},
      {L"1234567890123", dv::format(L"%I64d", 1234567890123LL)},
      {L"ff", dv::format(L"%lx", 255L)},
      {L"100%", dv::format(L"100%%")},
      {L"x", dv::format(L"%c", L'x')},
      {L"\u4e2d", dv::format(L"%s", L"\u4e2d")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

TEST(Utf8, RoundTripsAndKeepsStrayBytes) {
  // Mixes ASCII, CJK and a Latin-1 letter so that one-, two- and three-byte UTF-8 sequences all
  // round-trip.
  const std::wstring text = L"PLINE\u4e0d\u95ed\u5408 \u00e9";
  EXPECT_EQ(text, dv::fromUtf8(dv::toUtf8(text)));
  // A lone Latin-1 byte is not UTF-8: it survives as the same code point.
  EXPECT_EQ(std::wstring(L"a\u00e9b"), dv::fromUtf8("a\xE9" "b"));
}

TEST(NumberPrefix, FollowsTheRuntimeRules) {
  EXPECT_EQ(12, dv::parseIntPrefix(L"  12abc"));
  EXPECT_EQ(-3, dv::parseIntPrefix(L"-3.9"));
  EXPECT_EQ(0, dv::parseIntPrefix(L"abc"));
  // 99999999999 does not fit in an int, so the result saturates at 2147483647.
  EXPECT_EQ(2147483647, dv::parseIntPrefix(L"99999999999"));
  EXPECT_DOUBLE_EQ(2.5, dv::parseRealPrefix(L" 2.5mm"));
  // A number may start at its decimal point, with no digit before it.
  EXPECT_DOUBLE_EQ(-0.5, dv::parseRealPrefix(L"-.5"));
  EXPECT_DOUBLE_EQ(0.0, dv::parseRealPrefix(L"x1"));
  EXPECT_DOUBLE_EQ(1500.0, dv::parseRealPrefix(L"1.5e3"));
}

TEST(NumberPrefix, TheCheckedFormRefusesWhatIsNotFinite) {
  const struct {
    const wchar_t* text;
    bool taken;
    double value;
  } cases[] = {
      {L" 2.5mm", true, 2.5},     {L"-.5", true, -0.5},       {L"x1", true, 0.0},
      {L"", true, 0.0},           {L"1e-999", true, 0.0},     {L"0.0000e400", true, 0.0},
      {L"1e308", true, 1e308},    {L"nan", false, 0},         {L"-NaN 3", false, 0},
      {L"inf", false, 0},         {L"-Infinity", false, 0},   {L"1e999", false, 0},
      {L"-2e400x", false, 0},     {L"0.001e312", false, 0},   {L"1000e306", false, 0},
  };
  for (const auto& c : cases) {
    // out starts at 7.0 so that a refused case can show out unchanged. "0.001e312" is 1e309,
    // beyond a double, and is refused; "1e-999" underflows and reads as 0.
    double out = 7.0;
    EXPECT_EQ(dv::parseFiniteRealPrefix(c.text, out), c.taken) << dv::toUtf8(c.text);
    EXPECT_DOUBLE_EQ(out, c.taken ? c.value : 7.0) << dv::toUtf8(c.text);
  }
}

TEST(Session, AnswersComeInOrderAndRunOut) {
  // Clears answers and transcript left behind by other tests.
  dv::resetSession();
  dv::pushAnswer(L"1,2");
  dv::pushAnswer(L"");
  EXPECT_EQ(L"1,2", dv::popAnswer().value());
  // An empty answer is still an answer, distinct from the queue running out.
  EXPECT_EQ(L"", dv::popAnswer().value());
  EXPECT_FALSE(dv::popAnswer().has_value());
  // After the reset the transcript holds exactly what was written.
  dv::transcriptWrite(L"\nhello");
  EXPECT_EQ(L"\nhello", dv::transcript());
}
