// The clean-up functions through the loaded module: qev_iddup,
// qev_linepline_del and qev_ijoin on drawings made by LISP.

#include <gtest/gtest.h>

#include <string>

#include "host/tests/testkit/modulehost.h"

namespace {

class CleanupTest : public dvtest::ModuleHostTest {
 protected:
  CleanupTest() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    // Clears the transcript so that it holds only what this test's calls print.
    dv::transcriptClear();
  }
  static std::wstring line(const wchar_t* a, const wchar_t* b, const wchar_t* extra = L"") {
    // extra is pasted straight after the group 11 text, so it must start with a space, as in L" (8
    // . \"CUT\")". The result is the printed value of entmake.
    return eval(std::wstring(L"(entmake '((0 . \"LINE\") (10 ") + a + L") (11 " + b + L")" + extra + L"))");
  }
  // The number of model-space entities of a kind.
  static std::wstring count(const wchar_t* kind) {
    // ssget returns nil when nothing matches, so the if yields 0 instead of passing nil to
    // sslength.
    return eval(std::wstring(L"(if (setq s (ssget \"X\" '((0 . \"") + kind + L"\")))) (sslength s) 0)");
  }
};

TEST_F(CleanupTest, IddupReportsEachKindInOrderAndErasesTheDuplicates) {
  for (int i = 0; i < 7; ++i) line(i < 3 ? L"0 0 0" : L"0 1 0", i < 3 ? L"5 0 0" : L"4 1 0");
  // 7 lines: 3 equal, 4 equal: 5 erased.
  eval(L"(entmake '((0 . \"CIRCLE\") (10 0 0 0) (40 . 1.0)))");
  eval(L"(entmake '((0 . \"CIRCLE\") (10 0 0 0) (40 . 1.0)))");
  eval(L"(entmake '((0 . \"POINT\") (10 3 3 0)))");
  eval(L"(setq all (ssget \"X\"))");
  // Counting the open selection sets before the call and comparing after shows that the call
  // releases every set it makes.
  const std::size_t sets = dv::selectionSetCount();
  EXPECT_EQ(eval(L"(qev_iddup all \"N\" \"Y\" \"Y\" \"Y\" \"Y\" \"Y\")"), L"nil");
  EXPECT_EQ(dv::selectionSetCount(), sets);  // the survivors' set is freed
  // There is one row per kind in the order shown, with each name right-aligned to 10 characters
  // and each count to 4.
  EXPECT_EQ(transcript(), L"      LINE  =    7 Erase  =    5\n    CIRCLE  =    2 Erase  =    1\n"
                          L"     POINT  =    1 Erase  =    0\n");
  EXPECT_EQ(count(L"LINE"), L"2");
  EXPECT_EQ(count(L"CIRCLE"), L"1");
}

TEST_F(CleanupTest, IddupFlagsAreExactYAndArgumentsAreCheckedSilently) {
  line(L"0 0 0", L"5 0 0");
  line(L"0 0 0", L"5 0 0");
  const std::wstring before = drawingText();
  // "y" and "yes" are not exactly "Y", so nothing is erased or printed.
  EXPECT_EQ(eval(L"(qev_iddup (ssget \"X\") \"y\" \"N\" \"N\" \"N\" \"N\" \"yes\")"), L"nil");
  // The calls here pass five flags, seven arguments and no set at all; each returns nil with no
  // output, no change to the drawing and no message box.
  for (const wchar_t* call : {L"(qev_iddup (ssget \"X\") \"Y\" \"Y\" \"Y\" \"Y\" \"Y\")",
                              L"(qev_iddup (ssget \"X\") \"Y\" \"Y\" \"Y\" \"Y\" \"Y\" 1)", L"(qev_iddup \"Y\")"})
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
  EXPECT_EQ(transcript(), L"");
  EXPECT_EQ(drawingText(), before);
  EXPECT_TRUE(dv::messageBoxes().empty());
}

TEST_F(CleanupTest, IddupExplodesPolylinesIntoPiecesOnThePolylinesLayerAndColour) {
  // Two squares sharing the edge x = 10: the shared edge remains once.
  std::wstring made;
  // The layer CUT and the linetype DASHED must exist before polylines can refer to them. The text
  // in made is shown only if the assertion below fails.
  eval(L"(entmake '((0 . \"LAYER\") (100 . \"AcDbSymbolTableRecord\") (100 . \"AcDbLayerTableRecord\")"
       L" (2 . \"CUT\") (70 . 0) (62 . 7) (6 . \"CONTINUOUS\")))");
  made = eval(L"(entmake '((0 . \"LTYPE\") (100 . \"AcDbSymbolTableRecord\") (100 . \"AcDbLinetypeTableRecord\")"
              L" (2 . \"DASHED\") (70 . 0) (3 . \"\") (72 . 65) (73 . 0) (40 . 0.0)))");
  for (const wchar_t* x : {L"0", L"10"}) {
    const std::wstring x0 = x;
    // The squares span x 0..10 and 10..20, so they share the edge x = 10.
    const std::wstring x1 = x0 == L"0" ? L"10" : L"20";
    made += eval(L"(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (8 . \"CUT\") (62 . 3) (6 . \"DASHED\") (48 . 2.0)"
         L" (100 . \"AcDbPolyline\") (90 . 4) (70 . 1) (10 " + x0 + L" 0) (10 " + x1 + L" 0) (10 " + x1 +
         L" 10) (10 " + x0 + L" 10)))");
  }
  ASSERT_EQ(count(L"LWPOLYLINE"), L"2") << dv::toUtf8(made);
  EXPECT_EQ(eval(L"(qev_iddup (ssget \"X\") \"Y\" \"N\" \"N\" \"N\" \"N\" \"N\")"), L"nil");
  EXPECT_EQ(count(L"LWPOLYLINE"), L"0");
  // 8 pieces; the shared edge and the collinear top and bottom edges merge.
  EXPECT_EQ(transcript(), L"      LINE  =    8 Erase  =    3\n") << dv::toUtf8(transcript());
  EXPECT_EQ(count(L"LINE"), L"5");
  // The pieces keep the polylines' layer, colour 3, linetype and linetype scale (group 48).
  EXPECT_EQ(eval(L"(if (ssget \"X\" '((0 . \"LINE\") (8 . \"CUT\") (62 . 3) (6 . \"DASHED\"))) 1 0)"), L"1");
  EXPECT_EQ(eval(L"(sslength (ssget \"X\" '((0 . \"LINE\") (8 . \"CUT\") (62 . 3))))"), L"5");
  EXPECT_EQ(eval(L"(cdr (assoc 48 (entget (ssname (ssget \"X\" '((0 . \"LINE\"))) 0))))"), L"2.0");
}

TEST_F(CleanupTest, LineplineDelErasesCurvesWhoseEndsMeetAndLeavesTheRest) {
  line(L"1 1 0", L"1 1 0");                             // zero length: erased
  line(L"0 0 0", L"3 0 0");                             // 3 long: kept at distance 0
  eval(L"(entmake '((0 . \"CIRCLE\") (10 0 0 0) (40 . 1.0)))");
  eval(L"(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (100 . \"AcDbPolyline\") (90 . 3) (70 . 0)"
       L" (10 0 0) (10 4 4) (10 0 0)))");                // last vertex repeats the first: erased
  eval(L"(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (100 . \"AcDbPolyline\") (90 . 2) (70 . 1)"
       L" (10 0 0) (10 4 4)))");                         // closed, ends apart: kept
  // An old-style polyline closing on itself (erased) and a mesh (a surface: kept).
  eval(L"(entmake '((0 . \"POLYLINE\") (66 . 1) (70 . 0) (10 0 0 0)))");
  for (const wchar_t* at : {L"5 5 0", L"8 5 0", L"5 5 0"})
    eval(std::wstring(L"(entmake '((0 . \"VERTEX\") (10 ") + at + L")))");
  eval(L"(entmake '((0 . \"SEQEND\")))");
  eval(L"(entmake '((0 . \"POLYLINE\") (66 . 1) (70 . 16) (71 . 2) (72 . 2) (10 0 0 0)))");
  for (const wchar_t* at : {L"0 0 0", L"1 0 0", L"0 1 0", L"0 0 0"})
    eval(std::wstring(L"(entmake '((0 . \"VERTEX\") (70 . 64) (10 ") + at + L")))");
  eval(L"(entmake '((0 . \"SEQEND\")))");
  // At distance 0.0 the zero-length line, the open polyline ending on its start and the old
  // polyline closing on itself are erased. The 3-long line, the circle, the closed two-vertex
  // polyline and the mesh remain.
  EXPECT_EQ(eval(L"(qev_linepline_del (ssget \"X\") 0.0)"), L"nil");
  EXPECT_EQ(count(L"LINE"), L"1");
  EXPECT_EQ(count(L"CIRCLE"), L"1");
  EXPECT_EQ(count(L"LWPOLYLINE"), L"1");
  EXPECT_EQ(count(L"POLYLINE"), L"1");
  // Flag 16 on the remaining POLYLINE shows that it is the mesh.
  EXPECT_EQ(eval(L"(cdr (assoc 70 (entget (ssname (ssget \"X\" '((0 . \"POLYLINE\"))) 0))))"), L"16");
  EXPECT_EQ(eval(L"(qev_linepline_del (ssget \"X\") 3)"), L"nil");  // an integer distance
  // A box count of exactly 1 shows that the earlier 0.0 call raised no message.
  ASSERT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_EQ(dv::messageBoxes().back().text, L"第2个参数类型不对!");
  EXPECT_EQ(eval(L"(qev_linepline_del (ssget \"X\"))"), L"nil");
  EXPECT_EQ(dv::messageBoxes().back().text, L"只传入了1个参数,参数个数不够");
  // With a real distance of 3.0, the line whose ends are 3 apart now counts as having its ends
  // meet.
  EXPECT_EQ(eval(L"(qev_linepline_del (ssget \"X\") 3.0)"), L"nil");  // the 3-long line goes now
  EXPECT_EQ(count(L"LINE"), L"0");
}

TEST_F(CleanupTest, IjoinRebuildsPolylinesAndLooseLinesIntoNewPolylinesOnTheirLayer) {
  eval(L"(entmake '((0 . \"LAYER\") (100 . \"AcDbSymbolTableRecord\") (100 . \"AcDbLayerTableRecord\")"
       L" (2 . \"CUT\") (70 . 0) (62 . 7) (6 . \"CONTINUOUS\")))");
  eval(L"(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (8 . \"CUT\") (62 . 3) (100 . \"AcDbPolyline\")"
       L" (90 . 4) (70 . 1) (10 0 0) (10 10 0) (42 . 0.5) (10 10 10) (10 0 10)))");
  // A triangle of loose lines on CUT, drawn in mixed directions, and a lone line.
  line(L"20 0 0", L"30 0 0", L" (8 . \"CUT\")");
  line(L"20 10 0", L"30 0 0", L" (8 . \"CUT\")");
  line(L"20 10 0", L"20 0 0", L" (8 . \"CUT\")");
  line(L"50 50 0", L"60 60 0");
  const std::wstring before = drawingText();
  // An integer tolerance changes nothing in the drawing.
  EXPECT_EQ(eval(L"(qev_ijoin (ssget \"X\") 1)"), L"nil");  // an integer tolerance
  EXPECT_EQ(drawingText(), before);

  // The returned set holds the new polylines: the rebuilt square and the triangle of the three CUT
  // lines. The lone line is not on CUT and stays a LINE.
  EXPECT_EQ(eval(L"(progn (setq r (qev_ijoin (ssget \"X\") 0.001)) (sslength r))"), L"2");
  EXPECT_EQ(eval(L"(cdr (assoc 0 (entget (ssname r 0))))"), L"\"LWPOLYLINE\"");
  EXPECT_EQ(eval(L"(cdr (assoc 0 (entget (ssname r 1))))"), L"\"LWPOLYLINE\"");
  EXPECT_EQ(count(L"LWPOLYLINE"), L"2");
  EXPECT_EQ(count(L"LINE"), L"1");  // the lone line
  EXPECT_EQ(count(L"ARC"), L"0");
  EXPECT_EQ(eval(L"(sslength (ssget \"X\" '((0 . \"LWPOLYLINE\") (8 . \"CUT\") (70 . 1))))"), L"2");
  // Only the rebuilt square carried colour 3; the triangle's lines had none.
  EXPECT_EQ(eval(L"(sslength (ssget \"X\" '((0 . \"LWPOLYLINE\") (62 . 3))))"), L"1");
  EXPECT_EQ(transcript(), L"");
}

TEST_F(CleanupTest, IjoinFitsACornerOnAnArcAtTheCrossingNextToTheVertex) {
  // A line, an arc about the origin from 0 to 60 degrees and a line that
  // leaves the arc's end and crosses its circle again at about 97 degrees;
  // then a lens of two arcs, the second drawn first.
  eval(L"(defun keep (codes l / out) (foreach g l (if (member (car g) codes) (setq out (cons g out)))) (reverse out))");
  line(L"20 0 0", L"10 0 0");
  // The arc has radius 10 and runs from 0 to pi/3, so its ends are (10,0) and (5, 8.660254). These
  // ends meet the line that ends at (10,0) and the line that starts at (5, 8.660254).
  eval(L"(entmake (list '(0 . \"ARC\") '(10 0.0 0.0 0.0) '(40 . 10.0) '(50 . 0.0) (cons 51 (/ 3.141592653589793 3))))");
  line(L"5 8.660254037844386 0", L"15 6.660254037844386 0");
  eval(L"(setq s (ssget \"X\"))");
  EXPECT_EQ(eval(L"(sslength (qev_ijoin s 0.001))"), L"1");
  // The 60 degree arc becomes the bulge tan(60/4 degrees) = 0.267949 between (10,0) and (5,
  // 8.66025).
  EXPECT_EQ(eval(L"(keep '(10 42) (entget (entlast)))"),
            L"((10 20.0 0.0) (42 . 0.0) (10 10.0 0.0) (42 . 0.267949) (10 5.0 8.66025) (42 . 0.0)"
            L" (10 15.0 6.66025) (42 . 0.0))");
  eval(L"(entdel (entlast))");

  // This arc is centred at (10,0) and runs from 120 to 240 degrees, from (5, 8.66) to (5, -8.66).
  // The next arc, centred at the origin and running from -60 to 60 degrees, closes the lens.
  eval(L"(entmake (list '(0 . \"ARC\") '(10 10.0 0.0 0.0) '(40 . 10.0) (cons 50 (* 2 (/ 3.141592653589793 3)))"
       L" (cons 51 (* 4 (/ 3.141592653589793 3)))))");
  eval(L"(entmake (list '(0 . \"ARC\") '(10 0.0 0.0 0.0) '(40 . 10.0) (cons 50 (/ 3.141592653589793 -3))"
       L" (cons 51 (/ 3.141592653589793 3))))");
  eval(L"(setq s (ssget \"X\"))");
  EXPECT_EQ(eval(L"(sslength (qev_ijoin s 0.001))"), L"1");
  // Each 120 degree arc gives the bulge tan(120/4 degrees) = 0.57735, and flag 70 = 1 marks the
  // result as closed.
  EXPECT_EQ(eval(L"(keep '(70 10 42) (entget (entlast)))"),
            L"((70 . 1) (10 5.0 -8.66025) (42 . 0.57735) (10 5.0 8.66025) (42 . 0.57735))");
  // Neither join printed anything.
  EXPECT_EQ(transcript(), L"");
}

}  // namespace
