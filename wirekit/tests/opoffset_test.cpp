// qev_op_offset through LISP: offset copies of closed contours, wire paths
// and open polylines, their xdata and the WC_ANG_OFFSET link, checked in the
// saved drawing.

#include <gtest/gtest.h>

#include "contourtest.h"

namespace {

using dvtest::V;

// Fixture for qev_op_offset calls: it finds the copy each call made and reads that copy back from
// the saved drawing.
class OpOffsetTest : public wktest::ContourTest {
 protected:
  // The saved polyline of a handle.
  wktest::Saved savedOf(const std::string& handle, const std::string& app = "") {
    // Matches by handle among the polylines saved with the app's xdata. If none matches, it
    // records a failure that does not stop the test and returns an empty Saved, so the checks that
    // follow also fail.
    for (const wktest::Saved& s : saved(app))
      if (s.handle == handle) return s;
    ADD_FAILURE() << "no saved entity " << handle;
    return {};
  }
  // The copy's handle: the call answers the last entity's name.
  std::string callForCopy(const std::wstring& call) {
    // equal gives T only when the call answered the newest entity's name. That entity is the copy,
    // and entlast then yields its handle.
    EXPECT_EQ(eval(L"(equal " + call + L" (entlast))"), L"T") << dv::toUtf8(call);
    ads_name last;
    AcDbObjectId id;
    acdbEntLast(last);
    acdbGetObjectId(id, last);
    return handleOf(id);
  }
};

TEST_F(OpOffsetTest, AClosedSquareGrowsOrShrinksWhateverItsDirection) {
  const std::vector<V> ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  draw(L"CCW", ccw, true);
  draw(L"CW", dvtest::reversed(ccw), true);
  eval(L"(entmake '((0 . \"LAYER\") (2 . \"OFS\") (70 . 0)))");
  struct Case {
    const wchar_t* call;
    double lo, hi;
  };
  // Sides of the square are 0 and 10. Offset 1 puts every coordinate at -1 or 11, and offset -1 at
  // 1 or 9, for both directions. The lower-case "ofs" lands on the layer OFS made above.
  for (const Case& c : {Case{L"(qev_op_offset ccw 1 nil \"ofs\" \"N\")", -1, 11},
                        Case{L"(qev_op_offset cw 1 nil \"ofs\" \"N\")", -1, 11},
                        Case{L"(qev_op_offset ccw -1 nil \"ofs\" \"N\")", 1, 9},
                        Case{L"(qev_op_offset cw -1.0 nil \"ofs\" \"N\")", 1, 9}}) {
    const wktest::Saved copy = savedOf(callForCopy(c.call));
    SCOPED_TRACE(dv::toUtf8(c.call));
    EXPECT_EQ(copy.layer, "OFS");
    EXPECT_TRUE(copy.closed);
    ASSERT_EQ(copy.verts.size(), 4u);
    for (const V& v : copy.verts) {
      EXPECT_TRUE(v.x == c.lo || v.x == c.hi) << v.x;
      EXPECT_TRUE(v.y == c.lo || v.y == c.hi) << v.y;
    }
  }
}

TEST_F(OpOffsetTest, AWirePathKeepsItsStartPointOrBecomesItsContourLinkedToTheSource) {
  // A lead-in from (-5,5) enters the square at (0,5), runs round it and ends at (0,5) again.
  const std::vector<V> path = {{-5, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}};
  const AcDbObjectId source = draw(L"WP", path);
  eval(L"(regapp \"TESTAPP\")");
  eval(L"(entmod (append (entget wp) '((-3 (\"TESTAPP\" (1000 . \"kept\"))))))");

  std::string copy = callForCopy(L"(qev_op_offset wp 1 nil \"0\" \"N\")");
  // With no flags given, the lead-in's start (-5,5) stays put, the entry moves out to (-1,5), and
  // TESTAPP's xdata comes along.
  wktest::Saved s = savedOf(copy, "TESTAPP");
  EXPECT_FALSE(s.closed);
  EXPECT_TRUE(sameVerts(s.verts, {{-5, 5}, {-1, 5}, {-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, 5}}));
  EXPECT_EQ(s.xdata, (std::vector<std::string>{"1000", "kept"}));

  // Start flag "N": the closed contour, named on the copy by WC_ANG_OFFSET;
  // xdata flag "N" copies nothing.
  copy = callForCopy(L"(qev_op_offset wp 1 nil \"0\" \"N\" \"n\" \"n\")");
  // The lead-in is dropped, leaving five vertices. The link holds the source's handle between 1002
  // braces.
  s = savedOf(copy, "WC_ANG_OFFSET");
  EXPECT_TRUE(s.closed);
  EXPECT_TRUE(sameVerts(s.verts, {{-1, 5}, {-1, -1}, {11, -1}, {11, 11}, {-1, 11}}));
  EXPECT_EQ(s.xdata, (std::vector<std::string>{"1002", "{", "1000", handleOf(source), "1002", "}"}));
  EXPECT_TRUE(savedOf(copy, "TESTAPP").xdata.empty());

  // Erased on "y": no link, the name still answered.
  copy = callForCopy(L"(qev_op_offset wp -1 nil \"0\" \"y\" \"Y\" \"N\")");
  EXPECT_TRUE(source.isErased());
  s = savedOf(copy, "WC_ANG_OFFSET");
  EXPECT_TRUE(s.xdata.empty());
  EXPECT_TRUE(sameVerts(s.verts, {{1, 5}, {1, 1}, {9, 1}, {9, 9}, {1, 9}}));
}

TEST_F(OpOffsetTest, AnOpenPolylineKeepsItsEndsAndMovesItsMiddle) {
  draw(L"U", {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  draw(L"TWO", {{0, 0}, {10, 0}});
  // The ends (0,0) and (10,0) stay fixed. Distance 2 moves the middle from y=10 to 8, and -2 moves
  // it to 12.
  std::string copy = callForCopy(L"(qev_op_offset u 2 nil \"0\" \"N\")");
  EXPECT_TRUE(sameVerts(savedOf(copy).verts, {{0, 0}, {0, 8}, {10, 8}, {10, 0}}));
  copy = callForCopy(L"(qev_op_offset u -2 nil \"0\" \"N\")");
  EXPECT_TRUE(sameVerts(savedOf(copy).verts, {{0, 0}, {0, 12}, {10, 12}, {10, 0}}));

  const std::wstring before = drawingText();
  // A polyline of one segment, or a distance of 0, answers nil and adds nothing to the drawing.
  EXPECT_EQ(eval(L"(qev_op_offset two 1 nil \"0\" \"N\")"), L"nil");
  EXPECT_EQ(eval(L"(qev_op_offset u 0 nil \"0\" \"N\")"), L"nil");
  EXPECT_EQ(drawingText(), before);
}

TEST_F(OpOffsetTest, EachBadArgumentHasItsMessage) {
  draw(L"SQ", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    const wchar_t* message;
  };
  // Each case breaks one argument in turn: a selection set, a string distance, too few arguments,
  // a numeric layer, or a missing fifth flag. The message's number gives the argument's position.
  for (const Case& c : {Case{L"(qev_op_offset (ssadd sq) 1 nil \"0\" \"N\")", L"\n Parameters1 error!"},
                        Case{L"(qev_op_offset sq \"1\" nil \"0\" \"N\")", L"\n Parameters2 error!"},
                        Case{L"(qev_op_offset sq 1)", L"\n Parameters3 error!"},
                        Case{L"(qev_op_offset sq 1 nil 0 \"N\")", L"\n Parameters4 error!"},
                        Case{L"(qev_op_offset sq 1 nil \"0\")", L"\n Parameters5 error!"}}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(c.call), L"nil") << dv::toUtf8(c.call);
    EXPECT_EQ(transcript(), c.message) << dv::toUtf8(c.call);
  }
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
