// The runtime class system and a module's own entity class.

#include "dbtest.h"
#include "db/dbhittest.h"

using dvtest::DbTest;

namespace {

// A module-style custom entity: a marker with a position and a size.
class TestMarker : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(TestMarker);
  AcGePoint3d pos;
  double size = 2.0;

  // Writes the base fields first, then pos, then size. dwgInFields reads them back in exactly this
  // order, so a new field has to be added at the same place in both methods.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* f) const override {
    AcDbEntity::dwgOutFields(f);
    f->writePoint3d(pos);
    f->writeDouble(size);
    return f->filerStatus();
  }
  // Reading replaces the object's fields, so the object must be open for write before anything is
  // read.
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* f) override {
    assertWriteEnabled();
    // If the base fields fail, reading stops there, and pos and size keep the values they already
    // had.
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    f->readPoint3d(&pos);
    f->readDouble(&size);
    return f->filerStatus();
  }
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* f) const override {
    AcDbEntity::dxfOutFields(f);
    // The subclass marker 100 TESTMARKER opens this class's own section. dxfInFields looks for it
    // with atSubclassData before it reads the two items that follow.
    f->writeItem(100, L"TESTMARKER");
    f->writeItem(10, pos);
    f->writeItem(40, size);
    return f->filerStatus();
  }
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* f) override {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(f); es != Acad::eOk) return es;
    if (!f->atSubclassData(L"TESTMARKER")) return Acad::eBadDxfSequence;
    // The items are read by position, not by group code: the first item after the marker becomes
    // pos and the second becomes size. An item that cannot be read gives eBadDxfSequence.
    resbuf rb;
    if (f->readItem(&rb) != Acad::eOk) return Acad::eBadDxfSequence;
    pos.set(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
    if (f->readItem(&rb) != Acad::eOk) return Acad::eBadDxfSequence;
    size = rb.resval.rreal;
    return Acad::eOk;
  }

 protected:
  // Erase is refused with eNotApplicable until eraseOk is set. The module test relies on the
  // default, false.
  Acad::ErrorStatus subErase(bool erasing) override { return eraseOk ? Acad::eOk : Acad::eNotApplicable; }
  // A cross of two lines of the marker's size: the only geometry the class
  // gives (no extents, no shape of its own).
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& parts) const override {
    // With size 4 at (10,10), the arms run from (8,10) to (12,10) and from (10,8) to (10,12).
    // Those are the ends the hit-test test expects for its box and its intersection.
    const double h = size / 2;
    parts.append(new AcDbLine(pos + AcGeVector3d(-h, 0, 0), pos + AcGeVector3d(h, 0, 0)));
    parts.append(new AcDbLine(pos + AcGeVector3d(0, -h, 0), pos + AcGeVector3d(0, h, 0)));
    return Acad::eOk;
  }

 public:
  // Public so that a test can allow erasing. None of the filer methods above writes this field.
  bool eraseOk = false;
};

// Defines the members declared above, with AcDbEntity as the parent, TESTMARKER as the DXF name
// and kEraseAllowed as the proxy flags. rxInit registers the class. The module test reads the
// application name back with the quotes it has here.
ACRX_DXF_DEFINE_MEMBERS(TestMarker, AcDbEntity, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, AcRx::kEraseAllowed,
                        TESTMARKER, "MARKERS BY TEST")

}  // namespace

// cast follows isKindOf. It returns the same pointer for the object's own class or any ancestor,
// and nullptr for an unrelated class or a null argument.
TEST(RxClass, BuiltInHierarchyAndCasts) {
  AcDbPolyline pl;
  EXPECT_EQ(pl.isA(), AcDbPolyline::desc());
  EXPECT_STREQ(pl.isA()->name(), L"AcDbPolyline");
  EXPECT_STREQ(pl.isA()->dxfName(), L"LWPOLYLINE");
  for (AcRxClass* c : {AcDbCurve::desc(), AcDbEntity::desc(), AcDbObject::desc(), AcRxObject::desc()})
    EXPECT_TRUE(pl.isKindOf(c)) << dv::toUtf8(c->name());
  EXPECT_FALSE(pl.isKindOf(AcDbLine::desc()));
  EXPECT_EQ(AcDbCurve::cast(&pl), &pl);
  EXPECT_EQ(AcDbLine::cast(&pl), nullptr);
  EXPECT_EQ(AcDbLine::cast(nullptr), nullptr);
  EXPECT_EQ(acrxClassDictionary->at(L"AcDbCircle"), AcDbCircle::desc());
  // DXF names are matched ignoring case, so lower-case lwpolyline finds AcDbPolyline.
  EXPECT_EQ(dv::classByDxfName(L"lwpolyline"), AcDbPolyline::desc());
  // A made object is of its class; abstract classes make none.
  AcRxObject* made = AcDbArc::desc()->create();
  EXPECT_EQ(made->isA(), AcDbArc::desc());
  delete made;
  // AcDbCurve is abstract, so create answers nullptr instead of making an object.
  EXPECT_EQ(AcDbCurve::desc()->create(), nullptr);
  // The platform's classes stay.
  deleteAcRxClass(AcDbLine::desc());
  EXPECT_EQ(acrxClassDictionary->at(L"AcDbLine"), AcDbLine::desc());
}

TEST(RxClass, ParentsRegisteredLaterAreLinkedByTheHierarchyBuild) {
  // The parent name is not registered yet, so the class is made with no parent link.
  AcRxClass* child = newAcRxClass(L"TestChild", L"TestParent");
  EXPECT_EQ(child->myParent(), nullptr);
  // Linked to the child at once, to the rest only through it.
  AcRxClass* grandchild = newAcRxClass(L"TestGrandchild", L"TestChild");
  EXPECT_TRUE(grandchild->isDerivedFrom(child));
  EXPECT_FALSE(grandchild->isDerivedFrom(AcDbObject::desc()));
  AcRxClass* parent = newAcRxClass(L"TestParent", L"AcDbEntity");
  // The build resolves the waiting parent names. TestChild now links to TestParent, which links to
  // AcDbEntity, so the grandchild reaches the root through both.
  acrxBuildClassHierarchy();
  EXPECT_EQ(child->myParent(), parent);
  EXPECT_TRUE(child->isDerivedFrom(AcDbEntity::desc()));
  for (AcRxClass* c : {parent, AcDbEntity::desc(), AcDbObject::desc(), AcRxObject::desc()})
    EXPECT_TRUE(grandchild->isDerivedFrom(c)) << dv::toUtf8(c->name());
  EXPECT_FALSE(parent->isDerivedFrom(grandchild));
  EXPECT_EQ(newAcRxClass(L"TestChild", L"AcDbObject"), child);  // a known name answers the known class
  // Deleting a parent unlinks its children but keeps them. The child's parent goes back to null,
  // and the grandchild keeps its link to the child.
  deleteAcRxClass(parent);
  EXPECT_EQ(child->myParent(), nullptr);
  EXPECT_FALSE(child->isDerivedFrom(AcDbEntity::desc()));
  EXPECT_FALSE(grandchild->isDerivedFrom(AcDbEntity::desc()));
  EXPECT_TRUE(grandchild->isDerivedFrom(child));
  deleteAcRxClass(grandchild);
  // The test classes are removed, so the class dictionary no longer holds them and later tests
  // start from the built-in classes.
  deleteAcRxClass(child);
  EXPECT_EQ(acrxClassDictionary->at(L"TestChild"), nullptr);
}

TEST(RxClass, AParentLinkedIntoALoopAnswersInsteadOfHanging) {
  // The class names itself as its parent. After the build, myParent points at the class itself,
  // and isDerivedFrom must stop on that loop, answering true only for the class itself.
  AcRxClass* self = newAcRxClass(L"TestOwnParent", L"TestOwnParent");
  acrxBuildClassHierarchy();
  EXPECT_EQ(self->myParent(), self);
  EXPECT_TRUE(self->isDerivedFrom(self));
  EXPECT_FALSE(self->isDerivedFrom(AcDbObject::desc()));
  EXPECT_FALSE(AcDbObject::desc()->isDerivedFrom(self));
  deleteAcRxClass(self);
}

// Registers TestMarker and checks its class data. It then files an object with groups that no
// class reads, deletes the class, and expects the stored object to come back as a proxy that files
// the same text.
TEST_F(DbTest, ModuleClassRegistersFilesAndBecomesProxiesWhenRemoved) {
  EXPECT_EQ(acrxClassDictionary->at(L"TestMarker"), nullptr);  // not registered yet
  TestMarker::rxInit();
  TestMarker::rxInit();  // twice is harmless
  AcRxClass* cls = TestMarker::desc();
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->myParent(), AcDbEntity::desc());
  EXPECT_STREQ(cls->dxfName(), L"TESTMARKER");
  EXPECT_STREQ(cls->appName(), L"\"MARKERS BY TEST\"");
  EXPECT_EQ(cls->proxyFlags(), AcRx::kEraseAllowed);
  EXPECT_EQ(dv::classByDxfName(L"TESTMARKER"), cls);

  // create returns a plain AcRxObject pointer. Casting it to AcDbEntity checks the type and gives
  // append an entity pointer.
  auto* m = AcDbEntity::cast(cls->create());
  ASSERT_NE(m, nullptr);
  static_cast<TestMarker*>(m)->pos.set(3, 4, 0);
  const AcDbObjectId id = append(m);

  // Open by class; the class refuses erase until it allows it.
  TestMarker* tm = nullptr;
  // Opening with a TestMarker pointer checks the stored object's class. The same call with an
  // AcDbLine pointer below answers eNotThatKindOfClass.
  ASSERT_EQ(acdbOpenObject(tm, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(tm->erase(), Acad::eNotApplicable);
  EXPECT_FALSE(tm->isErased());
  // The copy is still a TestMarker and carries pos (3,4,0). It is not in the database, so the test
  // deletes it.
  AcDbObject* copy = AcDbObject::cast(tm->clone());
  ASSERT_NE(TestMarker::cast(copy), nullptr);
  EXPECT_EQ(TestMarker::cast(copy)->pos, AcGePoint3d(3, 4, 0));
  delete copy;
  tm->close();
  AcDbLine* notLine = nullptr;
  EXPECT_EQ(acdbOpenObject(notLine, id, AcDb::kForRead), Acad::eNotThatKindOfClass);

  // Groups no class takes (a reactor in the head, a true colour in the
  // entity's section) stay with the object.
  using dv::DxfItem;
  // Writes an object's fields to a new file filer and renders them as text, so objects are
  // compared by what they would file.
  auto fileText = [](const AcDbObject* obj) {
    AcDbDxfFiler f(AcDb::kFileFiler, obj->database());
    dv::writeObjectFields(obj, &f);
    return dv::dxfItemsToString(f.items());
  };
  ASSERT_EQ(acdbOpenObject(tm, id, AcDb::kForWrite), Acad::eOk);
  AcDbDxfFiler out(AcDb::kFileFiler, db.get());
  dv::writeObjectFields(tm, &out);
  dv::DxfItems items = out.takeItems();
  // Puts a reactor block right after the first item the object wrote.
  items.insert(items.begin() + 1, {DxfItem::ofString(102, L"{ACAD_REACTORS"),
                                   DxfItem::ofId(330, db->namedObjectsDictionaryId()), DxfItem::ofString(102, L"}")});
  // Inserting just before the TESTMARKER marker puts the 420 group at the end of the entity's
  // section, the part read through AcDbEntity::dxfInFields.
  items.insert(std::find(items.begin(), items.end(), DxfItem::ofString(100, L"TESTMARKER")), DxfItem::ofInt(420, 0xFF));
  AcDbDxfFiler in(items, AcDb::kFileFiler, db.get());
  // dxfIn must accept the extra groups and keep them, because the text filed below must equal the
  // edited item list.
  ASSERT_EQ(tm->dxfIn(&in), Acad::eOk) << in.errorMessage();
  tm->close();
  EXPECT_EQ(fileText(dv::peekObject(id)), dv::dxfItemsToString(items));

  // The module unloads: its object stays, as a proxy with the same data.
  const std::wstring before = fileText(dv::peekObject(id));
  // Deleting a module's class turns its stored objects into proxies. The object then opens as
  // AcDbProxyEntity, keeps the DXF name and files the same text as before.
  deleteAcRxClass(cls);
  EXPECT_EQ(acrxClassDictionary->at(L"TestMarker"), nullptr);
  AcDbObject* obj = nullptr;
  ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eOk);
  auto* proxy = AcDbProxyEntity::cast(obj);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->originalDxfName(), L"TESTMARKER");
  EXPECT_EQ(dv::dxfNameOf(proxy), L"TESTMARKER");
  EXPECT_EQ(fileText(proxy), before);
  obj->close();
}

// The class gives no extents or shape of its own, so the box, selection, distance and intersection
// all come from subExplode's cross. At size 4, the cross's box is (8,8) to (12,12).
TEST_F(DbTest, AModulesEntityIsBoxedHitAndIntersectedThroughItsExplodedPieces) {
  TestMarker::rxInit();
  auto* m = new TestMarker();
  m->pos.set(10, 10, 0);
  m->size = 4.0;
  append(m);

  AcDbExtents box;
  ASSERT_EQ(m->getGeomExtents(box), Acad::eOk);
  EXPECT_TRUE(box.minPoint().isEqualTo(AcGePoint3d(8, 8, 0)));
  EXPECT_TRUE(box.maxPoint().isEqualTo(AcGePoint3d(12, 12, 0)));

  // Window and crossing selection see the cross, a pick its arms.
  AcGePoint2dArray around, through, beside;
  // The square from 7 to 13 encloses the whole cross.
  for (auto [x, y] : {std::pair{7.0, 7.0}, {13.0, 7.0}, {13.0, 13.0}, {7.0, 13.0}}) around.append(AcGePoint2d(x, y));
  // The rectangle from x 11 to 14 and y 9 to 11 holds part of the horizontal arm (x 11 to 12) and
  // none of the rest, so the cross crosses it without lying inside it.
  for (auto [x, y] : {std::pair{11.0, 9.0}, {14.0, 9.0}, {14.0, 11.0}, {11.0, 11.0}}) through.append(AcGePoint2d(x, y));
  for (auto [x, y] : {std::pair{20.0, 20.0}, {21.0, 20.0}, {21.0, 21.0}}) beside.append(AcGePoint2d(x, y));
  EXPECT_TRUE(dv::entityInsidePolygon(m, around));
  EXPECT_FALSE(dv::entityInsidePolygon(m, through));
  EXPECT_TRUE(dv::entityCrossesPolygon(m, through));
  EXPECT_FALSE(dv::entityCrossesPolygon(m, beside));
  double d = -1;
  // The point (11,10.5) is 0.5 from the horizontal arm at y 10 and 1 from the vertical arm at x
  // 10, so the nearest distance is 0.5.
  ASSERT_EQ(dv::entityDistanceXY(m, AcGePoint2d(11, 10.5), d), Acad::eOk);
  EXPECT_NEAR(d, 0.5, 1e-12);

  AcDbLine across(AcGePoint3d(0, 11, 0), AcGePoint3d(20, 11, 0));
  AcGePoint3dArray points;
  // The line y = 11 meets only the vertical arm, which spans y 8 to 12, and does so at (10,11). It
  // misses the horizontal arm at y 10, so there is exactly one point.
  ASSERT_EQ(m->intersectWith(&across, AcDb::kOnBothOperands, points), Acad::eOk);
  ASSERT_EQ(points.length(), 1);
  EXPECT_TRUE(points[0].isEqualTo(AcGePoint3d(10, 11, 0)));
  // Removes the class so it does not outlast this test.
  deleteAcRxClass(TestMarker::desc());
}
