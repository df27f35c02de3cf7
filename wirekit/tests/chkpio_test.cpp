// qev_chkpio through LISP: "Y" inside or on the boundary, "N" outside, "Q"
// for bad arguments or no usable polyline.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/tests/dbtest.h"
#include "wirekithost.h"

namespace {

class ChkpioTest : public wktest::WirekitHostTest {
 protected:
  // Draws a polyline and binds its entity name to the LISP symbol sym.
  static void draw(const wchar_t* sym, const std::vector<dvtest::V>& verts, bool closed) {
    bind(sym, append(dvtest::newPolyline(verts, closed)));
  }
  static void bind(const wchar_t* sym, AcDbEntity* ent) { WirekitHostTest::bind(sym, append(ent)); }
  using WirekitHostTest::bind;
};

TEST_F(ChkpioTest, InsideOutsideAndOnTheBoundary) {
  // A square, the same square clockwise, a slot with outward arcs, a
  // contour with an inward (clockwise) arc, and a wire path round a square.
  draw(L"SQ", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  draw(L"CW", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
  draw(L"SLOT", {{0, 0}, {10, 0, 1}, {10, 10}, {0, 10, 1}}, true);
  draw(L"DIP", {{0, 0}, {20, 0}, {20, 10}, {15, 10, -1}, {5, 10}, {0, 10}}, true);
  draw(L"PATH", {{-5, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, false);
  struct Case {
    const wchar_t* call;
    const wchar_t* want;
  } cases[] = {
      {L"'(5 5) sq", L"Y"},          {L"'(5 5) cw", L"Y"},          {L"'(15 5) sq", L"N"},
      {L"'(15 5) cw", L"N"},         {L"'(0 5) sq", L"Y"},          {L"'(10 5) cw", L"Y"},
      {L"'(10 10) sq", L"Y"},        {L"'(0 0) cw", L"Y"},          {L"'(-3 10) sq", L"N"},
      {L"'(-3 0) cw", L"N"},         {L"'(5 10 0) sq", L"Y"},       {L"'(15 5) slot", L"Y"},
      {L"'(14 9) slot", L"N"},       {L"'(-4.9 5) slot", L"Y"},     {L"'(2 5) dip", L"Y"},
      {L"'(10 8) dip", L"N"},        {L"'(10 5) dip", L"Y"},        {L"'(5 5) path", L"Y"},
      {L"'(-2 5) path", L"N"},       {L"'(0 5) path", L"Y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eval(std::wstring(L"(qev_chkpio ") + c.call + L")"), std::wstring(L"\"") + c.want + L"\"")
        << dv::toUtf8(c.call);
  }
}

TEST_F(ChkpioTest, BadArgumentsAnswerQ) {
  draw(L"SQ", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  draw(L"SHORT", {{-5, 5}, {0, 5}, {10, 5}, {0, 5}}, false);  // a wire path of 4 vertices
  draw(L"OPEN", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}, false);
  bind(L"LN", new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 10, 0)));
  eval(L"(setq ss (ssadd sq))");
  for (const wchar_t* call : {L"", L"'(5 5)", L"sq '(5 5)", L"\"5,5\" sq", L"'(5 5) ss", L"'(5 5) \"sq\"",
                              L"'(5 5) short", L"'(5 5) open", L"'(5 5) ln"}) {
    EXPECT_EQ(eval(std::wstring(L"(qev_chkpio ") + call + L")"), L"\"Q\"") << dv::toUtf8(call);
  }
  EXPECT_EQ(dv::transcript().find(L"not available"), std::wstring::npos);
}

}  // namespace
