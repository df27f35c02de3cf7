// The layer, list and point tools as a user runs them: the dorvane program
// with a LISP script that draws with entmake, calls the tools and saves the
// drawing, which the independent reader (ezdxf) then reads back.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/tests/dxfcheck.h"

namespace {

namespace fs = std::filesystem;

class DorvaneRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("wktools_run_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(DorvaneRunTest, AScriptDrawsCallsTheToolsAndSaves) {
  std::ofstream(dir / "job.lsp") << R"(
(defun pl (pts / )
  (entmake (append (list '(0 . "LWPOLYLINE") '(100 . "AcDbEntity") '(8 . "PUNCH") '(100 . "AcDbPolyline")
                         (cons 90 (length pts)) '(70 . 1))
                   (mapcar '(lambda (p) (cons 10 p)) pts)))
  (entlast))
(qev_chklayer "PUNCH,-P7,-P7DIM,-P8,MARK" "PUNCH")
(setq outline (pl '((0 0) (100 0) (100 60) (0 60))))
(pl '((10 10) (20 10) (20 20) (10 20)))
(pl '((40 10) (50 10) (50 20) (40 20)))
(pl '((70 10) (90 10) (90 30) (70 30)))
(setq inside (qev_sslbush outline "PUNCH"))
(princ (strcat "\ninside " (itoa (sslength inside))))
(qev_punch_no inside "L" "P" 1 "Y")
(qev_layoff "-P7")
(qev_layon "10" "MARK")
(princ (strcat "\nfrozen " (qev_freeze "-P7,-P7DIM,-P8,MARK")))
(princ (strcat "\nlevels " (itoa (length (qev_xyaxis (ssget "X") "Y" 0 0)))))
(princ (strcat "\nsorted " (car (qev_sortstr '("10" "9" "9.5")))))
(qev_lockesc)
)";
  const dvtest::CommandResult run = dvtest::runDorvane(dir.string(), "-f job.lsp -o out.dxf");
  const std::string& out = run.output;
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("inside 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nfrozen -P7,-P7DIM"), std::string::npos) << out;
  EXPECT_NE(out.find("\nlevels 5"), std::string::npos) << out;  // y 0, 10, 20, 30, 60
  EXPECT_NE(out.find("\nsorted 9"), std::string::npos) << out;
  EXPECT_EQ(out.find("filter"), std::string::npos) << out;
  dvtest::checkDxf((dir / "out.dxf").string());

  // The independent reader sees the layer states and the punch numbers.
  std::ofstream(dir / "read.py") << R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for name in ["-P7", "-P7DIM", "-P8", "MARK", "PUNCH"]:
    layer = doc.layers.get(name)
    print(name, "frozen" if layer.is_frozen() else "thawed")
for e in doc.modelspace().query("LWPOLYLINE"):
    x = e.get_xdata("WIR") if e.has_xdata("WIR") else None
    print("WIR", [v for c, v in x] if x else None)
)";
  const std::string report =
      dvtest::commandOutput("/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + (dir / "out.dxf").string() + "' 2>&1")
          .output;
  EXPECT_EQ(report,
            "-P7 frozen\n-P7DIM frozen\n-P8 thawed\nMARK thawed\nPUNCH thawed\n"
            "WIR None\n"
            "WIR ['{', 'P', 1, '}']\n"
            "WIR ['{', 'P', 1, '}']\n"
            "WIR ['{', 'P', 2, '}']\n");
}

// The file search as a user meets it: the list dialog shows the preview
// picture of the drawing chosen, named, with its size.
TEST_F(DorvaneRunTest, TheFileSearchShowsThePreviewOfTheDrawingChosen) {
  fs::copy_file(fs::path(DORVANE_SOURCE_DIR) / "platform/db/tests/data/thumbnail.dxf", dir / "plate.dxf");
  ASSERT_EQ(dvtest::runDorvane(dir.string(), "-e 1 -o host.dxf").status, 0);
  const dvtest::CommandResult run = dvtest::runDorvane(
      dir.string(), "host.dxf --answer 1 --answer ok -e '(qev_openfile \"plate*\" \"\" \"N\" \"N\")'");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string plate = dir.string() + "/plate.dxf";
  EXPECT_NE(run.output.find("[dialog 200] 1\n[dialog 200] picture 201: " + plate +
                            ", 5 x 3 pixels\n[dialog 200] ok\n[shell] open " + plate + "\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
