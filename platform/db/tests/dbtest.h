#pragma once
// Shared fixture of the database tests: a fresh default database that is the
// working database, with helpers to append entities and open objects.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/strutil.h"
#include "db/acdb.h"

namespace dvtest {

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dv::clearDbMisuseLog();
    db = std::make_unique<AcDbDatabase>(true);
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
  }
  void TearDown() override {
    db.reset();
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);
  }

  // Appends ent to model space and closes it; answers its id.
  AcDbObjectId append(AcDbEntity* ent) {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
    bt->close();
    AcDbObjectId id;
    EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eOk);
    ms->close();
    ent->close();
    return id;
  }

  AcDbObjectId addLayer(const wchar_t* name) {
    AcDbLayerTable* lt = nullptr;
    EXPECT_EQ(db->getLayerTable(lt, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbLayerTableRecord();
    EXPECT_EQ(rec->setName(name), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(lt->add(id, rec), Acad::eOk);
    rec->close();
    lt->close();
    return id;
  }

  Acad::ErrorStatus registerApp(const wchar_t* name) {
    AcDbRegAppTable* t = nullptr;
    Acad::ErrorStatus es = db->getRegAppTable(t, AcDb::kForWrite);
    if (es != Acad::eOk) return es;
    auto* rec = new AcDbRegAppTableRecord();
    rec->setName(name);
    es = t->add(rec);
    if (es == Acad::eOk) rec->close();
    else delete rec;
    t->close();
    return es;
  }

  std::unique_ptr<AcDbDatabase> db;
};

// The DXF items an object files (bag filer), as text.
inline std::wstring dxfText(const AcDbObject* obj, AcDb::FilerType type = AcDb::kBagFiler) {
  AcDbDxfFiler f(type, obj->database());
  obj->dxfOutFields(&f);
  return dv::dxfItemsToString(f.items());
}

}  // namespace dvtest
