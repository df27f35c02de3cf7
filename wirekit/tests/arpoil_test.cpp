// qev_arpoil through LISP: start-hole notches added and removed on wire
// paths, paths turned back into plain contours, WIROIL kept true to the
// geometry, and bad calls.

#include "autohost.h"

namespace {

using wktest::V;

// A counter-clockwise path whose contour runs along +x through the cut-in
// point (0, 0), the start point straight below it.
const std::vector<V> kEdgePath = {{0, -3}, {0, 0}, {10, 0}, {10, 10}, {-10, 10}, {-10, 0}, {0, 0}};
const std::vector<V> kEdgeContour = {{0, 0}, {10, 0}, {10, 10}, {-10, 10}, {-10, 0}};
// A path round the circle of radius 5 about its start point, the origin.
const std::vector<V> kRoundPath = {{0, 0}, {5, 0, 1.0}, {-5, 0, 1.0}, {5, 0}};

const wchar_t* const kMismatch =
    L"XDATA ERROR! , the wpath hasn't oil hole but what has displayed in the xdate\n Compel Dorvane to dispose ??";

class ArpoilTest : public wktest::AutoHostTest {
 protected:
  static void arpoil(AcDbObjectId id, const std::wstring& rest) {
    bind(L"E1", id);
    EXPECT_EQ(eval(L"(qev_arpoil e1 " + rest + L")"), L"nil");
  }
  static std::wstring wiroil(const wchar_t* size) {
    return std::wstring(L"((\"WIROIL\" (1002 . \"{\") (1003 . \"1\") (1040 . ") + size +
           L") (1042 . 0.0) (1002 . \"}\")))";
  }
  // WIROIL claiming a hole of the size, written as a user's list would.
  static void claimHole(AcDbObjectId id, const wchar_t* size) {
    bind(L"E1", id);
    eval(L"(regapp \"WIROIL\")");
    eval(std::wstring(L"(entmod (append (entget e1) '((-3 (\"WIROIL\" (1002 . \"{\") (1003 . \"1\") (1040 . ") +
         size + L") (1042 . 0.0) (1002 . \"}\"))))))");
  }
  static void expectVertices(const std::vector<V>& got, const std::vector<V>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "vertex " << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "vertex " << i;
      EXPECT_NEAR(got[i].bulge, want[i].bulge, 1e-9) << "vertex " << i;
    }
  }
};

TEST_F(ArpoilTest, NotchOnAStraightEdgeAndBack) {
  struct Case {
    double width, depth, bulge;
  };
  const double phi = 2.0 * std::atan2(0.6, 0.25);
  const Case cases[] = {
      {1.2, 0.4, -std::tan(phi / 8.0)},
      // Width twice the depth: a half circle on the chord.
      {0.8, 0.4, -std::tan(M_PI / 8.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const AcDbObjectId path = draw(kEdgePath, false);
    arpoil(path, L"\"a\" " + std::to_wstring(c.width) + L" " + std::to_wstring(c.depth) + L" 1.0");
    const double h = c.width / 2.0;
    expectVertices(wptest::verticesOf(path), {{0, -3}, {0, c.depth, c.bulge}, {h, 0}, {10, 0}, {10, 10}, {-10, 10},
                                              {-10, 0}, {-h, 0, c.bulge}, {0, c.depth}});
    const wptest::Notch notch{{0, c.depth}, {0, 0}, c.width, c.depth, c.width};
    wptest::expectTracesContour(wptest::verticesOf(path), kEdgeContour, 1, &notch);
    EXPECT_EQ(xdata(path, L"WIROIL"), wiroil(L"0.4"));
    EXPECT_NE(xdata(path, L"WIRDIR"), L"nil");

    // "A" again: the geometry stays, the size follows the new depth.
    arpoil(path, L"\"A\" 1.2 0.5 1.0");
    EXPECT_EQ(wptest::verticesOf(path).size(), kEdgePath.size() + 2);
    EXPECT_EQ(xdata(path, L"WIROIL"), wiroil(L"0.5"));

    // "R" gives the path back.
    arpoil(path, L"\"R\" 1.2 0.4 1.0");
    expectVertices(wptest::verticesOf(path), kEdgePath);
    EXPECT_EQ(xdata(path, L"WIROIL"), L"nil");
  }
}

TEST_F(ArpoilTest, NotchInsideOneArcAndBack) {
  const AcDbObjectId path = draw(kRoundPath, false);
  arpoil(path, L"\"A\" 1.2 0.4 1.0");
  const std::vector<V> notched = wptest::verticesOf(path);
  ASSERT_EQ(notched.size(), kRoundPath.size() + 2);
  // The apex beyond the chord's middle, on the lead-in's side; the chord
  // ends on the circle.
  EXPECT_NEAR(notched[1].x, std::sqrt(25.0 - 0.36) + 0.4, 1e-9);
  EXPECT_NEAR(notched[1].y, 0.0, 1e-9);
  EXPECT_NEAR(std::hypot(notched[2].x, notched[2].y), 5.0, 1e-9);
  EXPECT_NEAR(std::hypot(notched[4].x, notched[4].y), 5.0, 1e-9);
  EXPECT_EQ(xdata(path, L"WIROIL"), wiroil(L"0.4"));
  arpoil(path, L"\"R\" 1.2 0.4 1.0");
  expectVertices(wptest::verticesOf(path), kRoundPath);
}

TEST_F(ArpoilTest, NoNotchNoWirOil) {
  struct Case {
    const char* name;
    std::vector<V> path;
    const wchar_t* args;
  };
  const Case cases[] = {
      // A line meeting an arc at the cut-in point.
      {"line meets arc", {{0, 3}, {0, 0}, {10, 0}, {10, 10}, {-10, 10}, {-10, 0, 0.2}, {0, 0}}, L"\"A\" 1.2 0.4 1"},
      {"no depth", kEdgePath, L"\"A\" 1.2 0 1"},
      {"no width", kEdgePath, L"\"A\" -1 0.4 1"},
      // Wider than the circle.
      {"wider than the arc", kRoundPath, L"\"A\" 12 0.4 1"},
      // The chord would pass the next vertex, 0.5 away.
      {"chord off the segment", {{0, -3}, {0, 0}, {0.5, 0}, {10, 0.5}, {-10, 10}, {-10, 0}, {0, 0}}, L"\"A\" 1.2 0.4 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId path = draw(c.path, false);
    arpoil(path, c.args);
    expectVertices(wptest::verticesOf(path), c.path);
    EXPECT_EQ(xdata(path, L"WIROIL"), L"nil");
  }

  // "R" without a notch changes no geometry and drops a WIROIL that claims
  // one.
  const AcDbObjectId claimed = draw(kEdgePath, false);
  claimHole(claimed, L"0.4");
  arpoil(claimed, L"\"R\" 1.2 0.4 1");
  expectVertices(wptest::verticesOf(claimed), kEdgePath);
  EXPECT_EQ(xdata(claimed, L"WIROIL"), L"nil");
}

TEST_F(ArpoilTest, PlainContoursFromPaths) {
  // A notched path: the rectangle back, and the start-point circle.
  const AcDbObjectId edge = draw(kEdgePath, false);
  arpoil(edge, L"\"A\" 1.2 0.4 1");
  arpoil(edge, L"\"P\" 1.2 0.4 1.5");
  EXPECT_TRUE(edge.isErased());
  std::vector<AcDbObjectId> plines = liveOf<AcDbPolyline>();
  ASSERT_EQ(plines.size(), 1u);
  const std::vector<V> contour = wptest::verticesOf(plines[0]);
  EXPECT_EQ(contour.size(), 4u);
  EXPECT_NEAR(std::fabs(wptest::signedArea(contour)), 200.0, 1e-9);
  EXPECT_EQ(xdata(plines[0], L"WIRDIR"), L"nil");
  std::vector<AcDbObjectId> circles = liveOf<AcDbCircle>();
  ASSERT_EQ(circles.size(), 1u);
  bind(L"C1", circles[0]);
  EXPECT_EQ(eval(L"(list (cdr (assoc 10 (entget c1))) (cdr (assoc 40 (entget c1))))"), L"((0.0 -3.0 0.0) 1.5)");
  eval(L"(command \"ERASE\" (ssget \"X\") \"\")");

  // A round path started at its centre: one circle, no start-point circle;
  // a radius of 0 draws none either.
  const AcDbObjectId round = draw(kRoundPath, false);
  arpoil(round, L"\"P\" 1.2 0.4 1.5");
  circles = liveOf<AcDbCircle>();
  ASSERT_EQ(circles.size(), 1u);
  bind(L"C1", circles[0]);
  EXPECT_EQ(eval(L"(cdr (assoc 40 (entget c1)))"), L"5.0");
  eval(L"(command \"ERASE\" (ssget \"X\") \"\")");
  arpoil(draw(kEdgePath, false), L"\"P\" 1.2 0.4 0");
  EXPECT_TRUE(liveOf<AcDbCircle>().empty());
  EXPECT_EQ(liveOf<AcDbPolyline>().size(), 1u);
  eval(L"(command \"ERASE\" (ssget \"X\") \"\")");

  // An open polyline that is no path loses its first and last vertex.
  const AcDbObjectId open = draw({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
  arpoil(open, L"\"P\" 1.2 0.4 1");
  plines = liveOf<AcDbPolyline>();
  ASSERT_EQ(plines.size(), 1u);
  expectVertices(wptest::verticesOf(plines[0]), {{10, 0}, {10, 10}});
}

TEST_F(ArpoilTest, PlainContoursFromNotchedArcPaths) {
  // Round: one circle, the start at its centre draws no start circle.
  const AcDbObjectId round = draw(kRoundPath, false);
  arpoil(round, L"\"A\" 1.2 0.4 1");
  arpoil(round, L"\"P\" 1.2 0.4 1");
  std::vector<AcDbObjectId> circles = liveOf<AcDbCircle>();
  ASSERT_EQ(circles.size(), 1u);
  bind(L"C1", circles[0]);
  EXPECT_EQ(eval(L"(list (< (distance '(0 0 0) (cdr (assoc 10 (entget c1)))) 1e-9) (cdr (assoc 40 (entget c1))))"),
            L"(T 5.0)");
  EXPECT_TRUE(liveOf<AcDbPolyline>().empty());
  eval(L"(command \"ERASE\" (ssget \"X\") \"\")");

  // A half disc cut in the middle of its arc: the arc closes the contour
  // again, and the start gets its circle.
  const double t = std::tan(M_PI / 8.0);
  const AcDbObjectId dee =
      draw({{27, 10}, {30, 10, t}, {20, 20}, {0, 20}, {0, 0}, {20, 0, t}, {30, 10}}, false);
  arpoil(dee, L"\"A\" 1.2 0.4 1");
  ASSERT_EQ(wptest::verticesOf(dee).size(), 9u);
  arpoil(dee, L"\"P\" 1.2 0.4 1");
  const std::vector<AcDbObjectId> plines = liveOf<AcDbPolyline>();
  ASSERT_EQ(plines.size(), 1u);
  expectVertices(wptest::verticesOf(plines[0]), {{20, 20}, {0, 20}, {0, 0}, {20, 0, 1.0}});
  circles = liveOf<AcDbCircle>();
  ASSERT_EQ(circles.size(), 1u);
  bind(L"C1", circles[0]);
  EXPECT_EQ(eval(L"(cdr (assoc 10 (entget c1)))"), L"(27.0 10.0 0.0)");
}

TEST_F(ArpoilTest, PlainContourWhenWirOilClaimsAHoleTheGeometryLacks) {
  for (const wchar_t* answer : {L"no", L"yes"}) {
    SCOPED_TRACE(dv::toUtf8(answer));
    eval(L"(command \"ERASE\" (ssget \"X\") \"\")");
    const AcDbObjectId path = draw(kEdgePath, false);
    claimHole(path, L"0.4");
    dv::clearMessageBoxes();
    dv::pushAnswer(answer);
    arpoil(path, L"\"P\" 1.2 0.4 1");
    ASSERT_EQ(dv::messageBoxes().size(), 1u);
    EXPECT_EQ(dv::messageBoxes()[0].text, kMismatch);
    EXPECT_EQ(path.isErased(), answer[0] == L'y');
    EXPECT_EQ(liveOf<AcDbPolyline>().size(), 1u);
  }
  // "yes": the plain rectangle.
  EXPECT_EQ(wptest::verticesOf(liveOf<AcDbPolyline>()[0]).size(), 4u);
}

TEST_F(ArpoilTest, FailedAppendKeepsThePath) {
  const AcDbObjectId path = draw(kEdgePath, false);
  bind(L"E1", path);
  eval(L"(qev_arpoil e1 \"X\" 1.2 0.4 1)");  // WIRDIR first, as any option gives it
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  eval(L"(qev_arpoil e1 \"P\" 1.2 0.4 1)");
  ms->close();
  EXPECT_FALSE(path.isErased());
  expectVertices(wptest::verticesOf(path), kEdgePath);
  EXPECT_EQ(liveOf<AcDbCircle>().size(), 0u);
}

TEST_F(ArpoilTest, OtherLettersMergeAndMarkBadCallsDoNothing) {
  // (5, 0) splits the first contour edge: merged away; the lead-in stays.
  const AcDbObjectId split = draw({{0, -3}, {0, 0}, {5, 0}, {10, 0}, {10, 10}, {-10, 10}, {-10, 0}, {0, 0}}, false);
  arpoil(split, L"\"Q\" 1.2 0.4 1");
  expectVertices(wptest::verticesOf(split), kEdgePath);
  EXPECT_NE(xdata(split, L"WIRDIR"), L"nil");

  const AcDbObjectId path = draw(kEdgePath, false);
  bind(L"E1", path);
  const std::wstring before = drawingText();
  for (const wchar_t* call : {L"(qev_arpoil e1 \"A\" 1.2 0.4)", L"(qev_arpoil e1 \"A\" \"1.2\" 0.4 1)",
                              L"(qev_arpoil \"e1\" \"A\" 1.2 0.4 1)", L"(qev_arpoil e1 1 1.2 0.4 1)"}) {
    SCOPED_TRACE(dv::toUtf8(call));
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(transcript(), L"");
  }
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
