#pragma once
// Fixture of the tests that meet Wirekit as a user does: the shared test
// kit (host/tests/testkit/modulehost.h) with Wirekit loaded into a new
// drawing.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/userbreak.h"
#include "host/tests/testkit/modulehost.h"

namespace wktest {

class WirekitHostTest : public dvtest::ModuleHostTest {
 protected:
  explicit WirekitHostTest(AtStart atStart = AtStart::kDrawingAndModule) : ModuleHostTest("wirekit.so", atStart) {}

  // eval of form with the user's break requested at its poll-th poll
  // (base/userbreak.h); the poll budget is back to none when it returns,
  // or unwinds, so no later evaluation of the test meets it. A break the
  // call leaves pending is seen by the form after it, as from the prompt.
  static std::wstring evalWithBreakAt(std::uint64_t poll, std::wstring_view form) {
    struct NoBudgetAfter {
      ~NoBudgetAfter() { dv::setBreakBudget(0); }
    } noBudgetAfter;
    dv::setBreakBudget(poll);
    return eval(form);
  }
};

}  // namespace wktest
