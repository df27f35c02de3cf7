// The LISP source qev_dorvane_atol writes: a setq of names and values that
// reads back as data, whatever the input text holds.

#include <gtest/gtest.h>

#include <string>

#include "base/strutil.h"
#include "commands/propcmds.h"

namespace {

std::wstring sourceOf(const wchar_t* text) { return SetqSourceOf(CString(text)).str(); }

TEST(SetqSource, NamesAndValuesOfPlainLines) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  };
  const Case cases[] = {
      {L"A 1\nB 2\n", L"(setq \nA 1\nB 2\n)\n"},
      {L"A 1\nB 2", L"(setq \nA 1\nB 2)\n"},  // no last line feed: ")" on B's line
      {L"", L"(setq \n)\n"},
      {L"W -2.5e3\n", L"(setq \nW -2.5e3\n)\n"},
      {L"N\n", L"(setq \nN \"\"\n)\n"},                              // no value: an empty string
      {L"P  12 mm\n", L"(setq \nP \"12 mm\"\n)\n"},                  // not wholly a number
      {L"S a\\b \"q\"\n", L"(setq \nS \"a\\\\b \\\"q\\\"\"\n)\n"},  // escapes
      {L"X\t7\n", L"(setq \nX 7\n)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(sourceOf(c.in), c.out) << dv::toUtf8(c.in);
}

TEST(SetqSource, LinesWithoutAPlainNameBecomeComments) {
  const wchar_t* hostile[] = {
      L"C (entdel (entlast))", L"(command \"ERASE\" \"ALL\" \"\")", L"'x 1", L"T 1",  L"nil 2", L"Nil 2",
      L"a;b 1",                L"`q 1",                             L"\"s\" 1", L"12 3", L". 1",  L"|x| 1",
      L" A 1",
  };
  for (const wchar_t* line : hostile) {
    const std::wstring text = line;
    const std::wstring out = sourceOf((text + L"\n").c_str());
    const bool named = text.rfind(L"C ", 0) == 0;  // C is a name; its value is kept as text
    if (named) {
      EXPECT_EQ(out, L"(setq \nC \"(entdel (entlast))\"\n)\n");
    } else {
      EXPECT_EQ(out, L"(setq \n;" + text + L"\n)\n") << dv::toUtf8(text);
    }
  }
  // A comment on a last line without a line feed keeps the parenthesis off
  // its line.
  EXPECT_EQ(sourceOf(L"A 1\n(x)"), L"(setq \nA 1\n;(x)\n)\n");
}

}  // namespace
