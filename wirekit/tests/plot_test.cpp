// qev_plot: a window of a known drawing plotted to PDF and PNG beside it,
// on the paper, turn and scale the arguments ask for.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "base/session.h"
#include "base/strutil.h"
#include "db/dblayout.h"
#include "db/tests/dbtest.h"
#include "editor/application.h"
#include "editor/command.h"
#include "editor/docman.h"
#include "editor/plot.h"
#include "win/registry.h"
#include "wirekithost.h"

namespace fs = std::filesystem;

namespace {

class PlotTest : public wktest::WirekitHostTest {
 protected:
  void SetUp() override {
    WirekitHostTest::SetUp();
    if (HasFatalFailure()) return;
    // A frame 100 x 50 with a line across its middle.
    const double lines[][4] = {{0, 0, 100, 0}, {100, 0, 100, 50}, {100, 50, 0, 50}, {0, 50, 0, 0}, {0, 25, 100, 25}};
    for (const auto& l : lines) append(new AcDbLine(AcGePoint3d(l[0], l[1], 0), AcGePoint3d(l[2], l[3], 0)));
    dv::setDocumentPath(doc, dv::fromUtf8((install / "plate.dxf").string()));
    dv::clearPlotLog();
    dv::resetPlotDevices();
  }
  void TearDown() override {
    dv::resetPlotDevices();
    WirekitHostTest::TearDown();
  }
  static std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The page of a PDF in points (its MediaBox).
  static std::pair<double, double> pdfPage(const std::string& pdf) {
    std::smatch m;
    if (!std::regex_search(pdf, m, std::regex(R"(/MediaBox \[\s*0 0 ([0-9.]+) ([0-9.]+)\s*\])"))) return {0, 0};
    return {std::stod(m[1]), std::stod(m[2])};
  }
  // The size of a PNG in pixels (its IHDR).
  static std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](std::size_t at) {
      return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
             (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
    };
    return {be(16), be(20)};
  }
  void setDevice(const wchar_t* device) {
    AcDbLayout* layout = dvtest::openModelLayout(acdbCurDwg());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(acdbPlotSettingsValidator()->setPlotCfgName(layout, device), Acad::eOk);
    layout->close();
  }
};

constexpr double kPointsPerMm = 72.0 / 25.4;

TEST_F(PlotTest, AWideWindowFitsALandscapePdfPage) {
  EXPECT_EQ(eval(L"(qev_plot \"a4\" '(100 50) '(0 0 0) 0 \"Y\")"), L"nil");
  // No device was set: the list is shown and the first one taken.
  ASSERT_FALSE(dv::messageBoxes().empty());
  EXPECT_EQ(dv::messageBoxes()[0].text, L"Dorvane PDF");
  const fs::path pdf = install / "plate-Model.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << dv::toUtf8(transcript());
  const auto [w, h] = pdfPage(bytesOf(pdf));
  EXPECT_NEAR(w, 297 * kPointsPerMm, 0.01);  // A4 turned: landscape
  EXPECT_NEAR(h, 210 * kPointsPerMm, 0.01);
  ASSERT_EQ(dv::plotLog().size(), 1u);
  EXPECT_NEAR(dv::plotLog()[0].mmPerUnit, 2.97, 1e-9);  // 297 mm for the 100 units
  EXPECT_NE(transcript().find(L"\nThe profiles registry key is: HKEY_CURRENT_USER\\"), std::wstring::npos);
  EXPECT_NE(transcript().find(L"\nPlot written to "), std::wstring::npos);
}

TEST_F(PlotTest, PaperNamesScalesAndTurnsReachThePage) {
  setDevice(L"Dorvane PNG");
  struct Case {
    const wchar_t* call;
    double pageW, pageH, mmPerUnit;
  };
  const Case cases[] = {
      // a tall window is not turned; scale 2 is 1 mm for 2 units
      {L"(qev_plot \"A3\" '(0 0) '(50 100) 2 \"Y\")", 297, 420, 0.5},
      // an unknown paper is A4; a square window is not turned
      {L"(qev_plot \"LETTER\" '(0 0) '(50 50) 1 \"n\" 10 20)", 210, 297, 1.0},
      // B5 (182 x 237) is plotted on the nearest media, ISO B5
      {L"(qev_plot \"B5\" '(0 0) '(100 50) 0 \"Y\")", 250, 176, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.call));
    dv::clearPlotLog();
    eval(c.call);
    ASSERT_EQ(dv::plotLog().size(), 1u) << dv::toUtf8(transcript());
    EXPECT_DOUBLE_EQ(dv::plotLog()[0].pageWidth, c.pageW);
    EXPECT_DOUBLE_EQ(dv::plotLog()[0].pageHeight, c.pageH);
    EXPECT_NEAR(dv::plotLog()[0].mmPerUnit, c.mmPerUnit, 1e-9);
    const auto [px, py] = pngSize(bytesOf(install / "plate-Model.png"));
    EXPECT_EQ(px, static_cast<std::uint32_t>(std::lround(c.pageW / 25.4 * 200)));
    EXPECT_EQ(py, static_cast<std::uint32_t>(std::lround(c.pageH / 25.4 * 200)));
  }
  EXPECT_TRUE(dv::messageBoxes().empty());  // the device was set
}

// Drawing files name "no device" as "none_device": such a page setup plots
// as one naming "None" (the list is shown and the first device that works
// plots), and a save writes the name back as it was read. The plot leaves
// the device it took in the page setup, as for "None".
TEST_F(PlotTest, APageSetupNamingNoneDevicePlotsWithTheFirstDeviceThatWorks) {
  AcDbLayout* model = dvtest::openModelLayout(acdbCurDwg());
  ASSERT_NE(model, nullptr);
  model->close();
  const fs::path made = install / "made.dxf", drawing = install / "plate.dxf", kept = install / "kept.dxf",
                 plotted = install / "plotted.dxf";
  std::wstring error;
  ASSERT_TRUE(host->saveDrawing(doc, made, error)) << dv::toUtf8(error);
  const std::string device = "100\nAcDbPlotSettings\n  1\n\n  2\n";
  std::string text = bytesOf(made);
  const std::size_t at = text.find(device + "None\n");
  ASSERT_NE(at, std::string::npos);
  text.replace(at + device.size(), 4, "none_device");
  std::ofstream(drawing, std::ios::binary) << text;
  host->closeDrawing(doc);
  doc = host->openDrawing(drawing, error);
  ASSERT_NE(doc, nullptr) << dv::toUtf8(error);

  ASSERT_TRUE(host->saveDrawing(doc, kept, error)) << dv::toUtf8(error);
  EXPECT_NE(bytesOf(kept).find(device + "none_device\n"), std::string::npos) << "saved as it was read";

  dv::clearMessageBoxes();
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(qev_plot \"A4\" '(0 0) '(100 50) 0 \"Y\")"), L"nil");
  EXPECT_EQ(transcript().find(L"The device or the driver is not correct!!"), std::wstring::npos)
      << dv::toUtf8(transcript());
  ASSERT_FALSE(dv::messageBoxes().empty());
  EXPECT_EQ(dv::messageBoxes()[0].text, L"Dorvane PDF");
  EXPECT_TRUE(fs::exists(install / "plate-Model.pdf"));
  ASSERT_EQ(dv::plotLog().size(), 1u);
  EXPECT_EQ(dv::plotLog()[0].device, L"Dorvane PDF");
  ASSERT_TRUE(host->saveDrawing(doc, plotted, error)) << dv::toUtf8(error);
  EXPECT_NE(bytesOf(plotted).find(device + "Dorvane PDF\n"), std::string::npos);
}

TEST_F(PlotTest, ArgumentErrorsRefusedAnswersAndNoDevice) {
  const std::pair<const wchar_t*, const wchar_t*> bad[] = {
      {L"(qev_plot 4 '(0 0) '(1 1) 0 \"Y\")", L"\nParam[Paper size]  error!"},
      {L"(qev_plot \"A4\" 0 '(1 1) 0 \"Y\")", L"\nParam[start point]  error!"},
      {L"(qev_plot \"A4\" '(0 0) \"x\" 0 \"Y\")", L"\nParam[end point]   error!"},
      {L"(qev_plot \"A4\" '(0 0) '(1 1) \"0\" \"Y\")", L"\nParam  error!"},
      {L"(qev_plot \"A4\" '(0 0) '(1 1) 0 \"N\" 10)", L"\nParam  error!"},
  };
  for (const auto& [call, message] : bad) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(transcript(), message);
  }
  EXPECT_TRUE(dv::plotLog().empty());

  // A default plot style table the PLOT command refuses.
  dv::regSetString(HKEY_CURRENT_USER, dv::profileRegistryKey(nullptr).substr(18) + L"\\General", L"NewStyleSheet",
                   L"mono.txt");
  dv::transcriptClear();
  eval(L"(qev_plot \"A4\" '(0 0) '(100 50) 0 \"Y\")");
  EXPECT_NE(transcript().find(L"\nThe device or the driver is not correct!!"), std::wstring::npos)
      << dv::toUtf8(transcript());
  EXPECT_TRUE(dv::plotLog().empty());
  EXPECT_FALSE(fs::exists(install / "plate-Model.pdf"));

  // No usable device: the box, and the page setup stays as prepared.
  dv::setPlotDevices({L"None"});
  host->closeDrawing(doc);
  doc = host->newDrawing();
  dv::clearMessageBoxes();
  eval(L"(qev_plot \"A4\" '(0 0) '(100 50) 0 \"Y\")");
  ASSERT_EQ(dv::messageBoxes().size(), 2u);
  EXPECT_EQ(dv::messageBoxes()[0].text, L"None");
  EXPECT_EQ(dv::messageBoxes()[1].text, L"Your PC haven't any plot devices, so the command is cancel!");
  EXPECT_TRUE(dv::plotLog().empty());
}

}  // namespace
