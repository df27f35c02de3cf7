#pragma once
// Fixture of the tests that meet Wirekit as a user does: the shared test
// kit (host/tests/testkit/modulehost.h) with Wirekit loaded into a new
// drawing.

#include "host/tests/testkit/modulehost.h"

namespace wktest {

class WirekitHostTest : public dvtest::ModuleHostTest {
 protected:
  WirekitHostTest() : ModuleHostTest("wirekit.so") {}
};

}  // namespace wktest
