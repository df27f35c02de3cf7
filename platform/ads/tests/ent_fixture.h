#pragma once
// Shared ground of the entity-function and selection tests: a fresh working
// database, a sample of every entity class, and list helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "base/session.h"
#include "db/tests/dbtest.h"
#include "editor/editor.h"

namespace enttest {

class EntTest : public dvtest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    dv::resetSession();
    dv::resetEditor();
    dv::resetEntityFunctions();
    dv::resetSelectionSets();
  }
  void TearDown() override {
    dv::resetEntityFunctions();
    dv::resetSelectionSets();
    DbTest::TearDown();
  }

  AcDbObjectId addBlock(const wchar_t* name) {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbBlockTableRecord();
    rec->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(bt->add(id, rec), Acad::eOk);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    EXPECT_EQ(rec->appendAcDbEntity(line), Acad::eOk);
    line->close();
    rec->close();
    bt->close();
    return id;
  }

  static void nameOf(const AcDbObjectId& id, ads_name name) { ASSERT_TRUE(dv::idToAdsName(id, name)); }
  static AcDbObjectId idOf(const ads_name name) {
    AcDbObjectId id;
    dv::adsNameToId(name, id);
    return id;
  }
  static AcDbObjectId lastId() {
    ads_name e = {0, 0};
    return acdbEntLast(e) == RTNORM ? idOf(e) : AcDbObjectId();
  }
};

// One entity of each class, with some groups away from their defaults.
struct Sample {
  const char* name;
  std::function<AcDbEntity*(AcDbDatabase*)> make;
};

inline AcDbObjectId symbol(AcDbDatabase* db, AcDb::SymbolTableKind kind, const wchar_t* name) {
  return dv::findSymbol(db, kind, name);
}

// The INSERT sample needs a block named "PART".
inline std::vector<Sample> entitySamples() {
  return {
      {"LINE", [](AcDbDatabase*) {
         auto* l = new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6));
         l->setColorIndex(3);
         l->setThickness(0.5);
         return l;
       }},
      {"CIRCLE", [](AcDbDatabase*) { return new AcDbCircle(AcGePoint3d(1, 2, 0), AcGeVector3d(0, 0, 1), 2.5); }},
      {"ARC", [](AcDbDatabase*) { return new AcDbArc(AcGePoint3d(1, 1, 0), AcGeVector3d(0, 0, -1), 3.0, 0.3, 2.9); }},
      {"POINT", [](AcDbDatabase*) { return new AcDbPoint(AcGePoint3d(7, 8, 9)); }},
      {"RAY", [](AcDbDatabase*) {
         auto* r = new AcDbRay();
         r->setBasePoint(AcGePoint3d(1, 1, 0));
         r->setUnitDir(AcGeVector3d(0, 1, 0));
         return r;
       }},
      {"XLINE", [](AcDbDatabase*) {
         auto* x = new AcDbXline();
         x->setUnitDir(AcGeVector3d(1, 1, 0));
         return x;
       }},
      {"3DFACE", [](AcDbDatabase*) {
         return new AcDbFace(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 1), AcGePoint3d(0, 1, 0), true,
                             false, true, true);
       }},
      {"LWPOLYLINE", [](AcDbDatabase*) {
         auto* pl = new AcDbPolyline();
         pl->addVertexAt(0, AcGePoint2d(0, 0), 0.5, 0.1, 0.2);
         pl->addVertexAt(1, AcGePoint2d(10, 0), 0.0);
         pl->addVertexAt(2, AcGePoint2d(10, 5), -1.0);
         pl->setClosed(true);
         pl->setLinetypeScale(2.0);
         return pl;
       }},
      {"POLYLINE", [](AcDbDatabase*) {
         AcGePoint3dArray pts;
         pts.append(AcGePoint3d(0, 0, 0));
         pts.append(AcGePoint3d(4, 0, 0));
         pts.append(AcGePoint3d(4, 3, 0));
         AcGeDoubleArray bulges;
         bulges.append(0.0);
         bulges.append(0.25);
         bulges.append(0.0);
         return new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 1.5, true, 0.0, 0.0, &bulges);
       }},
      {"TEXT", [](AcDbDatabase* db) {
         auto* t = new AcDbText(AcGePoint3d(1, 2, 0), L"Hello", symbol(db, AcDb::kTextStyleTable, L"Standard"), 2.5, 0.5);
         t->setHorizontalMode(AcDb::kTextCenter);
         t->setAlignmentPoint(AcGePoint3d(5, 2, 0));
         return t;
       }},
      {"MTEXT", [](AcDbDatabase* db) {
         auto* m = new AcDbMText();
         m->setLocation(AcGePoint3d(3, 4, 0));
         m->setContents(std::wstring(300, L'x').c_str());
         m->setTextHeight(3.5);
         m->setRotation(0.75);
         m->setTextStyle(symbol(db, AcDb::kTextStyleTable, L"Standard"));
         return m;
       }},
      {"INSERT", [](AcDbDatabase* db) {
         auto* r = new AcDbBlockReference(AcGePoint3d(5, 5, 0), symbol(db, AcDb::kBlockTable, L"PART"));
         r->setScaleFactors(AcGeScale3d(2, 2, 2));
         r->setRotation(1.0);
         return r;
       }},
  };
}

// A list as items, without the groups that name one object (-1 name,
// 5 handle; with dropOwner also 330, which names a sub-entity's own
// polyline), for comparing an entity with its copy.
inline dv::DxfItems withoutIdentity(const resbuf* list, bool dropOwner = false) {
  dv::DxfItems out;
  for (const dv::DxfItem& it : dv::dxfItemsFromList(list))
    if (it.code != -1 && it.code != 5 && !(dropOwner && it.code == 330)) out.push_back(it);
  return out;
}

// Equal items, numbers within a relative 1e-12 (object coordinates cost the
// last bit or two).
inline ::testing::AssertionResult sameItems(const dv::DxfItems& a, const dv::DxfItems& b) {
  auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-12 * std::max(1.0, std::fabs(x)); };
  bool same = a.size() == b.size();
  for (std::size_t i = 0; same && i < a.size(); ++i) {
    if (a[i].code != b[i].code || a[i].kind != b[i].kind) same = false;
    else if (a[i].kind == dv::RbKind::kReal) same = near(a[i].real, b[i].real);
    else if (a[i].kind == dv::RbKind::kPoint)
      same = near(a[i].point.x, b[i].point.x) && near(a[i].point.y, b[i].point.y) && near(a[i].point.z, b[i].point.z);
    else same = a[i] == b[i];
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << dv::toUtf8(dv::dxfItemsToString(a)) << "\n vs \n"
                                       << dv::toUtf8(dv::dxfItemsToString(b));
}

}  // namespace enttest
