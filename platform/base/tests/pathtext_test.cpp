// File names read as text: UTF-8 exactly, whatever the locale; any other
// name has no text and is shown with its stray bytes spelled out.

#include <gtest/gtest.h>

#include "base/pathtext.h"
#include "base/strutil.h"

TEST(PathText, OnlyUtf8NamesHaveAText) {
  struct Case {
    const char* bytes;
    const wchar_t* text;  // null: refused
    const wchar_t* shown;
  };
  const Case cases[] = {
      {"/work/plate 7.dxf", L"/work/plate 7.dxf", L"/work/plate 7.dxf"},
      {"/tmp/\xc3\xa9/a.dxf", L"/tmp/\u00e9/a.dxf", L"/tmp/\u00e9/a.dxf"},
      {"\xe6\xbc\xa2\xe5\xad\x97", L"\u6f22\u5b57", L"\u6f22\u5b57"},
      {"\xf0\x9f\x94\xa7", L"\U0001F527", L"\U0001F527"},
      {"b\xff/a.dxf", nullptr, L"b\\xFF/a.dxf"},              // a byte that begins nothing
      {"\xc3\xa9\xc3", nullptr, L"\u00e9\\xC3"},               // cut short at the end
      {"\xc3(x", nullptr, L"\\xC3(x"},                         // cut short by the next character
      {"\xc0\xaf", nullptr, L"\\xC0\\xAF"},                    // an overlong "/"
      {"\xed\xa0\x80", nullptr, L"\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", nullptr, L"\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::optional<std::wstring> text = dv::pathText(c.bytes);
    if (c.text) {
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(*text, c.text);
      EXPECT_EQ(dv::toUtf8(*text), c.bytes);
    } else {
      EXPECT_FALSE(text.has_value());
      EXPECT_EQ(dv::notUtf8Message(c.bytes), std::wstring(c.shown) + L": its name is not valid UTF-8");
    }
    EXPECT_EQ(dv::pathForMessage(c.bytes), c.shown);
  }
}
