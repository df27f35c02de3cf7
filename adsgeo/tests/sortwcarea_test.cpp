// The cutting order through the host: contours grouped by area and chained
// by nearest neighbour inside each group, as records and as sets.

#include <gtest/gtest.h>

#include <string>

#include "host/tests/testkit/modulehost.h"

namespace {

class CuttingOrder : public dvtest::ModuleHostTest {
 protected:
  CuttingOrder() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    if (HasFatalFailure()) return;
    eval(L"(setq ss (ssadd) recs nil)");
    eval(L"(defun sq (x y s) (entmake (list '(0 . \"LWPOLYLINE\") '(100 . \"AcDbEntity\") '(100 . \"AcDbPolyline\")"
         L" '(90 . 4) '(70 . 1) (list 10 x y) (list 10 (+ x s) y) (list 10 (+ x s) (+ y s)) (list 10 x (+ y s))))"
         L" (ssadd (entlast) ss)"
         L" (setq recs (append recs (list (list (list x y 0.0) (cdr (assoc 5 (entget (entlast))))))))"
         L" (entlast))");
  }
  // The names (symbols) of the entities of a result in order.
  static std::wstring namesOfSet(const std::wstring& set) {
    return eval(L"(setq i 0 out nil) (repeat (sslength " + set +
                L") (setq e (ssname " + set +
                L" i) i (1+ i) out (cons (cond ((equal e h1) 'h1) ((equal e h2) 'h2) ((equal e h3) 'h3)"
                L" ((equal e big) 'big) (T 'other)) out))) (reverse out)");
  }
  static std::wstring namesOfRecords(const std::wstring& records) {
    return eval(L"(mapcar '(lambda (r) (setq e (handent (cadr r))) (cond ((equal e h1) 'h1) ((equal e h2) 'h2)"
                L" ((equal e h3) 'h3) ((equal e big) 'big) (T 'other))) " + records + L")");
  }
};

TEST_F(CuttingOrder, EqualAreasChainedFromTheStartThenTheNextRun) {
  // Three holes of area 1 and a large contour; the start near h3.
  eval(L"(setq h1 (sq 0.0 0.0 1.0)) (setq big (sq 20.0 0.0 5.0)) (setq h2 (sq 10.0 0.0 1.0)) (setq h3 (sq 30.0 0.0 1.0))");
  EXPECT_EQ(namesOfRecords(L"(qev_sortwcarea recs \"S\" '(31.0 0.0 0.0))"), L"(H3 H2 H1 BIG)");
  // The set form answers a set in the same cutting order.
  EXPECT_EQ(namesOfSet(L"(qev_sortwcarea_ss ss \"S\" '(31.0 0.0 0.0))"), L"(H3 H2 H1 BIG)");
  // Descending: the large contour first, the holes chained from its point.
  // From the large contour's point (20, 0) h2 and h3 are both 10 away: h2,
  // earlier after the sort, is taken first, and h1 is nearest to it.
  EXPECT_EQ(namesOfRecords(L"(qev_sortwcarea recs \"D\" '(0.0 0.0 0.0))"), L"(BIG H2 H1 H3)");
  // The records come back as they were given.
  EXPECT_EQ(eval(L"(car (qev_sortwcarea (list (car recs)) \"S\" '(0.0 0.0 0.0)))"), eval(L"(car recs)"));
}

TEST_F(CuttingOrder, ARunEndsWhereAreasDifferByMoreThanTheTolerance) {
  // 1.0 and 1.0 + 1e-7 are one run; 1.0 + 1e-4 starts the next.
  eval(L"(setq h1 (sq 0.0 0.0 1.0)) (setq h2 (sq 10.0 0.0 (sqrt (+ 1.0 1e-7)))) (setq h3 (sq 5.0 0.0 (sqrt (+ 1.0 1e-4))))");
  EXPECT_EQ(namesOfRecords(L"(qev_sortwcarea recs \"S\" '(11.0 0.0 0.0))"), L"(H2 H1 H3)");
}

TEST_F(CuttingOrder, BadRecordsAreDroppedAndEmptyInputsGiveNothing) {
  eval(L"(setq h1 (sq 0.0 0.0 1.0)) (setq h2 (sq 10.0 0.0 1.0))");
  EXPECT_EQ(namesOfRecords(L"(qev_sortwcarea (append recs '(((1.0 2.0 0.0) \"FFFF\") (\"x\" 1) 7)) \"S\" '(11.0 0.0 0.0))"),
            L"(H2 H1)");
  EXPECT_EQ(eval(L"(qev_sortwcarea nil \"S\" '(0.0 0.0 0.0))"), L"nil");
  EXPECT_EQ(eval(L"(qev_sortwcarea \"x\" \"S\" '(0.0 0.0 0.0))"), L"nil");
  // The set form gives the set's LWPOLYLINEs only.
  eval(L"(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0))) (ssadd (entlast) ss)");
  EXPECT_EQ(namesOfSet(L"(qev_sortwcarea_ss ss \"S\" '(0.0 0.0 0.0))"), L"(H1 H2)");
  EXPECT_EQ(eval(L"(sslength (qev_sortwcarea_ss (ssadd (entlast)) \"S\" '(0.0 0.0 0.0)))"), L"0");
  EXPECT_EQ(eval(L"(qev_sortwcarea_ss \"x\" \"S\" '(0.0 0.0 0.0))"), L"nil");
  EXPECT_EQ(dv::messageBoxes().back().text, L"第1个参数类型不对!");
}

}  // namespace
