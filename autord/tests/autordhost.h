#pragma once
// Fixture of the tests that meet Autord as a user does: the shared test kit
// with Autord loaded into a new drawing, a daz.cfg written into the test's
// install folder, and drawing helpers.

#include <fstream>
#include <string>

#include "ads/ads.h"
#include "base/rblist.h"
#include "db/acdb.h"
#include "db/tests/dbtest.h"
#include "db/tests/dxfcheck.h"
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

  // A layer of the working drawing, made in the state given.
  static AcDbObjectId addLayer(const wchar_t* name, bool off = false, bool frozen = false, bool locked = false) {
    auto* layer = new AcDbLayerTableRecord();
    layer->setName(name);
    layer->setIsOff(off);
    layer->setIsFrozen(frozen);
    layer->setIsLocked(locked);
    return dvtest::addRecord(acdbCurDwg(), AcDb::kLayerTable, layer);
  }

  // Saves the drawing as `name` in the install folder and checks the file
  // with the independent DXF check; answers its path.
  std::filesystem::path saveChecked(const std::string& name) {
    std::wstring error;
    const std::filesystem::path dxf = install / name;
    EXPECT_TRUE(host->saveDrawing(doc, dxf, error)) << dv::toUtf8(error);
    dvtest::checkDxf(dxf.string());
    return dxf;
  }
  // saveChecked, then what the Python script (a text, run with the file's
  // path as its argument; ezdxf at hand) prints.
  dvtest::CommandResult readSaved(const std::string& name, const std::string& script) {
    const std::filesystem::path dxf = saveChecked(name);
    const std::filesystem::path py = install / (name + ".py");
    std::ofstream(py) << script;
    return dvtest::commandOutput("/usr/bin/python3 '" + py.string() + "' '" + dxf.string() + "' 2>&1");
  }
};

}  // namespace adtest
