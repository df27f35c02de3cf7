// The argument checks the entry functions share, and the table itself.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ads/ads.h"
#include "base/session.h"
#include "commands/lisptable.h"
#include "mfc/afxmsgbox.h"

namespace {

// Each test starts and ends with a fresh session, so message boxes from other tests never count.
class ArgCheck : public ::testing::Test {
 protected:
  void SetUp() override { dv::resetSession(); }
  void TearDown() override { dv::resetSession(); }
  // An empty string stands for "no box shown yet".
  static std::wstring lastBox() { return dv::messageBoxes().empty() ? L"" : dv::messageBoxes().back().text; }
};

TEST_F(ArgCheck, CheckArgTypeNamesTheArgumentInItsMessage) {
  // Only the RTPICKS type is checked, so the set name needs no real set behind it.
  ads_name set = {1, 0};
  dv::RbPtr args(acutBuildList(RTPICKS, set, RTSTR, L"2.5", 0));
  int argNo = 1;
  const resbuf* item = args.get();
  EXPECT_EQ(CheckArgType(&argNo, item, RTPICKS), 1);
  EXPECT_TRUE(dv::messageBoxes().empty());
  ++argNo;
  item = item->rbnext;
  // "2.5" is an RTSTR, so an RTREAL check fails and the message names argument 2.
  EXPECT_EQ(CheckArgType(&argNo, item, RTREAL), 0);
  EXPECT_EQ(lastBox(), L"第2个参数类型不对!");
  EXPECT_EQ(dv::messageBoxes().back().type, static_cast<unsigned>(MB_OK));
  ++argNo;
  item = item->rbnext;
  // Past the end of the list, the message reports argNo - 1, here 2, as the number of arguments
  // passed.
  EXPECT_EQ(CheckArgType(&argNo, item, RTREAL), 0);
  EXPECT_EQ(lastBox(), L"只传入了2个参数,参数个数不够");  // the number passed
  EXPECT_EQ(dv::messageBoxes().size(), 2u);
  // No argument at all.
  argNo = 1;
  // A null list with argNo 1 reports 0 arguments.
  EXPECT_EQ(CheckArgType(&argNo, nullptr, RTSTR), 0);
  EXPECT_EQ(lastBox(), L"只传入了0个参数,参数个数不够");
}

TEST_F(ArgCheck, YesFlagIsExactlyUpperCaseY) {
  struct Case {
    const resbuf* item;
    int rc, flag;
  };
  dv::RbPtr y(acutBuildList(RTSTR, L"Y", 0)), lower(acutBuildList(RTSTR, L"y", 0)),
      yes(acutBuildList(RTSTR, L"YES", 0)), number(acutBuildList(RTSHORT, 1, 0));
  // Only the exact string "Y" sets the flag; "y" and "YES" leave it 0, and a number or a missing
  // argument gives RTERROR.
  const Case cases[] = {{y.get(), RTNORM, 1},       {lower.get(), RTNORM, 0}, {yes.get(), RTNORM, 0},
                        {number.get(), RTERROR, 0}, {nullptr, RTERROR, 0}};
  for (const Case& c : cases) {
    int flag = 0;
    EXPECT_EQ(GetYesFlag(c.item, &flag), c.rc);
    EXPECT_EQ(flag, c.flag);
  }
  int flag = 1;  // any other string leaves the flag as it was
  EXPECT_EQ(GetYesFlag(lower.get(), &flag), RTNORM);
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(dv::messageBoxes().empty());
}

TEST(LispTable, BuildStamp) {
  // The stamp fields are zero-padded: month 5 becomes "05".
  EXPECT_EQ(FormatBuildStamp(COleDateTime(2011, 5, 12, 10, 11, 12)).str(), L"Adsgeo ver 2011Y05M12D 10:11:12");
  COleDateTime invalid;
  // "Foo" is not a month, so the date stays invalid and the stamp falls back to "Invalid
  // DateTime".
  EXPECT_FALSE(invalid.ParseDateTime(L"Foo 99 2011 10:11:12"));
  EXPECT_EQ(FormatBuildStamp(invalid).str(), L"Invalid DateTime");
}

TEST(LispTable, TwentyThreeNamesUnderTheirCodes) {
  // Slot 0 is an empty placeholder; the codes start at 1.
  EXPECT_EQ(std::wstring(g_lispFuncs[0].name), L"");
  EXPECT_EQ(g_lispFuncs[0].function, nullptr);
  std::set<std::wstring> names;
  for (int code = 1; code <= kLispFuncCount; ++code) {
    EXPECT_NE(g_lispFuncs[code].function, nullptr) << code;
    EXPECT_EQ(g_lispFuncs[code].regFunc, 0) << code;
    names.insert(g_lispFuncs[code].name);
  }
  // Twenty-three distinct names among the codes, so no name is registered twice.
  EXPECT_EQ(names.size(), 23u);
  EXPECT_EQ(std::wstring(g_lispFuncs[4].name), L"c:settoldisc");
  EXPECT_EQ(std::wstring(g_lispFuncs[5].name), L"C:tes");
  EXPECT_EQ(std::wstring(g_lispFuncs[23].name), L"qev_sortwcarea_ss");
  EXPECT_EQ(std::wstring(kPartAngApp), L"QEV_PARTANG");
  EXPECT_EQ(std::wstring(kMarkApp), L"AUTOMARK");
}

}  // namespace
