// The list sorts as the LISP layer calls them: bills of material, points
// and numeric strings.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/session.h"
#include "wirekithost.h"

namespace {

class ListSortTest : public wktest::WirekitHostTest {};

TEST_F(ListSortTest, BomRowsAreOrderedAndEqualRowsCountedIgnoringCase) {
  const std::wstring before = drawingText();
  EXPECT_EQ(eval(L"(qev_sortbom '((1.0 2.0 \"A\") (1.0 2.0 \"a\") (0.5 9.0 \"Z\")))"),
            L"((0.5 9.0 \"Z\" 1) (1.0 2.0 \"A\" 2))");
  // Numbers first, then the second number, then the strings in turn.
  EXPECT_EQ(eval(L"(qev_sortbom '((2.0 1.0 \"B\" \"X\") (1.0 5.0 \"B\" \"Y\") (1.0 5.0 \"B\" \"X\") (1.0 4.0 \"C\" \"A\")))"),
            L"((1.0 4.0 \"C\" \"A\" 1) (1.0 5.0 \"B\" \"X\" 1) (1.0 5.0 \"B\" \"Y\" 1) (2.0 1.0 \"B\" \"X\" 1))");
  EXPECT_EQ(drawingText(), before);
}

TEST_F(ListSortTest, CountsOfEqualRowsPastSixteenBitsStayWhole) {
  // A row, then 32,767 to 65,536 rows equal but for the case of their
  // strings: the first of them stands for all.
  eval(L"(defun rows (n / l k) (setq k 0)"
       L" (repeat (1- n) (setq l (cons (list 1.0 2.0 (if (= (rem (setq k (1+ k)) 2) 0) \"a\" \"A\")) l)))"
       L" (cons '(0.5 1.0 \"B\") (cons '(1.0 2.0 \"a\") l)))");
  for (const wchar_t* n : {L"32767", L"32768", L"65536"}) {
    EXPECT_EQ(eval(std::wstring(L"(qev_sortbom (rows ") + n + L"))"),
              std::wstring(L"((0.5 1.0 \"B\" 1) (1.0 2.0 \"a\" ") + n + L"))")
        << dv::toUtf8(n);
  }
}

TEST_F(ListSortTest, BomRowsThatCannotBeComparedOrABadArgumentGiveNil) {
  EXPECT_EQ(eval(L"(qev_sortbom '((1.0 2.0 \"A\") (1.0 2.0 \"A\" \"B\")))"), L"nil");
  ASSERT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_EQ(dv::messageBoxes()[0].text, L"the list str's number isn't  EQ.");
  for (const wchar_t* call : {L"(qev_sortbom \"x\")", L"(qev_sortbom)", L"(qev_sortbom 1.0)"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
    EXPECT_EQ(transcript(), L"\nParam(ads_name) error!") << dv::toUtf8(call);
  }
  EXPECT_EQ(eval(L"(qev_sortbom nil)"), L"nil");
}

TEST_F(ListSortTest, PointsByDistanceFromTheFirstWithRepeatsDropped) {
  EXPECT_EQ(eval(L"(qev_sortpoint '(0 0) '(3 4) '(1 0) '(3 4))"), L"((0.0 0.0) (1.0 0.0) (3.0 4.0))");
  // Other arguments are passed over; the first point stays first.
  EXPECT_EQ(eval(L"(qev_sortpoint \"x\" '(5 5) 7 '(5 6) '(5 4) '(1 2 3))"), L"((5.0 5.0) (5.0 6.0) (5.0 4.0))");
  EXPECT_EQ(eval(L"(qev_sortpoint \"x\" 1)"), L"nil");
  EXPECT_EQ(eval(L"(qev_sortpoint)"), L"nil");
}

TEST_F(ListSortTest, StringsByTheirLeadingNumberWithOrWithoutEqualValues) {
  const struct {
    const wchar_t* call;
    const wchar_t* result;
  } cases[] = {
      {L"(qev_sortstr '(\"10\" \"2\" \"2.0\" \"abc\"))", L"(\"abc\" \"2\" \"10\")"},
      {L"(qev_sortstr '(\"10\" \"2\" \"2.0\" \"abc\") 1)", L"(\"abc\" \"2.0\" \"2\" \"10\")"},
      {L"(qev_sortstr '(\"10\" \"2\" \"2.0\" \"abc\") \"1\")", L"(\"abc\" \"2.0\" \"2\" \"10\")"},
      {L"(qev_sortstr '(\"10\" \"2\" \"2.0\" \"abc\") 0)", L"(\"abc\" \"2\" \"10\")"},
      {L"(qev_sortstr '(\"-1.5e1x\" \"3mm\" \" 7\"))", L"(\"-1.5e1x\" \"3mm\" \" 7\")"},
      {L"(qev_sortstr '())", L"nil"},
      {L"(qev_sortstr)", L"nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.call), c.result) << dv::toUtf8(c.call);
  EXPECT_EQ(transcript(), L"");
}

TEST_F(ListSortTest, TheUsersBreakCancelsEachSort) {
  // The sorts are quadratic in their lists: the break, landing on each poll
  // in turn, cancels the call instead of running on to the end; once it
  // comes too late, the call sorts as without it. A cancelled call returns
  // nothing.
  eval(L"(setq bom nil pts nil strs nil k 0)"
       L" (repeat 50 (setq k (1+ k) bom (cons (list (float (rem k 7)) 1.0 \"A\") bom)"
       L" pts (cons (list (float k) 0.0) pts) strs (cons (itoa (- 100 k)) strs)))");
  for (const wchar_t* call : {L"(qev_sortbom bom)", L"(qev_sortpoint pts)", L"(qev_sortstr strs 0)"}) {
    SCOPED_TRACE(dv::toUtf8(call));
    const std::wstring sorted = eval(call);
    eval(L"(setq got nil)");
    const std::wstring form = std::wstring(L"(setq got ") + call + L")";
    const std::uint64_t polls = breakAtEveryPollOf(form, [] { EXPECT_EQ(eval(L"got"), L"nil"); });
    EXPECT_GT(polls, 50u);  // a row or a pass each
    EXPECT_EQ(eval(L"got"), sorted);
  }
}

}  // namespace
