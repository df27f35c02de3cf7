// The entity and selection built-ins from LISP: every class copied with
// (entmake (entget e)), the usual entmod idioms, tables, ssget forms and
// the set functions, and the errors a wrong argument gives.

#include "ads/tests/ent_fixture.h"
#include "db/dxffile.h"
#include "lisp/rbconv.h"
#include "lisp/tests/lisp_test_util.h"

using enttest::sameItems;
using enttest::withoutIdentity;
using lisptest::run;

namespace {

class LispEntTest : public enttest::EntTest {
 protected:
  lisptest::FreshDocument doc;

  std::wstring handleOf(const AcDbObjectId& id) { return id.handle().text(); }
  // (handent "H") for an id, to splice into LISP text.
  std::wstring ref(const AcDbObjectId& id) { return L"(handent \"" + handleOf(id) + L"\")"; }
};

// The entity and the sub-entities that follow it (a POLYLINE's vertices and
// SEQEND), as ids.
std::vector<AcDbObjectId> partsOf(const AcDbObjectId& id) {
  std::vector<AcDbObjectId> out{id};
  if (const auto* pl = AcDb2dPolyline::cast(dv::peekObject(id))) {
    for (const AcDbObjectId& v : pl->vertexIds()) out.push_back(v);
    out.push_back(pl->sequenceEndId());
  }
  return out;
}

}  // namespace

TEST_F(LispEntTest, EveryClassIsCopiedByEntmakeOfItsEntget) {
  addSampleBlock();
  for (const enttest::Sample& s : enttest::entitySamples()) {
    SCOPED_TRACE(s.name);
    const std::vector<AcDbObjectId> parts = partsOf(append(s.make(db.get())));
    for (const AcDbObjectId& part : parts)
      ASSERT_EQ(run(L"(not (not (entmake (entget " + ref(part) + L"))))"), L"T") << dv::toUtf8(dv::transcript());
    const std::vector<AcDbObjectId> made = partsOf(lastId());
    ASSERT_EQ(made.size(), parts.size());
    ASSERT_NE(made[0], parts[0]);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      ads_name a, b;
      nameOf(parts[i], a);
      nameOf(made[i], b);
      dv::RbPtr la(acdbEntGet(a)), lb(acdbEntGet(b));
      EXPECT_TRUE(sameItems(withoutIdentity(lb.get(), i > 0), withoutIdentity(la.get(), i > 0)));
    }
  }
}

TEST_F(LispEntTest, ListsAsLispSeesThem) {
  auto* pl = new AcDbPolyline();
  pl->addVertexAt(0, AcGePoint2d(0, 0));
  pl->addVertexAt(1, AcGePoint2d(10, 0), 0.0, 0.5, 0.5);
  const AcDbObjectId id = append(pl);
  const std::wstring h = handleOf(id);
  EXPECT_EQ(run(L"(cdr (assoc 0 (entget (entlast))))"), L"\"LWPOLYLINE\"");
  EXPECT_EQ(run(L"(cdr (assoc 5 (entget (entlast))))"), L"\"" + h + L"\"");
  EXPECT_EQ(run(L"(assoc 10 (entget (entlast)))"), L"(10 0.0 0.0)");  // 2D vertices
  EXPECT_EQ(run(L"(eq (entlast) (handent \"" + h + L"\"))"), L"T");
  EXPECT_EQ(run(L"(list (assoc 62 (entget (entlast))) (assoc 6 (entget (entlast))))"), L"(nil nil)");
}

// entget and acdbEntGetX make their lists straight from the object's
// fields; they must be the lists made from the object's items, for every
// class, a head group placed back in its section (an elevated polyline's 90,
// 70 and 43 go before its 38), extended data, and groups an object keeps
// from its file.
TEST_F(LispEntTest, StreamedListsAreTheItemLists) {
  addSampleBlock();
  std::vector<AcDbObjectId> ids;
  for (const enttest::Sample& s : enttest::entitySamples())
    for (const AcDbObjectId& part : partsOf(append(s.make(db.get())))) ids.push_back(part);
  auto* raised = new AcDbPolyline();
  raised->addVertexAt(0, AcGePoint2d(0, 0), 0.25);
  raised->addVertexAt(1, AcGePoint2d(3, 0));
  raised->setElevation(2.5);
  raised->setThickness(1.5);
  const AcDbObjectId raisedId = append(raised);
  ids.push_back(raisedId);
  // A normal off +Z by less than the tolerance is its own value.
  const AcDbObjectId tiltedId =
      append(new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d(0, 1e-12, 1).normal(), 2.0));
  ids.push_back(tiltedId);
  ASSERT_EQ(run(L"(regapp \"DVLIST\")"), L"\"DVLIST\"");
  ASSERT_NE(run(L"(entmod (append (entget (entlast)) '((-3 (\"DVLIST\" (1000 . \"x\") (1010 1.0 2.0 3.0))))))"), L"nil");
  // An object with groups its class does not take, kept from its file.
  std::unique_ptr<AcDbDatabase> read;
  ASSERT_EQ(dv::readDxfFile(std::string(DORVANE_SOURCE_DIR) + "/platform/db/tests/data/fuzz-stray-linetype.dxf", read), Acad::eOk);
  std::vector<AcDbObjectId> readIds = dv::modelSpaceEntities(read.get());
  ASSERT_FALSE(readIds.empty());
  bool sawKept = false;
  for (const AcDbObjectId& id : readIds) sawKept = sawKept || !dv::peekObject(id)->keptGroups().empty();
  EXPECT_TRUE(sawKept);
  ids.insert(ids.end(), readIds.begin(), readIds.end());

  for (const AcDbObjectId& id : ids) {
    SCOPED_TRACE(dv::toUtf8(dv::dxfItemsToString(dv::entityListItems(id, true, {L"*"}))));
    ads_name e;
    nameOf(id, e);
    for (const bool xdata : {false, true}) {
      const std::vector<std::wstring> apps = xdata ? std::vector<std::wstring>{L"*"} : std::vector<std::wstring>{};
      const dv::DxfItems items = dv::entityListItems(id, xdata, apps);
      // LISP.
      const dv::lisp::Value want = dv::lisp::itemsToList(items);
      // (entget e) or (entget e '("*")), with the name as a value: the
      // drawing read from the file is not the working one.
      using namespace dv::lisp;
      std::vector<Value> form{intern(L"ENTGET"), makeEname(e)};
      if (xdata) form.push_back(makeList({symQuote(), makeList({makeStr(L"*")})}));
      const Value got = current().eval(makeList(form));
      EXPECT_EQ(toText(got, true), toText(want, true));
      EXPECT_TRUE(equalValues(got, want));  // every digit, not just the printed ones
      // Result buffers.
      resbuf app{nullptr, RTSTR, {}};
      app.resval.rstring = const_cast<ACHAR*>(L"*");
      dv::RbPtr chain(acdbEntGetX(e, xdata ? &app : nullptr));
      EXPECT_TRUE(enttest::sameItems(dv::dxfItemsFromList(chain.get()), items));
    }
  }
  EXPECT_EQ(run(L"(cadr (assoc 210 (entget (handent \"" + handleOf(tiltedId) + L"\"))))"), L"0.0");
  EXPECT_NE(run(L"(caddr (assoc 210 (entget (handent \"" + handleOf(tiltedId) + L"\"))))"), L"0.0");
  // The raised polyline's head groups stand before its elevation.
  EXPECT_EQ(run(L"(mapcar 'car (cdr (member '(100 . \"AcDbPolyline\") (entget (handent \"" + handleOf(raisedId) +
                L"\")))))"),
            L"(90 70 43 38 39 10 40 41 42 10 40 41 42)");
}

// Lists are made the same however full the pools of cells are: with the
// free lists of numbers and of cells holding none to a few cells, a group
// finds some of its cells and not all, and takes the pools' longer way.
TEST_F(LispEntTest, ListsAreTheSameWhenThePoolsRunShort) {
  addSampleBlock();
  std::vector<AcDbObjectId> ids;
  for (const enttest::Sample& s : enttest::entitySamples())
    for (const AcDbObjectId& part : partsOf(append(s.make(db.get())))) ids.push_back(part);
  using namespace dv::lisp;
  std::vector<std::wstring> want;
  for (const AcDbObjectId& id : ids) want.push_back(toText(itemsToList(dv::entityListItems(id, false, {})), true));
  const std::size_t sizes[] = {sizeof(RealObj), sizeof(Cons)};
  for (const std::size_t size : sizes)
    for (const std::size_t have : {0u, 1u, 2u, 3u, 5u}) {
      SCOPED_TRACE(std::to_string(size) + " bytes, " + std::to_string(have) + " cells");
      for (std::size_t i = 0; i < ids.size(); ++i) {
        ads_name e;
        nameOf(ids[i], e);
        const Value form = makeList({intern(L"ENTGET"), makeEname(e)});
        // The free list of the size holds exactly `have` cells (the others
        // stay in their blocks, unused).
        void* cell[5];
        for (std::size_t k = 0; k < have; ++k) cell[k] = takeCell(size);
        cells::freeLists[(size - 1) / cells::kGrain] = nullptr;
        for (std::size_t k = 0; k < have; ++k) giveCell(cell[k], size);
        EXPECT_EQ(toText(current().eval(form), true), want[i]);
      }
    }
}

TEST_F(LispEntTest, EntmodIdiomsChangeTheEntity) {
  append(new AcDbCircle(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, 2.0));
  // subst of a group that is there, and append of one that is not.
  run(L"(setq ed (entget (entlast)))");
  EXPECT_NE(run(L"(entmod (subst (cons 40 5.0) (assoc 40 ed) ed))"), L"nil");
  EXPECT_EQ(run(L"(cdr (assoc 40 (entget (entlast))))"), L"5.0");
  EXPECT_NE(run(L"(entmod (append (entget (entlast)) '((62 . 1))))"), L"nil");
  EXPECT_EQ(run(L"(cdr (assoc 62 (entget (entlast))))"), L"1");
  EXPECT_NE(run(L"(entmod (list (cons -1 (entlast)) '(8 . \"0\") '(10 7.0 7.0 0.0)))"), L"nil");
  EXPECT_EQ(run(L"(mapcar '(lambda (c) (cdr (assoc c (entget (entlast))))) '(10 40 62))"),
            L"((7.0 7.0 0.0) 5.0 1)");
  // Extended data through LISP.
  EXPECT_EQ(run(L"(regapp \"WIRDIR\")"), L"\"WIRDIR\"");
  EXPECT_EQ(run(L"(regapp \"WIRDIR\")"), L"nil");
  EXPECT_NE(run(L"(entmod (append (entget (entlast)) '((-3 (\"WIRDIR\" (1000 . \"0\") (1040 . 1.5))))))"), L"nil");
  EXPECT_EQ(run(L"(assoc -3 (entget (entlast) '(\"*\")))"), L"(-3 (\"WIRDIR\" (1000 . \"0\") (1040 . 1.5)))");
  EXPECT_NE(run(L"(entmod (list (cons -1 (entlast)) '(-3 (\"WIRDIR\"))))"), L"nil");
  EXPECT_EQ(run(L"(assoc -3 (entget (entlast) '(\"*\")))"), L"nil");
  // Refused: nil back, the entity unchanged.
  EXPECT_EQ(run(L"(entmod (list (cons -1 (entlast)) '(6 . \"NOPE\") '(62 . 3)))"), L"nil");
  EXPECT_EQ(run(L"(cdr (assoc 62 (entget (entlast))))"), L"1");
}

TEST_F(LispEntTest, MakingWalkingDeletingAndTables) {
  EXPECT_EQ(run(L"(entlast)"), L"nil");
  EXPECT_EQ(run(L"(entnext)"), L"nil");
  run(L"(entmake '((0 . \"LINE\") (10 0 0 0) (11 10 0 0)))");  // integers for reals
  run(L"(entmake '((0 . \"POLYLINE\") (66 . 1) (70 . 1)))");
  EXPECT_EQ(run(L"(cdr (assoc 0 (entget (entlast))))"), L"\"LINE\"");  // the polyline waits
  run(L"(entmake '((0 . \"VERTEX\") (10 0.0 0.0 0.0)))");
  run(L"(entmake '((0 . \"VERTEX\") (10 4.0 0.0 0.0) (42 . 1.0)))");
  EXPECT_NE(run(L"(entmake '((0 . \"SEQEND\")))"), L"nil");
  EXPECT_EQ(run(L"(setq e (entnext) types nil)"), L"nil");
  run(L"(while e (setq types (cons (cdr (assoc 0 (entget e))) types) e (entnext e)))");
  EXPECT_EQ(run(L"(reverse types)"), L"(\"LINE\" \"POLYLINE\" \"VERTEX\" \"VERTEX\" \"SEQEND\")");
  EXPECT_EQ(run(L"(entmake '((0 . \"NOTATYPE\")))"), L"nil");
  EXPECT_EQ(run(L"(entmake)"), L"nil");

  EXPECT_EQ(run(L"(progn (setq first (entnext)) (entdel first) (entget first))"), L"nil");
  EXPECT_EQ(run(L"(progn (entdel first) (cdr (assoc 0 (entget first))))"), L"\"LINE\"");
  EXPECT_EQ(run(L"(entupd first)"), run(L"first"));
  EXPECT_EQ(run(L"(handent \"FFFFFF\")"), L"nil");

  EXPECT_EQ(run(L"(cdr (assoc 2 (tblsearch \"LAYER\" \"0\")))"), L"\"0\"");
  EXPECT_EQ(run(L"(cdr (assoc 2 (tblnext \"APPID\" T)))"), L"\"ACAD\"");
  EXPECT_EQ(run(L"(tblnext \"APPID\")"), L"nil");
  EXPECT_EQ(run(L"(cdr (assoc 0 (entget (tblobjname \"LAYER\" \"0\"))))"), L"\"LAYER\"");
  EXPECT_EQ(run(L"(tblobjname \"LAYER\" \"NOPE\")"), L"nil");
}

TEST_F(LispEntTest, SelectionFormsAndSetFunctions) {
  append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  append(new AcDbLine(AcGePoint3d(5, -5, 0), AcGePoint3d(5, 5, 0)));
  append(new AcDbCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 2.0));
  EXPECT_EQ(run(L"(sslength (ssget \"X\"))"), L"3");
  EXPECT_EQ(run(L"(sslength (ssget \"X\" '((-4 . \"<OR\") (0 . \"CIRCLE\") (0 . \"ARC\") (-4 . \"OR>\"))))"), L"1");
  EXPECT_EQ(run(L"(ssget \"X\" '((0 . \"ARC\")))"), L"nil");
  EXPECT_EQ(run(L"(sslength (ssget \":E\" '(5 0)))"), L"2");
  EXPECT_EQ(run(L"(sslength (ssget \"C\" '(4 -1) '(6 1) '((0 . \"LINE\"))))"), L"2");
  EXPECT_EQ(run(L"(sslength (ssget \"W\" '(-1 -1) '(11 1)))"), L"1");
  EXPECT_EQ(run(L"(sslength (ssget \"CP\" '((17 -3) (23 -3) (23 3))))"), L"1");
  EXPECT_EQ(run(L"(cdr (assoc 0 (entget (ssname (ssget \"L\") 0))))"), L"\"CIRCLE\"");
  EXPECT_EQ(run(L"(cdr (assoc 0 (entget (ssname (ssget '(20 2)) 0))))"), L"\"CIRCLE\"");

  // Set functions: a member added joins at the end.
  run(L"(setq ss (ssadd (entlast)) a (entnext))");
  EXPECT_EQ(run(L"(eq (ssadd a ss) ss)"), L"T");
  EXPECT_EQ(run(L"(list (sslength ss) (eq (ssname ss 0) (entlast)) (eq (ssname ss 1.0) a) (ssname ss 2))"),
            L"(2 T T nil)");
  EXPECT_EQ(run(L"(list (ssname ss -1) (ssname ss 0.5) (ssname ss 2147483647) (ssname ss 3e9))"), L"(nil nil nil nil)");
  EXPECT_EQ(run(L"(ssname ss \"0\")"), L"error: bad argument type: numberp: \"0\" in (SSNAME SS \"0\")");
  EXPECT_EQ(run(L"(ssname 0 ss)"), L"error: bad argument type: lselsetp: 0 in (SSNAME 0 SS)");
  EXPECT_EQ(run(L"(eq (ssmemb a ss) a)"), L"T");
  EXPECT_EQ(run(L"(progn (ssdel a ss) (list (ssmemb a ss) (ssdel a ss) (sslength ss)))"), L"(nil nil 1)");
  EXPECT_EQ(run(L"(sslength (ssadd))"), L"0");

  // A set freed by a module (acedSSFree) answers nil from then on.
  ads_name ss;
  ASSERT_EQ(RTNORM, acedSSAdd(nullptr, nullptr, ss));
  dv::lisp::current().setValue(L"FREED", dv::lisp::makePickset(ss));
  ASSERT_EQ(RTNORM, acedSSFree(ss));
  EXPECT_EQ(run(L"(list (sslength freed) (ssname freed 0) (ssadd a freed) (ssmemb a freed))"), L"(nil nil nil nil)");
}

TEST_F(LispEntTest, WrongArgumentsAreErrors) {
  append(new AcDbPoint(AcGePoint3d(0, 0, 0)));
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"(entget \"x\")", L"error: bad argument type: lentityp: \"x\""},
      {L"(entget)", L"error: too few arguments"},
      {L"(entmake '((0 . \"LINE\") (10 . \"x\")))", L"error: bad DXF group: (10 . \"x\")"},
      {L"(entmod '((62 . 1.5)))", L"error: bad DXF group: (62 . 1.5)"},
      {L"(sslength (entlast))", L"error: bad argument type: lselsetp: <Entity name: "},
      {L"(ssadd (ssadd))", L"error: bad argument type: lentityp: <Selection set: "},
      {L"(ssget \"W\" '(0 0))", L"error: too few arguments"},
      {L"(ssget \"X\" nil nil)", L"error: too many arguments"},
      {L"(ssget \"X\" 5)", L"error: bad argument type: listp: 5"},
      {L"(tblsearch \"LAYER\")", L"error: too few arguments"},
  };
  for (const auto& [expr, expected] : cases) {
    const std::wstring got = run(expr);
    EXPECT_EQ(got.substr(0, std::wstring(expected).size()), expected) << dv::toUtf8(expr);
  }
}

// A number that is not finite is a bad group where it enters, so that the
// drawing stays savable (a LINE point of NaN, a CIRCLE radius of infinity,
// xdata 1040 NaN); nothing is made or changed.
TEST_F(LispEntTest, NumbersThatAreNotFiniteAreBadGroups) {
  ASSERT_EQ(run(L"(progn (regapp \"APP\") (entmake '((0 . \"LINE\") (10 0 0 0) (11 1 0 0))) (setq e (entlast)) T)"), L"T");
  ASSERT_EQ(run(L"(setq nan (- (exp 1000) (exp 1000)) inf (exp 1000)) T"), L"T");
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"(entmake (list '(0 . \"LINE\") (list 10 nan 0 0) '(11 1 0 0)))", L"error: bad DXF group: (10 1.#QNAN 0 0)"},
      {L"(entmake (list '(0 . \"CIRCLE\") '(10 0 0 0) (cons 40 inf)))", L"error: bad DXF group: (40 . 1.#INF)"},
      {L"(entmake (list '(0 . \"TEXT\") '(10 0 0 0) (cons 40 nan) '(1 . \"t\")))", L"error: bad DXF group: (40 . 1.#QNAN)"},
      {L"(entmake (list '(0 . \"LINE\") '(10 0 0 0) '(11 1 0 0) (list -3 (list \"APP\" (cons 1040 nan)))))",
       L"error: bad DXF group: (1040 . 1.#QNAN)"},
      {L"(entmod (list (cons -1 e) (list 11 inf 0 0)))", L"error: bad DXF group: (11 1.#INF 0 0)"},
      {L"(setvar \"DIMSCALE\" inf)", L"error: variable setting rejected: \"DIMSCALE\" 1.#INF"},
  };
  for (const auto& [expr, expected] : cases) {
    const std::wstring got = run(expr);
    EXPECT_EQ(got.substr(0, std::wstring(expected).size()), expected) << dv::toUtf8(expr);
  }
  EXPECT_EQ(run(L"(cdr (assoc 11 (entget e)))"), L"(1.0 0.0 0.0)");
  EXPECT_EQ(run(L"(eq e (entlast))"), L"T") << "nothing was made";
  std::string text;
  EXPECT_EQ(dv::writeDxf(db.get(), text), Acad::eOk);
}

// entget makes its list straight from the entity's items; it must be the
// list that converting acdbEntGetX's result buffers gives, for every class,
// its parts, and with extended data asked for.
TEST_F(LispEntTest, EntgetListsWhatTheResultBuffersOfAcdbEntGetGive) {
  addSampleBlock();
  ASSERT_EQ(registerApp(L"WIRDIR"), Acad::eOk);
  ASSERT_EQ(registerApp(L"WIROIL"), Acad::eOk);
  for (const enttest::Sample& s : enttest::entitySamples()) {
    SCOPED_TRACE(s.name);
    const AcDbObjectId id = append(s.make(db.get()));
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);
    const ads_point at = {1.0, 2.0, 3.0};
    const ads_binary chunk = {3, const_cast<char*>("\x01\xab\xff")};
    dv::RbPtr x(acutBuildList(1001, L"WIRDIR", 1000, L"cw", 1010, at, 1071, 7L, 1004, &chunk, 1001, L"WIROIL",
                              1040, 2.5, 1070, 3, 0));
    ASSERT_EQ(obj->setXData(x.get()), Acad::eOk);
    obj->close();
    for (const AcDbObjectId& part : partsOf(id)) {
      ads_name e;
      nameOf(part, e);
      dv::RbPtr plain(acdbEntGet(e));
      EXPECT_EQ(run(L"(entget " + ref(part) + L")"), dv::lisp::toText(dv::lisp::rbToList(plain.get()), true));
      dv::RbPtr apps(acutBuildList(RTSTR, L"WIR*", 0));
      dv::RbPtr withX(acdbEntGetX(e, apps.get()));
      EXPECT_EQ(run(L"(entget " + ref(part) + L" '(\"WIR*\"))"), dv::lisp::toText(dv::lisp::rbToList(withX.get()), true));
    }
  }
}
