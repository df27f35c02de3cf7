// Ids, handles and the open rules.

#include <cstdint>

#include "dbtest.h"

using dvtest::DbTest;

TEST(Handle, TextIsUpperHexWithoutLeadingZerosAndParsesBack) {
  struct Case {
    Adesk::UInt64 value;
    const wchar_t* text;
  };
  const Case cases[] = {{0, L"0"}, {1, L"1"}, {0x2F, L"2F"}, {0xABCDEF, L"ABCDEF"}, {0xFFFFFFFFFFFFFFFFull, L"FFFFFFFFFFFFFFFF"}};
  for (const Case& c : cases) {
    EXPECT_EQ(AcDbHandle(c.value).text(), c.text);
    AcDbHandle h;
    EXPECT_TRUE(dv::parseHandle(c.text, h));
    EXPECT_EQ(h.value(), c.value);
  }
  AcDbHandle lower;
  EXPECT_TRUE(dv::parseHandle(L"00a1", lower));
  EXPECT_EQ(lower.value(), 0xA1u);
  for (const wchar_t* bad : {L"", L"G1", L"0x1F", L" 1F", L"1F ", L"-1", L"11112222333344445"}) {
    AcDbHandle h(7);
    EXPECT_FALSE(dv::parseHandle(bad, h)) << bad;
    EXPECT_EQ(h.value(), 7u);
    EXPECT_TRUE(AcDbHandle(bad).isNull());
  }
  ACHAR small[3];
  EXPECT_FALSE(AcDbHandle(0xABC).getIntoAsciiBuffer(small, 3));
  EXPECT_EQ(small[0], 0);
}

TEST_F(DbTest, IdsAreValidUntilTheirObjectOrDatabaseIsGone) {
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  EXPECT_TRUE(line.isValid());
  EXPECT_EQ(line.database(), db.get());
  EXPECT_EQ(line.objectClass(), AcDbLine::desc());
  EXPECT_FALSE(AcDbObjectId().isValid());
  EXPECT_EQ(AcDbObjectId(), AcDbObjectId::kNull);

  // Entity names and ids convert one to one; a null id gives no name.
  ads_name name;
  ASSERT_TRUE(dv::idToAdsName(line, name));
  AcDbObjectId back;
  ASSERT_TRUE(dv::adsNameToId(name, back));
  EXPECT_EQ(back, line);
  EXPECT_FALSE(dv::idToAdsName(AcDbObjectId(), name));
  EXPECT_TRUE(ads_name_nil(name));

  // Ids of another database never compare equal, even under the same handle.
  AcDbDatabase other(true);
  AcDbObjectId otherLayer0 = dv::findSymbol(&other, AcDb::kLayerTable, L"0");
  EXPECT_EQ(otherLayer0.handle(), db->clayer().handle());
  EXPECT_NE(otherLayer0, db->clayer());
  std::hash<AcDbObjectId> hash;
  EXPECT_EQ(hash(line), hash(back));

  // Gone with the database: stale ids open nothing and names convert to no id.
  ASSERT_TRUE(dv::idToAdsName(line, name));
  db.reset();
  EXPECT_FALSE(line.isValid());
  EXPECT_TRUE(line.isErased());
  EXPECT_EQ(line.database(), nullptr);
  AcDbObject* obj = nullptr;
  EXPECT_EQ(acdbOpenObject(obj, line, AcDb::kForRead), Acad::ePermanentlyErased);
  EXPECT_EQ(obj, nullptr);
  EXPECT_FALSE(dv::adsNameToId(name, back));
  EXPECT_TRUE(back.isNull());
}

TEST_F(DbTest, HandlesComeFromTheSeedAndAreNeverReused) {
  const AcDbHandle seed = db->handseed();
  const AcDbObjectId a = append(new AcDbPoint(AcGePoint3d(0, 0, 0)));
  EXPECT_EQ(a.handle(), seed);
  // An object made inside an aborted transaction goes; its handle stays used.
  db->transactionManager()->startTransaction();
  const AcDbObjectId b = append(new AcDbPoint(AcGePoint3d(1, 0, 0)));
  db->transactionManager()->abortTransaction();
  EXPECT_FALSE(b.isValid());
  const AcDbObjectId c = append(new AcDbPoint(AcGePoint3d(2, 0, 0)));
  EXPECT_GT(c.handle(), b.handle());
  EXPECT_EQ(db->setHandseed(AcDbHandle(1)), Acad::eInvalidInput);

  AcDbObjectId found;
  EXPECT_EQ(db->getAcDbObjectId(found, false, c.handle()), Acad::eOk);
  EXPECT_EQ(found, c);
  EXPECT_EQ(db->getAcDbObjectId(found, false, AcDbHandle(0x7FFF)), Acad::eKeyNotFound);
  // A reserved handle (a reader's forward reference) takes the object added later.
  ASSERT_EQ(db->getAcDbObjectId(found, true, AcDbHandle(0x7FFF)), Acad::eOk);
  EXPECT_FALSE(found.isValid());
  EXPECT_GT(db->handseed().value(), 0x7FFFu);
  auto* late = new AcDbLine();
  AcDbObjectId placed;
  ASSERT_EQ(db->addAcDbObjectWithHandle(placed, late, AcDbHandle(0x7FFF)), Acad::eOk);
  late->close();
  EXPECT_EQ(placed, found);
  EXPECT_TRUE(found.isValid());
  auto* clash = new AcDbLine();
  EXPECT_EQ(db->addAcDbObjectWithHandle(placed, clash, AcDbHandle(0x7FFF)), Acad::eDuplicateKey);
  delete clash;
}

TEST_F(DbTest, OpenRules) {
  const AcDbObjectId id = append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
  struct Step {
    const char* what;
    AcDb::OpenMode mode;
    Acad::ErrorStatus expect;
  };
  // Readers share; a writer excludes everyone.
  AcDbCircle *r1 = nullptr, *r2 = nullptr, *w = nullptr;
  ASSERT_EQ(acdbOpenObject(r1, id, AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(acdbOpenObject(r2, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(acdbOpenObject(w, id, AcDb::kForWrite), Acad::eWasOpenForRead);
  EXPECT_EQ(r1->upgradeOpen(), Acad::eWasOpenForRead);  // another reader holds it
  r2->close();
  ASSERT_EQ(r1->upgradeOpen(), Acad::eOk);
  EXPECT_EQ(acdbOpenObject(r2, id, AcDb::kForRead), Acad::eWasOpenForWrite);
  EXPECT_EQ(acdbOpenObject(w, id, AcDb::kForWrite), Acad::eWasOpenForWrite);
  EXPECT_EQ(r1->downgradeOpen(), Acad::eOk);
  EXPECT_EQ(acdbOpenObject(r2, id, AcDb::kForRead), Acad::eOk);
  r2->close();
  r1->close();

  // Writing through a read open is refused and recorded, the object unchanged.
  ASSERT_EQ(acdbOpenObject(r1, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(r1->setRadius(5.0), Acad::eNotOpenForWrite);
  EXPECT_EQ(r1->erase(), Acad::eNotOpenForWrite);
  EXPECT_EQ(r1->radius(), 1.0);
  EXPECT_EQ(dv::dbMisuseLog().size(), 2u);
  EXPECT_EQ(r1->close(), Acad::eOk);
  // Closing again is an error, not a crash.
  EXPECT_EQ(r1->close(), Acad::eNotOpenForRead);
  EXPECT_EQ(dv::dbMisuseLog().size(), 3u);

  // Class checks.
  AcDbLine* asLine = nullptr;
  EXPECT_EQ(acdbOpenObject(asLine, id, AcDb::kForRead), Acad::eNotThatKindOfClass);
  EXPECT_EQ(asLine, nullptr);
  AcDbEntity* ent = nullptr;
  EXPECT_EQ(acdbOpenAcDbEntity(ent, db->layerTableId(), AcDb::kForRead), Acad::eNotAnEntity);
  AcDbObject* obj = nullptr;
  EXPECT_EQ(acdbOpenAcDbObject(obj, AcDbObjectId(), AcDb::kForRead), Acad::eNullObjectId);
}

TEST_F(DbTest, ErasedObjectsOpenOnlyWhenAskedAndUnerase) {
  const AcDbObjectId id = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
  AcDbLine* l = nullptr;
  ASSERT_EQ(acdbOpenObject(l, id, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(l->erase(), Acad::eOk);
  EXPECT_EQ(l->erase(), Acad::eWasErased);
  l->close();
  EXPECT_TRUE(id.isErased());
  EXPECT_TRUE(id.isValid());
  EXPECT_EQ(acdbOpenObject(l, id, AcDb::kForRead), Acad::eWasErased);
  ASSERT_EQ(acdbOpenObject(l, id, AcDb::kForWrite, true), Acad::eOk);
  EXPECT_EQ(l->erase(false), Acad::eOk);
  EXPECT_EQ(l->erase(false), Acad::eWasNotErased);
  l->close();
  EXPECT_FALSE(id.isErased());
}

TEST_F(DbTest, EntityOnALockedLayerDoesNotOpenForWrite) {
  const AcDbObjectId layer = addLayer(L"FIXED");
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  ASSERT_EQ(line->setLayer(L"fixed"), Acad::eOk);
  const AcDbObjectId id = append(line);
  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, layer, AcDb::kForWrite), Acad::eOk);
  rec->setIsLocked(true);
  rec->close();

  AcDbEntity* ent = nullptr;
  EXPECT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForWrite), Acad::eOnLockedLayer);
  ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ent->upgradeOpen(), Acad::eOnLockedLayer);
  ent->close();
  AcDbObject* obj = nullptr;
  db->transactionManager()->startTransaction();
  EXPECT_EQ(db->transactionManager()->getObject(obj, id, AcDb::kForWrite), Acad::eOnLockedLayer);
  db->transactionManager()->endTransaction();
}

TEST_F(DbTest, CancelPutsBackWhatTheObjectHeldAtItsOpen) {
  // A change and an erase in either order, an erase alone, and an unerase:
  // cancel brings back the radius and the erase flag of the open.
  enum Steps { kChangeThenErase, kEraseThenChange, kEraseOnly, kUnerase };
  for (const Steps steps : {kChangeThenErase, kEraseThenChange, kEraseOnly, kUnerase}) {
    SCOPED_TRACE(static_cast<int>(steps));
    const AcDbObjectId id = append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    AcDbCircle* c = nullptr;
    if (steps == kUnerase) {
      ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForWrite), Acad::eOk);
      c->erase();
      c->close();
    }
    ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForWrite, true), Acad::eOk);
    if (steps == kChangeThenErase) c->setRadius(4.0);
    c->erase(steps != kUnerase);
    if (steps == kEraseThenChange) c->setRadius(4.0);
    EXPECT_EQ(id.isErased(), steps != kUnerase);
    const std::uint64_t changes = db->changeCount();
    EXPECT_EQ(c->cancel(), Acad::eOk);
    EXPECT_GT(db->changeCount(), changes);
    EXPECT_EQ(id.isErased(), steps == kUnerase);
    ASSERT_EQ(acdbOpenObject(c, id, AcDb::kForRead, true), Acad::eOk);
    EXPECT_EQ(c->radius(), 1.0);
    c->close();
  }
}

TEST_F(DbTest, CancelOfABlockDropsItsAppendsAndPutsBackItsOwnData) {
  // Appends alone, a change of the block's own data between two appends,
  // and one before them: cancel leaves the entities and comments of the open.
  // And an append in an earlier open, closed: a later open's change and
  // cancel go back to the block as that close left it, the entity still there.
  enum Steps { kAppendsOnly, kAppendThenChange, kChangeThenAppend, kEarlierOpenAppends };
  for (const Steps steps : {kAppendsOnly, kAppendThenChange, kChangeThenAppend, kEarlierOpenAppends}) {
    SCOPED_TRACE(static_cast<int>(steps));
    AcDbBlockTableRecord* block = nullptr;
    const auto add = [&] {
      auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
      AcDbObjectId id;
      EXPECT_EQ(block->appendAcDbEntity(id, line), Acad::eOk);
      line->close();
    };
    if (steps == kEarlierOpenAppends) {
      ASSERT_EQ(acdbOpenObject(block, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
      add();
      block->close();
    }
    ASSERT_EQ(acdbOpenObject(block, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    const std::vector<AcDbObjectId> before = block->entityIds();
    if (steps == kChangeThenAppend || steps == kEarlierOpenAppends) block->setComments(L"changed");
    if (steps != kEarlierOpenAppends) {
      add();
      if (steps == kAppendThenChange) block->setComments(L"changed");
      add();
      EXPECT_EQ(block->entityIds().size(), before.size() + 2);
    }
    EXPECT_EQ(block->cancel(), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(block, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(block->entityIds(), before);
    EXPECT_STREQ(block->comments(), L"");
    block->close();
  }
}

TEST_F(DbTest, OwnershipOfNewAndAddedObjects) {
  // A new object is its maker's: writable without an open, closing it is harmless.
  auto* line = new AcDbLine();
  EXPECT_TRUE(line->isWriteEnabled());
  EXPECT_EQ(line->close(), Acad::eOk);
  EXPECT_EQ(line->erase(), Acad::eNotInDatabase);
  const AcDbObjectId id = append(line);
  // Appending an object that is already in the database fails.
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbLine* same = nullptr;
  ASSERT_EQ(acdbOpenObject(same, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ms->appendAcDbEntity(same), Acad::eAlreadyInDb);
  same->close();
  ms->close();
  // Deleting an object the database owns is a caller's fault; the database
  // forgets it rather than keeping a dangling pointer.
  AcDbLine* owned = nullptr;
  ASSERT_EQ(acdbOpenObject(owned, id, AcDb::kForWrite), Acad::eOk);
  delete owned;
  EXPECT_FALSE(id.isValid());
  EXPECT_EQ(dv::dbMisuseLog().size(), 1u);
}

TEST_F(DbTest, AScopedOpenerClosesAtScopeEndOrHandsTheObjectOver) {
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  const std::size_t before = db->openObjectCount();
  {
    dv::Opened<AcDbLine> opened(line, AcDb::kForWrite);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.status(), Acad::eOk);
    EXPECT_EQ(opened->setEndPoint(AcGePoint3d(2, 0, 0)), Acad::eOk);
    EXPECT_EQ(db->openObjectCount(), before + 1);
    // Open for write: a second open is refused and holds nothing.
    dv::Opened<AcDbEntity> again(line, AcDb::kForRead);
    EXPECT_FALSE(again);
    EXPECT_EQ(again.status(), Acad::eWasOpenForWrite);
    // Moved, the object goes with the holder.
    dv::Opened<AcDbLine> moved(std::move(opened));
    EXPECT_FALSE(opened);
    EXPECT_EQ(moved->endPoint(), AcGePoint3d(2, 0, 0));
  }
  EXPECT_EQ(db->openObjectCount(), before);

  // Of another class: refused.
  dv::Opened<AcDbCircle> circle(line, AcDb::kForRead);
  EXPECT_EQ(circle.status(), Acad::eNotThatKindOfClass);
  EXPECT_EQ(dv::Opened<AcDbLine>(AcDbObjectId(), AcDb::kForRead).status(), Acad::eNullObjectId);

  // Released, it stays open until the caller closes it.
  AcDbLine* kept = nullptr;
  {
    dv::Opened<AcDbLine> opened(line, AcDb::kForRead);
    kept = opened.release();
  }
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->numReaders(), 1);
  EXPECT_EQ(db->openObjectCount(), before + 1);
  kept->close();

  // Closed early, and opened again in another mode.
  dv::Opened<AcDbLine> twice(line, AcDb::kForRead);
  EXPECT_EQ(twice.close(), Acad::eOk);
  EXPECT_EQ(twice.open(line, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(db->openObjectCount(), before + 1);
  twice.close();
  EXPECT_EQ(db->openObjectCount(), before);
}

TEST_F(DbTest, TheDatabaseCountsItsOpenObjectsThroughEveryChangeOfOpenState) {
  ASSERT_EQ(db->openObjectCount(), 0u);
  ASSERT_TRUE(dv::openObjects().empty());
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  ASSERT_EQ(ms->appendAcDbEntity(id, line), Acad::eOk);  // the add holds it open for write
  EXPECT_EQ(db->openObjectCount(), 2u);
  ms->close();
  EXPECT_EQ(line->downgradeOpen(), Acad::eOk);
  EXPECT_EQ(db->openObjectCount(), 1u);
  AcDbLine* second = nullptr;
  ASSERT_EQ(acdbOpenObject(second, id, AcDb::kForRead), Acad::eOk);  // two readers, one open object
  EXPECT_EQ(db->openObjectCount(), 1u);
  second->close();
  EXPECT_EQ(line->upgradeOpen(), Acad::eOk);
  EXPECT_EQ(line->cancel(), Acad::eOk);
  EXPECT_EQ(db->openObjectCount(), 0u);

  // An object handed over leaves its place open for write to its successor.
  ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForWrite), Acad::eOk);
  auto* successor = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 0, 0));
  ASSERT_EQ(line->handOverTo(successor), Acad::eOk);
  delete line;
  EXPECT_EQ(db->openObjectCount(), 1u);
  ASSERT_EQ(dv::openObjects().size(), 1u);
  successor->close();
  EXPECT_EQ(db->openObjectCount(), 0u);
}
