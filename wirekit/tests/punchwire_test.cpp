// Punch numbering (WIR xdata) and the wire-text summary (WIRTEXT, PELL1 and
// UDBOX xdata written by the tests), as the LISP layer calls them.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/session.h"
#include "lisp/extcall.h"
#include "wirekithost.h"

namespace {

class PunchWireTest : public wktest::WirekitHostTest {
 protected:
  // A closed polyline: the square of side a with its lower-left corner at (x, y).
  static AcDbObjectId square(double x, double y, double a) {
    auto* pl = new AcDbPolyline();
    const double pts[][2] = {{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}};
    for (unsigned i = 0; i < 4; ++i) pl->addVertexAt(i, AcGePoint2d(pts[i][0], pts[i][1]));
    pl->setClosed(true);
    return append(pl);
  }
  static void line() { append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0))); }
  static void setXData(AcDbObjectId id, const wchar_t* app, resbuf* items) {
    acdbRegApp(app);
    resbuf* head = acutBuildList(1001, app, 0);
    head->rbnext = items;
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(obj->setXData(head), Acad::eOk);
    obj->close();
    acutRelRb(head);
  }
  // The entity's xdata of app as LISP shows it.
  static std::wstring xdataOf(AcDbObjectId id, const wchar_t* app) {
    bind(L"X", id);
    return eval(L"(cdr (assoc -3 (entget x '(\"" + std::wstring(app) + L"\"))))");
  }
  static std::wstring wirOf(AcDbObjectId id) { return xdataOf(id, L"WIR"); }
  static std::wstring wir(const wchar_t* prefix, int n) {
    return L"((\"WIR\" (1002 . \"{\") (1000 . \"" + std::wstring(prefix) + L"\") (1070 . " + std::to_wstring(n) +
           L") (1002 . \"}\")))";
  }

  // A wire path with its three xdata: order number, PELL1 items 1..count
  // (item 2 the cut type, 3 the tolerance, 16 the angle, 19 the flag) and
  // UDBOX (a real when boxed).
  static AcDbObjectId wirePath(int order, const wchar_t* cut, const wchar_t* tol, double angle, const wchar_t* flag,
                               bool udbox = true, bool boxed = false, double width = 0.0, int count = 41) {
    auto* pl = new AcDbPolyline();
    pl->addVertexAt(0, AcGePoint2d(0, 0), 0, width, width);
    pl->addVertexAt(1, AcGePoint2d(order, 1));
    const AcDbObjectId id = append(pl);
    setXData(id, L"WIRTEXT", acutBuildList(1000, L"label", 1070, order, 1070, 99, 0));
    resbuf head{};
    resbuf* tail = &head;
    for (int k = 1; k <= count; ++k) {
      if (k == 16) tail = tail->rbnext = acutBuildList(1040, angle, 0);
      else if (k == 2 || k == 3 || k == 19) tail = tail->rbnext = acutBuildList(1000, k == 2 ? cut : k == 3 ? tol : flag, 0);
      else tail = tail->rbnext = acutBuildList(1000, std::to_wstring(k).c_str(), 0);
    }
    setXData(id, L"PELL1", head.rbnext);
    if (udbox) setXData(id, L"UDBOX", boxed ? acutBuildList(1000, L"b", 1040, 2.5, 0) : acutBuildList(1000, L"b", 0));
    return id;
  }
  // The order numbers of the set's entities, in set order.
  static std::wstring orderOf(const wchar_t* set) {
    return eval(std::wstring(L"(progn (setq i 0 out nil) (repeat (sslength ") + set +
                L") (setq out (cons (cdr (assoc 1070 (cdadr (assoc -3 (entget (ssname " + set +
                L" i) '(\"WIRTEXT\")))))) out) i (1+ i))) (reverse out))");
  }
  static std::wstring symbols() {
    return eval(L"(list oon iin opn total maxtol topangle topudbox)");
  }
};

// ---- punch numbering ----

TEST_F(PunchWireTest, EachDistinctAreaGetsTheNextNumberInTheOrderAsked) {
  // Three squares of side 10 and one of side 20, the big one leftmost.
  const AcDbObjectId big = square(0, 0, 20), a = square(30, 0, 10), b = square(50, 15, 10), c = square(70, 0, 10);
  EXPECT_EQ(eval(L"(qev_punch_no (ssget \"X\") \"l\" \"P-\" 1 \"N\")"), L"nil");
  EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
  EXPECT_EQ(wirOf(big), wir(L"P-", 1));
  for (AcDbObjectId id : {a, b, c}) EXPECT_EQ(wirOf(id), wir(L"P-", 2));

  // From the right, overwriting: the small ones come first.
  EXPECT_EQ(eval(L"(qev_punch_no (ssget \"X\") \"R\" \"Q\" 7.9 \"y\")"), L"nil");
  EXPECT_EQ(wirOf(c), wir(L"Q", 7));
  EXPECT_EQ(wirOf(big), wir(L"Q", 8));
  // Upwards: b stands highest.
  EXPECT_EQ(eval(L"(qev_punch_no (ssget \"X\") \"U\" \"U\" 1 \"Y\")"), L"nil");
  EXPECT_EQ(wirOf(b), wir(L"U", 1));
  EXPECT_EQ(wirOf(big), wir(L"U", 2));
  // Downwards: a and c stand lowest.
  EXPECT_EQ(eval(L"(qev_punch_no (ssget \"X\") \"D\" \"D\" -3 \"Y\")"), L"nil");
  EXPECT_EQ(wirOf(a), wir(L"D", -3));
  EXPECT_EQ(wirOf(big), wir(L"D", -2));
}

TEST_F(PunchWireTest, SizeOrderSharesNumbersOfNearEqualAreasAndKeepsExistingOnes) {
  const AcDbObjectId big = square(0, 0, 20), small = square(30, 0, 10), near = square(50, 0, 10.000004);
  EXPECT_EQ(eval(L"(qev_punch_no (ssget \"X\") \"S\" \"\" 1 \"N\")"), L"nil");
  EXPECT_EQ(wirOf(small), wir(L"", 1));
  EXPECT_EQ(wirOf(near), wir(L"", 1));
  EXPECT_EQ(wirOf(big), wir(L"", 2));
  // A new outline; the others keep their numbers, and it takes the number
  // its place gives it.
  const AcDbObjectId mid = square(80, 0, 15);
  line();
  EXPECT_EQ(eval(L"(qev_punch_no (ssget \"X\") \"S\" \"N\" 5 \"NO\")"), L"nil");
  EXPECT_EQ(wirOf(small), wir(L"", 1));
  EXPECT_EQ(wirOf(mid), wir(L"N", 6));
  EXPECT_EQ(wirOf(big), wir(L"", 2));
  // Another letter leaves the set order.
  host->activate(host->newDrawing());
  const AcDbObjectId first = square(50, 0, 10), second = square(0, 0, 20);
  EXPECT_EQ(eval(L"(qev_punch_no (ssget \"X\") \"Z\" \"x\" 3 \"N\")"), L"nil");
  EXPECT_EQ(wirOf(first), wir(L"x", 3));
  EXPECT_EQ(wirOf(second), wir(L"x", 4));
}

TEST_F(PunchWireTest, PunchArgumentsAreCheckedInOrderAndChangeNothing) {
  square(0, 0, 10);
  const std::wstring before = drawingText();
  const struct {
    const wchar_t* call;
    const wchar_t* message;
  } cases[] = {
      {L"(qev_punch_no \"x\" \"L\" \"P\" 1 \"N\")", L"\nParam error! "},
      {L"(qev_punch_no (ssget \"X\") 1 \"P\" 1 \"N\")", L"\nParam error! "},
      {L"(qev_punch_no (ssget \"X\") \"L\" nil 1 \"N\")", L"\nParam error! "},
      {L"(qev_punch_no (ssget \"X\") \"L\" \"P\" \"1\" \"N\")", L"\nParam error!"},
      {L"(qev_punch_no (ssget \"X\") \"L\" \"P\")", L"\nParam error!"},
      {L"(qev_punch_no (ssget \"X\") \"L\" \"P\" 1)", L"\nParam error! "},
      {L"(qev_punch_no (ssadd) \"L\" \"P\" 1 \"N\")", L""},
  };
  for (const auto& c : cases) {
    dv::transcriptClear();
    EXPECT_EQ(eval(c.call), L"nil") << dv::toUtf8(c.call);
    EXPECT_EQ(transcript(), c.message) << dv::toUtf8(c.call);
  }
  EXPECT_EQ(drawingText(), before);
}

// ---- wire-text summary ----

TEST_F(PunchWireTest, WireTextsComeBackInCuttingOrderWithTheirSummary) {
  wirePath(3, L"0", L"0.01", 0.0, L"0");
  wirePath(1, L"1", L"9", 0.0, L"1");
  wirePath(2, L"2", L"10", 0.0, L"0", true, true);
  wirePath(2, L"0", L"0.005", 0.0, L"x");
  wirePath(5, L"0", L"99", 0.0, L"0", false);  // no UDBOX: left out everywhere
  eval(L"(setq r (qev_key_sortwiretext (ssget \"X\")))");
  EXPECT_EQ(eval(L"(type r)"), L"PICKSET");
  // The paths with their three xdata, in cutting order (equal numbers keep
  // their set order).
  EXPECT_EQ(orderOf(L"r"), L"(1 2 2 3)");
  EXPECT_EQ(symbols(), L"(2 1 1 2 \"10\" \"N\" \"Y\")");
  // Tolerances without a number: the first in cutting order stays.
  host->activate(host->newDrawing());
  wirePath(2, L"0", L"a", 0.0, L"0");
  wirePath(1, L"0", L"b", 0.0, L"0");
  wirePath(3, L"0", L"c", 0.0, L"0");
  eval(L"(qev_key_sortwiretext (ssget \"X\"))");
  EXPECT_EQ(eval(L"maxtol"), L"\"b\"");
}

TEST_F(PunchWireTest, AnglesAndWidthsMakeThePathAngled) {
  wirePath(1, L"1", L"0.01", 0.0, L"1", true, false, 0.5);
  eval(L"(qev_key_sortwiretext (ssget \"X\"))");
  EXPECT_EQ(symbols(), L"(0 1 0 0 \"0.01\" \"Y\" \"N\")");
  host->activate(host->newDrawing());
  bind(L"E", wirePath(1, L"1", L"0.01", 1.5, L"1"));
  const std::size_t sets = dv::selectionSetCount();
  eval(L"(setq r (qev_key_sortwiretext e))");
  EXPECT_EQ(eval(L"(sslength r)"), L"1");
  EXPECT_EQ(symbols(), L"(0 1 0 0 \"0.01\" \"Y\" \"N\")");
  EXPECT_EQ(dv::selectionSetCount(), sets + 1);  // the result only
}

TEST_F(PunchWireTest, ShortPell1OrNoWireTextsOrABadArgument) {
  // Paths without WIRTEXT: the symbols at their start.
  line();
  eval(L"(qev_key_sortwiretext (ssget \"X\"))");
  EXPECT_EQ(symbols(), L"(0 0 0 0 \"\" \"N\" \"N\")");

  // A PELL1 list shorter than 41 items ends the call: no symbol changes.
  eval(L"(setq oon 'old)");
  wirePath(1, L"0", L"1", 0.0, L"0");
  wirePath(2, L"0", L"1", 0.0, L"0", true, false, 0.0, 40);
  EXPECT_EQ(eval(L"(sslength (qev_key_sortwiretext (ssget \"X\")))"), L"0");
  EXPECT_EQ(eval(L"oon"), L"OLD");

  dv::transcriptClear();
  EXPECT_EQ(eval(L"(sslength (qev_key_sortwiretext \"x\"))"), L"0");
  EXPECT_EQ(transcript(), L"\nParam(ads_name) error!");
  EXPECT_EQ(eval(L"(sslength (qev_key_sortwiretext (ssadd)))"), L"0");
  EXPECT_EQ(eval(L"oon"), L"OLD");
}

}  // namespace
