#pragma once
// Fixture of the tests that meet Wirekit as a user does: the shared test
// kit (host/tests/testkit/modulehost.h) with Wirekit loaded into a new
// drawing.

#include "host/tests/testkit/modulehost.h"

namespace wktest {

class WirekitHostTest : public dvtest::ModuleHostTest {
 protected:
  explicit WirekitHostTest(AtStart atStart = AtStart::kDrawingAndModule) : ModuleHostTest("wirekit.so", atStart) {}
};

}  // namespace wktest
