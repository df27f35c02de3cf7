// qev_chkpio through LISP: "Y" inside or on the boundary, "N" outside, "Q"
// for bad arguments or no usable polyline.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "db/tests/dbtest.h"
#include "wirekithost.h"

namespace {

class ChkpioTest : public wktest::WirekitHostTest {
 protected:
  // Draws a polyline (at an elevation, in the plane of a normal) and binds
  // its entity name to the LISP symbol sym.
  static void draw(const wchar_t* sym, const std::vector<dvtest::V>& verts, bool closed, double elevation = 0.0,
                   const AcGeVector3d& normal = AcGeVector3d::kZAxis) {
    AcDbPolyline* pl = dvtest::newPolyline(verts, closed);
    pl->setNormal(normal);
    pl->setElevation(elevation);
    bind(sym, append(pl));
  }
  // (qev_chkpio <args>) for each case: "Y", "N" or "Q".
  struct Case {
    const wchar_t* args;
    const wchar_t* want;
  };
  static void expectAnswers(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      EXPECT_EQ(eval(std::wstring(L"(qev_chkpio ") + c.args + L")"), std::wstring(L"\"") + c.want + L"\"")
          << dv::toUtf8(c.args);
    }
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
  expectAnswers({
      {L"'(5 5) sq", L"Y"},          {L"'(5 5) cw", L"Y"},          {L"'(15 5) sq", L"N"},
      {L"'(15 5) cw", L"N"},         {L"'(0 5) sq", L"Y"},          {L"'(10 5) cw", L"Y"},
      {L"'(10 10) sq", L"Y"},        {L"'(0 0) cw", L"Y"},          {L"'(-3 10) sq", L"N"},
      {L"'(-3 0) cw", L"N"},         {L"'(5 10 0) sq", L"Y"},       {L"'(15 5) slot", L"Y"},
      {L"'(14 9) slot", L"N"},       {L"'(-4.9 5) slot", L"Y"},     {L"'(2 5) dip", L"Y"},
      {L"'(10 8) dip", L"N"},        {L"'(10 5) dip", L"Y"},        {L"'(5 5) path", L"Y"},
      {L"'(-2 5) path", L"N"},       {L"'(0 5) path", L"Y"},
  });
}

TEST_F(ChkpioTest, APointAnswersAsItsProjectionOntoThePolylinesPlane) {
  // A square and a wire path round it at elevation 5; a square at elevation
  // 0 picked above it; a square at elevation 3 in the plane whose normal is
  // +X (its x runs along world Y, its y along world Z).
  const std::vector<dvtest::V> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  draw(L"HIGH", square, true, 5.0);
  draw(L"PATH", {{-5, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, false, 5.0);
  draw(L"FLAT", square, true);
  draw(L"WALL", square, true, 3.0, AcGeVector3d::kXAxis);
  expectAnswers({
      // At the elevation, below it, above it, or given in 2D.
      {L"'(5 5 5) high", L"Y"},      {L"'(5 5 0) high", L"Y"},      {L"'(5 5 -40) high", L"Y"},
      {L"'(5 5) high", L"Y"},        {L"'(15 5 5) high", L"N"},     {L"'(15 5 0) high", L"N"},
      // On the boundary: an edge, a vertex.
      {L"'(10 5 5) high", L"Y"},     {L"'(10 5 0) high", L"Y"},     {L"'(0 0 5) high", L"Y"},
      {L"'(10 10 2) high", L"Y"},
      // A wire path is judged by its contour, in its plane.
      {L"'(5 5 5) path", L"Y"},      {L"'(5 5 0) path", L"Y"},      {L"'(0 5 5) path", L"Y"},
      {L"'(10 2 0) path", L"Y"},     {L"'(-2 5 5) path", L"N"},     {L"'(-2 5 0) path", L"N"},
      // A pick above a polyline at elevation 0.
      {L"'(5 5 3) flat", L"Y"},      {L"'(0 5 3) flat", L"Y"},      {L"'(15 5 3) flat", L"N"},
      // Along the normal +X: world (a, b, c) lies at (b, c) in the wall's plane.
      {L"'(3 5 5) wall", L"Y"},      {L"'(-20 5 5) wall", L"Y"},    {L"'(3 10 2) wall", L"Y"},
      {L"'(3 5 15) wall", L"N"},     {L"'(0 15 5) wall", L"N"},
  });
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
