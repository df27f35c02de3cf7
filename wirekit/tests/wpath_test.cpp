// qev_wpath through LISP: the module loaded by the host into a drawing,
// wire paths made on polylines, circles and chains of loose lines and arcs
// with every option of the argument list, and what bad arguments and
// failed paths leave behind.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../wirepath/tests/pathcheck.h"
#include "wirekithost.h"

namespace {

using wptest::V;

// The plate of the direct tests: counter-clockwise, a convex quarter arc
// (centre (30, 10), radius 10) and a concave half circle (centre (15, 30),
// radius 5).
const std::vector<V> kPlate = {{0, 0}, {30, 0, 0.41421356237309503}, {40, 10}, {40, 30}, {20, 30, -1.0},
                               {10, 30}, {0, 30}};

class WpathTest : public wktest::WirekitHostTest {
 protected:
  static AcDbObjectId draw(const std::vector<V>& verts) { return append(wptest::pline(verts, true).release()); }
  static AcDbObjectId line(double x1, double y1, double x2, double y2) {
    return append(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)));
  }
  static AcDbObjectId arc(double cx, double cy, double r, double fromDeg, double toDeg) {
    return append(new AcDbArc(AcGePoint3d(cx, cy, 0), r, fromDeg * M_PI / 180, toDeg * M_PI / 180));
  }
  static void addLayer(const wchar_t* name) {
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(acdbCurDwg()->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(name);
    ASSERT_EQ(table->add(rec), Acad::eOk);
    rec->close();
    table->close();
  }

  // Calls qev_wpath with the argument text; answers the path when the
  // result is a list of one entity name, a null id otherwise (nil).
  static AcDbObjectId wpath(const std::wstring& args) {
    const std::wstring value = eval(L"(setq r (qev_wpath " + args + L"))");
    if (value == L"nil") return AcDbObjectId();
    EXPECT_EQ(eval(L"(and (listp r) (= (length r) 1) (eq (type (car r)) 'ENAME))"), L"T") << dv::toUtf8(value);
    eval(L"(setq p (car r))");
    AcDbObjectId id;
    EXPECT_EQ(acdbGetObjectId(id, dv::lisp::nameOf(dv::lisp::current().value(L"P")).name), Acad::eOk);
    return id;
  }

  static bool isErased(AcDbObjectId id) { return id.isErased(); }
  // The live entities of model space as entity lists.
  static std::wstring liveEntities() {
    std::wstring text;
    ads_name e;
    bool more = acdbEntNext(nullptr, e) == RTNORM;
    while (more) {
      dv::RbPtr list(acdbEntGet(e));
      text += dv::rbToString(list.get()) + L"\n";
      ads_name next;
      more = acdbEntNext(e, next) == RTNORM;
      e[0] = next[0];
      e[1] = next[1];
    }
    return text;
  }
  // The path's xdata of one application as LISP shows it:
  // (("APP" items ...)), or nil.
  static std::wstring xdata(AcDbObjectId id, const wchar_t* app) {
    bind(L"XD-ENT", id);
    return eval(std::wstring(L"(cdr (assoc -3 (entget xd-ent '(\"") + app + L"\"))))");
  }
  static std::wstring layerOf(AcDbObjectId id) {
    AcDbEntity* ent = nullptr;
    if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) return L"";
    ACHAR* name = ent->layer();
    std::wstring text = name;
    acutDelBuffer(name);
    ent->close();
    return text;
  }
};

// ---- polylines and the argument list ----

TEST_F(WpathTest, EveryOptionOfTheArgumentListOnAPolyline) {
  addLayer(L"WIR");
  const double r45 = std::sqrt(0.5);
  struct Case {
    const wchar_t* args;
    std::size_t extra;  // vertices beyond the contour's: 3 plain, 5 notched
    double sx, sy;      // start point
    int direction;
    bool erased;
    const wchar_t* layer;
  };
  const Case cases[] = {
      {L"'(15 0) '(15 0) 0 1 \"I\" \"N\" \"N\" \"0\" \"N\" 3.0", 3, 15, 3, 1, false, L"0"},
      {L"'(15 0 0) '(15 0 0) 0 0 \"i\" \"n\" \"n\" \"0\" \"n\" 3", 3, 15, 3, 0, false, L"0"},
      // start hole: a real truncated, a text; direction as a text.
      {L"'(15 0) '(15 0) 1.9 1 \"I\" \"N\" \"N\" \"0\" \"N\" 3.0", 5, 15, 3, 1, false, L"0"},
      {L"'(15 0) '(15 0) \"1\" \"1.7\" \"I\" \"N\" \"N\" \"0\" \"N\" 3.0", 5, 15, 3, 1, false, L"0"},
      {L"'(15 0) '(15 0) 0 \"0\" \"o\" \"N\" \"N\" \"0\" \"N\" 3.0", 3, 15, -3, 0, false, L"0"},
      // ratio: the default 0.25, and 0.5 given as argument 13.
      {L"'(5 0) '(5 0) 0 1 \"I\" \"y\" \"N\" \"0\" \"N\" 3.0", 3, 22.5, 3, 1, false, L"0"},
      {L"'(5 0) '(5 0) 0 1 \"I\" \"Y\" \"N\" \"0\" \"N\" 3.0 1.2 0.4 0.5", 3, 15, 3, 1, false, L"0"},
      // a given start point, trimmed to the lead length or not.
      {L"'(15 20) '(15 0) 0 1 \"I\" \"N\" \"y\" \"0\" \"N\" 2.0", 3, 15, 2, 1, false, L"0"},
      {L"'(15 20) '(15 0) 0 1 \"I\" \"N\" \"N\" \"0\" \"N\" 2.0", 3, 15, 20, 1, false, L"0"},
      // layer as given (found ignoring case), a missing one, erase "yes".
      {L"'(15 0) '(15 0) 0 1 \"I\" \"N\" \"N\" \"wir\" \"yes\" 3.0", 3, 15, 3, 1, true, L"WIR"},
      {L"'(15 0) '(15 0) 0 1 \"I\" \"N\" \"N\" \"NOSUCH\" \"y\" 3.0", 3, 15, 3, 1, true, L"0"},
      // radius limit: a lead-in of 12 on the convex arc of radius 10.
      {L"(list (+ 30 (* 10 (sqrt 0.5))) (- 10 (* 10 (sqrt 0.5)))) (list (+ 30 (* 10 (sqrt 0.5))) (- 10 (* 10 "
       L"(sqrt 0.5)))) 0 1 \"I\" \"N\" \"N\" \"0\" \"N\" 12.0",
       3, 30, 10, 1, false, L"0"},
      {L"(list (+ 30 (* 10 (sqrt 0.5))) (- 10 (* 10 (sqrt 0.5)))) (list (+ 30 (* 10 (sqrt 0.5))) (- 10 (* 10 "
       L"(sqrt 0.5)))) 0 1 \"I\" \"N\" \"N\" \"0\" \"N\" 12.0 1.2 0.4 0.25 \"n\"",
       3, 30 - 2 * r45, 10 + 2 * r45, 1, false, L"0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.args));
    const AcDbObjectId plate = draw(kPlate);
    const AcDbObjectId path = wpath(c.args);
    ASSERT_FALSE(path.isNull()) << dv::toUtf8(dv::transcript());
    const std::vector<V> verts = wptest::verticesOf(path);
    ASSERT_EQ(verts.size(), kPlate.size() + c.extra);
    EXPECT_NEAR(verts[0].x, c.sx, 1e-9);
    EXPECT_NEAR(verts[0].y, c.sy, 1e-9);
    if (c.extra == 3) wptest::expectTracesContour(verts, kPlate, c.direction);
    EXPECT_EQ(isErased(plate), c.erased);
    EXPECT_EQ(layerOf(path), c.layer);
    const std::wstring dir = c.direction ? L"\"1\"" : L"\"0\"";
    EXPECT_EQ(xdata(path, L"WIRDIR"), L"((\"WIRDIR\" (1002 . \"{\") (1000 . " + dir +
                                          L") (1042 . 0.0) (1000 . \"0\") (1002 . \"}\")))");
    if (c.extra == 5) {
      EXPECT_EQ(xdata(path, L"WIROIL"),
                L"((\"WIROIL\" (1002 . \"{\") (1003 . " + dir + L") (1040 . 0.4) (1042 . 0.0) (1002 . \"}\")))");
    } else {
      EXPECT_EQ(xdata(path, L"WIROIL"), L"nil");
    }
    eval(L"(entdel p)");
    AcDbEntity* ent = nullptr;
    if (acdbOpenObject(ent, plate, AcDb::kForWrite) == Acad::eOk) {
      ent->erase();
      ent->close();
    }
  }
  EXPECT_EQ(dv::transcript().find(L"Parameters error"), std::wstring::npos);
}

TEST_F(WpathTest, OptionalArgumentOfAnotherKindIsPassedOver) {
  draw(kPlate);
  // Argument 11 a text: the width stays 1.2; argument 12 (depth 1.0) is
  // still read, so the notch's apex lies 1.0 below the edge.
  const AcDbObjectId path = wpath(L"'(15 0) '(15 0) 1 1 \"I\" \"N\" \"N\" \"0\" \"N\" 3.0 \"x\" 1.0");
  ASSERT_FALSE(path.isNull());
  const std::vector<V> verts = wptest::verticesOf(path);
  ASSERT_EQ(verts.size(), kPlate.size() + 5);
  EXPECT_NEAR(verts[1].y, -1.0, 1e-9);
  EXPECT_NEAR(verts[2].x, 15.6, 1e-9);
  const wptest::Notch notch{AcGePoint2d(15, -1), AcGePoint2d(15, 0), 1.2, 1.0, 1.2};
  wptest::expectTracesContour(verts, kPlate, 1, &notch);
}

TEST_F(WpathTest, NotchThatWouldOverhangItsSegmentGivesAPlainLeadIn) {
  draw(kPlate);
  // Ratio 0.01 cutting with the contour puts the cut point 0.3 before the
  // bottom edge's end: a chord of 1.2 there would reach past the vertex.
  const AcDbObjectId path = wpath(L"'(15 0) '(15 0) 1 1 \"I\" \"Y\" \"N\" \"0\" \"N\" 3.0 1.2 0.4 0.01");
  ASSERT_FALSE(path.isNull()) << dv::toUtf8(dv::transcript());
  const std::vector<V> verts = wptest::verticesOf(path);
  ASSERT_EQ(verts.size(), kPlate.size() + 3);
  EXPECT_NEAR(verts[0].x, 29.7, 1e-9);
  EXPECT_NEAR(verts[0].y, 3, 1e-9);
  EXPECT_NEAR(verts[1].x, 29.7, 1e-9);
  EXPECT_NEAR(verts[1].y, 0, 1e-9);
  wptest::expectTracesContour(verts, kPlate, 1);
  EXPECT_EQ(xdata(path, L"WIROIL"),
            L"((\"WIROIL\" (1002 . \"{\") (1003 . \"1\") (1040 . 0.0) (1042 . 0.0) (1002 . \"}\")))");
}

TEST_F(WpathTest, BadArgumentsSayParametersErrorAndChangeNothing) {
  draw(kPlate);
  const std::wstring before = drawingText();
  const wchar_t* calls[] = {
      L"",
      L"'(15 0) '(15 0) 0 1 \"I\" \"N\" \"N\" \"0\" \"N\"",           // nine
      L"\"15,0\" '(15 0) 0 1 \"I\" \"N\" \"N\" \"0\" \"N\" 3.0",       // a text for a point
      L"'(15 0) '(15 0) nil 1 \"I\" \"N\" \"N\" \"0\" \"N\" 3.0",      // nil start hole
      L"'(15 0) '(15 0) 0 '(1) \"I\" \"N\" \"N\" \"0\" \"N\" 3.0",     // a list for the direction
      L"'(15 0) '(15 0) 0 1 1 \"N\" \"N\" \"0\" \"N\" 3.0",            // a number for the side
      L"'(15 0) '(15 0) 0 1 \"I\" \"N\" \"N\" 0 \"N\" 3.0",            // a number for the layer
      L"'(15 0) '(15 0) 0 1 \"I\" \"N\" \"N\" \"0\" \"N\" \"3\"",      // a text for the lead length
      L"'(15 0) '(15 0) 1e12 1 \"I\" \"N\" \"N\" \"0\" \"N\" 3.0",     // no integer
  };
  for (const wchar_t* call : calls) {
    SCOPED_TRACE(dv::toUtf8(call));
    dv::transcriptClear();
    EXPECT_TRUE(wpath(call).isNull());
    EXPECT_EQ(countOf(dv::transcript(), L"\n Parameters error!"), 1u) << dv::toUtf8(dv::transcript());
  }
  EXPECT_EQ(drawingText(), before);
}

TEST_F(WpathTest, NothingAtTheCutInPointMakesNothingAndSaysNothing) {
  draw(kPlate);
  const std::wstring before = drawingText();
  dv::transcriptClear();
  EXPECT_TRUE(wpath(L"'(15 15) '(15 15) 0 1 \"I\" \"N\" \"N\" \"0\" \"Y\" 3.0").isNull());
  EXPECT_EQ(dv::transcript(), L"");
  EXPECT_EQ(drawingText(), before);
}

TEST_F(WpathTest, OnlyTheFirstEntityUnderThePickIsUsed) {
  // A circle touching the plate's bottom edge at the cut-in point.
  for (bool plateFirst : {true, false}) {
    SCOPED_TRACE(plateFirst);
    AcDbObjectId first, second;
    auto circle = [] { return append(new AcDbCircle(AcGePoint3d(15, -4, 0), AcGeVector3d::kZAxis, 4.0)); };
    first = plateFirst ? draw(kPlate) : circle();
    second = plateFirst ? circle() : draw(kPlate);
    const AcDbObjectId path = wpath(L"'(15 0) '(15 0) 0 1 \"O\" \"N\" \"N\" \"0\" \"N\" 3.0");
    ASSERT_FALSE(path.isNull());
    EXPECT_EQ(wptest::verticesOf(path).size(), plateFirst ? kPlate.size() + 3 : 4u);
    for (AcDbObjectId id : {first, second, path}) {
      AcDbEntity* ent = nullptr;
      ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
      ent->erase();
      ent->close();
    }
  }
}

// ---- circles ----

TEST_F(WpathTest, CirclePathRunsRoundTheCircleInTwoHalves) {
  // Centre (60, 15), radius 4; the cut-in point at angle 0.
  const std::vector<V> outline = {{56, 15, 1.0}, {64, 15, 1.0}};
  const double m = std::sqrt(16 - 0.36);
  struct Case {
    int direction;
    int hole;
  };
  for (const Case c : {Case{1, 0}, Case{0, 0}, Case{1, 1}, Case{0, 1}}) {
    SCOPED_TRACE(std::to_string(c.direction) + " " + std::to_string(c.hole));
    const AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(60, 15, 0), AcGeVector3d::kZAxis, 4.0));
    const int before = modelSpaceCount();
    const AcDbObjectId path = wpath(L"'(64 15) '(64 15) " + std::to_wstring(c.hole) + L" " +
                                    std::to_wstring(c.direction) + L" \"I\" \"N\" \"N\" \"0\" \"Y\" 3.0");
    ASSERT_FALSE(path.isNull());
    const std::vector<V> verts = wptest::verticesOf(path);
    // Start point 1 from the centre on the radius through the cut-in point.
    EXPECT_NEAR(verts[0].x, 61, 1e-9);
    EXPECT_NEAR(verts[0].y, 15, 1e-9);
    if (c.hole) {
      // start, apex, chord end, the point opposite, chord end, apex
      ASSERT_EQ(verts.size(), 6u);
      const wptest::Notch notch{AcGePoint2d(60 + m + 0.4, 15), AcGePoint2d(60 + m, 15), 1.2, 0.4,
                                8 * std::asin(0.15)};
      wptest::expectTracesContour(verts, outline, c.direction, &notch);
      EXPECT_NE(xdata(path, L"WIROIL").find(L"(1040 . 0.4)"), std::wstring::npos);
    } else {
      // start, cut-in point, the point opposite, cut-in point
      ASSERT_EQ(verts.size(), 4u);
      EXPECT_NEAR(verts[2].x, 56, 1e-9);
      EXPECT_NEAR(std::fabs(verts[1].bulge), 1.0, 1e-12);
      EXPECT_NEAR(std::fabs(verts[2].bulge), 1.0, 1e-12);
      wptest::expectTracesContour(verts, outline, c.direction);
    }
    const std::wstring dir = c.direction ? L"\"1\"" : L"\"0\"";
    EXPECT_EQ(xdata(path, L"WIRDIR"), L"((\"WIRDIR\" (1002 . \"{\") (1000 . " + dir +
                                          L") (1042 . 8.0) (1000 . \"0\") (1002 . \"}\")))");
    // The circle and the temporary polyline are gone, the path is there.
    EXPECT_TRUE(isErased(circle));
    EXPECT_EQ(modelSpaceCount(), before);
    eval(L"(entdel p)");
  }
}

TEST_F(WpathTest, CirclePathThatCannotBeMadeLeavesTheDrawingAsItWas) {
  append(new AcDbCircle(AcGePoint3d(60, 15, 0), AcGeVector3d::kZAxis, 4.0));
  const std::wstring before = liveEntities();
  // 0.1 off the circle: picked (PICKBOX 3 at 0.1 a pixel) but on no
  // segment of the two-arc polyline.
  EXPECT_TRUE(wpath(L"'(64.1 15) '(64.1 15) 0 1 \"I\" \"N\" \"N\" \"0\" \"Y\" 3.0").isNull());
  EXPECT_EQ(liveEntities(), before);
}

// ---- chains of loose lines and arcs ----

class WpathChainTest : public WpathTest {
 protected:
  // The part of the example drawing: a 35 x 25 plate with two rounded
  // corners, drawn counter-clockwise from (120, 30) as six loose pieces.
  void drawChain(bool closed = true) {
    pieces = {line(120, 30, 150, 30), arc(150, 35, 5, 270, 360), line(155, 35, 155, 50), arc(150, 50, 5, 0, 90),
              line(150, 55, 120, 55)};
    if (closed) pieces.push_back(line(120, 55, 120, 30));
  }
  const std::vector<V> outline = {{120, 30}, {150, 30, 0.41421356237309503}, {155, 35}, {155, 50, 0.41421356237309503},
                                  {150, 55}, {120, 55}};
  std::vector<AcDbObjectId> pieces;
};

TEST_F(WpathChainTest, ChainBecomesAContourBetweenZoomExtentsAndZoomPrevious) {
  for (const wchar_t* erase : {L"N", L"Y"}) {
    SCOPED_TRACE(dv::toUtf8(erase));
    drawChain();
    dv::transcriptClear();
    dv::resetDisplayRecords();
    const int views = dv::previousViewCount();
    AcTransactionManager* tm = acDocManager->curDocument()->transactionManager();
    const int flushes = tm->graphicsFlushCount();
    const AcDbObjectId path =
        wpath(std::wstring(L"'(135 30) '(135 30) 0 0 \"O\" \"N\" \"N\" \"0\" \"") + erase + L"\" 3.0");
    ASSERT_FALSE(path.isNull());
    const std::vector<V> verts = wptest::verticesOf(path);
    ASSERT_EQ(verts.size(), outline.size() + 3);
    EXPECT_NEAR(verts[0].x, 135, 1e-9);
    EXPECT_NEAR(verts[0].y, 27, 1e-9);
    wptest::expectTracesContour(verts, outline, 0);
    EXPECT_EQ(countOf(dv::transcript(), L"ZOOM"), 2u) << dv::toUtf8(dv::transcript());
    EXPECT_EQ(dv::previousViewCount(), views);
    EXPECT_EQ(dv::redrawLog().size(), 2u);
    EXPECT_EQ(tm->graphicsFlushCount(), flushes + 2);
    // The chained polyline is gone; the pieces only when asked.
    const bool erased = erase[0] == L'Y';
    for (AcDbObjectId piece : pieces) EXPECT_EQ(isErased(piece), erased);
    EXPECT_EQ(modelSpaceCount(), erased ? 1 : 7);
    eval(L"(entdel p)");
    for (AcDbObjectId piece : pieces) {
      AcDbEntity* ent = nullptr;
      if (acdbOpenObject(ent, piece, AcDb::kForWrite) == Acad::eOk) {
        ent->erase();
        ent->close();
      }
    }
  }
}

TEST_F(WpathChainTest, ChainWithoutAPathKeepsItsPiecesAndLeavesNoPolyline) {
  struct Case {
    const char* name;
    bool closed;
    const wchar_t* args;
    std::size_t boxes;
  };
  const Case cases[] = {
      // A corner start without a start point: the message, and no path.
      {"corner start", true, L"'(120.02 30) '(120.02 30) 0 1 \"I\" \"N\" \"N\" \"0\" \"Y\" 3.0", 1},
      // Pieces that do not come back to the start are no contour.
      {"open chain", false, L"'(135 30) '(135 30) 0 1 \"I\" \"N\" \"N\" \"0\" \"Y\" 3.0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawChain(c.closed);
    const std::wstring before = liveEntities();
    dv::clearMessageBoxes();
    EXPECT_TRUE(wpath(c.args).isNull());
    EXPECT_EQ(liveEntities(), before);
    EXPECT_EQ(dv::messageBoxes().size(), c.boxes);
    for (AcDbObjectId piece : pieces) {
      AcDbEntity* ent = nullptr;
      ASSERT_EQ(acdbOpenObject(ent, piece, AcDb::kForWrite), Acad::eOk);
      ent->erase();
      ent->close();
    }
  }
}

}  // namespace
