// qev_wcselect through the host: contours equal to the picked one within a
// tolerance of some decimals.

#include <gtest/gtest.h>

#include <string>

#include "host/tests/testkit/modulehost.h"

namespace {

// Fixture over the loaded module; SetUp defines the Lisp helper sq, which makes a closed square
// lightweight polyline with corner (x, 0) and side s and returns it.
class EqualContours : public dvtest::ModuleHostTest {
 protected:
  EqualContours() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    // The Lisp helper is only defined when the module host came up without a fatal failure.
    if (HasFatalFailure()) return;
    eval(L"(defun sq (x s) (entmake (list '(0 . \"LWPOLYLINE\") '(100 . \"AcDbEntity\") '(100 . \"AcDbPolyline\")"
         L" '(90 . 4) '(70 . 1) (list 10 x 0.0) (list 10 (+ x s) 0.0) (list 10 (+ x s) s) (list 10 x s))) (entlast))");
  }
  // Runs call, then maps each set member to the symbol a, b, c or d it equals (other otherwise),
  // in set order; the printed list comes back upper-cased.
  static std::wstring members(const wchar_t* call) {
    return eval(std::wstring(L"(setq r ") + call +
                L" i 0 out nil) (repeat (sslength r) (setq e (ssname r i) i (1+ i) out (cons (cond ((equal e a) 'a)"
                L" ((equal e b) 'b) ((equal e c) 'c) ((equal e d) 'd) (T 'other)) out))) (reverse out)");
  }
};

TEST_F(EqualContours, PolylinesEqualToThreeDecimals) {
  // Areas 4, 4.0008, 4.002 and another layer.
  eval(L"(setq a (sq 0.0 2.0) b (sq 10.0 2.0002) c (sq 20.0 2.0005) d (sq 30.0 2.0))");
  eval(L"(entmake '((0 . \"LAYER\") (2 . \"OTHER\") (70 . 0) (62 . 7)))");
  // d has a's area but now lies on layer OTHER, so it never appears below.
  eval(L"(entmod (subst '(8 . \"OTHER\") (assoc 8 (entget d)) (entget d)))");
  // At three decimals, b's 4.0008 lies within 0.001 of 4, while c's 4.002 does not.
  EXPECT_EQ(members(L"(qev_wcselect a 3)"), L"(A B)");
  EXPECT_EQ(members(L"(qev_wcselect a 0)"), L"(A B C)");  // within 1.0
  EXPECT_EQ(members(L"(qev_wcselect c 3)"), L"(C)");
  // In nearest-neighbour order from the pick.
  EXPECT_EQ(members(L"(qev_wcselect c 0)"), L"(C B A)");

  // The library tolerance is back afterwards: a clearance of 0.5 is no
  // clearance of 0.4.
  eval(L"(qev_wcselect a 0)");
  eval(L"(setq ss (ssadd a (ssadd (sq 2.5 2.0))))");
  EXPECT_EQ(eval(L"(qev_chkside ss 0.4)"), L"nil");
}

TEST_F(EqualContours, CirclesAndOtherPicks) {
  eval(L"(entmake '((0 . \"CIRCLE\") (10 0.0 0.0 0.0) (40 . 2.0))) (setq a (entlast))");
  eval(L"(entmake '((0 . \"CIRCLE\") (10 9.0 0.0 0.0) (40 . 2.0))) (setq b (entlast))");
  eval(L"(entmake '((0 . \"CIRCLE\") (10 5.0 0.0 0.0) (40 . 2.5))) (setq c (entlast))");
  EXPECT_EQ(members(L"(qev_wcselect a 3)"), L"(A B)");
  eval(L"(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0))) (setq d (entlast))");
  // A line pick gives an empty set, not nil.
  EXPECT_EQ(eval(L"(sslength (qev_wcselect d 3))"), L"0");
  // A real where an integer is expected returns nil and raises a message box.
  EXPECT_EQ(eval(L"(qev_wcselect a 3.0)"), L"nil");
  EXPECT_EQ(dv::messageBoxes().back().text, L"第2个参数类型不对!");
}

}  // namespace
