// qev_linkpolyline through LISP: loose lines, arcs, circles and polylines
// merged and joined into polylines, checked in the saved drawing; the same
// drawing as the link with the plain search gives (linkpline_reference.h),
// also with pieces stacked on one another, pieces whose boxes meet but
// which mostly never merge, and pieces far out and huge; and the user's
// break during the linking.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "base/tests/breakatpolls.h"
#include "contourtest.h"
#include "db/dbdatabase.h"
#include "editor/sysvars.h"
#include "linkpline_reference.h"

namespace {

using dvtest::V;

class LinkTest : public wktest::ContourTest {
 protected:
  AcDbObjectId line(double x0, double y0, double x1, double y1) {
    auto* l = new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0));
    l->setLayer(L"PART");
    return append(l);
  }
  AcDbObjectId arc(double cx, double cy, double r, double a0Deg, double a1Deg) {
    return append(new AcDbArc(AcGePoint3d(cx, cy, 0), r, a0Deg * M_PI / 180, a1Deg * M_PI / 180));
  }
  void beforeEach() { eval(L"(entmake '((0 . \"LAYER\") (2 . \"PART\") (70 . 0)))"); }
  // Links everything in model space.
  void linkAll(const wchar_t* precision = L"0.01") {
    EXPECT_EQ(eval(std::wstring(L"(qev_linkpolyline (ssget \"X\") ") + precision + L")"), L"nil");
  }

  // The benchmark's drawing of that many slots (bench/genlink.py), with
  // the entities of `more` (LISP, on its layers) added, saved complete as
  // name in the install folder.
  std::filesystem::path benchDrawing(int slots, const std::string& name, const std::wstring& more = L"") {
    const std::filesystem::path raw = install / (name + ".raw.dxf"), file = install / name;
    const std::string cmd = std::string("/usr/bin/python3 '") + DORVANE_SOURCE_DIR + "/bench/genlink.py' " +
                            std::to_string(slots) + " '" + raw.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::wstring error;
    EXPECT_NE(host->openDrawing(raw, error), nullptr) << dv::toUtf8(error);
    if (!more.empty()) {
      EXPECT_EQ(eval(more), L"T");
    }
    EXPECT_TRUE(host->saveDrawing(acDocManager->curDocument(), file, error)) << dv::toUtf8(error);
    host->closeDrawing(acDocManager->curDocument());
    return file;
  }
  // Opens file as the current drawing.
  void open(const std::filesystem::path& file) {
    std::wstring error;
    ASSERT_NE(host->openDrawing(file, error), nullptr) << dv::toUtf8(error);
  }
  // The current drawing as its DXF file says it, and the drawing closed.
  std::string savedAndClosed(const std::string& name) {
    const std::filesystem::path file = install / name;
    std::wstring error;
    EXPECT_TRUE(host->saveDrawing(acDocManager->curDocument(), file, error)) << dv::toUtf8(error);
    host->closeDrawing(acDocManager->curDocument());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The closed polylines, circles and everything else of model space.
  struct Census {
    int closed = 0, circles = 0, other = 0;
    bool operator==(const Census&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Census& c) {
      return out << c.closed << " closed, " << c.circles << " circles, " << c.other << " other";
    }
  };
  static Census census() {
    Census c;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : ms->entityIds()) {
      if (id.isErased()) continue;
      const auto* ent = AcDbEntity::cast(dv::peekObject(id));
      const auto* pl = AcDbPolyline::cast(ent);
      if (pl && pl->isClosed()) ++c.closed;
      else if (AcDbCircle::cast(ent)) ++c.circles;
      else ++c.other;
    }
    ms->close();
    return c;
  }
};

TEST_F(LinkTest, OverlappingCollinearLinesMergeOnLayerZeroAndOthersStayApart) {
  beforeEach();
  line(0, 0, 10, 0);
  line(5, 0, 20, 0);        // overlaps: one line (0,0)-(20,0)
  line(0, 10, 30, 10);
  line(10, 10, 20, 10);     // lies on the longer one
  line(0, 20, 10, 20);
  line(12, 20, 20, 20);     // collinear with a gap
  line(0, 30, 10, 30);
  line(0, 31, 10, 31);      // parallel, apart
  linkAll();
  std::vector<std::vector<V>> got;
  for (const wktest::Saved& s : saved()) {
    EXPECT_EQ(s.type, "LWPOLYLINE");
    got.push_back(s.verts);
    if (s.verts.front().y < 15) EXPECT_EQ(s.layer, "0");
    else EXPECT_EQ(s.layer, "PART");
  }
  ASSERT_EQ(got.size(), 6u);
  auto has = [&](std::vector<V> want) {
    for (const auto& g : got)
      if (sameVerts(g, want) || sameVerts(g, dvtest::reversed(want))) return true;
    return false;
  };
  EXPECT_TRUE(has({{0, 0}, {20, 0}}));
  EXPECT_TRUE(has({{0, 10}, {30, 10}}));
  EXPECT_TRUE(has({{0, 20}, {10, 20}}));
  EXPECT_TRUE(has({{12, 20}, {20, 20}}));
  EXPECT_TRUE(has({{0, 30}, {10, 30}}));
  EXPECT_TRUE(has({{0, 31}, {10, 31}}));
}

TEST_F(LinkTest, ArcsOfOneCircleMergeAndDuplicateCirclesGo) {
  arc(0, 0, 10, 0, 90);
  arc(0, 0, 10, 45, 180);   // with the first: 0 to 180
  arc(50, 0, 10, 0, 90);
  arc(50, 0, 10, 30, 60);   // inside the first: erased
  for (int k = 0; k < 3; ++k) append(new AcDbCircle(AcGePoint3d(100, 0, 0), AcGeVector3d::kZAxis, 5));
  linkAll();
  const std::vector<wktest::Saved> ents = saved();
  const std::vector<wktest::Saved> polys = ofType(ents, "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 2u);
  // The kept arc is joined first; the merged one, drawn later, after it.
  EXPECT_TRUE(sameVerts(polys[0].verts, {{60, 0, std::tan(M_PI / 8)}, {50, 10}}));
  EXPECT_TRUE(sameVerts(polys[1].verts, {{10, 0, 1}, {-10, 0}}));
  EXPECT_EQ(ofType(ents, "CIRCLE").size(), 2u);  // of three equal circles, two remain
}

TEST_F(LinkTest, ArcsThatTogetherGoAllRoundStayAndNothingElseIsTouched) {
  beforeEach();
  // Their union would be a whole circle, which the ARC command refuses:
  // both arcs stay (and join at (5,0)), and the line drawn last keeps its
  // layer.
  arc(0, 0, 5, 0, 200);
  arc(0, 0, 5, 180, 360);
  line(20, 0, 30, 0);
  linkAll();
  const std::vector<wktest::Saved> polys = ofType(saved(), "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(polys[0].layer, "0");
  EXPECT_EQ(polys[0].verts.size(), 3u);
  EXPECT_NEAR(polys[0].verts[1].x, 5, 1e-9);
  EXPECT_NEAR(polys[0].verts[1].y, 0, 1e-9);
  EXPECT_EQ(polys[1].layer, "PART");
  EXPECT_TRUE(sameVerts(polys[1].verts, {{20, 0}, {30, 0}}));
}

TEST_F(LinkTest, LooseLinesAndExplodedPolylinesCloseAndOnlyTheLastIsThinned) {
  beforeEach();
  // A rectangle with a slightly bent bottom edge, as loose lines drawn
  // every which way; then the same shape as a closed polyline.
  line(0, 0, 10, 0.05);
  line(20, 0, 10, 0.05);
  line(20, 0, 20, 10);
  line(20, 10, 0, 10);
  line(0, 0, 0, 10);
  draw(L"PL", {{100, 0}, {110, 0.05}, {120, 0}, {120, 10}, {100, 10}}, true);
  linkAll(L"0.1");
  const std::vector<wktest::Saved> polys = ofType(saved(), "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 2u);
  for (const wktest::Saved& p : polys) EXPECT_TRUE(p.closed);
  EXPECT_EQ(polys[0].verts.size(), 5u);  // not the last: kept as joined
  EXPECT_EQ(polys[1].verts.size(), 4u);  // the last: its bent vertex thinned away
  EXPECT_EQ(modelSpaceCount(), 2);
}

TEST_F(LinkTest, OsmodeThatCannotBeSetChangesNothingAndBothVariablesAreRestored) {
  beforeEach();
  draw(L"PL", {{0, 0}, {10, 0}, {10, 10}}, false);
  line(10, 10, 0, 10);
  eval(L"(setvar \"OSMODE\" 37)");
  eval(L"(setvar \"CMDECHO\" 1)");
  linkAll();
  EXPECT_EQ(eval(L"(getvar \"OSMODE\")"), L"37");
  EXPECT_EQ(eval(L"(getvar \"CMDECHO\")"), L"1");
  EXPECT_EQ(modelSpaceCount(), 1);

  eval(L"(command \"ERASE\" \"L\" \"\")");
  draw(L"PL", {{0, 0}, {10, 0}, {10, 10}}, false);
  line(10, 10, 0, 10);
  const std::wstring before = drawingText();
  dv::bindSysVar(L"OSMODE", [] { return dv::SysVarValue::shortValue(37); }, [](const dv::SysVarValue&) { return false; });
  linkAll();
  dv::bindSysVar(L"OSMODE", nullptr, nullptr);
  EXPECT_EQ(drawingText(), before);  // the polyline is not exploded
  EXPECT_EQ(eval(L"(getvar \"CMDECHO\")"), L"1");
}

// Pieces that test the join's order and the merges' odd cases: a locked
// layer, a line not parallel to XY, branching and open chains drawn out of
// order, lines of no length, equal lines, an open polyline, arcs that
// overlap across their zero angle, three equal circles.
const wchar_t* const kOddPieces = LR"((progn
  (entmake '((0 . "LAYER") (2 . "LOCKED") (70 . 4)))
  (defun ln (a b lay) (entmake (list '(0 . "LINE") (cons 8 lay) (cons 10 a) (cons 11 b))))
  (defun ar (c r s e)
    (entmake (list '(0 . "ARC") '(8 . "PART") (cons 10 c) (cons 40 r) (cons 50 (* (atan 1) (/ s 45.0)))
                   (cons 51 (* (atan 1) (/ e 45.0))))))
  (ln '(300 0) '(310 0) "LOCKED") (ln '(310 0) '(310 5) "PART") (ln '(300 5) '(300 0) "PART")
  (ln '(310 5) '(300 5) "PART")
  (entmake '((0 . "LINE") (8 . "PART") (10 0.0 -50.0 0.0) (11 10.0 -50.0 5.0)))
  (ln '(410 0) '(420 0) "PART") (ln '(410 10) '(410 0) "PART") (ln '(400 0) '(410 0) "PART")
  (ln '(410 10) '(400 0) "PART") (ln '(420 0) '(420 10) "PART") (ln '(420 10) '(410 10) "PART")
  (foreach i '(3 0 6 1 7 2 5 4)
    (if (= (rem i 3) 0)
      (ln (list (+ 505 (* i 5)) (* 5 (rem (1+ i) 2))) (list (+ 500 (* i 5)) (* 5 (rem i 2))) "PART")
      (ln (list (+ 500 (* i 5)) (* 5 (rem i 2))) (list (+ 505 (* i 5)) (* 5 (rem (1+ i) 2))) "PART")))
  (ln '(700 0) '(700 0) "PART") (ln '(700 0) '(700 0) "PART") (ln '(700 0) '(705 0) "PART")
  (ln '(800 0) '(810 0) "PART") (ln '(810 0) '(800 0) "PART") (ln '(810 0) '(810 5) "PART")
  (entmake '((0 . "LWPOLYLINE") (8 . "PART") (90 . 3) (70 . 0) (10 900.0 0.0) (42 . 0.5) (10 910.0 0.0)
             (10 910.0 10.0)))
  (ln '(900 0) '(900 10) "PART")
  (ar '(1000 0) 5 330 30) (ar '(1000 0) 5 0 60)
  (repeat 3 (entmake '((0 . "CIRCLE") (8 . "PART") (10 1100.0 0.0) (40 . 2.0))))
  T))";

// Pieces stacked on one another, which the merges' searches meet many at a
// time: lines drawn again and again (either way round), lines moved by
// less than the merge's tolerances, diagonal lines a hair apart (stacked
// boxes that never merge), arcs drawn again and again and arcs of one
// circle stacked, a chain of overlapping lines each drawn five times, and
// at one point lines of no length, circles and arcs about it, the stacks
// drawn in turn.
const wchar_t* const kStackedPieces = LR"((progn
  (defun ln (a b) (entmake (list '(0 . "LINE") '(8 . "PART") (cons 10 a) (cons 11 b))))
  (defun ar (c r s e) (entmake (list '(0 . "ARC") '(8 . "PART") (cons 10 c) (cons 40 r) (cons 50 s) (cons 51 e))))
  (setq k 0)
  (repeat 40
    (ln '(0 -100) '(10 -100)) (ln '(10 -100) '(0 -100))
    (ln (list (* k 1e-9) -110) (list (+ 10 (* k 1e-9)) (- -110 (* k 1e-8))))
    (ln (list 30 (+ -110 (* k 1e-6))) (list 40 (+ -100 (* k 1e-6))))
    (ar '(0 -130) 5 0.0 1.5)
    (ar '(20 -130) 5 (* 0.01 k) (+ 1.5 (* 0.02 (rem k 7))))
    (if (< k 20) (repeat 5 (ln (list (* 3 k) -150) (list (+ 5 (* 3 k)) -150))))
    (ln '(50 -170) '(50 -170))
    (entmake '((0 . "CIRCLE") (8 . "PART") (10 50.0 -170.0) (40 . 1.0)))
    (ar '(50 -170) 1 0.0 3.0)
    (setq k (1+ k)))
  T))";

// Pieces whose boxes meet but which mostly never merge, each with some that
// do: a dense slanted hatch (with lines drawn again further along it, and
// lines from a hatch line's start a hair off its direction); a fan of lines
// from one point all round (the opposite ones merge into lines through it,
// some drawn toward it, some a hair off another's direction) and lines
// across it; lines from one point a hair either side of a whole and a half
// turn (directions just above 0, just below pi and 2pi, just above pi,
// some drawn toward it); pairs of overlapping lines 0.0009 apart in
// direction, their directions swept round in steps that fall on every
// side of the searches' direction ranges; and arcs and circles about one
// centre, of radii 0.01 and 0.013 apart, with some of one circle (radius
// and centre a little off) that merge or go.
const wchar_t* const kHatch = LR"((progn
  (defun ln (a b) (entmake (list '(0 . "LINE") '(8 . "PART") (cons 10 a) (cons 11 b))))
  (setq i 0)
  (repeat 300
    (setq o (/ (* i 100.0) 300))
    (ln (list o -300.0) (list (+ o 100.0) -200.0))
    (if (= (rem i 7) 0) (ln (list (+ o 130.0) -170.0) (list (+ o 30.0) -270.0)))
    (if (= (rem i 11) 0) (ln (list o -300.0) (list (+ o 100.0) -199.92)))
    (setq i (1+ i)))
  T))";

const wchar_t* const kFan = LR"((progn
  (defun ln (a b) (entmake (list '(0 . "LINE") '(8 . "PART") (cons 10 a) (cons 11 b))))
  (setq i 0 c '(0.0 -400.0) turn (* 8 (atan 1)))
  (repeat 400
    (setq a (+ (* i (/ turn 400)) (* 0.0001 (rem (* i i) 7))) e (polar c a 50.0))
    (if (= (rem i 3) 0) (ln e c) (ln c e))
    (if (= (rem i 13) 0) (ln c (polar c (+ a 0.0006) 30.0)))
    (if (= (rem i 8) 0) (ln (polar c (+ a 0.003) -40.0) (polar c (+ a 0.003) 40.0)))
    (setq i (1+ i)))
  T))";

const wchar_t* const kHalfTurns = LR"((progn
  (defun ln (a b) (entmake (list '(0 . "LINE") '(8 . "PART") (cons 10 a) (cons 11 b))))
  (setq g 0 half (* 4 (atan 1)))
  (foreach eps '(1e-5 4e-5 5.2e-5 9e-5 2e-4 4.9e-4 6e-4 9e-4)
    (setq p (list (* 40.0 g) -500.0) k 0)
    (foreach a (list eps (- half eps) (+ half eps) (- (* 2 half) eps) (* 0.5 eps) (- half (* 0.3 eps)))
      (setq e (polar p a (+ 10.0 k)))
      (if (= (rem (+ g k) 2) 0) (ln p e) (ln e p))
      (setq k (1+ k)))
    (setq g (1+ g)))
  T))";

const wchar_t* const kSweptPairs = LR"((progn
  (defun ln (a b) (entmake (list '(0 . "LINE") '(8 . "PART") (cons 10 a) (cons 11 b))))
  (setq k 0)
  (repeat 360
    (setq a (+ 0.0003 (* k 0.0174)) p (list (* 30.0 (rem k 20)) (- -600.0 (* 30.0 (/ k 20)))) q (polar p a 4.0))
    (ln p (polar p a 10.0))
    (if (= (rem k 2) 0) (ln q (polar q (+ a 0.0009) 10.0)) (ln (polar q (+ a 0.0009) 10.0) q))
    (setq k (1+ k)))
  T))";

const wchar_t* const kConcentric = LR"((progn
  (defun ar (c r s e) (entmake (list '(0 . "ARC") '(8 . "PART") (cons 10 c) (cons 40 r) (cons 50 s) (cons 51 e))))
  (defun ci (c r) (entmake (list '(0 . "CIRCLE") '(8 . "PART") (cons 10 c) (cons 40 r))))
  (setq i 0 c '(0.0 -1500.0))
  (repeat 200
    (setq r (+ 1.0 (* 0.01 i)))
    (ar c r 0.0 1.5)
    (if (= (rem i 5) 0) (ar c (+ r (nth (rem (/ i 5) 4) '(0.0 3e-5 9e-5 -9e-5))) 1.0 2.5))
    (if (= (rem i 9) 0) (ar '(5e-5 -1500.0) (- r 5e-5) 2.0 3.0))
    (if (< i 100) (ci c (+ 0.5 (* 0.013 i))))
    (if (= (rem i 4) 0) (ci c (+ 0.5 (* 0.013 (/ i 2)) (nth (rem i 3) '(5e-5 -5e-5 9e-5)))))
    (setq i (1+ i)))
  T))";

// Arcs about one centre, in rings of one radius each: a dashed circle (60
// arcs each 0.4 of their step, every 6th a whole step long, so that it
// touches the next end to end), drawn out of order with centres and radii
// a little off, either side of the edges of the searches' buckets; arcs
// end to end with gaps about the angle tolerance (or overlapping a
// little); arcs across angle 0 (which merge only with those whose angles,
// as numbers, meet theirs) and one that with another goes more than all
// round; an arc whose start is its end, one that goes all but round, and
// circles on its ring, one drawn twice; and an arc drawn three times and
// again later, among arcs with its start or its end.
const wchar_t* const kOneCircle = LR"((progn
  (defun ar (c r s e) (entmake (list '(0 . "ARC") '(8 . "PART") (cons 10 c) (cons 40 r) (cons 50 s) (cons 51 e))))
  (defun ci (c r) (entmake (list '(0 . "CIRCLE") '(8 . "PART") (cons 10 c) (cons 40 r))))
  (setq turn (* 8 (atan 1)) c '(0.0 -2000.0) step (/ turn 60) i 0)
  (repeat 60
    (setq k (rem (* i 7) 60) a (* k step))
    (ar (list (nth (rem i 3) '(0.0 -5e-5 4e-5)) (+ -2000.0 (nth (rem i 4) '(0.0 3e-5 -4e-5 6e-5))))
        (+ 20.0 (nth (rem i 5) '(0.0 -5e-5 4e-5 -2e-5 0.0)))
        a (+ a (* (if (= (rem k 6) 0) 1.0 0.4) step)))
    (setq i (1+ i)))
  (setq step (/ turn 24) i 0)
  (repeat 24
    (setq k (rem (* i 5) 24))
    (ar c 30.0 (+ (* k step) (nth (rem k 8) '(0.0 5e-6 9.99e-6 1e-5 1.001e-5 2e-5 -1e-6 -3e-5))) (* (1+ k) step))
    (setq i (1+ i)))
  (foreach se '((5.9 0.3) (6.1 6.25) (0.0 0.2) (6.2 0.1) (0.3 0.5) (6.28318 0.05) (0.25 5.95) (0.3 0.30001))
    (ar c 40.0 (car se) (cadr se)))
  (foreach se '((1.0 1.0) (0.0 6.2831852) (1.0 2.0) (2.0 2.000001) (6.2831852 1.0))
    (ar c 50.0 (car se) (cadr se)))
  (ci c 50.0) (ci c 50.0) (ci '(5e-5 -2000.0) 50.00005)
  (setq i 0)
  (foreach se '((1.0 2.0) (1.0 2.0) (1.0 2.5) (1.0 2.0) (0.5 2.0) (1.5 1.50001) (1.0 2.0) (2.0 2.5))
    (ar (if (= (rem i 2) 0) c '(-5e-5 -2000.0)) 60.0 (car se) (cadr se))
    (setq i (1+ i)))
  T))";

TEST_F(LinkTest, TheBenchDrawingComesOutAsTryingEveryPairAndJoiningAgainstTheWholeSet) {
  const struct {
    const char* name;
    const wchar_t* more;
  } cases[] = {{"odd", kOddPieces},     {"stacked", kStackedPieces}, {"hatch", kHatch},
               {"fan", kFan},            {"half-turns", kHalfTurns},  {"swept-pairs", kSweptPairs},
               {"concentric", kConcentric}, {"one-circle", kOneCircle}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    const std::filesystem::path file = benchDrawing(60, "link60-" + name + ".dxf", c.more);
    open(file);
    linkAll();
    const Census linked = census();
    const std::string got = savedAndClosed("linked-" + name + ".dxf");

    // The same drawing, linked with the plain search and then thinned by
    // the tool (a call on one circle: nothing to link, the last polyline
    // thinned).
    open(file);
    ads_name all;
    ASSERT_EQ(acedSSGet(L"X", nullptr, nullptr, nullptr, all), RTNORM);
    linkref::link(all);
    EXPECT_EQ(eval(L"(qev_linkpolyline (ssadd (ssname (ssget \"X\" '((0 . \"CIRCLE\"))) 0)) 0.01)"), L"nil");
    const std::string want = savedAndClosed("reference-" + name + ".dxf");
    EXPECT_TRUE(got == want) << "the linked drawing differs from the reference's (" << got.size() << " and "
                             << want.size() << " bytes); both are in " << install.string();
    // Every slot came out closed (the added pieces close none).
    EXPECT_EQ(linked.closed, 60);
  }
}

// Four pairs of overlapping lines and four of overlapping arcs, apart from
// each other and from the bench drawing's slots, and a current layer CUR.
const wchar_t* const kMergePairs = LR"((progn
  (entmake '((0 . "LAYER") (2 . "CUR") (70 . 0)))
  (foreach x '(0 30 60 90)
    (entmake (list '(0 . "LINE") '(8 . "PART") (list 10 x -40.0) (list 11 (+ x 6.0) -40.0)))
    (entmake (list '(0 . "LINE") '(8 . "PART") (list 10 (+ x 10.0) -40.0) (list 11 (+ x 4.0) -40.0)))
    (entmake (list '(0 . "ARC") '(8 . "PART") (list 10 x -60.0) '(40 . 5.0) '(50 . 0.0) '(51 . 2.0)))
    (entmake (list '(0 . "ARC") '(8 . "PART") (list 10 x -60.0) '(40 . 5.0) '(50 . 1.0) '(51 . 3.0))))
  T))";

TEST_F(LinkTest, TheUsersBreakDuringTheLinkingCancelsTheCallAndLeavesNothingHalfDone) {
  // The break lands at each poll in turn: in the evaluation, in the
  // explode, between two merges of lines or of arcs, in the circles, in
  // the join. Whichever it is, the call is cancelled with OSMODE and
  // CMDECHO back, no object is left open, no merge is half made (a merged
  // line is drawn on the current layer, then moved to "0"), and linking
  // again finishes the job as one call does.
  const std::filesystem::path file = benchDrawing(8, "link8.dxf", kMergePairs);
  open(file);
  linkAll();
  const Census once = census();
  host->closeDrawing(acDocManager->curDocument());
  ASSERT_EQ(once.closed, 8);
  constexpr int kLineMerges = 5, kArcMerges = 5;  // the pairs and one slot's each

  const auto count = [](const wchar_t* filter) {
    return eval(std::wstring(L"(if (setq s (ssget \"X\" '") + filter + L")) (sslength s) 0)");
  };
  // Each run starts from the file as saved; it is opened with the
  // variables set before the break's budget is, so that only the call
  // meets the break.
  const auto start = [&] {
    open(file);
    eval(L"(setvar \"CLAYER\" \"CUR\") (setvar \"OSMODE\" 37) (setvar \"CMDECHO\" 1)");
  };
  bool linesPartly = false, arcsPartly = false;  // a break seen between two merges
  start();
  const std::uint64_t cancelled = dvtest::breakAtEveryPoll(
      [] { return eval(L"(qev_linkpolyline (ssget \"X\") 0.01)") == L"error: Function cancelled"; },
      [&] {
        EXPECT_EQ(eval(L"(getvar \"OSMODE\")"), L"37");
        EXPECT_EQ(eval(L"(getvar \"CMDECHO\")"), L"1");
        EXPECT_EQ(dv::openObjectCount(), 0u);
        EXPECT_EQ(count(L"((8 . \"CUR\"))"), L"0");
        // Before the join (no polyline left or made yet), during the merges.
        if (count(L"((0 . \"LWPOLYLINE\"))") == L"0") {
          const int lines = std::stoi(count(L"((0 . \"LINE\") (8 . \"0\"))"));
          const int arcs = std::stoi(count(L"((0 . \"ARC\") (8 . \"0\"))"));
          linesPartly = linesPartly || (lines > 0 && lines < kLineMerges);
          arcsPartly = arcsPartly || (lines == kLineMerges && arcs > 0 && arcs < kArcMerges);
        }
        linkAll();
        EXPECT_EQ(census(), once);
        host->closeDrawing(acDocManager->curDocument());
        start();
      });
  // The run that completed: as one call.
  EXPECT_EQ(census(), once);
  host->closeDrawing(acDocManager->curDocument());
  EXPECT_GT(cancelled, 100u);
  EXPECT_TRUE(linesPartly);
  EXPECT_TRUE(arcsPartly);
}

TEST_F(LinkTest, PiecesFarOutAndHugeArePairedAsTryingEveryPair) {
  // Made in memory (a drawing file would round them): long lines far out,
  // slanted and along an axis, overlapping and touching one another and
  // lines near the origin (and longer ones, whose squared lengths
  // overflow, end to end and lying along each other), and arcs and circles of radii
  // near the largest number, of one circle or not, some with centres
  // there, and arcs of one circle end to end with centres far out.
  const double big = std::numeric_limits<double>::max();
  const std::filesystem::path file = benchDrawing(8, "link8-huge.dxf");
  const auto pieces = [&] {
    beforeEach();
    line(-1e150, 0, 1e150, 0);
    line(0, 0, 10, 0);
    line(1e150, 1e150, 3e150, 3e150);
    line(4e150, 4e150, 2e150, 2e150);
    line(4e150, 4e150, 4e150 + 1e135, 4e150 + 1e135);
    line(3e150, 3e150, 3e150 + 1e149, 3e150 - 1e149);
    line(1e153, -1e153, 1e153 + 1e140, -1e153 - 1e140);
    line(1e153 + 2e140, -1e153 - 2e140, 1e153 - 2e140, -1e153 + 2e140);
    // Longer than the touch test measures: such lines touch only end to end.
    line(-1e155, 5, 1e155, 5);
    line(1e155, 5, 3e155, 5);
    line(0, 5, 1e155, 5);
    for (const double r : {0.9 * big, big, 0.9 * big, 5.0})
      arc(0, -60, r, 0, 90), arc(0, -60, r, 45, 120);
    arc(big, big, 5, 0, 90);
    arc(big, big, 5, 45, 120);
    // Arcs of one circle end to end far out, and with a gap.
    for (const double a : {0.0, 60.0, 120.0, 200.0}) arc(1e15, -1e15, 3, a, a + 60), arc(0, -big, 5, a, a + 60);
    for (const double r : {big, 0.5 * big, big, 0.5 * big, 2.0})
      append(new AcDbCircle(AcGePoint3d(-big, -60, 0), AcGeVector3d::kZAxis, r));
  };
  open(file);
  pieces();
  linkAll();
  const std::wstring got = drawingText();
  host->closeDrawing(acDocManager->curDocument());

  open(file);
  pieces();
  ads_name all;
  ASSERT_EQ(acedSSGet(L"X", nullptr, nullptr, nullptr, all), RTNORM);
  linkref::link(all);
  EXPECT_EQ(eval(L"(qev_linkpolyline (ssadd (ssname (ssget \"X\" '((0 . \"CIRCLE\"))) 0)) 0.01)"), L"nil");
  EXPECT_EQ(got, drawingText());
  host->closeDrawing(acDocManager->curDocument());
}

TEST_F(LinkTest, BadArgumentsChangeNothing) {
  draw(L"PL", {{0, 0}, {10, 0}, {10, 10}}, false);
  const std::wstring before = drawingText();
  for (const wchar_t* call : {L"(qev_linkpolyline (ssget \"X\"))", L"(qev_linkpolyline 1 0.1)", L"(qev_linkpolyline)"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(transcript(), L"\nParam(ads_name) error! [_command (qev_linkpolyline  ss1 precision)]");
  }
  EXPECT_EQ(eval(L"(qev_linkpolyline pl 0.1)"), L"nil");  // a name passes, links nothing
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
