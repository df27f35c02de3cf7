// qev_fixdim through the host: existing ordinate dimensions, real or turned
// into plain leaders and texts, laid out again on their levels; the saved
// drawing read back by an independent DXF reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "autordhost.h"
#include "db/tests/dxfcheck.h"
#include "explodedim.h"
#include "mfc/afxmsgbox.h"

namespace {

class FixDimTest : public adtest::AutordHostTest {
 protected:
  void beforeModuleLoads() override { addLayer(L"DIM"); }

  // An ordinate dimension on layer DIM with its origin, DIMDEC and DIMLFAC.
  static AcDbObjectId ordinate(bool x, AcGePoint3d def, AcGePoint3d end, AcGePoint3d origin = {}, int dec = 2,
                               double lfac = 1.0) {
    auto* dim = new AcDbOrdinateDimension(x, def, end);
    dim->setOrigin(origin);
    dim->setDimdec(dec);
    dim->setDimlfac(lfac);
    dim->setDimtxt(2.5);
    dim->setDimgap(1.0);
    dim->setDimexo(1.0);
    dim->setLayer(L"DIM");
    return append(dim);
  }
  // A selection set named ss holding the ids in this order.
  static void selection(const std::vector<AcDbObjectId>& ids) {
    eval(L"(setq ss (ssadd))");
    for (const AcDbObjectId& id : ids) {
      bind(L"e", id);
      eval(L"(ssadd e ss)");
    }
  }
  static double maxY(const std::vector<AcDbObjectId>& ids, bool y = true) {
    AcDbExtents all;
    for (const AcDbObjectId& id : ids) {
      AcDbEntity* ent = nullptr;
      EXPECT_EQ(acdbOpenObject(ent, id, AcDb::kForRead), Acad::eOk);
      AcDbExtents e;
      ent->getGeomExtents(e);
      all.addExt(e);
      ent->close();
    }
    return y ? all.maxPoint().y : all.maxPoint().x;
  }

  // What the saved drawing holds as the independent reader sees it, one
  // sorted line an entity: dimensions (axis, origin, defining point, leader
  // end, layer, text, DIMDEC, DIMLFAC), polylines and lines (vertices),
  // texts (string, alignment point, justification, TEXT0 value).
  std::vector<std::string> saved() {
    const dvtest::CommandResult r = readSaved("fix.dxf", "import ezdxf,sys\n"
                             "d=ezdxf.readfile(sys.argv[1])\n"
                             "f=lambda p:'(%g %g)'%(round(p[0],4)+0,round(p[1],4)+0)\n"
                             "for e in d.modelspace():\n"
                             "  t=e.dxftype()\n"
                             "  if t=='DIMENSION':\n"
                             "    o=e.override()\n"
                             "    print('DIM','X' if e.dxf.dimtype&64 else 'Y',f(e.dxf.defpoint),f(e.dxf.defpoint2),"
                             "f(e.dxf.defpoint3),e.dxf.layer,repr(e.dxf.text),'dec=%d'%o.get('dimdec',-1),"
                             "'lfac=%g'%o.get('dimlfac',-1))\n"
                             "  elif t=='LWPOLYLINE':\n"
                             "    print('PL',e.dxf.layer,' '.join(f(p) for p in e.get_points('xy')))\n"
                             "  elif t=='LINE':\n"
                             "    print('LINE',e.dxf.layer,f(e.dxf.start),f(e.dxf.end))\n"
                             "  elif t=='TEXT':\n"
                             "    x=e.get_xdata('TEXT0') if e.has_xdata('TEXT0') else []\n"
                             "    v=[v for c,v in x if c==1040]\n"
                             "    print('TEXT',repr(e.dxf.text),f(e.dxf.align_point),'h=%d v=%d'%(e.dxf.halign,e.dxf.valign),"
                             "'t0=%g'%v[0] if v else 't0=-')\n"
                             "  else:\n"
                             "    print(t)\n");
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<std::string> lines;
    std::string line;
    for (char c : r.output) {
      if (c != '\n') {
        line += c;
        continue;
      }
      lines.push_back(line);
      line.clear();
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  using Lines = std::vector<std::string>;
  static Lines sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  // The entities of model space that are not erased, in drawing order.
  static std::vector<AcDbObjectId> liveEntities() {
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    std::vector<AcDbObjectId> ids = ms->entityIds();
    ms->close();
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](const AcDbObjectId& id) { return id.isErased(); }), ids.end());
    return ids;
  }
  // Erases every entity of model space.
  static void eraseAll() {
    for (const AcDbObjectId& id : liveEntities()) {
      AcDbEntity* ent = nullptr;
      if (acdbOpenObject(ent, id, AcDb::kForWrite) != Acad::eOk) continue;
      ent->erase();
      ent->close();
    }
  }
};

// The new dimensions keep the first dimension's origin and DIMLFAC, each
// keeps its own DIMDEC, and the row lies on the file's level with the
// texts pushed apart by a row spacing (2.5 + 1).
TEST_F(FixDimTest, RealDimensionsKeepOriginPrecisionAndScaleOnTheFilesLevel) {
  writeDazCfg("ADIM_STYLE 1\nVDIMLEVEL 80\nDIMPREC 5\nDRAWSCALE 3\nTEXTHEIGHT 2.5\nTEXTGAP 1\nDIMLAYER dim\n");
  const AcDbObjectId a = ordinate(true, {10, 5, 0}, {10, 40, 0}, {2, 3, 0}, 3, 0.5);
  const AcDbObjectId b = ordinate(true, {12, 0, 0}, {12, 30, 0}, {0, 0, 0}, 1, 1.0);
  const AcDbObjectId c = ordinate(true, {30, 20, 0}, {35, 40, 0}, {0, 0, 0}, 4, 2.0);
  selection({a, b, c});
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(qev_fixdim ss)"), L"nil");
  EXPECT_EQ(transcript(), L"");
  EXPECT_EQ(eval(L"(sslength ss)"), L"3");  // the set LISP handed in is still there
  EXPECT_TRUE(a.isErased() && b.isErased() && c.isErased());
  // Records at 10, 12, 30 (middle 22.5): 30 is the start, 12 stays (30 -
  // 3.5 - 12 leaves room), 10 goes to 12 - 3.5 = 8.5.
  EXPECT_EQ(saved(), (Lines{"DIM X (2 3) (10 5) (8.5 80) DIM '<>' dec=3 lfac=0.5",
                            "DIM X (2 3) (12 0) (12 80) DIM '<>' dec=1 lfac=0.5",
                            "DIM X (2 3) (30 20) (30 80) DIM '<>' dec=4 lfac=0.5"}));
}

// Without VDIMLEVEL the row lies 10 above the selected dimensions; a first
// entity that is no dimension gives origin (0, 0, 0), DIMPREC 0 (the sign
// follows the coordinate rounded to no decimals) and DIMLFAC 1.
TEST_F(FixDimTest, AFirstLineGivesTheDefaultOriginAndTheLevelLiesAboveTheDimensions) {
  writeDazCfg("ADIM_STYLE 2\nADIM_PLUS 1\nDIMLAYER DIM\n");
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(-50, 0, 0), AcGePoint3d(-50, 10, 0)));
  const AcDbObjectId a = ordinate(true, {-0.4, 5, 0}, {-0.4, 40, 0}, {7, 7, 0}, 3, 0.5);
  const AcDbObjectId b = ordinate(true, {-20, 0, 0}, {-20, 30, 0}, {7, 7, 0}, 3, 0.5);
  const double level = maxY({a, b}) + 10;
  selection({line, a, b});
  eval(L"(qev_fixdim ss)");
  char end1[64], end2[64];
  std::snprintf(end1, sizeof end1, "(-0.4 %g)", level);
  std::snprintf(end2, sizeof end2, "(-20 %g)", level);
  EXPECT_EQ(saved(), (Lines{std::string("DIM X (0 0) (-0.4 5) ") + end1 + " DIM '<>' dec=3 lfac=1",
                            std::string("DIM X (0 0) (-20 0) ") + end2 + " DIM '-<>' dec=3 lfac=1",
                            "LINE 0 (-50 0) (-50 10)"}));
}

// Dimensions of both axes: each axis is laid out on its own, on its own
// level, and stays an axis of its own kind.
TEST_F(FixDimTest, AMixedSelectionLaysOutEachAxisOnItsOwn) {
  writeDazCfg("VDIMLEVEL 80\nHDIMLEVEL 90\nDIMLAYER DIM\n");
  const std::vector<AcDbObjectId> ids{
      ordinate(false, {40, 10, 0}, {60, 10, 0}), ordinate(true, {10, 5, 0}, {10, 40, 0}),
      ordinate(false, {20, 30, 0}, {60, 30, 0}), ordinate(true, {30, 20, 0}, {30, 40, 0})};
  selection(ids);
  eval(L"(qev_fixdim ss)");
  for (const AcDbObjectId& id : ids) EXPECT_TRUE(id.isErased());
  EXPECT_EQ(saved(), (Lines{"DIM X (0 0) (10 5) (10 80) DIM '<>' dec=2 lfac=1",
                            "DIM X (0 0) (30 20) (30 80) DIM '<>' dec=2 lfac=1",
                            "DIM Y (0 0) (20 30) (90 30) DIM '<>' dec=2 lfac=1",
                            "DIM Y (0 0) (40 10) (90 10) DIM '<>' dec=2 lfac=1"}));
}

// Plain input: every text keeps its value and TEXT0 and moves to the end of
// its new leader, each old leader is replaced, and a leader without a text
// of its own is left alone.
TEST_F(FixDimTest, PlainDimensionsGetNewLeadersAndKeepTheirTexts) {
  for (const AcDbObjectId& id : {ordinate(true, {10, 5, 0}, {10, 40, 0}), ordinate(true, {30, 20, 0}, {32, 40, 0}),
                                 ordinate(false, {40, 10, 0}, {60, 10, 0})})
    ASSERT_TRUE(ExplodeOrdinateDim(id));
  auto* lone = new AcDbLine(AcGePoint3d(70, -5, 0), AcGePoint3d(70, 25, 0));
  lone->setLayer(L"DIM");
  append(lone);
  writeDazCfg("ADIM_STYLE 0\nVDIMLEVEL 70\nHDIMLEVEL 90\n");
  eval(L"(setq ss (ssget \"X\"))");
  eval(L"(qev_fixdim ss)");
  // The leaders start DIMEXO (1) off their points; the texts stand DIMGAP
  // (1) beyond the new leader ends.
  EXPECT_EQ(saved(), sorted({"LINE DIM (70 -5) (70 25)",
                            "PL DIM (10 7) (10 70)",
                            "PL DIM (30 22) (30 70)",
                            "PL DIM (42 10) (90 10)",
                            "TEXT '10.00' (10 71) h=0 v=2 t0=10",
                            "TEXT '30.00' (30 71) h=0 v=2 t0=30",
                            "TEXT '10.00' (91 10) h=0 v=2 t0=10"}));
}

// A vertical leader at x = 61 is level with its own text and with the text
// of a dimension of y that comes first in the drawing: each leader takes
// the text at its own end, and no text is taken twice.
TEST_F(FixDimTest, EachLeaderTakesTheTextAtItsOwnEnd) {
  const auto leader = [](AcGePoint2d a, AcGePoint2d b) {
    auto* pl = new AcDbPolyline();
    pl->addVertexAt(0, a);
    pl->addVertexAt(1, b);
    pl->setLayer(L"DIM");
    append(pl);
  };
  const auto text = [](const wchar_t* s, AcGePoint3d at, double rotation) {
    auto* t = new AcDbText(at, s, AcDbObjectId::kNull, 2.5, rotation);
    t->setHorizontalMode(AcDb::kTextLeft);
    t->setVerticalMode(AcDb::kTextVertMid);
    t->setAlignmentPoint(at);
    t->setLayer(L"DIM");
    append(t);
  };
  leader({61, 21}, {61, 40});
  text(L"10", {61, 10, 0}, 0.0);
  text(L"61", {61, 41, 0}, kGePi / 2);
  leader({41, 10}, {60, 10});
  writeDazCfg("ADIM_STYLE 0\nVDIMLEVEL 70\nHDIMLEVEL 90\n");
  eval(L"(setq ss (ssget \"X\"))");
  eval(L"(qev_fixdim ss)");
  EXPECT_EQ(saved(), sorted({"PL DIM (42 10) (90 10)", "PL DIM (61 22) (61 70)", "TEXT '10' (91 10) h=0 v=2 t0=-",
                             "TEXT '61' (61 71) h=0 v=2 t0=-"}));
}

// With model space refusing new entities no replacement can be made: every
// old dimension, and every plain leader and text, stays as it was.
TEST_F(FixDimTest, NothingIsErasedWithoutItsReplacement) {
  for (const char* style : {"1", "0"}) {
    SCOPED_TRACE(style);
    eraseAll();
    const AcDbObjectId dim = ordinate(true, {10, 5, 0}, {10, 40, 0});
    if (std::string(style) == "0") {
      ASSERT_TRUE(ExplodeOrdinateDim(dim));
    }
    writeDazCfg(std::string("ADIM_STYLE ") + style + "\nVDIMLEVEL 70\n");
    eval(L"(setq ss (ssget \"X\"))");
    const std::wstring before = drawingText();
    const int count = modelSpaceCount();
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    eval(L"(qev_fixdim ss)");
    ms->close();
    EXPECT_EQ(modelSpaceCount(), count);
    EXPECT_EQ(drawingText(), before);
  }
}

TEST_F(FixDimTest, AnEntityNameReLaysThatDimensionAlone) {
  writeDazCfg("VDIMLEVEL 70\n");
  const AcDbObjectId kept = ordinate(true, {10, 5, 0}, {10, 40, 0});
  const AcDbObjectId named = ordinate(true, {30, 5, 0}, {30, 40, 0});
  bind(L"d", named);
  EXPECT_EQ(eval(L"(qev_fixdim d)"), L"nil");
  EXPECT_FALSE(kept.isErased());
  EXPECT_TRUE(named.isErased());
  EXPECT_EQ(modelSpaceCount(), 2);
}

TEST_F(FixDimTest, BadArgumentsAndAMissingInstallFolderChangeNothing) {
  writeDazCfg("VDIMLEVEL 70\n");
  const AcDbObjectId dim = ordinate(true, {10, 5, 0}, {10, 40, 0});
  bind(L"d", dim);
  const std::wstring before = drawingText();
  for (const wchar_t* call : {L"(qev_fixdim)", L"(qev_fixdim 5)", L"(qev_fixdim \"a\")", L"(qev_fixdim '(1 2))"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(transcript(), L"\nParam(ads_name) error!") << dv::toUtf8(call);
  }
  SetEnvironmentVariableW(L"DORVANE", L"");
  dv::clearMessageBoxes();
  eval(L"(qev_fixdim d)");
  EXPECT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
