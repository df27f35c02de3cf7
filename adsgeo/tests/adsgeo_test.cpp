// Adsgeo as the suite's LISP layer meets it: the module loaded by the host,
// its 23 functions and commands in every drawing, and the dorvane program
// loading it beside the other modules.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "db/tests/dxfcheck.h"
#include "host/tests/testkit/modulehost.h"
#include "lisp/extcall.h"

namespace {

namespace fs = std::filesystem;

const wchar_t* const kNames[] = {
    L"qev_iddup",      L"qev_ipartang",   L"qev_ijoin",         L"c:settoldisc", L"C:tes",         L"qev_ifixp",
    L"qev_mcdchk",     L"qev_delxdata",   L"qev_textexp",       L"qev_wcnc",     L"qev_ipolyline", L"qev_partlts",
    L"qev_parthat",    L"qev_linepline_del", L"qev_qcircle",    L"qev_dorvane_atol", L"qev_mcnc",  L"qev_chkside",
    L"qev_dimension",  L"qev_sortwcarea", L"qev_wcselect",      L"qev_wcfillet", L"qev_sortwcarea_ss",
};


bool isCommand(const std::wstring& name) { return name.size() > 2 && (name[1] == L':'); }

// The build stamp line: a one-word name, " ver " and the lettered date.
const std::wregex kStamp(LR"(\n\w+ ver \d{4}Y\d\dM\d\dD \d\d:\d\d:\d\d)");

class AdsgeoTest : public dvtest::ModuleHostTest {
 protected:
  AdsgeoTest() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    dv::transcriptClear();
  }
  static void expectAllDefined() {
    for (int code = 1; code <= 23; ++code) {
      const dv::LispFunctionDef* def = dv::findLispFunction(kNames[code - 1]);
      ASSERT_NE(def, nullptr) << dv::toUtf8(kNames[code - 1]);
      EXPECT_EQ(def->code, code) << dv::toUtf8(kNames[code - 1]);
    }
    EXPECT_EQ(dv::lispFunctions().size(), 23u);
    EXPECT_TRUE(dv::findLispCommand(L"TES"));
    EXPECT_TRUE(dv::findLispCommand(L"SETTOLDISC"));
  }
};

TEST_F(AdsgeoTest, TwentyThreeNamesInEveryDrawingUnderTheirCodes) {
  expectAllDefined();
  AcApDocument* second = host->newDrawing();
  host->activate(second);
  expectAllDefined();
  ASSERT_TRUE(host->closeDrawing(second));
  host->activate(doc);
  expectAllDefined();
  EXPECT_EQ(dv::linkerLog().size(), 2u);  // unlockable and MDI-aware
  EXPECT_TRUE(host->unloadModule(L"adsgeo"));
  EXPECT_EQ(dv::lispFunctions().size(), 0u);
}

TEST_F(AdsgeoTest, EveryFunctionAnswersNilWithoutALispErrorWhateverItsArguments) {
  const std::wstring before = drawingText();
  for (const wchar_t* name : kNames) {
    const std::wstring n = name;
    for (const wchar_t* args : {L"", L" 1", L" \"x\" '(1 2) nil 2.5"}) {
      if (isCommand(n) && *args) continue;  // a command takes no arguments
      dv::transcriptClear();
      const std::wstring call = L"(" + n + args + L")";
      EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
      if (n == L"c:settoldisc") {
        EXPECT_EQ(transcript(), L"");
      } else if (n == L"C:tes") {
        EXPECT_TRUE(std::regex_match(transcript(), kStamp)) << dv::toUtf8(transcript());
      } else if (n == L"qev_wcnc" || n == L"qev_mcnc") {
        EXPECT_TRUE(transcript().starts_with(L"[box] ")) << dv::toUtf8(call);  // the argument check's box
      } else {
        // Refused by the argument checks before any work (some with a
        // message box); no worker is a placeholder.
        EXPECT_EQ(transcript().find(L"not available"), std::wstring::npos) << dv::toUtf8(call);
      }
    }
  }
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(dv::selectionSetCount(), 0u);
}

TEST_F(AdsgeoTest, TheTwoCommandsRunAsCommands) {
  eval(L"(setvar \"CMDECHO\" 0)");
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(command \"TES\")"), L"nil");
  EXPECT_TRUE(std::regex_match(transcript(), kStamp)) << dv::toUtf8(transcript());
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(command \"_settoldisc\" \"tes\" \"\")"), L"nil");
  EXPECT_EQ(countOf(transcript(), L" ver "), 2u);  // TES, then again for ""
  EXPECT_EQ(dv::commandLog().back().name, L"TES");
}

TEST_F(AdsgeoTest, ACodeOutsideTheTableRunsNothingAndStillAnswersNil) {
  const dv::LispFunctionDef* def = dv::findLispFunction(L"qev_iddup");
  ASSERT_NE(def, nullptr);
  {
    dv::LispModuleScope scope(def->module);
    ASSERT_EQ(acedDefun(L"adsgeo_probe0", 0), RTNORM);
    ASSERT_EQ(acedDefun(L"adsgeo_probe24", 24), RTNORM);
  }
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(list (adsgeo_probe0) (adsgeo_probe24 1 2))"), L"(nil nil)");
  EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);  // the preset void result
  EXPECT_EQ(transcript(), L"");
}

// The program as a user runs it: Adsgeo loads beside Wirekit and Markutil.
TEST(AdsgeoProgram, LoadsBesideTheOtherModules) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("adsgeo_program_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const dvtest::CommandResult run = dvtest::runDorvane(
      dir.string(),
      "-e '(list (type qev_iddup) (type qev_wpath) (type mark_list))' -e '(c:tes)'"
      " -e '(qev_ifixp (ssadd) 1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0 \"N\" \"\" 0.0 170)'"
      " -e '(command \"SETTOLDISC\")'");
  fs::remove_all(dir);
  const std::string& out = run.output;
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("(EXRXSUBR EXRXSUBR EXRXSUBR)"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n\w+ ver \d{4}Y\d\dM\d\dD \d\d:\d\d:\d\d\n)"))) << out;
  EXPECT_NE(out.find("ob_ang"), std::string::npos) << out;  // qev_ifixp refuses an integer angle
}

}  // namespace
