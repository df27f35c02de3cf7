// qev_chkside through the host: where the curves of a set come too close.

#include <gtest/gtest.h>

#include <string>

#include "host/tests/testkit/modulehost.h"

namespace {

class CheckSide : public dvtest::ModuleHostTest {
 protected:
  CheckSide() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    if (HasFatalFailure()) return;
    // The set ss is rebound to an empty selection set before each test, and add appends to it, so
    // a test's set holds only what it makes. The return skips that step when the base SetUp
    // already failed fatally.
    eval(L"(setq ss (ssadd))");
  }
  // Makes the entity of the list and adds it to ss.
  static void add(const std::wstring& list) {
    // The ASSERT only leaves this helper, not the test, but the failure still marks the test
    // failed.
    ASSERT_NE(eval(L"(entmake '(" + list + L"))"), L"nil") << dv::toUtf8(list);
    eval(L"(ssadd (entlast) ss)");
  }
  static std::wstring square(double x0) {
    const auto num = [](double v) { return std::to_wstring(v); };
    // A closed 2 x 2 polyline with its lower-left corner at (x0, 0); std::to_wstring writes each
    // coordinate with six decimals.
    return L"(0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (100 . \"AcDbPolyline\") (90 . 4) (70 . 1) (10 " + num(x0) +
           L" 0.0) (10 " + num(x0 + 2) + L" 0.0) (10 " + num(x0 + 2) + L" 2.0) (10 " + num(x0) + L" 2.0)";
  }
};

TEST_F(CheckSide, PolylinesCloserThanTheDistanceGiveTheirMidpoint) {
  add(square(0.0));
  add(square(2.5));  // 0.5 apart along x = 2 .. 2.5
  EXPECT_EQ(eval(L"(qev_chkside ss 0.4)"), L"nil");
  // The squares span x 0..2 and 2.5..4.5, so the gap is 0.5 and its midpoint has x = (2 + 2.5) / 2
  // = 2.25.
  EXPECT_EQ(eval(L"(mapcar 'car (qev_chkside ss 1.0))"), L"(2.25)");
  EXPECT_EQ(eval(L"(length (qev_chkside ss 0.5))"), L"1");  // equal counts
}

TEST_F(CheckSide, LinesCirclesAndArcsAgainstPolylines) {
  add(square(0.0));
  add(L"(0 . \"LINE\") (10 3.0 0.0 0.0) (11 3.0 2.0 0.0)");                       // 1.0 right of it
  add(L"(0 . \"ARC\") (10 1.0 -3.0 0.0) (40 . 2.5) (50 . 0.5) (51 . 2.6)");         // 0.5 below it
  add(L"(0 . \"CIRCLE\") (10 1.0 6.0 0.0) (40 . 1.0)");                             // 3.0 above it
  add(L"(0 . \"CIRCLE\") (10 1.0 8.5 0.0) (40 . 1.0)");                             // 0.5 above the circle
  // The arc's top point (1, -0.5) lies within its 0.5 to 2.6 radian sweep: 0.5 below the square,
  // midpoint y = -0.25. The circles' facing points y = 7 and 7.5 give a midpoint of 7.25. The
  // line's gap of 1.0 exceeds 0.75.
  EXPECT_EQ(eval(L"(qev_chkside ss 0.75)"), L"((1.0 -0.25 0.0) (1.0 7.25 0.0))");
  EXPECT_EQ(eval(L"(length (qev_chkside ss 3.5))"), L"4");
}

TEST_F(CheckSide, LinesAloneAreNotCompared) {
  add(L"(0 . \"LINE\") (10 0.0 0.0 0.0) (11 3.0 0.0 0.0)");
  add(L"(0 . \"LINE\") (10 3.0 0.0 0.0) (11 3.0 2.0 0.0)");
  EXPECT_EQ(eval(L"(qev_chkside ss 1.0)"), L"nil");
  // A missing distance and an integer distance both return nil, and each leaves its own message
  // box.
  EXPECT_EQ(eval(L"(qev_chkside ss)"), L"nil");
  EXPECT_EQ(dv::messageBoxes().back().text, L"只传入了1个参数,参数个数不够");
  EXPECT_EQ(eval(L"(qev_chkside ss 1)"), L"nil");
  EXPECT_EQ(dv::messageBoxes().back().text, L"第2个参数类型不对!");
}

}  // namespace
