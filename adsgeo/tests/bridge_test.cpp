// qev_ipartang through the host: bridges marked on wire-cut contours, their
// parallels drawn outside and recorded in the contour's QEV_PARTANG xdata.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "db/dxffile.h"
#include "host/tests/testkit/modulehost.h"

namespace {

class Bridges : public dvtest::ModuleHostTest {
 protected:
  Bridges() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    if (HasFatalFailure()) return;
    eval(L"(entmake '((0 . \"LAYER\") (2 . \"BR\") (70 . 0) (62 . 7)))");
    eval(L"(setvar \"CMDECHO\" 0)");
  }
  // A 10 x 10 square from (0, 0); counter-clockwise unless cw, closed unless
  // open (then without its left side).
  static void contour(bool cw = false, bool open = false) {
    const std::wstring pts = cw ? L"(10 0.0 0.0) (10 0.0 10.0) (10 10.0 10.0) (10 10.0 0.0)"
                                : L"(10 0.0 0.0) (10 10.0 0.0) (10 10.0 10.0) (10 0.0 10.0)";
    ASSERT_NE(eval(L"(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (100 . \"AcDbPolyline\") (90 . 4) (70 . " +
                   std::wstring(open ? L"0" : L"1") + L") " + pts + L"))"),
              L"nil");
    eval(L"(setq c (entlast))");
  }
  // The last hatch's boundary edges as (start end) pairs.
  static std::wstring hatchEdges() {
    return eval(L"(setq out nil pend nil) (foreach g (entget (entlast)) (cond ((= (car g) 10) (setq pend (cdr g)))"
                L" ((and pend (= (car g) 11)) (setq out (cons (list pend (cdr g)) out) pend nil))))"
                L" (reverse out)");
  }
  static std::wstring bridgeData() { return eval(L"(cdr (assoc -3 (entget c '(\"QEV_PARTANG\"))))"); }
  static std::wstring ipartang(const wchar_t* args) { return eval(std::wstring(L"(qev_ipartang ") + args + L")"); }
  static std::wstring parallelPoints() {
    return eval(L"(setq e (handent (cdr (last (cadr (assoc -3 (entget c '(\"QEV_PARTANG\"))))))))"
                L" (if e (mapcar 'cdr (vl-10 (entget e))))");
  }
};

TEST_F(Bridges, TwiceOnOneStretchErasesTheFirstParallel) {
  contour();
  eval(L"(defun vl-10 (l / out) (foreach g l (if (= (car g) 10) (setq out (cons g out)))) (reverse out))");
  EXPECT_EQ(ipartang(L"'(2.0 0.0 0.0) '(6.0 0.0 0.0) 0.5 1.0 \"BR\""), L"nil");
  eval(L"(setq first (entlast))");
  EXPECT_EQ(eval(L"(list (cdr (assoc 8 (entget first))) (cdr (assoc 70 (entget first))))"), L"(\"BR\" 0)");
  EXPECT_EQ(parallelPoints(), L"((2.0 -1.0) (6.0 -1.0))");  // outside the contour
  // The stretch's segment got the width; the split vertices were written.
  EXPECT_EQ(eval(L"(list (cdr (assoc 90 (entget c))) (nth 1 (member '(10 2.0 0.0) (entget c))))"), L"(6 (40 . 0.5))");

  EXPECT_EQ(ipartang(L"'(2.0 0.0 0.0) '(6.0 0.0 0.0) 0.5 1.0 \"BR\""), L"nil");
  EXPECT_EQ(eval(L"(entget first)"), L"nil");
  const std::wstring second = eval(L"(cdr (assoc 5 (entget (entlast))))");
  EXPECT_EQ(bridgeData(), L"((\"QEV_PARTANG\" (1010 2.0 0.0 0.0) (1010 6.0 0.0 0.0) (1005 . \"\")"
                          L" (1010 2.0 0.0 0.0) (1010 6.0 0.0 0.0) (1005 . " + second + L")))");

  // Width 0: the parallel goes, the segment loses its width, nothing new.
  EXPECT_EQ(ipartang(L"'(2.0 0.0 0.0) '(6.0 0.0 0.0) 0.0 1.0 \"BR\""), L"nil");
  EXPECT_EQ(eval(L"(entget (handent " + second + L"))"), L"nil");
  EXPECT_EQ(eval(L"(nth 1 (member '(10 2.0 0.0) (entget c)))"), L"(40 . 0.0)");
  EXPECT_EQ(countOf(bridgeData(), L"1005"), 2u);
  EXPECT_EQ(modelSpaceCount(), 1);
}

TEST_F(Bridges, AParallelOfAContourWithExtendedDataGetsItsOwnProperties) {
  // A wire path carries its WIRDIR record, which the parallel inherits;
  // its colour and linetype are at their defaults, so that the parallel's
  // list has no group for them until they are set.
  eval(L"(regapp \"WIRDIR\")");
  ASSERT_NE(eval(L"(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\")"
                 L" (100 . \"AcDbPolyline\") (90 . 4) (70 . 1) (10 0.0 0.0) (40 . 0.3) (41 . 0.3) (10 10.0 0.0)"
                 L" (10 10.0 10.0) (10 0.0 10.0) (-3 (\"WIRDIR\" (1070 . 1)))))"),
            L"nil");
  eval(L"(setq c (entlast))");
  for (int call = 0; call < 2; ++call) {  // the second on a contour that now has bridge xdata too
    SCOPED_TRACE(call);
    ipartang(L"'(2.0 0.0 0.0) '(6.0 0.0 0.0) 0.5 1.0 \"BR\"");
    EXPECT_EQ(eval(L"(setq d (entget (entlast) '(\"*\"))) (list (cdr (assoc 8 d)) (assoc 62 d) (assoc 6 d)"
                   L" (assoc -3 d) (cdr (assoc 40 d)))"),
              L"(\"BR\" nil nil nil 0.0)");  // colour and linetype BYLAYER, no xdata, no width
    EXPECT_EQ(countOf(eval(L"(entget c '(\"WIRDIR\"))"), L"WIRDIR"), 1u);
  }
  EXPECT_EQ(countOf(bridgeData(), L"1005"), 2u);
}

TEST_F(Bridges, BothDirectionsGetTheParallelOutside) {
  eval(L"(defun vl-10 (l / out) (foreach g l (if (= (car g) 10) (setq out (cons g out)))) (reverse out))");
  contour(true);
  ipartang(L"'(6.0 0.0 0.0) '(2.0 0.0 0.0) 0.5 1.0 \"BR\"");
  EXPECT_EQ(eval(L"(mapcar 'caddr (vl-10 (entget (entlast))))"), L"(-1.0 -1.0)");
}

TEST_F(Bridges, EqualPointsMarkTheWholeSegment) {
  contour();
  ipartang(L"'(4.0 0.0 0.0) '(4.0 0.0 0.0) 0.5 1.0 \"BR\"");
  EXPECT_EQ(bridgeData(), L"((\"QEV_PARTANG\" (1010 0.0 0.0 0.0) (1010 10.0 0.0 0.0) (1005 . " +
                              eval(L"(cdr (assoc 5 (entget (entlast))))") + L")))");
  EXPECT_EQ(eval(L"(cdr (assoc 90 (entget c)))"), L"4");  // nothing split
}

TEST_F(Bridges, AnOpenContourGetsNoClosingSegment) {
  contour(false, true);
  ipartang(L"'(2.0 0.0 0.0) '(6.0 0.0 0.0) 0.5 1.0 \"BR\"");
  EXPECT_EQ(eval(L"(list (cdr (assoc 90 (entget c))) (cdr (assoc 70 (entget c))))"), L"(6 0)");
  EXPECT_NE(bridgeData(), L"nil");
}

TEST_F(Bridges, AnotherApplicationsTriplesAreNotBridges) {
  contour();
  eval(L"(entmake '((0 . \"LINE\") (10 50.0 0.0 0.0) (11 60.0 0.0 0.0))) (setq ln (entlast))");
  eval(L"(regapp \"OTHERAPP\")");
  ipartang(L"'(2.0 0.0 0.0) '(6.0 0.0 0.0) 0.5 1.0 \"BR\"");
  // The other application's record names the line on the same stretch.
  eval(L"(entmod (append (entget c) (list (list -3 (list \"OTHERAPP\" '(1010 2.0 0.0 0.0) '(1010 6.0 0.0 0.0)"
       L" (cons 1005 (cdr (assoc 5 (entget ln)))))))))");
  ipartang(L"'(2.0 0.0 0.0) '(6.0 0.0 0.0) 0.5 1.0 \"BR\"");
  EXPECT_NE(eval(L"(entget ln)"), L"nil");
  EXPECT_EQ(countOf(bridgeData(), L"1005"), 2u);
}

TEST_F(Bridges, PointsOffTheContourChangeNothing) {
  contour();
  const std::wstring before = drawingText();
  dv::transcriptClear();
  ipartang(L"'(2.0 0.0 0.0) '(6.0 3.0 0.0) 0.5 1.0 \"BR\"");
  EXPECT_NE(transcript().find(L"输入的Pt2点不在该PLINE上!"), std::wstring::npos);
  EXPECT_EQ(drawingText(), before);
  dv::transcriptClear();
  EXPECT_EQ(ipartang(L"'(2.0 0.0 0.0) '(6.0 0.0 0.0) 1 1.0 \"BR\""), L"nil");
  EXPECT_NE(transcript().find(L"第三个参数应该是float型!"), std::wstring::npos);
  EXPECT_EQ(drawingText(), before);
}

TEST_F(Bridges, ParthatHatchesTheBandOnThePartHoldingPt3) {
  contour();
  eval(L"(entmake '((0 . \"LAYER\") (2 . \"HT\") (70 . 0) (62 . 7)))");
  EXPECT_EQ(eval(L"(qev_parthat 1.0 '(2.0 0.0 0.0) '(6.0 0.0 0.0) '(4.0 0.0 0.0) \"HT\" 0.5)"), L"nil");
  EXPECT_EQ(eval(L"(mapcar '(lambda (k) (cdr (assoc k (entget (entlast))))) '(0 8 2 41))"),
            L"(\"HATCH\" \"HT\" \"ANSI31\" 0.5)");
  EXPECT_EQ(hatchEdges(), L"(((2.0 -1.0 0.0) (6.0 -1.0 0.0)) ((6.0 -1.0 0.0) (6.0 0.0 0.0))"
                          L" ((6.0 0.0 0.0) (2.0 0.0 0.0)) ((2.0 0.0 0.0) (2.0 -1.0 0.0)))");
  EXPECT_EQ(modelSpaceCount(), 2);  // the contour and the hatch: no piece, parallel or outline left

  // Read back by ezdxf as an ANSI31 hatch.
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                     ("parthat_" + std::to_string(::getpid()) + ".dxf");
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(acdbCurDwg(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
  const std::string cmd = "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                          "h=[e for e in d.modelspace() if e.dxftype()=='HATCH'][0]; "
                          "print(h.dxf.pattern_name, h.dxf.layer, len(h.paths[0].edges))\" '" +
                          file.string() + "'";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  std::filesystem::remove(file);
  ASSERT_TRUE(got);
  EXPECT_EQ(std::string(line), "ANSI31 HT 4\n");
}

TEST_F(Bridges, ParthatWithPt3OnTheOtherPartTakesThatPart) {
  contour();
  eval(L"(entmake '((0 . \"LAYER\") (2 . \"HT\") (70 . 0) (62 . 7)))");
  eval(L"(qev_parthat 1.0 '(2.0 0.0 0.0) '(6.0 0.0 0.0) '(0.0 5.0 0.0) \"HT\" 0.5)");
  const std::wstring edges = hatchEdges();
  // From Pt2 round the contour to PtS, outside it.
  EXPECT_EQ(edges.rfind(L"(((6.0 -1.0 0.0) (11.0 -1.0 0.0))", 0), 0u) << dv::toUtf8(edges);
  EXPECT_NE(edges.find(L"((-1.0 11.0 0.0) (-1.0 -1.0 0.0))"), std::wstring::npos);
  EXPECT_EQ(countOf(edges, L"(("), 12u);
  EXPECT_EQ(eval(L"(qev_parthat 1.0 '(2.0 0.0 0.0) '(6.0 0.0 0.0) '(0.0 5.0 0.0) \"HT\")"), L"nil");
  EXPECT_EQ(dv::messageBoxes().back().text, L"只传入了5个参数,参数个数不够");
}

}  // namespace
