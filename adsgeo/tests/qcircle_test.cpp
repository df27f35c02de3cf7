// qev_qcircle and qev_mcdchk through the host: holes and blocks like the
// picked one, and mark blocks that lie on each other.

#include <gtest/gtest.h>

#include <string>

#include "host/tests/testkit/modulehost.h"

namespace {

// An empty block definition: LISP cannot make one here.
void defineBlock(const wchar_t* name) {
  AcDbBlockTable* table = nullptr;
  acdbCurDwg()->getBlockTable(table, AcDb::kForWrite);
  auto* record = new AcDbBlockTableRecord();
  record->setName(name);
  table->add(record);
  record->close();
  table->close();
}

class LikeEntities : public dvtest::ModuleHostTest {
 protected:
  LikeEntities() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    if (HasFatalFailure()) return;
    eval(L"(foreach n '(\"L1\" \"L2\") (entmake (list '(0 . \"LAYER\") (cons 2 n) '(70 . 0) '(62 . 7))))");
    defineBlock(L"HOLE");
    defineBlock(L"PIN");
    // (ci x y r) and (ar x y r): a circle and an arc on L1; (ins block x y
    // layer) a block reference; (recolour e c) gives e colour c.
    eval(L"(defun ci (x y r) (entmake (list '(0 . \"CIRCLE\") '(8 . \"L1\") (list 10 x y 0.0) (cons 40 r)))"
         L" (entlast))");
    eval(L"(defun ar (x y r) (entmake (list '(0 . \"ARC\") '(8 . \"L1\") (list 10 x y 0.0) (cons 40 r)"
         L" '(50 . 0.0) '(51 . 3.0))) (entlast))");
    eval(L"(defun ins (b x y lay) (entmake (list '(0 . \"INSERT\") (cons 2 b) (cons 8 lay) (list 10 x y 0.0)))"
         L" (entlast))");
    eval(L"(defun recolour (e c) (entmod (append (entget e) (list (cons 62 c)))) e)");
  }
  // The names in `vars` whose entities the set `r` holds, in that order.
  static std::wstring members(const std::wstring& call, const wchar_t* vars) {
    return eval(L"(setq r " + call + L" out nil) (foreach v '" + vars +
                L" (if (ssmemb (eval v) r) (setq out (cons v out)))) (list (sslength r) (reverse out))");
  }
};

TEST_F(LikeEntities, BlockReferencesOfTheSameBlockOnTheSameLayer) {
  eval(L"(setq a (ins \"HOLE\" 0.0 0.0 \"L1\") b (ins \"HOLE\" 10.0 0.0 \"L1\") c (ins \"HOLE\" 20.0 0.0 \"L2\")"
       L" d (ins \"PIN\" 30.0 0.0 \"L1\") e (ci 0.0 0.0 1.0))");
  EXPECT_EQ(members(L"(qev_qcircle a)", L"(a b c d e)"), L"(2 (A B))");
  EXPECT_EQ(members(L"(qev_qcircle c)", L"(a b c d e)"), L"(1 (C))");
  EXPECT_EQ(eval(L"(boundp 'circle#cen)"), L"nil");  // only circle picks leave centres
}

TEST_F(LikeEntities, LoneCirclesMatchOnlyOtherLoneCircles) {
  eval(L"(setq a (ci 0.0 0.0 2.0) b (ci 10.0 0.0 2.0) c (ar 20.0 0.0 2.0) d (ci 30.0 0.0 2.0) d2 (ci 30.0 0.0 3.0)"
       L" e (recolour (ci 40.0 0.0 2.0) 1) f (ci 50.0 0.0 2.5))");
  // d has a companion, e another colour, f another radius.
  EXPECT_EQ(members(L"(qev_qcircle a)", L"(a b c d d2 e f)"), L"(3 (A B C))");
  // In the order the set was built: the matches, then the pick.
  EXPECT_EQ(eval(L"circle#cen"), L"((10.0 0.0) (20.0 0.0) (0.0 0.0))");
}

TEST_F(LikeEntities, ConcentricPatternsMatchCompanionByCompanion) {
  // The pick: a circle of 2 with an arc of 3. b has the same pattern; c's
  // companion is another radius, d's another layer, e has two companions.
  eval(L"(setq a (ci 0.0 0.0 2.0) a1 (ar 0.0 0.0 3.0) b (ci 10.0 0.0 2.0) b1 (ar 10.0 0.0 3.0)"
       L" c (ci 20.0 0.0 2.0) c1 (ar 20.0 0.0 3.5) d (ci 30.0 0.0 2.0) d1 (ar 30.0 0.0 3.0)"
       L" e (ci 40.0 0.0 2.0) e1 (ar 40.0 0.0 3.0) e2 (ci 40.0 0.0 4.0))");
  eval(L"(entmod (subst '(8 . \"L2\") (assoc 8 (entget d1)) (entget d1)))");
  const wchar_t* all = L"(a a1 b b1 c c1 d d1 e e1 e2)";
  EXPECT_EQ(members(L"(qev_qcircle a)", all), L"(4 (A A1 B B1))");
  // A centre equal to the one before it is written once (the set holds
  // b b1 a a1: the matches first, then the pick and its companions).
  EXPECT_EQ(eval(L"circle#cen"), L"((10.0 0.0) (0.0 0.0))");
  EXPECT_EQ(members(L"(qev_qcircle a1)", all), L"(4 (A A1 B B1))");
  EXPECT_EQ(members(L"(qev_qcircle e2)", all), L"(3 (E E1 E2))");
}

TEST_F(LikeEntities, TheSetLastsUntilTheNextCall) {
  eval(L"(setq a (ci 0.0 0.0 2.0) b (ci 10.0 0.0 2.0) l (entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0))))");
  eval(L"(setq first (qev_qcircle a))");
  EXPECT_EQ(eval(L"(sslength first)"), L"2");
  const std::size_t sets = dv::selectionSetCount();
  EXPECT_EQ(eval(L"(sslength (qev_qcircle (entlast)))"), L"0");  // a line: an empty set
  EXPECT_EQ(eval(L"(sslength first)"), L"nil");
  EXPECT_EQ(dv::selectionSetCount(), sets);  // one set held at a time
}

TEST_F(LikeEntities, ArgumentsAndADrawingWithoutCandidates) {
  eval(L"(setq l (entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0))) l (entlast))");
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(qev_qcircle l)"), L"nil");
  EXPECT_EQ(transcript(), L"\n当前图中没有ARC,CIRCLE,BLOCK!\n");
  EXPECT_EQ(eval(L"(qev_qcircle \"l\")"), L"nil");
  EXPECT_EQ(dv::messageBoxes().back().text, L"第1个参数类型不对!");
  EXPECT_EQ(dv::selectionSetCount(), 0u);
}

class MarkDuplicates : public dvtest::ModuleHostTest {
 protected:
  MarkDuplicates() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    if (HasFatalFailure()) return;
    eval(L"(regapp \"AUTOMARK\")");
    defineBlock(L"MK");
    // (mark x y): a mark block with its data, the handle slot empty.
    eval(L"(defun mark (x y) (entmake (list '(0 . \"INSERT\") '(2 . \"MK\") (list 10 x y 0.0) (list -3 (list"
         L" \"AUTOMARK\" '(1000 . \"1\") '(1000 . \"2\") '(1000 . \"3\") '(1000 . \"4\") '(1070 . 5) '(1000 . \"\")))))"
         L" (entlast))");
    eval(L"(defun slot (e) (cdr (nth 6 (cadr (assoc -3 (entget e '(\"AUTOMARK\")))))))");
    eval(L"(defun own (e) (equal (slot e) (cdr (assoc 5 (entget e)))))");
  }
};

TEST_F(MarkDuplicates, MarksOnEachOtherGetTheirOwnHandles) {
  eval(L"(setq a (mark 0.0 0.0) b (mark 0.0 0.0) c (mark 5.0 0.0) d (mark 9.0 9.0)"
       L" plain (progn (entmake '((0 . \"INSERT\") (2 . \"MK\") (10 5.0 0.0 0.0))) (entlast)))");
  // d lies on a but is left out of the set.
  eval(L"(setq d2 (mark 9.0 9.0) ss (ssadd) ss (ssadd a ss) ss (ssadd b ss) ss (ssadd c ss) ss (ssadd plain ss))");
  eval(L"(setq ss (ssadd (entmake '((0 . \"CIRCLE\") (10 0.0 0.0 0.0) (40 . 1.0))) ss))");
  EXPECT_EQ(eval(L"(qev_mcdchk ss)"), L"nil");
  EXPECT_EQ(eval(L"(mapcar 'own (list a b c d d2))"), L"(T T nil nil nil)");
  EXPECT_EQ(eval(L"(slot c)"), L"\"\"");
  EXPECT_EQ(eval(L"(assoc -3 (entget plain '(\"AUTOMARK\")))"), L"nil");
}

TEST_F(MarkDuplicates, ABadArgumentIsRefusedWithoutAMessage) {
  eval(L"(setq a (mark 0.0 0.0) b (mark 0.0 0.0))");
  const std::size_t boxes = dv::messageBoxes().size();
  for (const wchar_t* call : {L"(qev_mcdchk)", L"(qev_mcdchk a)", L"(qev_mcdchk \"x\")"}) {
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
  }
  EXPECT_EQ(dv::messageBoxes().size(), boxes);
  EXPECT_EQ(eval(L"(mapcar 'own (list a b))"), L"(nil nil)");
}

}  // namespace
