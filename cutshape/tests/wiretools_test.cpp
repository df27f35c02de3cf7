// Wire-path reversal (qev_cdir) and the wire-text order (qev_addwiretext).

#include <gtest/gtest.h>

#include "cutshapehost.h"

namespace {

using cstest::Vert;

class WireToolsTest : public cstest::CutshapeHostTest {
 protected:
  // Builds the brace group of WIRDIR: a code string, the real 12.5, "0", and an optional fourth
  // string that qev_cdir drops.
  static resbuf* wirDir(const wchar_t* code, const wchar_t* openCut = nullptr) {
    if (openCut)
      return acutBuildList(1002, L"{", 1000, code, 1042, 12.5, 1000, L"0", 1000, openCut, 1002, L"}", 0);
    return acutBuildList(1002, L"{", 1000, code, 1042, 12.5, 1000, L"0", 1002, L"}", 0);
  }
  // The expected printed xdata after a reversal: the application name and the first three items,
  // with the given code.
  static std::wstring shortWirDir(const wchar_t* code) {
    dv::RbPtr list(acutBuildList(1001, L"WIRDIR", 1002, L"{", 1000, code, 1042, 12.5, 1000, L"0", 1002, L"}", 0));
    return dv::rbToString(list.get());
  }
  // Exact equality is used because reversal only moves values and negates bulges, so no rounding
  // is expected.
  static void expectVerts(const std::vector<Vert>& got, const std::vector<Vert>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].x, want[i].x);
      EXPECT_EQ(got[i].y, want[i].y);
      EXPECT_EQ(got[i].bulge, want[i].bulge);
      EXPECT_EQ(got[i].startWidth, want[i].startWidth);
      EXPECT_EQ(got[i].endWidth, want[i].endWidth);
    }
  }
};

// Segments are V0→V1 straight, V1→(0,0) bulge 0.5 with widths 1 to 2, (0,0)→(10,0) bulge 0.25,
// (10,0)→(10,10) straight, and (10,10)→V1 bulge -0.3.
TEST_F(WireToolsTest, AWirePathKeepsItsLeadInReversesItsLoopAndFlipsItsDirection) {
  // V0 start point, V1 cut-in point; the loop V1 A B C V1 with arcs.
  const std::vector<Vert> path = {
      {-5, 5}, {0, 5, 0.5, 1, 2}, {0, 0, 0.25}, {10, 0}, {10, 10, -0.3}, {0, 5}};
  const AcDbObjectId id = polyline(path);
  setXData(id, L"WIRDIR", wirDir(L"0", L"CUTOPEN"));
  bind(L"E", id);
  EXPECT_EQ(eval(L"(qev_cdir e)"), L"nil");
  // The function returns void, which the evaluator shows as nil.
  EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
  // The lead-in stays put; the loop runs V1 (10,10) (10,0) (0,0) V1, with each bulge negated and
  // carried to its segment's new start, so -0.3 becomes 0.3 on V1 and widths 1,2 become 2,1 on
  // (0,0).
  expectVerts(vertsOf(id), {{-5, 5}, {0, 5, 0.3}, {10, 10, 0}, {10, 0, -0.25}, {0, 0, -0.5, 2, 1}, {0, 5}});
  EXPECT_EQ(xdataText(id, L"WIRDIR"), shortWirDir(L"1"));  // the open-cut item is gone

  // Reversing again restores every vertex and flips the code back to "0".
  EXPECT_EQ(eval(L"(qev_cdir e)"), L"nil");
  expectVerts(vertsOf(id), path);
  EXPECT_EQ(xdataText(id, L"WIRDIR"), shortWirDir(L"0"));
}

TEST_F(WireToolsTest, OtherPolylinesReverseWholeOpenOrClosed) {
  const AcDbObjectId open = polyline({{0, 0, 0.5, 1, 2}, {10, 0}, {10, 10}});
  bind(L"E", open);
  eval(L"(qev_cdir e)");
  // With no WIRDIR, the open path is reversed end to end: the first segment's bulge 0.5 and widths
  // 1,2 move to (10,0) as -0.5 and 2,1.
  expectVerts(vertsOf(open), {{10, 10}, {10, 0, -0.5, 2, 1}, {0, 0}});

  const AcDbObjectId closed = polyline({{0, 0, 0.1}, {10, 0, 0.2}, {10, 10, 0.3}, {0, 10, 0.4}}, true);
  setXData(closed, L"WIRDIR", wirDir(L"1"));
  bind(L"E", closed);
  eval(L"(qev_cdir e)");
  // The closed path starts at its old last vertex, and the closing segment's bulge 0.4 becomes
  // -0.4 on (0,0).
  expectVerts(vertsOf(closed), {{0, 10, -0.3}, {10, 10, -0.2}, {10, 0, -0.1}, {0, 0, -0.4}});
  EXPECT_EQ(xdataText(closed, L"WIRDIR"), shortWirDir(L"0"));
}

TEST_F(WireToolsTest, BadArgumentsAndShortXdataChangeNothing) {
  const AcDbObjectId id = polyline({{0, 0}, {10, 0}, {10, 10}});
  // A WIRDIR group with a single item, shorter than the three that qev_cdir rewrites.
  setXData(id, L"WIRDIR", acutBuildList(1002, L"{", 1000, L"0", 1002, L"}", 0));
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
  bind(L"E", id);
  bind(L"L", line);
  bindSet(L"SS", {id});
  const std::wstring before = drawingText();
  // No argument, a selection set, or a string must each print "Parameters error!".
  for (const wchar_t* call : {L"(qev_cdir)", L"(qev_cdir ss)", L"(qev_cdir \"e\")"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_NE(transcript().find(L"\n Parameters error!"), std::wstring::npos) << dv::toUtf8(call);
  }
  eval(L"(qev_cdir l)");  // a line: nothing, silently
  EXPECT_EQ(drawingText(), before);
  // The path reverses; its xdata, short of items, stays as it was.
  const std::wstring xdata = xdataText(id, L"WIRDIR");
  eval(L"(qev_cdir e)");
  expectVerts(vertsOf(id), {{10, 10}, {10, 0}, {0, 0}});
  EXPECT_EQ(xdataText(id, L"WIRDIR"), xdata);
}

// ---- wire texts ----

class WireTextTest : public cstest::CutshapeHostTest {
 protected:
  // Each text sits at x = position; a negative position leaves it without WIRTEXT, and extra wraps
  // the number in a leading string and a trailing 1070 of 77.
  AcDbObjectId text(int position, bool extra = false) {
    auto* t = new AcDbText(AcGePoint3d(position, 0, 0), L"W", AcDbObjectId::kNull, 1.0, 0.0);
    const AcDbObjectId id = append(t);
    if (position >= 0) {
      setXData(id, L"WIRTEXT", extra ? acutBuildList(1000, L"keep", 1070, position, 1070, 77, 0)
                                     : acutBuildList(1070, position, 0));
    }
    return id;
  }
  // Reads the first 1070 of WIRTEXT, giving -100 when the object cannot be opened and -1 when
  // there is no such item.
  static int position(AcDbObjectId id) {
    AcDbObject* obj = nullptr;
    if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk) return -100;
    dv::RbPtr list(obj->xData(L"WIRTEXT"));
    obj->close();
    for (const resbuf* rb = list.get(); rb; rb = rb->rbnext)
      if (rb->restype == 1070) return rb->resval.rint;
    return -1;
  }
  std::vector<int> positions(const std::vector<AcDbObjectId>& ids) {
    std::vector<int> out;
    for (const AcDbObjectId& id : ids) out.push_back(position(id));
    return out;
  }
};

TEST_F(WireTextTest, InsertsAtThePlaceAndRenumbersWithoutGaps) {
  struct Case {
    const wchar_t* place;
    std::vector<int> old;     // the numbers of the set's texts
    std::vector<int> after;   // their numbers afterwards
    int inserted;             // the new text's number
  };
  // Texts are ranked by their numbers, not by set order, and the ranks close any gaps: {1,5,9}
  // become 1,2,4 around the new 3 when place 2.9 acts as 2, and {9,1,5} become 4,1,3. A place of 0
  // goes first, while 3, 99 or -1 go last.
  const Case cases[] = {
      {L"1", {1, 2, 3}, {1, 3, 4}, 2},   {L"0", {1, 2, 3}, {2, 3, 4}, 1},
      {L"3", {1, 2, 3}, {1, 2, 3}, 4},   {L"99", {1, 2, 3}, {1, 2, 3}, 4},
      {L"-1", {1, 2, 3}, {1, 2, 3}, 4},  {L"2.9", {1, 5, 9}, {1, 2, 4}, 3},
      {L"1", {9, 1, 5}, {4, 1, 3}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.place));
    std::vector<AcDbObjectId> ids;
    for (int n : c.old) ids.push_back(text(n));
    // The new text's own number 7 plays no part in the result.
    const AcDbObjectId added = text(7, true);
    bindSet(L"SS", ids);
    bind(L"NEW", added);
    EXPECT_EQ(eval(std::wstring(L"(qev_addwiretext ss new ") + c.place + L")"), L"nil");
    EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
    EXPECT_EQ(positions(ids), c.after);
    EXPECT_EQ(position(added), c.inserted);
    // Items other than the first 1070 are kept as they were.
    dv::RbPtr want(acutBuildList(1001, L"WIRTEXT", 1000, L"keep", 1070, c.inserted, 1070, 77, 0));
    EXPECT_EQ(xdataText(added, L"WIRTEXT"), dv::rbToString(want.get()));
    // Freeing SS on each pass keeps selection sets from piling up across cases.
    eval(L"(qev_ssfree ss)");
  }
}

TEST_F(WireTextTest, ATextAlreadyInTheSetMovesAndOthersAreLeftAlone) {
  const AcDbObjectId a = text(1), b = text(2), c = text(3), plain = text(-1);
  bindSet(L"SS", {a, b, c, plain});
  bind(L"C", c);
  // c, already in the set, moves to the front; a and b shift up, and plain gains no number.
  eval(L"(qev_addwiretext ss c 0)");
  EXPECT_EQ(positions({c, a, b}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(xdataText(plain, L"WIRTEXT"), L"");

  // An inserted text without WIRTEXT: nothing is renumbered.
  bind(L"P", plain);
  eval(L"(qev_addwiretext ss p 0)");
  EXPECT_EQ(positions({c, a, b}), (std::vector<int>{1, 2, 3}));
}

TEST_F(WireTextTest, BadArgumentsPrintTheirMessageAndChangeNothing) {
  const AcDbObjectId a = text(2), b = text(5);
  bind(L"A", a);
  bind(L"B", b);
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    const wchar_t* message;
  };
  // A missing or non-entity first or second argument is reported as Param(ads_name); a missing or
  // text place is reported as Parameters.
  for (const Case& c : {Case{L"(qev_addwiretext)", L"\nParam(ads_name) error!"},
                        Case{L"(qev_addwiretext a 1 0)", L"\nParam(ads_name) error!"},
                        Case{L"(qev_addwiretext a)", L"\nParam(ads_name) error!"},
                        Case{L"(qev_addwiretext a b)", L"\n Parameters error!"},
                        Case{L"(qev_addwiretext a b \"1\")", L"\n Parameters error!"}}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(c.call), L"nil");
    EXPECT_NE(transcript().find(c.message), std::wstring::npos) << dv::toUtf8(c.call);
  }
  EXPECT_EQ(drawingText(), before);
  // b goes in at 0, so it becomes 1 and a, from 2, stays 2.
  eval(L"(qev_addwiretext a b 0)");  // entity names work as one-entity sets
  EXPECT_EQ(positions({b, a}), (std::vector<int>{1, 2}));
  // No selection set is left behind after the call.
  EXPECT_EQ(dv::selectionSetCount(), 0u);
}

}  // namespace
