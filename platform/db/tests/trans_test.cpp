// Transactions: abort undoes every change since the start, nested ones
// to their own start.

#include "dbtest.h"

using dvtest::DbTest;

namespace {

// Everything a test can see of the drawing, as text.
std::wstring snapshotOf(AcDbDatabase* db) {
  std::wstring s;
  for (Adesk::UInt64 h : db->handles()) {
    const AcDbObject* obj = db->objectAt(h);
    s += AcDbHandle(h).text() + (obj->isErased() ? L" erased " : L" ") + dvtest::dxfText(obj);
    resbuf* x = obj->xData();
    s += dv::rbToString(x) + L"\n";
    acutRelRb(x);
  }
  s += L"clayer " + db->clayer().handle().text();
  return s;
}

}  // namespace

TEST_F(DbTest, AbortUndoesMixedEdits) {
  ASSERT_EQ(registerApp(L"WIRDIR"), Acad::eOk);
  const AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0));
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0)));
  auto* pl = new AcDbPolyline();
  pl->addVertexAt(0, AcGePoint2d(0, 0));
  pl->addVertexAt(1, AcGePoint2d(3, 0), 1.0);
  const AcDbObjectId poly = append(pl);
  const std::wstring before = snapshotOf(db.get());
  const AcDbHandle seedBefore = db->handseed();

  AcDbTransactionManager* tm = db->transactionManager();
  tm->startTransaction();
  // Changed through open and close.
  AcDbCircle* c = nullptr;
  ASSERT_EQ(acdbOpenObject(c, circle, AcDb::kForWrite), Acad::eOk);
  c->setRadius(9.0);
  resbuf* xd = acutBuildList(1001, L"WIRDIR", 1000, L"1", 0);
  c->setXData(xd);
  acutRelRb(xd);
  c->close();
  // Erased.
  AcDbObject* l = nullptr;
  ASSERT_EQ(acdbOpenObject(l, line, AcDb::kForWrite), Acad::eOk);
  l->erase();
  l->close();
  // Changed through the transaction.
  AcDbObject* p = nullptr;
  ASSERT_EQ(tm->getObject(p, poly, AcDb::kForWrite), Acad::eOk);
  AcDbPolyline::cast(p)->removeVertexAt(0);
  // New objects, a new layer made current, a group.
  const AcDbObjectId extra = append(new AcDbPoint(AcGePoint3d(1, 1, 0)));
  const AcDbObjectId layer = addLayer(L"NEW");
  ASSERT_EQ(db->setClayer(layer), Acad::eOk);
  const AcDbObjectId gid = addGroup(L"G1", L"g", {circle});
  EXPECT_NE(snapshotOf(db.get()), before);

  ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
  EXPECT_EQ(tm->numActiveTransactions(), 0);
  EXPECT_EQ(snapshotOf(db.get()), before);
  for (const AcDbObjectId& gone : {extra, layer, gid}) EXPECT_FALSE(gone.isValid());
  EXPECT_GE(db->handseed().value(), seedBefore.value());
  // The transaction's open is gone with it: the polyline opens for write again.
  ASSERT_EQ(acdbOpenObject(p, poly, AcDb::kForWrite), Acad::eOk);
  p->close();
}

TEST_F(DbTest, NestedTransactionsAbortToTheirOwnStart) {
  const AcDbObjectId id = append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
  AcDbTransactionManager* tm = db->transactionManager();
  auto radiusTo = [&](double r) {
    AcDbObject* obj = nullptr;
    ASSERT_EQ(tm->getObject(obj, id, AcDb::kForWrite), Acad::eOk);
    AcDbCircle::cast(obj)->setRadius(r);
  };
  auto radius = [&]() {
    AcDbCircle* c = nullptr;
    EXPECT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eWasOpenForWrite);  // the transaction holds it
    const auto* peek = AcDbCircle::cast(dv::peekObject(id));
    return peek->radius();
  };
  tm->startTransaction();
  radiusTo(2.0);
  tm->startTransaction();
  radiusTo(3.0);
  ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
  EXPECT_EQ(radius(), 2.0);
  tm->startTransaction();
  radiusTo(4.0);
  ASSERT_EQ(tm->endTransaction(), Acad::eOk);
  EXPECT_EQ(radius(), 4.0);
  ASSERT_EQ(tm->abortTransaction(), Acad::eOk);  // the outer one undoes the ended inner one too
  AcDbCircle* c = nullptr;
  ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(c->radius(), 1.0);
  c->close();
  EXPECT_EQ(tm->endTransaction(), Acad::eNoActiveTransactions);
  EXPECT_EQ(tm->abortTransaction(), Acad::eNoActiveTransactions);
  AcDbObject* obj = nullptr;
  EXPECT_EQ(tm->getObject(obj, id, AcDb::kForRead), Acad::eNoActiveTransactions);
}

TEST_F(DbTest, EndKeepsChangesAndGraphicsFlushOnlyCounts) {
  AcDbTransactionManager* tm = acdbTransactionManager;
  EXPECT_EQ(tm, db->transactionManager());
  tm->startTransaction();
  const AcDbObjectId id = append(new AcDbPoint(AcGePoint3d(1, 2, 3)));
  tm->flushGraphics();
  tm->flushGraphics();
  ASSERT_EQ(tm->endTransaction(), Acad::eOk);
  EXPECT_TRUE(id.isValid());
  EXPECT_EQ(tm->graphicsFlushCount(), 2);
}

TEST_F(DbTest, AbortBringsBackAPolylineConvertedInTheTransaction) {
  const AcDbObjectId id = append(dvtest::new2dPolyline({{0, 0}, {4, 0, 0.5}, {4, 3}}, true, 1.0));
  const std::wstring before = snapshotOf(db.get());

  db->transactionManager()->startTransaction();
  AcDbEntity* old = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(old, id, AcDb::kForWrite), Acad::eOk);
  auto* lw = new AcDbPolyline();
  ASSERT_EQ(lw->convertFrom(old, true), Acad::eOk);
  EXPECT_EQ(old, lw);
  EXPECT_EQ(lw->objectId(), id);
  lw->close();
  EXPECT_EQ(id.objectClass(), AcDbPolyline::desc());
  db->transactionManager()->abortTransaction();

  EXPECT_EQ(id.objectClass(), AcDb2dPolyline::desc());
  EXPECT_EQ(snapshotOf(db.get()), before);
}

// Undo keeps only the length of a block's list of entities (and a table's
// list of records): filing back must drop exactly what was appended since,
// nested or not, and leave every other entity at its place.
TEST_F(DbTest, UndoDropsExactlyTheEntitiesAppendedSince) {
  auto line = [](double x) { return new AcDbLine(AcGePoint3d(x, 0, 0), AcGePoint3d(x, 1, 0)); };
  auto entities = [&] {
    return AcDbBlockTableRecord::cast(dv::peekObject(db->modelSpaceId()))->entityIds();
  };
  const AcDbObjectId first = append(line(0));
  const std::vector<AcDbObjectId> before = entities();

  AcDbTransactionManager* tm = db->transactionManager();
  tm->startTransaction();
  const AcDbObjectId a = append(line(1));
  tm->startTransaction();
  append(line(2));
  addLayer(L"INNER");
  ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
  std::vector<AcDbObjectId> withA = before;
  withA.push_back(a);
  EXPECT_EQ(entities(), withA);
  EXPECT_TRUE(dv::findSymbol(db.get(), AcDb::kLayerTable, L"INNER").isNull());
  append(line(3));
  ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
  EXPECT_EQ(entities(), before);

  // Cancel of a write open does the same.
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbEntity* d = line(4);
  ASSERT_EQ(ms->appendAcDbEntity(d), Acad::eOk);
  d->close();
  ms->cancel();
  EXPECT_EQ(entities(), before);

  // What comes after takes the next place; the first keeps its own; a copy
  // of the block keeps the whole list.
  const AcDbObjectId e = append(line(5));
  const auto* block = AcDbBlockTableRecord::cast(dv::peekObject(db->modelSpaceId()));
  const auto place = [&](const AcDbObjectId& id) { return block->positionOf(AcDbEntity::cast(dv::peekObject(id))); };
  EXPECT_EQ(place(e), before.size());
  EXPECT_EQ(place(first), 0u);
  std::unique_ptr<AcDbBlockTableRecord> copy(AcDbBlockTableRecord::cast(block->clone()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->entityIds(), entities());
}
