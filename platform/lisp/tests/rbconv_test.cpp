#include <gtest/gtest.h>

#include <cmath>

#include "ads/rbutil.h"
#include "db/dbfields.h"
#include "db/rxobject.h"
#include "lisp/error.h"
#include "lisp/rbconv.h"
#include "lisp/tests/lisp_test_util.h"

using namespace dv::lisp;

namespace {

Value eval(std::wstring_view text) { return evalOne(text); }

std::wstring argsText(std::wstring_view listExpr) {
  std::vector<Value> items;
  listItems(eval(listExpr), items);
  dv::RbPtr rb(valuesToRb(items));
  return dv::rbToString(rb.get());
}

std::wstring listText(const resbuf* rb) { return toText(rbToList(rb), true); }

std::wstring listError(const resbuf* rb) {
  try {
    rbToList(rb);
  } catch (const LispError& e) {
    return e.message();
  }
  return L"(no error)";
}

}  // namespace

TEST(RbConv, LispValuesAsArguments) {
  lisptest::FreshDocument doc;
  ads_name en = {1, 26}, ss = {3, 0};
  dv::lisp::current().setValue(L"en", makeEname(en));
  dv::lisp::current().setValue(L"ss", makePickset(ss));
  struct Case {
    const wchar_t* args;  // a LISP expression giving the argument list
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"'(1 -32768 32767)", L"(5003 . 1) (5003 . -32768) (5003 . 32767)"},
      {L"'(32768 -32769 2147483647)", L"(5010 . 32768) (5010 . -32769) (5010 . 2147483647)"},
      {L"'(1.5 \"s\")", L"(5001 . 1.5) (5005 . \"s\")"},
      {L"'(nil t)", L"(5019) (5021)"},
      {L"(list en ss)", L"(5006 . <26>) (5007 . <3>)"},
      {L"'((1 2))", L"(5002 1 2 0)"},
      {L"'((1 2.5 3))", L"(5009 1 2.5 3)"},
      {L"'((1 2 3 4))", L"(5016) (5003 . 1) (5003 . 2) (5003 . 3) (5003 . 4) (5017)"},
      {L"'((1))", L"(5016) (5003 . 1) (5017)"},
      {L"'((1 \"a\"))", L"(5016) (5003 . 1) (5005 . \"a\") (5017)"},
      {L"'((1 . 2))", L"(5016) (5003 . 1) (5018) (5003 . 2) (5017)"},
      {L"'((1 2 . \"x\"))", L"(5016) (5003 . 1) (5003 . 2) (5018) (5005 . \"x\") (5017)"},
      {L"'(((0 0) (1 2 3) (\"a\" (5))))",
       L"(5016) (5002 0 0 0) (5009 1 2 3) (5016) (5005 . \"a\") (5016) (5003 . 5) (5017) (5017) (5017)"},
      {L"'((0 . \"LINE\"))", L"(5016) (5003 . 0) (5018) (5005 . \"LINE\") (5017)"},
      {L"'(\"a\" (nil) ())", L"(5005 . \"a\") (5016) (5019) (5017) (5019)"},
      {L"nil", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, argsText(c.args)) << c.args;

  // Symbols (other than T) and functions have no result-buffer form.
  std::vector<Value> bad{intern(L"sym")};
  EXPECT_THROW(valuesToRb(bad), LispError);
  bad = {makeList({makeInt(1), eval(L"car")})};
  EXPECT_THROW(valuesToRb(bad), LispError);
}

TEST(RbConv, ResultBuffersAsLispValues) {
  ads_point p = {1, 2, 3};
  ads_name en = {1, 0x1f}, ss = {0x7, 0};
  struct Case {
    dv::RbPtr rb;
    const wchar_t* expected;
  };
  Case cases[] = {
      {dv::RbPtr(acutBuildList(RTSHORT, 1, RTLONG, 70000, RTREAL, 2.5, RTSTR, L"s", 0)), L"(1 70000 2.5 \"s\")"},
      {dv::RbPtr(acutBuildList(RTPOINT, p, RT3DPOINT, p, RTNIL, RTT, 0)), L"((1.0 2.0) (1.0 2.0 3.0) nil T)"},
      {dv::RbPtr(acutBuildList(RTENAME, en, RTPICKS, ss, 0)), L"(<Entity name: 1f> <Selection set: 7>)"},
      {dv::RbPtr(acutBuildList(RTLB, RTSHORT, 1, RTLB, RTSTR, L"a", RTLE, RTLE, RTSHORT, 2, 0)), L"((1 (\"a\")) 2)"},
      {dv::RbPtr(acutBuildList(RTLB, RTSHORT, 1, RTDOTE, RTSTR, L"a", RTLE, 0)), L"((1 . \"a\"))"},
      {dv::RbPtr(acutBuildList(RTLB, RTLE, 0)), L"(nil)"},
      {dv::RbPtr(acutBuildList(RTNONE, RTSHORT, 4, RTVOID, 0)), L"(4)"},
      // An entity list as acdbEntGet gives it, xdata included.
      {dv::RbPtr(acutBuildList(-1, en, 0)), L"((-1 . <Entity name: 1f>))"},
      {dv::RbPtr(acutBuildList(RTDXF0, L"LINE", 5, L"2A", 100, L"AcDbEntity", 8, L"0", 62, 1, 10, p, 40, 0.5, 90, 70000,
                               330, en, -3, 1001, L"APP", 1000, L"x", 1002, L"{", 1070, 7, 1002, L"}", 1010, p, 1001,
                               L"B", 1040, 1.5, 0)),
       L"((0 . \"LINE\") (5 . \"2A\") (100 . \"AcDbEntity\") (8 . \"0\") (62 . 1) (10 1.0 2.0 3.0) (40 . 0.5) "
       L"(90 . 70000) (330 . <Entity name: 1f>) (-3 (\"APP\" (1000 . \"x\") (1002 . \"{\") (1070 . 7) (1002 . \"}\") "
       L"(1010 1.0 2.0 3.0)) (\"B\" (1040 . 1.5))))"},
      {dv::RbPtr(acutBuildList(RTDXF0, L"LWPOLYLINE", 90, 2, 10, p, 42, 0.0, 10, p, 210, p, 0)),
       L"((0 . \"LWPOLYLINE\") (90 . 2) (10 1.0 2.0) (42 . 0.0) (10 1.0 2.0) (210 1.0 2.0 3.0))"},
      {dv::RbPtr(nullptr), L"nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, listText(c.rb.get())) << dv::rbToString(c.rb.get());

  ads_binary bin = {3, const_cast<char*>("\x01\xab\xff")};
  dv::RbPtr binary(acutBuildList(1004, &bin, 0));
  EXPECT_EQ(L"((1004 . \"01ABFF\"))", listText(binary.get()));
}

TEST(RbConv, PointGroupsTheClassFilesIn2dShowNoZ) {
  // A class whose table files group 11 as a 2D point (and 10 in 3D).
  static const dv::ClassFields table{{{L"FlatTest", {dv::field(11, dv::FieldKind::kPoint2d, nullptr, nullptr)}}}};
  AcRxClass* cls = newAcRxClass(L"DvFlatTest", L"AcDbEntity", 0, nullptr, L"FLATTEST");
  ASSERT_NE(cls, nullptr);
  dv::registerClassFields(cls, []() -> const dv::ClassFields& { return table; });
  ads_point p = {1, 2, 3};
  struct Case {
    dv::RbPtr rb;
    const wchar_t* expected;
  };
  Case cases[] = {
      {dv::RbPtr(acutBuildList(RTDXF0, L"FLATTEST", 10, p, 11, p, 0)),
       L"((0 . \"FLATTEST\") (10 1.0 2.0 3.0) (11 1.0 2.0))"},
      {dv::RbPtr(acutBuildList(RTDXF0, L"lwpolyline", 10, p, 11, p, 0)),  // the type in any case
       L"((0 . \"lwpolyline\") (10 1.0 2.0) (11 1.0 2.0 3.0))"},
      {dv::RbPtr(acutBuildList(RTDXF0, L"NOSUCHTYPE", 10, p, 0)), L"((0 . \"NOSUCHTYPE\") (10 1.0 2.0 3.0))"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, listText(c.rb.get())) << dv::rbToString(c.rb.get());
}

TEST(RbConv, MalformedResultLists) {
  struct Case {
    dv::RbPtr rb;
    const wchar_t* message;
  };
  Case cases[] = {
      {dv::RbPtr(acutBuildList(RTLB, RTSHORT, 1, 0)), L"malformed result list: RTLB without RTLE"},
      {dv::RbPtr(acutBuildList(RTSHORT, 1, RTLE, 0)), L"malformed result list: RTLE without RTLB"},
      {dv::RbPtr(acutBuildList(RTLB, RTDOTE, RTSHORT, 1, RTLE, 0)), L"malformed result list: misplaced RTDOTE"},
      {dv::RbPtr(acutBuildList(RTLB, RTSHORT, 1, RTDOTE, RTLE, 0)), L"malformed result list: nothing after RTDOTE"},
      {dv::RbPtr(acutBuildList(RTLB, RTSHORT, 1, RTDOTE, RTSHORT, 2, RTSHORT, 3, RTLE, 0)),
       L"malformed result list: RTDOTE before more than one item"},
      {dv::RbPtr(acutBuildList(RTSHORT, 1, RTDOTE, RTSHORT, 2, 0)), L"malformed result list: misplaced RTDOTE"},
      {dv::RbPtr(acutBuildList(-3, 1000, L"x", 0)), L"malformed result list: xdata before its 1001 application name"},
      {dv::RbPtr(acutNewRb(RTCAN)), L"malformed result list: unknown type -5002"},
      {dv::RbPtr(acutNewRb(20)), L"malformed result list: group code 20 carries no value"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message, listError(c.rb.get())) << dv::rbToString(c.rb.get());
}

TEST(RbConv, SingleValues) {
  ads_point p = {1, 2, 3};
  dv::RbPtr one(acutBuildList(RTSTR, L"a", 0));
  dv::RbPtr group(acutBuildList(RTLB, RTREAL, 3.0, RTLB, RTREAL, 10.0, RTREAL, 20.0, RTLE, RTLE, 0));
  dv::RbPtr several(acutBuildList(RTLONG, 4, RTPOINT, p, 0));
  dv::RbPtr nil(acutNewRb(RTNIL));
  EXPECT_EQ(L"\"a\"", toText(rbToValue(one.get()), true));
  EXPECT_EQ(L"(3.0 (10.0 20.0))", toText(rbToValue(group.get()), true));
  EXPECT_EQ(L"(4 (1.0 2.0))", toText(rbToValue(several.get()), true));
  EXPECT_EQ(L"nil", toText(rbToValue(nil.get()), true));
  EXPECT_EQ(L"nil", toText(rbToValue(nullptr), true));
  // And back: one value, nested lists kept.
  dv::RbPtr back(valueToRb(rbToValue(group.get())));
  EXPECT_EQ(L"(5016) (5001 . 3) (5002 10 20 0) (5017)", dv::rbToString(back.get()));
}

TEST(RbConv, AssociationListsToDxfGroupsAndBack) {
  lisptest::FreshDocument doc;
  ads_name en = {1, 0x1f};
  dv::lisp::current().setValue(L"en", makeEname(en));
  Value alist = eval(
      L"(list (cons -1 en) '(0 . \"LINE\") '(8 . \"WIR\") '(62 . 1) '(10 1 2) '(11 1.5 2.5 3.5) '(40 . 2) "
      L"'(90 . 70000) (cons 330 en) "
      L"'(-3 (\"APP\" (1000 . \"x\") (1070 . 7) (1010 1.0 2.0 0.0) (1004 . \"00ff\")) (\"B\")))");
  dv::RbPtr rb(alistToRb(alist));
  EXPECT_EQ(L"(-1 . <31>) (0 . \"LINE\") (8 . \"WIR\") (62 . 1) (10 1 2 0) (11 1.5 2.5 3.5) (40 . 2) (90 . 70000) "
            L"(330 . <31>) (-3) (1001 . \"APP\") (1000 . \"x\") (1070 . 7) (1010 1 2 0) (1004 . <2 bytes>) "
            L"(1001 . \"B\")",
            dv::rbToString(rb.get()));
  // Reading the groups back gives the same list, reals for the point and
  // the real group, the binary as upper-case hexadecimal.
  EXPECT_EQ(L"((-1 . <Entity name: 1f>) (0 . \"LINE\") (8 . \"WIR\") (62 . 1) (10 1.0 2.0 0.0) (11 1.5 2.5 3.5) "
            L"(40 . 2.0) (90 . 70000) (330 . <Entity name: 1f>) (-3 (\"APP\" (1000 . \"x\") (1070 . 7) "
            L"(1010 1.0 2.0 0.0) (1004 . \"00FF\")) (\"B\")))",
            toText(rbToList(rb.get()), true));
  dv::RbPtr again(alistToRb(rbToList(rb.get())));
  EXPECT_EQ(dv::rbToString(rb.get()), dv::rbToString(again.get()));

  const wchar_t* bad[] = {
      L"'((62 . \"x\"))",     L"'((62 . 70000))",      L"'((90 . 1.5))",         L"'((8 . 1))",
      L"'((10 1))",           L"'((10 1 \"a\"))",       L"'((\"a\" . 1))",        L"'(5)",
      L"'((20 . 1.0))",       L"'((5005 . \"x\"))",     L"'((-1 . 5))",           L"'((1004 . \"0g\"))",
      L"'((1004 . \"abc\"))", L"'((-3 (\"A\" (8 . \"0\"))))", L"'((-3 (1 (1000 . \"x\"))))", L"'((0 . \"A\") . 5)",
  };
  for (const wchar_t* expr : bad) {
    EXPECT_THROW(dv::RbPtr(alistToRb(eval(expr))), LispError) << expr;
  }
  try {
    alistToRb(eval(L"'((0 . \"LINE\") (62 . \"red\"))"));
    FAIL();
  } catch (const LispError& e) {
    EXPECT_EQ(L"bad DXF group: (62 . \"red\")", e.message());
  }
}

// The entity-list builder shares the groups that come back unchanged and
// makes the others afresh: a kept text must not answer for another of the
// same length, nor +0.0 for -0.0; new strings of every short length keep
// every character.
TEST(RbConv, EntListBuilderSharesOnlyWhatRepeatsUnchanged) {
  EntListBuilder b;
  const wchar_t* layers[] = {L"A", L"B", L"AB", L"AC", L"ABC", L"ABD", L"", L"ABCD", L"ABCE", L"ABCD"};
  for (const wchar_t* layer : layers) {
    b.putText(8, layer);
    b.putReal(40, -0.0);
    b.putReal(40, 0.0);
    b.putReal(41, 1.0);
    const Value list = b.take();
    SCOPED_TRACE(toText(list, true));
    std::vector<Value> groups;
    ASSERT_TRUE(listItems(list, groups));
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(strOf(asCons(groups[0]).cdr), layer);
    EXPECT_TRUE(std::signbit(realOf(asCons(groups[1]).cdr)));
    EXPECT_FALSE(std::signbit(realOf(asCons(groups[2]).cdr)));
    EXPECT_EQ(toText(groups[3], true), L"(41 . 1.0)");
  }
  // Whole numbers as their code's kind carries them, shared or not.
  b.putInt(70, 3);
  b.putInt(70, 40000);  // a short
  b.putInt(90, 70000);
  b.putInt(90, -65);
  b.putInt(160, 5000000000);  // beyond 32 bits: a real
  EXPECT_EQ(toText(b.take(), true), L"((70 . 3) (70 . -25536) (90 . 70000) (90 . -65) (160 . 5.0e+09))");
  std::wstring handle;
  for (std::size_t n = 0; n <= 18; ++n) {
    b.putText(5, handle);
    EXPECT_EQ(toText(b.take(), true), L"((5 . \"" + handle + L"\"))");
    handle += L"0123456789ABCDEFGHIJ"[n];
  }
}

// Head groups go before the group they are placed at, in front of all of
// them, or at the end when the list is shorter.
TEST(RbConv, EntListBuilderPlacesHeadGroups) {
  EntListBuilder b;
  b.putInt(62, 1);
  b.putInt(70, 2);
  b.insert(0, {dv::DxfItem::ofInt(90, 9)});
  b.insert(2, {dv::DxfItem::ofReal(43, 0.5), dv::DxfItem::ofReal(44, 0.0)});
  b.insert(9, {dv::DxfItem::ofReal(38, 1.0)});
  b.putInt(71, 3);
  EXPECT_EQ(toText(b.take(), true), L"((90 . 9) (62 . 1) (43 . 0.5) (44 . 0.0) (70 . 2) (38 . 1.0) (71 . 3))");
  // The builder is empty again.
  b.putInt(62, 4);
  EXPECT_EQ(toText(b.take(), true), L"((62 . 4))");
}

// Subclass markers are interned: a text has one id wherever it comes
// from, and the builder keeps the group it made for each id; a text that
// its owner changes or frees afterwards changes nothing.
TEST(RbConv, EntListBuilderKeepsMarkersByTheirId) {
  std::wstring moduleText = L"DvModuleSubclass";
  const dv::SubclassMarker mine = dv::subclassMarker(moduleText);
  const dv::SubclassMarker entity = dv::subclassMarker(L"AcDbEntity");
  moduleText[0] = L'X';
  EXPECT_EQ(dv::subclassMarker(L"DvModuleSubclass").id, mine.id);
  EXPECT_NE(dv::subclassMarker(moduleText).id, mine.id);
  EXPECT_NE(entity.id, mine.id);
  EntListBuilder b;
  b.putMarker(mine);
  b.putMarker(entity);
  b.putMarker(entity);
  b.putMarker(dv::subclassMarker(moduleText));
  EXPECT_EQ(toText(b.take(), true),
            L"((100 . \"DvModuleSubclass\") (100 . \"AcDbEntity\") (100 . \"AcDbEntity\") (100 . \"XvModuleSubclass\"))");
  b.putMarker(mine);
  EXPECT_EQ(toText(b.take(), true), L"((100 . \"DvModuleSubclass\"))");
}

// The entity's own name: the caller's value when it names the entity, one
// made from the id otherwise; without a subject, as the item path makes it
// (a name of no live object is cleared).
TEST(RbConv, EntListBuilderNamesItsSubject) {
  const AcDbObjectId id = AcDbObjectId::fromParts(7, 0x2a);
  const ads_name same = {7, 0x2a}, other = {7, 0x2b};
  EntListBuilder b;
  for (const Value& name : {makeEname(same), makeEname(other), makePickset(same), Value()}) {
    b.setSubject(id, name);
    b.putName(-1, id);
    EXPECT_EQ(toText(b.take(), true), L"((-1 . <Entity name: 2a>))") << toText(name, true);
  }
  b.putName(-1, id);
  EXPECT_EQ(toText(b.take(), true), L"((-1 . <Entity name: 0>))");
}

// Freeing a list of every kind of value gives each cell back to the pool of
// its size once: values made afterwards, two sets alive at once, keep what
// was put in them.
TEST(RbConv, FreedListsLeaveThePoolsSound) {
  lisptest::FreshDocument doc;
  const ads_name en = {1, 0x1f}, ss = {3, 0};
  auto make = [&] {
    std::vector<Value> items;
    for (std::size_t n = 0; n <= 40; ++n) items.push_back(makeStr(std::wstring(n, static_cast<wchar_t>(L'a' + n % 26))));
    items.push_back(makeReal(1.5));
    items.push_back(makeInt(5000));
    items.push_back(makeInt(7));
    items.push_back(makeEname(en));
    items.push_back(makePickset(ss));
    items.push_back(intern(L"dvsym"));
    items.push_back(eval(L"(lambda (x) (list x \"body\" 2.5))"));
    items.push_back(makeList({makeStr(L"in"), makeList({makeReal(2.5), makeStr(L"deep")}), makeInt(-3)}));
    items.push_back(makeCons(makeInt(1), makeReal(2.0)));
    items.push_back(eval(L"'(10 1.0 2.0 3.0)"));
    return makeList(std::move(items));
  };
  const std::wstring want = toText(make(), true);
  for (int round = 0; round < 3; ++round) {
    Value a = make(), b = make();
    EXPECT_EQ(toText(a, true), want);
    EXPECT_EQ(toText(b, true), want);
  }
}
