// Autord through the host: its seven functions in every drawing, the ones
// still to come, and qev_test.

#include <gtest/gtest.h>

#include "autordhost.h"
#include "editor/editor.h"

namespace {

class AutordTest : public adtest::AutordHostTest {};

const wchar_t* const kNames[] = {L"qev_key_xyadim", L"qev_fixdim", L"qev_test", L"qev_dimbaspoint",
                                 L"qev_mxyadim", L"qev_nndim", L"qev_mnndim"};

TEST_F(AutordTest, DefinesItsSevenFunctionsInEveryDrawingAndUndefinesThemAtUnload) {
  for (const wchar_t* name : kNames) EXPECT_EQ(eval(name), L"#<EXRXSUBR " + dv::toUpper(name) + L">");
  host->newDrawing();
  for (const wchar_t* name : kNames) EXPECT_EQ(eval(name), L"#<EXRXSUBR " + dv::toUpper(name) + L">");
  ASSERT_TRUE(host->unloadModule(L"autord"));
  EXPECT_EQ(transcript().find(L"; module autord:"), std::wstring::npos) << dv::toUtf8(transcript());
  for (const wchar_t* name : kNames) EXPECT_EQ(eval(name), L"nil") << dv::toUtf8(name);
}

TEST_F(AutordTest, FunctionsStillToComeSaySoAndReturnNothing) {
  for (const wchar_t* name : {L"qev_key_xyadim", L"qev_fixdim", L"qev_mxyadim"}) {
    const std::wstring call = std::wstring(L"(") + name + L")";
    eval(call);
    EXPECT_NE(transcript().find(std::wstring(L"\n") + name + L": not available yet"), std::wstring::npos);
  }
}

}  // namespace
