#pragma once
// Shared ground of the entity-function and selection tests: a fresh working
// database, a sample of every entity class, and list helpers.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "editor/tests/editor_fixture.h"

namespace enttest {

class EntTest : public dvtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    dv::resetEntityFunctions();
    dv::resetSelectionSets();
  }
  void TearDown() override {
    dv::resetEntityFunctions();
    dv::resetSelectionSets();
    DrawingTest::TearDown();
  }

  // The block the INSERT sample inserts: PART, holding one line.
  AcDbObjectId addSampleBlock() {
    const AcDbObjectId id = addBlock(L"PART");
    appendTo(id, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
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

// The INSERT sample needs the block of addSampleBlock.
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
      {"POLYLINE", [](AcDbDatabase*) { return dvtest::new2dPolyline({{0, 0}, {4, 0, 0.25}, {4, 3}}, true, 1.5); }},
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

using dvtest::sameItems;

}  // namespace enttest
