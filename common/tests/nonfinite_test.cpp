// Numbers and points that are not finite stop at a module's door: through
// the dorvane program with every module loaded, a call of each kind prints
// its function's argument message, changes nothing, and the drawing still
// saves and reads back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "db/tests/dxfcheck.h"
#include "win/tests/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Each case writes a Lisp job that makes a closed four-vertex polyline, prints the call's output
// between << and >>, then prints the drawing's entity count and the polyline's vertex count.
TEST(NonFiniteArgsTest, EachModuleRefusesThemWithItsOwnMessage) {
  const dvtest::TempDir temp;
  const fs::path dir = temp.path();
  struct Case {
    const char* module;
    const char* call;
    const char* message;
    const char* result;
  };
  // inf is (expt 10.0 400); NaN is inf less inf.
  const Case cases[] = {
      {"cutshape", "(qev_partang '(20 0) (list (expt 10.0 400) 0) 2 1 \"MILL\")", "\n Parameters error!", "N"},
      {"cutshape", "(qev_woffset e (- (expt 10.0 400) (expt 10.0 400)) \"0\" \"N\")", "the Second parameter error!\n",
       "nil"},
      {"cutshape", "(qev_udboss (list 10 (- (expt 10.0 400))) 2 2 1 1)", "\n Parameters error!", "nil"},
      {"wirekit", "(qev_cirppr '(0 0) (list 0 (expt 10.0 400)) 5 \"0\")", "\n Parameters error!", "nil"},
      {"wirekit", "(qev_op_offset e (expt 10.0 400) 0 \"0\" \"N\")", "\n Parameters2 error!", "nil"},
      {"wirekit", "(qev_spop ss 2 1 \"0\" \"N\" 2 \"S\" '(0 0) (list (expt 10.0 400) 0))",
       "\nParam(ads_name) error! [_command (qev_spop  ss1 len dep lay yn it cs p1 p2 p3)]", "nil"},
      {"autord", "(qev_dimbaspoint ss '(0 0) (list (expt 10.0 400) 0))", "\nParameter error!", "nil"},
      {"vida", "(qev_scm99 ss '(0 0) \"UD\" \"inf\" \"out.nc\")", "\nParam error!", "nil"},
      {"adsgeo", "(qev_partlts ss (expt 10.0 400))", "\n[box] 第2个参数类型不对!\n", "nil"},
      {"adsgeo", "(qev_ipartang '(20 0) (list 0 (expt 10.0 400) 0) 2.0 1.0 \"MILL\")", "", "nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // e and ss give the calls an entity and a one-member set to act on.
    std::ofstream(dir / "job.lsp") << "(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (8 . \"0\")"
                                      " (100 . \"AcDbPolyline\") (90 . 4) (70 . 1)"
                                      " (10 0.0 0.0) (10 20.0 0.0) (10 20.0 20.0) (10 0.0 20.0)))\n"
                                      "(setq e (entlast) ss (ssadd e))\n"
                                      "(princ \"\\n<<\")\n(princ "
                                   << c.call
                                   << ")\n(princ \">>\")\n"
                                      "(princ (strcat \"\\ncount \" (itoa (sslength (ssget \"X\")))))\n"
                                      "(princ (strcat \"\\nvertices \" (itoa (cdr (assoc 90 (entget e))))))\n";
    // The old DXF is removed first, so the check reads only this run's file.
    fs::remove(dir / "out.dxf");
    const dvtest::CommandResult run = dvtest::runDorvane(dir.string(), "-f job.lsp -o out.dxf");
    const std::string& out = run.output;
    ASSERT_EQ(run.status, 0) << out;
    // The message alone, then the result.
    EXPECT_NE(out.find(std::string("<<") + c.message + c.result + ">>"), std::string::npos) << c.module << "\n" << out;
    // One entity with four vertices shows the refused call added nothing and left the polyline as
    // it was.
    EXPECT_NE(out.find("\ncount 1\nvertices 4"), std::string::npos) << out;
    // The vida case names out.nc as its output, and no such file may be written.
    EXPECT_FALSE(fs::exists(dir / "out.nc"));
    // The drawing still saves, and the saved file is checked by reading it back.
    dvtest::checkDxf((dir / "out.dxf").string());
  }
}

}  // namespace
