#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "mfc/cstring.h"

TEST(CString, SearchAndExtractionClampOutOfRangeArguments) {
  const CString s(L"abcabc");
  struct Case {
    int actual, expected;
  };
  const Case finds[] = {
      {s.Find(L'c'), 2},       {s.Find(L'c', 3), 5},     {s.Find(L'c', 6), -1},   {s.Find(L'c', -1), -1},
      {s.Find(L"bc", 2), 4},   {s.Find(L"", 6), 6},      {s.Find(L"", 7), -1},    {s.Find(L"x"), -1},
      {s.Find(nullptr), -1},   {s.ReverseFind(L'a'), 3}, {s.ReverseFind(L'z'), -1}, {s.FindOneOf(L"xc"), 2},
      {s.FindOneOf(L""), -1},
  };
  for (std::size_t i = 0; i < std::size(finds); ++i) EXPECT_EQ(finds[i].expected, finds[i].actual) << "case " << i;

  struct Piece {
    CString actual;
    const wchar_t* expected;
  };
  const Piece pieces[] = {
      {s.Mid(2), L"cabc"},     {s.Mid(2, 2), L"ca"},    {s.Mid(-3, 2), L"ab"},      {s.Mid(4, 99), L"bc"},
      {s.Mid(6), L""},         {s.Mid(9, 1), L""},      {s.Mid(1, -1), L""},        {s.Mid(1, 2147483647), L"bcabc"},
      {s.Left(2), L"ab"},      {s.Left(-1), L""},       {s.Left(99), L"abcabc"},    {s.Right(2), L"bc"},
      {s.Right(99), L"abcabc"}, {s.Right(-2), L""},     {s.SpanIncluding(L"ba"), L"ab"}, {s.SpanIncluding(L""), L""},
      {s.SpanExcluding(L"c"), L"ab"}, {s.SpanExcluding(L""), L"abcabc"},
  };
  for (std::size_t i = 0; i < std::size(pieces); ++i) EXPECT_EQ(CString(pieces[i].expected), pieces[i].actual) << i;

  // Indexing answers 0 outside the string and never writes there.
  CString t(L"xy");
  EXPECT_EQ(L'y', t[1]);
  EXPECT_EQ(L'\0', t.GetAt(2));
  EXPECT_EQ(L'\0', t.GetAt(3));
  EXPECT_EQ(L'\0', t.GetAt(-1));
  t.SetAt(5, L'z');
  t.SetAt(0, L'X');
  EXPECT_EQ(CString(L"Xy"), t);
}

TEST(CString, EditingCountsAndClamps) {
  CString s(L"a%b%%c");
  EXPECT_EQ(3, s.Replace(L"%", L"%%"));
  EXPECT_EQ(CString(L"a%%b%%%%c"), s);
  EXPECT_EQ(0, s.Replace(L"", L"x"));
  EXPECT_EQ(1, s.Replace(L"%%%%", nullptr));
  EXPECT_EQ(CString(L"a%%bc"), s);
  EXPECT_EQ(1, s.Replace(L"%%", L"-"));
  EXPECT_EQ(CString(L"a-bc"), s);
  EXPECT_EQ(0, s.Replace(L'b', L'b'));
  EXPECT_EQ(1, s.Replace(L'b', L'B'));
  EXPECT_EQ(1, s.Remove(L'-'));
  EXPECT_EQ(CString(L"aBc"), s);

  EXPECT_EQ(4, s.Insert(-5, L'<'));
  EXPECT_EQ(6, s.Insert(99, L">>"));
  EXPECT_EQ(CString(L"<aBc>>"), s);
  EXPECT_EQ(5, s.Delete(0));
  EXPECT_EQ(3, s.Delete(3, 99));
  EXPECT_EQ(3, s.Delete(7, 1));
  EXPECT_EQ(3, s.Delete(1, -2));
  EXPECT_EQ(CString(L"aBc"), s);
  EXPECT_EQ(CString(L"ABC"), CString(s).MakeUpper());
  EXPECT_EQ(CString(L"abc"), CString(s).MakeLower());
  EXPECT_EQ(CString(L"cBa"), CString(s).MakeReverse());

  // Text that points into the string itself.
  CString self(L"abc");
  self.Insert(1, self.GetString());
  EXPECT_EQ(CString(L"aabcbc"), self);
  self = self.GetString() + 2;
  EXPECT_EQ(CString(L"bcbc"), self);
}

TEST(CString, TrimWhiteSpaceCharacterOrSet) {
  struct Case {
    CString actual;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {CString(L" \t\r\n x y \n").Trim(), L"x y"},
      {CString(L"  x  ").TrimLeft(), L"x  "},
      {CString(L"  x  ").TrimRight(), L"  x"},
      {CString(L"  x\t ").Trim(L' '), L"x\t"},
      {CString(L"\\C:\\dir/\\ ").TrimRight(L" \\/"), L"\\C:\\dir"},
      {CString(L"--x--").TrimLeft(L'-'), L"x--"},
      {CString(L"xyx").Trim(L"xy"), L""},
      {CString(L" x ").Trim(L""), L" x "},
      {CString(L" x ").Trim(nullptr), L" x "},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(CString(cases[i].expected), cases[i].actual) << i;
}

TEST(CString, TokenizeWalksTokensAndAlwaysEnds) {
  const CString s(L"  a,,b ;c; ");
  std::vector<CString> tokens;
  int pos = 0;
  for (CString t = s.Tokenize(L" ,;", pos); pos != -1; t = s.Tokenize(L" ,;", pos)) tokens.push_back(t);
  EXPECT_EQ((std::vector<CString>{L"a", L"b", L"c"}), tokens);

  // An empty set answers the rest once; then the loop ends.
  pos = 1;
  EXPECT_EQ(CString(L" a,,b ;c; "), s.Tokenize(L"", pos));
  EXPECT_EQ(CString(), s.Tokenize(L"", pos));
  EXPECT_EQ(-1, pos);
  pos = -4;
  EXPECT_EQ(CString(), s.Tokenize(L",", pos));
  EXPECT_EQ(-1, pos);
  pos = 0;
  EXPECT_EQ(CString(), CString(L",,").Tokenize(L",", pos));
  EXPECT_EQ(-1, pos);
}

TEST(CString, CompareFormatAndOperators) {
  EXPECT_EQ(-1, CString(L"B").Compare(L"a"));
  EXPECT_EQ(1, CString(L"abc").Compare(L"ab"));
  EXPECT_EQ(0, CString().Compare(nullptr));
  EXPECT_EQ(0, CString(L"None").CompareNoCase(L"NONE"));
  // Case-blind comparison folds to lower case: '_' sorts before 'a'.
  EXPECT_EQ(-1, CString(L"_").CompareNoCase(L"A"));

  const CString name(L"wire");
  CString s;
  s.Format(L"%s=%d %S", name, 7, "n");
  EXPECT_EQ(CString(L"wire=7 n"), s);
  s.AppendFormat(L"|%-4s|%.2f", L"ab", 1.5);
  EXPECT_EQ(CString(L"wire=7 n|ab  |1.50"), s);
  s.Format(s);  // the format may be the string itself
  EXPECT_EQ(CString(L"wire=7 n|ab  |1.50"), s);

  EXPECT_TRUE(CString(L"ab") + L"c" == L"abc");
  EXPECT_TRUE(L"x" + name + L'!' == CString(L"xwire!"));
  std::map<CString, int> ordered{{L"b", 2}, {L"a", 1}, {L"B", 0}};
  EXPECT_EQ(CString(L"B"), ordered.begin()->first);
  CString grow;
  grow += name;
  grow += L'-';
  grow += L"x";
  EXPECT_EQ(CString(L"wire-x"), grow);
}

TEST(CString, BuffersAndNarrowConversion) {
  CString s(L"old");
  wchar_t* buf = s.GetBuffer(255);
  wcscpy(buf, L"new value");
  s.ReleaseBuffer();
  EXPECT_EQ(9, s.GetLength());
  EXPECT_EQ(CString(L"new value"), s);

  buf = s.GetBuffer(2);  // smaller than the string: the string stays
  EXPECT_EQ(9, s.GetLength());
  s.ReleaseBuffer(3);
  EXPECT_EQ(CString(L"new"), s);
  s.GetBuffer();
  s.ReleaseBuffer(50);  // past the buffer: clamped
  EXPECT_EQ(CString(L"new"), s);
  wchar_t* set = s.GetBufferSetLength(5);
  set[3] = L'!';
  set[4] = L'?';
  s.ReleaseBuffer(5);
  EXPECT_EQ(CString(L"new!?"), s);

  // CString <-> CStringA through the ANSI code page (Windows-1252).
  const CStringA narrow(L"caf\u00e9 \u20ac \u4e2d");
  EXPECT_STREQ("caf\xE9 \x80 ?", narrow.GetString());
  const CString wide(narrow.GetString());
  EXPECT_EQ(CString(L"caf\u00e9 \u20ac ?"), wide);
  EXPECT_EQ(CStringA("ABC"), CStringA("abc").MakeUpper());
}
