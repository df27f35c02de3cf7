#include <cstdlib>
#include <cwchar>

#include "ads/rbutil.h"
#include "base/strutil.h"
#include "editor_fixture.h"

namespace {

using SysVars = EditorTest;

dv::RbPtr getVar(const wchar_t* name) {
  dv::RbPtr rb(acutNewRb(RTNONE));
  if (acedGetVar(name, rb.get()) != RTNORM) return nullptr;
  return rb;
}

int setShort(const wchar_t* name, int v) {
  dv::RbPtr rb(acutBuildList(RTSHORT, v, 0));
  return acedSetVar(name, rb.get());
}
int setReal(const wchar_t* name, double v) {
  dv::RbPtr rb(acutBuildList(RTREAL, v, 0));
  return acedSetVar(name, rb.get());
}
int setString(const wchar_t* name, const wchar_t* v) {
  dv::RbPtr rb(acutBuildList(RTSTR, v, 0));
  return acedSetVar(name, rb.get());
}

TEST_F(SysVars, DefaultsComeWithTheirTypes) {
  struct Case {
    const wchar_t* name;
    int type;
    double number;
    const wchar_t* text;
  };
  const Case cases[] = {
      {L"CMDECHO", RTSHORT, 1, nullptr},      {L"OSMODE", RTSHORT, 4133, nullptr},
      {L"pickbox", RTSHORT, 3, nullptr},      {L"FILLETRAD", RTREAL, 0.0, nullptr},
      {L"PEDITACCEPT", RTSHORT, 0, nullptr},  {L"OPMSTATE", RTSHORT, 0, nullptr},
      {L"LUNITS", RTSHORT, 2, nullptr},       {L"LUPREC", RTSHORT, 4, nullptr},
      {L"AUNITS", RTSHORT, 0, nullptr},       {L"AUPREC", RTSHORT, 0, nullptr},
      {L"DIMSCALE", RTREAL, 1.0, nullptr},    {L"DIMLFAC", RTREAL, 1.0, nullptr},
      {L"DIMTXT", RTREAL, 0.18, nullptr},     {L"DIMGAP", RTREAL, 0.09, nullptr},
      {L"DIMDEC", RTSHORT, 4, nullptr},       {L"DIMZIN", RTSHORT, 0, nullptr},
      {L"DIMTOLJ", RTSHORT, 1, nullptr},      {L"DIMLWD", RTSHORT, -2, nullptr},
      {L"DIMDSEP", RTSHORT, '.', nullptr},    {L"CLAYER", RTSTR, 0, L"0"},
      {L"DIMSTYLE", RTSTR, 0, L"Standard"},   {L"DIMPOST", RTSTR, 0, L""},
      {L"CPROFILE", RTSTR, 0, L"<<Unnamed Profile>>"}, {L"DWGNAME", RTSTR, 0, L"Drawing1.dwg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << dv::toUtf8(c.name));
    dv::RbPtr rb = getVar(c.name);
    ASSERT_TRUE(rb);
    EXPECT_EQ(c.type, rb->restype);
    if (c.type == RTSHORT) {
      EXPECT_EQ(c.number, rb->resval.rint);
    } else if (c.type == RTREAL) {
      EXPECT_DOUBLE_EQ(c.number, rb->resval.rreal);
    } else {
      EXPECT_STREQ(c.text, rb->resval.rstring);
    }
  }
}

TEST_F(SysVars, EveryDimensionVariableOfTheStyleTableExists) {
  // Group code order of a dimension style record: strings, reals, shorts.
  const wchar_t* strings[] = {L"DIMPOST", L"DIMAPOST"};
  const wchar_t* reals[] = {L"DIMSCALE", L"DIMASZ", L"DIMEXO", L"DIMDLI", L"DIMEXE", L"DIMRND", L"DIMDLE",
                            L"DIMTP",    L"DIMTM",  L"DIMTXT", L"DIMCEN", L"DIMTSZ", L"DIMALTF", L"DIMLFAC",
                            L"DIMTVP",   L"DIMTFAC", L"DIMGAP", L"DIMALTRND"};
  const wchar_t* shorts[] = {L"DIMTOL",  L"DIMLIM",  L"DIMTIH",   L"DIMTOH",   L"DIMSE1",  L"DIMSE2",  L"DIMTAD",
                             L"DIMZIN",  L"DIMAZIN", L"DIMALT",   L"DIMALTD",  L"DIMTOFL", L"DIMSAH",  L"DIMTIX",
                             L"DIMSOXD", L"DIMCLRD", L"DIMCLRE",  L"DIMCLRT",  L"DIMADEC", L"DIMDEC",  L"DIMTDEC",
                             L"DIMALTU", L"DIMALTTD", L"DIMAUNIT", L"DIMFRAC", L"DIMLUNIT", L"DIMDSEP", L"DIMTMOVE",
                             L"DIMJUST", L"DIMSD1",  L"DIMSD2",   L"DIMTOLJ",  L"DIMTZIN", L"DIMALTZ", L"DIMALTTZ",
                             L"DIMUPT",  L"DIMATFIT", L"DIMLWD",  L"DIMLWE"};
  int n = 0;
  for (auto [names, count, type] : {std::tuple{strings, 2, RTSTR}, std::tuple{reals, 18, RTREAL},
                                    std::tuple{shorts, 39, RTSHORT}}) {
    for (int i = 0; i < count; ++i, ++n) {
      const dv::SysVarDef* def = dv::findSysVar(names[i]);
      ASSERT_TRUE(def) << dv::toUtf8(names[i]);
      EXPECT_EQ(type, def->type) << dv::toUtf8(names[i]);
    }
  }
  EXPECT_EQ(59, n);
}

TEST_F(SysVars, SetThenGetReadsTheValueBack) {
  EXPECT_EQ(RTNORM, setShort(L"pickbox", 0));
  EXPECT_EQ(0, getVar(L"PICKBOX")->resval.rint);
  EXPECT_EQ(RTNORM, setShort(L"PICKBOX", 50));
  EXPECT_EQ(RTNORM, setReal(L"FILLETRAD", 2.5));
  EXPECT_EQ(2.5, getVar(L"FILLETRAD")->resval.rreal);
  EXPECT_EQ(RTNORM, setShort(L"DIMLWD", -1));
  EXPECT_EQ(RTNORM, setString(L"CLAYER", L"WIRE"));
  EXPECT_STREQ(L"WIRE", getVar(L"clayer")->resval.rstring);
  EXPECT_EQ(RTNORM, setString(L"DIMPOST", L""));
  // A short for a real variable, a long for a short one in its range.
  EXPECT_EQ(RTNORM, setShort(L"DIMSCALE", 3));
  dv::RbPtr scale = getVar(L"DIMSCALE");
  EXPECT_EQ(RTREAL, scale->restype);
  EXPECT_EQ(3.0, scale->resval.rreal);
  dv::RbPtr lng(acutBuildList(RTLONG, 7, 0));
  EXPECT_EQ(RTNORM, acedSetVar(L"OSMODE", lng.get()));
  EXPECT_EQ(RTSHORT, getVar(L"OSMODE")->restype);
  EXPECT_EQ(7, getVar(L"OSMODE")->resval.rint);
  // Only the first item of a list counts.
  dv::RbPtr two(acutBuildList(RTSHORT, 0, RTSTR, L"x", 0));
  EXPECT_EQ(RTNORM, acedSetVar(L"CMDECHO", two.get()));
}

TEST_F(SysVars, RefusalsLeaveTheValueUnchanged) {
  struct Case {
    const char* why;
    const wchar_t* name;
    dv::RbPtr value;
  };
  Case cases[] = {
      {"unknown name", L"NOSUCHVAR", dv::RbPtr(acutBuildList(RTSHORT, 1, 0))},
      {"misspelt table name", L"DIMATMOVE", dv::RbPtr(acutBuildList(RTSHORT, 1, 0))},
      {"read-only", L"OPMSTATE", dv::RbPtr(acutBuildList(RTSHORT, 1, 0))},
      {"read-only string", L"DWGPREFIX", dv::RbPtr(acutBuildList(RTSTR, L"/x/", 0))},
      {"real for a short", L"PICKBOX", dv::RbPtr(acutBuildList(RTREAL, 5.0, 0))},
      {"string for a short", L"CMDECHO", dv::RbPtr(acutBuildList(RTSTR, L"0", 0))},
      {"short for a string", L"CLAYER", dv::RbPtr(acutBuildList(RTSHORT, 0, 0))},
      {"string for a real", L"FILLETRAD", dv::RbPtr(acutBuildList(RTSTR, L"1.0", 0))},
      {"above the range", L"PICKBOX", dv::RbPtr(acutBuildList(RTSHORT, 51, 0))},
      {"below the range", L"PICKBOX", dv::RbPtr(acutBuildList(RTSHORT, -1, 0))},
      {"switch not 0/1", L"CMDECHO", dv::RbPtr(acutBuildList(RTSHORT, 2, 0))},
      {"long beyond 16 bits", L"OSMODE", dv::RbPtr(acutBuildList(RTLONG, 70000, 0))},
      {"negative radius", L"FILLETRAD", dv::RbPtr(acutBuildList(RTREAL, -1.0, 0))},
      {"not a lineweight", L"DIMLWE", dv::RbPtr(acutBuildList(RTSHORT, 7, 0))},
      {"empty layer name", L"CLAYER", dv::RbPtr(acutBuildList(RTSTR, L"", 0))},
      {"precision too high", L"LUPREC", dv::RbPtr(acutBuildList(RTSHORT, 9, 0))},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    dv::RbPtr before = getVar(c.name);
    EXPECT_EQ(RTERROR, acedSetVar(c.name, c.value.get()));
    dv::RbPtr after = getVar(c.name);
    if (before) {
      EXPECT_TRUE(dv::rbItemEquals(before.get(), after.get()));
    }
  }
  EXPECT_EQ(RTERROR, acedSetVar(L"PICKBOX", nullptr));
  EXPECT_EQ(RTERROR, acedSetVar(nullptr, dv::RbPtr(acutBuildList(RTSHORT, 1, 0)).get()));
  resbuf nullText{};
  nullText.restype = RTSTR;
  EXPECT_EQ(RTERROR, acedSetVar(L"CLAYER", &nullText));
}

TEST_F(SysVars, GetVarOfAnUnknownNameLeavesTheBufferAlone) {
  resbuf rb{};
  rb.restype = RTSHORT;
  rb.resval.rint = 42;
  EXPECT_EQ(RTERROR, acedGetVar(L"NOSUCHVAR", &rb));
  EXPECT_EQ(RTSHORT, rb.restype);
  EXPECT_EQ(42, rb.resval.rint);
  EXPECT_EQ(RTERROR, acedGetVar(L"PICKBOX", nullptr));
}

TEST_F(SysVars, StringValuesAreTheCallersToRelease) {
  // A stack buffer gets a heap string of its own each time (freed with free()).
  resbuf rb{};
  ASSERT_EQ(RTNORM, acedGetVar(L"CLAYER", &rb));
  ACHAR* first = rb.resval.rstring;
  ASSERT_EQ(RTNORM, acedGetVar(L"CLAYER", &rb));
  EXPECT_NE(first, rb.resval.rstring);
  EXPECT_EQ(nullptr, rb.rbnext);
  std::free(first);
  std::free(rb.resval.rstring);
}

TEST_F(SysVars, TheGuardPatternRestoresWhatItRead) {
  // Save into a buffer, set a short, put the saved buffer back.
  dv::RbPtr saved(acutNewRb(RTNONE));
  ASSERT_EQ(RTNORM, acedGetVar(L"FILLETRAD", saved.get()));
  ASSERT_EQ(RTNORM, setReal(L"FILLETRAD", 4.0));
  ASSERT_EQ(RTNORM, acedSetVar(L"FILLETRAD", saved.get()));
  EXPECT_EQ(0.0, dv::sysVarReal(L"FILLETRAD"));
  // A failed read leaves a buffer the set refuses, not one that crashes.
  dv::RbPtr none(acutNewRb(RTNONE));
  EXPECT_EQ(RTERROR, acedGetVar(L"NOSUCHVAR", none.get()));
  EXPECT_EQ(RTERROR, acedSetVar(L"PICKBOX", none.get()));
}

TEST_F(SysVars, PointVariablesTakeTwoAndThreeDimensions) {
  ads_point p = {1, 2, 3};
  dv::RbPtr flat(acutBuildList(RTPOINT, p, 0));
  ASSERT_EQ(RTNORM, acedSetVar(L"LASTPOINT", flat.get()));
  dv::RbPtr rb = getVar(L"LASTPOINT");
  EXPECT_EQ(RT3DPOINT, rb->restype);
  EXPECT_EQ(2.0, rb->resval.rpoint[1]);
  EXPECT_EQ(0.0, rb->resval.rpoint[2]);
}

TEST_F(SysVars, BoundVariablesReadAndWriteTheirOwner) {
  std::wstring layer = L"HELD";
  ASSERT_TRUE(dv::bindSysVar(
      L"CLAYER", [&] { return dv::SysVarValue::stringValue(layer); },
      [&](const dv::SysVarValue& v) {
        if (v.text == L"MISSING") return false;
        layer = v.text;
        return true;
      }));
  EXPECT_EQ(L"HELD", dv::sysVarString(L"CLAYER"));
  EXPECT_EQ(RTNORM, setString(L"CLAYER", L"CUT"));
  EXPECT_EQ(L"CUT", layer);
  EXPECT_EQ(RTERROR, setString(L"CLAYER", L"MISSING"));
  EXPECT_EQ(RTERROR, setShort(L"CLAYER", 1)) << "type checks come before the owner";
  dv::resetSysVars();
  EXPECT_EQ(L"CUT", dv::sysVarString(L"CLAYER")) << "a reset does not touch what the owner holds";
  ASSERT_TRUE(dv::bindSysVar(L"CLAYER", nullptr, nullptr));
  EXPECT_EQ(L"0", dv::sysVarString(L"CLAYER"));
  EXPECT_FALSE(dv::bindSysVar(L"NOSUCHVAR", nullptr, nullptr));
}

TEST_F(SysVars, DrawingNameAndFolderFollowTheCurrentDocument) {
  dv::openDocument(L"/work/parts/die 7.dxf");
  EXPECT_EQ(L"die 7.dxf", dv::sysVarString(L"DWGNAME"));
  EXPECT_EQ(L"/work/parts/", dv::sysVarString(L"DWGPREFIX"));
  const std::wstring temp = dv::sysVarString(L"TEMPPREFIX");
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(L'/', temp.back());
  // The host may change a read-only variable.
  EXPECT_TRUE(dv::setSysVarInternal(L"TEMPPREFIX", dv::SysVarValue::stringValue(L"/scratch/")));
  EXPECT_EQ(L"/scratch/", dv::sysVarString(L"TEMPPREFIX"));
}

TEST_F(SysVars, RegisteredVariablesJoinTheTable) {
  dv::SysVarDef def;
  def.name = L"Testvar";
  def.type = RTLONG;
  def.initial = dv::SysVarValue::longValue(100000);
  def.max = 200000;
  dv::registerSysVar(def);
  dv::RbPtr rb = getVar(L"TESTVAR");
  ASSERT_TRUE(rb);
  EXPECT_EQ(RTLONG, rb->restype);
  EXPECT_EQ(100000, rb->resval.rlong);
  EXPECT_EQ(RTNORM, setShort(L"TESTVAR", 5));
  dv::RbPtr big(acutBuildList(RTLONG, 300000, 0));
  EXPECT_EQ(RTERROR, acedSetVar(L"TESTVAR", big.get()));
}

}  // namespace
