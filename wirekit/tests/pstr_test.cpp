// qev_pstr through LISP: start paths built from contours drawn in the
// drawing, their corners, start points, start shapes, #opoint, xdata and
// erasing, the argument list and what bad arguments leave behind.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../wirepath/tests/pathcheck.h"
#include "wirekithost.h"

namespace {

using wptest::V;

const double kTan22_5 = std::tan(M_PI / 8.0);

// A counter-clockwise rectangle 10 by 6.
const std::vector<V> kRect = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};

class PstrTest : public wktest::WirekitHostTest {
 protected:
  static AcDbObjectId draw(const std::vector<V>& verts, bool closed = true) {
    return append(wptest::pline(verts, closed).release());
  }
  // A "-sangle" block (a short line through its base point) inserted at
  // (x, y), as the LISP layer draws the markers.
  static void marker(double x, double y, const wchar_t* name = L"-sangle") {
    AcDbBlockTable* table = nullptr;
    AcDbObjectId blockId;
    if (acdbCurDwg()->getBlockTable(table, AcDb::kForRead) == Acad::eOk) {
      table->getAt(name, blockId);
      table->close();
    }
    if (blockId.isNull()) {
      auto* rec = new AcDbBlockTableRecord();
      rec->setName(name);
      blockId = dvtest::addRecord(acdbCurDwg(), AcDb::kBlockTable, rec);
      dvtest::appendTo(blockId, new AcDbLine(AcGePoint3d(-0.5, 0, 0), AcGePoint3d(0.5, 0, 0)));
    }
    append(new AcDbBlockReference(AcGePoint3d(x, y, 0), blockId));
  }
  // qev_pstr on the entity name bound to C with the argument text after it;
  // answers the paths of the result set.
  static std::vector<AcDbObjectId> pstr(AcDbObjectId contour, const std::wstring& args) {
    bind(L"C", contour);
    return pstrOn(L"c", args);
  }
  static std::vector<AcDbObjectId> pstrOn(const std::wstring& first, const std::wstring& args) {
    const std::wstring value = eval(L"(setq r (qev_pstr " + first + L" " + args + L"))");
    EXPECT_EQ(eval(L"(type r)"), L"PICKSET") << dv::toUtf8(value);
    std::vector<AcDbObjectId> ids;
    const int n = std::stoi(eval(L"(sslength r)"));
    for (int i = 0; i < n; ++i) {
      eval(L"(setq p (ssname r " + std::to_wstring(i) + L"))");
      AcDbObjectId id;
      EXPECT_EQ(acdbGetObjectId(id, dv::lisp::nameOf(dv::lisp::current().value(L"P")).name), Acad::eOk);
      ids.push_back(id);
    }
    return ids;
  }
  static std::vector<V> one(AcDbObjectId contour, const std::wstring& args) {
    const auto ids = pstr(contour, args);
    EXPECT_EQ(ids.size(), 1u) << dv::toUtf8(transcript());
    return ids.empty() ? std::vector<V>{} : wptest::verticesOf(ids[0]);
  }
  static std::wstring xdata(AcDbObjectId id, const wchar_t* app) {
    bind(L"XD-ENT", id);
    return eval(std::wstring(L"(cdr (assoc -3 (entget xd-ent '(\"") + app + L"\"))))");
  }
  static bool closedFlag(AcDbObjectId id) {
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool closed = pl->isClosed();
    pl->close();
    return closed;
  }
};

void expectVertex(const V& v, double x, double y, double bulge = 0.0) {
  EXPECT_NEAR(v.x, x, 1e-9);
  EXPECT_NEAR(v.y, y, 1e-9);
  EXPECT_NEAR(v.bulge, bulge, 1e-9);
}

// Arguments 2 to 15 with start type 4 (start points to #opoint): convex arc
// limit, convex radius, concave limit and radius, sharp angle and extend,
// erase, layer, corner mode, entry keep, minimum arc radius, type, sizes.
std::wstring args4(double convexRadius, const std::wstring& more = L"") {
  return L"0 " + std::to_wstring(convexRadius) + L" 0 0 0 0 \"N\" \"0\" \"A\" \"Y\" 0 4 1 1" + more;
}

// ---- the builder ----

TEST_F(PstrTest, SharpRectangleKeepsItsCornersAsStartPoints) {
  const auto path = one(draw(kRect), args4(0));
  ASSERT_EQ(path.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) expectVertex(path[i], kRect[i].x, kRect[i].y);
  EXPECT_EQ(eval(L"#opoint"), L"((0.0 0.0 0) (10.0 0.0 0) (10.0 6.0 0) (0.0 6.0 0))");
}

TEST_F(PstrTest, OpointRoundsToFourDecimalsAndEndsWithTheInteger0) {
  one(draw({{0.123456, 0}, {10, 0}, {10, 6}, {0, 6}}), args4(0));
  EXPECT_EQ(eval(L"(= (car (car #opoint)) 0.1235)"), L"T");
  EXPECT_EQ(eval(L"(type (caddr (car #opoint)))"), L"INT");
}

TEST_F(PstrTest, RectangleWithConvexRadiusGetsQuarterFilletsAndNoStartPoint) {
  eval(L"(setq #opoint 'before)");
  const auto path = one(draw(kRect), args4(2));
  ASSERT_EQ(path.size(), 8u);
  // Each corner: tangent points 2 from the corner, a quarter arc turning
  // counter-clockwise.
  const double expect[8][3] = {{0, 2, kTan22_5}, {2, 0, 0}, {8, 0, kTan22_5}, {10, 2, 0},
                               {10, 4, kTan22_5}, {8, 6, 0}, {2, 6, kTan22_5}, {0, 4, 0}};
  for (int i = 0; i < 8; ++i) expectVertex(path[i], expect[i][0], expect[i][1], expect[i][2]);
  EXPECT_EQ(eval(L"#opoint"), L"nil");
}

TEST_F(PstrTest, TangentLengthIsCutToHalfTheShorterSide) {
  // Sides 10 and 1; radius 3 needs a tangent length of 3.
  // The two fillets of a short side meet at its middle, where the path's
  // repeated vertex is removed.
  const auto path = one(draw({{0, 0}, {10, 0}, {10, 1}, {0, 1}}), args4(3));
  ASSERT_EQ(path.size(), 6u);
  expectVertex(path[0], 0, 0.5, kTan22_5);
  expectVertex(path[1], 0.5, 0);
  expectVertex(path[2], 9.5, 0, kTan22_5);
  expectVertex(path[3], 10, 0.5, kTan22_5);
  expectVertex(path[4], 9.5, 1);
  expectVertex(path[5], 0.5, 1, kTan22_5);
}

TEST_F(PstrTest, CollinearVertexIsCopiedAndIsNoStartPoint) {
  const auto path = one(draw({{0, 0}, {5, 0}, {10, 0}, {10, 6}, {0, 6}}), args4(0));
  EXPECT_EQ(path.size(), 5u);
  EXPECT_EQ(eval(L"#opoint"), L"((0.0 0.0 0) (10.0 0.0 0) (10.0 6.0 0) (0.0 6.0 0))");
}

TEST_F(PstrTest, WirePathStaysAWirePathWithItsStartPointAndWidths) {
  // Start point (5, 3), entry (5, 0) on the bottom side, widths at vertex 0.
  auto pl = wptest::pline({{5, 3}, {5, 0}, {10, 0}, {10, 6}, {0, 6}, {0, 0}, {5, 0}}, false);
  pl->setWidthsAt(0, 0.2, 0.3);
  const AcDbObjectId src = append(pl.release());
  const auto ids = pstr(src, args4(1));
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_FALSE(closedFlag(ids[0]));
  const auto path = wptest::verticesOf(ids[0]);
  ASSERT_GE(path.size(), 4u);
  expectVertex(path[0], 5, 3);
  expectVertex(path[1], 5, 0);
  expectVertex(path.back(), 5, 0);
  // Four rounded corners of radius 1: two vertices each, plus the entry
  // twice and the start point.
  EXPECT_EQ(path.size(), 11u);
  AcDbPolyline* out = nullptr;
  ASSERT_EQ(acdbOpenObject(out, ids[0], AcDb::kForRead), Acad::eOk);
  double sw = 0, ew = 0;
  out->getWidthsAt(0, sw, ew);
  out->close();
  EXPECT_DOUBLE_EQ(sw, 0.2);
  EXPECT_DOUBLE_EQ(ew, 0.3);
  const std::vector<V> loop(path.begin() + 1, path.end() - 1);
  EXPECT_NEAR(wptest::signedArea(loop), 60 - (4 - M_PI), 1e-9);
}

TEST_F(PstrTest, CornerModePKeepsLineCornersButFilletsLineArcCorners) {
  // A rectangle whose right side is an outward half-flat arc (bulge 0.5),
  // meeting the bottom and top lines at an angle.
  const std::vector<V> shape = {{0, 0}, {10, 0, 0.5}, {10, 6}, {0, 6}};
  bind(L"C", draw(shape));
  const auto ids = pstrOn(L"c", L"0 0.5 0 0 0 0 \"N\" \"0\" \"P\" \"Y\" 0 0 1 1");
  ASSERT_EQ(ids.size(), 1u);
  const auto path = wptest::verticesOf(ids[0]);
  // The two line-line corners stay; each line-arc corner becomes two
  // vertices.
  ASSERT_EQ(path.size(), 6u);
  expectVertex(path[0], 0, 0);
  expectVertex(path[5], 0, 6);
  EXPECT_NEAR(path[1].y, 0.0, 1e-9);
  EXPECT_LT(path[1].x, 10.0);
  EXPECT_GT(path[1].bulge, 0.0);
}

TEST_F(PstrTest, MarkedVertexIsCopiedAndIsNoStartPoint) {
  marker(10, 0);
  marker(0, 6, L"sangle");  // another block: only "-sangle" marks
  const auto path = one(draw(kRect), args4(2));
  // Three corners rounded, (10, 0) kept sharp.
  ASSERT_EQ(path.size(), 7u);
  expectVertex(path[2], 10, 0);
  const auto sharp = one(draw(kRect), args4(0));
  EXPECT_EQ(eval(L"#opoint"), L"((0.0 0.0 0) (10.0 6.0 0) (0.0 6.0 0))");
}

TEST_F(PstrTest, HalfCircleBetweenTwoLinesIsKept) {
  // A slot: two lines and two half circles of radius 1 (convex limit 5).
  const std::vector<V> slot = {{0, 0}, {10, 0, 1}, {10, 2}, {0, 2, 1}};
  const auto path = one(draw(slot), L"5 0 0 0 0 0 \"N\" \"0\" \"A\" \"Y\" 0 4 1 1");
  ASSERT_EQ(path.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) expectVertex(path[i], slot[i].x, slot[i].y, slot[i].bulge);
}

TEST_F(PstrTest, ThinSpikeIsPushedOutAlongItsBisector) {
  // A 5 degree spike at (20, 0) between lines from (0, +-h).
  const double h = 20 * std::tan(2.5 * M_PI / 180);
  const auto path = one(draw({{0, -h}, {20, 0}, {0, h}}), L"0 0 0 0 10 1 \"N\" \"0\" \"A\" \"Y\" 0 0 1 1");
  ASSERT_EQ(path.size(), 3u);
  expectVertex(path[1], 21, 0);
  expectVertex(path[0], 0, -h);
}

// ---- the command ----

TEST_F(PstrTest, StartShapeAtEveryStartPoint) {
  // Start type 2 is start shape 4, a loop around each corner: every corner
  // becomes three vertices, 1 before it, the loop's far point, 1 after it.
  const auto path = one(draw(kRect), L"0 0 0 0 0 0 \"N\" \"0\" \"A\" \"Y\" 0 2 1 1");
  ASSERT_EQ(path.size(), 12u);
  for (int c = 0; c < 4; ++c) {
    const V& corner = kRect[c];
    const V& far = path[3 * c + 1];
    EXPECT_NEAR(std::hypot(far.x - corner.x, far.y - corner.y), 1.0, 1e-9) << "corner " << c;
  }
}

TEST_F(PstrTest, StartPointBesideAShortSegmentIsDropped) {
  // A corner between sides of 0.39 and 10 (size1 1, factor 0.4) is
  // dropped; between two of 0.4 it stays.
  const std::vector<V> shape = {{0, 0}, {10, 0}, {10, 0.39}, {0, 0.39}};
  one(draw(shape), args4(0));
  EXPECT_EQ(eval(L"#opoint"), L"nil");
  one(draw({{0, 0}, {0.4, 0}, {0.4, 0.4}, {0, 0.4}}), args4(0));
  EXPECT_EQ(eval(L"#opoint"), L"((0.0 0.0 0) (0.4 0.0 0) (0.4 0.4 0) (0.0 0.4 0))");
}

TEST_F(PstrTest, SourceXDataIsCopiedAndEraseTakesYButNotYes) {
  const AcDbObjectId src = draw(kRect);
  eval(L"(regapp \"WIRDIR\")");
  eval(L"(regapp \"OTHER\")");
  bind(L"S", src);
  eval(L"(entmod (append (entget s) '((-3 (\"OTHER\" (1000 . \"x\")) (\"WIRDIR\" (1002 . \"{\") (1000 . \"1\") "
       L"(1042 . 0.0) (1000 . \"0\") (1002 . \"}\"))))))");
  const auto ids = pstr(src, L"0 0 0 0 0 0 \"YES\" \"0\" \"A\" \"Y\" 0 0 1 1");
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_FALSE(src.isErased());
  EXPECT_EQ(xdata(ids[0], L"OTHER"), L"((\"OTHER\" (1000 . \"x\")))");
  EXPECT_EQ(xdata(ids[0], L"WIRDIR"),
            L"((\"WIRDIR\" (1002 . \"{\") (1000 . \"1\") (1042 . 0.0) (1000 . \"0\") (1002 . \"}\")))");
  pstr(src, L"0 0 0 0 0 0 \"y\" \"0\" \"A\" \"Y\" 0 0 1 1");
  EXPECT_TRUE(src.isErased());
}

TEST_F(PstrTest, SelectionSetIsLeftToTheCallerAndOpointDescribesTheLastPath) {
  draw(kRect);
  draw({{20, 0}, {21, 0}, {21, 1}, {20, 1}});
  eval(L"(setq ss (ssget \"X\"))");
  const auto ids = pstrOn(L"ss", args4(0));
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_EQ(eval(L"(sslength ss)"), L"2");
  EXPECT_EQ(eval(L"#opoint"), L"((20.0 0.0 0) (21.0 0.0 0) (21.0 1.0 0) (20.0 1.0 0))");
}

TEST_F(PstrTest, BadArgumentsSayParametersErrorAndChangeNothing) {
  const AcDbObjectId src = draw(kRect);
  bind(L"C", src);
  const std::wstring before = drawingText();
  const wchar_t* bad[] = {
      L"0 0 0 0 0",                                              // argument 7 missing
      L"0 0 0 0 0 0 1 \"0\"",                                   // erase not a text
      L"0 0 0 0 0 0 \"N\" \"0\"",                               // nine arguments: fails at 12
      L"0 0 0 0 0 0 \"N\" \"0\" \"A\" \"Y\" 0",                 // start type missing
      L"0 0 0 0 0 0 \"N\" \"0\" \"A\" \"Y\" 0 4 1",             // size2 missing
      L"0 0 0 0 0 0 \"N\" \"0\" \"A\" \"Y\" 0 4 1 1 \"0.4\"",   // minLenFactor a text
  };
  for (const wchar_t* args : bad) {
    SCOPED_TRACE(dv::toUtf8(args));
    dv::transcriptClear();
    EXPECT_TRUE(pstrOn(L"c", args).empty());
    EXPECT_NE(transcript().find(L"\n Parameters error!"), std::wstring::npos);
  }
  dv::transcriptClear();
  EXPECT_TRUE(pstrOn(L"\"c\"", L"0 0 0 0 0 0 \"N\" \"0\"").empty());
  EXPECT_EQ(transcript().find(L"Parameters error"), std::wstring::npos);
  EXPECT_EQ(drawingText(), before);
}

TEST_F(PstrTest, ArgumentsOfAnotherKindThatAreIgnored) {
  // Texts for the numbers of 2 to 7 and 12, numbers for corner mode and
  // entry keep, a real start type truncated, texts for 17 to 23.
  const auto path = one(draw(kRect), L"\"0\" \"2\" \"0\" \"0\" \"0\" \"0\" \"N\" \"0\" 1 2 '(1 2) 4.9 1 1 0.4 \"x\" "
                                     L"\"x\" \"x\" \"x\" \"x\" \"x\" \"x\"");
  EXPECT_EQ(path.size(), 8u);
  EXPECT_EQ(eval(L"#opoint"), L"nil");
}

TEST_F(PstrTest, StartTypeOutsideTheRangeBuildsThePathAndAppliesNoShape) {
  eval(L"(setq #opoint 'before)");
  const auto path = one(draw(kRect), L"0 0 0 0 0 0 \"N\" \"0\" \"A\" \"Y\" 0 7 1 1");
  EXPECT_EQ(path.size(), 4u);
  EXPECT_EQ(eval(L"#opoint"), L"BEFORE");
}

TEST_F(PstrTest, MarkerNameIsComparedCaseSensitively) {
  marker(10, 0, L"-SANGLE");
  one(draw(kRect), args4(0));
  EXPECT_EQ(eval(L"#opoint"), L"((0.0 0.0 0) (10.0 0.0 0) (10.0 6.0 0) (0.0 6.0 0))");
}


TEST_F(PstrTest, StartTypeOneWithoutAFilletRadiusLeavesItsJunctionsSharp) {
  // Start type 1 is start shape 2 (an arc loop round the corner); without
  // argument 18 its fillet radius is 0: the junctions stay sharp, with no
  // vertex of no length and every bulge finite.
  const auto path = one(draw(kRect), L"0 0 0 0 0 0 \"N\" \"0\" \"A\" \"Y\" 0 1 1 1");
  ASSERT_GT(path.size(), 4u);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const V& a = path[i];
    const V& b = path[(i + 1) % path.size()];
    EXPECT_TRUE(std::isfinite(a.bulge)) << i;
    EXPECT_GT(std::hypot(b.x - a.x, b.y - a.y), 1e-6) << i;
  }
}

TEST_F(PstrTest, StartHolePathKeepsTheVerticesBesideItsEntryWhenAsked) {
  // A wire path with a start hole (WIROIL) entering at (5, 0): entry keep
  // "N" leaves the corners (10, 0) and (0, 0) beside the entry sharp, "Y"
  // rounds them like the others.
  const std::vector<V> wire = {{5, 3}, {5, 0}, {10, 0}, {10, 6}, {0, 6}, {0, 0}, {5, 0}};
  eval(L"(regapp \"WIROIL\")");
  for (const wchar_t* keep : {L"N", L"Y"}) {
    SCOPED_TRACE(dv::toUtf8(keep));
    const AcDbObjectId src = draw(wire, false);
    bind(L"S", src);
    eval(L"(entmod (append (entget s) '((-3 (\"WIROIL\" (1002 . \"{\") (1003 . \"1\") (1040 . 0.4) (1042 . 0.0) "
         L"(1002 . \"}\"))))))");
    const auto path = one(src, std::wstring(L"0 1 0 0 0 0 \"N\" \"0\" \"A\" \"") + keep + L"\" 0 0 1 1");
    const bool kept = std::wstring(keep) == L"N";
    ASSERT_EQ(path.size(), kept ? 9u : 11u);
    if (kept) {
      expectVertex(path[2], 10, 0);
      expectVertex(path[path.size() - 2], 0, 0);
    }
  }
}

TEST_F(PstrTest, SourceThatCannotBeErasedEndsTheCall) {
  // The first contour lies on a locked layer: its path is made, its erase
  // fails, and the second contour is not processed.
  AcDbLayerTable* table = nullptr;
  ASSERT_EQ(acdbCurDwg()->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
  auto* rec = new AcDbLayerTableRecord();
  rec->setName(L"LOCKED");
  rec->setIsLocked(true);
  ASSERT_EQ(table->add(rec), Acad::eOk);
  rec->close();
  table->close();
  auto first = wptest::pline(kRect, true);
  first->setLayer(L"LOCKED");
  const AcDbObjectId locked = append(first.release());
  const AcDbObjectId second = draw({{20, 0}, {21, 0}, {21, 1}, {20, 1}});
  eval(L"(setq ss (ssget \"X\" '((0 . \"LWPOLYLINE\"))))");
  const auto ids = pstrOn(L"ss", L"0 0 0 0 0 0 \"Y\" \"0\" \"A\" \"Y\" 0 0 1 1");
  EXPECT_EQ(ids.size(), 1u);
  EXPECT_FALSE(locked.isErased());
  EXPECT_FALSE(second.isErased());
  EXPECT_EQ(modelSpaceCount(), 3);
}

}  // namespace
