// qev_2pr through LISP: the corner between two picked segments of one
// polyline, of two polylines joined, of a line or arc made a polyline by
// PEDIT, and of two lines through FILLET; the refusals leave the drawing
// as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/tests/dbtest.h"
#include "editor/sysvars.h"
#include "wirekithost.h"

namespace {

using dvtest::V;

const double kQuarter = std::tan(3.141592653589793 / 8);

class VertexFilletTest : public wktest::WirekitHostTest {
 protected:
  static AcDbObjectId draw(const std::vector<V>& verts, bool closed) {
    return append(dvtest::newPolyline(verts, closed));
  }
  static std::vector<V> verticesOf(AcDbObjectId id) { return dvtest::verticesOf(id); }
  static bool isClosed(AcDbObjectId id) {
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool closed = pl->isClosed();
    pl->close();
    return closed;
  }
  // The drawing's last live entity.
  static AcDbObjectId last() {
    ads_name en;
    AcDbObjectId id;
    if (acdbEntLast(en) == RTNORM) acdbGetObjectId(id, en);
    return id;
  }
  static void expectVertices(const std::vector<V>& got, const std::vector<V>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "vertex " << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "vertex " << i;
      EXPECT_NEAR(got[i].bulge, want[i].bulge, 1e-9) << "vertex " << i;
    }
  }
  // The same path read the other way: vertices reversed, each bulge moved to
  // the segment's new start and negated.
  static std::vector<V> reversedPath(const std::vector<V>& v) {
    std::vector<V> out;
    for (std::size_t i = v.size(); i-- > 0;) out.push_back({v[i].x, v[i].y, i > 0 ? -v[i - 1].bulge : 0.0});
    return out;
  }
  static void expectPath(const std::vector<V>& got, const std::vector<V>& want) {
    ASSERT_EQ(got.size(), want.size());
    const bool forward = std::fabs(got[0].x - want[0].x) < 1e-9 && std::fabs(got[0].y - want[0].y) < 1e-9;
    expectVertices(got, forward ? want : reversedPath(want));
  }
  static std::size_t boxes() { return dv::messageBoxes().size(); }
  static std::wstring lastBox() { return dv::messageBoxes().empty() ? L"" : dv::messageBoxes().back().text; }
  // Runs qev_2pr and checks that it answers nil.
  static void fillet(const wchar_t* args) { EXPECT_EQ(eval(std::wstring(L"(qev_2pr ") + args + L")"), L"nil"); }
};

TEST_F(VertexFilletTest, ACornerOfOnePolylineGetsTheArc) {
  const AcDbObjectId rect = draw({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true);
  fillet(L"'(8 0) '(10 2) 1");
  expectVertices(verticesOf(rect), {{0, 0}, {9, 0, kQuarter}, {10, 1}, {10, 5}, {0, 5}});
  EXPECT_EQ(boxes(), 0u);

  // A radius given as text is read as an integer: "3.7" works as 3.
  const AcDbObjectId big = draw({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, true);
  fillet(L"'(28 0) '(30 2) \"3.7\"");
  expectVertices(verticesOf(big), {{20, 0}, {27, 0, kQuarter}, {30, 3}, {30, 10}, {20, 10}});
}

TEST_F(VertexFilletTest, APickNearTheFarEndWrapsToTheCornerAcrossVertexZero) {
  // The closed rectangle, and the same outline open with its corner at
  // (0, 0) cut off: both get the corner at (0, 0), the open one closed.
  const AcDbObjectId rect = draw({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true);
  fillet(L"'(2 0) '(0 2) 1");
  expectVertices(verticesOf(rect), {{10, 0}, {10, 5}, {0, 5}, {0, 1, kQuarter}, {1, 0}});

  const AcDbObjectId open = draw({{21, 0}, {30, 0}, {30, 5}, {20, 5}, {20, 1}}, false);
  fillet(L"'(22 0) '(20 2) 1");
  expectVertices(verticesOf(open), {{30, 0}, {30, 5}, {20, 5}, {20, 1, kQuarter}, {21, 0}});
  EXPECT_TRUE(isClosed(open));
}

TEST_F(VertexFilletTest, SegmentsBetweenThePicksGoAndThePickedLinesMeet) {
  // A zigzag: the first and the last line meet at (15, 0) at 45 degrees.
  const AcDbObjectId zig = draw({{0, 0}, {10, 0}, {13, 3}, {16, 1}, {20, 5}}, false);
  fillet(L"'(8 0) '(18 3) 1");
  const double l = 1 / std::tan(3 * 3.141592653589793 / 8);  // tangent length at 135 degrees
  const double s = l / std::sqrt(2.0);
  expectVertices(verticesOf(zig), {{0, 0}, {15 - l, 0, std::tan(3.141592653589793 / 16)}, {15 + s, s}, {20, 5}});
  EXPECT_FALSE(isClosed(zig));

  // Radius 0: the lines only meet at their corner, and that is kept.
  const AcDbObjectId zag = draw({{0, 20}, {10, 20}, {13, 23}, {16, 21}, {20, 25}}, false);
  fillet(L"'(8 20) '(18 23) 0");
  expectVertices(verticesOf(zag), {{0, 20}, {15, 20}, {20, 25}});
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(VertexFilletTest, CornersThatCannotBeFilletedChangeNothing) {
  draw({{0, 0}, {5, 0}, {10, 0}, {10, 10}}, false);                 // collinear at (5, 0)
  draw({{20, 0}, {30, 0, 1}, {30, 10}, {20, 10}}, false);            // an arc continuing a line
  draw({{40, 0}, {50, 0}, {50, 5}, {40, 5}}, true);                   // sides of 5
  struct Case {
    const char* why;
    const wchar_t* args;
  };
  const Case cases[] = {
      {"collinear lines", L"'(4 0) '(7 0) 1"},
      {"a tangential arc", L"'(28 0) '(35 5) 1"},
      {"a radius longer than a side", L"'(48 0) '(50 2) 6"},
      {"both points on one segment", L"'(42 0) '(45 0) 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::wstring before = drawingText();
    const std::size_t n = boxes();
    fillet(c.args);
    EXPECT_EQ(boxes(), n + 1);
    EXPECT_EQ(lastBox(), L"Too Short !!!  Don't  FILLET");
    EXPECT_EQ(drawingText(), before);
  }
}

TEST_F(VertexFilletTest, ASmallRadiusThatMakesNoCornerLeavesTheDrawingAsItWas) {
  // The first pick wraps (the open polyline would be closed and rotated),
  // and then the picked sides are parallel: nothing is kept, no message.
  draw({{1, 0}, {10, 0}, {10, 5}, {1, 5}}, false);
  const std::wstring before = drawingText();
  fillet(L"'(2 0) '(5 5) 0");
  fillet(L"'(2 0) '(5 5) 0.00005");
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(VertexFilletTest, TwoPolylinesAreJoinedInWhicheverDirectionsWork) {
  // A horizontal and a vertical polyline that meet at (12, 0) once
  // extended, each drawn both ways.
  const std::vector<V> h = {{0, 0}, {10, 0}}, hr = {{10, 0}, {0, 0}};
  const std::vector<V> v = {{12, 2}, {12, 10}}, vr = {{12, 10}, {12, 2}};
  const std::vector<V> want = {{0, 0}, {11, 0, kQuarter}, {12, 1}, {12, 10}};
  for (const auto* first : {&h, &hr})
    for (const auto* second : {&v, &vr}) {
      SCOPED_TRACE(testing::Message() << "first " << (first == &h ? "forward" : "reversed") << ", second "
                                      << (second == &v ? "forward" : "reversed"));
      const AcDbObjectId a = draw(*first, false);
      const AcDbObjectId b = draw(*second, false);
      fillet(L"'(7 0) '(12 5) 1");
      EXPECT_TRUE(a.isErased());
      EXPECT_TRUE(b.isErased());
      const AcDbObjectId joined = last();
      expectPath(verticesOf(joined), want);
      EXPECT_FALSE(isClosed(joined));
      EXPECT_EQ(boxes(), 0u);
      eval(L"(command \"ERASE\" \"L\" \"\")");
    }
}

TEST_F(VertexFilletTest, ALineOrAnArcBecomesAPolylineFirst) {
  const std::vector<V> want = {{0, 0}, {11, 0, kQuarter}, {12, 1}, {12, 10}};
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  const AcDbObjectId pl = draw({{12, 2}, {12, 10}}, false);
  fillet(L"'(7 0) '(12 5) 1");
  EXPECT_TRUE(line.isErased());
  EXPECT_TRUE(pl.isErased());
  expectPath(verticesOf(last()), want);
  eval(L"(command \"ERASE\" \"L\" \"\")");

  // A quarter ARC about (0, 30) from (0, 20) up to (10, 30), where it
  // turns right into a polyline running on to (20, 30).
  const AcDbObjectId arc = append(new AcDbArc(AcGePoint3d(0, 30, 0), 10, -3.141592653589793 / 2, 0));
  const AcDbObjectId top = draw({{10, 30}, {20, 30}}, false);
  fillet(L"'(8 24) '(15 30) 1");  // (8, 24) lies on the arc
  EXPECT_TRUE(arc.isErased());
  EXPECT_TRUE(top.isErased());
  std::vector<V> got = verticesOf(last());
  ASSERT_EQ(got.size(), 4u);
  if (got[0].x > 1) got = reversedPath(got);
  EXPECT_NEAR(got[0].x, 0, 1e-9);
  EXPECT_NEAR(got[0].y, 20, 1e-9);
  EXPECT_GT(got[0].bulge, 0);  // the rest of the arc, counter-clockwise
  EXPECT_NEAR(std::hypot(got[1].x, got[1].y - 30), 10, 1e-6);  // the fillet starts on the arc
  EXPECT_NEAR(got[2].y, 30, 1e-9);                           // and ends on the line
  EXPECT_GT(got[2].x, 10);
  EXPECT_LT(got[1].bulge, 0);  // turning right
  EXPECT_NEAR(got[3].x, 20, 1e-9);
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(VertexFilletTest, TwoLinesGoToFilletWithTheRadiusAndFilletradComesBack) {
  dv::setSysVarInternal(L"FILLETRAD", dv::SysVarValue::realValue(0.5));
  const AcDbObjectId a = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  const AcDbObjectId b = append(new AcDbLine(AcGePoint3d(12, 2, 0), AcGePoint3d(12, 10, 0)));
  fillet(L"'(7 0) '(12 5) 1");
  AcDbLine* l = nullptr;
  ASSERT_EQ(acdbOpenObject(l, a, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(l->endPoint().isEqualTo(AcGePoint3d(11, 0, 0)));
  l->close();
  ASSERT_EQ(acdbOpenObject(l, b, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(l->startPoint().isEqualTo(AcGePoint3d(12, 1, 0)));
  l->close();
  AcDbArc* arc = nullptr;
  ASSERT_EQ(acdbOpenObject(arc, last(), AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(arc->center().isEqualTo(AcGePoint3d(11, 1, 0)));
  EXPECT_DOUBLE_EQ(arc->radius(), 1.0);
  arc->close();
  EXPECT_DOUBLE_EQ(dv::sysVarReal(L"FILLETRAD"), 0.5);
}

TEST_F(VertexFilletTest, WhatPeditDoesNotConvertEndsTheWorkUnchanged) {
  // A circle cannot become a polyline: the unrelated polyline drawn last
  // must not be taken for it (joined and erased).
  append(new AcDbCircle(AcGePoint3d(0, 5, 0), AcGeVector3d::kZAxis, 5));
  draw({{12, 2}, {12, 10}}, false);
  draw({{40, 40}, {50, 40}}, false);
  const std::wstring before = drawingText();
  fillet(L"'(5 5) '(12 5) 1");
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(VertexFilletTest, BadArgumentsAndEmptyPicksChangeNothing) {
  draw({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true);
  draw({{0, 0}, {0, 5}}, false);  // a second entity at (0, 2)
  const std::wstring before = drawingText();
  for (const wchar_t* args : {L"", L"'(8 0)", L"'(8 0) '(10 2)", L"'(8 0) \"x\" 1", L"'(8 0) '(10 2) nil"}) {
    fillet(args);
    EXPECT_EQ(countOf(transcript(), L"\n Parameters error!"), 1u) << dv::toUtf8(args);
    dv::transcriptClear();
  }
  fillet(L"'(50 50) '(10 2) 1");  // nothing at the first point
  fillet(L"'(8 0) '(0 2) 1");     // two entities at the second
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(boxes(), 0u);
}

}  // namespace
