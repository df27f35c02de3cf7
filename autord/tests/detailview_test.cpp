// qev_mxyadim through the host: the dimensions of an enlarged detail view,
// read back from the saved drawing by an independent DXF reader; and the
// text search of one record of the view, met directly.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include "autordhost.h"
#include "db/tests/dbtest.h"
#include "db/tests/dxfcheck.h"
#include "detailview.h"
#include "editor/display.h"
#include "freeplace.h"
#include "mfc/afxmsgbox.h"
#include "ordinatedim.h"

namespace {

class DetailViewTest : public adtest::AutordHostTest {
 protected:
  // The view: a hole of radius 5 at (600, 50) and, off to the right, an
  // ordinate dimension already there (its defining point at (700, 80)
  // would be a point of its own if it were taken).
  void drawView() {
    append(new AcDbCircle(AcGePoint3d(600, 50, 0), AcGeVector3d::kZAxis, 5));
    eval(L"(qev_nndim '(700 80) '(700 120))");
    eval(L"(setq ss (ssget \"X\"))");
  }
  // The saved drawing's ordinate dimensions as the independent reader sees
  // them, one line each: axis, origin, defining point, leader end, DIMLFAC
  // and the value its block shows.
  std::string savedDimensions() {
    return readSaved("view.dxf", "import ezdxf,sys\n"
                             "d=ezdxf.readfile(sys.argv[1])\n"
                             "f=lambda p:'(%g %g)'%(p[0],p[1])\n"
                             "for e in d.modelspace().query('DIMENSION'):\n"
                             "  b=d.blocks.get(e.dxf.geometry)\n"
                             "  t=','.join(m.text for m in b.query('MTEXT'))\n"
                             "  lf=e.override().dimstyle_attribs.get('dimlfac',1)\n"
                             "  print('X' if e.dxf.dimtype&64 else 'Y',f(e.dxf.defpoint),f(e.dxf.defpoint2),"
                             "f(e.dxf.defpoint3),'%g'%lf,t)\n")
        .output;
  }
};

TEST_F(DetailViewTest, TheDatumIsMappedIntoTheViewAndTheDimensionsShowTrueSizes) {
  // Rows on levels for both axes ("XXY" loses its first letter);
  // VDIMLEVEL and HDIMLEVEL of the file are overridden by the view's.
  writeDazCfg(
      "ORI_PT 0 0\nEN_PT 500 0\nEN_SCALE 5\nDATUM_PT 10 10\nDIMTYPE XXY\nDIMPREC 1\nDIM0_ERASE 1\n"
      "VDIMLEVEL 300\nHDIMLEVEL 300\nDIMLAYER 0\n");
  drawView();
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(qev_mxyadim ss)"), L"nil");
  EXPECT_EQ(transcript(), L"");
  EXPECT_EQ(eval(L"(sslength ss)"), L"2");  // the set LISP handed in is still there
  // The dimension of x reads 10 = (600 - 550) / 5; its leader ends 10 above
  // the hole; the one of y reads 0 and ends 10 right of it.
  EXPECT_EQ(savedDimensions(),
            "X (10 10) (700 80) (700 120) 1 690\n"
            "X (550 50) (600 50) (600 65) 0.2 10\n"
            "Y (550 50) (600 50) (615 50) 0.2 0\n");
  const dv::ProgressMeterRecord& meter = dv::progressMeters().back();
  EXPECT_EQ(meter.label, L"Waiting...");
  EXPECT_EQ(meter.positions.front(), 0);
  EXPECT_EQ(meter.positions.back(), 100);
  EXPECT_TRUE(meter.restored);
}

// DIMTYPE loses its first letter: "XA" lays the view out freely (OABS177
// 0), "A" leaves nothing, which makes no dimension.
TEST_F(DetailViewTest, DimtypeLosesItsFirstLetter) {
  struct Case {
    const char* dimtype;
    const char* saved;
  } cases[] = {
      // Free placement: the hole's centre is no edge point, so each leader
      // ends DIMEXL beyond the centre on the low side, where the text is free.
      {"XA", "X (550 50) (600 50) (600 40) 0.2 10\nY (550 50) (600 50) (590 50) 0.2 0\n"},
      {"A", ""},
  };
  for (const Case& c : cases) {
    writeDazCfg(std::string("ORI_PT 0 0\nEN_PT 500 0\nEN_SCALE 5\nDATUM_PT 10 10\nOABS177 0\nDIMEXL 10\nDIM0_ERASE 1\n"
                            "DIMTYPE ") +
                c.dimtype + "\n");
    append(new AcDbCircle(AcGePoint3d(600, 50, 0), AcGeVector3d::kZAxis, 5));
    eval(L"(qev_mxyadim (entlast))");
    EXPECT_EQ(savedDimensions(), c.saved) << c.dimtype;
    doc = host->newDrawing();
  }
}

// A crowded view laid out freely: every coordinate gets its dimension and
// no two texts cover each other (their boxes as the platform computes them).
TEST_F(DetailViewTest, AFreeLayoutOfACrowdedViewLeavesNoTextOverAnother) {
  writeDazCfg("EN_PT 0 0\nEN_SCALE 2\nOABS177 0\nDIMTYPE XA\nDIMEXL 8\nTEXTHEIGHT 2.5\nTEXTGAP 1\nDIMPREC 1\n");
  append(dvtest::newPolyline({{0, 0}, {120, 0}, {120, 70}, {0, 70}}, true));
  const double holes[][2] = {{10, 10}, {14, 12}, {30, 30}, {33, 34}, {60, 35}, {62, 50}, {90, 20}, {104, 58}};
  for (const auto& h : holes) append(new AcDbCircle(AcGePoint3d(h[0], h[1], 0), AcGeVector3d::kZAxis, 1.5));
  eval(L"(qev_mxyadim (ssget \"X\"))");
  std::vector<AcDbExtents> texts;
  std::set<long> xs, ys;
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  const std::vector<AcDbObjectId> ids = ms->entityIds();
  ms->close();
  for (const AcDbObjectId& id : ids) {
    if (id.isErased() || id.objectClass() != AcDbOrdinateDimension::desc()) continue;
    AcDbOrdinateDimension* dim = nullptr;
    ASSERT_EQ(acdbOpenObject(dim, id, AcDb::kForRead), Acad::eOk);
    const AcGePoint3d def = dim->definingPoint();
    (dim->isUsingXAxis() ? xs : ys).insert(std::lround(dim->isUsingXAxis() ? def.x : def.y));
    dim->close();
    texts.emplace_back();
    ASSERT_TRUE(GetDimTextExtents(id, texts.back()));
  }
  EXPECT_EQ(xs, (std::set<long>{0, 10, 14, 30, 33, 60, 62, 90, 104, 120}));
  EXPECT_EQ(ys, (std::set<long>{0, 10, 12, 20, 30, 34, 35, 50, 58, 70}));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const AcDbExtents &a = texts[i], &b = texts[j];
      const bool apart = a.maxPoint().x <= b.minPoint().x || b.maxPoint().x <= a.minPoint().x ||
                         a.maxPoint().y <= b.minPoint().y || b.maxPoint().y <= a.minPoint().y;
      EXPECT_TRUE(apart) << "texts " << i << " and " << j;
    }
  }
}

// The view's scale divides the sizes: a scale not above 0 is refused with
// the box before anything changes; the set LISP handed in stays.
TEST_F(DetailViewTest, AScaleNotAboveZeroIsRefusedBeforeAnythingChanges) {
  drawView();
  const std::wstring before = drawingText();
  for (const char* scale : {"0", "-2", "x"}) {
    writeDazCfg(std::string("EN_SCALE ") + scale + "\nDIMTYPE XXY\n");
    dv::clearMessageBoxes();
    eval(L"(qev_mxyadim ss)");
    EXPECT_EQ(dv::messageBoxes().size(), 1u) << scale;
    EXPECT_EQ(drawingText(), before) << scale;
    EXPECT_EQ(eval(L"(sslength ss)"), L"2");
  }
}

TEST_F(DetailViewTest, ABadArgumentOrNoInstallFolderChangesNothing) {
  writeDazCfg("DIMTYPE XXY\n");
  drawView();
  const std::wstring before = drawingText();
  for (const wchar_t* call : {L"(qev_mxyadim)", L"(qev_mxyadim 5)", L"(qev_mxyadim '(1 2))"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(transcript(), L"\nParam(ads_name) error!") << dv::toUtf8(call);
  }
  SetEnvironmentVariableW(L"DORVANE", L"");
  dv::clearMessageBoxes();
  eval(L"(qev_mxyadim ss)");
  EXPECT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_EQ(eval(L"(sslength ss)"), L"2");
  EXPECT_EQ(drawingText(), before);
}

// One freely placed record of x whose text covers a line of the view: the
// text steps along the leader (on the low side toward the defining point)
// until it is free; a record placed beyond
// the extents is left where it is.
TEST_F(DetailViewTest, ABlockedTextOfTheViewMovesAlongItsLeader) {
  CAutoDimConfig cfg;
  cfg.m_text.m_dTextHeight = 3.0;
  cfg.m_text.m_dTextGap = 2.0;
  cfg.m_layout.m_strDimType = L"A";
  CAutoDimEngine engine(std::vector<AcDbObjectId>{}, cfg, false);
  AcDbExtents ext(AcGePoint3d(0, 0, 0), AcGePoint3d(100, 80, 0));
  std::vector<CDimPointRecord> records(2);
  for (CDimPointRecord& rec : records) rec.m_points.resize(1);
  AcDbOrdinateDimension* d = nullptr;
  CreateOrdinateDim(&d, cfg.m_text, true, false, AcGePoint3d(30, 50, 0), AcGePoint3d(30, 40, 0));
  records[0].m_idDim = AppendOrdinateDim(d);
  records[0].m_bLowSide = 1;
  CreateOrdinateDim(&d, cfg.m_text, true, false, AcGePoint3d(70, 50, 0), AcGePoint3d(70, 40, 0));
  records[1].m_idDim = AppendOrdinateDim(d);
  records[1].m_bPlaced = 1;
  append(new AcDbLine(AcGePoint3d(20, 35, 0), AcGePoint3d(80, 35, 0)));
  ASSERT_TRUE(IsDimTextBlocked(records[0].m_idDim, false));

  EXPECT_EQ(ArrangeEnlargedViewDims(engine, records, 0, ext), records[0].m_idDim);
  EXPECT_FALSE(IsDimTextBlocked(records[0].m_idDim, false));
  AcDbOrdinateDimension* dim = nullptr;
  ASSERT_EQ(acdbOpenObject(dim, records[0].m_idDim, AcDb::kForRead), Acad::eOk);
  EXPECT_DOUBLE_EQ(dim->leaderEndPoint().x, 30.0);  // no shift across was needed
  EXPECT_GT(dim->leaderEndPoint().y, 40.0);         // stepped toward the defining point
  dim->close();

  EXPECT_EQ(ArrangeEnlargedViewDims(engine, records, 1, ext), records[1].m_idDim);
  ASSERT_EQ(acdbOpenObject(dim, records[1].m_idDim, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(dim->leaderEndPoint(), AcGePoint3d(70, 40, 0));
  dim->close();
}

// As a user runs it: the dorvane program with daz.cfg in its install
// folder, a script that draws a view and dimensions it through a set that
// it uses again afterwards, and the saved drawing read back.
TEST(DetailViewRun, TheDorvaneProgramDimensionsAViewInTrueSizes) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("autord_view_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "install");
  std::ofstream(dir / "install" / "daz.cfg") << "ORI_PT 100 100\nEN_PT 300 100\nEN_SCALE 4\nDATUM_PT 90 95\n"
                                                "DIMTYPE XXY\nDIMPREC 2\nDIM0_ERASE 1\n";
  std::ofstream(dir / "job.lsp") << R"(
(entmake '((0 . "CIRCLE") (10 340.0 120.0 0.0) (40 . 4.0)))
(entmake '((0 . "CIRCLE") (10 310.0 148.0 0.0) (40 . 2.0)))
(setq ss (ssget "X"))
(qev_mxyadim ss)
(princ (strcat "\nstill " (itoa (sslength ss))))
)";
  const std::string run = dvtest::runDorvane(dir.string(), "--dorvane install -f job.lsp -o out.dxf").output;
  EXPECT_NE(run.find("still 2"), std::string::npos) << run;
  dvtest::checkDxf((dir / "out.dxf").string());
  std::ofstream(dir / "read.py") << "import sys, ezdxf\n"
                                    "d = ezdxf.readfile(sys.argv[1])\n"
                                    "for e in d.modelspace().query('DIMENSION'):\n"
                                    "    t = [m.text for m in d.blocks.get(e.dxf.geometry).query('MTEXT')]\n"
                                    "    print('X' if e.dxf.dimtype & 64 else 'Y', e.dxf.defpoint, t)\n";
  const std::string report =
      dvtest::commandOutput("/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + (dir / "out.dxf").string() +
                            "' 2>&1")
          .output;
  // The datum (90, 95) shows at (260, 80) in the view; the holes lie at
  // true (120, 105) and (112.5, 112). Each row is made from its record at
  // the middle of the view outward.
  EXPECT_EQ(report,
            "X (260.0, 80.0, 0.0) ['20']\n"
            "X (260.0, 80.0, 0.0) ['12.5']\n"
            "Y (260.0, 80.0, 0.0) ['17']\n"
            "Y (260.0, 80.0, 0.0) ['10']\n");
  fs::remove_all(dir);
}

}  // namespace
