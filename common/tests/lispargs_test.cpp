// The argument cursor of the modules' entries: which items each reader
// takes, that a refused item leaves output and cursor alone, that no value
// that is not finite gets through, and the working set's ownership.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "commontest.h"
#include "entry/lispargs.h"

namespace {

using dv::entry::ArgCursor;
using dv::entry::IntForm;
using dv::entry::TextNumber;
using dv::entry::WorkSet;

// These two values drive the checks that non-finite input is refused.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Wraps one resbuf so that RbPtr owns it and releases it when the test ends.
dv::RbPtr one(resbuf* rb) { return dv::RbPtr(rb); }
dv::RbPtr real(double v) { return one(dv::rbNewReal(RTREAL, v)); }
dv::RbPtr text(const wchar_t* s) { return one(dv::rbNewString(RTSTR, s)); }

TEST(ArgCursorTest, NumbersTakeTheirTypesAndTextsOnlyByTheirRule) {
  struct Case {
    const char* what;
    dv::RbPtr item;
    TextNumber rule;
    bool taken;
    double value;
  };
  // Texts become numbers only under a rule: "3.5" read as an integer gives 3, "abc" is taken as 0,
  // and "inf" is refused.
  Case cases[] = {
      {"real", real(2.5), TextNumber::no, true, 2.5},
      {"short", one(dv::rbNewShort(RTSHORT, -7)), TextNumber::no, true, -7},
      {"long", one(dv::rbNewLong(RTLONG, 100000)), TextNumber::no, true, 100000},
      {"text refused without a rule", text(L"3.5"), TextNumber::no, false, 0},
      {"text as a real", text(L" 3.5mm"), TextNumber::real, true, 3.5},
      {"text as an integer", text(L"3.5"), TextNumber::integer, true, 3},
      {"text of no number", text(L"abc"), TextNumber::real, true, 0},
      {"text of an infinity", text(L"inf"), TextNumber::real, false, 0},
      {"infinite real", real(kInf), TextNumber::real, false, 0},
      {"NaN", real(kNaN), TextNumber::real, false, 0},
      {"point", one(dv::rbNewPoint(RTPOINT, 1, 2, 0)), TextNumber::real, false, 0},
  };
  for (Case& c : cases) {
    ArgCursor args(c.item.get());
    double out = -1.0;
    EXPECT_EQ(args.number(out, c.rule), c.taken) << c.what;
    // out starts at -1, so a refused item must leave it unchanged and leave the cursor on that
    // item.
    EXPECT_EQ(out, c.taken ? c.value : -1.0) << c.what;
    EXPECT_EQ(args.atEnd(), c.taken) << c.what;
  }
}

TEST(MadeBudgetTest, CountsWhatACallMakesDownToTheBound) {
  dv::entry::MadeBudget budget;
  constexpr double kMost = dv::entry::kMaxMadePerCall;
  // Estimates: the bound fits, anything past it, or not a number, does not.
  for (const double fits : {0.0, -1.0, 1.0, kMost}) EXPECT_TRUE(budget.fits(fits)) << fits;
  for (const double past : {kMost + 1, kMost + 0.5, 1e300, kInf, kNaN}) EXPECT_FALSE(budget.fits(past)) << past;
  // Taken in parts, down to nothing; a part that does not fit takes nothing.
  EXPECT_TRUE(budget.take(600'000));
  EXPECT_FALSE(budget.fits(400'001));
  // A take that does not fit changes nothing, even one of the largest uint64_t value.
  EXPECT_FALSE(budget.take(400'001));
  EXPECT_FALSE(budget.take(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_EQ(budget.left(), 400'000u);
  EXPECT_TRUE(budget.take(399'999));
  EXPECT_TRUE(budget.take(1));
  EXPECT_EQ(budget.left(), 0u);
  // Once nothing is left, a take of 0 still succeeds, but any positive amount, even 0.5 as an
  // estimate, does not fit.
  EXPECT_TRUE(budget.take(0));
  EXPECT_TRUE(budget.fits(0));
  EXPECT_FALSE(budget.take(1));
  EXPECT_FALSE(budget.fits(0.5));
}

TEST(ArgCursorTest, IntegersByForm) {
  struct Case {
    const char* what;
    dv::RbPtr item;
    IntForm form;
    bool taken;
    int value;
  };
  // The whole form refuses reals; the reals form truncates toward zero and refuses results outside
  // the int range; only the text form reads text, through _wtoi, so "4.9" gives 4.
  Case cases[] = {
      {"short", one(dv::rbNewShort(RTSHORT, 3)), IntForm::whole, true, 3},
      {"long", one(dv::rbNewLong(RTLONG, -70000)), IntForm::whole, true, -70000},
      {"real refused when whole", real(2.0), IntForm::whole, false, 0},
      {"real truncated toward zero", real(-2.9), IntForm::reals, true, -2},
      {"real at the top of the range", real(2147483647.5), IntForm::reals, true, 2147483647},
      {"real beyond the range", real(2147483648.0), IntForm::reals, false, 0},
      {"infinite real", real(-kInf), IntForm::any, false, 0},
      {"NaN", real(kNaN), IntForm::any, false, 0},
      {"text refused without the text form", text(L"4"), IntForm::reals, false, 0},
      {"text with _wtoi", text(L"4.9"), IntForm::text, true, 4},
  };
  for (Case& c : cases) {
    ArgCursor args(c.item.get());
    int out = -1;
    EXPECT_EQ(args.integer(out, c.form), c.taken) << c.what;
    EXPECT_EQ(out, c.taken ? c.value : -1) << c.what;
  }
}

TEST(ArgCursorTest, PointsAreFiniteAndTwoDimensionalOnesLieAtZero) {
  // The list holds a 2D point with z 9, a 3D point, a point with a NaN z, and a 2D point with an
  // infinite x.
  dv::RbPtr list(acutBuildList(RTPOINT, std::array<double, 3>{1, 2, 9}.data(), RT3DPOINT,
                               std::array<double, 3>{4, 5, 6}.data(), RT3DPOINT,
                               std::array<double, 3>{1, 2, kNaN}.data(), RTPOINT,
                               std::array<double, 3>{kInf, 0, 0}.data(), 0));
  ArgCursor args(list.get());
  AcGePoint3d p(-1, -1, -1);
  ASSERT_TRUE(args.point(p));
  // A two-dimensional point is read with z set to 0, whatever the item holds.
  EXPECT_EQ(p, AcGePoint3d(1, 2, 0));
  ASSERT_TRUE(args.point(p));
  EXPECT_EQ(p, AcGePoint3d(4, 5, 6));
  EXPECT_FALSE(args.point(p));
  EXPECT_EQ(p, AcGePoint3d(4, 5, 6));
  // Positions count from 1, so 3 is the refused third item, where the cursor still stands.
  EXPECT_EQ(args.position(), 3);
  // A refused item has to be skipped before the next item can be read.
  args.skip();
  EXPECT_FALSE(args.point(p));
  args.skip();
  EXPECT_TRUE(args.atEnd());
  EXPECT_FALSE(args.point(p));
  EXPECT_EQ(args.type(), RTNONE);
}

TEST(ArgCursorTest, TextsAndOptions) {
  dv::RbPtr list(acutBuildList(RTSTR, L"Mill", RTSTR, L"ud", RTSTR, L"Yes", RTSTR, L"x", 0));
  ArgCursor args(list.get());
  CString s;
  int index = -1;
  EXPECT_FALSE(args.option(index, {L"O", L"I"}));
  EXPECT_EQ(index, -1);
  ASSERT_TRUE(args.text(s));
  EXPECT_EQ(s, L"Mill");
  // "ud" matches "UD" without regard to case, giving index 1.
  ASSERT_TRUE(args.option(index, {L"LR", L"UD"}));
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(args.upperText(s));
  EXPECT_EQ(s, L"YES");
  double n = 0;
  // A text is not taken as a number without a rule, so the cursor stays on "x".
  EXPECT_FALSE(args.number(n));
  ASSERT_TRUE(args.text(s));
  EXPECT_TRUE(args.atEnd());
  EXPECT_FALSE(args.text(s));
  // At the end, text fails and leaves s as it was.
  EXPECT_EQ(s, L"x");
}

TEST(ArgCursorTest, OptionalsKeepTheirDefaultUnlessTheValueIsNotFinite) {
  dv::RbPtr list(acutBuildList(RTREAL, 1.5, RTSTR, L"not a number", RTSHORT, 4, RTREAL, kInf, 0));
  ArgCursor args(list.get());
  double a = 0, b = 7;
  int c = 0;
  EXPECT_TRUE(args.optionalNumber(a));
  EXPECT_EQ(a, 1.5);
  // The text is consumed while b keeps its default, because the next read finds the 4.
  EXPECT_TRUE(args.optionalNumber(b));  // a text, passed over
  EXPECT_EQ(b, 7);
  EXPECT_TRUE(args.optionalInteger(c));
  EXPECT_EQ(c, 4);
  double d = 3;
  // An infinite value makes optionalNumber fail and keeps both the default and the cursor, hence
  // the skip.
  EXPECT_FALSE(args.optionalNumber(d));
  EXPECT_EQ(d, 3);
  args.skip();
  EXPECT_TRUE(args.optionalNumber(d));  // the list has ended
  EXPECT_EQ(d, 3);
}

TEST(ArgCursorTest, ListsAndNames) {
  ads_name someName = {5, 9};
  dv::RbPtr list(acutBuildList(RTLB, RTSTR, L"a", RTLE, RTENAME, someName, RTPICKS, someName, 0));
  ArgCursor args(list.get());
  CString s;
  ads_name got = {0, 0};
  // listStart and listEnd match only the list brackets; selectionSet refuses an entity name, and
  // entity refuses a selection set.
  EXPECT_FALSE(args.listEnd());
  ASSERT_TRUE(args.listStart());
  ASSERT_TRUE(args.text(s));
  ASSERT_TRUE(args.listEnd());
  EXPECT_FALSE(args.selectionSet(got));
  ASSERT_TRUE(args.entity(got));
  EXPECT_EQ(got[1], 9);
  EXPECT_FALSE(args.entity(got));
  ASSERT_TRUE(args.selectionSet(got));
}

class WorkSetTest : public ctest::CommonTest {};

TEST_F(WorkSetTest, AGivenSetIsUsedAsItIsAndAnEntityGetsASetThatIsFreedWithTheHolder) {
  const AcDbObjectId id = addPline({{0, 0}, {1, 0}});
  ads_name ent, given;
  ASSERT_EQ(acdbGetAdsName(ent, id), Acad::eOk);
  ASSERT_EQ(acedSSAdd(ent, nullptr, given), RTNORM);
  {
    dv::RbPtr list(acutBuildList(RTPICKS, given, RTENAME, ent, 0));
    ArgCursor args(list.get());
    WorkSet fromSet, fromName;
    // A given set is used as it is, under the caller's own name.
    ASSERT_TRUE(args.workSet(fromSet));
    EXPECT_FALSE(fromSet.fromEntity());
    EXPECT_EQ(fromSet.name()[0], given[0]);
    // An entity name yields a new one-member set that the holder made itself.
    ASSERT_TRUE(args.workSet(fromName));
    EXPECT_TRUE(fromName.fromEntity());
    EXPECT_NE(fromName.name()[0], given[0]);
    EXPECT_EQ(fromName.length(), 1);
    AcDbObjectId member;
    ASSERT_TRUE(fromName.idAt(0, member));
    EXPECT_EQ(member, id);
    EXPECT_FALSE(fromName.idAt(1, member));
    // The made set's name is copied before release, so it can still be checked afterwards.
    ads_name made = {fromName.name()[0], fromName.name()[1]};
    fromName.release();
    long n = 0;
    EXPECT_NE(acedSSLength(made, &n), RTNORM);  // the set it made is gone
  }
  long n = 0;
  // The caller's set outlives the holders and is freed by the test.
  EXPECT_EQ(acedSSLength(given, &n), RTNORM);  // the caller's set stays
  EXPECT_EQ(n, 1);
  acedSSFree(given);
}

TEST_F(WorkSetTest, AnEntityNameNoEntityHasIsRefusedOrAnEmptySet) {
  const AcDbObjectId id = addPline({{0, 0}, {1, 0}});
  ads_name ent;
  ASSERT_EQ(acdbGetAdsName(ent, id), Acad::eOk);
  AcDbEntity* e = nullptr;
  ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
  e->erase();
  e->close();
  dv::RbPtr list(acutBuildList(RTENAME, ent, 0));
  ArgCursor refusing(list.get());
  WorkSet strict;
  // By default, an erased entity is refused and the cursor stays on it at position 1.
  EXPECT_FALSE(refusing.workSet(strict));
  EXPECT_FALSE(strict.valid());
  EXPECT_EQ(refusing.position(), 1);

  ArgCursor lenient(list.get());
  // With Gone::empty, the same name yields a valid set of length 0.
  WorkSet empty(WorkSet::Gone::empty);
  ASSERT_TRUE(lenient.workSet(empty));
  EXPECT_TRUE(empty.valid());
  EXPECT_EQ(empty.length(), 0);
}

TEST_F(WorkSetTest, AnAdoptedSetIsFreedWithTheHolder) {
  ads_name made;
  ASSERT_EQ(acedSSAdd(nullptr, nullptr, made), RTNORM);
  {
    WorkSet set;
    // After adopt, the holder frees the set when it goes out of scope.
    set.adopt(made);
    EXPECT_TRUE(set.valid());
  }
  long n = 0;
  EXPECT_NE(acedSSLength(made, &n), RTNORM);
}

}  // namespace
