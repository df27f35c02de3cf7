// Dimension style records made current, item by item.

#include <gtest/gtest.h>

#include <string>

#include "adsrecord.h"
#include "host/tests/testkit/modulehost.h"
#include "sysvarhelp.h"

namespace {

// The fixture opens a drawing. real reads a system variable as a double through acedGetVar, and
// style reads DIMSTYLE as text.
class StyleRecords : public dvtest::ModuleHostTest {
 protected:
  StyleRecords() : ModuleHostTest({}, AtStart::kDrawing) {}
  static double real(const wchar_t* name) {
    resbuf rb{};
    EXPECT_EQ(acedGetVar(name, &rb), RTNORM);
    return rb.resval.rreal;
  }
  static std::wstring style() {
    CString value;
    GetSysVarStr(L"DIMSTYLE", value);
    return value.str();
  }
};

TEST_F(StyleRecords, SetToCurenceTakesTheRecordsVariables) {
  CAdsResbufDimStyleTableRecord record;
  ads_name none = {0, 0};
  // Groups 2, 40, 140, 77 and 3 feed DIMSTYLE, DIMSCALE, DIMTXT, DIMTAD and DIMPOST. Groups 70 and
  // 340 have no variable.
  record.Attach(acutBuildList(RTDXF0, L"DIMSTYLE", 2, L"Standard", 70, 0, 40, 2.5, 140, 3.5, 77, 1, 3, L"mm",
                              340, none, 0),
                1);
  record.setToCurence();
  EXPECT_EQ(style(), L"Standard");
  EXPECT_EQ(real(L"DIMSCALE"), 2.5);
  EXPECT_EQ(real(L"DIMTXT"), 3.5);
  int tad = 0;
  EXPECT_EQ(GetSysVarInt(L"DIMTAD", tad), 1);
  EXPECT_EQ(tad, 1);
  CString post;
  GetSysVarStr(L"DIMPOST", post);
  EXPECT_EQ(post.str(), L"mm");

  // A copy is independent of its source.
  CAdsResbufDimStyleTableRecord copy;
  // The record is assigned through the base class. The copy keeps its name after the source is
  // released.
  static_cast<CAdsResbufTableRecord&>(copy) = record;
  record.Release();
  EXPECT_EQ(copy.getName().str(), L"Standard");
}

// DIMSCALE is set to 1.0 first, so any write by an empty or header-only record would show.
TEST_F(StyleRecords, ListsWithoutSettingsChangeNothing) {
  SetSysVarReal(L"DIMSCALE", 1.0);
  CAdsResbufDimStyleTableRecord empty, header;
  empty.setToCurence();
  header.Attach(acutBuildList(RTDXF0, L"DIMSTYLE", 0), 1);
  header.setToCurence();
  EXPECT_EQ(real(L"DIMSCALE"), 1.0);
  EXPECT_EQ(style(), L"Standard");
  // Items of codes without a variable.
  ads_name none = {0, 0};
  resbuf* item = acutBuildList(70, 5, 340, none, 0);
  // The 70 node is passed first, then the 340 node. Neither may change DIMSCALE.
  CAdsResbufDimStyleTableRecord::setDimStylToSystemVariable(item);
  CAdsResbufDimStyleTableRecord::setDimStylToSystemVariable(item->rbnext);
  // The whole built chain is released here, since the calls only read it.
  acutRelRb(item);
  EXPECT_EQ(real(L"DIMSCALE"), 1.0);
}

}  // namespace
