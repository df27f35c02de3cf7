// Entity data lists on drawings the tests make: Make, copies and offsets
// through the editor's commands, extended data, the wildcard match and the
// simple entity classes.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

#include "adsentities.h"
#include "adsface.h"
#include "adspline.h"
#include "plsegment.h"
#include "host/tests/testkit/modulehost.h"

namespace {

// Fixture whose tests run with a drawing open (AtStart::kDrawing), so entities can be created,
// modified and erased in it.
class Entities : public dvtest::ModuleHostTest {
 protected:
  Entities() : ModuleHostTest({}, AtStart::kDrawing) {}

  // The newest entity in the drawing. The tests compare it before and after a call to show that
  // the call appended nothing.
  static CAdsEntity last() {
    CAdsEntity e;
    e.Last();
    return e;
  }
  // The list as text, in the form the tests search, such as (1001 . "A1").
  static std::wstring listOf(const CAdsResbuf& l) { return dv::rbToString(l.getList()); }
  // Makes a line from a to b with the given list items after it.
  static CAdsResbufLine makeLine(const CGePiont& a, const CGePiont& b) {
    CAdsResbufLine line;
    CAdsEntity e;
    // Create appends a default line. SetGeData and Modify then write the requested endpoints, and
    // each step is expected to succeed.
    EXPECT_EQ(line.Create(e), RTNORM);
    line.SetGeData(CGeLine(a, b));
    EXPECT_EQ(line.Modify(), 1);
    return line;
  }
  static void regApp(const wchar_t* name) { acdbRegApp(name); }
  // One extended-data block: the 1001 application name followed by a single 1000 string.
  static resbuf* block(const wchar_t* app, const wchar_t* value) {
    return acutBuildList(1001, app, 1000, value, 0);
  }
  // A line from a to b written with one xdata block (app, value).
  static CAdsResbufLine lineWithXData(const CGePiont& a, const CGePiont& b, const wchar_t* app,
                                      const wchar_t* value) {
    regApp(app);
    CAdsResbufLine line = makeLine(a, b);
    // NewXData gives the list its -3 item. Without that item, AddXData fills the view alone and
    // the entity never sees the block, as the removal test shows at its end.
    line.NewXData();
    CAdsResbufXData view;
    line.getXData(view);
    view.AddXData(block(app, value));
    EXPECT_EQ(line.Modify(), 1);
    return line;
  }
};

TEST_F(Entities, MakeReloadsTheListOrNoticesNothingWasAppended) {
  CAdsResbufCircle c;
  CAdsEntity made;
  // Create reloads the list from the drawing, so the handle is filled in and the radius reads as
  // the default 1.
  ASSERT_EQ(c.Create(made), RTNORM);
  EXPECT_FALSE(made.IsNull());
  EXPECT_EQ(c.getHandle().IsEmpty(), false);  // the drawing's list, handle and all
  EXPECT_EQ(c.GetRadius(), 1.0);

  // A POLYLINE header is held until its SEQEND: nothing is appended yet.
  CAdsResbufEntity header;
  resbuf* list = acutBuildList(RTDXF0, L"POLYLINE", 70, 0, 0);
  header.Join(list);
  const std::wstring before = listOf(header);
  CAdsEntity held;
  // Make answers RTNORM even though nothing was appended. The entity stays null and the list keeps
  // its text.
  EXPECT_EQ(header.Make(held), RTNORM);
  EXPECT_TRUE(held.IsNull());
  EXPECT_EQ(listOf(header), before);
  // Discards the held POLYLINE header, so that later appends do not continue the unfinished
  // polyline.
  acdbEntMake(nullptr);

  // A refused list: the error, and the entity argument untouched.
  CAdsResbufEntity bad;
  // A linetype the drawing does not know makes it refuse the list.
  resbuf* nolinetype = acutBuildList(RTDXF0, L"LINE", 6, L"NO SUCH LINETYPE", 0);
  bad.Join(nolinetype);
  EXPECT_EQ(bad.Make(made), RTERROR);
  // made was not overwritten: it still names the circle, which is the newest entity.
  EXPECT_TRUE(made == last());
}

TEST_F(Entities, InitAndProperties) {
  CAdsResbufLine line = makeLine(CGePiont(0, 0, 5), CGePiont(1, 1, 7));
  CAdsResbufLine other;
  // init answers 0 for a null entity and 1 for a handle that names a line.
  EXPECT_EQ(other.init(CAdsEntity(), 0), 0);
  EXPECT_EQ(other.init(line.getHandle(), 0), 1);
  EXPECT_EQ(other.getEndPoint(), CGePiont(1, 1, 7));
  // 256 is BYLAYER. The line was created without a colour group.
  EXPECT_EQ(other.GetColorIndex(), 256);
  EXPECT_EQ(other.getLineType(), CString(L"ByLayer"));
  other.SetColorIndex(0);  // BYBLOCK reads as BYLAYER
  EXPECT_EQ(other.GetColorIndex(), 256);
  EXPECT_EQ(other.SetLayer(L"0"), 1);

  // To2D zeroes the z of both ends: (0,0,5) becomes (0,0,0) and (1,1,7) becomes (1,1,0).
  EXPECT_EQ(line.To2D(), 1);
  CAdsResbufLine flat;
  flat.init(line.getEntName(), 0);
  EXPECT_EQ(flat.getStartPoint(), CGePiont(0, 0, 0));
  EXPECT_EQ(flat.getEndPoint(), CGePiont(1, 1, 0));

  // SetProperties: a source without 48 (scale 1.0 left out) keeps the
  // target's scale; one with 48 passes it on.
  CAdsResbufLine target = makeLine(CGePiont(5, 5, 0), CGePiont(6, 6, 0));
  // Scale 3 on the target. The flat source still has scale 1, which its list leaves out as group
  // 48, so SetProperties must not overwrite the target's scale.
  target.SetLineTypeScale(3.0);
  target.SetProperties(flat);
  EXPECT_EQ(target.GetLineTypeScale(), 3.0);
  flat.SetLineTypeScale(2.0);
  target.SetProperties(flat);
  EXPECT_EQ(target.GetLineTypeScale(), 2.0);
  EXPECT_EQ(target.Modify(), 1);

  // After Del, init on the same name still answers 1, but the list reads as erased (IsNULL).
  EXPECT_EQ(flat.Del(), 1);
  CAdsResbufLine erased;
  EXPECT_EQ(erased.init(flat.getEntName(), 0), 1);
  EXPECT_TRUE(erased.IsNULL());
}

TEST_F(Entities, CirclesAndArcsSeenFromBelow) {
  CAdsResbufArc arc;
  // The extrusion (0,0,-1) mirrors the arc's x: the centre (5,2) reads as (-5,2). Each angle a
  // becomes π-a with start and end swapped, so 0..π/2 reads as π/2..π.
  resbuf* list = acutBuildList(RTDXF0, L"ARC", 10, std::array<double, 3>{5, 2, 0}.data(), 40, 1.0, 50, 0.0, 51,
                               std::numbers::pi / 2, 210, std::array<double, 3>{0, 0, -1}.data(), 0);
  arc.Join(list);
  EXPECT_EQ(arc.GetPointCenter().GePoint(), CGePiont(-5, 2, 0));
  EXPECT_NEAR(arc.GetStartAngle(), std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(arc.GetEndAngle(), std::numbers::pi, 1e-12);
  arc.SetPointCenter(CAdsGePoint3d(-5, 2, 0));
  EXPECT_EQ(arc.GetPointStart().GePoint(), CGePiont(5, 2, 0));
}

TEST_F(Entities, CopiesAndOffsetsThroughTheCommands) {
  CAdsResbufLine line = lineWithXData(CGePiont(0, 0, 0), CGePiont(10, 0, 0), L"KEEP", L"v");

  CAdsResbufLine copy;
  // getCopy makes a new entity with its own handle, in place, and the copy keeps the KEEP block of
  // extended data.
  ASSERT_EQ(line.getCopy(copy), 1);
  EXPECT_NE(copy.getHandle(), line.getHandle());
  EXPECT_EQ(copy.getEndPoint(), CGePiont(10, 0, 0));  // in place
  CAdsResbufXData copied;
  resbuf* lastItem = nullptr;
  ASSERT_TRUE(copy.getXData(copied));
  EXPECT_NE(copied.findXdata(L"KEEP", lastItem), nullptr);

  struct Case {
    CGePiont side;
    double y;
  } cases[] = {{CGePiont(5, 1, 0), 2.0}, {CGePiont(5, -1, 0), -2.0}};
  for (const Case& c : cases) {
    CAdsResbufLine off;
    ASSERT_EQ(line.getOffset(2.0, c.side, off), 1);
    EXPECT_EQ(off.getStartPoint(), CGePiont(0, c.y, 0));
    CAdsResbufXData x;
    EXPECT_TRUE(off.getXData(x));
  }

  CAdsResbufArc arc;
  CAdsEntity e;
  arc.Create(e);
  // A half circle of radius 1 about the origin, from angle 0 to π.
  arc.SetGeData([] {
    CGeArc a;
    a.m_ptCenter = CGePiont(0, 0, 0);
    a.m_dRadius = 1.0;
    a.SetStartAngle(0.0);
    a.m_dEndAngle = std::numbers::pi;
    return a;
  }());
  arc.Modify();
  const CAdsEntity before = last();
  CAdsResbufArc refused;
  // Toward (0,0.5), inside the arc, the radius would be 1-2 = -1. The call answers 0 and the
  // newest entity is unchanged.
  EXPECT_EQ(arc.getOffset(2.0, CGePiont(0, 0.5, 0), refused), 0);  // collapses past the centre
  EXPECT_TRUE(last() == before);
  CAdsResbufArc grown;
  // Outward the radius grows to 1+2 = 3.
  ASSERT_EQ(arc.getOffset(2.0, CGePiont(0, 5, 0), grown), 1);
  EXPECT_EQ(grown.GetRadius(), 3.0);
}

TEST_F(Entities, ExtendedDataAddedReplacedInPlaceAndRemoved) {
  for (const wchar_t* app : {L"A1", L"B2", L"C3"}) regApp(app);
  CAdsResbufLine line = makeLine(CGePiont(0, 0, 0), CGePiont(1, 0, 0));
  line.NewXData();
  CAdsResbufXData view;
  line.getXData(view);
  // AddXData answers 1 when it replaces a block or registers a new application. It answers 0 when
  // it appends for a registered application or when the list has no 1001 group.
  EXPECT_EQ(view.AddXData(block(L"A1", L"a")), 0);  // registered, appended: 0
  view.AddXData(block(L"B2", L"b"));
  view.AddXData(block(L"C3", L"c"));
  EXPECT_EQ(view.AddXData(block(L"B2", L"new")), 1);  // replaced where it stood
  EXPECT_EQ(view.AddXData(acutBuildList(1000, L"no app", 0)), 0);
  EXPECT_EQ(view.AddXData(block(L"NEWAPP", L"n")), 1);  // registered on the way
  // Search returns a list the caller owns, so it is released right after the check.
  resbuf* rec = CAdsResbufTableAPPID().Search(L"NEWAPP", 0);
  EXPECT_NE(rec, nullptr);
  acutRelRb(rec);
  ASSERT_EQ(line.Modify(), 1);
  // Reloaded with extended data: B2's new block sits between A1 and C3, where the old one stood,
  // and NEWAPP comes last.
  line.init(line.getEntName(), 1);
  EXPECT_NE(listOf(line).find(L"(-3) (1001 . \"A1\") (1000 . \"a\") (1001 . \"B2\") (1000 . \"new\") (1001 . \"C3\") "
                              L"(1000 . \"c\") (1001 . \"NEWAPP\")"),
            std::wstring::npos)
      << listOf(line);
  // A non-null sentinel, so the check below shows that findXdata sets lastItem, here to the 1000
  // item that ends the NEWAPP block.
  resbuf* lastItem = reinterpret_cast<resbuf*>(1);
  line.getXData(view);
  resbuf* app = view.findXdata(L"NEWAPP", lastItem);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(lastItem->restype, 1000);

  // ? matches one character, so "?2" removes B2 alone. The "*" below removes every block, after
  // which getXData answers false.
  line.RemoveXDataEx(L"?2");
  line.getXData(view);
  EXPECT_EQ(view.findXdata(L"B2", lastItem), nullptr);
  EXPECT_NE(view.findXdata(L"A1", lastItem), nullptr);
  line.RemoveXDataEx(L"*");
  EXPECT_FALSE(line.getXData(view));
  // No -3 item: the block lands in the view alone, not in the entity.
  EXPECT_EQ(view.AddXData(block(L"A1", L"lost")), 0);
  EXPECT_EQ(listOf(line).find(L"lost"), std::wstring::npos);
}

TEST_F(Entities, GroupsASetterAddsGoAheadOfTheExtendedData) {
  CAdsResbufLine line = lineWithXData(CGePiont(0, 0, 0), CGePiont(1, 0, 0), L"A1", L"a");
  // Reloaded with extended data (flag 1), so the setters below work on a list that ends in the -3
  // block.
  line.init(line.getEntName(), 1);
  // Colour, linetype and linetype scale are left out of the drawing's list
  // at their defaults: each setter adds its group.
  EXPECT_EQ(line.SetColorIndex(3), 1);
  EXPECT_EQ(line.SetLineType(L"Continuous"), 1);
  EXPECT_EQ(line.SetLineTypeScale(2.0), 1);
  EXPECT_EQ(line.Modify(), 1);
  line.init(line.getEntName(), 1);
  EXPECT_EQ(line.GetColorIndex(), 3);
  EXPECT_EQ(line.getLineType(), CString(L"Continuous"));
  EXPECT_EQ(line.GetLineTypeScale(), 2.0);
  // The added groups must sit before the -3 item, which still carries A1's block intact.
  EXPECT_NE(listOf(line).find(L"(-3) (1001 . \"A1\") (1000 . \"a\")"), std::wstring::npos) << listOf(line);
}

TEST_F(Entities, CirclesCentresAndMarkHandles) {
  auto circle = [](double x, double y) {
    CAdsResbufCircle c;
    CAdsEntity e;
    c.Create(e);
    c.SetPointCenter(CAdsGePoint3d(x, y, 0));
    c.Modify();
    return c.getEntName();
  };
  CAdsSelectionSets set;
  set.Add(circle(1, 1));
  set.Add(makeLine(CGePiont(0, 0, 0), CGePiont(1, 0, 0)).getEntName());
  set.Add(circle(1, 1));
  set.Add(circle(2, 2));
  set.Add(circle(1, 1));
  // The centres come between 5016 and 5017, one 5002 item each; the line gives none. Four circles
  // were added, and the expected list holds three centres, in the order given.
  resbuf* centres = set.getRBCircleCenter();
  EXPECT_EQ(dv::rbToString(centres), L"(5016) (5002 1 1 0) (5002 2 2 0) (5002 1 1 0) (5017)");
  acutRelRb(centres);

  // AUTOMARK: the handle goes to position 6 of the block, once.
  AcDbBlockTable* bt = nullptr;
  // Defines the MARK block so an insert of it can be created.
  acdbCurDwg()->getBlockTable(bt, AcDb::kForWrite);
  auto* rec = new AcDbBlockTableRecord();
  rec->setName(L"MARK");
  bt->add(rec);
  rec->close();
  bt->close();
  regApp(kAutoMarkApp);
  CAdsResbufBlockInsert ins;
  CAdsEntity e;
  ASSERT_EQ(ins.Create(L"MARK", e), RTNORM);
  ins.NewXData();
  CAdsResbufXData view;
  ins.getXData(view);
  // The AUTOMARK block: four strings, then 1070 items 5 and 6. The handle is expected to go
  // between them.
  view.AddXData(acutBuildList(1001, kAutoMarkApp, 1000, L"1", 1000, L"2", 1000, L"3", 1000, L"4", 1070, 5, 1070, 6, 0));
  ins.Modify();
  ins.init(ins.getEntName(), 1);
  EXPECT_EQ(ins.addHandleToXdata(), 1);  // 1070 at position 6: the handle goes before it
  CAdsResbufBlockInsert again;
  again.init(ins.getEntName(), 1);
  EXPECT_NE(listOf(again).find(L"(1070 . 5) (1000 . \"" + std::wstring(ins.getHandle().GetString()) + L"\") (1070 . 6)"),
            std::wstring::npos)
      << listOf(again);
  // A snapshot of the drawing, to show that the second call writes nothing.
  const std::wstring drawing = drawingText();
  EXPECT_EQ(again.addHandleToXdata(), 1);  // already there: nothing written
  EXPECT_EQ(drawingText(), drawing);
  EXPECT_EQ(again.isMarked(), 1);

  const CGePiont first = again.GetPointInsert();
  // Moves the insert to (9,9); the next line expects the point read before.
  again.SetGeData(CGeInsert(CGePiont(9, 9, 0), L"MARK"));
  EXPECT_EQ(again.GetPointInsert(), first);  // cached at the first call
}

// Geometry values made into entities: what the drawing takes is made
// (answer 1); what it refuses (an arc of radius 0, a point that is no
// number) leaves nothing behind, not the kind's default shape, and the
// maker answers 0.
TEST_F(Entities, MakersLeaveNothingTheDrawingRefuses) {
  // A coordinate that is no number, which the drawing refuses.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CGeLine line(CGePiont(1, 2, 0), CGePiont(4, 6, 0));
  const CGeLine noNumber(CGePiont(nan, 2, 0), CGePiont(4, 6, 0));
  CGeArc arc;
  arc.m_ptCenter = CGePiont(5, 5, 0);
  arc.m_dRadius = 2;
  arc.SetStartAngle(0);
  arc.m_dEndAngle = 1;
  // The same arc with radius 0, which the drawing refuses.
  CGeArc point = arc;
  point.m_dRadius = 0;
  // m_nIsLine picks the part the segment uses: 1 for the line, 0 for the arc.
  auto segment = [](const CGeLine& l, const CGeArc& a, int isLine) {
    CPLineSegment s;
    s.m_nIsLine = isLine;
    s.m_Line = l;
    s.m_Arc = a;
    return s;
  };
  // The face's lower edge is the given line and its upper edge is fixed at z=3, so only the lower
  // edge can carry the NaN.
  auto face = [](const CGeLine& lower) {
    CAdsResbuf3DFace f;
    return f.CreateLine(lower, CGeLine(CGePiont(1, 2, 3), CGePiont(4, 6, 3)));
  };
  auto polyline = [](const CPLineSegment& s) {
    CAdsResbufPolyline pl;
    return s.addToPolyline(pl);
  };
  // made is both the maker's expected answer and the number of entities it should add to model
  // space.
  const struct {
    const char* what;
    std::function<int()> make;
    int made;
  } cases[] = {
      {"line", [&] { return line.addToModelspace(); }, 1},
      {"line through no number", [&] { return noNumber.addToModelspace(); }, 0},
      {"arc", [&] { return arc.addToModelspace(); }, 1},
      {"arc of radius 0", [&] { return point.addToModelspace(); }, 0},
      {"straight segment", [&] { return segment(line, arc, 1).addToModelspace(); }, 1},
      {"arc segment", [&] { return segment(line, arc, 0).addToModelspace(); }, 1},
      {"arc segment of radius 0", [&] { return segment(line, point, 0).addToModelspace(); }, 0},
      {"polyline", [&] { return polyline(segment(line, arc, 1)); }, 1},
      {"polyline through no number", [&] { return polyline(segment(noNumber, arc, 1)); }, 0},
      {"face", [&] { return face(line); }, 1},
      {"face through no number", [&] { return face(noNumber); }, 0},
  };
  for (const auto& c : cases) {
    // Counting model space shows that a refused make leaves no default shape behind.
    const int before = modelSpaceCount();
    EXPECT_EQ(c.make(), c.made) << c.what;
    EXPECT_EQ(modelSpaceCount(), before + c.made) << c.what;
  }
}

TEST(StrMatch, Cases) {
  // The pattern is x, then *, then 296 ?, then x, so it needs at least 298 characters ending in x.
  // The 300 x's match it, but with a y appended they do not.
  const std::wstring longText(300, L'x');
  const std::wstring longPattern = L"x*" + std::wstring(296, L'?') + L"x";
  struct Case {
    std::wstring text, pattern;
    int match;
  } cases[] = {
      {L"AUTOMARK", L"AUTO*", 1}, {L"ABC", L"A?C", 1},   {L"ABC", L"*", 1},      {L"ABC", L"a*", 0},
      {L"", L"*", 0},             {L"", L"", 1},         {L"ABC", L"", 0},       {L"ABC", L"A*B*C", 1},
      {L"ABC", L"*C*", 1},        {L"ABC", L"AB", 0},    {L"AB", L"A??", 0},     {L"AAB", L"*AB", 1},
      {longText, longPattern, 1}, {longText, longText, 1}, {longText + L"y", longPattern, 0},
  };
  // Only whether a match was found is compared, not the exact nonzero value. The cases show that
  // matching is case-sensitive ("a*" fails on ABC), that the empty text fails "*" but matches the
  // empty pattern, and that * may stand for nothing ("*AB" on AAB).
  for (const Case& c : cases)
    EXPECT_EQ(CAdsResbufEntity::strMatch(c.text.c_str(), c.pattern.c_str()) != 0, c.match != 0)
        << "\"" << dv::toUtf8(c.text).substr(0, 20) << "\" ~ \"" << dv::toUtf8(c.pattern).substr(0, 20) << "\"";
}

}  // namespace
