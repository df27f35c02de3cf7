// Result-buffer lists: group access, surgery, the argument readers, the
// printer's paging, and the group-code map against the platform's.

#include <gtest/gtest.h>

#include "adsresbuf.h"
#include "base/groupcodes.h"
#include "host/tests/testkit/modulehost.h"

namespace {

// The protected group access, opened for the tests.
class List : public CAdsResbuf {
 public:
  explicit List(resbuf* rb = nullptr) { m_pList = rb; }
  using CAdsResbuf::Find;
  using CAdsResbuf::GetCount;
  using CAdsResbuf::GetDouble;
  using CAdsResbuf::GetInt;
  using CAdsResbuf::GetStr;
  using CAdsResbuf::Insert;
  using CAdsResbuf::RemoveNode;
  using CAdsResbuf::SetInt;
  using CAdsResbuf::SetStr;
  std::wstring text() const { return dv::rbToString(m_pList); }
};

class Resbuf : public dvtest::ModuleHostTest {
 protected:
  Resbuf() : ModuleHostTest({}, AtStart::kDrawing) {}
};

TEST_F(Resbuf, MissingGroupsAreMadeOnlyWhereTheLibraryMakesThem) {
  List l(acutBuildList(8, L"0", 62, 1, 0));
  EXPECT_EQ(l.GetStr(8), CString(L"0"));
  EXPECT_EQ(l.GetStr(1), CString(L""));  // a string getter adds nothing
  EXPECT_EQ(l.GetDouble(40, 0), 0.0);    // a real getter adds (40 . 0.0) at the end
  EXPECT_EQ(l.GetCount(40), 1);
  EXPECT_EQ(dv::rbLast(l.getList())->restype, 40);
  resbuf* made = l.Find(50, 2, 1);  // one item, however far the index
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(l.GetCount(50), 1);
  EXPECT_EQ(l.Find(210, 0, 1), nullptr);  // not a group the library makes
  EXPECT_EQ(l.SetStr(1, L"x"), 0);
  int v = 7;
  EXPECT_EQ(l.GetInt(70, v), 0);
  EXPECT_EQ(v, 7);  // left as it was
  EXPECT_EQ(l.SetInt(62, 0x10005), 1);  // the low 16 bits
  EXPECT_EQ(l.GetInt(62, v), 5);
  EXPECT_EQ(l.RemoveNode(62, 3), 1);  // missing: still 1
  EXPECT_EQ(l.RemoveNode(8, 0), 1);
  EXPECT_EQ(l.GetCount(8), 0);
  resbuf* chain = acutBuildList(1, L"a", 0);
  EXPECT_EQ(l.Insert(chain, l.getList()), 0);  // nothing goes before the first item
  EXPECT_EQ(l.Insert(chain, l.Find(40, 0, 0)), 1);
  EXPECT_EQ(l.text(), L"(62 . 5) (1 . \"a\") (40 . 0) (50 . 0)");
}

TEST_F(Resbuf, CopiesAndJoins) {
  ads_binary chunk{3, const_cast<char*>("abc")};
  ads_name n = {1, 2};
  CAdsResbuf a;
  resbuf* rb = acutBuildList(RTSHORT, 4, 310, &chunk, 1004, &chunk, -1, n, 90, 70000, 1071, 80000, 0);
  a.Join(rb);
  resbuf* none = acutNewRb(RTSHORT);
  none->restype = 20;  // a group code that carries nothing
  a.Join(none);
  a.JoinString(L"s");
  a.JoinPt(CGePiont(1, 2, 3));
  CAdsResbuf b;
  b = a;  // deep: the chunks are copied, not shared; group 20 carries nothing and is left out
  EXPECT_EQ(dv::rbToString(b.getList()),
            L"(5003 . 4) (310 . <3 bytes>) (1004 . <3 bytes>) (-1 . <2>) (90 . 70000) (1071 . 80000) (5005 . \"s\") "
            L"(5009 1 2 3)");
  EXPECT_NE(b.getList()->rbnext->resval.rbinary.buf, a.getList()->rbnext->resval.rbinary.buf);
  CAdsResbuf first;
  a.CopyNode(first);
  EXPECT_EQ(dv::rbLength(first.getList()), 1);

  CAdsResbuf empty;
  empty.MakeList();
  EXPECT_TRUE(empty.IsNULL());
  CAdsResbuf two;
  resbuf* items = acutBuildList(RTSHORT, 1, RTSHORT, 2, 0);
  two.Join(items);
  two.MakeList();
  EXPECT_EQ(dv::rbToString(two.getList()), L"(5016) (5003 . 1) (5003 . 2) (5017)");
  EXPECT_EQ(two.delList(), 1);
  EXPECT_EQ(dv::rbToString(two.getList()), L"(5003 . 1) (5003 . 2)");
  CAdsResbuf bare;
  resbuf* lbLe = acutBuildList(RTLB, RTLE, 0);
  bare.Join(lbLe);
  EXPECT_EQ(bare.delList(), 1);
  EXPECT_TRUE(bare.IsNULL());
}

TEST_F(Resbuf, ArgumentReaders) {
  CAdsResbuf args;
  resbuf* rb = acutBuildList(RTLB, RTSHORT, 1, RTSHORT, 2, RTLE, RTSHORT, 3, 0);
  args.Join(rb);
  CAdsResbuf list, rest;
  ASSERT_EQ(args.readList(list, rest), 1);
  EXPECT_EQ(dv::rbToString(list.getList()), L"(5016) (5003 . 1) (5003 . 2) (5017)");
  EXPECT_EQ(dv::rbToString(rest.getList()), L"(5003 . 3)");
  CAdsResbuf open;
  resbuf* unmatched = acutBuildList(RTLB, RTSHORT, 1, 0);
  open.Join(unmatched);
  EXPECT_EQ(open.readList(list, rest), 0);

  CAdsResbuf values;
  const double pt[3] = {1, 2, 3};
  resbuf* v = acutBuildList(RTPOINT, pt, RTREAL, 2.5, RTSTR, L"t", 0);
  values.Join(v);
  CGePiont p;
  CAdsResbuf r1, r2, r3;
  ASSERT_EQ(values.readPoint(p, r1), 1);
  EXPECT_EQ(p, CGePiont(1, 2, 0));
  double d = 0;
  ASSERT_EQ(r1.readDoulbe(d, r2), 1);
  EXPECT_EQ(d, 2.5);
  CString s;
  EXPECT_EQ(r2.readDoulbe(d, r3), 0);  // a string where a real is wanted
  EXPECT_NE(transcript().find(L"参数类型不对!"), std::wstring::npos);
  ASSERT_EQ(r2.readString(s, r3), 1);
  EXPECT_EQ(s, CString(L"t"));
  EXPECT_TRUE(r3.IsNULL());
  ads_name n;
  EXPECT_EQ(r3.readAds_name(n, r1), 0);  // empty: 0, no message
}

TEST_F(Resbuf, PrintListPagesAfter24ThenEvery23Items) {
  CAdsResbuf l;
  for (int i = 0; i < 50; ++i) {
    resbuf* rb = acutBuildList(70, i, 0);
    l.Join(rb);
  }
  resbuf* none = acutBuildList(RTSHORT, 1, 0);
  none->restype = 20;  // a group code that carries nothing
  l.Join(none);
  for (int i = 0; i < 3; ++i) dv::pushAnswer(L"");
  l.printList();
  EXPECT_EQ(countOf(transcript(), L"Press <ENTER> to continue..."), 2u);
  EXPECT_NE(transcript().find(L"(70 . 49)\n"), std::wstring::npos);
  EXPECT_NE(transcript().find(L"(5000)\n"), std::wstring::npos);
  EXPECT_EQ(dv::answersLeft(), 1u);
}

// The groups the library reads and writes carry the same kind of value in
// its own map as in the platform's table.
TEST(ResbufCodes, AgreeWithThePlatformTable) {
  auto kindOf = [](int type) {
    switch (type) {
      case RTSTR: return dv::RbKind::kString;
      case RT3DPOINT: return dv::RbKind::kPoint;
      case RTREAL: return dv::RbKind::kReal;
      case RTSHORT: return dv::RbKind::kShort;
      case RTLONG: return dv::RbKind::kLong;
      case RTENAME: return dv::RbKind::kName;
      case 1004: return dv::RbKind::kBinary;
      default: return dv::RbKind::kNone;
    }
  };
  for (int code : {0, 1, 2, 5, 6, 8, 10, 11, 12, 13, 40, 41, 42, 43, 45, 46, 48, 50, 51, 52, 53, 62, 70, 71, 72, 73,
                   75, 76, 77, 78, 79, 90, 91, 92, 93, 97, 98, 100, 210, 310, 330, 1000, 1001, 1004, 1005, 1010, 1040,
                   1070, 1071})
    EXPECT_EQ(kindOf(GetGroupValueType(code)), dv::groupCodeKinds(code).rb) << code;
  EXPECT_EQ(GetGroupValueType(RTLB), RTLB);
  EXPECT_EQ(GetGroupValueType(-3), -3);
  EXPECT_EQ(GetGroupValueType(20), RTNONE);
}

}  // namespace
