// Wirekit as a user of the suite meets it: the module loaded by the host
// into a drawing, its 46 functions called from LISP.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "base/session.h"
#include "base/strutil.h"
#include "db/acdb.h"
#include "editor/editor.h"
#include "host/host.h"
#include "lisp/extcall.h"
#include "lisp/interp.h"
#include "wirekithost.h"

namespace {

// What a function must answer when its arguments are bad. kNothing and kNil both print as nil but
// differ in the result type: RTVOID for kNothing, RTNIL for kNil. kString is the fixed text in the
// row. kSet is a selection set of length 0. kAny skips the value check.
enum class Result { kNothing, kNil, kString, kSet, kAny };

// One row of the function table: the LISP name, the code it must be registered under, and what it
// answers on failure.
struct Function {
  const wchar_t* name;
  int code;
  Result result;
  // Read only for kString rows, where the expected value is this text wrapped in quotes, so L""
  // expects the LISP string "".
  const wchar_t* text = nullptr;  // the string a kString function answers
};

// The table in order, with what each function returns when its worker
// fails (which every worker not built yet does).
const Function kFunctions[] = {
    {L"qev_spline", 0, Result::kNothing},          {L"qev_spop", 1, Result::kNothing},
    {L"qev_layon", 2, Result::kNothing},           {L"qev_layoff", 3, Result::kNothing},
    {L"qev_layset", 4, Result::kNothing},          {L"qev_layonly", 5, Result::kNothing},
    {L"qev_layonlyon", 6, Result::kNothing},       {L"qev_layonlyoff", 7, Result::kNothing},
    {L"qev_linkpolyline", 8, Result::kNothing},    {L"qev_redraw", 9, Result::kNothing},
    {L"qev_4line", 10, Result::kNothing},          {L"qev_xyaxis", 11, Result::kNil},
    {L"qev_chkpio", 12, Result::kString, L"Q"},    {L"qev_wpath", 13, Result::kNil},
    {L"qev_adir", 14, Result::kSet},               {L"qev_sortstr", 15, Result::kNil},
    {L"qev_sortpoint", 16, Result::kNil},          {L"qev_poffset", 17, Result::kNothing},
    {L"qev_awpath", 18, Result::kNil},             {L"qev_op_offset", 19, Result::kNil},
    {L"qev_pstr", 20, Result::kSet},               {L"qev_sortbom", 21, Result::kNil},
    {L"qev_atool", 22, Result::kNothing},          {L"qev_2pr", 23, Result::kNothing},
    {L"qev_ssfree", 24, Result::kNothing},         {L"qev_arpoil", 25, Result::kNothing},
    {L"qev_plot", 26, Result::kNothing},           {L"qev_chklayer", 27, Result::kNothing},
    {L"qev_wcpw", 28, Result::kNothing},           {L"qev_cirppr", 29, Result::kNothing},
    {L"qev_cirptr", 30, Result::kNothing},         {L"qev_lockesc", 31, Result::kNothing},
    {L"qev_escon", 32, Result::kNothing},          {L"qev_punch_no", 33, Result::kNothing},
    {L"qev_openfile", 34, Result::kString, L"N"},  {L"qev_key_wtblr", 35, Result::kNil},
    {L"qev_wcirbox", 36, Result::kSet},            {L"qev_freeze", 37, Result::kString, L""},
    {L"qev_offlay", 38, Result::kString, L""},     {L"qev_onlay", 39, Result::kString, L""},
    {L"qev_xytblr", 40, Result::kNil},             {L"qev_sslbush", 41, Result::kSet},
    {L"qev_key_linearc", 42, Result::kNothing},    {L"qev_key_sortwiretext", 43, Result::kSet},
    {L"qev_key_unfold", 44, Result::kNothing},     {L"qev_key_unbend", 45, Result::kNothing},
};


// Built functions whose result these argument lists decide (the sorts take
// any strings and points they are given, the extreme points any entity);
// their own tests check them.
bool readsAnyArguments(const std::wstring& name) {
  // These three get Result::kAny in the bad-arguments test, so their value is not checked there,
  // but the transcript and drawing checks still apply to them.
  return name == L"qev_sortstr" || name == L"qev_sortpoint" || name == L"qev_key_wtblr";
}

class WirekitTest : public wktest::WirekitHostTest {
 protected:
  // The part is drawn from this hook, not in SetUp, so the entities already exist when SetUp below
  // looks for the last one.
  void beforeModuleLoads() override { drawPart(); }
  void SetUp() override {
    WirekitHostTest::SetUp();
    // If the base SetUp failed fatally there may be no drawing to read, so the symbol binding
    // below is skipped.
    if (HasFatalFailure()) return;
    // E: the last entity, SS: a set holding it, for argument lists.
    ads_name last, set;
    // The last entity appended by drawPart is the arc, so E names the arc.
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    // A null set name makes acedSSAdd create a new set holding only E. That set stays live until
    // the bad-arguments test frees it through (qev_ssfree ss ss).
    ASSERT_EQ(acedSSAdd(last, nullptr, set), RTNORM);
    dv::RbPtr e(dv::rbNewName(RTENAME, last)), ss(dv::rbNewName(RTPICKS, set));
    acedPutSym(L"E", e.get());
    acedPutSym(L"SS", ss.get());
  }

  // A small part: a punch contour (lines and arcs as a polyline with
  // bulges), a hole, and a loose line and arc.
  void drawPart() {
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* contour = new AcDbPolyline();
    // Each row is x, y and the bulge of the segment leaving that vertex. 0.4142 is about
    // tan(22.5°), a counter-clockwise quarter arc from (40, 0) to (50, 10) about (40, 10).
    const double pts[][3] = {{0, 0, 0}, {40, 0, 0.4142}, {50, 10, 0}, {50, 30, 0}, {0, 30, 0}};
    // Index i always equals the current vertex count, so each vertex is appended in table order.
    for (unsigned i = 0; i < std::size(pts); ++i)
      contour->addVertexAt(i, AcGePoint2d(pts[i][0], pts[i][1]), pts[i][2]);
    contour->setClosed(true);
    // The hole of radius 4 lies inside the 50 x 30 contour. The arc of radius 10 about (90, 10)
    // runs from (90, 0) to (100, 10), starting where the loose line ends.
    AcDbEntity* ents[] = {contour, new AcDbCircle(AcGePoint3d(25, 15, 0), AcGeVector3d::kZAxis, 4.0),
                          new AcDbLine(AcGePoint3d(70, 0, 0), AcGePoint3d(90, 0, 0)),
                          new AcDbArc(AcGePoint3d(90, 10, 0), 10.0, -M_PI / 2, 0.0)};
    for (AcDbEntity* ent : ents) {
      ASSERT_EQ(ms->appendAcDbEntity(ent), Acad::eOk);
      ent->close();
    }
    ms->close();
  }
};

// Each row's name must be found with its code, and the registry must hold exactly the table's
// rows. That must stay true across opening and closing a second drawing, and it must drop to none
// on unload.
TEST_F(WirekitTest, EveryFunctionIsDefinedUnderItsCodeInEveryDrawing) {
  for (const Function& f : kFunctions) {
    const dv::LispFunctionDef* def = dv::findLispFunction(f.name);
    ASSERT_NE(def, nullptr) << dv::toUtf8(f.name);
    EXPECT_EQ(def->code, f.code) << dv::toUtf8(f.name);
  }
  EXPECT_EQ(dv::lispFunctions().size(), std::size(kFunctions));

  AcApDocument* second = host->newDrawing();
  EXPECT_EQ(dv::lispFunctions().size(), std::size(kFunctions));
  host->closeDrawing(second);
  // Closing the second drawing must make the fixture's drawing current again.
  EXPECT_EQ(acDocManager->curDocument(), doc);
  EXPECT_EQ(dv::lispFunctions().size(), std::size(kFunctions));

  // Whatever the Esc lock left, unloading must leave no filter or thread.
  eval(L"(qev_lockesc)");
  // The Esc lock is taken just before unloading, so unloading must clean up whatever it leaves.
  host->unloadModule(L"wirekit");
  EXPECT_TRUE(dv::lispFunctions().empty());
  EXPECT_EQ(host->faults(), std::vector<std::wstring>{});
}

// Every function meets four argument lists: none, mixed junk of five kinds, an entity and a text,
// and two sets. The drawing, the set count and the misuse log must end as they began.
TEST_F(WirekitTest, BadArgumentsGiveEachFunctionsEmptyResultAndLeaveTheDrawingAlone) {
  const std::wstring before = drawingText();
  const std::vector<std::wstring> argumentLists = {L"", L" 1 \"x\" '(1 2) nil 2.5", L" e \"LAYER\"", L" ss ss"};
  for (const Function& f : kFunctions) {
    for (const std::wstring& args : argumentLists) {
      const std::wstring name = f.name;
      SCOPED_TRACE(dv::toUtf8(L"(" + name + args + L")"));
      dv::transcriptClear();
      // The value is bound to R so that a set answer can be measured and freed below.
      const std::wstring value = eval(L"(setq r (" + name + args + L"))");
      // The printed value cannot tell RTVOID from RTNIL, so the type of the last external result
      // is checked as well.
      const int type = dv::lisp::lastExternalResultType();
      switch (readsAnyArguments(name) ? Result::kAny : f.result) {
        case Result::kAny:
          break;
        case Result::kNothing:
          EXPECT_EQ(value, L"nil");
          EXPECT_EQ(type, RTVOID);
          break;
        case Result::kNil:
          EXPECT_EQ(value, L"nil");
          EXPECT_EQ(type, RTNIL);
          break;
        case Result::kString:
          EXPECT_EQ(value, L"\"" + std::wstring(f.text) + L"\"");
          break;
        case Result::kSet: {
          ASSERT_EQ(type, RTPICKS);
          const dv::lisp::Value set = dv::lisp::current().value(L"R");
          Adesk::Int32 length = -1;
          EXPECT_EQ(acedSSLength(dv::lisp::nameOf(set).name, &length), RTNORM);
          EXPECT_EQ(length, 0);
          // Each empty set answered is freed at once; otherwise the set count at the end of the
          // test would not be 0.
          EXPECT_EQ(eval(L"(qev_ssfree r)"), L"nil");
          break;
        }
      }
      // No function may answer with this text, whatever its arguments.
      EXPECT_EQ(countOf(dv::transcript(), L"not available yet"), 0u) << dv::toUtf8(dv::transcript());
    }
  }
  EXPECT_EQ(dv::selectionSetCount(), 0u);  // every set made was freed, SS by (qev_ssfree ss ss)
  EXPECT_EQ(drawingText(), before);
  EXPECT_TRUE(dv::dbMisuseLog().empty());
}

TEST_F(WirekitTest, SsfreeFreesASetAndIgnoresEverythingElse) {
  const std::wstring before = drawingText();
  auto ssLength = [] {
    Adesk::Int32 n = -1;
    // -1 stands for a failed call, that is, SS no longer naming a live set.
    const int rc = acedSSLength(dv::lisp::nameOf(dv::lisp::current().value(L"SS")).name, &n);
    return rc == RTNORM ? n : -1;
  };
  ASSERT_EQ(ssLength(), 1);
  // Only a set given as the first argument is freed. With nil first, SS in the second place stays
  // untouched.
  for (const wchar_t* other : {L"(qev_ssfree e)", L"(qev_ssfree 7)", L"(qev_ssfree)", L"(qev_ssfree nil ss)"}) {
    EXPECT_EQ(eval(other), L"nil") << dv::toUtf8(other);
    EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
    EXPECT_EQ(ssLength(), 1) << dv::toUtf8(other);
  }
  EXPECT_EQ(eval(L"(qev_ssfree ss)"), L"nil");
  EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
  EXPECT_EQ(ssLength(), -1);  // the name no longer refers to a set
  EXPECT_EQ(dv::selectionSetCount(), 0u);
  // Freeing a name whose set is already gone is passed over, with a void result again.
  EXPECT_EQ(eval(L"(qev_ssfree ss)"), L"nil");  // a freed set again: nothing happens
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(dv::transcript().find(L"not available"), std::wstring::npos);
}

TEST_F(WirekitTest, RedrawLocksFlushesAndRedrawsAlsoOnAnEmptyModelSpace) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty model space" : "the fixture");
    // The second round runs on a new, empty drawing made current. There the counts must change the
    // same way, except that nothing is drawn.
    if (empty) host->activate(host->newDrawing());
    AcApDocument* cur = acDocManager->curDocument();
    dv::clearLockLog();
    dv::resetDisplayRecords();
    const int flushes = cur->transactionManager()->graphicsFlushCount();
    const int drawn = dv::entityDrawCount();
    const std::wstring before = drawingText();

    EXPECT_EQ(eval(L"(qev_redraw \"ignored\" 1)"), L"nil");
    // Exactly one lock and then one unlock of the current document; the unlock must succeed.
    ASSERT_EQ(dv::lockLog().size(), 2u);
    EXPECT_TRUE(dv::lockLog()[0].lock);
    EXPECT_EQ(dv::lockLog()[0].doc, cur);
    EXPECT_FALSE(dv::lockLog()[1].lock);
    EXPECT_EQ(dv::lockLog()[1].status, Acad::eOk);
    EXPECT_EQ(cur->transactionManager()->graphicsFlushCount(), flushes + 1);
    ASSERT_EQ(dv::redrawLog().size(), 1u);
    EXPECT_EQ(dv::redrawLog()[0].mode, 1);
    // In the fixture's drawing the entity draw count grows by exactly one; in the empty drawing it
    // does not change.
    EXPECT_EQ(dv::entityDrawCount(), drawn + (empty ? 0 : 1));
    if (!empty) {
      EXPECT_EQ(drawingText(), before);
    }
  }
}

}  // namespace
