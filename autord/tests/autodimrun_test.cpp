// qev_key_xyadim through the host with a daz.cfg in the install folder: the
// saved drawing read back by the independent reader (autord/tests/adimread.py)
// for rows on levels, two-sided rows, the datum rule, TEXT0, the plain form,
// chamfer callouts and the layers put back; the run's guards, its progress
// meter and its argument checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "autordhost.h"
#include "callouts.h"
#include "db/tests/dbtest.h"
#include "db/tests/dxfcheck.h"
#include "editor/display.h"
#include "freeplace.h"
#include "layerstates.h"
#include "mfc/afxmsgbox.h"

namespace {

using dvtest::V;
using AdimRow = std::vector<std::string>;

// The settings every run starts from: the kinds of entities dimensioned,
// and dimensions kept as dimensions (a later ADIM_STYLE line wins).
const std::string kAdimRunFlags =
    "LINE_AUTODIM 1\nBLOCK_AUTODIM 1\nCIRCLE_AUTODIM 1\nPLINE_AUTODIM 1\nPOINT_AUTODIM 1\nDIMEXO1 1.5\n"
    "ADIM_STYLE 1\n";

class AutoDimRunTest : public adtest::AutordHostTest {
 protected:
  void beforeModuleLoads() override { addLayer(L"DIM"); }

  static AcDbObjectId pline(const std::vector<V>& verts) { return append(dvtest::newPolyline(verts, true)); }
  static AcDbObjectId circle(double x, double y, double r) {
    return append(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r));
  }
  // A block reference of MARK at (x, y); with a code, DORVANEMARK marks it.
  static AcDbObjectId mark(double x, double y, const wchar_t* code) {
    if (dv::findSymbol(acdbCurDwg(), AcDb::kBlockTable, L"MARK").isNull()) {
      auto* block = new AcDbBlockTableRecord();
      block->setName(L"MARK");
      const AcDbObjectId blockId = dvtest::addRecord(acdbCurDwg(), AcDb::kBlockTable, block);
      dvtest::appendTo(blockId, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1));
    }
    auto* ref = new AcDbBlockReference(AcGePoint3d(x, y, 0), dv::findSymbol(acdbCurDwg(), AcDb::kBlockTable, L"MARK"));
    if (code) {
      acdbRegApp(L"DORVANEMARK");
      dv::RbPtr xdata(dv::dxfItemsToList({dv::DxfItem::ofString(1001, L"DORVANEMARK"), dv::DxfItem::ofString(1000, L"m"),
                                           dv::DxfItem::ofString(1000, code), dv::DxfItem::ofString(1000, L"s"),
                                           dv::DxfItem::ofReal(1040, 0.0)}));
      ref->setXData(xdata.get());
    }
    return append(ref);
  }
  // A 100 x 60 plate with holes at (48, 20) and (50, 40) and a mark block
  // at (80, 30): x records 0, 48, 50, 80, 100; y records 0, 20, 30, 40, 60.
  static void plate(const wchar_t* markCode = nullptr) {
    pline({{0, 0}, {100, 0}, {100, 60}, {0, 60}});
    circle(48, 20, 3);
    circle(50, 40, 3);
    mark(80, 30, markCode);
  }

  // The saved drawing as adimread.py lists it, one row of words a line.
  std::vector<AdimRow> saved() {
    const dvtest::CommandResult r = dvtest::commandOutput(
        "/usr/bin/python3 '" DORVANE_SOURCE_DIR "/autord/tests/adimread.py' '" + saveChecked("adim.dxf").string() + "' 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<AdimRow> rows;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      AdimRow row;
      for (std::string w; words >> w;) row.push_back(w);
      if (!row.empty()) rows.push_back(row);
    }
    return rows;
  }
  static std::vector<AdimRow> of(const std::vector<AdimRow>& rows, const std::string& kind) {
    std::vector<AdimRow> out;
    for (const AdimRow& r : rows)
      if (r[0] == kind) out.push_back(r);
    return out;
  }
  // Dimensions as "axis feature > leader end exo=DIMEXO", sorted.
  static std::vector<std::string> placed(const std::vector<AdimRow>& rows) {
    std::vector<std::string> out;
    for (const AdimRow& d : of(rows, "DIM"))
      out.push_back(d[1] + " " + d[4] + " " + d[5] + " > " + d[6] + " " + d[7] + " exo=" + d[8]);
    std::sort(out.begin(), out.end());
    return out;
  }
  // The live ordinate dimensions of the drawing.
  static std::vector<AcDbObjectId> dimensions() {
    std::vector<AcDbObjectId> out;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : ms->entityIds())
      if (!id.isErased() && id.objectClass() == AcDbOrdinateDimension::desc()) out.push_back(id);
    ms->close();
    return out;
  }
  static std::pair<int, int> axisCounts() {
    int x = 0, y = 0;
    for (const AcDbObjectId& id : dimensions()) {
      AcDbOrdinateDimension* dim = nullptr;
      EXPECT_EQ(acdbOpenObject(dim, id, AcDb::kForRead), Acad::eOk);
      (dim->isUsingXAxis() ? x : y) += 1;
      dim->close();
    }
    return {x, y};
  }
  static void eraseDimensions() {
    for (const AcDbObjectId& id : dimensions()) {
      AcDbEntity* e = nullptr;
      ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
      e->erase();
      e->close();
    }
  }
};

TEST_F(AutoDimRunTest, RowsOnLevelsGiveOneDimensionPerCoordinateStaggeredOnTheLevels) {
  plate();
  // A collinear vertex on the bottom edge: merged away before the points
  // are collected, so x = 70 gets no dimension.
  const AcDbObjectId split = pline({{70, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}});
  writeDazCfg(kAdimRunFlags + "DIMLAYER dim\nDIMTYPE XY\n");
  eval(L"(qev_key_xyadim (ssget \"X\"))");
  const std::vector<AdimRow> rows = saved();
  // VDIMLEVEL and HDIMLEVEL default to 10 beyond the extents; the record
  // at 48 stands a row spacing (2.5 + 1) left of the one at 50, where the
  // row starts; centres and block points have no extension-line offset; an
  // outline record is defined by its point nearer the level.
  EXPECT_EQ(placed(rows), (std::vector<std::string>{
                              "X 0 60 > 0 70 exo=1.5", "X 100 60 > 100 70 exo=1.5", "X 48 20 > 46.5 70 exo=0",
                              "X 50 40 > 50 70 exo=0", "X 80 30 > 80 70 exo=0", "Y 100 0 > 110 0 exo=1.5",
                              "Y 100 60 > 110 60 exo=1.5", "Y 48 20 > 110 20 exo=0", "Y 50 40 > 110 40 exo=0",
                              "Y 80 30 > 110 30 exo=0"}));
  for (const AdimRow& d : of(rows, "DIM")) {
    EXPECT_EQ(d[10], "DIM");
    EXPECT_EQ(d[2] + " " + d[3], "0 0");  // DATUM_PT
  }
  EXPECT_EQ(of(rows, "LWPOLYLINE").size(), 2u);  // the engine's work left nothing behind
  EXPECT_EQ(dvtest::verticesOf(split).size(), 4u);

  // With OABS177_IO 1 the row builders take the point farther from the
  // level, and it stays.
  eraseDimensions();
  writeDazCfg(kAdimRunFlags + "DIMTYPE X\nOABS177_IO 1\n");
  eval(L"(qev_key_xyadim (ssget \"X\"))");
  const std::vector<std::string> far = placed(saved());
  EXPECT_NE(std::find(far.begin(), far.end(), "X 0 0 > 0 70 exo=1.5"), far.end());
  EXPECT_NE(std::find(far.begin(), far.end(), "X 100 0 > 100 70 exo=1.5"), far.end());

  // Levels from the file, and the axes DIMTYPE names.
  struct Case {
    const char* type;
    int x, y;
  } cases[] = {{"X", 5, 0}, {"Y", 0, 5}, {"", 0, 0}, {"XY", 5, 5}};
  for (const Case& c : cases) {
    eraseDimensions();
    writeDazCfg(kAdimRunFlags + "VDIMLEVEL -25\nHDIMLEVEL -30\nDIMTYPE " + c.type + "\n");
    eval(L"(qev_key_xyadim (ssget \"X\"))");
    EXPECT_EQ(axisCounts(), std::make_pair(c.x, c.y)) << c.type;
  }
  for (const std::string& d : placed(saved())) {
    const bool x = d[0] == 'X';
    EXPECT_NE(d.find(x ? " -25 exo" : "> -30 "), std::string::npos) << d;
  }
}

TEST_F(AutoDimRunTest, TwoSidedRowsGoBeyondTheExtentsOnTheSideOfTheMiddleLines) {
  plate();
  writeDazCfg(kAdimRunFlags + "DIMTYPE A\nDIMLAYER dim\n");
  eval(L"(qev_key_xyadim (ssget \"X\"))");
  EXPECT_EQ(placed(saved()), (std::vector<std::string>{
                                 "X 0 60 > 0 70 exo=1.5", "X 100 60 > 100 70 exo=1.5", "X 48 20 > 48 -10 exo=0",
                                 "X 50 40 > 50 70 exo=0", "X 80 30 > 80 70 exo=0", "Y 100 0 > 110 0 exo=1.5",
                                 "Y 100 60 > 110 60 exo=1.5", "Y 48 20 > -10 20 exo=0", "Y 50 40 > 110 40 exo=0",
                                 "Y 80 30 > 110 30 exo=0"}));
}

// A datum inside the plate that is no feature point joins the records on
// its coordinates; where it would define a dimension, the record's next
// point defines it instead.
TEST_F(AutoDimRunTest, ADatumThatIsNoPointOfThePlateDefinesNoDimension) {
  plate();
  writeDazCfg(kAdimRunFlags + "DIMTYPE A\nDATUM_PT 0 30\nADIM_PLUS 1\n");
  eval(L"(qev_key_xyadim (ssget \"X\"))");
  const std::vector<AdimRow> rows = saved();
  const std::vector<std::string> dims = placed(rows);
  EXPECT_NE(std::find(dims.begin(), dims.end(), "Y 80 30 > -10 30 exo=0"), dims.end());
  EXPECT_NE(std::find(dims.begin(), dims.end(), "X 0 60 > 0 70 exo=1.5"), dims.end());
  EXPECT_EQ(dims.size(), 10u);
  for (const AdimRow& d : of(rows, "DIM")) {
    EXPECT_EQ(d[2] + " " + d[3], "0 30");
    EXPECT_EQ(d[12], d[1] == "Y" && std::stod(d[5]) < 30 ? "-<>" : "<>") << d[5];  // below the datum
  }
}

TEST_F(AutoDimRunTest, Text0CarriesEachDimensionsDecimalsAndThePlainFormKeepsEveryValue) {
  plate(L"10");  // a mark block: BLOCK_DEC
  writeDazCfg(kAdimRunFlags + "DIMTYPE XY\nADIM_STYLE 2\nDIMPREC 3\nBLOCK_DEC 1\n");
  eval(L"(qev_key_xyadim (ssget \"X\"))");
  std::vector<AdimRow> rows = saved();
  ASSERT_EQ(of(rows, "DIM").size(), 10u);
  for (const AdimRow& d : of(rows, "DIM")) {
    const bool markPoint = d[4] == "80" && d[5] == "30";
    EXPECT_EQ(d[9], markPoint ? "1" : "3");
    EXPECT_EQ(d[11], d[9]);  // TEXT0 holds DIMDEC
  }

  eraseDimensions();
  writeDazCfg(kAdimRunFlags + "DIMTYPE XY\nADIM_STYLE 0\nDIMPREC 2\n");
  eval(L"(qev_key_xyadim (ssget \"X\"))");
  rows = saved();
  EXPECT_TRUE(of(rows, "DIM").empty());
  EXPECT_EQ(of(rows, "LWPOLYLINE").size(), 11u);  // the plate and a leader for every dimension
  std::vector<std::string> values;
  for (const AdimRow& t : of(rows, "TEXT")) {
    EXPECT_DOUBLE_EQ(std::stod(t[4]), std::stod(t[5])) << t[5];  // TEXT0 is the value shown
    values.push_back(t[5]);
  }
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::string>{"0.00", "0.00", "100.00", "20.00", "30.00", "40.00", "48.00", "50.00",
                                              "60.00", "80.00"}));
}

class CalloutRunTest : public AutoDimRunTest {
 protected:
  // An L-shaped plate 100 x 60 whose convex corners have 45-degree
  // chamfers: four of 2 and one of 1.5 at (100, 40).
  static void chamferedPlate() {
    pline({{2, 0}, {98, 0}, {100, 2}, {100, 38.5}, {98.5, 40}, {60, 40}, {60, 58}, {58, 60}, {2, 60}, {0, 58},
           {0, 2}});
  }
  // Every callout leader runs diagonally out of its corner and its text
  // sits at the landing's end on the outer side.
  static void expectLeadersOutward(const std::vector<AdimRow>& rows, double dimexl, double gap, const AcGePoint3d& centre) {
    const double d = dimexl / std::sqrt(2.0) + 2.5;
    for (const AdimRow& l : of(rows, "LEADER")) {
      ASSERT_EQ(l[1], "3");
      const double mx = std::stod(l[2]), my = std::stod(l[3]);
      const bool right = mx > centre.x, top = my > centre.y;
      EXPECT_NEAR(std::stod(l[4]) - mx, right ? d : -d, 1e-4);
      EXPECT_NEAR(std::stod(l[5]) - my, top ? d : -d, 1e-4);
      EXPECT_NEAR(std::stod(l[6]) - std::stod(l[4]), right ? dimexl / 2 : -dimexl / 2, 1e-4);
      bool found = false;
      for (const AdimRow& m : of(rows, "MTEXT")) {
        if (std::fabs(std::stod(m[3]) - std::stod(l[7])) > 1e-4) continue;
        if (std::fabs(std::stod(m[2]) - (std::stod(l[6]) + (right ? gap : -gap))) > 1e-4) continue;
        found = true;
        EXPECT_EQ(m[1], right ? "4" : "6");  // middle left outward to the right
      }
      EXPECT_TRUE(found) << l[2] << " " << l[3];
    }
  }
};

TEST_F(CalloutRunTest, EqualChamfersShareOneCalloutWithItsCount) {
  struct Case {
    int erase;
    std::vector<std::string> texts;
  } cases[] = {{0, {"4-C2.0", "C1.5"}}, {1, {"4-C2", "C1.5"}}};
  for (const Case& c : cases) {
    writeDazCfg(kAdimRunFlags + "DIMTYPE XY\nDIMLAYER dim\nCHAMFER_DIST 3\nOUTCHAMFER_DIM 1\nDIMPREC 2\nADIM_STYLE 1\n"
                         "DIMEXO2 1\nDIM0_ERASE " +
                std::to_string(c.erase) + "\n");
    doc = host->newDrawing();
    addLayer(L"DIM");
    chamferedPlate();
    eval(L"(qev_key_xyadim (ssget \"X\"))");
    const std::vector<AdimRow> rows = saved();
    std::vector<std::string> texts;
    for (const AdimRow& m : of(rows, "MTEXT")) {
      texts.push_back(m[5]);
      EXPECT_EQ(m[4], "DIM");
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, c.texts);
    ASSERT_EQ(of(rows, "LEADER").size(), 2u);
    for (const AdimRow& l : of(rows, "LEADER")) EXPECT_EQ(l[8], "anno");
    // The 1.5 chamfer lies at the top right: up and to the right.
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        AdimRow{"LEADER", "3", "99.25", "39.25", "108.821068", "48.821068", "113.821068", "48.821068", "anno", "DIM"}),
              rows.end());
    expectLeadersOutward(rows, 10, 1, AcGePoint3d(50, 30, 0));
  }
}

TEST_F(CalloutRunTest, NoDecimalsLeaveTheSizeAsItIsAndThePlainFormKeepsTheTextApart) {
  pline({{0, 0}, {100, 0}, {100, 40}, {80, 60}, {0, 60}});
  writeDazCfg(kAdimRunFlags + "DIMTYPE XY\nCHAMFER_DIST 30\nOUTCHAMFER_DIM 1\nDIMPREC 0\nDIMEXL 20\nDIMEXO2 2\nADIM_STYLE 0\n");
  eval(L"(qev_key_xyadim (ssget \"X\"))");
  const std::vector<AdimRow> rows = saved();
  ASSERT_EQ(of(rows, "MTEXT").size(), 1u);
  EXPECT_EQ(of(rows, "MTEXT")[0][5], "C20");
  ASSERT_EQ(of(rows, "LEADER").size(), 1u);
  EXPECT_EQ(of(rows, "LEADER")[0][8], "free");  // ADIM_STYLE 0: not attached
  expectLeadersOutward(rows, 20, 2, AcGePoint3d(50, 30, 0));
}

TEST(ChamferCalloutText, CountPrefixDecimalsAndTrailingZeros) {
  struct Case {
    int count;
    double size;
    int decimals, erase;
    const wchar_t* text;
  } cases[] = {{4, 2.0, 2, 0, L"4-C2.0"}, {4, 2.0, 2, 1, L"4-C2"},    {1, 1.5, 2, 0, L"C1.5"},
               {1, 20.0, 0, 0, L"C20"},   {1, 20.0, 0, 1, L"C20"},    {2, 0.125, 8, 1, L"2-C0.125"},
               {1, 1e300, 8, 0, nullptr}};
  for (const Case& c : cases) {
    const CString text = ChamferCalloutText(c.count, c.size, c.decimals, c.erase);
    if (c.text) EXPECT_EQ(std::wstring(text.GetString()), c.text);
    else EXPECT_EQ(text.Left(2), L"C1");  // a huge size is written whole
  }
}

TEST_F(AutoDimRunTest, LayersAndHiddenEntitiesAreAsBeforeWhenTheRunEnds) {
  addLayer(L"WORK");
  addLayer(L"FRZ", false, true, true);
  addLayer(L"OFFL", true);
  addLayer(L"DIMF", false, true, false);
  acdbCurDwg()->setClayer(dv::findSymbol(acdbCurDwg(), AcDb::kLayerTable, L"WORK"));
  const AcDbObjectId outline = pline({{0, 0}, {100, 0}, {100, 60}, {0, 60}});
  const AcDbObjectId hole = circle(50, 30, 4);
  auto* over = new AcDbLine(AcGePoint3d(-5, 30, 0), AcGePoint3d(105, 30, 0));
  over->setLayer(L"FRZ");
  append(over);
  append(new AcDbLine(AcGePoint3d(10, 10, 0), AcGePoint3d(90, 50, 0)));  // not selected
  bind(L"pl", outline);
  bind(L"c", hole);
  {
    // DIMLAYER names a layer that is not there, then a frozen one.
    for (const char* layer : {"NEWDIM", "DIMF"}) {
      writeDazCfg(kAdimRunFlags + "DIMTYPE A\nDIMLAYER " + layer + "\n");
      eval(L"(qev_key_xyadim (ssadd pl (ssadd c)))");
      const std::vector<AdimRow> rows = saved();
      EXPECT_NE(std::find(rows.begin(), rows.end(), AdimRow{"CLAYER", "WORK"}), rows.end());
      for (const AdimRow& expected : std::vector<AdimRow>{{"LAYER", "FRZ", "0", "1", "1"},
                                                   {"LAYER", "OFFL", "1", "0", "0"},
                                                   {"LAYER", "NEWDIM", "0", "0", "0"},
                                                   {"LAYER", "DIMF", "0", "1", "0"}})
        EXPECT_NE(std::find(rows.begin(), rows.end(), expected), rows.end()) << layer << " " << expected[1];
      for (const AdimRow& l : of(rows, "LINE")) EXPECT_EQ(l[2], "0") << layer;  // visible again
      std::size_t onLayer = 0;
      for (const AdimRow& d : of(rows, "DIM")) onLayer += d[10] == layer ? 1 : 0;
      EXPECT_EQ(onLayer, 6u) << layer;
    }
  }
}

TEST_F(AutoDimRunTest, TheGuardsSwitchLayersAndHideForTheirLifetime) {
  addLayer(L"WORK");
  const AcDbObjectId frz = addLayer(L"FRZ", true, true, true);
  AcDbDatabase* db = acdbCurDwg();
  db->setClayer(dv::findSymbol(db, AcDb::kLayerTable, L"WORK"));
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
  line->setLayer(L"FRZ");
  const AcDbObjectId lineId = append(line);
  const auto state = [](AcDbObjectId id) {
    AcDbLayerTableRecord* l = nullptr;
    EXPECT_EQ(acdbOpenObject(l, id, AcDb::kForRead), Acad::eOk);
    const std::string s = std::to_string(l->isOff()) + std::to_string(l->isFrozen()) + std::to_string(l->isLocked());
    l->close();
    return s;
  };
  const auto visible = [](AcDbObjectId id) {
    AcDbEntity* e = nullptr;
    EXPECT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    const bool v = e->visibility() == AcDb::kVisible;
    e->close();
    return v;
  };
  {
    CMyLayerFuns layers;
    layers.SaveLayerStates();
    layers.SetAllLayerStates(false);
    EXPECT_EQ(state(frz), "000");
    EXPECT_FALSE(layers.RememberLayer(L"NEW").isNull());
    SetCurrentLayerByName(L"NEW");
    EXPECT_EQ(db->clayer(), dv::findSymbol(db, AcDb::kLayerTable, L"NEW"));
    SetCurrentLayerByName(L"NOSUCH");  // nothing changes
    EXPECT_EQ(db->clayer(), dv::findSymbol(db, AcDb::kLayerTable, L"NEW"));
    CEntityHider hider;
    EXPECT_TRUE(hider.Hide(lineId));
    EXPECT_FALSE(hider.Hide(AcDbObjectId::kNull));
    EXPECT_FALSE(visible(lineId));
  }
  EXPECT_TRUE(visible(lineId));
  EXPECT_EQ(state(frz), "111");
  EXPECT_EQ(db->clayer(), dv::findSymbol(db, AcDb::kLayerTable, L"WORK"));
  EXPECT_FALSE(dv::findSymbol(db, AcDb::kLayerTable, L"NEW").isNull());
}

TEST_F(AutoDimRunTest, TheMeterRunsFromStartToEndAndTheStatusBarComesBack) {
  plate();
  writeDazCfg(kAdimRunFlags + "DIMTYPE XY\nOUTCHAMFER_DIM 1\n");
  dv::resetDisplayRecords();
  eval(L"(qev_key_xyadim (ssget \"X\"))");
  ASSERT_EQ(dv::progressMeters().size(), 1u);
  const dv::ProgressMeterRecord& m = dv::progressMeters()[0];
  EXPECT_EQ(m.label, L"Waiting...");
  EXPECT_EQ(m.min, 0);
  EXPECT_EQ(m.max, 100);
  EXPECT_TRUE(m.restored);
  EXPECT_TRUE(std::is_sorted(m.positions.begin(), m.positions.end()));
  ASSERT_FALSE(m.positions.empty());
  EXPECT_EQ(m.positions.front(), 20);
  EXPECT_EQ(m.positions.back(), 100);
  for (int landmark : {40, 60, 85, 90, 92})
    EXPECT_NE(std::find(m.positions.begin(), m.positions.end(), landmark), m.positions.end()) << landmark;

  // An early end restores the status bar as well.
  eval(L"(qev_key_xyadim 5)");
  ASSERT_EQ(dv::progressMeters().size(), 2u);
  EXPECT_TRUE(dv::progressMeters()[1].positions.empty());
  EXPECT_TRUE(dv::progressMeters()[1].restored);
}

TEST_F(AutoDimRunTest, BadArgumentsChangeNothingAndASetFromLispIsLeftToLisp) {
  plate();
  writeDazCfg(kAdimRunFlags + "DIMTYPE XY\n");
  const std::wstring before = drawingText();
  for (const wchar_t* call : {L"(qev_key_xyadim)", L"(qev_key_xyadim 5)", L"(qev_key_xyadim \"a\")"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil");
    EXPECT_EQ(transcript(), L"\nParam(ads_name) error!") << dv::toUtf8(call);
  }
  EXPECT_EQ(drawingText(), before);

  eval(L"(setq ss (ssget \"X\"))");
  eval(L"(qev_key_xyadim ss)");
  EXPECT_EQ(eval(L"(sslength ss)"), L"4");  // LISP's set is still there
  EXPECT_EQ(axisCounts(), std::make_pair(5, 5));

  eraseDimensions();
  eval(L"(qev_key_xyadim (ssname ss 0))");  // the outline alone
  EXPECT_EQ(axisCounts(), std::make_pair(2, 2));

  eraseDimensions();
  SetEnvironmentVariableW(L"DORVANE", L"");
  dv::clearMessageBoxes();
  eval(L"(qev_key_xyadim ss)");
  EXPECT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_TRUE(dimensions().empty());
}

}  // namespace

namespace {

class FreePlacementRunTest : public AutoDimRunTest {
 protected:
  // The text boxes of the drawing's dimensions as the platform computes them.
  static std::vector<AcDbExtents> textBoxes() {
    std::vector<AcDbExtents> out;
    for (const AcDbObjectId& id : dimensions()) {
      AcDbExtents box;
      EXPECT_TRUE(GetDimTextExtents(id, box));
      out.push_back(box);
    }
    return out;
  }
  static int overlaps(const std::vector<AcDbExtents>& boxes) {
    int n = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const AcDbExtents &a = boxes[i], &b = boxes[j];
        n += a.minPoint().x < b.maxPoint().x && b.minPoint().x < a.maxPoint().x && a.minPoint().y < b.maxPoint().y &&
                     b.minPoint().y < a.maxPoint().y
                 ? 1
                 : 0;
      }
    return n;
  }
};

// A plate with holes of distinct and of shared coordinates, some close
// together: every x and y of a feature point gets one dimension defined on
// a feature point, and no two texts overlap.
TEST_F(FreePlacementRunTest, EveryCoordinateIsDimensionedOnAFeaturePointAndNoTextsOverlap) {
  pline({{0, 0}, {200, 0}, {200, 120}, {0, 120}});
  std::vector<AcGePoint3d> features{{0, 0, 0}, {200, 0, 0}, {200, 120, 0}, {0, 120, 0}};
  for (const AcGePoint3d& c : std::vector<AcGePoint3d>{{30, 30, 0},   {34, 90, 0},  {80, 60, 0},  {83, 25, 0},
                                                       {120, 95, 0},  {150, 30, 0}, {153, 62, 0}, {170, 100, 0},
                                                       {100, 10, 0},  {60, 110, 0}, {30, 60, 0},  {186, 60, 0}}) {
    circle(c.x, c.y, 3);
    features.push_back(c);
  }
  writeDazCfg(kAdimRunFlags + "DIMTYPE A\nOABS177 0\nOABS177_L 8\nTOWP 500\nDIMLAYER dim\nTEXTHEIGHT 3\nTEXTGAP 1\nDIMEXL 12\n");
  dv::resetDisplayRecords();
  eval(L"(qev_key_xyadim (ssget \"X\"))");
  const std::vector<AdimRow> rows = saved();
  std::vector<double> xs, ys;
  for (const AcGePoint3d& p : features) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  const auto distinct = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  };
  std::vector<double> dimX, dimY;
  int inside = 0;  // texts searched a free place inside the plate
  for (const AdimRow& d : of(rows, "DIM")) {
    const double lx = std::stod(d[6]), ly = std::stod(d[7]);
    inside += lx > 0 && lx < 200 && ly > 0 && ly < 120 ? 1 : 0;
    const AcGePoint3d def(std::stod(d[4]), std::stod(d[5]), 0);
    EXPECT_TRUE(std::any_of(features.begin(), features.end(), [&](const AcGePoint3d& f) { return f.isEqualTo(def); }))
        << d[4] << " " << d[5];
    (d[1] == "X" ? dimX : dimY).push_back(d[1] == "X" ? def.x : def.y);
  }
  std::sort(dimX.begin(), dimX.end());
  std::sort(dimY.begin(), dimY.end());
  EXPECT_EQ(dimX, distinct(xs));
  EXPECT_EQ(dimY, distinct(ys));
  EXPECT_EQ(overlaps(textBoxes()), 0);
  EXPECT_GT(inside, 3);
  const dv::ProgressMeterRecord& m = dv::progressMeters().back();
  EXPECT_EQ(m.positions.front(), 0);
  EXPECT_EQ(m.positions.back(), 100);
  EXPECT_TRUE(m.restored);
}

}  // namespace

namespace {

class HiddenDuringRunTest : public AutoDimRunTest {};

// A line drawn over the part but not selected is hidden while the texts
// are placed: the hole's text stays where it first stands, over the line,
// and the line is shown again afterwards.
TEST_F(HiddenDuringRunTest, AnUnselectedLineDoesNotPushTextsAndIsShownAgain) {
  const AcDbObjectId outline = pline({{0, 0}, {100, 0}, {100, 60}, {0, 60}});
  const AcDbObjectId hole = circle(50, 30, 3);
  append(new AcDbLine(AcGePoint3d(40, 17.5, 0), AcGePoint3d(60, 17.5, 0)));
  bind(L"pl", outline);
  bind(L"c", hole);
  writeDazCfg(kAdimRunFlags + "DIMTYPE A\nOABS177 0\nOABS177_L 5\nTOWP 500\nDIMLAYER dim\n");
  eval(L"(qev_key_xyadim (ssadd pl (ssadd c)))");
  const std::vector<AdimRow> rows = saved();
  const std::vector<std::string> dims = placed(rows);
  EXPECT_NE(std::find(dims.begin(), dims.end(), "X 50 30 > 50 20 exo=0"), dims.end());
  for (const AdimRow& l : of(rows, "LINE")) EXPECT_EQ(l[2], "0");
  AcDbExtents box;
  for (const AcDbObjectId& id : dimensions()) {
    AcDbOrdinateDimension* dim = nullptr;
    ASSERT_EQ(acdbOpenObject(dim, id, AcDb::kForRead), Acad::eOk);
    const bool hers = dim->isUsingXAxis() && dim->definingPoint().isEqualTo(AcGePoint3d(50, 30, 0));
    dim->close();
    if (hers) {
      ASSERT_TRUE(GetDimTextExtents(id, box));
    }
  }
  EXPECT_LT(box.minPoint().y, 17.5);  // the text lies over the line
  EXPECT_GT(box.maxPoint().y, 17.5);
}

}  // namespace

namespace {

class NearestPointRunTest : public AutoDimRunTest {};

// Free placement: the record at x = 20 is first defined by its point at the
// top, its leader running down toward the other point (OABS177MIDY puts
// every point on the low side). The point nearest the leader end lies
// above it, on the wrong side: the record is placed again from that point.
TEST_F(NearestPointRunTest, APointOnTheWrongSideOfItsLeaderIsPlacedAgain) {
  pline({{0, 0}, {100, 0}, {100, 60}, {0, 60}});
  append(new AcDbPoint(AcGePoint3d(20, 30, 0)));
  append(new AcDbPoint(AcGePoint3d(20, 55, 0)));
  const std::string cfg = kAdimRunFlags + "DIMTYPE A\nOABS177 0\nOABS177_L 0\nOABS177MIDY 100\nDIMEXL 14\nTOWP 500\n";
  // With OABS177_IO 1 the record's side is inverted instead, and the
  // defining point stays.
  writeDazCfg(cfg + "OABS177_IO 1\n");
  eval(L"(qev_key_xyadim (ssget \"X\"))");
  std::vector<std::string> dims = placed(saved());
  EXPECT_NE(std::find(dims.begin(), dims.end(), "X 20 55 > 20 69 exo=1.5"), dims.end());

  eraseDimensions();
  writeDazCfg(cfg);
  eval(L"(qev_key_xyadim (ssget \"X\"))");
  dims = placed(saved());
  EXPECT_NE(std::find(dims.begin(), dims.end(), "X 20 30 > 20 16 exo=1.5"), dims.end());
  EXPECT_EQ(axisCounts().first, 3);  // 0, 20 and 100
}

}  // namespace
