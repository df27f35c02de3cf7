// The library tolerance, its scoped changes, the quadratic solver and the
// system-variable services they stand on.

#include <gtest/gtest.h>

#include <cmath>

#include "base/strutil.h"
#include "editor/editor.h"
#include "getolerance.h"
#include "sysvarhelp.h"

namespace {

// Every test starts from the tolerance the module loads with.
class ToleranceTest : public ::testing::Test {
 protected:
  void SetUp() override { CTolerance::setTolerance(1e-06); }
  void TearDown() override { CTolerance::setTolerance(1e-06); }
};

TEST_F(ToleranceTest, EqualityIsStrictlyWithinTheToleranceInForceAtTheComparison) {
  EXPECT_EQ(CTolerance::getTolerance(), 1e-06);
  EXPECT_EQ(CTolerance::getBulge(), 0.01);
  struct Case {
    double a, b;
    bool equal, less;
  };
  const Case cases[] = {
      {1.0, 1.0 + 5e-7, true, false},
      {1.0, 1.0 + 2e-6, false, true},
      {0.0, 1e-06, false, true},  // exactly the tolerance apart: not equal
      {0.0, -9.99e-07, true, false},
  };
  for (const Case& c : cases) {
    const CTolDouble a(c.a);
    EXPECT_EQ(a == c.b, c.equal) << c.a << " " << c.b;
    EXPECT_EQ(a != c.b, !c.equal);
    EXPECT_EQ(a < c.b, c.less);
    EXPECT_EQ(a <= c.b, c.equal || c.less);
    EXPECT_EQ(a >= c.b, c.equal || !c.less);
    EXPECT_EQ(a > c.b, !c.equal && !c.less);
  }
  // The tolerance is read at each comparison, never copied earlier.
  const CTolDouble a(1.0);
  EXPECT_FALSE(a == 1.001);
  EXPECT_EQ(CTolerance::setTolerance(0.01), 0.01);
  EXPECT_EQ(CTolerance::getTolerance(), 0.01);
  EXPECT_TRUE(a == 1.001);
}

TEST_F(ToleranceTest, ScopedTolerancesNestAndRestoreInReverseOrder) {
  {
    CPushVar outer(0.1);
    EXPECT_EQ(CTolerance::getTolerance(), 0.1);
    {
      CPushVar inner(0.5);
      EXPECT_EQ(CTolerance::getTolerance(), 0.5);
    }
    EXPECT_EQ(CTolerance::getTolerance(), 0.1);
  }
  EXPECT_EQ(CTolerance::getTolerance(), 1e-06);
}

TEST_F(ToleranceTest, QuadraticEquation) {
  struct Case {
    double a, b, c;
    int result;
    double root1, root2;
  };
  const Case cases[] = {
      {1, -2, 1, 1, 1, 1},        // discriminant 0: the double root
      {1, 0, -4e-4, 1, 0, 0},     // 1.6e-3 is inside the 0.002 bound: one root
      {1, 0, -1, 1, 1, -1},       // the root with +sqrt first
      {1, 0, 1, 0, 7, 7},         // none: untouched
      {0, 2, -4, 1, 2, 2},        // linear
      {0, 0, 3, 0, 7, 7},         // no equation left: no root, no division
      {1e-9, 1e-9, 3, 0, 7, 7},
  };
  for (const Case& c : cases) {
    double r1 = 7, r2 = 7;
    EXPECT_EQ(CGeBase::QuadraticEquation(c.a, c.b, c.c, r1, r2), c.result) << c.a << " " << c.b << " " << c.c;
    EXPECT_DOUBLE_EQ(r1, c.root1);
    EXPECT_DOUBLE_EQ(r2, c.root2);
  }
}

class SysVarTest : public ::testing::Test {
 protected:
  void SetUp() override { dv::resetEditor(); }
  void TearDown() override { dv::resetEditor(); }
};

TEST_F(SysVarTest, ScopedSystemVariablesComeBack) {
  ASSERT_EQ(SetSysVarInt(L"CMDECHO", 1), 1);
  {
    CPushVar echo(CString(L"CMDECHO"), 0);
    int v = -1;
    ASSERT_EQ(GetSysVarInt(L"CMDECHO", v), 1);
    EXPECT_EQ(v, 0);
  }
  int v = -1;
  GetSysVarInt(L"CMDECHO", v);
  EXPECT_EQ(v, 1);

  CString before;
  ASSERT_EQ(GetSysVarStr(L"CLAYER", before), 1);
  {
    CPushVar layer(CString(L"CLAYER"), CString(L"PARTS"));
    CString now;
    GetSysVarStr(L"CLAYER", now);
    EXPECT_EQ(now.Compare(L"PARTS"), 0);
  }
  CString after;
  GetSysVarStr(L"CLAYER", after);
  EXPECT_EQ(after.Compare(before), 0);
  // A variable that cannot be read is not written back either.
  { CPushVar unknown(CString(L"NOSUCHVAR"), 3); }
  int untouched = 42;
  EXPECT_EQ(GetSysVarInt(L"NOSUCHVAR", untouched), 0);
  EXPECT_EQ(untouched, 42);
}

TEST_F(SysVarTest, HelpersReadWhatTheyWrite) {
  EXPECT_EQ(SetSysVarInt(L"CMDECHO", 0), 1);
  int v = -1;
  EXPECT_EQ(GetSysVarInt(L"CMDECHO", v), 1);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(SetSysVarReal(L"FILLETRAD", 2.5), 1);
  resbuf rb{};
  ASSERT_EQ(acedGetVar(L"FILLETRAD", &rb), RTNORM);
  EXPECT_EQ(rb.resval.rreal, 2.5);
  EXPECT_EQ(SetSysVarStr(L"CMDECHO", CString(L"x")), 0);  // wrong type: refused
  EXPECT_EQ(SetSysVarInt(L"NOSUCHVAR", 1), 0);
}

TEST(DimVariables, TableOfFiftyNineByGroupCode) {
  EXPECT_EQ(theDimVariables.GetSize(), 59);
  for (INT_PTR i = 1; i < theDimVariables.GetSize(); ++i)
    EXPECT_LT(theDimVariables[i - 1].m_nGroupCode, theDimVariables[i].m_nGroupCode);
  struct Case {
    int code;
    const wchar_t* name;
    int type;
  };
  const Case cases[] = {{140, L"DIMTXT", 2}, {3, L"DIMPOST", 1},  {77, L"DIMTAD", 3},   {279, L"DIMTMOVE", 3},
                        {372, L"DIMLWE", 3}, {70, L"", 0},        {270, L"", 0},        {340, L"", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(theDimVariables.findName(c.code).Compare(c.name), 0) << c.code;
    EXPECT_EQ(theDimVariables.findType(c.code), c.type) << c.code;
  }
  // Every name is a variable the platform has, of the kind the table says.
  dv::resetEditor();
  for (INT_PTR i = 0; i < theDimVariables.GetSize(); ++i) {
    const CAdsDimVariable& row = theDimVariables[i];
    resbuf rb{};
    ASSERT_EQ(acedGetVar(row.m_strName, &rb), RTNORM) << dv::toUtf8(row.m_strName.str());
    const int expected = row.m_nType == 1 ? RTSTR : row.m_nType == 2 ? RTREAL : RTSHORT;
    EXPECT_EQ(rb.restype, expected) << dv::toUtf8(row.m_strName.str());
    if (rb.restype == RTSTR) free(rb.resval.rstring);
  }
}

}  // namespace
