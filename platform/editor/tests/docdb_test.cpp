// The editor over a drawing: the drawing's system variables, the document's
// transaction manager, and the ERASE and LINE commands.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ads/rbutil.h"
#include "ads/selset.h"
#include "db/dbheadervars.h"
#include "db/tests/dxfcheck.h"
#include "db/tests/dxftest.h"
#include "editor_fixture.h"

namespace {

class DocDbTest : public dvtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    bindDocument();
    dv::bindDrawingSysVars();
  }
  void TearDown() override {
    dv::unbindDrawingSysVars();
    DrawingTest::TearDown();
  }

  static int setString(const wchar_t* name, const wchar_t* value) {
    dv::RbPtr rb(dv::rbNewString(RTSTR, value));
    return acedSetVar(name, rb.get());
  }
  static int setReal(const wchar_t* name, double value) {
    dv::RbPtr rb(dv::rbNewReal(RTREAL, value));
    return acedSetVar(name, rb.get());
  }
  std::vector<AcDbObjectId> liveEntities() const {
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : ms->entityIds())
      if (!id.isErased()) ids.push_back(id);
    ms->close();
    return ids;
  }
  static void name(const AcDbObjectId& id, ads_name out) { ASSERT_TRUE(dv::idToAdsName(id, out)); }
};

TEST_F(DocDbTest, TheCurrentLayerIsTheDrawingsAndOnlyALiveThawedLayerIsTaken) {
  const AcDbObjectId cut = addLayer(L"Cut");
  const AcDbObjectId frozen = addLayer(L"Frozen");
  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, frozen, AcDb::kForWrite), Acad::eOk);
  rec->setIsFrozen(true);
  rec->close();

  EXPECT_EQ(dv::sysVarString(L"CLAYER"), L"0");
  EXPECT_EQ(setString(L"CLAYER", L"cut"), RTNORM);
  EXPECT_EQ(db->clayer(), cut);
  EXPECT_EQ(dv::sysVarString(L"CLAYER"), L"Cut");
  for (const wchar_t* refused : {L"Missing", L"Frozen", L""}) {
    EXPECT_EQ(setString(L"CLAYER", refused), RTERROR) << dv::toUtf8(refused);
    EXPECT_EQ(db->clayer(), cut);
  }
  // A layer open for write elsewhere still reads.
  ASSERT_EQ(acdbOpenObject(rec, cut, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(dv::sysVarString(L"CLAYER"), L"Cut");
  rec->close();
}

TEST_F(DocDbTest, DimensionVariablesLiveInTheDrawing) {
  EXPECT_EQ(setReal(L"DIMSCALE", 2.5), RTNORM);
  EXPECT_DOUBLE_EQ(db->dimscale(), 2.5);
  EXPECT_DOUBLE_EQ(dv::sysVarReal(L"dimscale"), 2.5);
  EXPECT_EQ(setReal(L"DIMSCALE", -1.0), RTERROR);  // the editor's range still holds
  EXPECT_DOUBLE_EQ(db->dimscale(), 2.5);

  dv::RbPtr move(dv::rbNewShort(RTSHORT, 2));
  EXPECT_EQ(acedSetVar(L"DIMTMOVE", move.get()), RTNORM);
  EXPECT_EQ(db->headerVars().dim.integer(L"DIMATMOVE"), 2);  // group 279

  EXPECT_EQ(dv::sysVarString(L"DIMSTYLE"), L"Standard");
  EXPECT_EQ(setString(L"DIMSTYLE", L"NoSuchStyle"), RTERROR);

  dv::RbPtr units(dv::rbNewShort(RTSHORT, 3));
  EXPECT_EQ(acedSetVar(L"LUNITS", units.get()), RTNORM);
  EXPECT_EQ(db->headerVars().lunits, 3);
}

// A value of the variable other than its default, in its range: the top
// of a bounded range (LUNITS 6, the form a drawing may carry that setvar
// once refused), else the bottom, else the default moved by 1.5.
dv::DxfItem sampleOf(const dv::HeaderVarDef& def) {
  using dv::HeaderKind;
  const dv::DxfItem initial = dv::headerDefault(def);
  if (def.kind == HeaderKind::kPoint || def.kind == HeaderKind::kFlatPoint) {
    dv::DxfItem p = dv::DxfItem::ofPoint(def.code, AcGePoint3d(1.5, -2.25, def.kind == HeaderKind::kPoint ? 3.0 : 0.0));
    p.flat = def.kind == HeaderKind::kFlatPoint;
    return p;
  }
  if (def.kind == HeaderKind::kCodePage) return dv::DxfItem::ofString(def.code, L"ANSI_1250");
  if (def.kind == HeaderKind::kRecord)
    return dv::DxfItem::ofString(def.code, def.table == AcDb::kLayerTable      ? L"Cut"
                                           : def.table == AcDb::kLinetypeTable ? L"Dashed"
                                                                               : L"Mono");
  if (initial.kind == dv::RbKind::kString) return dv::DxfItem::ofString(def.code, L"<> mm");
  double v = 0.0;
  initial.getReal(v);
  const dv::VarRange& r = def.range;
  const bool whole = initial.kind != dv::RbKind::kReal;
  double pick = v + 1.5;
  if (std::isfinite(r.high) && r.high != v) pick = r.high;
  else if (std::isfinite(r.low) && r.low != v && r.holds(r.low)) pick = r.low;
  else if (whole) pick = v + 1;
  return whole ? dv::DxfItem::ofInt(def.code, static_cast<std::int64_t>(pick)) : dv::DxfItem::ofReal(def.code, pick);
}

// A number just outside the variable's range, or NaN when it has no bound.
double outsideOf(const dv::VarRange& r) {
  if (r.form == dv::VarRange::kLineweight) return 7;
  if (r.form == dv::VarRange::kPositive) return r.low;
  if (std::isfinite(r.high)) return r.high + 1;
  if (std::isfinite(r.low)) return r.low - 1;
  return std::nan("");
}

// A value as a text ezdxf's reading prints it alike ("%.17g" numbers,
// coordinates apart).
std::string printed(const dv::DxfItem& it) {
  std::ostringstream s;
  s.precision(17);
  if (it.kind == dv::RbKind::kString) s << dv::toUtf8(it.text);
  else if (it.kind == dv::RbKind::kPoint && it.flat) s << it.point.x << ' ' << it.point.y;
  else if (it.kind == dv::RbKind::kPoint) s << it.point.x << ' ' << it.point.y << ' ' << it.point.z;
  else if (it.kind == dv::RbKind::kReal) s << it.real;
  else s << it.integer;
  return s.str();
}

// Every header variable of the table goes into a drawing (through setvar
// when it is a system variable), out to a file and back; ezdxf reads the
// value from the file; the drawing read answers it through getvar, and
// setvar takes back what getvar answered. A value outside the range is
// refused by the database and by setvar alike.
TEST_F(DocDbTest, EveryHeaderVariableGoesThroughAFileGetvarAndSetvar) {
  addLayer(L"Cut");
  auto* dashed = new AcDbLinetypeTableRecord();
  dashed->setName(L"Dashed");
  dvtest::addRecord(db.get(), AcDb::kLinetypeTable, dashed);
  auto* mono = new AcDbTextStyleTableRecord();
  mono->setName(L"Mono");
  dvtest::addRecord(db.get(), AcDb::kTextStyleTable, mono);
  auto* monoDims = new AcDbDimStyleTableRecord();
  monoDims->setName(L"Mono");
  dvtest::addRecord(db.get(), AcDb::kDimStyleTable, monoDims);

  std::vector<std::pair<const dv::HeaderVarDef*, dv::DxfItem>> samples;
  for (const dv::HeaderVarDef& def : dv::headerVarDefs()) {
    SCOPED_TRACE(dv::toUtf8(def.name));
    if (def.kind == dv::HeaderKind::kFile || def.kind == dv::HeaderKind::kHandseed) continue;
    const dv::DxfItem sample = sampleOf(def);
    if (def.sysvar) {
      dv::RbPtr rb(sample.toResbuf());
      rb->restype = static_cast<short>(dv::findSysVar(def.name)->type);
      ASSERT_EQ(acedSetVar(def.name, rb.get()), RTNORM);
    } else if (def.kind == dv::HeaderKind::kRecord) {
      ASSERT_EQ(db->setHeaderRecord(def, dv::findSymbol(db.get(), def.table, sample.text)), Acad::eOk);
    } else {
      ASSERT_EQ(db->setHeaderValue(def, sample), Acad::eOk);
    }
    const double outside = outsideOf(def.range);
    if (sample.kind != dv::RbKind::kString && sample.kind != dv::RbKind::kPoint && !std::isnan(outside)) {
      const bool whole = sample.kind != dv::RbKind::kReal;
      const dv::DxfItem bad = whole ? dv::wholeItem(std::int64_t(outside)) : dv::DxfItem::ofReal(def.code, outside);
      EXPECT_EQ(db->setHeaderValue(def, bad), Acad::eInvalidInput) << outside;
      if (def.sysvar) {
        dv::RbPtr rb(whole ? acutBuildList(RTLONG, static_cast<int>(outside), 0) : acutBuildList(RTREAL, outside, 0));
        EXPECT_EQ(acedSetVar(def.name, rb.get()), RTERROR) << outside;
      }
    }
    samples.emplace_back(&def, sample);
  }

  const auto file = dvtest::dxfOutputDir("headervars") / "vars.dxf";
  ASSERT_EQ(dv::writeDxfFile(db.get(), file), Acad::eOk);
  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxfFile(file, back), Acad::eOk);
  EXPECT_EQ(back->handseed(), db->handseed());

  std::string names;
  for (const auto& [def, sample] : samples) names += " '$" + dv::toUtf8(def->name) + "'";
  const dvtest::CommandResult ez = dvtest::commandOutput(
      "/usr/bin/python3 -c \"import ezdxf, sys\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "for name in sys.argv[2:]:\n"
      "    v = doc.header[name]\n"
      "    print(v if isinstance(v, str) else '%.17g' % v if isinstance(v, (int, float))"
      " else ' '.join('%.17g' % c for c in v))\n\" '" +
      file.string() + "'" + names + " 2>&1");
  ASSERT_EQ(ez.status, 0) << ez.output;
  std::istringstream ezLines(ez.output);

  dv::setDocumentDatabase(acDocManager->curDocument(), back.get());
  for (const auto& [def, sample] : samples) {
    SCOPED_TRACE(dv::toUtf8(def->name));
    std::string line;
    std::getline(ezLines, line);
    EXPECT_EQ(line, printed(sample)) << "as ezdxf reads it";
    if (def->kind == dv::HeaderKind::kRecord)
      EXPECT_EQ(dv::symbolName(dv::headerRecord(back->headerVars(), *def)), sample.text);
    else
      EXPECT_EQ(dv::headerValue(back->headerVars(), *def), sample);
    if (!def->sysvar) continue;
    dv::RbPtr got(acutNewRb(RTNONE));
    ASSERT_EQ(acedGetVar(def->name, got.get()), RTNORM);
    if (got->restype == RTSTR) EXPECT_EQ(std::wstring(got->resval.rstring), sample.text) << "getvar";
    else if (got->restype == RTREAL) EXPECT_EQ(got->resval.rreal, sample.real) << "getvar";
    else EXPECT_EQ(got->resval.rint, sample.integer) << "getvar";
    EXPECT_EQ(acedSetVar(def->name, got.get()), RTNORM) << "setvar of what getvar answered";
  }
  dv::setDocumentDatabase(acDocManager->curDocument(), db.get());
  EXPECT_EQ(dvtest::checkDxf(file.string()), "");
}

TEST_F(DocDbTest, WithoutADrawingTheVariablesReadTheirDefaultsAndRefuseChanges) {
  dv::setDocumentDatabase(acDocManager->curDocument(), nullptr);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(dv::sysVarString(L"CLAYER"), L"0");
  EXPECT_DOUBLE_EQ(dv::sysVarReal(L"DIMSCALE"), 1.0);
  EXPECT_EQ(setReal(L"DIMSCALE", 3.0), RTERROR);
  acdbHostApplicationServices()->setWorkingDatabase(db.get());

  dv::unbindDrawingSysVars();
  EXPECT_EQ(setReal(L"DIMSCALE", 3.0), RTNORM);  // the editor's own again
  EXPECT_DOUBLE_EQ(db->dimscale(), 1.0);
}

TEST_F(DocDbTest, TheDocumentsTransactionsAreTheDatabases) {
  AcTransactionManager tm(db.get());
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  tm.startTransaction();
  EXPECT_EQ(db->transactionManager()->numActiveTransactions(), 1);
  AcDbObject* obj = nullptr;
  ASSERT_EQ(tm.getObject(obj, line, AcDb::kForWrite), Acad::eOk);
  obj->erase();
  EXPECT_EQ(tm.abortTransaction(), Acad::eOk);
  EXPECT_FALSE(line.isErased());
  const int before = db->transactionManager()->graphicsFlushCount();
  tm.flushGraphics();
  EXPECT_EQ(tm.graphicsFlushCount(), 1);
  EXPECT_EQ(db->transactionManager()->graphicsFlushCount(), before + 1);

  AcTransactionManager none(nullptr);
  EXPECT_EQ(none.startTransaction(), nullptr);
  EXPECT_EQ(none.endTransaction(), Acad::eNoDatabase);
}

TEST_F(DocDbTest, LineDrawsASegmentBetweenEachTwoPoints) {
  ASSERT_EQ(acedCommand(RTSTR, L"_.LINE", RTSTR, L"0,0", RTSTR, L"10,0", RTSTR, L"10,5", RTSTR, L"", RTNONE), RTNORM);
  const std::vector<AcDbObjectId> ids = liveEntities();
  ASSERT_EQ(ids.size(), 2u);
  AcDbLine* l = nullptr;
  ASSERT_EQ(acdbOpenObject(l, ids[1], AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(l->startPoint().isEqualTo(AcGePoint3d(10, 0, 0)));
  EXPECT_TRUE(l->endPoint().isEqualTo(AcGePoint3d(10, 5, 0)));
  l->close();

  EXPECT_EQ(acedCommand(RTSTR, L"LINE", RTSTR, L"5,5", RTSTR, L"", RTNONE), RTNORM);  // one point: nothing
  EXPECT_EQ(acedCommand(RTSTR, L"LINE", RTSTR, L"5,5", RTREAL, 2.0, RTNONE), RTERROR);
  EXPECT_EQ(liveEntities().size(), 2u);
}

TEST_F(DocDbTest, EraseTakesNamesAndLastAndRefusesAStaleNameWhole) {
  const AcDbObjectId a = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  const AcDbObjectId b = append(new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0)));
  const AcDbObjectId c = append(new AcDbLine(AcGePoint3d(0, 2, 0), AcGePoint3d(1, 2, 0)));
  ads_name na, nc, stale = {db->serialNumber(), 0x7FFF};
  name(a, na);
  name(c, nc);

  EXPECT_EQ(acedCommand(RTSTR, L"ERASE", RTENAME, na, RTENAME, stale, RTSTR, L"", RTNONE), RTERROR);
  EXPECT_FALSE(a.isErased());
  EXPECT_EQ(acedCommand(RTSTR, L"ERASE", RTENAME, na, RTENAME, na, RTSTR, L"", RTNONE), RTNORM);
  EXPECT_TRUE(a.isErased());
  EXPECT_EQ(acedCommand(RTSTR, L"ERASE", RTSTR, L"L", RTSTR, L"", RTNONE), RTNORM);
  EXPECT_TRUE(c.isErased());
  EXPECT_FALSE(b.isErased());
  // An erased entity is no longer a name ERASE takes.
  EXPECT_EQ(acedCommand(RTSTR, L"ERASE", RTENAME, nc, RTSTR, L"", RTNONE), RTERROR);
}

TEST_F(DocDbTest, EraseTakesTheMembersOfASetAndRefusesAFreedSet) {
  const AcDbObjectId a = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  const AcDbObjectId b = append(new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0)));
  ads_name set, freed;
  dv::newSelectionSet({a, b}, set);
  dv::newSelectionSet({b}, freed);
  acedSSFree(freed);
  EXPECT_EQ(acedCommand(RTSTR, L"ERASE", RTPICKS, freed, RTSTR, L"", RTNONE), RTERROR);
  EXPECT_FALSE(a.isErased());
  EXPECT_EQ(acedCommand(RTSTR, L"ERASE", RTPICKS, set, RTSTR, L"", RTNONE), RTNORM);
  EXPECT_TRUE(a.isErased());
  EXPECT_TRUE(b.isErased());
  acedSSFree(set);
}

TEST_F(DocDbTest, EraseLeavesEntitiesOnLockedLayersAndSaysHowMany) {
  const AcDbObjectId locked = addLayer(L"Locked");
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  line->setLayer(locked);
  const AcDbObjectId id = append(line);
  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, locked, AcDb::kForWrite), Acad::eOk);
  rec->setIsLocked(true);
  rec->close();
  ads_name n;
  name(id, n);
  EXPECT_EQ(acedCommand(RTSTR, L"ERASE", RTENAME, n, RTSTR, L"", RTNONE), RTNORM);
  EXPECT_FALSE(id.isErased());
  EXPECT_NE(dv::transcript().find(L"\n1 was on a locked layer."), std::wstring::npos);
}

}  // namespace
