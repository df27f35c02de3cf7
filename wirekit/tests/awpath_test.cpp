// qev_awpath through LISP: paths for whole selections of polylines and
// circles, with and without drawn start points and start-hole circles, the
// results, and what bad arguments leave behind.

#include "autohost.h"

namespace {

using wktest::V;

const std::vector<V> kRect = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};

class AwpathTest : public wktest::AutoHostTest {
 protected:
  // qev_awpath on the set SS with the arguments after the first; the result
  // is kept in R.
  static std::wstring awpath(const std::wstring& rest) { return eval(L"(setq r (qev_awpath ss " + rest + L"))"); }
  // The usual arguments 2 to 17 with the set/ename answer, mode, erase
  // start and side given.
  static std::wstring args(const wchar_t* answer, const wchar_t* mode, const wchar_t* eraseStart = L"N",
                           const wchar_t* side = L"I", const wchar_t* direction = L"1") {
    return std::wstring(L"\"") + answer + L"\" \"" + mode + L"\" 45 16 2 0 2 2 \"" + eraseStart + L"\" 0 " +
           direction + L" \"" + side + L"\" \"x\" \"0\" \"N\" 3.0";
  }
};

TEST_F(AwpathTest, PolylinesWithAndWithoutAStart) {
  struct Case {
    const char* name;
    std::vector<V> start;  // a point drawn inside, unselected
    const wchar_t* side;
    const wchar_t* eraseStart;
    double sx, sy, cx, cy;  // the path's first two vertices
    bool startErased;
  };
  const Case cases[] = {
      // No start: the middle of a long side, 3 inside.
      {"chosen", {}, L"I", L"N", 20, 3, 20, 0, false},
      // A drawn point: the nearest foot keeping the end margin.
      {"drawn point", {{30, 4}}, L"I", L"N", 30, 4, 30, 0, false},
      {"drawn point erased", {{30, 4}}, L"I", L"Y", 30, 4, 30, 0, true},
      // Outside: the longest line, the start made by the lead-in rules.
      {"outside", {}, L"O", L"N", 20, 23, 20, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId rect = draw(kRect);
    AcDbObjectId start;
    if (!c.start.empty()) start = point(c.start[0].x, c.start[0].y);
    makeSet(L"ss", {rect});
    EXPECT_EQ(awpath(args(L"E", L"P", c.eraseStart, c.side)).substr(0, 8), L"<Entity ");
    const AcDbObjectId path = nameId(L"r");
    ASSERT_FALSE(path.isNull()) << dv::toUtf8(transcript());
    const std::vector<V> verts = wptest::verticesOf(path);
    ASSERT_GE(verts.size(), 2u);
    EXPECT_TRUE(near(verts[0], c.sx, c.sy)) << verts[0].x << ", " << verts[0].y;
    EXPECT_TRUE(near(verts[1], c.cx, c.cy)) << verts[1].x << ", " << verts[1].y;
    wptest::expectTracesContour(verts, kRect, 1);
    EXPECT_EQ(xdata(path, L"WIRDIR"), wirdir(L"1", L"0.0"));
    if (!start.isNull()) {
      EXPECT_EQ(start.isErased(), c.startErased);
    }
    // The caller's set is still the caller's.
    EXPECT_EQ(eval(L"(sslength ss)"), L"1");
    eval(L"(entdel (ssname ss 0))");
    eval(L"(entdel r)");
  }
}

TEST_F(AwpathTest, StartHoleCirclesAndPointsInsideOrOutside) {
  // Two start points inside: the first in the points list wins; a point in
  // the extents box but outside the contour (an L shape) is never used.
  const std::vector<V> ell = {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}};
  const AcDbObjectId contour = draw(ell);
  const AcDbObjectId outsidePt = point(30, 25);
  // (The set holds them in the order given.)
  const AcDbObjectId first = point(3, 25);
  const AcDbObjectId second = point(35, 5);
  makeSet(L"ss", {contour, outsidePt, first, second});
  awpath(args(L"E", L"P"));
  std::vector<V> verts = wptest::verticesOf(nameId(L"r"));
  ASSERT_GE(verts.size(), 2u);
  EXPECT_TRUE(near(verts[0], 3, 25)) << verts[0].x << ", " << verts[0].y;
  EXPECT_TRUE(near(verts[1], 0, 25)) << verts[1].x << ", " << verts[1].y;
  wptest::expectTracesContour(verts, ell, 1);

  // Unselected start-hole circles: the smallest inside becomes the start
  // hole (and, erased, goes); the other stays.
  eval(L"(command \"ERASE\" (ssget \"X\") \"\")");
  const AcDbObjectId rect = draw(kRect);
  const AcDbObjectId small = circle(10, 5, 1.0);
  const AcDbObjectId larger = circle(30, 15, 1.5);
  makeSet(L"ss", {rect});
  awpath(args(L"M", L"P", L"Y"));
  const std::vector<AcDbObjectId> paths = setIds(L"r");
  ASSERT_EQ(paths.size(), 1u);  // a set even for one path
  verts = wptest::verticesOf(paths[0]);
  EXPECT_TRUE(near(verts[0], 10, 5));
  EXPECT_TRUE(near(verts[1], 10, 0));
  EXPECT_TRUE(small.isErased());
  EXPECT_FALSE(larger.isErased());
}

TEST_F(AwpathTest, CirclesWithAndWithoutAStart) {
  const double k = std::sqrt(0.5);
  struct Case {
    const char* name;
    double r;
    int start;  // 0 none, 1 a point at the centre, 2 a concentric hole, 3 a point off centre
    double sx, sy, cx, cy;
  };
  const Case cases[] = {
      // Diameter 10: the cut-in point at 45 degrees, the start at the centre.
      {"diameter 10", 5, 0, 0, 0, 5 * k, 5 * k},
      // Diameter 20: the start 3 inside on the 45 degree radius.
      {"diameter 20", 10, 0, 7 * k, 7 * k, 10 * k, 10 * k},
      {"a point at the centre", 10, 1, 0, 0, 10 * k, 10 * k},
      {"a concentric start hole", 10, 2, 0, 0, 10 * k, 10 * k},
      {"a point off the centre", 10, 3, 0, 4, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId contour = circle(0, 0, c.r);
    std::vector<AcDbObjectId> selected = {contour};
    if (c.start == 1) selected.push_back(point(0, 0));
    if (c.start == 2) circle(0, 0, 0.5);  // unselected, too small to be a contour
    if (c.start == 3) selected.push_back(point(0, 4));
    makeSet(L"ss", selected);
    awpath(args(L"E", L"C"));
    const AcDbObjectId path = nameId(L"r");
    ASSERT_FALSE(path.isNull()) << dv::toUtf8(transcript());
    const std::vector<V> verts = wptest::verticesOf(path);
    ASSERT_GE(verts.size(), 2u);
    EXPECT_TRUE(near(verts[0], c.sx, c.sy)) << verts[0].x << ", " << verts[0].y;
    EXPECT_TRUE(near(verts[1], c.cx, c.cy)) << verts[1].x << ", " << verts[1].y;
    wptest::expectTracesContour(verts, roundContour(0, 0, c.r), 1);
    // WIRDIR holds the diameter.
    EXPECT_EQ(xdata(path, L"WIRDIR"), wirdir(L"1", c.r == 5 ? L"10.0" : L"20.0"));
    // Only the path is left of the temporary polyline.
    EXPECT_EQ(liveOf<AcDbPolyline>().size(), 1u);
    eval(L"(command \"ERASE\" (ssget \"X\") \"\")");
  }
}

TEST_F(AwpathTest, CircleSplitIntoArcs) {
  // circleArcs 1..4: 3, 4, 6 or 8 arcs; other values 3. The path runs from
  // the cut-in point at 45 degrees over every vertex of the split circle.
  const std::pair<int, std::size_t> cases[] = {{1, 3}, {2, 4}, {3, 6}, {4, 8}, {9, 3}};
  for (const auto& [arcs, count] : cases) {
    SCOPED_TRACE(arcs);
    makeSet(L"ss", {circle(0, 0, 10)});
    awpath(L"\"E\" \"C\" 45 16 2 " + std::to_wstring(arcs) + L" 2 2 \"N\" 0 1 \"I\" \"x\" \"0\" \"Y\" 3.0");
    const AcDbObjectId path = nameId(L"r");
    ASSERT_FALSE(path.isNull());
    const std::vector<V> verts = wptest::verticesOf(path);
    EXPECT_EQ(verts.size(), count + 2);  // n - 1 vertices: the last arc spans two steps
    wptest::expectTracesContour(verts, roundContour(0, 0, 10), 1);
    EXPECT_EQ(liveOf<AcDbPolyline>().size(), 1u);
    EXPECT_TRUE(liveOf<AcDbCircle>().empty());  // erase source "Y"
    eval(L"(entdel r)");
  }
}

TEST_F(AwpathTest, HugeCircleAngleStillGivesAPath) {
  makeSet(L"ss", {circle(0, 0, 10)});
  awpath(L"\"E\" \"C\" 1e300 16 2 0 2 2 \"N\" 0 1 \"I\" \"x\" \"0\" \"N\" 3.0");
  const AcDbObjectId path = nameId(L"r");
  ASSERT_FALSE(path.isNull());
  wptest::expectTracesContour(wptest::verticesOf(path), roundContour(0, 0, 10), 1);
}

TEST_F(AwpathTest, ResultsAndModes) {
  const AcDbObjectId rect = draw(kRect);
  const AcDbObjectId round = circle(100, 0, 10);
  point(5, 5);
  makeSet(L"ss", {rect, round});
  // Polylines before circles; "m" is "M".
  awpath(args(L"m", L"PC"));
  const std::vector<AcDbObjectId> paths = setIds(L"r");
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(wptest::verticesOf(paths[0]).size(), kRect.size() + 3);
  EXPECT_EQ(xdata(paths[1], L"WIRDIR"), wirdir(L"1", L"20.0"));

  // An existing wire path in the selection makes no path and stays a path,
  // even with its lead-in running on along its first contour edge.
  const std::vector<V> oldPath = {{-5, 50}, {0, 50}, {10, 50}, {10, 60}, {-10, 60}, {-10, 50}, {0, 50}};
  const AcDbObjectId old = draw(oldPath, false);
  makeSet(L"ss", {old});
  EXPECT_EQ(awpath(args(L"E", L"P")), L"nil");
  EXPECT_EQ(wptest::verticesOf(old).size(), oldPath.size());

  // Only points and circles with mode "P": nothing, nil.
  makeSet(L"ss", {round});
  EXPECT_EQ(awpath(args(L"E", L"P")), L"nil");
  // An entity name as the first argument.
  bind(L"E1", rect);
  EXPECT_EQ(eval(L"(type (qev_awpath e1 " + args(L"E", L"P") + L"))"), L"ENAME");
}

TEST_F(AwpathTest, BadArgumentsChangeNothing) {
  const AcDbObjectId rect = draw(kRect);
  makeSet(L"ss", {rect});
  const std::wstring before = drawingText();
  const std::wstring good = args(L"E", L"P");
  const std::wstring bad[] = {
      L"\"E\" \"P\" 45 16 2 0 2 2 \"N\" 0 1 \"I\" \"x\" \"0\" \"N\" \"3.0\"",  // 17 as text
      L"\"E\" \"P\" 45 16 2 0 2 2 \"N\" 0 1 \"I\" \"x\" \"0\" \"N\"",         // 17 missing
      L"\"E\" 1 45 16 2 0 2 2 \"N\" 0 1 \"I\" \"x\" \"0\" \"N\" 3.0",         // 3 a number
      L"\"E\" \"P\" '(1 2) 16 2 0 2 2 \"N\" 0 1 \"I\" \"x\" \"0\" \"N\" 3.0",  // 4 a list
  };
  for (const std::wstring& b : bad) {
    SCOPED_TRACE(dv::toUtf8(b));
    dv::transcriptClear();
    EXPECT_EQ(awpath(b), L"nil");
    EXPECT_EQ(countOf(transcript(), L"\n Parameters error!"), 1u);
  }
  // A first argument that is no entity: nothing, silently.
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(qev_awpath \"ss\" " + good + L")"), L"nil");
  EXPECT_EQ(transcript().find(L"error"), std::wstring::npos);
  EXPECT_EQ(drawingText(), before);
  // Optional arguments of another kind keep their defaults and shift
  // nothing: a text hole width, then a lead-in fraction of 0.25.
  awpath(good + L" \"w\" \"d\" \"c\" 0.25");
  const std::vector<V> verts = wptest::verticesOf(nameId(L"r"));
  ASSERT_GE(verts.size(), 2u);
  EXPECT_TRUE(near(verts[1], 30, 0)) << verts[1].x << ", " << verts[1].y;
}

}  // namespace
