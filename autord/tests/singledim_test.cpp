// Single ordinate dimensions and new origins through the host, read back
// from the saved drawing by an independent DXF reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "autordhost.h"
#include "db/tests/dxfcheck.h"
#include "mfc/afxmsgbox.h"

namespace {

// Fixture for qev_nndim, qev_mnndim and qev_dimbaspoint: each test writes its settings with
// writeDazCfg, calls the LISP functions through eval, and reads the result back from the database
// (dimensions, state) or from the saved file (savedDimensions).
class SingleDimTest : public adtest::AutordHostTest {
 protected:
  // The DIM layer is in the drawing before the module loads, so DIMLAYER names a layer that
  // already exists; the saved dimensions report it as DIM although the config writes dim.
  void beforeModuleLoads() override { addLayer(L"DIM"); }

  // The ordinate dimensions of the saved drawing as the independent reader
  // sees them, one line each: x-axis flag, origin, defining point, leader
  // end, layer, colour, text, overrides (name=value, sorted), the value
  // its block shows.
  std::string savedDimensions() {
    // In the script, dimtype & 7 is the DXF dimension kind (6 for ordinate) and bit 64 marks an
    // ordinate of x; overrides with string values are left out, and the shown value is every MTEXT
    // of the dimension's block joined by commas.
    return readSaved("dims.dxf", "import ezdxf,sys\n"
                             "d=ezdxf.readfile(sys.argv[1])\n"
                             "f=lambda p:'(%g %g)'%(p[0],p[1])\n"
                             "for e in d.modelspace().query('DIMENSION'):\n"
                             "  x=e.dxf.dimtype&64\n"
                             "  o=e.override().dimstyle_attribs\n"
                             "  b=d.blocks.get(e.dxf.geometry)\n"
                             "  t=','.join(m.text for m in b.query('MTEXT'))\n"
                             "  ov=' '.join('%s=%g'%(k,v) for k,v in sorted(o.items()) if not isinstance(v,str))\n"
                             "  print(e.dxf.dimtype&7,'X' if x else 'Y',f(e.dxf.defpoint),f(e.dxf.defpoint2),"
                             "f(e.dxf.defpoint3),e.dxf.layer,e.dxf.color,repr(e.dxf.text),ov,t)\n")
        .output;
  }

  // The ordinate dimensions of the drawing, newest last.
  static std::vector<AcDbObjectId> dimensions() {
    std::vector<AcDbObjectId> out;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : ms->entityIds()) {
      // objectClass() is compared for equality, so only entities of exactly AcDbOrdinateDimension
      // are kept, not those of classes derived from it.
      if (!id.isErased() && id.objectClass() == AcDbOrdinateDimension::desc()) out.push_back(id);
    }
    ms->close();
    return out;
  }
  // These defaults stand when the dimension cannot be opened; dec starts at -1 so an unread DIMDEC
  // differs from a precision of 0.
  struct DimState {
    bool x = false;
    AcGePoint3d origin, def, leader;
    std::wstring text, shown;
    double asz = 0, lfac = 0;
    int dec = -1;
  };
  // Reads every field in one open for read; a failed open is reported through EXPECT_EQ and the
  // defaults come back without the null pointer being touched.
  static DimState state(AcDbObjectId id) {
    DimState s;
    AcDbOrdinateDimension* dim = nullptr;
    EXPECT_EQ(acdbOpenObject(dim, id, AcDb::kForRead), Acad::eOk);
    if (!dim) return s;
    s.x = dim->isUsingXAxis();
    s.origin = dim->origin();
    s.def = dim->definingPoint();
    s.leader = dim->leaderEndPoint();
    s.text = dim->dimensionText();
    s.shown = dim->formattedText();
    s.asz = dim->dimReal(L"DIMASZ");
    s.lfac = dim->dimReal(L"DIMLFAC");
    s.dec = dim->dimInt(L"DIMDEC");
    dim->close();
    return s;
  }
};

TEST_F(SingleDimTest, NndimCarriesTheSettingsAsOverridesInTheSavedDrawing) {
  writeDazCfg(
      "DIMLAYER dim\nDIM_LINECOLOR 3\nDIM_TEXTCOLOR 2\nTEXTHEIGHT 3.5\nDIMPREC 2\nDIM0_ERASE 1\nDIMEXO1 1.5\n"
      "DIMEXO2 0.8\nDATUM_PT 0 0\nADIM_PLUS 1\n");
  eval(L"(qev_nndim '(-10.5 5) '(-10.5 40))");
  eval(L"(qev_nndim '(10 5) '(30 5))");
  // The leader end differs from the defining point by 0.00009 in x and 35 in y, so the dimension
  // still measures x; %g prints its leader end as 10.0001 and DIMPREC 2 shows 10.
  eval(L"(qev_nndim '(10 5 0) '(10.00009 40))");
  const std::string read = savedDimensions();
  // The overrides trace the settings: DIM_LINECOLOR 3 gives dimclrd and dimclre 3, DIM_TEXTCOLOR 2
  // gives dimclrt 2, TEXTHEIGHT 3.5 dimtxt, DIMPREC 2 dimdec, DIMEXO1 1.5 dimexo and DIMEXO2 0.8
  // dimgap.
  const std::string overrides = "dimclrd=3 dimclre=3 dimclrt=2 dimdec=2 dimexo=1.5 dimgap=0.8 dimjust=0 dimlfac=1 "
                                "dimscale=1 dimtad=0 dimtih=0 dimtoh=0 dimtxt=3.5 dimzin=11";
  // With DATUM_PT 0 0 every origin is (0 0); the first point lies left of it, so its text is '-<>'
  // while its block shows -10.5, and the second measures y and shows 5.
  EXPECT_EQ(read, "6 X (0 0) (-10.5 5) (-10.5 40) DIM 3 '-<>' " + overrides + " -10.5\n" +
                      "6 Y (0 0) (10 5) (30 5) DIM 3 '<>' " + overrides + " 5\n" +
                      "6 X (0 0) (10 5) (10.0001 40) DIM 3 '<>' " + overrides + " 10\n");
  const std::vector<AcDbObjectId> dims = dimensions();
  ASSERT_EQ(dims.size(), 3u);
  EXPECT_EQ(state(dims[0]).shown, L"-10.5");  // trailing zero dropped (DIMZIN 11)
  EXPECT_EQ(state(dims[1]).shown, L"5");
}

TEST_F(SingleDimTest, TheMinusSignFollowsTheRoundedCoordinate) {
  writeDazCfg("DIMPREC 0\nADIM_PLUS 1\n");
  // With DIMPREC 0, -0.4 rounds to 0 and gets no minus, while -0.6 rounds to -1 and gets one.
  eval(L"(qev_nndim '(-0.4 5) '(-0.4 40))");
  eval(L"(qev_nndim '(-0.6 5) '(-0.6 40))");
  eval(L"(qev_nndim '(-12.5 5) '(-12.5 40))");
  const std::vector<AcDbObjectId> dims = dimensions();
  ASSERT_EQ(dims.size(), 3u);
  EXPECT_EQ(state(dims[0]).text, L"<>");
  EXPECT_EQ(state(dims[1]).text, L"-<>");
  EXPECT_EQ(state(dims[2]).text, L"-<>");
  EXPECT_EQ(state(dims[2]).shown, L"-13");  // halves away from zero
}

TEST_F(SingleDimTest, ThreePointsSetTheArrowSize) {
  writeDazCfg("DIMPREC 3\n");
  // The third point becomes the leader end; the two-point call after it shows that DIMASZ is
  // overridden only when three points are given.
  eval(L"(qev_nndim '(10 5) '(10 30) '(10 40))");
  eval(L"(qev_nndim '(10 5) '(10 40))");
  const std::vector<AcDbObjectId> dims = dimensions();
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_DOUBLE_EQ(state(dims[0]).asz, 5.0);
  EXPECT_EQ(state(dims[0]).leader, AcGePoint3d(10, 40, 0));
  EXPECT_EQ(state(dims[0]).shown, L"10.000");  // DIMZIN 3 keeps the zeros
  AcDbOrdinateDimension* dim = nullptr;
  ASSERT_EQ(acdbOpenObject(dim, dims[1], AcDb::kForRead), Acad::eOk);
  EXPECT_FALSE(dim->isDimVarOverridden(L"DIMASZ"));
  dim->close();
}

TEST_F(SingleDimTest, BadPointsPrintTheMessageAndMakeNothing) {
  writeDazCfg("DIMPREC 3\n");
  const std::wstring before = drawingText();
  // The calls give one point, no argument, a number where a point belongs, or a string; each
  // returns nil with the same message.
  for (const wchar_t* call : {L"(qev_nndim '(10 5))", L"(qev_nndim)", L"(qev_nndim '(1 2) 5)", L"(qev_mnndim \"a\" '(1 2))"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(transcript(), L"\nParam(point) error!") << dv::toUtf8(call);
  }
  EXPECT_EQ(drawingText(), before);
}

TEST_F(SingleDimTest, DetailViewMapsTheDatumAndShowsTrueSizes) {
  writeDazCfg("ORI_PT 100 100\nEN_PT 300 100\nEN_SCALE 2\nDATUM_PT 100 100\nDIMPREC 1\n");
  // ORI_PT 100 100 maps to EN_PT 300 100 at EN_SCALE 2, so the datum lands on (300 100); DIMLFAC
  // 1/2 = 0.5 turns the drawn 320 - 300 = 20 into 10.0 at DIMPREC 1.
  eval(L"(qev_mnndim '(320 130) '(320 200))");
  const std::vector<AcDbObjectId> dims = dimensions();
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(state(dims[0]).origin, AcGePoint3d(300, 100, 0));
  EXPECT_DOUBLE_EQ(state(dims[0]).lfac, 0.5);
  EXPECT_EQ(state(dims[0]).shown, L"10.0");
}

// The view's scale divides the sizes: a scale of 0 or below is refused
// before anything is made.
TEST_F(SingleDimTest, DetailViewRefusesAScaleThatIsNotAboveZero) {
  // A scale that is not a number is refused like 0 and -2: one message box per call and no
  // dimension.
  for (const char* scale : {"0", "-2", "x"}) {
    writeDazCfg(std::string("EN_SCALE ") + scale + "\n");
    dv::clearMessageBoxes();
    eval(L"(qev_mnndim '(320 130) '(320 200))");
    EXPECT_EQ(dv::messageBoxes().size(), 1u) << scale;
  }
  EXPECT_TRUE(dimensions().empty());
}

TEST_F(SingleDimTest, AnEmptyInstallFolderShowsABoxAndMakesNothing) {
  // With DORVANE empty each of the two workers shows one box, so two in all, and no dimension is
  // made.
  SetEnvironmentVariableW(L"DORVANE", L"");
  dv::clearMessageBoxes();
  eval(L"(qev_nndim '(10 5) '(10 40))");
  eval(L"(qev_dimbaspoint (ssadd) '(0 0) '(5 5))");
  EXPECT_EQ(dv::messageBoxes().size(), 2u);
  EXPECT_TRUE(dimensions().empty());
}

TEST_F(SingleDimTest, NewOriginThroughASetThatLispStillUsesAfterwards) {
  writeDazCfg("ADIM_PLUS 1\nDIMPREC 2\n");
  eval(L"(qev_nndim '(10 5) '(10 40))");
  eval(L"(qev_nndim '(20 5) '(40 5))");
  const std::vector<AcDbObjectId> dims = dimensions();
  ASSERT_EQ(dims.size(), 2u);
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
  const AcDbObjectId lineId = append(line);
  bind(L"d1", dims[0]);
  bind(L"d2", dims[1]);
  bind(L"ln", lineId);
  // The set holds both dimensions and a plain line; the empty transcript after the call shows the
  // line is passed over without a message.
  eval(L"(setq ss (ssadd d1 (ssadd d2 (ssadd ln))))");
  dv::transcriptClear();
  // The third argument becomes each selected dimension's origin, as the origin read back shows.
  eval(L"(qev_dimbaspoint ss '(0 0) '(10.002 6))");
  EXPECT_EQ(transcript(), L"");
  EXPECT_EQ(eval(L"(sslength ss)"), L"3");  // the set LISP handed in is still there
  EXPECT_EQ(state(dims[0]).origin, AcGePoint3d(10.002, 6, 0));
  EXPECT_EQ(state(dims[0]).text, L"-<>");  // 10 lies 0.002 left of the new origin
  EXPECT_EQ(state(dims[1]).text, L"-<>");  // 5 lies below 6
  // An entity name works in place of a set, and ss keeps its three members afterwards.
  eval(L"(qev_dimbaspoint d1 '(0 0) '(10.0005 0))");
  EXPECT_EQ(state(dims[0]).text, L"<>");  // within 0.001
  EXPECT_EQ(eval(L"(sslength ss)"), L"3");
}

TEST_F(SingleDimTest, DimbaspointArgumentMessages) {
  eval(L"(qev_nndim '(10 5) '(10 40))");
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    const wchar_t* message;
  } cases[] = {{L"(qev_dimbaspoint)", L"\nParameter(ads_name) error!"},
               {L"(qev_dimbaspoint 5 '(0 0) '(1 1))", L"\nParameter(ads_name) error!"},
               {L"(qev_dimbaspoint (entlast) '(0 0))", L"\nParameter error!"},
               {L"(qev_dimbaspoint (entlast) \"a\" '(1 1))", L"\nParameter error!"}};
  // A missing or non-set first argument prints the ads_name message, a missing or non-point point
  // the plain one; the drawing text compared afterwards shows nothing changed.
  for (const Case& c : cases) {
    dv::transcriptClear();
    EXPECT_EQ(eval(c.call), L"nil");
    EXPECT_EQ(transcript(), c.message) << dv::toUtf8(c.call);
  }
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
