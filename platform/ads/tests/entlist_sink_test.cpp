// The two ways an entity list is made give one list: handed to a sink
// group by group as the class files it (entget, acdbEntGetX), and as the
// bag filer's own list of items (entmod's view of an object, proxies).
// And what the filing keeps between lists (the records named, the layout
// blocks) follows the changes of the drawing and is each drawing's own.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "db/dxffile.h"

#include "ent_fixture.h"

using enttest::EntTest;

namespace {

// What a sink is handed, as items: each typed put as an item of the kind
// it hands (a put under a code of another kind shows as a wrong kind).
class Recorder final : public dv::DxfItemSink {
 public:
  dv::DxfItems items;
  void put(const dv::DxfItem& item) override { items.push_back(item); }
  void insert(std::size_t at, const dv::DxfItems& more) override {
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(at, items.size())), more.begin(), more.end());
  }
  void putMarker(const dv::SubclassMarker& marker) override { add(100, dv::RbKind::kString).text = marker.text; }
  void putReal(int code, double value) override { add(code, dv::RbKind::kReal).real = value; }
  void putInt(int code, std::int64_t value) override { add(code, dv::rbKind(code)).integer = value; }
  void putPoint(int code, const AcGePoint3d& value, bool flat) override {
    dv::DxfItem& it = add(code, dv::RbKind::kPoint);
    it.point = value;
    it.flat = flat;
  }
  void putText(int code, std::wstring_view text) override { add(code, dv::RbKind::kString).text = text; }
  void putName(int code, const AcDbObjectId& id) override { add(code, dv::RbKind::kName).id = id; }

 private:
  dv::DxfItem& add(int code, dv::RbKind kind) {
    dv::DxfItem& it = items.emplace_back();
    it.code = code;
    it.kind = kind;
    return it;
  }
};

// The object's list both ways (with all its extended data), group for
// group: code, kind, value and, for points, whether the list shows them
// in 2D.
void expectOneListBothWays(const AcDbObjectId& id) {
  const dv::DxfItems listed = dv::entityListItems(id, true, {L"*"});
  Recorder sink;
  dv::DxfItems fallback;
  const dv::EntityListed how = dv::entityListTo(id, sink, fallback, true, {L"*"});
  ASSERT_NE(how, dv::EntityListed::kNone) << id.handle().text();
  const dv::DxfItems& streamed = how == dv::EntityListed::kItems ? fallback : sink.items;
  ASSERT_EQ(dv::dxfItemsToString(streamed), dv::dxfItemsToString(listed)) << id.handle().text();
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_TRUE(streamed[i] == listed[i]) << id.handle().text() << " " << dv::toUtf8(listed[i].toString());
    EXPECT_EQ(streamed[i].flat, listed[i].flat) << id.handle().text() << " " << dv::toUtf8(listed[i].toString());
  }
}

void expectEveryObjectListedOneWay(AcDbDatabase* db) {
  for (Adesk::UInt64 h : db->handles()) {
    const AcDbObjectId id = AcDbObjectId::fromParts(db->serialNumber(), h);
    if (const AcDbObject* obj = dv::peekObject(id); obj && !obj->isErased()) expectOneListBothWays(id);
  }
}

AcDbObjectId symbol(AcDb::SymbolTableKind kind, const wchar_t* name) {
  return dv::findSymbol(acdbHostApplicationServices()->workingDatabase(), kind, name);
}

std::wstring groupText(const resbuf* list, int code) {
  for (const resbuf* p = list; p; p = p->rbnext)
    if (p->restype == code) return p->resval.rstring ? p->resval.rstring : L"";
  return L"(none)";
}

bool hasGroup(const resbuf* list, int code) {
  for (const resbuf* p = list; p; p = p->rbnext)
    if (p->restype == code) return true;
  return false;
}

}  // namespace

// Every class (and a polyline's parts, an insert's block), the records and
// objects of the drawing, and the common groups away from their defaults:
// a linetype other than ByLayer, colour, lineweight, scale, invisibility,
// thickness, a normal other than +Z, paper space.
TEST_F(EntTest, EveryObjectListsTheSameThroughASinkAndAsItems) {
  addSampleBlock();
  ASSERT_EQ(registerApp(L"WIRDIR"), Acad::eOk);
  for (const enttest::Sample& s : enttest::entitySamples()) append(s.make(db.get()));

  const AcDbObjectId layer = addLayer(L"HOLES");
  auto* line = new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6));
  ASSERT_EQ(line->setLayer(layer), Acad::eOk);
  ASSERT_EQ(line->setLinetype(symbol(AcDb::kLinetypeTable, L"Continuous")), Acad::eOk);
  ASSERT_EQ(line->setColorIndex(1), Acad::eOk);
  ASSERT_EQ(line->setLineWeight(AcDb::kLnWt025), Acad::eOk);
  ASSERT_EQ(line->setLinetypeScale(2.0), Acad::eOk);
  ASSERT_EQ(line->setVisibility(AcDb::kInvisible), Acad::eOk);
  ASSERT_EQ(line->setThickness(0.5), Acad::eOk);
  ASSERT_EQ(line->setNormal(AcGeVector3d(0, 1, 0)), Acad::eOk);
  const ads_point at = {1.0, 2.0, 3.0};
  dv::RbPtr x(acutBuildList(1001, L"WIRDIR", 1000, L"cw", 1010, at, 1070, 3, 0));
  ASSERT_EQ(line->setXData(x.get()), Acad::eOk);
  append(line);
  auto* byBlock = new AcDbCircle(AcGePoint3d(1, 1, 1), AcGeVector3d(1, 1, 1), 2.0);
  ASSERT_EQ(byBlock->setLinetype(symbol(AcDb::kLinetypeTable, L"ByBlock")), Acad::eOk);
  appendTo(db->paperSpaceId(), byBlock);
  appendTo(db->paperSpaceId(), new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, -1), 1.0, 0.5, 4.0));

  expectEveryObjectListedOneWay(db.get());
}

// Drawings other programs wrote: kept groups, proxies, records and
// objects of every kind, entities in paper space.
TEST_F(EntTest, DrawingsOfOtherProgramsListTheSameThroughASinkAndAsItems) {
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(DORVANE_SOURCE_DIR) / "tests" / "data" / "dxf-corpus";
  for (const char* file : {"dxfjs-testmodelpaperspace.dxf", "dxfjs-entities.dxf", "dxfjs-texts.dxf",
                           "dxfjs-lwpolylines.dxf", "dxf-parser-blocks2.dxf", "dxf-parser-extendeddata.dxf"}) {
    SCOPED_TRACE(file);
    std::unique_ptr<AcDbDatabase> read;
    std::wstring message;
    ASSERT_EQ(dv::readDxfFile(corpus / file, read, &message), Acad::eOk) << dv::toUtf8(message);
    expectEveryObjectListedOneWay(read.get());
  }
}

// The filing keeps what it looked up while the drawing does not change:
// a record renamed (by its setter or by its list), a linetype changed, an
// entity moved into paper space shows at once.
TEST_F(EntTest, ListsFollowRenamedRecordsAndMovedEntities) {
  const AcDbObjectId layer = addLayer(L"CUT");
  auto* dash = new AcDbLinetypeTableRecord();
  ASSERT_EQ(dash->setName(L"DASH1"), Acad::eOk);
  const AcDbObjectId dashId = addRecord(AcDb::kLinetypeTable, dash);
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  ASSERT_EQ(line->setLayer(layer), Acad::eOk);
  const AcDbObjectId id = append(line);
  ads_name e;
  nameOf(id, e);
  auto list = [&] { return dv::RbPtr(acdbEntGet(e)); };

  dv::RbPtr before(list());
  EXPECT_EQ(groupText(before.get(), 8), L"CUT");
  EXPECT_FALSE(hasGroup(before.get(), 6)) << "ByLayer is left out";
  EXPECT_FALSE(hasGroup(before.get(), 67));

  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, layer, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(rec->setName(L"CUT2"), Acad::eOk);
  rec->close();
  EXPECT_EQ(groupText(list().get(), 8), L"CUT2");

  // Renamed through the record's own list, and by filing into the record
  // while it is open (a list made meanwhile).
  ads_name r;
  ASSERT_EQ(acdbTblObjName(L"LAYER", L"CUT2", r), RTNORM);
  dv::RbPtr mod(acutBuildList(-1, r, 2, L"CUT3", 0));
  ASSERT_EQ(acdbEntMod(mod.get()), RTNORM);
  EXPECT_EQ(groupText(list().get(), 8), L"CUT3");
  ASSERT_EQ(acdbOpenObject(rec, layer, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(groupText(list().get(), 8), L"CUT3");
  AcDbDxfFiler in({dv::DxfItem::ofString(2, L"CUT4")}, AcDb::kBagFiler, db.get());
  EXPECT_EQ(rec->dxfInFields(&in), Acad::eOk);
  EXPECT_EQ(groupText(list().get(), 8), L"CUT4");
  rec->close();

  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(ent->setLinetype(dashId), Acad::eOk);
  ent->close();
  EXPECT_EQ(groupText(list().get(), 6), L"DASH1");
  AcDbLinetypeTableRecord* lt = nullptr;
  ASSERT_EQ(acdbOpenObject(lt, dashId, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(lt->setName(L"DASH2"), Acad::eOk);
  lt->close();
  EXPECT_EQ(groupText(list().get(), 6), L"DASH2");
  ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(ent->setLinetype(symbol(AcDb::kLinetypeTable, L"ByLayer")), Acad::eOk);
  ent->close();
  EXPECT_FALSE(hasGroup(list().get(), 6));

  // An entity put in paper space after lists were made carries 67 1.
  ads_name p;
  nameOf(appendTo(db->paperSpaceId(), new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0))), p);
  dv::RbPtr paperList(acdbEntGet(p));
  ASSERT_TRUE(hasGroup(paperList.get(), 67));
  for (const resbuf* g = paperList.get(); g; g = g->rbnext) {
    if (g->restype != 67) continue;
    EXPECT_EQ(g->resval.rint, 1);
  }
  EXPECT_FALSE(hasGroup(list().get(), 67));
}

// What the filing keeps is each drawing's own: two drawings whose layers
// and lines have the same handles list each its own layer, turn by turn,
// also after one of them renames its layer.
TEST_F(EntTest, ListsOfTwoDrawingsNameTheirOwnRecords) {
  struct Drawing {
    std::unique_ptr<AcDbDatabase> db;
    AcDbObjectId layer, line;
  };
  auto make = [](const wchar_t* layerName) {
    Drawing d{std::make_unique<AcDbDatabase>(true), {}, {}};
    auto* rec = new AcDbLayerTableRecord();
    EXPECT_EQ(rec->setName(layerName), Acad::eOk);
    d.layer = dvtest::addRecord(d.db.get(), AcDb::kLayerTable, rec);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    EXPECT_EQ(line->setLayer(d.layer), Acad::eOk);
    d.line = dvtest::appendTo(d.db->modelSpaceId(), line);
    return d;
  };
  const Drawing cut = make(L"CUT");
  const Drawing mill = make(L"MILL");
  ASSERT_EQ(cut.layer.handleValue(), mill.layer.handleValue());
  ASSERT_EQ(cut.line.handleValue(), mill.line.handleValue());
  auto layerOf = [](const Drawing& d) {
    ads_name e;
    nameOf(d.line, e);
    return groupText(dv::RbPtr(acdbEntGet(e)).get(), 8);
  };
  for (int turn = 0; turn < 2; ++turn) {
    EXPECT_EQ(layerOf(cut), L"CUT");
    EXPECT_EQ(layerOf(mill), L"MILL");
  }
  AcDbLayerTableRecord* rec = nullptr;
  ASSERT_EQ(acdbOpenObject(rec, mill.layer, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(rec->setName(L"MILL2"), Acad::eOk);
  rec->close();
  EXPECT_EQ(layerOf(mill), L"MILL2");
  EXPECT_EQ(layerOf(cut), L"CUT");
}
