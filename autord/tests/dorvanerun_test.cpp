// Autord as a user runs it: the dorvane program with an install folder
// holding daz.cfg, a script that dimensions picked points and moves the
// origin, and the saved drawing read back by the independent reader.

#include <gtest/gtest.h>


#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/tests/dxfcheck.h"

namespace {

namespace fs = std::filesystem;

TEST(AutordRun, AScriptDimensionsPointsAndMovesTheOrigin) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("autord_run_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "install");
  std::ofstream(dir / "install" / "daz.cfg") << "DIMLAYER dim\nDIMPREC 1\nDIM0_ERASE 1\nADIM_PLUS 1\nTEXTHEIGHT 3\n"
                                                "ORI_PT 0 0\nEN_PT 200 0\nEN_SCALE 4\n";
  std::ofstream(dir / "job.lsp") << R"(
(entmake (list (cons 0 "LAYER") (cons 100 "AcDbSymbolTableRecord") (cons 100 "AcDbLayerTableRecord") (cons 2 "DIM") (cons 70 0)))
(qev_nndim '(10 5) '(10 40))
(setq a (entlast))
(qev_nndim '(-4.25 5) '(-30 5))
(setq ss (ssadd a (ssadd (entlast))))
(qev_dimbaspoint ss '(0 0) '(20 0))
(princ (strcat "\nstill " (itoa (sslength ss))))
(qev_mnndim '(220 10) '(220 60))
(qev_dimbaspoint 5 '(0 0) '(1 1))
)";
  const dvtest::CommandResult run = dvtest::runDorvane(dir.string(), "--dorvane install -f job.lsp -o out.dxf");
  const std::string& out = run.output;
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("still 2"), std::string::npos) << out;
  EXPECT_NE(out.find("Parameter(ads_name) error!"), std::string::npos) << out;
  dvtest::checkDxf((dir / "out.dxf").string());

  std::ofstream(dir / "read.py") << R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("DIMENSION"):
    o = e.override().dimstyle_attribs
    t = [m.text for m in doc.blocks.get(e.dxf.geometry).query("MTEXT")]
    print(e.dxf.layer, e.dxf.defpoint[0], e.dxf.text, o["dimlfac"], t)
)";
  const std::string report =
      dvtest::commandOutput("/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + (dir / "out.dxf").string() + "' 2>&1")
          .output;
  // 10 lies left of the new origin at 20; the y dimension's 5 lies above
  // 0; the detail view measures from (200, 0) at a quarter scale.
  EXPECT_EQ(report,
            "DIM 20.0 -<> 1.0 ['-10']\n"
            "DIM 20.0 <> 1.0 ['5']\n"
            "DIM 200.0 <> 0.25 ['5']\n");
  fs::remove_all(dir);
}

// qev_test on a drawing of another program's: the first entry of the
// picked line's extension dictionary is an XRECORD, named by its class.
TEST(AutordRun, QevTestNamesTheClassOfARecordFromAFile) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("autord_xrecord_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const dvtest::CommandResult made = dvtest::commandOutput(
      "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.new('R2000'); l=d.modelspace().add_line((5,-5),(5,5)); "
      "l.new_extension_dict().add_xrecord('REC').reset([(1,'data'),(40,2.5)]); d.saveas(sys.argv[1])\" '" +
      (dir / "given.dxf").string() + "' 2>&1");
  ASSERT_EQ(made.status, 0) << made.output;
  const dvtest::CommandResult run = dvtest::runDorvane(dir.string(), "given.dxf --answer 5,0 -e '(qev_test)'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("xrecord name is :REC\nthe obj not xrecord AcDbXrecord"), std::string::npos)
      << run.output;
  fs::remove_all(dir);
}

}  // namespace
