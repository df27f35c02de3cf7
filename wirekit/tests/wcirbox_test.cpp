// qev_wcirbox through LISP: contours counted under the first diameter that
// fits them, "#pcs", the set of those that take none, and bad calls.

#include "autohost.h"

namespace {

using wktest::V;

class WcirboxTest : public wktest::AutoHostTest {
 protected:
  // Calls qev_wcirbox on SS with the diameter list; the result set in R.
  static void count(const std::wstring& diameters) { eval(L"(setq r (qev_wcirbox ss " + diameters + L"))"); }
};

TEST_F(WcirboxTest, FirstDiameterThatFitsCountsTheContour) {
  const AcDbObjectId d6 = circle(0, 0, 3), d5 = circle(20, 0, 2.5), d3 = circle(40, 0, 1.5);
  const AcDbObjectId rect = draw({{0, 20}, {10, 20}, {10, 25}, {0, 25}});
  // A wire path on a 10 x 5 rectangle whose lead-in runs far outside: its
  // extents are 25 high, its contour 5.
  const AcDbObjectId path = draw({{35, 0}, {35, 20}, {40, 20}, {40, 25}, {30, 25}, {30, 20}, {35, 20}}, false);
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 50, 0), AcGePoint3d(100, 50, 0)));
  makeSet(L"ss", {d6, d5, d3, rect, path, line});
  struct Case {
    const wchar_t* diameters;
    const wchar_t* pcs;
    std::vector<AcDbObjectId> left;
  };
  const Case cases[] = {
      // 6 under 5, 5 under 3, 3 under none; the rectangles under 3.
      {L"'(\"5\" \"3\")", L"(1 3)", {d3, line}},
      // 6 is no more than the circle of diameter 6 and fails the
      // rectangles on their height (the path on its contour's, not its
      // extents'); 4 fits them.
      {L"'(\"6\" \"4\")", L"(0 4)", {d3, line}},
      // The order of the list decides.
      {L"'(\"3\" \"5\")", L"(4 0)", {d3, line}},
      {L"'(\"2.9\")", L"(5)", {line}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.diameters));
    count(c.diameters);
    EXPECT_EQ(eval(L"#pcs"), c.pcs);
    EXPECT_EQ(setIds(L"r"), c.left);
  }
  EXPECT_EQ(eval(L"(sslength ss)"), L"6");  // the caller's set lives on
}

TEST_F(WcirboxTest, BadCallsKeepPcsAndAnswerAnEmptySet) {
  makeSet(L"ss", {circle(0, 0, 3)});
  count(L"'(\"5\")");
  ASSERT_EQ(eval(L"#pcs"), L"(1)");
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    bool message;
  };
  const Case cases[] = {
      {L"(qev_wcirbox \"ss\" '(\"1\"))", true},
      {L"(qev_wcirbox)", true},
      {L"(qev_wcirbox ss nil)", false},
      {L"(qev_wcirbox ss \"1\")", false},
      {L"(qev_wcirbox ss '(\"1\" 2))", false},
      {L"(qev_wcirbox (ssadd) '(\"1\"))", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.call));
    dv::transcriptClear();
    EXPECT_EQ(eval(std::wstring(L"(sslength ") + c.call + L")"), L"0");
    EXPECT_EQ(countOf(transcript(), L"\nParam(ads_name) error! "), c.message ? 1u : 0u);
    EXPECT_EQ(eval(L"#pcs"), L"(1)");
  }
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
