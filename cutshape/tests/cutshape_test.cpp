// Cutshape as the suite's LISP layer meets it: loaded by the host into a
// drawing, its 19 functions defined in every drawing.

#include <gtest/gtest.h>

#include "cutshapehost.h"

namespace {

const wchar_t* const kNames[] = {
    L"qev_drc",         L"qev_pio",         L"qev_wnr",      L"qev_cdir",          L"qev_woffset",
    L"qev_addwiretext", L"qev_sortwcpoint", L"qev_partang",  L"qev_chtool",        L"qev_chtoolsfq",
    L"qev_mcpline",     L"qev_draw_mill",   L"qev_sortmcpoint", L"qev_caddfile",   L"qev_dashdir",
    L"qev_udboss",      L"qev_cca",         L"qev_splite_partno", L"qev_onelay"};

using CutshapeTest = cstest::CutshapeHostTest;

TEST_F(CutshapeTest, EveryFunctionIsDefinedUnderItsCodeInEveryDrawingUntilItCloses) {
  auto expectAll = [] {
    for (int code = 0; code < static_cast<int>(std::size(kNames)); ++code) {
      const dv::LispFunctionDef* def = dv::findLispFunction(kNames[code]);
      ASSERT_NE(def, nullptr) << dv::toUtf8(kNames[code]);
      EXPECT_EQ(def->code, code);
    }
    EXPECT_EQ(dv::lispFunctions().size(), std::size(kNames));
  };
  expectAll();
  AcApDocument* second = host->newDrawing();
  expectAll();
  host->closeDrawing(second);
  expectAll();
  host->unloadModule(L"cutshape");
  EXPECT_TRUE(dv::lispFunctions().empty());
  EXPECT_EQ(acrxClassDictionary->at(L"CDashDirObject"), nullptr);  // the class goes with the module
  EXPECT_EQ(host->faults(), std::vector<std::wstring>{});
}

}  // namespace
