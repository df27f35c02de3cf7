// The document lock and the two model-space redraws of the utility library.

#include <gtest/gtest.h>

#include "commontest.h"
#include "dbservices.h"
#include "redrawall.h"

namespace {

class DbServicesTest : public ctest::CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    doc = bindDocument();
    transactions = std::make_unique<AcTransactionManager>(db.get());
    dv::setDocumentTransactionManager(doc, transactions.get());
    dv::clearLockLog();
    dv::resetDisplayRecords();
  }
  // Lock and unlock calls in order ("L" and "U"), each answering eOk.
  static std::wstring locks() {
    std::wstring s;
    for (const dv::LockRecord& r : dv::lockLog()) s += r.status == Acad::eOk ? (r.lock ? L"L" : L"U") : L"!";
    return s;
  }

  // Model space: an erased line, a line on a locked layer (neither opens for
  // write), then two circles; answers the first circle.
  AcDbObjectId buildRedrawDrawing() {
    const AcDbObjectId locked = addLayer(L"Locked");
    const AcDbObjectId erased = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    auto* onLocked = new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0));
    onLocked->setLayer(locked);
    append(onLocked);
    const AcDbObjectId target = append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    append(new AcDbCircle(AcGePoint3d(5, 0, 0), AcGeVector3d::kZAxis, 1.0));
    AcDbEntity* ent = nullptr;
    EXPECT_EQ(acdbOpenAcDbEntity(ent, erased, AcDb::kForWrite), Acad::eOk);
    ent->erase();
    ent->close();
    AcDbLayerTableRecord* rec = nullptr;
    EXPECT_EQ(acdbOpenObject(rec, locked, AcDb::kForWrite), Acad::eOk);
    rec->setIsLocked(true);
    rec->close();
    return target;
  }

  AcApDocument* doc = nullptr;
  std::unique_ptr<AcTransactionManager> transactions;
};

TEST_F(DbServicesTest, RedrawOfAnEmptyModelSpaceStillFlushesAndRedrawsUnderTheLock) {
  const int drawn = dv::entityDrawCount();
  EXPECT_EQ(RedrawModelSpace(), Acad::eOk);
  EXPECT_EQ(locks(), L"LU");
  EXPECT_EQ(dv::lockLog()[0].mode, AcAp::kWrite);
  EXPECT_EQ(transactions->graphicsFlushCount(), 1);
  ASSERT_EQ(dv::redrawLog().size(), 1u);
  EXPECT_EQ(dv::redrawLog()[0].mode, 1);
  EXPECT_EQ(dv::redrawLog()[0].ent[0], 0);
  EXPECT_EQ(dv::entityDrawCount(), drawn);
}

TEST_F(DbServicesTest, RedrawTouchesOnlyTheFirstEntityThatOpensForWrite) {
  const AcDbObjectId target = buildRedrawDrawing();
  const int drawn = dv::entityDrawCount();
  EXPECT_EQ(RedrawModelSpace(), Acad::eOk);
  EXPECT_EQ(dv::entityDrawCount(), drawn + 1);
  EXPECT_EQ(locks(), L"LU");
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, target, AcDb::kForRead), Acad::eOk);  // closed again
  ent->close();
}

TEST_F(DbServicesTest, RedrawModelSpaceAllTouchesEveryEntityThatOpens) {
  const AcDbObjectId target = buildRedrawDrawing();
  const int drawn = dv::entityDrawCount();
  EXPECT_EQ(RedrawModelSpaceAll(), Acad::eOk);
  EXPECT_EQ(dv::entityDrawCount(), drawn + 2);
  EXPECT_EQ(locks(), L"LU");
  EXPECT_TRUE(dv::redrawLog().empty());
  EXPECT_EQ(transactions->graphicsFlushCount(), 0);
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, target, AcDb::kForRead), Acad::eOk);  // closed again
  ent->close();

  // Without a drawing the lock is still released.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  dv::clearLockLog();
  EXPECT_EQ(RedrawModelSpaceAll(), Acad::eOk);
  EXPECT_EQ(locks(), L"LU");
  acdbHostApplicationServices()->setWorkingDatabase(db.get());
}

TEST_F(DbServicesTest, WithoutADrawingNothingIsRedrawnAndTheLockIsStillReleased) {
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(RedrawModelSpace(), Acad::eOk);
  EXPECT_EQ(locks(), L"LU");
  EXPECT_TRUE(dv::redrawLog().empty());
  acdbHostApplicationServices()->setWorkingDatabase(db.get());

  // No transaction manager on the document: still redrawn.
  dv::setDocumentTransactionManager(doc, nullptr);
  EXPECT_EQ(RedrawModelSpace(), Acad::eOk);
  EXPECT_EQ(dv::redrawLog().size(), 1u);
}

TEST_F(DbServicesTest, LockAndUnlockActOnTheDocumentCurrentAtEachCall) {
  EXPECT_EQ(UnlockCurDocument(), Acad::eNotApplicable);
  LockCurDocument();
  AcApDocument* other = dv::newDocument();
  EXPECT_EQ(UnlockCurDocument(), Acad::eNotApplicable);  // the other one holds no lock
  acDocManager->setCurDocument(doc);
  EXPECT_EQ(UnlockCurDocument(), Acad::eOk);
  dv::closeDocument(other);
}

}  // namespace
