// qev_wcpw through LISP: the start-hole diameter chosen for each contour,
// the hole circles drawn, "#bdia" (grouping, order, rounding), and bad
// calls.

#include "autohost.h"

namespace {

using wktest::V;

class WcpwTest : public wktest::AutoHostTest {
 protected:
  // qev_wcpw on SS: arguments 2 to 10 with the draw flag, then the rest.
  static std::wstring wcpw(const wchar_t* draw, const std::wstring& rest) {
    return eval(std::wstring(L"(qev_wcpw ss 16 2 2 \"") + draw + L"\" 1 \"I\" \"N\" \"HOLES\" 3.0 " + rest + L")");
  }
  static std::vector<AcDbObjectId> holes() { return liveOf<AcDbCircle>(); }
  static double radiusOf(AcDbObjectId id) {
    AcDbCircle* c = nullptr;
    EXPECT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eOk);
    const double r = c->radius();
    c->close();
    return r;
  }
};

// A 40 x 20 plate (start point 3 inside the middle of its bottom side) and
// a 40 x 2 slot (too narrow for a lead-in of the short length 2 on its long
// sides: the start point 1 inside the middle of its right end).
std::vector<V> plate(double x, double y) { return {{x, y}, {x + 40, y}, {x + 40, y + 20}, {x, y + 20}}; }
std::vector<V> slot(double x, double y) { return {{x, y}, {x + 40, y}, {x + 40, y + 2}, {x, y + 2}}; }

TEST_F(WcpwTest, LargestDiameterThatFitsAroundTheStartPoint) {
  AcDbLayerTable* table = nullptr;
  ASSERT_EQ(acdbCurDwg()->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
  auto* rec = new AcDbLayerTableRecord();
  rec->setName(L"HOLES");
  ASSERT_EQ(table->add(rec), Acad::eOk);
  rec->close();
  table->close();
  makeSet(L"ss", {draw(slot(0, 0))});
  struct Case {
    const wchar_t* rest;  // arguments 11 onward
    const wchar_t* bdia;
    double radius;  // of the hole drawn, 0 for none
  };
  const Case cases[] = {
      // Margin 0.2: 3 needs 1.7 (more than the lead-in of 1), 1.5 needs 0.95.
      {L"1.2 0.4 2 0.5 0 1.2 0.2 3 1.5", L"((1.5 (39.0 1.0)))", 0.75},
      // Nothing fits: the smallest, drawn all the same.
      {L"1.2 0.4 2 0.5 0 1.2 0.2 3 2.5", L"((2.5 (39.0 1.0)))", 1.25},
      // A diameter of 0 is recorded, never drawn; other kinds of
      // candidates are passed over.
      {L"1.2 0.4 2 0.5 0 1.2 0.2 \"4\" 0", L"((0.0 (39.0 1.0)))", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.rest));
    EXPECT_EQ(wcpw(L"y", c.rest), L"nil");
    EXPECT_EQ(eval(L"#bdia"), c.bdia);
    const std::vector<AcDbObjectId> drawn = holes();
    ASSERT_EQ(drawn.size(), c.radius > 0 ? 1u : 0u);
    if (!drawn.empty()) {
      EXPECT_DOUBLE_EQ(radiusOf(drawn[0]), c.radius);
      bind(L"H", drawn[0]);
      EXPECT_EQ(eval(L"(cdr (assoc 8 (entget h)))"), L"\"HOLES\"");
      eval(L"(entdel h)");
    }
  }
  EXPECT_EQ(eval(L"(sslength ss)"), L"1");  // the caller's set lives on
}

TEST_F(WcpwTest, GroupsByDiameterInOrder) {
  // Diameters 2, 3 and 1, tried from 3: the plates take 3, the slot 1.
  const AcDbObjectId a = draw(plate(0.12345, 0));
  const AcDbObjectId s = draw(slot(0, 100));
  const AcDbObjectId b = draw(plate(100, 0));
  makeSet(L"ss", {a, s, b, circle(300, 300, 10), point(5, 5)});
  EXPECT_EQ(wcpw(L"N", L"1.2 0.4 2 0.5 0 1.2 0 2 3 1"), L"nil");
  EXPECT_EQ(eval(L"#bdia"), L"((3.0 (20.123 3.0) (120.0 3.0)) (1.0 (39.0 101.0)))");
  EXPECT_EQ(holes().size(), 1u);  // "N" draws nothing; the selected circle stays alone
}

TEST_F(WcpwTest, BadCallsChangeNothingAndKeepBdia) {
  const AcDbObjectId round = circle(0, 100, 5);
  makeSet(L"ss", {draw(plate(0, 0))});
  wcpw(L"N", L"1.2 0.4 2 0.5 0 1.2 0 3");
  ASSERT_EQ(eval(L"#bdia"), L"((3.0 (20.0 3.0)))");
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    bool message;
  };
  const Case cases[] = {
      {L"(qev_wcpw ss 16 2 2 \"Y\" 1 \"I\" \"N\" \"0\" \"3\" 1.2 0.4 2 0.5 0 1.2 0 3)", true},  // 10 a text
      {L"(qev_wcpw ss 16 2 2 \"Y\" 1 \"I\" \"N\" \"0\")", true},
      {L"(qev_wcpw ss 16 2 2 \"Y\" 1 \"I\" \"N\" \"0\" 3.0 1.2 0.4 2 0.5 0 1.2 0)", true},  // no diameter
      {L"(qev_wcpw \"ss\" 16 2 2 \"Y\" 1 \"I\" \"N\" \"0\" 3.0 1.2 0.4 2 0.5 0 1.2 0 3)", false},
      {L"(qev_wcpw)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.call));
    dv::transcriptClear();
    EXPECT_EQ(eval(c.call), L"nil");
    EXPECT_EQ(countOf(transcript(), L"\n Parameters error!"), c.message ? 1u : 0u);
  }
  // Nothing qualifies (only a circle): "#bdia" keeps its value.
  makeSet(L"ss", {round});
  wcpw(L"Y", L"1.2 0.4 2 0.5 0 1.2 0 3");
  EXPECT_EQ(eval(L"#bdia"), L"((3.0 (20.0 3.0)))");
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
