// Selection sets on a small drawing: the modes, the visibility rules, filter
// lists and wildcard patterns, and the set calls (a freed set must fail
// cleanly).

#include <array>
#include <map>
#include <string>
#include <vector>

#include "editor/sysvars.h"
#include "editor/view.h"
#include "ent_fixture.h"

using enttest::EntTest;

namespace {

using P3 = std::array<double, 3>;

// Lines A and B cross at (5, 0); F (frozen layer), I (invisible) and O (a
// circle on a layer that is off) pass through that point too. C and c are
// circles about (20, 0) of radius 2 and 0.5; P a closed polyline from x 8 to
// 12 that a window ending at x 11 cuts.
class SelTest : public EntTest {
 protected:
  void SetUp() override {
    EntTest::SetUp();
    for (const wchar_t* l : {L"MARK_A", L"MARK_B", L"HOLES", L"FROZEN", L"OFF"}) addLayer(l);
    setLayerState(L"FROZEN", true, false);
    setLayerState(L"OFF", false, true);
    add('A', new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)), L"0");
    auto* b = new AcDbLine(AcGePoint3d(5, -5, 0), AcGePoint3d(5, 5, 0));
    b->setColorIndex(1);
    add('B', b, L"MARK_A");
    add('F', new AcDbLine(AcGePoint3d(0, -1, 0), AcGePoint3d(10, 1, 0)), L"FROZEN");
    auto* i = new AcDbLine(AcGePoint3d(5, 0, 0), AcGePoint3d(8, 3, 0));
    i->setVisibility(AcDb::kInvisible);
    add('I', i, L"0");
    add('O', new AcDbCircle(AcGePoint3d(5, 3, 0), AcGeVector3d::kZAxis, 3.0), L"OFF");
    add('C', new AcDbCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 2.0), L"HOLES");
    auto* p = new AcDbPolyline();
    p->addVertexAt(0, AcGePoint2d(8, -2));
    p->addVertexAt(1, AcGePoint2d(12, -2));
    p->addVertexAt(2, AcGePoint2d(12, 2));
    p->addVertexAt(3, AcGePoint2d(8, 2));
    p->setClosed(true);
    add('P', p, L"MARK_B");
    add('c', new AcDbCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 0.5), L"HOLES");
  }

  void setLayerState(const wchar_t* name, bool frozen, bool off) {
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(rec, dv::findSymbol(db.get(), AcDb::kLayerTable, name), AcDb::kForWrite));
    rec->setIsFrozen(frozen);
    rec->setIsOff(off);
    rec->close();
  }
  void add(char letter, AcDbEntity* ent, const wchar_t* layer) {
    ent->setLayer(layer);
    letters_[append(ent)] = letter;
  }
  // The members of a set as their letters, in set order.
  std::string letters(const ads_name ss) {
    std::string out;
    Adesk::Int32 n = 0;
    EXPECT_EQ(RTNORM, acedSSLength(ss, &n));
    for (Adesk::Int32 k = 0; k < n; ++k) {
      ads_name e;
      EXPECT_EQ(RTNORM, acedSSName(ss, k, e));
      out += letters_[idOf(e)];
    }
    return out;
  }
  // What acedSSGet selects ("" when it answers RTERROR), the set freed.
  std::string select(const wchar_t* mode, const void* p1, const void* p2, const resbuf* filter) {
    ads_name ss = {7, 7};
    const int rc = acedSSGet(mode, p1, p2, filter, ss);
    if (rc != RTNORM) {
      EXPECT_TRUE(ads_name_nil(ss));
      return rc == RTERROR ? "" : "rc " + std::to_string(rc);
    }
    std::string got = letters(ss);
    EXPECT_EQ(RTNORM, acedSSFree(ss));
    return got;
  }
  std::string selectX(const resbuf* filter) { return select(L"X", nullptr, nullptr, filter); }
  ads_name& nameOfLetter(char letter) {
    for (const auto& [id, l] : letters_)
      if (l == letter) nameOf(id, scratch_);
    return scratch_;
  }

  std::map<AcDbObjectId, char> letters_;
  ads_name scratch_ = {0, 0};
};

dv::RbPtr points(std::initializer_list<P3> pts) {
  dv::RbPtr head;
  resbuf* tail = nullptr;
  for (const P3& p : pts) {
    resbuf* rb = dv::rbNewPoint(RT3DPOINT, p[0], p[1], p[2]);
    if (tail) tail->rbnext = rb;
    else head.reset(rb);
    tail = rb;
  }
  return head;
}

}  // namespace

TEST_F(SelTest, ModesSelectWhatTheySeeInDatabaseOrder) {
  struct Case {
    const char* what;
    const wchar_t* mode;
    P3 a, b;
    int pickbox;
    std::string expected;
  };
  const Case cases[] = {
      {"pick through a crossing, PICKBOX 0", L":E", {5, 0, 0}, {}, 0, "AB"},
      {"pick just beside it, PICKBOX 0", L":E", {5.05, 0.05, 0}, {}, 0, ""},
      {"pick just beside it, PICKBOX 3", L":E", {5.05, 0.05, 0}, {}, 3, "AB"},
      {"pick on a circle", L"_:e", {22, 0, 0}, {}, 0, "C"},
      {"window", L"W", {-1, -6, 0}, {11, 6, 0}, 3, "AB"},
      {"crossing window", L"C", {-1, -6, 0}, {11, 6, 0}, 3, "ABP"},
      {"box drawn left to right", L"B", {-1, -6, 0}, {11, 6, 0}, 3, "AB"},
      {"box drawn right to left", L"B", {11, 6, 0}, {-1, -6, 0}, 3, "ABP"},
      {"zero-size crossing window on an edge", L"C", {12, 0.5, 0}, {12, 0.5, 0}, 3, "P"},
      {"zero-size crossing window off everything", L"C", {12.5, 0, 0}, {12.5, 0, 0}, 3, ""},
      {"last", L"L", {}, {}, 3, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dv::setSysVarInternal(L"PICKBOX", dv::SysVarValue::shortValue(c.pickbox));
    EXPECT_EQ(select(c.mode, c.a.data(), c.b.data(), nullptr), c.expected);
  }
  EXPECT_EQ(selectX(nullptr), "ABFIOCPc");  // "X" sees off, frozen and invisible ones too

  dv::RbPtr ring(points({{19.4, -0.4, 0}, {20.6, -0.4, 0}, {20.6, 0.4, 0}, {19.4, 0.4, 0}}));
  EXPECT_EQ(select(L"CP", ring.get(), nullptr, nullptr), "c");  // inside the big circle, crossing the small one
  EXPECT_EQ(select(L"WP", ring.get(), nullptr, nullptr), "");
  dv::RbPtr square(points({{17, -3, 0}, {23, -3, 0}, {23, 3, 0}, {17, 3, 0}}));
  EXPECT_EQ(select(L"WP", square.get(), nullptr, nullptr), "Cc");
  dv::RbPtr two(points({{17, -3, 0}, {23, -3, 0}}));
  EXPECT_EQ(select(L"CP", two.get(), nullptr, nullptr), "");  // no polygon
  EXPECT_EQ(select(L"ZZ", nullptr, nullptr, nullptr), "");
  EXPECT_EQ(select(L":E", nullptr, nullptr, nullptr), "");
  EXPECT_EQ(dv::selectionSetCount(), 0u);
}

TEST_F(SelTest, PickReachGrowsWithPickboxAndPixelSize) {
  append(new AcDbLine(AcGePoint3d(100, 0.5, 0), AcGePoint3d(110, 0.5, 0)));  // 5 pixels above (105, 0)
  P3 at{105, 0, 0};
  auto found = [&](int pickbox) {
    dv::setSysVarInternal(L"PICKBOX", dv::SysVarValue::shortValue(pickbox));
    return !select(L":E", at.data(), nullptr, nullptr).empty();
  };
  EXPECT_FALSE(found(4));
  EXPECT_TRUE(found(5));
  ASSERT_TRUE(dv::setPixelSize(0.125));
  EXPECT_TRUE(found(4));
  EXPECT_FALSE(found(3));
}

TEST_F(SelTest, FiltersTestGroupsWithPatternsOperatorsAndDefaults) {
  P3 x10{10, 0, 0};
  struct Case {
    const char* what;
    dv::RbPtr filter;
    std::string expected;
  };
  Case cases[] = {
      {"layer pattern", dv::RbPtr(acutBuildList(8, L"MARK*", 0)), "BP"},
      {"case and a set", dv::RbPtr(acutBuildList(8, L"mark_[ab]", 0)), "BP"},
      {"negation", dv::RbPtr(acutBuildList(8, L"~0", 0)), "BFOCPc"},
      {"alternatives", dv::RbPtr(acutBuildList(8, L"HOLES,OFF", 0)), "OCc"},
      {"two groups", dv::RbPtr(acutBuildList(RTDXF0, L"CIRCLE", 8, L"HOLES", 0)), "Cc"},
      {"or of types",
       dv::RbPtr(acutBuildList(-4, L"<OR", RTDXF0, L"LWPOLYLINE", RTDXF0, L"CIRCLE", -4, L"OR>", 0)), "OCPc"},
      {"not", dv::RbPtr(acutBuildList(-4, L"<not", RTDXF0, L"LINE", -4, L"not>", 0)), "OCPc"},
      {"nested and in or",
       dv::RbPtr(acutBuildList(-4, L"<OR", -4, L"<AND", RTDXF0, L"LINE", 8, L"0", -4, L"AND>", 8, L"MARK_B", -4,
                               L"OR>", 0)),
       "AIP"},
      {"greater than", dv::RbPtr(acutBuildList(RTDXF0, L"CIRCLE", -4, L">", 40, 1.0, 0)), "OC"},
      {"xor", dv::RbPtr(acutBuildList(-4, L"<XOR", 8, L"HOLES", -4, L">=", 40, 2.0, -4, L"XOR>", 0)), "Oc"},
      {"point per coordinate", dv::RbPtr(acutBuildList(RTDXF0, L"CIRCLE", -4, L">,*,*", 10, x10.data(), 0)), "Cc"},
      {"colour", dv::RbPtr(acutBuildList(62, 1, 0)), "B"},
      {"default colour", dv::RbPtr(acutBuildList(62, 256, 0)), "AFIOCPc"},
      {"default linetype", dv::RbPtr(acutBuildList(6, L"ByLayer", RTDXF0, L"CIRCLE", 0)), "OCc"},
      {"bit test", dv::RbPtr(acutBuildList(-4, L"&", 70, 1, 0)), "P"},
      {"anything, also a missing group", dv::RbPtr(acutBuildList(-4, L"*", 70, 0, RTDXF0, L"LINE", 0)), "ABFI"},
      {"not equal string", dv::RbPtr(acutBuildList(-4, L"!=", 8, L"MARK*", RTDXF0, L"LINE", 0)), "AFI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(selectX(c.filter.get()), c.expected);
  }
  // A selection answers a layer's name test once, for that selection
  // only: the layer renamed, the next selection sees the new name.
  AcDbLayerTableRecord* holes = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenObject(holes, dv::findSymbol(db.get(), AcDb::kLayerTable, L"HOLES"), AcDb::kForWrite));
  holes->setName(L"SLOTS");
  holes->close();
  EXPECT_EQ(selectX(cases[4].filter.get()), "");
  dv::RbPtr slots(acutBuildList(RTDXF0, L"CIRCLE", 8, L"slots", 0));
  EXPECT_EQ(selectX(slots.get()), "Cc");
  // Graphical modes apply the filter to what they see.
  P3 at{5, 0, 0};
  dv::RbPtr lines(acutBuildList(8, L"MARK*", 0));
  dv::setSysVarInternal(L"PICKBOX", dv::SysVarValue::shortValue(0));
  EXPECT_EQ(select(L":E", at.data(), nullptr, lines.get()), "B");
  EXPECT_EQ(select(L"L", nullptr, nullptr, lines.get()), "");  // the last one is c
}

TEST_F(SelTest, MalformedFiltersAreRefused) {
  const std::pair<const char*, dv::RbPtr> cases[] = {
      {"unclosed", dv::RbPtr(acutBuildList(-4, L"<OR", RTDXF0, L"LINE", 0))},
      {"closer alone", dv::RbPtr(acutBuildList(-4, L"OR>", 0))},
      {"wrong closer", dv::RbPtr(acutBuildList(-4, L"<OR", RTDXF0, L"LINE", -4, L"AND>", 0))},
      {"empty or", dv::RbPtr(acutBuildList(-4, L"<OR", -4, L"OR>", 0))},
      {"not of two", dv::RbPtr(acutBuildList(-4, L"<NOT", RTDXF0, L"LINE", RTDXF0, L"ARC", -4, L"NOT>", 0))},
      {"xor of one", dv::RbPtr(acutBuildList(-4, L"<XOR", RTDXF0, L"LINE", -4, L"XOR>", 0))},
      {"operator without a group", dv::RbPtr(acutBuildList(-4, L">", 0))},
      {"unknown operator", dv::RbPtr(acutBuildList(-4, L"~=", 40, 1.0, 0))},
      {"bit test on a real", dv::RbPtr(acutBuildList(-4, L"&", 40, 1.0, 0))},
      {"order on a string", dv::RbPtr(acutBuildList(-4, L"<", 8, L"A", 0))},
      {"extended data", dv::RbPtr(acutBuildList(1001, L"APP", 0))},
      {"an RT value", dv::RbPtr(acutBuildList(RTSHORT, 1, 0))},
  };
  for (const auto& [what, filter] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(selectX(filter.get()), "");
  }
}

TEST_F(SelTest, ScriptedPicksAndEntitySelection) {
  // ":S" takes one point word; Enter selects nothing, a cancel is RTCAN.
  for (const wchar_t* w : {L"20,2", L"", L"*cancel*"}) dv::pushAnswer(w);
  EXPECT_EQ(select(L":S", nullptr, nullptr, nullptr), "C");
  EXPECT_EQ(select(L":S", nullptr, nullptr, nullptr), "");
  EXPECT_EQ(select(L":S", nullptr, nullptr, nullptr), "rc " + std::to_string(RTCAN));

  // No mode: a pick, then an empty spot and the other corner of a box drawn
  // right to left, then Enter.
  dv::setSysVarInternal(L"PICKBOX", dv::SysVarValue::shortValue(0));
  for (const wchar_t* w : {L"5,0", L"40,40", L"15,-3", L""}) dv::pushAnswer(w);
  EXPECT_EQ(select(nullptr, nullptr, nullptr, nullptr), "ACc");
  EXPECT_NE(dv::transcript().find(L"Select objects: 5,0"), std::wstring::npos);
  // No mode with a point: the first entity there.
  P3 at{5, 0, 0};
  EXPECT_EQ(select(L"", at.data(), nullptr, nullptr), "A");

  // acedEntSel picks through the picker installed here.
  ads_name e;
  ads_point p;
  dv::pushAnswer(L"22,0");
  ASSERT_EQ(RTNORM, acedEntSel(L"\nSelect: ", e, p));
  EXPECT_EQ(letters_[idOf(e)], 'C');
  dv::pushAnswer(L"50,50");
  EXPECT_EQ(RTERROR, acedEntSel(L"\nSelect: ", e, p));
}

TEST_F(SelTest, SetsKeepTheirOrderAndFreedSetsFailCleanly) {
  ads_name a, b, c;
  ads_name_set(nameOfLetter('A'), a);
  ads_name_set(nameOfLetter('B'), b);
  ads_name_set(nameOfLetter('C'), c);

  ads_name ss;
  ASSERT_EQ(RTNORM, acedSSAdd(c, nullptr, ss));
  ASSERT_EQ(RTNORM, acedSSAdd(a, ss, ss));
  ASSERT_EQ(RTNORM, acedSSAdd(b, ss, ss));
  ASSERT_EQ(RTNORM, acedSSAdd(a, ss, ss));  // already there: keeps its place
  EXPECT_EQ(letters(ss), "CAB");
  EXPECT_EQ(RTNORM, acedSSMemb(b, ss));

  ads_name copy;
  ASSERT_EQ(RTNORM, acedSSAdd(nullptr, ss, copy));
  EXPECT_FALSE(ads_name_equal(copy, ss));
  ASSERT_EQ(RTNORM, acedSSDel(b, ss));
  EXPECT_EQ(RTERROR, acedSSDel(b, ss));
  EXPECT_EQ(RTERROR, acedSSMemb(b, ss));
  EXPECT_EQ(letters(ss), "CA");
  EXPECT_EQ(letters(copy), "CAB");

  // Ids given out of order and twice: database order, each once.
  ads_name made;
  dv::newSelectionSet({idOf(c), idOf(a), idOf(c), idOf(b), idOf(a)}, made);
  EXPECT_EQ(letters(made), "ABC");
  ASSERT_EQ(RTNORM, acedSSDel(c, made));
  EXPECT_EQ(letters(made), "AB");
  acedSSFree(made);

  ads_name out;
  EXPECT_EQ(RTERROR, acedSSName(ss, 2, out));
  EXPECT_EQ(RTERROR, acedSSName(ss, -1, out));
  ads_name empty;
  ASSERT_EQ(RTNORM, acedSSAdd(nullptr, nullptr, empty));
  Adesk::Int32 n = -1;
  ASSERT_EQ(RTNORM, acedSSLength(empty, &n));
  EXPECT_EQ(n, 0);

  // Only live entities join a set.
  ads_name layer;
  ASSERT_EQ(RTNORM, acdbTblObjName(L"LAYER", L"0", layer));
  EXPECT_EQ(RTERROR, acedSSAdd(layer, ss, ss));
  ASSERT_EQ(RTNORM, acdbEntDel(b));
  EXPECT_EQ(RTERROR, acedSSAdd(b, ss, ss));

  // Freed: every call fails, and the name never comes back.
  ASSERT_EQ(RTNORM, acedSSFree(ss));
  long len = 0;
  EXPECT_EQ(RTERROR, acedSSLength(ss, &len));
  EXPECT_EQ(RTERROR, acedSSName(ss, 0, out));
  EXPECT_EQ(RTERROR, acedSSAdd(a, ss, ss));
  EXPECT_EQ(RTERROR, acedSSAdd(nullptr, ss, out));
  EXPECT_EQ(RTERROR, acedSSDel(a, ss));
  EXPECT_EQ(RTERROR, acedSSMemb(a, ss));
  EXPECT_EQ(RTERROR, acedSSFree(ss));
  ads_name never = {12345, 0};
  EXPECT_EQ(RTERROR, acedSSFree(never));
  EXPECT_EQ(RTERROR, acedSSLength(a, &len));  // an entity name is no set
  ads_name fresh;
  ASSERT_EQ(RTNORM, acedSSAdd(nullptr, nullptr, fresh));
  EXPECT_FALSE(ads_name_equal(fresh, ss));
  EXPECT_EQ(letters(copy), "CAB");
  EXPECT_EQ(dv::selectionSetCount(), 3u);  // copy, empty, fresh
}

TEST_F(SelTest, MembersKeepTheOrderTheyWereAddedIn) {
  // Added backwards (database order is A B F I O C P c), each twice, with a
  // copy and a removal on the way.
  const std::string backwards = "cPCOIFBA";
  ads_name ss, copy;
  ASSERT_EQ(RTNORM, acedSSAdd(nullptr, nullptr, ss));
  for (std::size_t k = 0; k < backwards.size(); ++k) {
    ads_name e;
    ads_name_set(nameOfLetter(backwards[k]), e);
    ASSERT_EQ(RTNORM, acedSSAdd(e, ss, ss));
    EXPECT_EQ(RTNORM, acedSSAdd(e, ss, ss));
    EXPECT_EQ(RTNORM, acedSSMemb(e, ss));
    if (k == 3) {
      ASSERT_EQ(RTNORM, acedSSAdd(nullptr, ss, copy));
    }
    if (k == 5) {
      ads_name c;
      ads_name_set(nameOfLetter('C'), c);
      ASSERT_EQ(RTNORM, acedSSDel(c, ss));
      EXPECT_EQ(RTERROR, acedSSMemb(c, ss));
    }
  }
  Adesk::Int32 n = 0;
  ASSERT_EQ(RTNORM, acedSSLength(ss, &n));
  EXPECT_EQ(n, 7);
  EXPECT_EQ(letters(ss), "cPOIFBA");
  EXPECT_EQ(letters(copy), "cPCO");
  ads_name c;
  ads_name_set(nameOfLetter('C'), c);
  ASSERT_EQ(RTNORM, acedSSAdd(c, ss, ss));
  EXPECT_EQ(letters(ss), "cPOIFBAC");
  const std::vector<AcDbObjectId>* members = dv::selectionSetMembers(copy);
  ASSERT_NE(members, nullptr);
  EXPECT_EQ(members->front(), idOf(nameOfLetter('c')));
}

TEST(WildcardPatterns, MatchAsTheHostDoes) {
  struct Case {
    const wchar_t* text;
    const wchar_t* pattern;
    bool match;
  };
  const Case cases[] = {
      {L"LINE", L"L*", true},        {L"LINE", L"l?ne", true},      {L"LINE", L"~L*", false},
      {L"ARC", L"~L*", true},        {L"A1", L"@#", true},          {L"1A", L"@#", false},
      {L"A-B", L"A.B", true},        {L"AXB", L"A.B", false},       {L"LAYER7", L"LAYER[0-9]", true},
      {L"LAYERX", L"LAYER[~0-9]", true}, {L"LAYER5", L"LAYER[~0-9]", false}, {L"A*B", L"A`*B", true},
      {L"AXB", L"A`*B", false},      {L"B", L"A,B", true},          {L"A,B", L"A`,B", true},
      {L"]", L"[]]", true},          {L"", L"", true},              {L"x", L"", false},
      {L"", L"*", true},             {L"[ab", L"[ab", true},        {L"a", L"[,]", false},
      {L",", L"[,]", true},          {L"HOLES", L"~OFF,HOLES", true}, {L"MARK_A", L"*_[AB]", true},
      // Case is ignored in sets and their ranges too, and a negated set
      // excludes either case.
      {L"mark_b", L"MARK_[A-C]", true}, {L"MARK_B", L"mark_[a-c]", true}, {L"b", L"[~A-C]", false},
      {L"Layer", L"lAYER", true},    {L"@", L"[a-z]", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dv::wcMatch(c.text, c.pattern), c.match) << c.text << " " << c.pattern;
  EXPECT_TRUE(dv::wcMatch(L"line", L"LINE"));
  EXPECT_FALSE(dv::wcMatch(L"line", L"LINE", false));
}
