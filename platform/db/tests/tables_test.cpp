// Symbol tables, dictionaries, groups and xdata.

#include "dbtest.h"

using dvtest::DbTest;

// setName checks the name's form. add then compares it with the existing names ignoring case.
TEST_F(DbTest, RecordNamesAreCheckedAndLookedUpIgnoringCase) {
  AcDbLayerTable* lt = nullptr;
  ASSERT_EQ(db->getLayerTable(lt, AcDb::kForWrite), Acad::eOk);
  struct Case {
    const wchar_t* name;
    Acad::ErrorStatus expect;
  };
  // Lower-case wir collides with WIR. An empty name is refused, and so are names with "<", a
  // leading "*", a comma or a tab; a space is allowed.
  const Case cases[] = {
      {L"WIR", Acad::eOk},          {L"wir", Acad::eDuplicateRecordName}, {L"", Acad::eInvalidSymbolTableName},
      {L"A<B", Acad::eInvalidSymbolTableName}, {L"*X", Acad::eInvalidSymbolTableName}, {L"a,b", Acad::eInvalidSymbolTableName},
      {L"Tab\tName", Acad::eInvalidSymbolTableName}, {L"MARK 2", Acad::eOk},
  };
  for (const Case& c : cases) {
    auto* rec = new AcDbLayerTableRecord();
    const Acad::ErrorStatus named = rec->setName(c.name);
    // add is tried only after setName accepts the name, so a naming error is reported as setName's
    // result.
    const Acad::ErrorStatus added = named == Acad::eOk ? lt->add(rec) : named;
    EXPECT_EQ(added, c.expect) << dv::toUtf8(c.name);
    if (added == Acad::eOk) rec->close();
    else delete rec;  // a refused record stays with its maker
  }
  EXPECT_TRUE(lt->has(L"Wir"));
  AcDbLayerTableRecord* rec = nullptr;
  // getAt finds the record ignoring case. Renaming it to a name another record holds is refused,
  // and it keeps its own name in the case it was added with.
  ASSERT_EQ(lt->getAt(L"mark 2", rec, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(rec->setName(L"WIR"), Acad::eDuplicateRecordName);
  ACHAR* name = nullptr;
  rec->getName(name);
  EXPECT_STREQ(name, L"MARK 2");
  // getName hands back a copy, which acutDelBuffer frees.
  acutDelBuffer(name);
  rec->close();
  lt->close();
  // Blocks may be named with a leading '*'.
  auto* blk = new AcDbBlockTableRecord();
  EXPECT_EQ(blk->setName(L"*U1"), Acad::eOk);
  delete blk;
}

TEST_F(DbTest, IteratorsWalkTableOrderAndSkipErased) {
  // A new database already holds ACAD, so it comes first in every walk below.
  for (const wchar_t* app : {L"WIRDIR", L"WIROIL", L"WIRTEXT"}) ASSERT_EQ(registerApp(app), Acad::eOk);
  AcDbRegAppTable* t = nullptr;
  ASSERT_EQ(db->getRegAppTable(t, AcDb::kForRead), Acad::eOk);
  AcDbObjectId oil;
  ASSERT_EQ(t->getAt(L"wiroil", oil), Acad::eOk);
  t->close();
  AcDbObject* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, oil, AcDb::kForWrite), Acad::eOk);
  rec->erase();
  rec->close();

  auto names = [&](bool skipErased) {
    std::wstring out;
    AcDbRegAppTable* table = nullptr;
    EXPECT_EQ(db->getRegAppTable(table, AcDb::kForRead), Acad::eOk);
    AcDbRegAppTableIterator* it = nullptr;
    // The iterator starts at the beginning and skips erased records only when skipErased is set.
    table->newIterator(it, true, skipErased);
    table->close();  // the iterator does not need the table open
    // step takes the same skipErased flag. The filtered walk gives ACAD;WIRDIR;WIRTEXT, and the
    // unfiltered one also gives WIROIL.
    for (; !it->done(); it->step(true, skipErased)) {
      AcDbRegAppTableRecord* r = nullptr;
      // The last argument allows erased records to open, so WIROIL can be read in the unfiltered
      // walk. A record that fails to open is skipped.
      if (it->getRecord(r, AcDb::kForRead, true) != Acad::eOk) continue;
      out += r->name() + L";";
      r->close();
    }
    delete it;
    return out;
  };
  EXPECT_EQ(names(true), L"ACAD;WIRDIR;WIRTEXT;");
  EXPECT_EQ(names(false), L"ACAD;WIRDIR;WIROIL;WIRTEXT;");
  // The erased name is free again.
  EXPECT_EQ(registerApp(L"WIROIL"), Acad::eOk);
}

TEST_F(DbTest, RecordsADrawingNeedsCannotBeErasedOrRenamed) {
  // For each of these tables, the first record is one a drawing needs. Erasing it gives
  // eCannotBeErasedByCaller, and renaming it gives eIllegalReplacement.
  for (AcDb::SymbolTableKind kind : {AcDb::kLayerTable, AcDb::kLinetypeTable, AcDb::kBlockTable, AcDb::kRegAppTable}) {
    const auto* table = AcDbSymbolTable::cast(dv::peekObject(db->symbolTableId(kind)));
    const AcDbObjectId first = table->recordIds().front();
    AcDbSymbolTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, first, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(rec->erase(), Acad::eCannotBeErasedByCaller) << dv::toUtf8(rec->name());
    EXPECT_EQ(rec->setName(L"OTHER"), Acad::eIllegalReplacement);
    rec->close();
  }
}

TEST_F(DbTest, CurrentLayerCannotBeFrozenNorAFrozenLayerMadeCurrent) {
  const AcDbObjectId other = addLayer(L"OTHER");
  AcDbLayerTableRecord* rec = nullptr;
  // clayer is the current layer. Freezing it fails and leaves it thawed.
  ASSERT_EQ(acdbOpenObject(rec, db->clayer(), AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(rec->setIsFrozen(true), Acad::eInvalidLayer);
  EXPECT_FALSE(rec->isFrozen());
  rec->close();
  ASSERT_EQ(acdbOpenObject(rec, other, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(rec->setIsFrozen(true), Acad::eOk);
  rec->close();
  // A frozen layer cannot be made current. An id that is not a layer, here the linetype table, is
  // refused the same way.
  EXPECT_EQ(db->setClayer(other), Acad::eInvalidLayer);
  EXPECT_EQ(db->setClayer(db->linetypeTableId()), Acad::eInvalidLayer);
}

TEST_F(DbTest, DictionariesGroupsAndExtensionDictionaries) {
  const AcDbObjectId a = append(new AcDbPoint(AcGePoint3d(0, 0, 0)));
  const AcDbObjectId b = append(new AcDbPoint(AcGePoint3d(1, 0, 0)));
  AcDbDictionary* groups = nullptr;
  ASSERT_EQ(db->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
  // The group later answers PAIR, the key it was stored under, not the name passed to its
  // constructor.
  auto* g = new AcDbGroup(L"pair");
  AcDbObjectId gid;
  ASSERT_EQ(groups->setAt(L"PAIR", g, gid), Acad::eOk);
  EXPECT_EQ(g->append(a), Acad::eOk);
  EXPECT_EQ(g->append(b), Acad::eOk);
  // A member already in the group gives eDuplicateKey. The layer id is refused because it is not
  // an entity.
  EXPECT_EQ(g->append(a), Acad::eDuplicateKey);
  EXPECT_EQ(g->append(db->clayer()), Acad::eNotAnEntity);
  g->close();
  EXPECT_TRUE(groups->has(L"pair"));
  EXPECT_EQ(groups->numEntries(), 1);
  groups->close();

  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, b, AcDb::kForWrite), Acad::eOk);
  ent->erase();
  ent->close();
  AcDbGroup* grp = nullptr;
  ASSERT_EQ(acdbOpenObject(grp, gid, AcDb::kForRead), Acad::eOk);
  AcDbObjectIdArray ids;
  // allEntityIds returns the count of live members. With b erased, only a is left.
  EXPECT_EQ(grp->allEntityIds(ids), 1u);  // erased members are left out
  EXPECT_EQ(ids[0], a);
  ACHAR* name = nullptr;
  grp->getName(name);
  EXPECT_STREQ(name, L"PAIR");
  acutDelBuffer(name);
  grp->close();

  // An extension dictionary belongs to its object; its iterator walks names.
  ASSERT_EQ(acdbOpenAcDbEntity(ent, a, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(ent->createExtensionDictionary(), Acad::eOk);
  const AcDbObjectId xd = ent->extensionDictionary();
  ent->close();
  AcDbDictionary* dict = nullptr;
  ASSERT_EQ(acdbOpenObject(dict, xd, AcDb::kForWrite), Acad::eOk);
  // The extension dictionary is owned by the entity that made it.
  EXPECT_EQ(dict->ownerId(), a);
  AcDbObjectId sub;
  auto* inner = new AcDbDictionary();
  ASSERT_EQ(dict->setAt(L"INNER", inner, sub), Acad::eOk);
  inner->close();
  AcDbDictionaryIterator* it = dict->newIterator();
  ASSERT_FALSE(it->done());
  EXPECT_STREQ(it->name(), L"INNER");
  EXPECT_EQ(it->objectId(), sub);
  EXPECT_FALSE(it->next());
  delete it;
  // setAt under a name in use erases what the name held.
  auto* replacement = new AcDbDictionary();
  AcDbObjectId rid;
  // The key is matched ignoring case, so "inner" replaces INNER, the old dictionary is erased and
  // the entry count stays at 1.
  ASSERT_EQ(dict->setAt(L"inner", replacement, rid), Acad::eOk);
  replacement->close();
  EXPECT_TRUE(sub.isErased());
  EXPECT_EQ(dict->numEntries(), 1);
  EXPECT_EQ(dict->remove(L"INNER"), Acad::eOk);
  // A second remove finds nothing and gives eKeyNotFound.
  EXPECT_EQ(dict->remove(L"INNER"), Acad::eKeyNotFound);
  dict->close();
}

TEST_F(DbTest, XDataReplaceRemoveAndRefuse) {
  for (const wchar_t* app : {L"WIRDIR", L"WIROIL"}) ASSERT_EQ(registerApp(app), Acad::eOk);
  auto* c = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
  const AcDbObjectId id = append(c);
  AcDbObject* obj = nullptr;
  ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);
  // The helper frees the built list after setXData, whatever the result, so each acutBuildList
  // result is released exactly once.
  auto set = [&](resbuf* list) {
    Acad::ErrorStatus es = obj->setXData(list);
    acutRelRb(list);
    return es;
  };
  auto all = [&]() {
    resbuf* x = obj->xData();
    std::wstring s = dv::rbToString(x);
    acutRelRb(x);
    return s;
  };
  // A block of one application leaves the others alone. WIRDIR goes in first, with a nested brace
  // pair, and WIROIL is added after it.
  ASSERT_EQ(set(acutBuildList(1001, L"WIRDIR", 1002, L"{", 1000, L"0", 1042, 2.0, 1002, L"}", 0)), Acad::eOk);
  // The lower-case application name is stored as it was registered: WIROIL.
  ASSERT_EQ(set(acutBuildList(1001, L"wiroil", 1003, L"CW", 1040, 5.0, 0)), Acad::eOk);
  EXPECT_EQ(all(),
            L"(1001 . \"WIRDIR\") (1002 . \"{\") (1000 . \"0\") (1042 . 2) (1002 . \"}\") (1001 . \"WIROIL\") (1003 . \"CW\") "
            L"(1040 . 5)");
  resbuf* one = obj->xData(L"wiroil");
  EXPECT_EQ(dv::rbToString(one), L"(1001 . \"WIROIL\") (1003 . \"CW\") (1040 . 5)");
  acutRelRb(one);
  // An application with no data on the object gives nullptr.
  EXPECT_EQ(obj->xData(L"NOSUCH"), nullptr);

  // Replacing keeps the application's place; a bare name removes it.
  ASSERT_EQ(set(acutBuildList(1001, L"WIRDIR", 1000, L"1", 1001, L"WIROIL", 0)), Acad::eOk);
  // WIRDIR's items are replaced by the single 1000 "1". WIROIL, given no items, is removed.
  EXPECT_EQ(all(), L"(1001 . \"WIRDIR\") (1000 . \"1\")");

  const std::wstring before = all();
  struct Bad {
    const char* what;
    resbuf* list;
  };
  const Bad bad[] = {
      {"unregistered application", acutBuildList(1001, L"NOSUCH", 1000, L"x", 0)},
      {"item before the application", acutBuildList(1000, L"x", 1001, L"WIRDIR", 0)},
      {"not an xdata group", acutBuildList(1001, L"WIRDIR", 8, L"0", 0)},
      {"unbalanced braces", acutBuildList(1001, L"WIRDIR", 1002, L"{", 1000, L"x", 0)},
      {"brace that is no brace", acutBuildList(1001, L"WIRDIR", 1002, L"(", 0)},
      {"one bad block spoils all", acutBuildList(1001, L"WIROIL", 1000, L"ok", 1001, L"NOSUCH", 0)},
  };
  // Each bad list is refused whole with eInvalidInput, including the last one, where a valid
  // WIROIL block comes before an unregistered application.
  for (const Bad& b : bad) EXPECT_EQ(set(b.list), Acad::eInvalidInput) << b.what;
  EXPECT_EQ(all(), before);
  obj->close();

  // Without a write open nothing changes.
  ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eOk);
  // A read open refuses the change with eNotOpenForWrite.
  EXPECT_EQ(set(acutBuildList(1001, L"WIRDIR", 0)), Acad::eNotOpenForWrite);
  EXPECT_EQ(all(), before);
  obj->close();
}

TEST_F(DbTest, ModelSpaceIteratesInAppendOrderSkippingErased) {
  AcDbObjectId ids[3];
  for (int i = 0; i < 3; ++i) ids[i] = append(new AcDbPoint(AcGePoint3d(i, 0, 0)));
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, ids[1], AcDb::kForWrite), Acad::eOk);
  ent->erase();
  ent->close();
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecordIterator* it = nullptr;
  // The iterator is kept after the block record is closed.
  ms->newIterator(it);
  ms->close();
  std::vector<AcDbObjectId> seen;
  for (; !it->done(); it->step()) {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(it->getEntity(e, AcDb::kForWrite), Acad::eOk);
    seen.push_back(e->objectId());
    e->close();
  }
  EXPECT_EQ(seen, (std::vector<AcDbObjectId>{ids[0], ids[2]}));

  // Backwards from the end, then past the first: no id.
  seen.clear();
  // start(false) places the iterator at the last entity, and step(false) moves backward.
  for (it->start(false); !it->done(); it->step(false)) {
    AcDbObjectId id;
    ASSERT_EQ(it->getEntityId(id), Acad::eOk);
    seen.push_back(id);
  }
  EXPECT_EQ(seen, (std::vector<AcDbObjectId>{ids[2], ids[0]}));
  AcDbObjectId past = ids[0];
  // Past the first entity the iterator is done. getEntityId fails with eInvalidIndex and nulls the
  // id it was given.
  EXPECT_EQ(it->getEntityId(past), Acad::eInvalidIndex);
  EXPECT_TRUE(past.isNull());
  EXPECT_EQ(it->seek(ids[1]), Acad::eOk);  // an erased entity can be sought
  EXPECT_EQ(it->getEntityId(past), Acad::eOk);
  EXPECT_EQ(past, ids[1]);
  // The model space id is not one of its own entities, so seek refuses it.
  EXPECT_EQ(it->seek(db->modelSpaceId()), Acad::eInvalidInput);
  delete it;
}

// Vertex iterators walk back and seek like the others; an iterator that
// outlives its database is done.
TEST_F(DbTest, VertexIteratorsAndIteratorsOutlivingTheirDatabase) {
  const AcDbObjectId pl = append(dvtest::new2dPolyline({{0, 0}, {1, 1}, {2, 2}}));
  const std::vector<AcDbObjectId> vertices = AcDb2dPolyline::cast(dv::peekObject(pl))->vertexIds();
  AcDbObjectIterator vit(pl);
  // start(true) places the iterator at the last vertex, and step(true) moves backward from there.
  vit.start(true);
  EXPECT_EQ(vit.objectId(), vertices[2]);
  vit.step(true);
  EXPECT_EQ(vit.objectId(), vertices[1]);
  EXPECT_EQ(vit.seek(vertices[0]), Acad::eOk);
  vit.step(true);
  // Stepping back past vertices[0] leaves the iterator done with a null id.
  EXPECT_TRUE(vit.done());
  EXPECT_TRUE(vit.objectId().isNull());

  // An iterator outliving its database is done.
  auto other = std::make_unique<AcDbDatabase>(true);
  AcDbLayerTable* lt = nullptr;
  ASSERT_EQ(other->getLayerTable(lt, AcDb::kForRead), Acad::eOk);
  AcDbLayerTableIterator* lit = nullptr;
  lt->newIterator(lit);
  lt->close();
  EXPECT_FALSE(lit->done());
  // Destroying the database makes the iterator report done without the iterator being touched.
  // getRecordId and seek then fail.
  other.reset();
  EXPECT_TRUE(lit->done());
  AcDbObjectId none;
  EXPECT_EQ(lit->getRecordId(none), Acad::eInvalidIndex);
  EXPECT_EQ(lit->seek(none), Acad::eInvalidInput);
  delete lit;
}

// Look-ups go through the table's index of names: every way a record gets,
// changes or loses its name must reach it.
TEST_F(DbTest, NameLookupsFollowRenamesErasuresListsAndUndo) {
  const AcDbObjectId cut = addLayer(L"Cut");
  // findSymbol answers a null id when no record holds the name.
  auto found = [&](const wchar_t* name) { return dv::findSymbol(db.get(), AcDb::kLayerTable, name); };
  ASSERT_EQ(found(L"CUT"), cut);

  // Renamed: found under the new name only, and the old name is free.
  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, cut, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(rec->setName(L"Wire"), Acad::eOk);
  rec->close();
  EXPECT_EQ(found(L"wire"), cut);
  EXPECT_TRUE(found(L"cut").isNull());
  // The freed old name can be taken again: the new CUT record is found under any case.
  const AcDbObjectId cut2 = addLayer(L"CUT");
  EXPECT_EQ(found(L"Cut"), cut2);

  // Erased: gone, and its name free; unerased only while the name is.
  ASSERT_EQ(acdbOpenObject(rec, cut, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(rec->erase(), Acad::eOk);
  rec->close();
  EXPECT_TRUE(found(L"WIRE").isNull());
  const AcDbObjectId wire2 = addLayer(L"wire");
  EXPECT_EQ(found(L"WIRE"), wire2);
  // The erased record is opened by allowing erased opens. Unerasing it fails because wire2 now
  // holds its name.
  ASSERT_EQ(acdbOpenObject(rec, cut, AcDb::kForWrite, true), Acad::eOk);
  EXPECT_EQ(rec->erase(false), Acad::eDuplicateRecordName);
  rec->close();

  // Renamed through its list (the filing path).
  AcDbObject* obj = nullptr;
  ASSERT_EQ(acdbOpenObject(obj, cut2, AcDb::kForWrite), Acad::eOk);
  // Files the record out to a bag filer, changes group 2, the name, to Mill, and files it back in.
  // The index must follow a rename that happens inside filing.
  AcDbDxfFiler out(AcDb::kBagFiler, db.get());
  ASSERT_EQ(obj->dxfOut(&out), Acad::eOk);
  dv::DxfItems items = out.takeItems();
  for (dv::DxfItem& it : items)
    if (it.code == 2) it.text = L"Mill";
  AcDbDxfFiler in(std::move(items), AcDb::kBagFiler, db.get());
  ASSERT_EQ(obj->dxfIn(&in), Acad::eOk);
  obj->close();
  EXPECT_EQ(found(L"MILL"), cut2);
  EXPECT_TRUE(found(L"Cut").isNull());

  // Undone: an aborted rename brings the old name back, an aborted add
  // leaves no record behind.
  AcDbTransactionManager* tm = db->transactionManager();
  tm->startTransaction();
  ASSERT_EQ(tm->getObject(obj, cut2, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(AcDbSymbolTableRecord::cast(obj)->setName(L"Drill"), Acad::eOk);
  const AcDbObjectId temp = addLayer(L"Temp");
  EXPECT_EQ(found(L"drill"), cut2);
  EXPECT_EQ(found(L"temp"), temp);
  // Aborting undoes both the rename to Drill and the add of Temp.
  ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
  EXPECT_EQ(found(L"mill"), cut2);
  EXPECT_TRUE(found(L"drill").isNull());
  EXPECT_TRUE(found(L"temp").isNull());
  // Temp can be added again because the aborted add left no name behind.
  EXPECT_EQ(addLayer(L"Temp").isNull(), false);
}
