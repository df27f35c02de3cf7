// qev_wcnc and qev_mcnc as LISP calls them, on NC programs kept in golden/:
// beside each program the entities it must draw, as text (type, layer,
// colour, linetype, then the points and numbers rounded to 1e-6). Setting
// DORVANE_UPDATE_GOLDEN=1 rewrites the expected files from a run (review
// them before committing).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "ads/entfuncs.h"
#include "db/tests/dxfcheck.h"
#include "ads/rbutil.h"
#include "editor/command.h"
#include "host/tests/testkit/modulehost.h"
#include "win/winsys.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(DORVANE_SOURCE_DIR) / "adsgeo" / "ncsim" / "tests" / "golden";

std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  std::string s = buf;
  if (s == "-0.000000") s = "0.000000";
  return s;
}

// One line per entity of model space, in drawing order.
std::string entitiesText() {
  std::string out;
  AcDbBlockTableRecord* ms = nullptr;
  if (acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return out;
  const auto ids = ms->entityIds();
  ms->close();
  for (const AcDbObjectId& id : ids) {
    if (id.isErased()) continue;
    ads_name name;
    if (!dv::idToAdsName(id, name)) continue;
    dv::RbPtr list(acdbEntGet(name));
    std::string type, layer = "?", colour = "256", linetype = "ByLayer", rest;
    for (const resbuf* rb = list.get(); rb; rb = rb->rbnext) {
      const int code = rb->restype;
      if (code == 0) type = dv::toUtf8(rb->resval.rstring);
      else if (code == 8) layer = dv::toUtf8(rb->resval.rstring);
      else if (code == 6) linetype = dv::toUtf8(rb->resval.rstring);
      else if (code == 62) colour = std::to_string(rb->resval.rint);
      else if (code >= 10 && code <= 13)
        rest += " " + std::to_string(code) + "(" + number(rb->resval.rpoint[0]) + "," + number(rb->resval.rpoint[1]) +
                "," + number(rb->resval.rpoint[2]) + ")";
      else if (code == 40 || code == 50 || code == 51)
        rest += " " + std::to_string(code) + "=" + number(rb->resval.rreal);
      else if ((code == 70 || code == 71 || code == 72) && type != "LINE")
        rest += " " + std::to_string(code) + "=" + std::to_string(rb->resval.rint);
    }
    out += type + " " + layer + " " + colour + " " + linetype + rest + "\n";
  }
  return out;
}

class NCGoldenTest : public dvtest::ModuleHostTest {
 protected:
  NCGoldenTest() : ModuleHostTest("adsgeo.so") {}
  void SetUp() override {
    ModuleHostTest::SetUp();
    dv::transcriptClear();
    dv::clearCommandLog();
    dv::resetSleepRecord();
    for (const wchar_t* layer : {L"CUT", L"MILL"}) {
      ASSERT_NE(eval(std::wstring(L"(entmake '((0 . \"LAYER\") (2 . \"") + layer + L"\") (70 . 0) (62 . 7)))"), L"nil");
    }
    dv::transcriptClear();
  }
  // The LISP text of a qev_wcnc call on a golden program.
  static std::wstring wcnc(const std::string& file, const std::wstring& rest) {
    return L"(qev_wcnc \"" + dv::fromUtf8((kGolden / file).string()) + L"\" '(0.0 0.0 0.0) " + rest + L")";
  }
  static std::wstring mcnc(const std::string& file, const std::wstring& rest) {
    return L"(qev_mcnc \"" + dv::fromUtf8((kGolden / file).string()) + L"\" '(0.0 0.0 0.0) " + rest + L")";
  }
  // Compares the drawn entities with the expected file.
  static void expectGolden(const std::string& expected) {
    const std::string actual = entitiesText();
    const fs::path path = kGolden / expected;
    if (std::getenv("DORVANE_UPDATE_GOLDEN")) {
      std::ofstream(path, std::ios::binary) << actual;
      return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(actual, want.str()) << expected;
  }
  static std::size_t redraws() {
    std::size_t n = 0;
    for (const auto& r : dv::commandLog()) n += r.name == L"REDRAW" ? 1 : 0;
    return n;
  }
};

// Colours: upper 7, rapid 8, passes 1 to 10 (pass 10, the eleventh, takes
// the colour of pass 0 again).
const std::wstring kWireColours = L"\"7\" \"8\" \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"9\" \"10\" \"11\" \"12\"";

TEST_F(NCGoldenTest, WireCutPassesRapidsAndApproaches) {
  EXPECT_EQ(eval(wcnc("passes.nc", L"\"2\" 1.0 \"3\" \"CUT\" \"0\" " + kWireColours)), L"nil");
  expectGolden("passes.txt");
  // Every executed line echoed after it ran, and a redraw after every line.
  EXPECT_NE(transcript().find(L"\n\tG92X-5Y0"), std::wstring::npos) << dv::toUtf8(transcript());
  EXPECT_EQ(countOf(transcript(), L"\n\t"), 18u);
  EXPECT_GE(redraws(), 18u);  // the look-ahead probes redraw after their lines too
}

// The saved drawing, read by an independent reader: the DASHED linetype
// with its pattern, and the dashed rapids using it.
TEST_F(NCGoldenTest, TheSavedDrawingCarriesTheDashedLinetype) {
  EXPECT_EQ(eval(wcnc("passes.nc", L"\"2\" 1.0 \"3\" \"CUT\" \"0\" " + kWireColours)), L"nil");
  const fs::path out = fs::path(::testing::TempDir()) / ("ncplot_" + std::to_string(::getpid()) + ".dxf");
  std::wstring error;
  ASSERT_TRUE(host->saveDrawing(doc, out, error)) << dv::toUtf8(error);
  dvtest::checkDxf(out.string());
  const std::string cmd = "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                          "lt=d.linetypes.get('DASHED'); "
                          "print(len(lt.pattern_tags.tags) > 0, sum(1 for e in d.modelspace() "
                          "if e.dxftype()=='LINE' and e.dxf.linetype=='DASHED'))\" '" +
                          out.string() + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  ::pclose(p);
  EXPECT_EQ(std::string(buf, n), "True 6\n");
  fs::remove(out);
}

TEST_F(NCGoldenTest, RapidColourZeroDrawsNoRapids) {
  const std::wstring colours = L"\"7\" \"0\" \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"9\" \"10\" \"11\" \"12\"";
  EXPECT_EQ(eval(wcnc("passes.nc", L"\"2\" 1.0 \"3\" \"CUT\" \"0\" " + colours)), L"nil");
  const std::string text = entitiesText();
  EXPECT_EQ(text.find(" 0 DASHED"), std::string::npos) << text;
  EXPECT_NE(text.find(" 1 DASHED"), std::string::npos) << text;
}

TEST_F(NCGoldenTest, TaperContourIn2DAndSolid) {
  EXPECT_EQ(eval(wcnc("taper.nc", L"\"2\" 1.0 \"3\" \"CUT\" \"0\" " + kWireColours)), L"nil");
  expectGolden("taper2d.txt");
}

TEST_F(NCGoldenTest, TaperContourAsFaces) {
  EXPECT_EQ(eval(wcnc("taper.nc", L"\"3\" 1.0 \"3\" \"CUT\" \"0\" " + kWireColours)), L"nil");
  expectGolden("taper3d.txt");
}

TEST_F(NCGoldenTest, StraightContourAsFacesAndArcStrips) {
  EXPECT_EQ(eval(wcnc("straight.nc", L"\"3\" 2.0 \"3\" \"CUT\" \"0\" " + kWireColours)), L"nil");
  expectGolden("straight3d.txt");
  dv::clearCommandLog();
}

TEST_F(NCGoldenTest, StraightContourIn2DDrawsOnlyTheLowerPath) {
  EXPECT_EQ(eval(wcnc("straight.nc", L"\"2\" 2.0 \"3\" \"CUT\" \"0\" " + kWireColours)), L"nil");
  expectGolden("straight2d.txt");
}

TEST_F(NCGoldenTest, UVInAbsoluteAndRelativeMode) {
  EXPECT_EQ(eval(wcnc("uv.nc", L"\"2\" 1.0 \"3\" \"CUT\" \"0\" " + kWireColours)), L"nil");
  expectGolden("uv_absolute.txt");
}

TEST_F(NCGoldenTest, UVRelative) {
  EXPECT_EQ(eval(wcnc("uv.nc", L"\"2\" 1.0 \"3\" \"CUT\" \"1\" " + kWireColours)), L"nil");
  expectGolden("uv_relative.txt");
}

// Colours of R P D Q S T B E M C: 1 to 10.
const std::wstring kToolColours = L"\"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"7\" \"8\" \"9\" \"10\"";

TEST_F(NCGoldenTest, MillingIn2D) {
  EXPECT_EQ(eval(mcnc("mill.nc", L"\"2\" 0.0 \"3\" \"MILL\" " + kToolColours)), L"nil");
  expectGolden("mill2d.txt");
}

TEST_F(NCGoldenTest, MillingAsSurfaces) {
  EXPECT_EQ(eval(mcnc("mill.nc", L"\"3\" 0.0 \"3\" \"MILL\" " + kToolColours)), L"nil");
  expectGolden("mill3d.txt");
}

}  // namespace
