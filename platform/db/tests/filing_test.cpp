// Every class files itself through both filers: a copy made through the
// binary filer and one read back from DXF items equal the original (their
// DXF items compare equal), and the ADS-list forms tolerate what such lists do.

#include <array>
#include <cmath>
#include <functional>

#include "base/strutil.h"
#include "db/dbtablecatalog.h"

#include "dbtest.h"

using dvtest::DbTest;
using dvtest::sameItems;

namespace {

struct Sample {
  const char* name;
  std::function<AcDbObject*(AcDbDatabase*)> make;
};

AcDbObjectId recordId(AcDbDatabase* db, AcDb::SymbolTableKind kind, const wchar_t* name) {
  return dv::findSymbol(db, kind, name);
}

std::vector<Sample> samples() {
  return {
      {"line", [](AcDbDatabase*) {
         auto* l = new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6));
         l->setThickness(0.5);
         l->setColorIndex(3);
         l->setLinetypeScale(2.5);
         return l;
       }},
      {"circle off-axis", [](AcDbDatabase*) { return new AcDbCircle(AcGePoint3d(1, 2, 3), AcGeVector3d(1, 1, 1), 2.5); }},
      {"arc", [](AcDbDatabase*) {
         auto* a = new AcDbArc(AcGePoint3d(1, 1, 0), 3.0, 0.3, 5.9);
         a->setVisibility(AcDb::kInvisible);
         return a;
       }},
      {"point", [](AcDbDatabase*) {
         auto* p = new AcDbPoint(AcGePoint3d(7, 8, 9));
         p->setEcsRotation(0.25);
         return p;
       }},
      {"ray", [](AcDbDatabase*) {
         auto* r = new AcDbRay();
         r->setBasePoint(AcGePoint3d(1, 1, 0));
         r->setUnitDir(AcGeVector3d(0, 2, 0));
         return r;
       }},
      {"xline", [](AcDbDatabase*) {
         auto* x = new AcDbXline();
         x->setUnitDir(AcGeVector3d(1, 1, 0));
         return x;
       }},
      {"face", [](AcDbDatabase*) {
         return new AcDbFace(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 1), AcGePoint3d(0, 1, 0), true,
                             false, true, false);
       }},
      {"lwpolyline", [](AcDbDatabase*) {
         auto* pl = new AcDbPolyline();
         pl->addVertexAt(0, AcGePoint2d(0, 0), 0.5, 0.1, 0.2);
         pl->addVertexAt(1, AcGePoint2d(10, 0), 0.0, 0.3, 0.3);
         pl->addVertexAt(2, AcGePoint2d(10, 5), -1.0);
         pl->setClosed(true);
         pl->setElevation(2.0);
         pl->setLineWeight(AcDb::kLnWt000);
         return pl;
       }},
      {"lwpolyline tilted", [](AcDbDatabase*) {
         auto* pl = new AcDbPolyline();
         pl->setConstantWidth(0.25);
         pl->addVertexAt(0, AcGePoint2d(1, 2), 0.3);
         pl->addVertexAt(1, AcGePoint2d(4, 2));
         pl->setPlinegen(true);
         pl->setThickness(1.5);
         pl->setNormal(AcGeVector3d(0, 1, 1));
         return pl;
       }},
      {"text", [](AcDbDatabase* db) {
         auto* t = new AcDbText(AcGePoint3d(1, 2, 0), L"Hello", recordId(db, AcDb::kTextStyleTable, L"Standard"), 2.5, 0.5);
         t->setHorizontalMode(AcDb::kTextRight);
         t->setVerticalMode(AcDb::kTextVertMid);
         t->setAlignmentPoint(AcGePoint3d(5, 2, 0));
         t->setWidthFactor(0.8);
         return t;
       }},
      {"mtext", [](AcDbDatabase* db) {
         auto* m = new AcDbMText();
         m->setLocation(AcGePoint3d(3, 4, 0));
         m->setContents(std::wstring(600, L'x').c_str());
         m->setTextHeight(3.5);
         m->setAttachment(AcDbMText::kMiddleLeft);
         m->setRotation(0.75);
         m->setTextStyle(recordId(db, AcDb::kTextStyleTable, L"Standard"));
         return m;
       }},
      {"block reference", [](AcDbDatabase* db) {
         auto* r = new AcDbBlockReference(AcGePoint3d(5, 5, 0), recordId(db, AcDb::kBlockTable, L"*Paper_Space"));
         r->setScaleFactors(AcGeScale3d(2, 2, 2));
         r->setRotation(1.0);
         return r;
       }},
      {"2d vertex", [](AcDbDatabase*) { return new AcDb2dVertex(AcGePoint3d(1, 2, 0), 0.4, 0.1, 0.2); }},
      {"2d vertex with tangent", [](AcDbDatabase*) {
         auto* v = new AcDb2dVertex(AcGePoint3d(1, 2, 0));
         v->setTangent(2.5);
         return v;
       }},
      {"2d polyline", [](AcDbDatabase*) {
         AcDb2dPolyline* pl = dvtest::new2dPolyline({{0, 0}, {4, 0, 0.5}}, true, 1.5);
         pl->setPolyType(AcDb::k2dQuadSplinePoly);
         pl->setThickness(0.5);
         pl->setDefaultStartWidth(0.1);
         pl->setNormal(AcGeVector3d(1, 0, 1));
         return pl;
       }},
      {"group", [](AcDbDatabase*) {
         auto* g = new AcDbGroup(L"parts", false);
         return g;
       }},
      {"layer", [](AcDbDatabase* db) {
         auto* l = new AcDbLayerTableRecord();
         l->setName(L"MARK");
         l->setColorIndex(5);
         l->setIsOff(true);
         l->setIsLocked(true);
         l->setLinetypeObjectId(recordId(db, AcDb::kLinetypeTable, L"Continuous"));
         return l;
       }},
      {"linetype", [](AcDbDatabase*) {
         auto* t = new AcDbLinetypeTableRecord();
         t->setName(L"DASHED");
         t->setComments(L"__ __");
         t->setNumDashes(2);
         t->setDashLengthAt(0, 0.5);
         t->setDashLengthAt(1, -0.25);
         t->setPatternLength(0.75);
         return t;
       }},
      {"text style", [](AcDbDatabase*) {
         auto* s = new AcDbTextStyleTableRecord();
         s->setName(L"NOTE");
         s->setTextSize(3.0);
         s->setObliquingAngle(0.2);
         s->setFileName(L"romans.shx");
         return s;
       }},
      {"dimension style", [](AcDbDatabase*) {
         auto* d = new AcDbDimStyleTableRecord();
         d->setName(L"ORD");
         d->setDimscale(2.0);
         d->setDimdec(3);
         return d;
       }},
      {"linetype with a text element", [](AcDbDatabase* db) {
         // A dash's element (74 and what places its text) as a file brings it.
         using dv::DxfItem;
         auto* t = new AcDbLinetypeTableRecord();
         AcDbDxfFiler f({DxfItem::ofString(100, L"AcDbSymbolTableRecord"),
                         DxfItem::ofString(100, L"AcDbLinetypeTableRecord"), DxfItem::ofString(2, L"GAS"),
                         DxfItem::ofInt(73, 2), DxfItem::ofReal(40, 1.0), DxfItem::ofReal(49, 0.75),
                         DxfItem::ofInt(74, 0), DxfItem::ofReal(49, -0.25), DxfItem::ofInt(74, 2),
                         DxfItem::ofInt(75, 0), DxfItem::ofId(340, recordId(db, AcDb::kTextStyleTable, L"Standard")),
                         DxfItem::ofReal(46, 0.1), DxfItem::ofReal(44, -0.1), DxfItem::ofString(9, L"GAS")},
                        AcDb::kBagFiler, db);
         EXPECT_EQ(t->dxfIn(&f), Acad::eOk) << f.errorMessage();
         return t;
       }},
      {"application", [](AcDbDatabase*) {
         auto* a = new AcDbRegAppTableRecord();
         a->setName(L"WIRDIR");
         return a;
       }},
      {"viewport", [](AcDbDatabase*) {
         auto* v = new AcDbViewportTableRecord();
         v->setName(L"*Active");
         return v;
       }},
      {"view", [](AcDbDatabase*) {
         auto* v = new AcDbViewTableRecord();
         v->setName(L"TOP");
         return v;
       }},
      {"user coordinate system", [](AcDbDatabase*) {
         auto* u = new AcDbUCSTableRecord();
         u->setName(L"DIE");
         return u;
       }},
      {"block", [](AcDbDatabase*) {
         auto* b = new AcDbBlockTableRecord();
         b->setName(L"*U7");
         b->setOrigin(AcGePoint3d(1, 2, 3));
         return b;
       }},
      {"dimension style table", [](AcDbDatabase*) { return dv::newSymbolTable(AcDb::kDimStyleTable); }},
      {"dictionary", [](AcDbDatabase*) { return new AcDbDictionary(); }},
  };
}

dv::DxfItems itemsOf(const AcDbObject* obj, AcDb::FilerType type, AcDbDatabase* db) {
  AcDbDxfFiler f(type, db);
  EXPECT_EQ(obj->dxfOutFields(&f), Acad::eOk);
  return f.items();
}

}  // namespace

TEST_F(DbTest, EveryClassRoundTripsThroughBothFilers) {
  ASSERT_EQ(registerApp(L"TESTAPP"), Acad::eOk);
  for (const Sample& s : samples()) {
    SCOPED_TRACE(s.name);
    AcDbObject* original = s.make(db.get());
    resbuf* xd = acutBuildList(1001, L"TESTAPP", 1000, L"tag", 1040, 2.5, 0);
    ASSERT_EQ(original->setXData(xd), Acad::eOk);
    acutRelRb(xd);

    // Binary: a copy outside the database with the same data.
    AcDbObject* copy = AcDbObject::cast(original->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->isA(), original->isA());
    for (AcDb::FilerType type : {AcDb::kBagFiler, AcDb::kFileFiler})
      EXPECT_EQ(itemsOf(copy, type, db.get()), itemsOf(original, type, db.get()));  // bit for bit
    resbuf* copied = copy->xData(L"TESTAPP");
    EXPECT_EQ(dv::rbToString(copied), L"(1001 . \"TESTAPP\") (1000 . \"tag\") (1040 . 2.5)");
    acutRelRb(copied);

    // DXF, in both the file form (degrees) and the list form (radians).
    for (AcDb::FilerType type : {AcDb::kBagFiler, AcDb::kFileFiler}) {
      AcDbDxfFiler out(type, db.get());
      ASSERT_EQ(original->dxfOut(&out), Acad::eOk);
      AcDbDxfFiler in(out.takeItems(), type, db.get());
      AcDbObject* back = AcDbObject::cast(original->isA()->create());
      ASSERT_EQ(back->dxfIn(&in), Acad::eOk) << in.errorMessage();
      EXPECT_TRUE(sameItems(itemsOf(back, type, db.get()), itemsOf(original, type, db.get())));
      resbuf* x = back->xData();
      EXPECT_NE(x, nullptr);
      acutRelRb(x);
      delete back;
    }
    delete copy;
    delete original;
  }
}

TEST_F(DbTest, AngleUnitsFollowTheFilerKind) {
  AcDbArc arc(AcGePoint3d(0, 0, 0), 1.0, kGePi / 2, kGePi);
  AcDbDxfFiler file(AcDb::kFileFiler, db.get());
  arc.dxfOutFields(&file);
  AcDbDxfFiler bag(AcDb::kBagFiler, db.get());
  arc.dxfOutFields(&bag);
  auto angle = [](const AcDbDxfFiler& f, int code) {
    for (const dv::DxfItem& it : f.items())
      if (it.code == code) return it.real;
    return -1.0;
  };
  EXPECT_DOUBLE_EQ(angle(file, 50), 90.0);
  EXPECT_DOUBLE_EQ(angle(bag, 51), kGePi);

  // A text style's obliquing angle too.
  AcDbTextStyleTableRecord style;
  style.setObliquingAngle(kGePi / 12);
  AcDbDxfFiler styleFile(AcDb::kFileFiler, db.get());
  style.dxfOutFields(&styleFile);
  AcDbDxfFiler styleBag(AcDb::kBagFiler, db.get());
  style.dxfOutFields(&styleBag);
  EXPECT_DOUBLE_EQ(angle(styleFile, 50), 15.0);
  EXPECT_DOUBLE_EQ(angle(styleBag, 50), kGePi / 12);
}

TEST_F(DbTest, ListsWithoutSubclassMarkersStillReachEveryClass) {
  // What an entity list built by hand looks like: no 100 groups, any order.
  resbuf* list = acutBuildList(10, std::array<double, 3>{1, 2, 0}.data(), 8, L"0", 62, 1, 11,
                               std::array<double, 3>{4, 6, 0}.data(), 0);
  AcDbDxfFiler bag(dv::dxfItemsFromList(list), AcDb::kBagFiler, db.get());
  acutRelRb(list);
  AcDbLine line;
  ASSERT_EQ(line.dxfInFields(&bag), Acad::eOk) << bag.errorMessage();
  EXPECT_EQ(line.startPoint(), AcGePoint3d(1, 2, 0));
  EXPECT_EQ(line.endPoint(), AcGePoint3d(4, 6, 0));
  EXPECT_EQ(line.colorIndex(), 1);

  // A file record without its markers is refused.
  resbuf* bad = acutBuildList(8, L"0", 10, std::array<double, 3>{1, 2, 0}.data(), 0);
  AcDbDxfFiler file(dv::dxfItemsFromList(bad), AcDb::kFileFiler, db.get());
  acutRelRb(bad);
  AcDbLine l2;
  EXPECT_EQ(l2.dxfInFields(&file), Acad::eBadDxfSequence);
}

TEST_F(DbTest, DxfInputErrorsLeaveTheObjectUnchanged) {
  struct Case {
    const char* what;
    dv::DxfItems items;
    AcDb::FilerType type;
    Acad::ErrorStatus expect;
  };
  using dv::DxfItem;
  auto lw = [](std::initializer_list<DxfItem> tail) {
    dv::DxfItems v = {DxfItem::ofString(100, L"AcDbEntity"), DxfItem::ofString(8, L"0"),
                      DxfItem::ofString(100, L"AcDbPolyline")};
    v.insert(v.end(), tail);
    return v;
  };
  const Case cases[] = {
      {"count disagrees", lw({DxfItem::ofInt(90, 3), DxfItem::ofPoint(10, AcGePoint3d(0, 0, 0))}), AcDb::kFileFiler,
       Acad::eBadDxfSequence},
      {"unknown layer",
       {DxfItem::ofString(100, L"AcDbEntity"), DxfItem::ofString(8, L"NOPE"), DxfItem::ofString(100, L"AcDbPolyline")},
       AcDb::kFileFiler, Acad::eInvalidLayer},
      {"string where a point belongs", lw({DxfItem::ofString(10, L"x")}), AcDb::kFileFiler, Acad::eBadDxfSequence},
      {"negative width", lw({DxfItem::ofPoint(10, AcGePoint3d(0, 0, 0)), DxfItem::ofReal(40, -1.0)}), AcDb::kBagFiler,
       Acad::eBadDxfSequence},
      {"negative constant width", lw({DxfItem::ofReal(43, -0.5), DxfItem::ofPoint(10, AcGePoint3d(0, 0, 0))}),
       AcDb::kBagFiler, Acad::eBadDxfSequence},
      {"vertex not finite", lw({DxfItem::ofPoint(10, AcGePoint3d(std::nan(""), 0, 0))}), AcDb::kBagFiler,
       Acad::eBadDxfSequence},
      {"colour out of range",
       {DxfItem::ofString(100, L"AcDbEntity"), DxfItem::ofString(8, L"0"), DxfItem::ofInt(62, 300),
        DxfItem::ofString(100, L"AcDbPolyline")},
       AcDb::kBagFiler, Acad::eInvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbPolyline pl;
    pl.addVertexAt(0, AcGePoint2d(5, 5));
    const std::wstring before = dvtest::dxfText(&pl);
    AcDbDxfFiler f(c.items, c.type, db.get());
    EXPECT_EQ(pl.dxfInFields(&f), c.expect);
    EXPECT_FALSE(f.errorMessage().empty());
    EXPECT_EQ(dvtest::dxfText(&pl), before);
  }
}

// Records, dictionaries and groups refuse a read as a whole: a value that
// does not fit, or a name the record cannot take, leaves everything the
// same list brought unset.
TEST_F(DbTest, RecordDictionaryAndGroupInputErrorsLeaveTheObjectUnchanged) {
  using dv::DxfItem;
  const AcDbObjectId mark = addLayer(L"MARK");
  auto* dashed = new AcDbLinetypeTableRecord();
  dashed->setName(L"DASHED");
  dashed->setNumDashes(2);
  const AcDbObjectId dashedId = addRecord(AcDb::kLinetypeTable, dashed);
  const AcDbObjectId group = addGroup(L"G", L"parts", {append(new AcDbPoint(AcGePoint3d(0, 0, 0)))});
  auto record = [](const wchar_t* kind, std::initializer_list<DxfItem> tail) {
    dv::DxfItems v = {DxfItem::ofString(100, L"AcDbSymbolTableRecord"), DxfItem::ofString(100, kind)};
    v.insert(v.end(), tail);
    return v;
  };
  const dv::DxfItems thirteenDashes = [&] {
    dv::DxfItems v = record(L"AcDbLinetypeTableRecord", {DxfItem::ofString(3, L"changed")});
    for (int i = 0; i < 13; ++i) v.push_back(DxfItem::ofReal(49, 0.5));
    return v;
  }();
  struct Case {
    const char* what;
    AcDbObjectId target;
    dv::DxfItems items;
    AcDb::FilerType type;
    Acad::ErrorStatus expect;
  };
  const Case cases[] = {
      {"a name another layer has", mark,
       record(L"AcDbLayerTableRecord", {DxfItem::ofInt(62, 3), DxfItem::ofString(2, L"0")}), AcDb::kBagFiler,
       Acad::eDuplicateRecordName},
      {"a name a command would not accept, from a list", mark,
       record(L"AcDbLayerTableRecord", {DxfItem::ofString(2, L"A<B"), DxfItem::ofInt(62, 3)}), AcDb::kBagFiler,
       Acad::eInvalidSymbolTableName},
      {"a name that is no name, from a file", mark,
       record(L"AcDbLayerTableRecord", {DxfItem::ofString(2, L"A\tB"), DxfItem::ofInt(62, 3)}), AcDb::kFileFiler,
       Acad::eInvalidSymbolTableName},
      {"a required record renamed", db->clayer(),
       record(L"AcDbLayerTableRecord", {DxfItem::ofString(2, L"ZERO"), DxfItem::ofInt(62, 3)}), AcDb::kBagFiler,
       Acad::eIllegalReplacement},
      {"thirteen dashes", dashedId, thirteenDashes, AcDb::kBagFiler, Acad::eBadDxfSequence},
      {"a dash count out of range", dashedId,
       record(L"AcDbLinetypeTableRecord", {DxfItem::ofString(3, L"changed"), DxfItem::ofInt(73, 13)}),
       AcDb::kBagFiler, Acad::eBadDxfSequence},
      {"a text variable given a number", db->dimstyle(),
       record(L"AcDbDimStyleTableRecord", {DxfItem::ofReal(40, 9.0), DxfItem::ofReal(3, 1.0)}), AcDb::kBagFiler,
       Acad::eBadDxfSequence},
      {"a dictionary entry naming no object", db->namedObjectsDictionaryId(),
       {DxfItem::ofString(100, L"AcDbDictionary"), DxfItem::ofInt(281, 2), DxfItem::ofString(3, L"X"),
        DxfItem::ofString(350, L"1F")},
       AcDb::kFileFiler, Acad::eBadDxfSequence},
      {"a member that is no object", group,
       {DxfItem::ofString(100, L"AcDbGroup"), DxfItem::ofString(300, L"changed"), DxfItem::ofString(340, L"1F")},
       AcDb::kBagFiler, Acad::eBadDxfSequence},
  };
  auto text = [](const AcDbObject* obj) {
    AcDbDxfFiler f(AcDb::kBagFiler, obj->database());
    dv::writeObjectFields(obj, &f);
    return dv::dxfItemsToString(f.items());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, c.target, AcDb::kForWrite), Acad::eOk);
    const std::wstring before = text(obj);
    AcDbDxfFiler f(c.items, c.type, db.get());
    EXPECT_EQ(obj->dxfIn(&f), c.expect);
    EXPECT_FALSE(f.errorMessage().empty());
    EXPECT_EQ(text(obj), before);
    obj->close();
  }
}

TEST_F(DbTest, PolylineListVertexOwnsTheWidthsAfterIt) {
  using dv::DxfItem;
  dv::DxfItems items = {DxfItem::ofString(100, L"AcDbPolyline"), DxfItem::ofInt(90, 2), DxfItem::ofReal(43, 0.5),
                        DxfItem::ofPoint(10, AcGePoint3d(0, 0, 0)), DxfItem::ofReal(42, 1.0),
                        DxfItem::ofPoint(10, AcGePoint3d(2, 0, 0)), DxfItem::ofReal(41, 0.25)};
  AcDbDxfFiler f(items, AcDb::kBagFiler, db.get());
  AcDbPolyline pl;
  ASSERT_EQ(pl.dxfInFields(&f), Acad::eOk) << f.errorMessage();
  ASSERT_EQ(pl.numVerts(), 2u);
  double b = 0, s = 0, e = 0;
  pl.getBulgeAt(0, b);
  EXPECT_EQ(b, 1.0);
  pl.getWidthsAt(0, s, e);
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(e, 0.5);
  pl.getWidthsAt(1, s, e);
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(e, 0.25);
}

// A drawing file gives a polyline's constant width (43) only when every
// vertex has it; widths that differ leave it out, since 43 would contradict
// them. Entity lists always carry it, 0 when the widths differ.
TEST_F(DbTest, PolylineConstantWidthIsFiledOnlyWhenTheWidthsAgree) {
  struct Case {
    const char* what;
    double widths[4];  // start and end width of the two vertices
    bool fileHas43;
    double listWidth;
  } cases[] = {
      {"no widths", {0, 0, 0, 0}, true, 0.0},
      {"one width", {0.5, 0.5, 0.5, 0.5}, true, 0.5},
      {"a tapered segment", {0.5, 0.25, 0.5, 0.5}, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbPolyline pl;
    pl.addVertexAt(0, AcGePoint2d(0, 0), 0.0, c.widths[0], c.widths[1]);
    pl.addVertexAt(1, AcGePoint2d(5, 0), 0.0, c.widths[2], c.widths[3]);
    const auto constantWidths = [](const dv::DxfItems& items) {
      std::vector<double> out;
      for (const dv::DxfItem& it : items)
        if (it.code == 43) out.push_back(it.real);
      return out;
    };
    AcDbDxfFiler file(AcDb::kFileFiler, db.get());
    ASSERT_EQ(pl.dxfOutFields(&file), Acad::eOk);
    EXPECT_EQ(constantWidths(file.items()), c.fileHas43 ? std::vector<double>{c.widths[0]} : std::vector<double>{});
    AcDbDxfFiler list(AcDb::kBagFiler, db.get());
    ASSERT_EQ(pl.dxfOutFields(&list), Acad::eOk);
    EXPECT_EQ(constantWidths(list.items()), std::vector<double>{c.listWidth});
    // Each form reads back as the same widths.
    for (AcDbDxfFiler* written : {&file, &list}) {
      AcDbDxfFiler back(written->items(), written->filerType(), db.get());
      AcDbPolyline copy;
      ASSERT_EQ(copy.dxfInFields(&back), Acad::eOk) << back.errorMessage();
      double s = 0, e = 0;
      copy.getWidthsAt(0, s, e);
      EXPECT_EQ(s, c.widths[0]);
      EXPECT_EQ(e, c.widths[1]);
    }
  }
}

TEST(DwgFiler, ReadingInAnotherOrderIsAnErrorNotGarbage) {
  AcDbDwgFiler f;
  f.writeDouble(1.5);
  f.writeString(L"abc");
  f.rewind();
  Adesk::Int32 i = 7;
  EXPECT_EQ(f.readInt32(&i), Acad::eFilerError);
  EXPECT_EQ(i, 0);
  double d = 0;
  EXPECT_EQ(f.readDouble(&d), Acad::eFilerError);  // the error stays
  f.resetFilerStatus();
  f.rewind();
  EXPECT_EQ(f.readDouble(&d), Acad::eOk);
  ACHAR* s = nullptr;
  EXPECT_EQ(f.readString(&s), Acad::eOk);
  EXPECT_STREQ(s, L"abc");
  acutDelBuffer(s);
  EXPECT_EQ(f.readDouble(&d), Acad::eEndOfFile);
}

// The typed writers add their item to the list in place; a value taken from
// an item of that same list must be copied before the list grows (ASan
// reports the read of a moved list otherwise), and lands converted to the
// form its code carries.
TEST(DxfFilerWrites, ValuesFromTheFilersOwnListSurviveItsGrowth) {
  const std::wstring text = L"a text long enough to live on the heap";
  const AcGePoint3d point(1, 2, 3);
  // A filer whose list is full, so that the next write moves it.
  auto fullFiler = [&] {
    dv::DxfItems start{dv::DxfItem::ofString(1, text), dv::DxfItem::ofPoint(10, point)};
    start.shrink_to_fit();
    return std::make_unique<AcDbDxfFiler>(std::move(start), AcDb::kBagFiler);
  };
  const std::vector<std::function<void(AcDbDxfFiler&)>> writes{
      [](AcDbDxfFiler& f) { f.writeItem(1, f.items()[0].text); },
      [](AcDbDxfFiler& f) { f.writeItem(1, f.items()[0].text.c_str()); },
      [](AcDbDxfFiler& f) { f.writeItem(10, f.items()[1].point); },
  };
  for (const auto& write : writes) {
    auto f = fullFiler();
    write(*f);
    ASSERT_EQ(f->items().size(), 3u);
    EXPECT_EQ(f->items()[2], f->items()[2].code == 1 ? dv::DxfItem::ofString(1, text) : dv::DxfItem::ofPoint(10, point));
  }
  auto f = fullFiler();
  f->writeItem(40, Adesk::Int32(7));  // a real code given an integer
  EXPECT_EQ(f->items().back().kind, dv::RbKind::kReal);
  EXPECT_EQ(f->items().back().real, 7.0);
}

// Subclass markers are counted as the classes read them, without case: a
// marker spelt in another case is the same marker's next occurrence, past
// the few markers the count keeps in place as well as within them.
TEST(SubclassMarkers, AreCountedWithoutCaseBeyondTheFewKeptInPlace) {
  std::vector<std::wstring> markers;
  for (int i = 0; i < 20; ++i) markers.push_back(L"AcDbMarker" + std::to_wstring(i));
  markers.push_back(L"");
  dv::MarkerCount count;
  for (const std::wstring& m : markers) EXPECT_EQ(count.next(m), 0) << dv::toUtf8(m);
  const std::vector<std::wstring> upper = [&] {
    std::vector<std::wstring> out;
    for (const std::wstring& m : markers) out.push_back(dv::toUpper(m));
    return out;
  }();
  for (const std::wstring& m : upper) EXPECT_EQ(count.next(m), 1) << dv::toUtf8(m);
  for (const std::wstring& m : markers) EXPECT_EQ(count.count(m), 2) << dv::toUtf8(m);
  EXPECT_EQ(count.count(L"AcDbMarker"), 0) << "a marker that is a prefix of others is not one of them";
  EXPECT_TRUE(dv::sameMarker(L"AcDbText", L"ACDBTEXT"));
  EXPECT_FALSE(dv::sameMarker(L"AcDbText", L"AcDbText2"));
}
