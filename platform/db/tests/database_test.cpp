#include "dbtest.h"
#include "db/dbimpl.h"
#include "db/tests/dxfcheck.h"
#include "dxftest.h"

using dvtest::DbTest;

TEST_F(DbTest, NewDatabaseHoldsWhatADrawingNeeds) {
  struct Want {
    AcDb::SymbolTableKind table;
    const wchar_t* name;
  };
  const Want wants[] = {
      {AcDb::kLayerTable, L"0"},          {AcDb::kLinetypeTable, L"ByBlock"},   {AcDb::kLinetypeTable, L"ByLayer"},
      {AcDb::kLinetypeTable, L"Continuous"}, {AcDb::kTextStyleTable, L"Standard"}, {AcDb::kRegAppTable, L"ACAD"},
      {AcDb::kDimStyleTable, L"Standard"}, {AcDb::kVportTable, L"*Active"},     {AcDb::kBlockTable, L"*Model_Space"},
      {AcDb::kBlockTable, L"*Paper_Space"},
  };
  for (const Want& w : wants) EXPECT_FALSE(dv::findSymbol(db.get(), w.table, w.name).isNull()) << w.name;
  EXPECT_EQ(db->clayer(), dv::findSymbol(db.get(), AcDb::kLayerTable, L"0"));
  EXPECT_EQ(db->celtype(), dv::findSymbol(db.get(), AcDb::kLinetypeTable, L"BYLAYER"));
  // One measurement system: the header's variables the file format gives
  // apart for the two systems (units, text size, limits, the dimension
  // variables) and the Standard dimension style's are imperial, as the
  // header says (TEXTSIZE and LIMMAX were metric: another reader took
  // 2.5-inch texts and 420 by 297-inch limits).
  EXPECT_EQ(db->measurement(), dv::kMeasurementImperial);
  EXPECT_EQ(db->insunits(), AcDb::kUnitsInches);
  EXPECT_EQ(db->textsize(), 0.2);
  EXPECT_EQ(db->limmax(), AcGePoint2d(12, 9));
  const auto* dimstyle = AcDbDimStyleTableRecord::cast(db->objectAt(db->dimstyle().handleValue()));
  ASSERT_NE(dimstyle, nullptr);
  EXPECT_TRUE(dimstyle->dimVars() == dv::DimVars::defaults(db->measurement()));
  EXPECT_TRUE(db->headerVars().dim == dimstyle->dimVars());
  EXPECT_FALSE(db->groupDictionaryId().isNull());
  EXPECT_TRUE(dv::dbMisuseLog().empty());
  // Building it left nothing open.
  for (Adesk::UInt64 h : db->handles()) {
    const AcDbObject* obj = db->objectAt(h);
    EXPECT_FALSE(obj->isWriteEnabled()) << dv::toUtf8(obj->isA()->name());
    EXPECT_EQ(obj->numReaders(), 0);
  }
  // Saved, ezdxf reads the same.
  const auto file = dvtest::dxfOutputDir("new-drawing") / "new.dxf";
  ASSERT_EQ(dv::writeDxfFile(db.get(), file), Acad::eOk);
  EXPECT_EQ(dvtest::pythonOn("import ezdxf, sys\nh = ezdxf.readfile(sys.argv[1]).header\n"
                             "print(h['$MEASUREMENT'], h['$INSUNITS'], h['$TEXTSIZE'], *h['$LIMMAX'], h['$DIMTXT'])",
                             file.string()),
            "0 1 0.2 12.0 9.0 0.18\n");
}

// The typed header setters take what the header's file groups can carry: a
// whole number past 16 bits is refused, not cut to another value.
TEST_F(DbTest, HeaderSettersRefuseWhatTheFileCannotCarry) {
  EXPECT_EQ(db->setPdmode(40000), Acad::eInvalidInput);
  EXPECT_EQ(db->setInsunits(static_cast<AcDb::UnitsValue>(65540)), Acad::eInvalidInput);
  EXPECT_EQ(db->setCecolorIndex(257), Acad::eInvalidInput);
  EXPECT_EQ(db->pdmode(), 0);
  EXPECT_EQ(db->insunits(), AcDb::kUnitsInches);
  EXPECT_EQ(db->setPdmode(-32768), Acad::eOk);
  EXPECT_EQ(db->pdmode(), -32768);
}

// Ids are resolved through the database found last; once that database is
// gone its ids must go stale at once, and a newer database must not answer
// for them.
TEST_F(DbTest, IdsOfADeletedDatabaseGoStaleRightAfterUse) {
  auto other = std::make_unique<AcDbDatabase>();
  const AcDbObjectId id = other->modelSpaceId();
  ASSERT_NE(dv::peekObject(id), nullptr);
  EXPECT_EQ(id.database(), other.get());
  other.reset();
  EXPECT_EQ(dv::peekObject(id), nullptr);
  EXPECT_EQ(id.database(), nullptr);
  AcDbObject* obj = nullptr;
  EXPECT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::ePermanentlyErased);
  auto newer = std::make_unique<AcDbDatabase>();
  EXPECT_EQ(dv::peekObject(id), nullptr);
  // The fixture's database is still found after the other one was.
  EXPECT_NE(dv::peekObject(db->modelSpaceId()), nullptr);
}

// The layout blocks' ids are remembered between changes: they must follow a
// rename of the blocks (as a drawing's reader makes when layouts trade
// places) and never outlive the record they name.
TEST_F(DbTest, LayoutBlockIdsFollowTheirNames) {
  const AcDbObjectId model = db->modelSpaceId(), paper = db->paperSpaceId();
  appendTo(model, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  EXPECT_EQ(db->modelSpaceId(), model);
  EXPECT_EQ(db->paperSpaceId(), paper);

  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
  auto* other = new AcDbBlockTableRecord();
  ASSERT_EQ(other->setName(L"*Paper_Space1"), Acad::eOk);
  AcDbObjectId otherId;
  ASSERT_EQ(table->add(otherId, other), Acad::eOk);
  other->close();
  table->close();
  dv::ObjectAccess::nameRecordAsRead(AcDbBlockTableRecord::cast(db->objectAt(paper.handleValue())), L"*Paper_Space2");
  dv::ObjectAccess::nameRecordAsRead(AcDbBlockTableRecord::cast(db->objectAt(otherId.handleValue())),
                                     L"*PAPER_SPACE");
  appendTo(model, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)));
  EXPECT_EQ(db->paperSpaceId(), otherId);
  EXPECT_EQ(db->modelSpaceId(), model);
}
