#include <cwchar>

#include "base/strutil.h"
#include "editor/inputwords.h"
#include "editor/keywords.h"
#include "editor_fixture.h"
#include "win/winmsg.h"

namespace {

using Input = EditorTest;

TEST(Keywords, MatchLikeTheCommandLine) {
  struct Case {
    const wchar_t* list;
    const wchar_t* typed;
    const wchar_t* expected;  // null: no match
  };
  const Case cases[] = {
      {L"Q", L"q", L"Q"},
      {L"Q", L"Q", L"Q"},
      {L"Q", L"QQ", nullptr},
      {L"LType Line", L"lt", L"LType"},
      {L"LType Line", L"ltyp", L"LType"},
      {L"LType Line", L"l", L"Line"},
      {L"LType Line", L"lin", L"Line"},
      {L"LType Line", L"lx", nullptr},
      {L"QUIT", L"q", nullptr},            // all capitals: the whole word
      {L"QUIT", L"quit", L"QUIT"},
      {L"exit", L"ex", nullptr},           // no capitals: the whole word
      {L"exit", L"EXIT", L"exit"},
      {L"LTYPE,LT", L"lt", L"LTYPE"},
      {L"LTYPE,LT", L"l", nullptr},
      {L"Yes No _ Oui Non", L"y", L"Oui"},  // local word, global answer
      {L"Yes No _ Oui Non", L"_non", L"Non"},
      {L"Yes No _ Oui Non", L"_n", L"Non"},
      {L"Yes No _ Oui Non", L"_y", nullptr},
      {L"  Width   Height ", L"h", L"Height"},
      {L"Width Height", L"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(std::wstring(c.list) + L" / " + c.typed));
    auto m = dv::KeywordList(c.list).match(c.typed);
    if (c.expected) {
      ASSERT_TRUE(m);
      EXPECT_EQ(c.expected, *m);
    } else {
      EXPECT_FALSE(m);
    }
  }
}

TEST(Words, NumbersAndPointsAsTyped) {
  EXPECT_EQ(2.5, dv::parseNumberWord(L" 2.5 ").value());
  EXPECT_EQ(-0.5, dv::parseNumberWord(L"-.5").value());
  EXPECT_EQ(1000.0, dv::parseNumberWord(L"1e3").value());
  for (const wchar_t* bad : {L"", L"1.2.3", L"2a", L"inf", L"nan", L"--1", L"+-1", L"1,2"})
    EXPECT_FALSE(dv::parseNumberWord(bad)) << dv::toUtf8(bad);
  EXPECT_EQ(-12, dv::parseIntegerWord(L"-12").value());
  EXPECT_FALSE(dv::parseIntegerWord(L"1.0"));
  auto p = dv::parsePointWord(L"1, 2.5");
  ASSERT_TRUE(p);
  EXPECT_EQ(AcGePoint3d(1, 2.5, 0), *p);
  EXPECT_EQ(AcGePoint3d(1, 2, 3), *dv::parsePointWord(L"1,2,3"));
  for (const wchar_t* bad : {L"1", L"1,", L"1,2,3,4", L",1", L"a,b", L"@1,2"})
    EXPECT_FALSE(dv::parsePointWord(bad)) << dv::toUtf8(bad);
}

TEST_F(Input, GetPointAnswersPointsEnterAndCancel) {
  answers({L"3,4", L"1,2,5", L"", L"*cancel*"});
  ads_point p = {0, 0, 0};
  EXPECT_EQ(RTNORM, acedGetPoint(nullptr, L"\nPoint: ", p));
  EXPECT_EQ(3.0, p[0]);
  EXPECT_EQ(0.0, p[2]);
  EXPECT_EQ(RTNORM, acedGetPoint(p, L"\nNext: ", p));
  EXPECT_EQ(5.0, p[2]);
  EXPECT_EQ(AcGePoint3d(1, 2, 5), dv::getSysVar(L"LASTPOINT")->point);
  EXPECT_EQ(RTNONE, acedGetPoint(nullptr, L"\nPoint: ", p));
  EXPECT_EQ(RTCAN, acedGetPoint(nullptr, L"\nPoint: ", p));
  EXPECT_EQ(RTCAN, acedGetPoint(nullptr, L"\nPoint: ", p)) << "an empty script cancels";
  EXPECT_EQ(L"\nPoint: 3,4\nNext: 1,2,5\nPoint: \nPoint: *Cancel*\nPoint: *Cancel*", dv::transcript());
}

TEST_F(Input, InitGetKeywordsApplyToTheNextRequestOnly) {
  // The single-step prompt of the NC back-plotter: Q, a point, Enter or Esc.
  ads_point base = {0, 0, 0}, p;
  ACHAR kw[dv::kInputBufferChars];
  answers({L"q", L"q", L"1,1"});
  acedInitGet(0, L"Q");
  EXPECT_EQ(RTKWORD, acedGetPoint(base, L"\n", p));
  EXPECT_EQ(RTNORM, acedGetInput(kw));
  EXPECT_STREQ(L"Q", kw);
  // No keywords now: "q" is not a point, so the request asks again.
  EXPECT_EQ(RTNORM, acedGetPoint(base, L"\n", p));
  EXPECT_EQ(1.0, p[0]);
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"Invalid point."));
  EXPECT_EQ(RTERROR, acedGetInput(kw)) << "no keyword since the last request";
}

TEST_F(Input, ControlBitsRefuseAndAskAgain) {
  int i = 0;
  double r = 0.0;
  answers({L"", L"0", L"-3", L"4"});
  acedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
  EXPECT_EQ(RTNORM, acedGetInt(L"\nCount: ", &i));
  EXPECT_EQ(4, i);
  for (const wchar_t* said : {L"Requires a value.", L"Value must be nonzero.", L"Value must be positive."})
    EXPECT_NE(std::wstring::npos, dv::transcript().find(said)) << dv::toUtf8(said);

  dv::transcriptClear();
  answers({L"2.5", L"40000", L"x", L"-7"});
  EXPECT_EQ(RTNORM, acedGetInt(nullptr, &i));
  EXPECT_EQ(-7, i);
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"Requires an integer value."));
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"between -32768 and 32767"));

  answers({L"abc", L"-2.25"});
  EXPECT_EQ(RTNORM, acedGetReal(nullptr, &r));
  EXPECT_EQ(-2.25, r);
  answers({L""});
  EXPECT_EQ(RTNONE, acedGetReal(nullptr, &r));
  EXPECT_EQ(-2.25, r) << "Enter leaves the result alone";

  // RSG_OTHER takes any word as a keyword.
  answers({L"anything"});
  acedInitGet(RSG_OTHER, nullptr);
  EXPECT_EQ(RTKWORD, acedGetReal(nullptr, &r));
  ACHAR kw[dv::kInputBufferChars];
  acedGetInput(kw);
  EXPECT_STREQ(L"anything", kw);
}

TEST_F(Input, GetDistFromNumbersOrPoints) {
  double d = 0.0;
  ads_point base = {1, 1, 0};
  answers({L"2.5", L"4,5", L"0,0", L"3,4", L"1,1,7"});
  EXPECT_EQ(RTNORM, acedGetDist(nullptr, nullptr, &d));
  EXPECT_EQ(2.5, d);
  EXPECT_EQ(RTNORM, acedGetDist(base, nullptr, &d));
  EXPECT_EQ(5.0, d);
  EXPECT_EQ(RTNORM, acedGetDist(nullptr, nullptr, &d)) << "no base: two points";
  EXPECT_EQ(5.0, d);
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"Second point: 3,4"));
  acedInitGet(RSG_2D, nullptr);
  EXPECT_EQ(RTNORM, acedGetDist(base, nullptr, &d));
  EXPECT_EQ(0.0, d) << "RSG_2D ignores the height";
  answers({L"-1", L"*cancel*"});
  acedInitGet(RSG_NONEG, nullptr);
  EXPECT_EQ(RTCAN, acedGetDist(nullptr, nullptr, &d));
}

TEST_F(Input, GetCornerNeedsItsBasePoint) {
  ads_point p;
  answers({L"5,5"});
  EXPECT_EQ(RTERROR, acedGetCorner(nullptr, L"\nOther corner: ", p));
  ads_point base = {0, 0, 0};
  EXPECT_EQ(RTNORM, acedGetCorner(base, L"\nOther corner: ", p));
  EXPECT_EQ(5.0, p[1]);
}

TEST_F(Input, GetStringTakesTheWordAndCutsWhatDoesNotFit) {
  ACHAR buf[dv::kInputBufferChars];
  answers({L"two words", L"two words", L"", L"*cancel*"});
  EXPECT_EQ(RTNORM, acedGetString(1, L"\nName: ", buf));
  EXPECT_STREQ(L"two words", buf);
  EXPECT_EQ(RTNORM, acedGetString(0, L"\nName: ", buf)) << "without cronly a blank ends the input";
  EXPECT_STREQ(L"two", buf);
  EXPECT_EQ(RTNORM, acedGetString(0, L"Press <ENTER> to continue...", buf));
  EXPECT_STREQ(L"", buf);
  EXPECT_EQ(RTCAN, acedGetString(0, nullptr, buf));

  dv::pushAnswer(std::wstring(200, L'x'));
  EXPECT_EQ(RTINPUTTRUNCATED, acedGetString(1, nullptr, buf));
  EXPECT_EQ(132u, std::wcslen(buf));
  ACHAR small[4];
  answers({L"abcdef"});
  EXPECT_EQ(RTINPUTTRUNCATED, acedGetString(1, nullptr, small, 4));
  EXPECT_STREQ(L"abc", small);
}

TEST_F(Input, GetKwordAnswersTheFullKeyword) {
  ACHAR kw[dv::kInputBufferChars];
  answers({L"maybe", L"n"});
  acedInitGet(0, L"Yes No");
  EXPECT_EQ(RTNORM, acedGetKword(L"\nSure? [Yes/No]: ", kw));
  EXPECT_STREQ(L"No", kw);
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"Invalid option keyword."));
  answers({L""});
  acedInitGet(0, L"Yes No");
  EXPECT_EQ(RTNONE, acedGetKword(nullptr, kw));
  EXPECT_STREQ(L"", kw);
  answers({L""});
  acedInitGet(RSG_NONULL, L"Yes No");
  EXPECT_EQ(RTCAN, acedGetKword(nullptr, kw)) << "Enter refused, then the script is empty";
  EXPECT_EQ(RTERROR, acedGetKword(nullptr, kw)) << "no keywords to choose from";
}

using Picking = dvtest::DrawingTest;

TEST_F(Picking, EntSelPicksInTheWorkingDrawingAtTheUcsPoint) {
  ads_name en;
  ads_point at;
  answers({L"5,5"});
  EXPECT_EQ(RTERROR, acedEntSel(nullptr, en, at)) << "an empty drawing: nothing found";
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"\nSelect object: 5,5"));

  // The answered point (1, 2) is (11, 2) in the WCS: the line there is
  // found, not the one through (1, 2).
  const AcDbObjectId wanted = append(new AcDbLine(AcGePoint3d(11, -5, 0), AcGePoint3d(11, 5, 0)));
  append(new AcDbLine(AcGePoint3d(1, -5, 0), AcGePoint3d(1, 5, 0)));
  dv::setUcsMatrix(AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0)));
  answers({L"what", L"1,2", L"500,0", L"", L"L", L"*cancel*"});
  EXPECT_EQ(RTNORM, acedEntSel(L"\ninput a obj:", en, at));
  AcDbObjectId picked;
  EXPECT_TRUE(dv::adsNameToId(en, picked));
  EXPECT_EQ(wanted, picked);
  EXPECT_EQ(1.0, at[0]) << "the pick point stays in the UCS";
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"*Invalid selection*"));
  EXPECT_EQ(RTERROR, acedEntSel(nullptr, en, at)) << "a miss";
  EXPECT_EQ(RTERROR, acedEntSel(nullptr, en, at)) << "Enter";
  acedInitGet(0, L"Last");
  EXPECT_EQ(RTKWORD, acedEntSel(nullptr, en, at));
  EXPECT_EQ(RTCAN, acedEntSel(nullptr, en, at));
}

TEST_F(Input, UsrBrkTakesOneWordPerPoll) {
  answers({L"", L"go", L"*esc*", L"*cancel*"});
  EXPECT_EQ(0, acedUsrBrk());
  EXPECT_EQ(0, acedUsrBrk());
  EXPECT_NE(0, acedUsrBrk());
  EXPECT_NE(0, acedUsrBrk());
  EXPECT_EQ(0, acedUsrBrk()) << "an empty script: not pressed";
  EXPECT_EQ(L"", dv::transcript());
}

// A filter that holds Esc back, and one that sees every key, for the test below.
int gKeysSeen = 0;
bool holdEsc(MSG* msg) { return msg->wParam == VK_ESCAPE; }
bool countKeys(MSG* msg) {
  ++gKeysSeen;
  return false;
}

TEST_F(Input, AScriptedEscIsAKeyPressThatAFilterCanHoldBack) {
  dv::clearWinMsgFilters();
  gKeysSeen = 0;
  ASSERT_TRUE(acedRegisterFilterWinMsg(countKeys));
  answers({L"*cancel*"});
  ACHAR text[133] = {};
  EXPECT_EQ(RTCAN, acedGetString(0, nullptr, text));
  EXPECT_EQ(2, gKeysSeen) << "down and up";

  ASSERT_TRUE(acedRegisterFilterWinMsg(holdEsc));
  answers({L"*cancel*", L"abc", L"*esc*", L"*esc*", L"*cancel*", L"2,3", L""});
  EXPECT_EQ(RTNORM, acedGetString(0, nullptr, text));
  EXPECT_STREQ(L"abc", text);
  EXPECT_EQ(0, acedUsrBrk()) << "both Esc words held back, then none left";
  ads_name ss;
  EXPECT_EQ(RTERROR, acedSSGet(nullptr, nullptr, nullptr, nullptr, ss)) << "not cancelled: nothing at the point";
  EXPECT_EQ(0u, dv::answersLeft());
  EXPECT_EQ(10, gKeysSeen);
  dv::clearWinMsgFilters();
}

TEST_F(Input, NullResultsAreRefused) {
  answers({L"1"});
  EXPECT_EQ(RTERROR, acedGetPoint(nullptr, nullptr, nullptr));
  EXPECT_EQ(RTERROR, acedGetInt(nullptr, nullptr));
  EXPECT_EQ(RTERROR, acedGetString(0, nullptr, nullptr));
  EXPECT_EQ(1u, dv::answersLeft()) << "a refused call takes no answer";
}

}  // namespace
