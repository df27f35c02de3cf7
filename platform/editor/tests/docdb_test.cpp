// The editor over a drawing: the drawing's system variables, the document's
// transaction manager, and the ERASE and LINE commands.

#include <gtest/gtest.h>

#include "ads/rbutil.h"
#include "ads/selset.h"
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
