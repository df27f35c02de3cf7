// PLOT: model space drawn into a PNG or PDF page with cairo; checked by
// reading the PNG's pixels back.

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "base/strutil.h"
#include "db/dblayout.h"
#include "db/dbpl.h"
#include "editor/command.h"
#include "editor/docman.h"
#include "editor/plot.h"
#include "editor_fixture.h"

namespace {

namespace fs = std::filesystem;

class PlotCmdTest : public dvtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    folder = fs::path(::testing::TempDir()) / ("dvplot_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    dv::setDocumentPath(bindDocument(), dv::fromUtf8((folder / "part.dxf").string()));
    dv::clearPlotLog();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    DrawingTest::TearDown();
  }
  // The Model layout set to the device, A4, the window, 1 mm per unit at
  // the origin (10, 20) mm.
  void pageSetup(const wchar_t* device, bool fit = false) {
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(acdbGetLayoutDictionary(db.get(), dict, AcDb::kForRead), Acad::eOk);
    AcDbObjectId id;
    ASSERT_EQ(dict->getAt(L"Model", id), Acad::eOk);
    dict->close();
    AcDbLayout* layout = nullptr;
    ASSERT_EQ(acdbOpenObject(layout, id, AcDb::kForWrite), Acad::eOk);
    AcDbPlotSettingsValidator* v = acdbPlotSettingsValidator();
    EXPECT_EQ(v->setPlotCfgName(layout, device), Acad::eOk);
    if (std::wstring(device) != L"None") {
      EXPECT_EQ(v->setCanonicalMediaName(layout, L"ISO_A4_(210.00_x_297.00_MM)"), Acad::eOk);
    }
    EXPECT_EQ(v->setPlotWindowArea(layout, 0, 0, 100, 100), Acad::eOk);
    EXPECT_EQ(v->setPlotType(layout, AcDbPlotSettings::kWindow), Acad::eOk);
    if (fit) EXPECT_EQ(v->setStdScaleType(layout, AcDbPlotSettings::kScaleToFit), Acad::eOk);
    else EXPECT_EQ(v->setCustomPrintScale(layout, 1, 1), Acad::eOk);
    EXPECT_EQ(v->setPlotOrigin(layout, 10, 20), Acad::eOk);
    layout->close();
  }
  static int plot(const wchar_t* table = L"", const wchar_t* offset = L"") {
    return acedCommand(RTSTR, L"PLOT", RTSTR, L"Y", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR,
                       L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, offset, RTSTR, L"Y", RTSTR, table,
                       RTSTR, L"Y", RTSTR, L"N", RTSTR, L"N", RTSTR, L"Y", RTSTR, L"Y", RTNONE);
  }
  void add(AcDbEntity* ent, Adesk::UInt16 color = 7) {
    ent->setColorIndex(color);
    dvtest::appendTo(db->modelSpaceId(), ent);
  }
  fs::path folder;
};

// Pixels of the plotted PNG at drawing points (1 mm per unit, window at
// (10, 20) mm on an A4 portrait page, 200 dots per inch).
class Png {
 public:
  explicit Png(const fs::path& p) : s_(cairo_image_surface_create_from_png(p.c_str())) {}
  ~Png() { cairo_surface_destroy(s_); }
  bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(s_); }
  int height() const { return cairo_image_surface_get_height(s_); }
  // The pixel's red, green and blue (0-255) at drawing point (x, y).
  void at(double x, double y, int rgb[3]) const {
    const double unit = 200.0 / 25.4;
    const int px = static_cast<int>((10 + x) * unit), py = static_cast<int>((297 - (20 + y)) * unit);
    cairo_surface_flush(s_);
    const unsigned char* row = cairo_image_surface_get_data(s_) + py * cairo_image_surface_get_stride(s_);
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[px];
    rgb[0] = (v >> 16) & 0xFF, rgb[1] = (v >> 8) & 0xFF, rgb[2] = v & 0xFF;
  }
  bool ink(double x, double y) const {
    int c[3];
    at(x, y, c);
    return c[0] + c[1] + c[2] < 600;
  }

 private:
  cairo_surface_t* s_;
};

TEST_F(PlotCmdTest, LinesTextsAndWidthsLandWhereTheScaleSaysInTheirColours) {
  add(new AcDbLine(AcGePoint3d(0, 10, 0), AcGePoint3d(100, 10, 0)), 1);
  add(new AcDbLine(AcGePoint3d(0, 50, 0), AcGePoint3d(100, 50, 0)));
  add(new AcDbLine(AcGePoint3d(150, 10, 0), AcGePoint3d(200, 10, 0)));  // outside the window
  add(new AcDbCircle(AcGePoint3d(50, 30, 0), AcGeVector3d::kZAxis, 5));
  auto* wide = new AcDbPolyline();
  wide->addVertexAt(0, AcGePoint2d(10, 80));
  wide->addVertexAt(1, AcGePoint2d(90, 80));
  wide->setConstantWidth(4);
  add(wide, 5);
  add(new AcDbText(AcGePoint3d(20, 60, 0), L"H", AcDbObjectId(), 10.0));
  pageSetup(L"Dorvane PNG");
  ASSERT_EQ(plot(L"monochrome.ctb"), RTNORM) << dv::toUtf8(dv::transcript());
  const fs::path file = folder / "part-Model.png";
  ASSERT_EQ(dv::plotLog().size(), 1u);
  EXPECT_EQ(dv::plotLog()[0].path, dv::fromUtf8(file.string()));
  EXPECT_NE(dv::transcript().find(L"\nPlot written to " + dv::fromUtf8(file.string())), std::wstring::npos);

  Png png(file);
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), 1654);  // 210 mm at 200 dpi
  EXPECT_EQ(png.height(), 2339);
  int c[3];
  png.at(50, 10, c);  // the red line
  EXPECT_GT(c[0], 200);
  EXPECT_LT(c[1] + c[2], 100);
  EXPECT_TRUE(png.ink(50, 50));  // colour 7: black
  EXPECT_FALSE(png.ink(50, 20));  // between the lines
  EXPECT_FALSE(png.ink(50, 40));
  EXPECT_FALSE(png.ink(180, 10));  // the line beyond the window is clipped
  EXPECT_TRUE(png.ink(55, 30));  // the circle
  EXPECT_FALSE(png.ink(50, 30));
  EXPECT_TRUE(png.ink(50, 81.5));  // within the polyline's width 4
  EXPECT_FALSE(png.ink(50, 83));
  // The text fills its box (20..26 x 60..70): ink inside, none just above.
  int inked = 0;
  for (double x = 20.25; x < 26; x += 0.5)
    for (double y = 60.25; y < 70; y += 0.5) inked += png.ink(x, y) ? 1 : 0;
  EXPECT_GT(inked, 20);
  EXPECT_LT(inked, 180);
  for (double x = 20.25; x < 26; x += 0.5) EXPECT_FALSE(png.ink(x, 70.6));
}

TEST_F(PlotCmdTest, PdfPagesAndRefusedAnswers) {
  add(new AcDbLine(AcGePoint3d(0, 10, 0), AcGePoint3d(100, 10, 0)));
  pageSetup(L"Dorvane PDF", true);
  // A style table that is no table, and a device that cannot plot, fail
  // the command and write nothing.
  EXPECT_EQ(plot(L"mono.txt"), RTERROR);
  EXPECT_EQ(plot(L".", L"5,5"), RTNORM);
  ASSERT_EQ(dv::plotLog().size(), 1u);
  EXPECT_NEAR(dv::plotLog()[0].mmPerUnit, 2.1, 1e-9);  // fit: 210 mm for 100 units
  EXPECT_TRUE(fs::exists(folder / "part-Model.pdf"));
  pageSetup(L"None");
  EXPECT_EQ(plot(), RTERROR);
  EXPECT_EQ(dv::plotLog().size(), 1u);
}

}  // namespace
