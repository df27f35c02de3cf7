// VIDA through the host: it loads, and its four functions are defined in
// every drawing.

#include <gtest/gtest.h>

#include "vidahost.h"

namespace {

class VidaTest : public vidatest::VidaHostTest {};

TEST_F(VidaTest, DefinesItsFourFunctionsInEveryDrawing) {
  const wchar_t* names[] = {L"qev_scm99", L"qev_autolay", L"qev_movesp", L"qev_wbreak"};
  for (const wchar_t* name : names) EXPECT_EQ(eval(name), L"#<EXRXSUBR " + dv::toUpper(name) + L">");
  host->newDrawing();
  for (const wchar_t* name : names) EXPECT_EQ(eval(name), L"#<EXRXSUBR " + dv::toUpper(name) + L">");
}

}  // namespace
