// INSERT: exploded drawings and blocks, named block references, where a
// drawing file is looked for, and the sequences that are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "ads/entfuncs.h"
#include "ads/rbutil.h"
#include "base/session.h"
#include "base/strutil.h"
#include "db/tests/dbtest.h"
#include "editor/editor.h"
#include "editor/inputwords.h"
#include "editor/insertcmd.h"
#include "win/winenv.h"

namespace {

namespace fs = std::filesystem;

AcDbObjectId addRecord(AcDbDatabase* db, AcDb::SymbolTableKind kind, AcDbSymbolTableRecord* rec, const wchar_t* name) {
  EXPECT_EQ(rec->setName(name), Acad::eOk);
  AcDbSymbolTable* table = nullptr;
  EXPECT_EQ(acdbOpenObject(table, db->symbolTableId(kind), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(table->add(id, rec), Acad::eOk);
  rec->close();
  table->close();
  return id;
}

AcDbObjectId newLayer(AcDbDatabase* db, const wchar_t* name, short color, AcDbObjectId linetype = AcDbObjectId()) {
  auto* rec = new AcDbLayerTableRecord();
  rec->setColorIndex(color);
  if (!linetype.isNull()) rec->setLinetypeObjectId(linetype);
  return addRecord(db, AcDb::kLayerTable, rec, name);
}

AcDbObjectId appendTo(AcDbObjectId blockId, AcDbEntity* ent, AcDbObjectId layer) {
  if (!layer.isNull()) ent->setLayer(layer);
  AcDbBlockTableRecord* block = nullptr;
  EXPECT_EQ(acdbOpenObject(block, blockId, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(block->appendAcDbEntity(id, ent), Acad::eOk);
  block->close();
  ent->close();
  return id;
}

// The template drawing built in code: layers MARK (red, DASHED), WIR
// (green) and 0 (blue), a line on MARK from (0,0) to (10,0) and a circle on
// WIR about (5,0) with radius 2.
std::unique_ptr<AcDbDatabase> buildTemplate() {
  auto db = std::make_unique<AcDbDatabase>(true);
  auto* dashed = new AcDbLinetypeTableRecord();
  dashed->setComments(L"Dashed __ __");
  const AcDbObjectId dashedId = addRecord(db.get(), AcDb::kLinetypeTable, dashed, L"DASHED");
  const AcDbObjectId mark = newLayer(db.get(), L"MARK", 1, dashedId);
  const AcDbObjectId wir = newLayer(db.get(), L"WIR", 3);
  AcDbLayerTableRecord* zero = nullptr;
  EXPECT_EQ(acdbOpenObject(zero, dv::findSymbol(db.get(), AcDb::kLayerTable, L"0"), AcDb::kForWrite), Acad::eOk);
  zero->setColorIndex(5);
  zero->close();
  appendTo(db->modelSpaceId(), new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)), mark);
  appendTo(db->modelSpaceId(), new AcDbCircle(AcGePoint3d(5, 0, 0), AcGeVector3d::kZAxis, 2.0), wir);
  return db;
}

class InsertTest : public dvtest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    dv::resetSession();
    dv::resetEditor();
    dv::resetDocuments();
    root = fs::path(::testing::TempDir()) / ("dv_insert_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "install");
    fs::create_directories(root / "drawings");
    dv::setDocumentDatabase(acDocManager->curDocument(), db.get());
    dv::setDocumentPath(acDocManager->curDocument(), dv::fromUtf8((root / "drawings" / "part.dxf").string()));
    setInstallFolder(dv::fromUtf8((root / "install").string()));
    previousReader = dv::setInsertDrawingReader([this](const fs::path& path, std::wstring& error) {
      reads.push_back(path);
      if (path.filename() == "broken.dxf") {
        error = L"broken.dxf: line 7: a group code was expected.";
        return std::unique_ptr<AcDbDatabase>();
      }
      return makeSource ? makeSource() : buildTemplate();
    });
  }
  void TearDown() override {
    dv::setInsertDrawingReader(std::move(previousReader));
    SetEnvironmentVariableW(L"DORVANE", nullptr);
    fs::remove_all(root);
    dv::resetDocuments();
    dv::resetEditor();
    DbTest::TearDown();
  }

  static void setInstallFolder(const std::wstring& folder) { SetEnvironmentVariableW(L"DORVANE", folder.c_str()); }
  void placeFile(const char* folder, const char* name) const { std::ofstream(root / folder / name) << "0\nEOF\n"; }

  short layerColor(const wchar_t* name) const {
    AcDbLayerTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, dv::findSymbol(db.get(), AcDb::kLayerTable, name), AcDb::kForRead) != Acad::eOk) return -1;
    const short color = rec->colorIndex();
    rec->close();
    return color;
  }
  std::wstring layerLinetype(const wchar_t* name) const {
    AcDbLayerTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, dv::findSymbol(db.get(), AcDb::kLayerTable, name), AcDb::kForRead) != Acad::eOk) return L"";
    const auto* lt = AcDbSymbolTableRecord::cast(dv::peekObject(rec->linetypeObjectId()));
    rec->close();
    return lt ? lt->name() : L"";
  }
  // Model-space entities as their lists, one a line, without handles.
  std::wstring modelSpaceText() const {
    std::wstring text;
    for (const AcDbObjectId& id : dv::modelSpaceEntities(db.get())) {
      dv::DxfItems items = dv::entityListItems(id);
      std::erase_if(items, [](const dv::DxfItem& it) { return it.code == -1 || it.code == 5 || it.code == 330; });
      text += dv::dxfItemsToString(items) + L"\n";
    }
    return text;
  }
  // Every object of the drawing, for "nothing changed" (the handle seed
  // may move: handles are never handed out twice).
  std::wstring drawingText() const {
    std::wstring text;
    for (Adesk::UInt64 handle : db->handles()) {
      const AcDbObjectId id = AcDbObjectId::fromParts(db->serialNumber(), handle);
      text += L"\n" + dv::dxfItemsToString(dv::entityListItems(id));
    }
    return text;
  }

  fs::path root;
  dv::DrawingReader previousReader;
  std::vector<fs::path> reads;
  std::function<std::unique_ptr<AcDbDatabase>()> makeSource;
};

TEST_F(InsertTest, TheTemplateSequenceBringsItsLayersAndAnExistingLayerKeepsItsOwn) {
  placeFile("install", "dorvane.dxf");
  newLayer(db.get(), L"wir", 7);
  ads_point origin = {0, 0, 0};
  ASSERT_EQ(acedCommand(RTSTR, L"_.insert", RTSTR, L"*dorvane.dwg", RTPOINT, origin, RTREAL, 1.0, RTREAL, 0.0, RTNONE),
            RTNORM)
      << dv::toUtf8(dv::transcript());
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0], root / "install" / "dorvane.dxf");

  EXPECT_EQ(layerColor(L"MARK"), 1);
  EXPECT_EQ(layerLinetype(L"MARK"), L"DASHED") << "the linetype comes along";
  EXPECT_EQ(layerColor(L"WIR"), 7) << "an existing layer (any case) keeps its colour";
  EXPECT_EQ(layerColor(L"0"), 7);
  EXPECT_FALSE(dv::findSymbol(db.get(), AcDb::kLinetypeTable, L"DASHED").isNull());
  const std::wstring ms = modelSpaceText();
  EXPECT_NE(ms.find(L"(8 . \"MARK\")"), std::wstring::npos) << dv::toUtf8(ms);
  EXPECT_EQ(dv::modelSpaceEntities(db.get()).size(), 2u);
  EXPECT_EQ(dv::commandLog().back().name, L"INSERT");
  EXPECT_EQ(db->transactionManager()->numActiveTransactions(), 0);
}

TEST_F(InsertTest, TheShippedTemplateReadsThroughTheDrawingReader) {
  dv::setInsertDrawingReader(nullptr);
  fs::copy_file(fs::path(DORVANE_SOURCE_DIR) / "examples" / "install" / "dorvane.dxf", root / "install" / "dorvane.dxf");
  ads_point origin = {0, 0, 0};
  ASSERT_EQ(acedCommand(RTSTR, L"_.insert", RTSTR, L"*dorvane.dwg", RTPOINT, origin, RTREAL, 1.0, RTREAL, 0.0, RTNONE),
            RTNORM)
      << dv::toUtf8(dv::transcript());
  const std::pair<const wchar_t*, short> layers[] = {{L"MARK", 1}, {L"MM", 7},  {L"GG", 8},  {L"MHAT", 9},
                                                     {L"M2", 6},   {L"WIR", 4}, {L"BORD", 7}, {L"DIM", 2}};
  for (auto [name, color] : layers) EXPECT_EQ(layerColor(name), color) << dv::toUtf8(name);
  AcDbLayerTableRecord* bord = nullptr;
  ASSERT_EQ(acdbOpenObject(bord, dv::findSymbol(db.get(), AcDb::kLayerTable, L"BORD"), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(bord->lineWeight(), AcDb::kLnWt050);
  bord->close();
  EXPECT_TRUE(dv::modelSpaceEntities(db.get()).empty()) << "the template holds layers only";
}

TEST_F(InsertTest, EntitiesAreTransformedByPointScaleAndRotationAboutTheBasePoint) {
  placeFile("install", "dorvane.dxf");
  makeSource = [] {
    std::unique_ptr<AcDbDatabase> src = buildTemplate();
    dv::HeaderVars vars = src->headerVars();
    vars.insbase = AcGePoint3d(5, 0, 0);  // the circle's centre is the base point
    src->setHeaderVars(vars);
    return src;
  };
  ads_point at = {100, 50, 0};
  ASSERT_EQ(acedCommand(RTSTR, L"INSERT", RTSTR, L"*dorvane", RTPOINT, at, RTREAL, 2.0, RTREAL, 90.0, RTNONE), RTNORM)
      << dv::toUtf8(dv::transcript());
  const std::vector<AcDbObjectId> ids = dv::modelSpaceEntities(db.get());
  ASSERT_EQ(ids.size(), 2u);
  AcDbLine* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, ids[0], AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(line->startPoint().isEqualTo(AcGePoint3d(100, 40, 0))) << dv::toUtf8(dv::pointText(line->startPoint()));
  EXPECT_TRUE(line->endPoint().isEqualTo(AcGePoint3d(100, 60, 0))) << dv::toUtf8(dv::pointText(line->endPoint()));
  line->close();
  AcDbCircle* circle = nullptr;
  ASSERT_EQ(acdbOpenObject(circle, ids[1], AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(circle->center().isEqualTo(AcGePoint3d(100, 50, 0)));
  EXPECT_DOUBLE_EQ(circle->radius(), 4.0);
  circle->close();
}

TEST_F(InsertTest, ADrawingIsLookedForInTheInstallFolderThenInTheDrawingsFolder) {
  enum class Env { kFolder, kFolderWithTail, kUnset };
  struct Case {
    const char* why;
    bool inInstall, inDrawings;
    Env dorvane;
    const char* expected;  // the folder read from; null: not found
  };
  const std::wstring install = dv::fromUtf8((root / "install").string());
  const Case cases[] = {
      {"both: the install folder wins", true, true, Env::kFolder, "install"},
      {"only beside the drawing", false, true, Env::kFolder, "drawings"},
      {"install folder with trailing separators and blanks", true, false, Env::kFolderWithTail, "install"},
      {"DORVANE unset", true, true, Env::kUnset, "drawings"},
      {"nowhere", false, false, Env::kFolder, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove(root / "install" / "dorvane.dxf");
    fs::remove(root / "drawings" / "dorvane.dxf");
    if (c.inInstall) placeFile("install", "dorvane.dxf");
    if (c.inDrawings) placeFile("drawings", "dorvane.dxf");
    if (c.dorvane == Env::kFolder) setInstallFolder(install);
    if (c.dorvane == Env::kFolderWithTail) setInstallFolder(install + L"\\/ ");
    if (c.dorvane == Env::kUnset) SetEnvironmentVariableW(L"DORVANE", nullptr);
    reads.clear();
    dv::transcriptClear();
    const std::wstring before = drawingText();
    ads_point origin = {0, 0, 0};
    const int rc = acedCommand(RTSTR, L"_.insert", RTSTR, L"*dorvane.dwg", RTPOINT, origin, RTREAL, 1.0, RTREAL, 0.0, RTNONE);
    if (c.expected) {
      EXPECT_EQ(rc, RTNORM) << dv::toUtf8(dv::transcript());
      ASSERT_EQ(reads.size(), 1u);
      EXPECT_EQ(reads[0], root / c.expected / "dorvane.dxf");
      // Undo for the next case: a fresh drawing would do as well.
      for (const AcDbObjectId& id : dv::modelSpaceEntities(db.get())) {
        AcDbEntity* ent = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForWrite), Acad::eOk);
        ent->erase();
        ent->close();
      }
    } else {
      EXPECT_EQ(rc, RTERROR);
      EXPECT_TRUE(reads.empty());
      EXPECT_NE(dv::transcript().find(L"INSERT: \"dorvane.dwg\" is no block of the drawing, and dorvane.dxf is not in "),
                std::wstring::npos)
          << dv::toUtf8(dv::transcript());
      EXPECT_EQ(drawingText(), before);
    }
  }
}

TEST_F(InsertTest, ABlockOfTheDrawingIsInsertedAsAReferenceOrExploded) {
  auto* pin = new AcDbBlockTableRecord();
  pin->setOrigin(AcGePoint3d(1, 1, 0));
  const AcDbObjectId pinId = addRecord(db.get(), AcDb::kBlockTable, pin, L"PIN");
  appendTo(pinId, new AcDbCircle(AcGePoint3d(2, 1, 0), AcGeVector3d::kZAxis, 0.5), AcDbObjectId());
  const AcDbObjectId cut = newLayer(db.get(), L"CUT", 2);
  db->setClayer(cut);

  ads_point at = {10, 10, 0};
  ASSERT_EQ(acedCommand(RTSTR, L"insert", RTSTR, L"pin", RTPOINT, at, RTREAL, 2.0, RTANG, kGePi / 2, RTNONE), RTNORM)
      << dv::toUtf8(dv::transcript());
  ASSERT_EQ(acedCommand(RTSTR, L"insert", RTSTR, L"*PIN", RTPOINT, at, RTSHORT, 2, RTSTR, L"90", RTNONE), RTNORM)
      << dv::toUtf8(dv::transcript());
  EXPECT_TRUE(reads.empty());

  const std::vector<AcDbObjectId> ids = dv::modelSpaceEntities(db.get());
  ASSERT_EQ(ids.size(), 2u);
  AcDbBlockReference* ref = nullptr;
  ASSERT_EQ(acdbOpenObject(ref, ids[0], AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ref->blockTableRecord(), pinId);
  EXPECT_TRUE(ref->position().isEqualTo(AcGePoint3d(10, 10, 0)));
  EXPECT_DOUBLE_EQ(ref->scaleFactors().sx, 2.0);
  EXPECT_DOUBLE_EQ(ref->scaleFactors().sy, 2.0);
  EXPECT_NEAR(ref->rotation(), kGePi / 2, 1e-12);
  EXPECT_EQ(ref->layerId(), cut) << "on the current layer";
  ref->close();
  // Exploded: the circle one unit right of the origin, doubled and turned a
  // quarter, lies two units above the point.
  AcDbCircle* circle = nullptr;
  ASSERT_EQ(acdbOpenObject(circle, ids[1], AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(circle->center().isEqualTo(AcGePoint3d(10, 12, 0))) << dv::toUtf8(dv::pointText(circle->center()));
  EXPECT_DOUBLE_EQ(circle->radius(), 1.0);
  circle->close();
}

TEST_F(InsertTest, RefusedInputAndFailuresChangeNothing) {
  placeFile("install", "dorvane.dxf");
  placeFile("install", "broken.dxf");
  ads_point p = {0, 0, 0};
  ads_name en = {7, 0};
  struct Case {
    const char* why;
    dv::RbPtr list;
    const wchar_t* says;
  };
  Case cases[] = {
      {"an entity for the name", dv::RbPtr(acutBuildList(RTSTR, L"INSERT", RTENAME, en, 0)), L"INSERT: expected a block or drawing name"},
      {"a word for the point",
       dv::RbPtr(acutBuildList(RTSTR, L"INSERT", RTSTR, L"*dorvane.dwg", RTSTR, L"here", 0)),
       L"INSERT: expected the insertion point, got \"here\"."},
      {"scale 0",
       dv::RbPtr(acutBuildList(RTSTR, L"INSERT", RTSTR, L"*dorvane.dwg", RTPOINT, p, RTREAL, 0.0, RTREAL, 0.0, 0)),
       L"INSERT: the scale factor must be a number other than 0."},
      {"no name", dv::RbPtr(acutBuildList(RTSTR, L"INSERT", RTSTR, L"*", RTPOINT, p, RTREAL, 1.0, RTREAL, 0.0, 0)),
       L"INSERT: a block or drawing name is needed."},
      {"a drawing not exploded",
       dv::RbPtr(acutBuildList(RTSTR, L"INSERT", RTSTR, L"dorvane.dwg", RTPOINT, p, RTREAL, 1.0, RTREAL, 0.0, 0)),
       L"can only be inserted exploded (\"*dorvane.dwg\")."},
      {"a file that does not read",
       dv::RbPtr(acutBuildList(RTSTR, L"INSERT", RTSTR, L"*broken.dwg", RTPOINT, p, RTREAL, 1.0, RTREAL, 0.0, 0)),
       L"INSERT: broken.dxf: line 7: a group code was expected."},
      {"a folder that holds no such file",
       dv::RbPtr(acutBuildList(RTSTR, L"INSERT", RTSTR, L"*C:\\nowhere\\dorvane.dwg", RTPOINT, p, RTREAL, 1.0, RTREAL,
                               0.0, 0)),
       L"INSERT: \"C:\\nowhere\\dorvane.dwg\" is no block of the drawing and no file C:\\nowhere\\dorvane.dxf."},
  };
  const std::wstring before = drawingText();
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    dv::transcriptClear();
    EXPECT_EQ(acedCmd(c.list.get()), RTERROR);
    EXPECT_NE(dv::transcript().find(c.says), std::wstring::npos) << dv::toUtf8(dv::transcript());
    EXPECT_EQ(dv::pendingCommand(), L"");
    EXPECT_EQ(drawingText(), before);
  }
}

TEST_F(InsertTest, AnEntityThatCannotBeCopiedUndoesTheWholeInsert) {
  placeFile("install", "dorvane.dxf");
  makeSource = [] {
    std::unique_ptr<AcDbDatabase> src = buildTemplate();
    auto* proxy = new AcDbProxyEntity();
    proxy->setOriginalNames(L"STRANGETHING", L"StrangeThing");
    appendTo(src->modelSpaceId(), proxy, AcDbObjectId());
    return src;
  };
  const std::wstring before = drawingText();
  ads_point p = {0, 0, 0};
  EXPECT_EQ(acedCommand(RTSTR, L"INSERT", RTSTR, L"*dorvane.dwg", RTPOINT, p, RTREAL, 1.0, RTREAL, 0.0, RTNONE), RTERROR);
  EXPECT_NE(dv::transcript().find(L"cannot be copied."), std::wstring::npos) << dv::toUtf8(dv::transcript());
  EXPECT_TRUE(dv::findSymbol(db.get(), AcDb::kLayerTable, L"MARK").isNull()) << "the layers went back out";
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(db->transactionManager()->numActiveTransactions(), 0);
}

}  // namespace
