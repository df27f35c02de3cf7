#include <gtest/gtest.h>

#include <string>

#include "lisp/error.h"
#include "lisp/reader.h"

using namespace dv::lisp;

namespace {

// The forms of text, each as prin1 prints it, with its type name.
std::wstring readAll(std::wstring_view text) {
  Reader reader(text);
  std::wstring out;
  Value v;
  while (reader.next(v)) {
    if (!out.empty()) out += L" | ";
    out += toText(v, true);
    if (v && !isCons(v)) out += std::wstring(L":") + typeName(v);
  }
  return out;
}

std::wstring readError(std::wstring_view text) {
  try {
    readAll(text);
  } catch (const LispError& e) {
    return e.message();
  }
  return L"(no error)";
}

}  // namespace

TEST(Reader, Literals) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"42", L"42:INT"},
      {L"-7", L"-7:INT"},
      {L"+3", L"3:INT"},
      {L"2147483647", L"2147483647:INT"},
      {L"-2147483648", L"-2147483648:INT"},
      {L"2147483648", L"2.14748e+09:REAL"},  // out of the integer range
      {L"99999999999999999999", L"1.0e+20:REAL"},
      {L"1.5", L"1.5:REAL"},
      {L".5", L"0.5:REAL"},
      {L"-.5", L"-0.5:REAL"},
      {L"1.", L"1.0:REAL"},
      {L"2e3", L"2000.0:REAL"},
      {L"1.5E-2", L"0.015:REAL"},
      {L"1e", L"1E:SYM"},
      {L"1+", L"1+:SYM"},
      {L"-", L"-:SYM"},
      {L"abc", L"ABC:SYM"},
      {L"#opoint", L"#OPOINT:SYM"},
      {L"circle#cen", L"CIRCLE#CEN:SYM"},
      {L"c:tes", L"C:TES:SYM"},
      {L"a.b", L"A.B:SYM"},
      {L"nil", L"nil"},
      {L"NIL", L"nil"},
      {L"()", L"nil"},
      {L"t", L"T:SYM"},
      {L"\"plain\"", L"\"plain\":STR"},
      {L"\"q\\\"b\\\\s\"", L"\"q\\\"b\\\\s\":STR"},
      {L"\"\\n\\t\\r\"", L"\"\\n\\t\\r\":STR"},
      {L"\"\\101\\102\"", L"\"AB\":STR"},
      {L"\"\\e\"", L"\"\\e\":STR"},
      {L"\"x\\qy\"", L"\"xqy\":STR"},
      {L"\"two\nlines\"", L"\"two\\nlines\":STR"},
      {L"\"\"", L"\"\":STR"},
      {L"'x", L"(QUOTE X)"},
      {L"' (1 2)", L"(QUOTE (1 2))"},
      {L"(1 . 2)", L"(1 . 2)"},
      {L"(1 2 . 3)", L"(1 2 . 3)"},
      {L"(a . (b c))", L"(A B C)"},
      {L"(a .b)", L"(A .B)"},
      {L"(1 (2 (3 \"x\")) ((4)))", L"(1 (2 (3 \"x\")) ((4)))"},
      {L"(a'b)", L"(A (QUOTE B))"},
      {L"(\"a\"b)", L"(\"a\" B)"},
      {L"1 2.5 x", L"1:INT | 2.5:REAL | X:SYM"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, readAll(c.text)) << c.text;
}

TEST(Reader, CommentsAndLines) {
  Reader reader(L"; a line comment (ignored\n1 ;| a block\ncomment |; 2\n\n  (x ; inside\n y)\n;| trailing |;");
  Value v;
  ASSERT_TRUE(reader.next(v));
  EXPECT_EQ(L"1", toText(v, true));
  EXPECT_EQ(2, reader.formLine());
  ASSERT_TRUE(reader.next(v));
  EXPECT_EQ(L"2", toText(v, true));
  EXPECT_EQ(3, reader.formLine());
  ASSERT_TRUE(reader.next(v));
  EXPECT_EQ(L"(X Y)", toText(v, true));
  EXPECT_EQ(5, reader.formLine());
  EXPECT_FALSE(reader.next(v));
  EXPECT_EQ(L"", readAll(L"  ; nothing but a comment"));
  EXPECT_EQ(L"(A B)", readAll(L"(a;|inline|;b)"));
}

TEST(Reader, MalformedInput) {
  struct Case {
    std::wstring text;
    const wchar_t* message;
  };
  const Case cases[] = {
      {L"\"never closed", L"malformed string on input"},
      {L"\"ends in escape\\", L"malformed string on input"},
      {L"(1 2", L"malformed list on input"},
      {L"((1)", L"malformed list on input"},
      {L"1 )", L"extra right paren on input"},
      {L"(. 1)", L"misplaced dot on input"},
      {L"(1 . )", L"misplaced dot on input"},
      {L"(1 . 2 3)", L"misplaced dot on input"},
      {L"(1 .", L"malformed list on input"},
      {L".", L"misplaced dot on input"},
      {L"'", L"malformed list on input"},
      {L";| never closed", L"malformed comment on input"},
      {std::wstring(100000, L'('), L"list nested too deeply on input"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message, readError(c.text)) << c.text.substr(0, 20);

  // The line of an error is where the reader stopped.
  Reader reader(L"1\n\n\"open\n");
  Value v;
  ASSERT_TRUE(reader.next(v));
  EXPECT_THROW(reader.next(v), LispError);
  EXPECT_EQ(3, reader.formLine());
}

TEST(Reader, ReadFirstTakesOneFormOrNil) {
  EXPECT_EQ(L"(A B)", toText(readFirst(L"(a b) c"), true));
  EXPECT_EQ(nullptr, readFirst(L"   "));
}
