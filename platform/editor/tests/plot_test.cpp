// PLOT: model space drawn into a PNG or PDF page with cairo; checked by
// reading the PNG's pixels back.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <unistd.h>

#include "base/strutil.h"
#include "db/dbdim.h"
#include "db/dbgeomregion.h"
#include "db/dbhatch.h"
#include "db/dblayout.h"
#include "db/dbleader.h"
#include "db/dbpl.h"
#include "db/dbspline.h"
#include "db/dxffile.h"
#include "editor/command.h"
#include "editor/docman.h"
#include "editor/plot.h"
#include "editor_fixture.h"

namespace {

namespace fs = std::filesystem;

// Fixture that gives each test its own temporary folder and a document path "part.dxf" inside it,
// so PLOT's output lands beside it as "part-Model.png" or "part-Model.pdf". Clearing the plot log
// lets each test count only its own plots.
class PlotCmdTest : public dvtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // The process id in the folder name keeps test processes running at the same time from sharing
    // or removing each other's output.
    folder = fs::path(::testing::TempDir()) / ("dvplot_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    dv::setDocumentPath(bindDocument(), dv::fromUtf8((folder / "part.dxf").string()));
    dv::clearPlotLog();
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a missing or busy folder from throwing during teardown, and
    // the base TearDown still runs after it.
    fs::remove_all(folder, ignored);
    DrawingTest::TearDown();
  }
  // The Model layout set to the device, A4, the window, 1 mm per unit at
  // the origin (10, 20) mm.
  void pageSetup(const wchar_t* device, bool fit = false) {
    // Every validator call is expected to return eOk. The window is (0, 0) to (100, 100) and the
    // origin is (10, 20) mm. With `fit` the scale is scale-to-fit rather than 1:1, which on A4
    // gives 210 mm / 100 units = 2.1 mm per unit, as PdfPagesAndRefusedAnswers asserts.
    AcDbLayout* layout = dvtest::openModelLayout(db.get());
    ASSERT_NE(layout, nullptr);
    AcDbPlotSettingsValidator* v = acdbPlotSettingsValidator();
    EXPECT_EQ(v->setPlotCfgName(layout, device), Acad::eOk);
    // A media name is set only for a real device. With "None" the layout keeps a device that
    // PdfPagesAndRefusedAnswers expects PLOT to refuse.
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
    // The answers go to PLOT's prompts in order, and each empty string is an Enter. `offset` is
    // the twelfth answer, and "5,5" there is accepted. `table` names the plot style table. The "Y"
    // right after it plots lineweights, and ColoursLinetypesAndLineweightsFollowLayersAndBlocks
    // sends "N" in that place to plot every line thin.
    return acedCommand(RTSTR, L"PLOT", RTSTR, L"Y", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR,
                       L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, offset, RTSTR, L"Y", RTSTR, table,
                       RTSTR, L"Y", RTSTR, L"N", RTSTR, L"N", RTSTR, L"Y", RTSTR, L"Y", RTNONE);
  }
  void add(AcDbEntity* ent, Adesk::UInt16 color = 7) {
    // Colour 7 is the default, and the tests expect it to come out as black ink on the white page.
    ent->setColorIndex(color);
    dvtest::appendTo(db->modelSpaceId(), ent);
  }
  void clearModelSpace() {
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    // The ids are copied before model space is closed, and each entity is then opened for write on
    // its own. Entities already erased, or ones that won't open, are skipped, so the loop keeps
    // going.
    const std::vector<AcDbObjectId> ids = ms->entityIds();
    ms->close();
    for (const AcDbObjectId& id : ids) {
      AcDbEntity* ent = nullptr;
      if (id.isErased() || acdbOpenObject(ent, id, AcDb::kForWrite) != Acad::eOk) continue;
      ent->erase();
      ent->close();
    }
  }
  // The drawing read from DXF text in place of the fixture's, bound to the
  // document.
  void readDrawing(const std::string& text) {
    // The DXF text is parsed into a fresh database first. The fixture's `db` is replaced only if
    // that parse succeeds, and the parser's message is shown when it fails.
    std::unique_ptr<AcDbDatabase> read;
    std::wstring message;
    ASSERT_EQ(dv::readDxf(text, read, &message), Acad::eOk) << dv::toUtf8(message);
    // The document drops its pointer before `db` is reassigned, since the assignment destroys the
    // old database. The new one then becomes the working database and is bound again.
    dv::setDocumentDatabase(acDocManager->curDocument(), nullptr);
    db = std::move(read);
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    dv::setDocumentDatabase(acDocManager->curDocument(), db.get());
  }
  fs::path folder;
};

// Pixels of the plotted PNG at drawing points (1 mm per unit, window at
// (10, 20) mm on an A4 portrait page, 200 dots per inch).
class Png {
 public:
  // cairo returns an error surface, not null, when the file can't be read, so callers check ok()
  // before reading pixels.
  explicit Png(const fs::path& p) : s_(cairo_image_surface_create_from_png(p.c_str())) {}
  ~Png() { cairo_surface_destroy(s_); }
  bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(s_); }
  int height() const { return cairo_image_surface_get_height(s_); }
  // The pixel's red, green and blue (0-255) at drawing point (x, y).
  void at(double x, double y, int rgb[3]) const {
    // At 200 dpi there are about 7.874 dots per mm. Rows count down from the top of the 297 mm
    // page. Example: point (50, 10) gives px = 60 × 7.874 = 472 and py = (297 − 30) × 7.874 =
    // 2102. The point has to fall on the page.
    const double unit = 200.0 / 25.4;
    const int px = static_cast<int>((10 + x) * unit), py = static_cast<int>((297 - (20 + y)) * unit);
    // cairo requires a flush before the surface's data is read directly.
    cairo_surface_flush(s_);
    const unsigned char* row = cairo_image_surface_get_data(s_) + py * cairo_image_surface_get_stride(s_);
    // cairo stores each pixel as a native-endian 32-bit word, with red in bits 16–23, green in
    // bits 8–15 and blue in bits 0–7.
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[px];
    rgb[0] = (v >> 16) & 0xFF, rgb[1] = (v >> 8) & 0xFF, rgb[2] = v & 0xFF;
  }
  bool ink(double x, double y) const {
    int c[3];
    at(x, y, c);
    // White sums to 765, so any pixel clearly darker than white counts as ink. Pure red (255, 0,
    // 0) sums to 255 and counts.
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
  // 210 mm × 200 / 25.4 = 1653.5, which the page rounds to 1654 dots.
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
  // A width of 4 spreads 2 units on each side of y = 80, so the edge is at 82 and 83 lies outside.
  EXPECT_FALSE(png.ink(50, 83));
  // The text fills its box (20..26 x 60..70): ink inside, none just above.
  int inked = 0;
  // Sampling at half-unit steps gives a 12 × 20 grid of 240 points. Between 20 and 180 inked means
  // a letter drew, not an empty box and not a filled block.
  for (double x = 20.25; x < 26; x += 0.5)
    for (double y = 60.25; y < 70; y += 0.5) inked += png.ink(x, y) ? 1 : 0;
  EXPECT_GT(inked, 20);
  EXPECT_LT(inked, 180);
  // y = 70.6 sits just above the top of the 10-unit-high text that starts at y = 60.
  for (double x = 20.25; x < 26; x += 0.5) EXPECT_FALSE(png.ink(x, 70.6));
}

TEST_F(PlotCmdTest, PdfPagesAndRefusedAnswers) {
  add(new AcDbLine(AcGePoint3d(0, 10, 0), AcGePoint3d(100, 10, 0)));
  pageSetup(L"Dorvane PDF", true);
  // A style table that is no table, and a device that cannot plot, fail
  // the command and write nothing.
  EXPECT_EQ(plot(L"mono.txt"), RTERROR);
  // "." as the style table is accepted, along with a "5,5" offset.
  EXPECT_EQ(plot(L".", L"5,5"), RTNORM);
  ASSERT_EQ(dv::plotLog().size(), 1u);
  EXPECT_NEAR(dv::plotLog()[0].mmPerUnit, 2.1, 1e-9);  // fit: 210 mm for 100 units
  EXPECT_TRUE(fs::exists(folder / "part-Model.pdf"));
  pageSetup(L"None");
  EXPECT_EQ(plot(), RTERROR);
  // The refused plot adds nothing to the log, which still holds only the PDF plot.
  EXPECT_EQ(dv::plotLog().size(), 1u);
}

// A block "B" holding a line from (0, 0) to (10, 0) in colour ByBlock.
AcDbObjectId lineBlock(AcDbDatabase* db) {
  // The line is ByBlock, so it takes the colour of whatever reference inserts it.
  // ColoursLinetypesAndLineweightsFollowLayersAndBlocks relies on this to see the reference's
  // blue.
  auto* rec = new AcDbBlockTableRecord();
  rec->setName(L"B");
  const AcDbObjectId id = dvtest::addRecord(db, AcDb::kBlockTable, rec);
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
  line->setColorIndex(kColorByBlock);
  dvtest::appendTo(id, line);
  return id;
}

AcDbHatch* squareHatch(const wchar_t* pattern, double lo, double hi) {
  // There is one external loop through (lo, lo), (hi, lo), (hi, hi), (lo, hi), counter-clockwise,
  // with no bulges (the bulge array is empty).
  auto* hatch = new AcDbHatch();
  hatch->setPattern(AcDbHatch::kPreDefined, pattern);
  AcGePoint2dArray pts;
  for (const auto& [x, y] : {std::pair{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}) pts.append(AcGePoint2d(x, y));
  hatch->appendLoop(AcDbHatch::kExternal, pts, AcGeDoubleArray());
  return hatch;
}

TEST_F(PlotCmdTest, EveryEntityClassDrawsItsGeometryOnThePage) {
  // Each case builds one entity and lists points that must be inked and points that must stay
  // blank. The points are checked against the same page setup in every case.
  struct Case {
    const char* what;
    std::function<void()> make;
    std::vector<std::pair<double, double>> inked, blank;
  };
  const Case cases[] = {
      {"line", [&] { add(new AcDbLine(AcGePoint3d(10, 10, 0), AcGePoint3d(90, 10, 0))); }, {{50, 10}}, {{50, 12}}},
      {"arc, a quarter from 0 degrees",
       [&] { add(new AcDbArc(AcGePoint3d(50, 50, 0), 20, 0, M_PI / 2)); },
       {{50 + 20 * M_SQRT1_2, 50 + 20 * M_SQRT1_2}, {70, 50.2}},
       {{30, 50}, {50 - 20 * M_SQRT1_2, 50 - 20 * M_SQRT1_2}}},
      {"circle",
       [&] { add(new AcDbCircle(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, 20)); },
       {{70, 50}, {50, 30}},
       {{50, 50}}},
      {"polyline with a bulge",
       [&] {
         // Bulge 1 makes a half circle about (20, 30) with radius 10. Going counter-clockwise from
         // (10, 30) to (30, 30), it passes through (20, 20) below the chord.
         auto* pl = new AcDbPolyline();
         pl->addVertexAt(0, AcGePoint2d(10, 30), 1.0);
         pl->addVertexAt(1, AcGePoint2d(30, 30));
         add(pl);
       },
       {{20, 20}},
       {{20, 30}}},
      {"text", [&] { add(new AcDbText(AcGePoint3d(20, 60, 0), L"H", AcDbObjectId(), 10.0)); }, {{22, 63}}, {{30, 65}}},
      {"paragraph text",
       [&] {
         auto* m = new AcDbMText();
         m->setLocation(AcGePoint3d(20, 70, 0));
         m->setTextHeight(10);
         m->setContents(L"H");
         add(m);
       },
       {{22, 63}},
       {{30, 65}}},
      {"block reference, twice the size",
       [&] {
         // Scale 2 turns the block's (0, 0)–(10, 0) line into (40, 40)–(60, 40). So 59 is inked
         // and 65 is past the end.
         auto* ref = new AcDbBlockReference(AcGePoint3d(40, 40, 0), lineBlock(db.get()));
         ref->setScaleFactors(AcGeScale3d(2, 2, 2));
         add(ref);
       },
       {{50, 40}, {59, 40}},
       {{65, 40}}},
      {"point", [&] { add(new AcDbPoint(AcGePoint3d(50, 50, 0))); }, {{50, 50}}, {{51, 50}}},
      {"ray",
       [&] {
         // The ray runs right from (10, 90) only, so (95, 90) is inked and (5, 90) behind its base
         // is blank.
         auto* ray = new AcDbRay();
         ray->setBasePoint(AcGePoint3d(10, 90, 0));
         ray->setUnitDir(AcGeVector3d(1, 0, 0));
         add(ray);
       },
       {{95, 90}},
       {{5, 90}}},
      {"construction line",
       [&] {
         auto* x = new AcDbXline();
         x->setBasePoint(AcGePoint3d(50, 95, 0));
         x->setUnitDir(AcGeVector3d(1, 0, 0));
         add(x);
       },
       {{2, 95}, {98, 95}},
       {}},
      {"3D face with its top edge hidden",
       [&] {
         // The fourth flag sets the third edge, (90, 90) to (10, 90), invisible, so y = 90 stays
         // blank while the other three edges ink.
         add(new AcDbFace(AcGePoint3d(10, 10, 0), AcGePoint3d(90, 10, 0), AcGePoint3d(90, 90, 0), AcGePoint3d(10, 90, 0),
                          true, true, false, true));
       },
       {{50, 10}, {90, 50}, {10, 50}},
       {{50, 90}}},
      {"spline through fit points",
       [&] {
         AcGePoint3dArray fit;
         fit.append(AcGePoint3d(10, 50, 0));
         fit.append(AcGePoint3d(50, 70, 0));
         fit.append(AcGePoint3d(90, 50, 0));
         add(new AcDbSpline(fit, AcGeVector3d(), AcGeVector3d()));
       },
       {{50, 70}},
       {{50, 50}}},
      {"ellipse",
       [&] {
         // With major axis 30 and ratio 0.5, the minor radius is 15. That puts (50, 65) on the
         // ellipse and (50, 80) off it.
         add(new AcDbEllipse(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, AcGeVector3d(30, 0, 0), 0.5, 0, 2 * M_PI));
       },
       {{80, 50}, {50, 65}},
       {{50, 80}}},
      {"old-style polyline", [&] { add(dvtest::new2dPolyline({{10, 80}, {90, 80}})); }, {{50, 80}}, {{50, 82}}},
      {"solid hatch", [&] { add(squareHatch(L"SOLID", 40, 60)); }, {{50, 50}, {41, 59}}, {{39, 50}}},
      {"ordinate dimension of x",
       [&] { add(new AcDbOrdinateDimension(true, AcGePoint3d(50, 20, 0), AcGePoint3d(50, 60, 0))); },
       {{50, 40}},
       {{52, 40}}},
      {"leader with its arrowhead",
       [&] {
         // An arrowhead size of 6 at the first vertex widens the ink near (20, 20), so (24, 20.6)
         // is inked while (50, 21) beside the plain line is not.
         auto* leader = new AcDbLeader();
         leader->appendVertex(AcGePoint3d(20, 20, 0));
         leader->appendVertex(AcGePoint3d(80, 20, 0));
         leader->setDimasz(6);
         add(leader);
       },
       {{50, 20}, {24, 20.6}},
       {{50, 21}}},
      {"region",
       [&] {
         AcDbVoidPtrArray curves, regions;
         curves.append(new AcDbCircle(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, 20));
         ASSERT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
         // The source circle is deleted right after createFromCurves, and the region is used on
         // its own.
         delete static_cast<AcDbEntity*>(curves[0]);
         ASSERT_EQ(regions.length(), 1);
         add(static_cast<AcDbEntity*>(regions[0]));
       },
       {{70, 50}},
       {{50, 50}}},
  };
  // The page is set once. Every case then clears model space and overwrites the same
  // part-Model.png, so each image shows only that case's entity.
  pageSetup(L"Dorvane PNG");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearModelSpace();
    c.make();
    ASSERT_EQ(plot(), RTNORM) << dv::toUtf8(dv::transcript());
    Png png(folder / "part-Model.png");
    ASSERT_TRUE(png.ok());
    for (const auto& [x, y] : c.inked) EXPECT_TRUE(png.ink(x, y)) << x << "," << y;
    for (const auto& [x, y] : c.blank) EXPECT_FALSE(png.ink(x, y)) << x << "," << y;
  }
}

TEST_F(PlotCmdTest, PatternHatchesDrawTheirLinesNotAFill) {
  add(squareHatch(L"ANSI31", 20, 80));
  pageSetup(L"Dorvane PNG");
  ASSERT_EQ(plot(), RTNORM);
  Png png(folder / "part-Model.png");
  // ANSI31: lines at 45 degrees 3.175 apart, so along y = 50 one every
  // 4.49 units: a small share of the samples is inked, none outside.
  int inked = 0, samples = 0;
  // Stepping by 0.13 over 50 units gives about 385 samples. With a line every 4.49 units, only a
  // few samples fall on a line, which explains the 1/20 and 1/3 bounds.
  for (double x = 25; x < 75; x += 0.13, ++samples) inked += png.ink(x, 50) ? 1 : 0;
  EXPECT_GT(inked, samples / 20);
  EXPECT_LT(inked, samples / 3);
  // These points lie left of the boundary at x = 20, where no hatch line may reach.
  for (double x = 1; x < 19; x += 0.5) EXPECT_FALSE(png.ink(x, 50));
}

TEST_F(PlotCmdTest, ColoursLinetypesAndLineweightsFollowLayersAndBlocks) {
  // The pattern is 5 on and 5 off with a period of 10. From x = 0, the points 2.5 and 12.5 fall in
  // dashes and 7.5 and 17.5 fall in gaps.
  auto* dashed = new AcDbLinetypeTableRecord();
  dashed->setName(L"DASHED");
  dashed->setNumDashes(2);
  dashed->setDashLengthAt(0, 5.0);
  dashed->setDashLengthAt(1, -5.0);
  dashed->setPatternLength(10.0);
  const AcDbObjectId dashedId = dvtest::addRecord(db.get(), AcDb::kLinetypeTable, dashed);
  auto* red = new AcDbLayerTableRecord();
  red->setName(L"RED");
  red->setColorIndex(1);
  red->setLinetypeObjectId(dashedId);
  // kLnWt200 is 2.00 mm, which is 1 mm each side of y = 10, so 10.8 is inked.
  red->setLineWeight(AcDb::kLnWt200);
  const AcDbObjectId redId = dvtest::addRecord(db.get(), AcDb::kLayerTable, red);
  // A line on RED, all ByLayer: red, dashed 5 on 5 off from x = 0, 2 mm wide.
  auto* line = new AcDbLine(AcGePoint3d(0, 10, 0), AcGePoint3d(100, 10, 0));
  line->setLayer(redId);
  dvtest::appendTo(db->modelSpaceId(), line);
  // The block's ByBlock line takes the reference's blue.
  add(new AcDbBlockReference(AcGePoint3d(40, 50, 0), lineBlock(db.get())), 5);
  pageSetup(L"Dorvane PNG");
  ASSERT_EQ(plot(), RTNORM);
  Png png(folder / "part-Model.png");
  int c[3];
  png.at(2.5, 10, c);
  EXPECT_GT(c[0], 200);
  EXPECT_LT(c[1] + c[2], 100);
  EXPECT_TRUE(png.ink(12.5, 10.8));  // within the 2 mm width
  EXPECT_FALSE(png.ink(7.5, 10));    // gaps
  EXPECT_FALSE(png.ink(17.5, 10));
  png.at(45, 50, c);
  EXPECT_GT(c[2], 200);
  EXPECT_LT(c[0] + c[1], 100);
  // Plotted without lineweights, every line is 0.25 mm wide.
  ASSERT_EQ(acedCommand(RTSTR, L"PLOT", RTSTR, L"Y", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR,
                        L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"Y", RTSTR, L"", RTSTR,
                        L"N", RTSTR, L"N", RTSTR, L"N", RTSTR, L"Y", RTSTR, L"Y", RTNONE),
            RTNORM);
  // At 0.25 mm, the half-width of 0.125 leaves y = 10.8 blank while the centre at y = 10 stays
  // inked.
  Png thin(folder / "part-Model.png");
  EXPECT_TRUE(thin.ink(2.5, 10));
  EXPECT_FALSE(thin.ink(2.5, 10.8));
}

// A drawing as an older program writes it: a SOLID and an aligned
// DIMENSION drawn by its block "*D1" (a line at y = 70).
const char* const kForeignDrawing =
    "0\nSECTION\n2\nBLOCKS\n"
    "0\nBLOCK\n8\n0\n2\n*D1\n70\n1\n10\n0.0\n20\n0.0\n30\n0.0\n3\n*D1\n"
    "0\nLINE\n8\n0\n10\n10.0\n20\n70.0\n30\n0.0\n11\n90.0\n21\n70.0\n31\n0.0\n"
    "0\nENDBLK\n8\n0\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nSOLID\n8\n0\n10\n10.0\n20\n10.0\n30\n0.0\n11\n30.0\n21\n10.0\n31\n0.0\n"
    "12\n10.0\n22\n30.0\n32\n0.0\n13\n30.0\n23\n30.0\n33\n0.0\n"
    "0\nDIMENSION\n8\n0\n2\n*D1\n10\n90.0\n20\n70.0\n30\n0.0\n11\n50.0\n21\n72.0\n31\n0.0\n70\n1\n"
    "13\n10.0\n23\n60.0\n33\n0.0\n14\n90.0\n24\n60.0\n34\n0.0\n"
    "0\nENDSEC\n0\nEOF\n";

TEST_F(PlotCmdTest, SolidsAndDimensionsOfOtherProgramsDrawFromTheirRecords) {
  // The SOLID's third and fourth corners are (10, 30) and (30, 30). The DIMENSION names block
  // "*D1" in group 2, and that block's line runs from (10, 70) to (90, 70).
  ASSERT_NO_FATAL_FAILURE(readDrawing(kForeignDrawing));
  pageSetup(L"Dorvane PNG");
  ASSERT_EQ(plot(), RTNORM) << dv::toUtf8(dv::transcript());
  Png png(folder / "part-Model.png");
  EXPECT_TRUE(png.ink(20, 20));  // inside the solid: filled
  EXPECT_TRUE(png.ink(12, 28));  // its third and fourth corners filed crosswise: a square
  EXPECT_FALSE(png.ink(35, 20));
  EXPECT_TRUE(png.ink(50, 70));  // the dimension's block
  EXPECT_FALSE(png.ink(50, 60));
}

TEST_F(PlotCmdTest, DevicesNamingPdfOrPngPlotWithThoseDrivers) {
  add(new AcDbLine(AcGePoint3d(0, 10, 0), AcGePoint3d(100, 10, 0)));
  // Each device is paired with the leading bytes its output file must start with.
  const std::pair<const wchar_t*, std::string> devices[] = {
      {L"Adobe PDF", "%PDF"}, {L"DWG To PDF.pc3", "%PDF"}, {L"PublishToWeb png.pc3", "\x89PNG"}};
  for (const auto& [device, magic] : devices) {
    SCOPED_TRACE(dv::toUtf8(device));
    const fs::path file = folder / (magic == "%PDF" ? "part-Model.pdf" : "part-Model.png");
    // Removing the file first means a file left by the previous device can't pass the check.
    fs::remove(file);
    pageSetup(device);
    ASSERT_EQ(plot(), RTNORM) << dv::toUtf8(dv::transcript());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.compare(0, magic.size(), magic), 0);
    EXPECT_EQ(dv::plotLog().back().device, device);
  }
  // A printer the platform has no driver for is refused.
  AcDbLayout* layout = dvtest::openModelLayout(db.get());
  ASSERT_NE(layout, nullptr);
  // The refusal comes from setPlotCfgName itself, before any plot is attempted.
  EXPECT_EQ(acdbPlotSettingsValidator()->setPlotCfgName(layout, L"HP LaserJet 4"), Acad::eInvalidInput);
  layout->close();
}

// The README's dimensioned die plate (the main job's second scene, saved
// as a fixture) plotted as a user would: every ordinate dimension's value
// is text of the PDF page, and its line is inked on the PNG page.
class DiePlatePlotTest : public PlotCmdTest {
 protected:
  void SetUp() override {
    PlotCmdTest::SetUp();
    // If the base SetUp failed, the fixture stops here instead of reading the fixture file into an
    // unbound document.
    if (HasFatalFailure()) return;
    std::ifstream in(fs::path(DORVANE_SOURCE_DIR) / "platform/editor/tests/data/dieplate-dims.dxf", std::ios::binary);
    ASSERT_TRUE(in.good());
    ASSERT_NO_FATAL_FAILURE(readDrawing(std::string((std::istreambuf_iterator<char>(in)), {})));
    // The new path renames the output to plate-Model.pdf or plate-Model.png.
    dv::setDocumentPath(acDocManager->curDocument(), dv::fromUtf8((folder / "plate.dxf").string()));
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : ms->entityIds())
      if (id.objectClass() == AcDbOrdinateDimension::desc()) dims.push_back(id);
    ms->close();
    // More than ten ordinate dimensions are required, so the checks cover many values and lines.
    ASSERT_GT(dims.size(), 10u);
  }
  // The Model layout on A3 turned, the window (-40, -40) to (240, 160) at
  // 1 mm per unit, its corner at (10, 20) mm on the page.
  void plateSetup(const wchar_t* device) {
    // The rotated A3 page is 420 mm wide and 297 mm high. The 280 × 200 unit window at 1 mm per
    // unit fits on it from (10, 20) mm. Centring is turned off so that origin is used.
    AcDbLayout* layout = dvtest::openModelLayout(db.get());
    ASSERT_NE(layout, nullptr);
    AcDbPlotSettingsValidator* v = acdbPlotSettingsValidator();
    EXPECT_EQ(v->setPlotCfgName(layout, device, L"ISO_A3_(297.00_x_420.00_MM)"), Acad::eOk);
    EXPECT_EQ(v->setPlotRotation(layout, AcDbPlotSettings::k90degrees), Acad::eOk);
    EXPECT_EQ(v->setPlotWindowArea(layout, -40, -40, 240, 160), Acad::eOk);
    EXPECT_EQ(v->setPlotType(layout, AcDbPlotSettings::kWindow), Acad::eOk);
    EXPECT_EQ(v->setCustomPrintScale(layout, 1, 1), Acad::eOk);
    EXPECT_EQ(v->setPlotCentered(layout, false), Acad::eOk);
    EXPECT_EQ(v->setPlotOrigin(layout, 10, 20), Acad::eOk);
    layout->close();
  }
  std::vector<AcDbObjectId> dims;
};

TEST_F(DiePlatePlotTest, ThePdfPageCarriesEveryDimensionValueAsText) {
  plateSetup(L"Adobe PDF");
  ASSERT_EQ(plot(), RTNORM) << dv::toUtf8(dv::transcript());
  const fs::path pdf = folder / "plate-Model.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  // The page's words as a PDF reader extracts them (poppler's pdftotext).
  std::string text;
  // "-raw" keeps the content-stream order, and "-" sends the text to the pipe. stderr is merged
  // into it so a failure's message shows in the assertion.
  FILE* pipe = ::popen(("pdftotext -raw '" + pdf.string() + "' - 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  ASSERT_EQ(::pclose(pipe), 0) << "pdftotext (poppler-utils, scripts/setup.sh) failed: " << text;
  std::vector<std::string> words;
  // The text is split on spaces, newlines, form feeds and tabs, and empty runs between separators
  // are skipped.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find_first_of(" \n\f\t", at);
    if (end == std::string::npos) end = text.size();
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  for (const AcDbObjectId& id : dims) {
    AcDbOrdinateDimension* dim = nullptr;
    ASSERT_EQ(acdbOpenObject(dim, id, AcDb::kForRead), Acad::eOk);
    const std::string value = dv::toUtf8(dim->formattedText());
    dim->close();
    // Each formatted value must match one whole word exactly, not just appear inside a longer one.
    EXPECT_NE(std::find(words.begin(), words.end(), value), words.end()) << value << " in:\n" << text;
  }
}

TEST_F(DiePlatePlotTest, ThePngPageInksTheDimensionLines) {
  plateSetup(L"PublishToWeb PNG.pc3");
  ASSERT_EQ(plot(), RTNORM) << dv::toUtf8(dv::transcript());
  cairo_surface_t* s = cairo_image_surface_create_from_png((folder / "plate-Model.png").c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  // 420 / 25.4 × 200 = 3307.09, which rounds to 3307 dots.
  EXPECT_EQ(cairo_image_surface_get_width(s), static_cast<int>(std::lround(420 / 25.4 * 200)));  // A3 turned
  cairo_surface_flush(s);
  // The middle of each dimension's first line, on the landscape page.
  const double unit = 200.0 / 25.4;
  int inked = 0;
  for (const AcDbObjectId& id : dims) {
    AcDbOrdinateDimension* dim = nullptr;
    ASSERT_EQ(acdbOpenObject(dim, id, AcDb::kForRead), Acad::eOk);
    AcDbVoidPtrArray pieces;
    dim->explode(pieces);
    dim->close();
    ASSERT_FALSE(pieces.isEmpty());
    const auto* line = AcDbLine::cast(static_cast<AcDbEntity*>(pieces[0]));
    ASSERT_NE(line, nullptr);
    const AcGePoint3d mid = line->startPoint() + (line->endPoint() - line->startPoint()) / 2;
    // The exploded pieces belong to the caller and are all deleted once the midpoint is taken.
    for (void* p : pieces) delete static_cast<AcDbEntity*>(p);
    // The +40 moves from the window's corner at (−40, −40) to the page origin. Example: mid (100,
    // 50) gives px = 150 × 7.874 = 1181 and py = (297 − 110) × 7.874 = 1472.
    const int px = static_cast<int>((10 + mid.x + 40) * unit), py = static_cast<int>((297 - (20 + mid.y + 40)) * unit);
    const unsigned char* row = cairo_image_surface_get_data(s) + py * cairo_image_surface_get_stride(s);
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[px];
    // This uses the same below-600 test as Png::ink.
    inked += ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 600 ? 1 : 0;
  }
  cairo_surface_destroy(s);
  EXPECT_EQ(inked, static_cast<int>(dims.size()));
}

}  // namespace
