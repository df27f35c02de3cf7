// qev_textexp through the host: texts become their glyph outlines on the
// text's layer and colour; everything else stays.

#include <gtest/gtest.h>

#include <string>

#include "db/dbgeomtext.h"
#include "ge/gefont.h"
#include "host/tests/testkit/modulehost.h"

namespace {

class TextExplode : public dvtest::ModuleHostTest {
 protected:
  TextExplode() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    if (HasFatalFailure()) return;
    if (!dv::font::available()) GTEST_SKIP() << "no font file";
    eval(L"(entmake '((0 . \"LAYER\") (2 . \"A\") (70 . 0) (62 . 7)))");
    eval(L"(entmake '((0 . \"LAYER\") (2 . \"WORK\") (70 . 0) (62 . 7)))");
    eval(L"(setvar \"CLAYER\" \"WORK\") (setvar \"CMDECHO\" 1)");
    eval(L"(defun outlines (/ e out) (setq e (entnext))"
         L" (while e (if (= (cdr (assoc 0 (entget e))) \"LWPOLYLINE\") (setq out (cons (entget e) out)))"
         L" (setq e (entnext e))) (reverse out))");
  }
  // The layers, colours and closed flags of the outlines, each once.
  static std::wstring outlineProperties() {
    return eval(L"(setq seen nil) (foreach o (outlines) (setq p (list (cdr (assoc 8 o)) (cdr (assoc 62 o)) "
                L"(cdr (assoc 70 o)))) (if (not (member p seen)) (setq seen (cons p seen)))) seen");
  }
};

TEST_F(TextExplode, TextsBecomeTheirGlyphContours) {
  // A justified, rotated TEXT, a three-line MTEXT, a LINE and a text of
  // blanks in one set.
  eval(L"(entmake '((0 . \"TEXT\") (8 . \"A\") (62 . 1) (10 0.0 0.0 0.0) (11 10.0 10.0 0.0) (72 . 4) (40 . 5.0)"
       L" (50 . 0.5) (1 . \"OB8\")))");
  eval(L"(setq ss (ssadd (entlast)) txt (entlast))");
  eval(L"(entmake '((0 . \"MTEXT\") (100 . \"AcDbEntity\") (8 . \"A\") (62 . 1) (100 . \"AcDbMText\") (10 40.0 0.0 0.0)"
       L" (40 . 2.0) (71 . 5) (1 . \"AB\\\\PC\\\\PI\")))");
  eval(L"(ssadd (entlast) ss)");
  eval(L"(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0)))");
  eval(L"(setq ln (entlast) lnBefore (entget ln)) (ssadd ln ss)");
  eval(L"(entmake '((0 . \"TEXT\") (10 0.0 -20.0 0.0) (40 . 5.0) (1 . \"   \")))");
  eval(L"(setq blank (entlast) blankBefore (entget blank)) (ssadd blank ss)");

  EXPECT_EQ(eval(L"(qev_textexp ss)"), L"nil");
  EXPECT_EQ(eval(L"(length (outlines))"), L"15");  // OB8: 8; AB, C, I: 5 + 1 + 1
  EXPECT_EQ(outlineProperties(), L"((\"A\" 1 1))");
  EXPECT_EQ(eval(L"(entget txt)"), L"nil");
  EXPECT_EQ(eval(L"(equal (entget ln) lnBefore)"), L"T");
  EXPECT_EQ(eval(L"(equal (entget blank) blankBefore)"), L"T");  // no glyph: it stays
  EXPECT_EQ(eval(L"(list (getvar \"CLAYER\") (getvar \"CMDECHO\"))"), L"(\"WORK\" 1)");
}

TEST_F(TextExplode, OutlinesLieInTheTextsWindow) {
  eval(L"(entmake '((0 . \"TEXT\") (8 . \"A\") (10 100.0 50.0 0.0) (40 . 4.0) (1 . \"Ag\")))");
  eval(L"(qev_textexp (ssadd (entlast)))");
  // "Ag" at height 4 spans its advance on the baseline: x 100..100+w, y 50..54.
  const double w = dv::geo::textAdvance(L"Ag", 4.0);
  const std::wstring right = std::to_wstring(100.0 + w + 1e-4), wide = std::to_wstring(w * 0.8);
  EXPECT_EQ(eval(L"(setq lo '(1e9 1e9) hi '(-1e9 -1e9))"
                 L" (foreach o (outlines) (foreach g o (if (= (car g) 10) (setq"
                 L" lo (list (min (car lo) (cadr g)) (min (cadr lo) (caddr g)))"
                 L" hi (list (max (car hi) (cadr g)) (max (cadr hi) (caddr g)))))))"
                 L" (list (>= (car lo) 99.9999) (>= (cadr lo) 49.9999) (<= (car hi) " + right + L") (<= (cadr hi) 54.0001)"
                 L" (> (- (car hi) (car lo)) " + wide + L"))"),
            L"(T T T T T)");
  EXPECT_EQ(outlineProperties(), L"((\"A\" nil 1))");  // BYLAYER, as the text
}

TEST_F(TextExplode, AnythingButASetIsRefused) {
  eval(L"(entmake '((0 . \"TEXT\") (10 0.0 0.0 0.0) (40 . 5.0) (1 . \"X\")))");
  const std::wstring before = drawingText();
  EXPECT_EQ(eval(L"(qev_textexp (entlast))"), L"nil");
  EXPECT_EQ(eval(L"(qev_textexp)"), L"nil");
  EXPECT_EQ(drawingText(), before);
  EXPECT_TRUE(dv::messageBoxes().empty());
}

}  // namespace
