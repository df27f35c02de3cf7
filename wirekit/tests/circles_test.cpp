// qev_cirppr and qev_cirptr through LISP: the circles drawn on the named
// layer, and the refusals (a message box, nothing drawn).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/dbsymtb.h"
#include "db/tests/dbtest.h"
#include "wirekithost.h"

namespace {

struct Circle {
  double x, y, r;
};

class CirclesTest : public wktest::WirekitHostTest {
 protected:
  void SetUp() override {
    WirekitHostTest::SetUp();
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(L"CIR");
    cir = dvtest::addRecord(acdbCurDwg(), AcDb::kLayerTable, rec);
  }
  // The circles on layer CIR, in drawing order.
  std::vector<Circle> drawn() const {
    std::vector<Circle> out;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : ms->entityIds()) {
      AcDbCircle* c = nullptr;
      if (id.isErased() || acdbOpenObject(c, id, AcDb::kForRead) != Acad::eOk) continue;
      if (c->layerId() == cir) out.push_back({c->center().x, c->center().y, c->radius()});
      c->close();
    }
    ms->close();
    return out;
  }
  static void expectCircles(const std::vector<Circle>& got, const std::vector<Circle>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "circle " << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "circle " << i;
      EXPECT_NEAR(got[i].r, want[i].r, 1e-12) << "circle " << i;
    }
  }
  // Runs the call and answers the one circle it drew, or fails.
  Circle drawOne(const std::wstring& call) {
    const std::size_t before = drawn().size();
    EXPECT_EQ(eval(call), L"nil");
    const std::vector<Circle> after = drawn();
    EXPECT_EQ(after.size(), before + 1) << dv::toUtf8(call) << " " << dv::toUtf8(lastBox());
    return after.size() == before + 1 ? after.back() : Circle{0, 0, 0};
  }
  // Runs the call and expects the box and no change.
  void expectRefusal(const std::wstring& call, const std::wstring& box) {
    const std::wstring before = drawingText();
    const std::size_t boxes = dv::messageBoxes().size();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(dv::messageBoxes().size(), boxes + 1) << dv::toUtf8(call);
    EXPECT_EQ(lastBox(), box) << dv::toUtf8(call);
    EXPECT_EQ(drawingText(), before);
  }
  static std::wstring lastBox() { return dv::messageBoxes().empty() ? L"" : dv::messageBoxes().back().text; }

  AcDbObjectId cir;
};

TEST_F(CirclesTest, TwoCirclesThroughTwoPoints) {
  EXPECT_EQ(eval(L"(qev_cirppr '(0 0) '(6 0) 5 \"CIR\")"), L"nil");
  expectCircles(drawn(), {{3, 4, 5}, {3, -4, 5}});
  EXPECT_EQ(eval(L"(qev_cirppr '(0 10) '(6 10) \"5.9\" \"CIR\")"), L"nil");  // text read as 5
  expectCircles(drawn(), {{3, 4, 5}, {3, -4, 5}, {3, 14, 5}, {3, 6, 5}});

  expectRefusal(L"(qev_cirppr '(0 0) '(10 0) 5 \"CIR\")", L"Sorry!!! Radius Less ");
  expectRefusal(L"(qev_cirppr '(0 0) '(10 0) 2 \"CIR\")", L"Sorry!!! Radius Less ");
  expectRefusal(L"(qev_cirppr '(1 1) '(1 1 0) 5 \"CIR\")", L"Sorry!!! Same points");
}

TEST_F(CirclesTest, BadArgumentsDrawNothing) {
  const std::wstring before = drawingText();
  for (const wchar_t* call :
       {L"(qev_cirppr '(0 0) '(6 0) 5)", L"(qev_cirppr '(0 0) 6 5 \"CIR\")", L"(qev_cirppr '(0 0) '(6 0) nil \"CIR\")",
        L"(qev_cirptr '(0 0) '(6 0) 5 7)", L"(qev_cirptr)"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(countOf(transcript(), L"\n Parameters error!"), 1u) << dv::toUtf8(call);
  }
  EXPECT_EQ(drawingText(), before);
  EXPECT_TRUE(dv::messageBoxes().empty());
}

TEST_F(CirclesTest, ACircleTouchingAPickedCircleOrArc) {
  append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 10));
  struct Case {
    const char* what;
    const wchar_t* call;
    Circle want;
  };
  const double y65 = std::sqrt(49 - 6.5 * 6.5);
  const double x1283 = 385.0 / 30, y1283 = std::sqrt(169 - x1283 * x1283);
  const double y25 = std::sqrt(100 - 2.5 * 2.5);
  const Case cases[] = {
      {"on the circle, smaller: inside", L"(qev_cirptr '(10 0) '(0 10) 4 \"CIR\")", {6, 0, 4}},
      {"on the circle, larger: outside", L"(qev_cirptr '(10 0) '(0 10) 12 \"CIR\")", {22, 0, 12}},
      {"inside, touching nearer the pick", L"(qev_cirptr '(5 0) '(6 8) 3 \"CIR\")", {6.5, y65, 3}},
      {"inside, the other touch", L"(qev_cirptr '(5 0) '(6 -8) 3 \"CIR\")", {6.5, -y65, 3}},
      {"outside", L"(qev_cirptr '(15 0) '(8 6) 3 \"CIR\")", {x1283, y1283, 3}},
      {"outside, enclosing touches nearer", L"(qev_cirptr '(15 0) '(0 10) 20 \"CIR\")", {-2.5, -y25, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Circle got = drawOne(c.call);
    EXPECT_NEAR(got.x, c.want.x, 1e-9);
    EXPECT_NEAR(got.y, c.want.y, 1e-9);
    EXPECT_DOUBLE_EQ(got.r, c.want.r);
  }
  expectRefusal(L"(qev_cirptr '(10 0) '(0 10) 10 \"CIR\")", L"Sorry!!! Overlap");
  expectRefusal(L"(qev_cirptr '(5 0) '(0 10) 10 \"CIR\")", L"Sorry!!! Radius Less");
  expectRefusal(L"(qev_cirptr '(15 0) '(0 10) 2 \"CIR\")", L"Sorry!!! Radius Less");
  expectRefusal(L"(qev_cirptr '(15 0) '(0 10) 0 \"CIR\")", L"Sorry!!! Radius Less");

  // An arc is taken as its whole circle.
  append(new AcDbArc(AcGePoint3d(50, 0, 0), 10, 0, 3.141592653589793 / 2));
  const Circle onArc = drawOne(L"(qev_cirptr '(40 0) '(56 8) 4 \"CIR\")");  // (40, 0) is off the arc itself
  EXPECT_NEAR(onArc.x, 44, 1e-9);
  EXPECT_NEAR(onArc.y, 0, 1e-9);
}

TEST_F(CirclesTest, ACircleTouchingALineOrAPolylineSegment) {
  append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(20, 0, 0)));
  // A line along y = 30 and a half-circle arc about (20, 40) on one polyline.
  append(dvtest::newPolyline({{0, 30}, {20, 30, 1}, {20, 50}}, false));
  const double dx = std::sqrt(5.0);
  struct Case {
    const char* what;
    const wchar_t* call;
    Circle want;
  };
  const Case cases[] = {
      {"line: the centre nearer the pick", L"(qev_cirptr '(10 5) '(15 0) 3 \"CIR\")", {10 + dx, 3, 3}},
      {"line: the other side of the pick", L"(qev_cirptr '(10 5) '(5 0) 3 \"CIR\")", {10 - dx, 3, 3}},
      {"line: through-point below it", L"(qev_cirptr '(10 -5) '(15 0) 3 \"CIR\")", {10 + dx, -3, 3}},
      {"line: through-point on it", L"(qev_cirptr '(5 0) '(15 0) 2 \"CIR\")", {5, 2, 2}},
      {"polyline line segment", L"(qev_cirptr '(10 35) '(15 30) 3 \"CIR\")", {10 + dx, 33, 3}},
      {"polyline arc segment, point on it", L"(qev_cirptr '(30 40) '(30 40) 4 \"CIR\")", {26, 40, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Circle got = drawOne(c.call);
    EXPECT_NEAR(got.x, c.want.x, 1e-9);
    EXPECT_NEAR(got.y, c.want.y, 1e-9);
  }
  expectRefusal(L"(qev_cirptr '(10 5) '(15 0) 2 \"CIR\")", L"Sorry!!! Radius Less");

  // Nothing near the pick point, or a text there: nothing happens.
  append(new AcDbText(AcGePoint3d(100, 100, 0), L"X", AcDbObjectId(), 2.0));
  const std::wstring before = drawingText();
  EXPECT_EQ(eval(L"(qev_cirptr '(10 5) '(500 500) 3 \"CIR\")"), L"nil");
  EXPECT_EQ(eval(L"(qev_cirptr '(10 5) '(100 100) 3 \"CIR\")"), L"nil");
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
