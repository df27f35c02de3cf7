// Machining point orders (qev_sortmcpoint, qev_sortwcpoint) and the part
// sort by type and number (qev_splite_partno).

#include <gtest/gtest.h>

#include "../partsort.h"
#include "cutshapehost.h"

namespace {

using SortTest = cstest::CutshapeHostTest;

// Three points lie within 0.03 of y = 10 and two lie at y = 0, so with a tolerance of 0.1 they
// form two rows of three and two.
const wchar_t* const kFive = L"'((\"A\" 0 10) (\"B\" 5 10.02) (\"C\" 10 9.99) (\"D\" 0 0) (\"E\" 5 0))";

// The names of a result of qev_sortmcpoint, in order.
std::wstring names(const std::wstring& call) {
  // Maps car over the result to keep only the names, and turns a failed evaluation into its error
  // text so the mismatch shows in the expectation.
  dv::lisp::EvalOutcome out = dv::lisp::evalText(L"(mapcar 'car " + call + L")");
  return out.ok ? dv::lisp::toText(out.value, true) : L"error: " + out.error;
}

// In "LR" the top row runs A B C and the next row comes back E D; in "UD" column x = 0 runs down A
// D, column x = 5 runs up E B, then C.
TEST_F(SortTest, MillPointsInRowsColumnsOrNearestNeighbours) {
  struct Case {
    std::wstring call;
    const wchar_t* order;
  };
  const Case cases[] = {
      {std::wstring(L"(qev_sortmcpoint ") + kFive + L" \"LR\" 0.1)", L"(\"A\" \"B\" \"C\" \"E\" \"D\")"},
      {std::wstring(L"(qev_sortmcpoint ") + kFive + L" \"UD\" \"0.1\")", L"(\"A\" \"D\" \"E\" \"B\" \"C\")"},
      // "lr" is no mode: nearest neighbours from the first point.
      {std::wstring(L"(qev_sortmcpoint ") + kFive + L" \"lr\" 0.1)", L"(\"A\" \"B\" \"C\" \"E\" \"D\")"},
      {L"(qev_sortmcpoint '((\"P\" 0 0) (\"F\" 9 0) (\"N\" 1 0) (\"M\" 2 0)))", L"(\"P\" \"N\" \"M\" \"F\")"},
      // Rows are measured from their first point: 10 and 9.4, then 8.8.
      {L"(qev_sortmcpoint '((\"a\" 0 10) (\"b\" 1 9.4) (\"c\" 2 8.8) (\"d\" 3 8.8)) \"LR\" 1)",
       L"(\"a\" \"b\" \"d\" \"c\")"},
  };
  // The failing call is printed in UTF-8 next to the expectation.
  for (const Case& c : cases) EXPECT_EQ(names(c.call), c.order) << dv::toUtf8(c.call);

  // Coordinates come back as reals, given as numbers or as text.
  EXPECT_EQ(eval(L"(qev_sortmcpoint '((\"S\" \"2.5\" 3)) \"LR\" 0)"), L"((\"S\" 2.5 3.0))");
  // An empty point list gives nil.
  EXPECT_EQ(eval(L"(qev_sortmcpoint nil \"LR\" 0)"), L"nil");
  // The bad records have a name that is no string, an item that is no record, and a missing y;
  // each must print "Param error!".
  for (const wchar_t* bad : {L"(qev_sortmcpoint '((1 2 3)) \"LR\" 0)", L"(qev_sortmcpoint '((\"A\" 1 2) 7))",
                             L"(qev_sortmcpoint '((\"A\" 1)) \"LR\" 0)"}) {
    // Clearing the transcript first means the find below sees only this call's output.
    dv::transcriptClear();
    EXPECT_EQ(eval(bad), L"nil") << dv::toUtf8(bad);
    EXPECT_NE(transcript().find(L"\nParam error!"), std::wstring::npos) << dv::toUtf8(bad);
  }
}

// P2 is 9.99 from P0 and P1 about 10.000001, but P1 is nearly level with P0: tolerance 0.5 lets it
// go first, while tolerance 0 or none takes the strictly nearer P2.
TEST_F(SortTest, WirePointsPreferALevelPointWithinTheTolerance) {
  const wchar_t* pts = L"'(((0 0) \"P0\") ((0 9.99) \"P2\") ((10 0.005) \"P1\"))";
  EXPECT_EQ(eval(std::wstring(L"(mapcar 'cadr (qev_sortwcpoint ") + pts + L" 0.5))"), L"(\"P0\" \"P1\" \"P2\")");
  EXPECT_EQ(eval(std::wstring(L"(mapcar 'cadr (qev_sortwcpoint ") + pts + L" 0))"), L"(\"P0\" \"P2\" \"P1\")");
  EXPECT_EQ(eval(std::wstring(L"(mapcar 'cadr (qev_sortwcpoint ") + pts + L"))"), L"(\"P0\" \"P2\" \"P1\")");
  // Equally far: the more level one, then the one to the left.
  EXPECT_EQ(eval(L"(mapcar 'cadr (qev_sortwcpoint '(((0 0) \"O\") ((3 4) \"U\") ((5 0) \"R\") ((-5 0) \"L\"))))"),
            L"(\"O\" \"L\" \"U\" \"R\")");
  // 3D points come back; one record comes back as it was.
  EXPECT_EQ(eval(L"(qev_sortwcpoint '(((1 2) \"only\")))"), L"(((1.0 2.0 0.0) \"only\"))");
  EXPECT_EQ(eval(L"(qev_sortwcpoint nil)"), L"nil");
  // The records have their point and name swapped, or a number as the name.
  for (const wchar_t* bad : {L"(qev_sortwcpoint '((\"x\" (1 2))))", L"(qev_sortwcpoint '(((1 2) 5)))"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(bad), L"nil") << dv::toUtf8(bad);
    EXPECT_NE(transcript().find(L"\nParam error!"), std::wstring::npos) << dv::toUtf8(bad);
  }
}

// The parts are unit circles marked only by xdata: one string item for each type application, and
// BUSH_MNO holding the number as text, as a 1070 integer when number is null, or absent when
// numbered is false.
class PartSortTest : public cstest::CutshapeHostTest {
 protected:
  AcDbObjectId part(const std::vector<const wchar_t*>& typeApps, const wchar_t* number, bool numbered = true) {
    const AcDbObjectId id = append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    for (const wchar_t* app : typeApps) setXData(id, app, acutBuildList(1000, L"x", 0));
    if (numbered) setXData(id, L"BUSH_MNO", number ? acutBuildList(1000, number, 0) : acutBuildList(1070, 1, 0));
    return id;
  }
  // Looks up the Lisp symbol, takes the selection set its value names, and returns that set's
  // members, or an empty list when no such set exists.
  static std::vector<AcDbObjectId> members(const wchar_t* sym) {
    const dv::lisp::Value set = dv::lisp::current().value(sym);
    const std::vector<AcDbObjectId>* ids = dv::selectionSetMembers(dv::lisp::nameOf(set).name);
    return ids ? *ids : std::vector<AcDbObjectId>{};
  }
};

TEST_F(PartSortTest, KeepsThePartsAndOrdersThemByTypeAndNumber) {
  // untyped has no DORVANE application and unnumbered has no BUSH_MNO, so neither may appear in
  // the result.
  const AcDbObjectId b2 = part({L"DORVANE_DBUSH"}, L"B2"), a1 = part({L"DORVANE_PUNCH"}, L"A1"),
                     b10 = part({L"DORVANE_DBUSH"}, L"B10"), lp = part({L"DORVANE_1", L"DORVANE_LP"}, L"Z"),
                     noNumber = part({L"DORVANE_LP"}, nullptr), untyped = part({}, L"C1"),
                     unnumbered = part({L"DORVANE_PUNCH"}, L"", false);
  bindSet(L"SS", {b2, a1, b10, lp, noNumber, untyped, unnumbered});
  // The result is a new selection set bound to R.
  EXPECT_EQ(eval(L"(type (setq r (qev_splite_partno ss)))"), L"PICKSET");
  // The marked parts, by type and then by number as text.
  EXPECT_EQ(members(L"R"), (std::vector<AcDbObjectId>{a1, b10, b2, noNumber, lp}));
  eval(L"(qev_ssfree r)");

  // The order the set is built in: type, then number as text.
  using cutshape::stPartRecord;
  // Records mirror the kept parts: the second field is the type, lower first, and the third is the
  // number compared as text, so "B10" sorts before "B2" and noNumber's empty text sorts before
  // "Z".
  stPartRecord recs[] = {{b2, 5, L"B2"}, {a1, 0, L"A1"}, {b10, 5, L"B10"}, {lp, 7, L"Z"}, {noNumber, 7, L""}};
  // stable_sort keeps parts with equal keys in their input order.
  std::stable_sort(std::begin(recs), std::end(recs), cutshape::Csplite_partno());
  std::vector<AcDbObjectId> sorted;
  for (const stPartRecord& r : recs) sorted.push_back(r.id);
  EXPECT_EQ(sorted, (std::vector<AcDbObjectId>{a1, b10, b2, noNumber, lp}));
}

// A set holding only an untyped part gives nil silently; an entity name or no argument gives nil
// with "Param error!".
TEST_F(PartSortTest, AnswersNilForNoSetOrNoPart) {
  const AcDbObjectId untyped = part({}, L"C1");
  bindSet(L"SS", {untyped});
  bind(L"E", untyped);
  for (const wchar_t* call : {L"(qev_splite_partno ss)", L"(qev_splite_partno e)", L"(qev_splite_partno)"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
    EXPECT_EQ(transcript().find(L"\nParam error!") != std::wstring::npos, std::wstring(call) != L"(qev_splite_partno ss)");
  }
  // A count of one shows that none of these calls left a set of its own behind.
  EXPECT_EQ(dv::selectionSetCount(), 1u);  // SS alone
}

}  // namespace
