#pragma once
// Fixture of the tests that meet Wirekit as a user does: the shared test
// kit (host/tests/testkit/modulehost.h) with Wirekit loaded into a new
// drawing.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/tests/breakatpolls.h"
#include "host/tests/testkit/modulehost.h"

namespace wktest {

class WirekitHostTest : public dvtest::ModuleHostTest {
 protected:
  explicit WirekitHostTest(AtStart atStart = AtStart::kDrawingAndModule) : ModuleHostTest("wirekit.so", atStart) {}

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
