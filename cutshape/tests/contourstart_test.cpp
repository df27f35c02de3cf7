// qev_drc: argument decoding, the pick, type t running start shape t + 1
// through the shared shapes under Cutshape's rules, and start shape 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commonrules.h"
#include "cutshapehost.h"

namespace {

using cstest::Vert;

// The rectangle 30 x 20 from the origin, counter-clockwise.
const std::vector<Vert> kRect = {{0, 0}, {30, 0}, {30, 20}, {0, 20}};
// The same with the 20-long side after the origin.
const std::vector<Vert> kTall = {{0, 0}, {20, 0}, {20, 30}, {0, 30}};

// Helpers for driving qev_drc through LISP and reading back the polyline it leaves as the newest
// entity in the drawing.
class ContourStartTest : public cstest::CutshapeHostTest {
 protected:
  // Compares vertex by vertex with an absolute tolerance of 1e-9; a size mismatch ends the
  // comparison early through ASSERT_EQ, which leaves only this helper.
  static void expectVerts(const std::vector<Vert>& got, const std::vector<Vert>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
      EXPECT_NEAR(got[i].bulge, want[i].bulge, 1e-9);
    }
  }
  // Returns a null id when acdbEntLast fails; vertsOf would then fail to open it and return no
  // vertices.
  static AcDbObjectId lastId() {
    ads_name e;
    AcDbObjectId id;
    if (acdbEntLast(e) == RTNORM) acdbGetObjectId(id, e);
    return id;
  }
  // Removes a result so the next lastId cannot pick it up as that call's output.
  static void erase(AcDbObjectId id) {
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
    ent->erase();
    ent->close();
  }
  // The polyline after qev_drc with the argument text (start point first).
  std::vector<Vert> drc(const std::vector<Vert>& verts, bool closed, const std::wstring& args) {
    // The input is drawn just before the call, so if qev_drc edits it in place or changes nothing,
    // lastId returns this same id.
    const AcDbObjectId id = polyline(verts, closed);
    EXPECT_EQ(eval(L"(qev_drc " + args + L")"), L"nil");
    // Every call in this file returns nil to LISP as a void result, whether or not the contour
    // changed.
    EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
    const AcDbObjectId last = lastId();
    const std::vector<Vert> out = vertsOf(last);
    erase(last);
    // A different last entity means the tool drew a new polyline, so the input must be gone and
    // opening it has to fail.
    if (last != id) {
      AcDbEntity* ent = nullptr;
      EXPECT_NE(acdbOpenObject(ent, id, AcDb::kForRead), Acad::eOk);  // replaced
    }
    return out;
  }
};

TEST_F(ContourStartTest, EachTypeRunsTheSharedShapeOneAboveIt) {
  // Sizes every shape takes at the corner (10, 0) of a square of 10 (shape
  // 8, a bulb, on the middle of its bottom edge).
  const std::vector<Vert> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (int type = 0; type <= 7; ++type) {
    SCOPED_TRACE(type);
    // Types 0 to 6 act at the corner (10, 0); type 7 is placed on the middle of the bottom edge.
    const double x = type == 7 ? 5 : 10;
    const std::wstring at = type == 7 ? L"'(5 0) " : L"'(10 0) ";
    const std::vector<Vert> got = drc(square, true, at + at + std::to_wstring(type) + L" 2.0 1.0 0.2");
    EXPECT_NE(got.size(), square.size());  // reshaped

    // Reruns the same request on a fresh twin through cutshape::ShapeContourStart, so qev_drc's
    // decoded arguments must give exactly the shared routine's result.
    const AcDbObjectId twin = polyline(square, true);
    stStartShape req;
    req.point.set(x, 0, 0);
    req.type = type;
    req.size1 = 2;
    req.size2 = 1;
    req.size3 = 0.2;
    req.point2.set(x, 0, 0);
    cutshape::ShapeContourStart(twin, &req);
    const AcDbObjectId last = lastId();
    expectVerts(vertsOf(last), got);
    erase(last);
  }
}

TEST_F(ContourStartTest, TypesAsTextsAndTypesOutOfRange) {
  // A numeric text such as "2" matches the number 2; "tab" matches the real 0.9. Types -1 and 8
  // are out of range, and (15, 0) is on no vertex, so all three leave kRect unchanged.
  const std::vector<Vert> shape3 = drc(kRect, true, L"'(0 0) nil 2 4.0 1.0 0.0");
  EXPECT_EQ(shape3.size(), kRect.size() + 2);  // a tab: two more vertices
  expectVerts(drc(kRect, true, L"'(0 0) nil \"2\" 4.0 1.0 0.0"), shape3);
  expectVerts(drc(kRect, true, L"'(0 0) nil \"tab\" 4 1 0"), drc(kRect, true, L"'(0 0) nil 0.9 4 1 0"));
  expectVerts(drc(kRect, true, L"'(0 0) nil -1 4.0 1.0 0.0"), kRect);
  expectVerts(drc(kRect, true, L"'(0 0) nil 8 4.0 1.0 0.0"), kRect);
  expectVerts(drc(kRect, true, L"'(15 0) nil 0 4.0 1.0 0.0"), kRect);  // on no vertex
}

TEST_F(ContourStartTest, ShapeOneBySide) {
  struct Case {
    const char* name;
    const std::vector<Vert>* verts;
    bool closed;
    const wchar_t* args;
    std::vector<Vert> want;
  };
  // Bulges follow 2h/c: height 1 over chord 4 gives 0.5, and height 2 gives a half circle of bulge
  // 1. In kTall the line before (30) is longer than the line after (20), so the bump goes onto the
  // line before.
  const Case cases[] = {
      {"start = side, the line after not shorter", &kRect, true, L"'(0 0) '(0 0) 0 4.0 1.0 0.0",
       {{0, 0, 0.5}, {4, 0}, {30, 0}, {30, 20}, {0, 20}}},
      {"start = side, the line before longer: appended after the last vertex", &kTall, true,
       L"'(0 0) '(0 0) 0 4.0 1.0 0.0", {{0, 0}, {20, 0}, {20, 30}, {0, 30}, {0, 4, 0.5}}},
      {"the side point near the line before", &kRect, true, L"'(0 0) '(0 9) 0 4 1 0",
       {{0, 0}, {30, 0}, {30, 20}, {0, 20}, {0, 4, 0.5}}},
      {"no side point: the origin decides", &kRect, true, L"'(0 20) nil 0 4 1 0",
       {{0, 0}, {30, 0}, {30, 20}, {0, 20, 0.5}, {0, 16}}},
      {"a half circle", &kRect, true, L"'(0 0) '(0 0) 0 4.0 2.0 0.0", {{0, 0, 1}, {4, 0}, {30, 0}, {30, 20}, {0, 20}}},
      {"a deep bump moves its end onto the other line", &kRect, true, L"'(0 0) '(0 0) 0 4.0 3.0 0.0",
       {{0, -5.0 / 3, 1}, {4, 0}, {30, 0}, {30, 20}, {0, 20}}},
      {"a line exactly size 1 long", &kRect, true, L"'(0 0) '(0 0) 0 30.0 1.0 0.0", kRect},
      {"the end vertex of an open polyline", &kRect, false, L"'(0 0) '(0 0) 0 4.0 1.0 0.0", kRect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectVerts(drc(*c.verts, c.closed, c.args), c.want);
  }
  // Both neighbours arcs: nothing changes.
  const std::vector<Vert> lens = {{0, 0, 0.5}, {10, 0, 0.5}};
  // Both segments at (0, 0) are arcs, so there is no straight line to carry the bump.
  expectVerts(drc(lens, true, L"'(0 0) '(0 0) 0 1.0 0.5 0.0"), lens);
  // A fillet of size 3 rounds the joint of the bump and the line.
  const std::vector<Vert> rounded = drc(kRect, true, L"'(0 0) '(0 0) 0 4.0 1.0 0.5");
  ASSERT_EQ(rounded.size(), 6u);
  EXPECT_NE(rounded[1].bulge, 0.0);
}

TEST_F(ContourStartTest, ACircleAtTheStartPointIsLeftAlone) {
  // The circle passes through the start point (0, 0); the drawing's text must stay identical.
  append(new AcDbCircle(AcGePoint3d(5, 0, 0), AcGeVector3d::kZAxis, 5));
  const std::wstring before = drawingText();
  EXPECT_EQ(eval(L"(qev_drc '(0 0) nil 7 1.0 1.0 0.0)"), L"nil");
  EXPECT_EQ(drawingText(), before);
}

TEST_F(ContourStartTest, BadArgumentsChangeNothing) {
  polyline(kRect, true);
  const std::wstring before = drawingText();
  const wchar_t* calls[] = {
      L"(qev_drc)", L"(qev_drc 1 '(0 0) 0 1 1 1)", L"(qev_drc '(0 0))", L"(qev_drc '(0 0) nil '(1 2) 1 1 1)",
      L"(qev_drc '(0 0) nil 0 \"1\" 1 1)", L"(qev_drc '(0 0) nil 0 1 1)",
  };
  for (const wchar_t* call : calls) {
    SCOPED_TRACE(call);
    // The transcript is never cleared here, so each call is checked by the growth of the message
    // count: exactly one more.
    const std::size_t seen = countOf(transcript(), L"\n Parameters error!");
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(countOf(transcript(), L"\n Parameters error!"), seen + 1);
    EXPECT_EQ(drawingText(), before);
  }
}

}  // namespace
