// The spelling of values in a drawing file: numbers that read back exactly,
// text escapes, and which bytes count as UTF-8.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "db/dxfgroups.h"

TEST(DxfGroups, RealsReadBackBitForBit) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {2.0, "2.0"},
      {-0.0, "0.0"},
      {1e21, "1e+21"},
      {-2.5e-300, "-2.5e-300"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {123456789.123456789, "123456789.12345679"},
  };
  for (const Case& c : cases) {
    std::string text;
    ASSERT_TRUE(dv::formatDxfReal(c.value, text));
    EXPECT_EQ(text, c.text);
    double back = 1.0;
    ASSERT_TRUE(dv::parseDxfReal(text, back)) << text;
    EXPECT_EQ(back, c.value) << text;
  }
  std::string text;
  EXPECT_FALSE(dv::formatDxfReal(std::nan(""), text));
  EXPECT_FALSE(dv::formatDxfReal(std::numeric_limits<double>::infinity(), text));
}

TEST(DxfGroups, NumbersAreWholeValuesInTheFilesOwnSpelling) {
  double d = 0.0;
  for (const char* good : {" 1.5 ", "+1.5", "-1.5e3", "7", "1E-2"}) EXPECT_TRUE(dv::parseDxfReal(good, d)) << good;
  for (const char* bad : {"", "1,5", "1.5x", "nan", "inf", "1e999", "0x10", "- 1"}) EXPECT_FALSE(dv::parseDxfReal(bad, d)) << bad;
  std::int64_t i = 0;
  EXPECT_TRUE(dv::parseDxfInt("  -42", i));
  EXPECT_EQ(i, -42);
  for (const char* bad : {"", "4.0", "1e3", "12a", "99999999999999999999"}) EXPECT_FALSE(dv::parseDxfInt(bad, i)) << bad;
}

TEST(DxfGroups, TextIsAsciiWithEscapesThatReadBack) {
  struct Case {
    std::wstring text;
    const char* file;
  };
  const Case cases[] = {
      {L"plain ~text~", "plain ~text~"},
      {L"Maß – 中", "Ma\\U+00DF \\U+2013 \\U+4E2D"},
      {L"😀", "\\U+D83D\\U+DE00"},                    // beyond 16 bits: a surrogate pair
      {L"a\nb\tc\x7f", "a\\U+000Ab\\U+0009c\\U+007F"},  // controls would break the lines
      {L"\\U+0041", "\\U+005CU+0041"},                 // a literal escape stays literal
      {L"\\P\\U+12", "\\P\\U+12"},                     // other backslashes are left alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dv::encodeDxfString(c.text), c.file);
    EXPECT_EQ(dv::decodeDxfText(c.file, true), c.text) << c.file;
  }
  // What other writers send: lower-case digits, a lone surrogate, a broken escape.
  EXPECT_EQ(dv::decodeDxfEscapes(L"\\U+4e2d \\u+00e9"), L"中 é");
  EXPECT_EQ(dv::decodeDxfEscapes(L"\\U+D83D!"), std::wstring(1, wchar_t(0xD83D)) + L"!");
  EXPECT_EQ(dv::decodeDxfEscapes(L"\\U+00G9 \\U+"), L"\\U+00G9 \\U+");
}

TEST(DxfGroups, BytesAreUtf8OnlyWhenWhollySo) {
  EXPECT_TRUE(dv::isValidUtf8("ascii \xE2\x82\xAC \xF0\x9F\x98\x80"));
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "caf\xE9", "\xF8\x88\x80\x80\x80"})
    EXPECT_FALSE(dv::isValidUtf8(bad)) << bad;
  // Windows-1252: the euro sign at 0x80; an undefined byte keeps its value.
  EXPECT_EQ(dv::decodeDxfText("\x80 caf\xE9 \x81", false), L"€ café \x81");
}
