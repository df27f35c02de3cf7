#pragma once
// Fixture of the tests that meet Autord as a user does: the shared test kit
// with Autord loaded into a new drawing, a daz.cfg written into the test's
// install folder, and drawing helpers.

#include <fstream>
#include <string>

#include "ads/ads.h"
#include "base/rblist.h"
#include "db/acdb.h"
#include "host/tests/testkit/modulehost.h"

namespace adtest {

class AutordHostTest : public dvtest::ModuleHostTest {
 protected:
  AutordHostTest() : ModuleHostTest("autord.so") {}

  // Writes daz.cfg into the install folder.
  void writeDazCfg(const std::string& text) {
    std::ofstream out(install / "daz.cfg", std::ios::binary);
    out << text;
  }
};

}  // namespace adtest
