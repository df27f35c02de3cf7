#pragma once
// Fixture of the tests that meet Wirekit as a user does: the shared test
// kit (host/tests/testkit/modulehost.h) with Wirekit loaded into a new
// drawing.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/tests/breakatpolls.h"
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

  // The break landed on every poll of form's evaluation in turn
  // (dvtest::breakAtEveryPoll): a run is cancelled when the evaluation fails
  // with "Function cancelled" or leaves the break pending for the form
  // after it, as a tool does that returns on the break. cancelled() checks
  // what each cancelled run left; answers their number.
  template <typename Cancelled>
  static std::uint64_t breakAtEveryPollOf(std::wstring_view form, Cancelled&& cancelled) {
    return dvtest::breakAtEveryPoll([form] { return eval(form) == L"error: Function cancelled"; },
                                    std::forward<Cancelled>(cancelled));
  }
};

}  // namespace wktest
