#pragma once
// Shared fixture of the tests that build a drawing database: a fresh default
// database that is the working database, with helpers to add table records,
// blocks and entities, and to build polylines. Tests in other folders derive from it too (the editor
// fixture adds a fresh session and document list around it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iomanip>
#include <memory>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "db/acdb.h"
#include "db/dblayout.h"

namespace dvtest {

// Adds rec (named by the caller) to its table of db and closes it; answers
// its id.
inline AcDbObjectId addRecord(AcDbDatabase* db, AcDb::SymbolTableKind kind, AcDbSymbolTableRecord* rec) {
  AcDbSymbolTable* table = nullptr;
  EXPECT_EQ(acdbOpenObject(table, db->symbolTableId(kind), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(table->add(id, rec), Acad::eOk);
  rec->close();
  table->close();
  return id;
}

// Appends ent to the block and closes it; answers its id.
inline AcDbObjectId appendTo(AcDbObjectId blockId, AcDbEntity* ent) {
  AcDbBlockTableRecord* block = nullptr;
  EXPECT_EQ(acdbOpenObject(block, blockId, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(block->appendAcDbEntity(id, ent), Acad::eOk);
  block->close();
  ent->close();
  return id;
}

// One polyline vertex: its point and the bulge of the segment that starts
// there.
struct V {
  double x, y, bulge = 0.0;
};

// A new polyline outside any database; the caller owns it.
inline AcDbPolyline* newPolyline(const std::vector<V>& verts, bool closed = false) {
  auto* pl = new AcDbPolyline();
  unsigned int i = 0;
  for (const V& v : verts) pl->addVertexAt(i++, AcGePoint2d(v.x, v.y), v.bulge);
  pl->setClosed(closed);
  return pl;
}
inline std::unique_ptr<AcDbPolyline> pline(const std::vector<V>& verts, bool closed = false) {
  return std::unique_ptr<AcDbPolyline>(newPolyline(verts, closed));
}

// The vertices of a polyline (point and bulge), given open or by id (none
// when it does not open).
inline std::vector<V> verticesOf(const AcDbPolyline* pl) {
  std::vector<V> out;
  for (unsigned i = 0; i < pl->numVerts(); ++i) {
    AcGePoint2d p;
    double b = 0.0;
    pl->getPointAt(i, p);
    pl->getBulgeAt(i, b);
    out.push_back({p.x, p.y, b});
  }
  return out;
}
inline std::vector<V> verticesOf(AcDbObjectId id) {
  AcDbPolyline* pl = nullptr;
  if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return {};
  std::vector<V> out = verticesOf(pl);
  pl->close();
  return out;
}

// The same path with its vertices in the opposite order (the closing
// segment's bulge goes to the new last vertex).
inline std::vector<V> reversed(const std::vector<V>& verts) {
  std::vector<V> out;
  const std::size_t n = verts.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t from = n - 1 - k;
    const std::size_t seg = from == 0 ? n - 1 : from - 1;
    out.push_back({verts[from].x, verts[from].y, -verts[seg].bulge});
  }
  return out;
}
// A new simple 2D polyline at the elevation, outside any database.
inline AcDb2dPolyline* new2dPolyline(const std::vector<V>& verts, bool closed = false, double elevation = 0.0) {
  AcGePoint3dArray pts;
  AcGeDoubleArray bulges;
  for (const V& v : verts) {
    pts.append(AcGePoint3d(v.x, v.y, 0.0));
    bulges.append(v.bulge);
  }
  return new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, elevation, closed, 0.0, 0.0, &bulges);
}

// The drawing's Model layout, open for write (null when it cannot be).
inline AcDbLayout* openModelLayout(AcDbDatabase* db) {
  AcDbDictionary* dict = nullptr;
  if (acdbGetLayoutDictionary(db, dict, AcDb::kForRead) != Acad::eOk) return nullptr;
  AcDbObjectId id;
  dict->getAt(L"Model", id);
  dict->close();
  AcDbLayout* layout = nullptr;
  return acdbOpenObject(layout, id, AcDb::kForWrite) == Acad::eOk ? layout : nullptr;
}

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
  AcDbObjectId append(AcDbEntity* ent) { return appendTo(db->modelSpaceId(), ent); }
  static AcDbObjectId appendTo(AcDbObjectId blockId, AcDbEntity* ent) { return dvtest::appendTo(blockId, ent); }

  AcDbObjectId addRecord(AcDb::SymbolTableKind kind, AcDbSymbolTableRecord* rec) {
    return dvtest::addRecord(db.get(), kind, rec);
  }
  AcDbObjectId addLayer(const wchar_t* name) {
    auto* rec = new AcDbLayerTableRecord();
    EXPECT_EQ(rec->setName(name), Acad::eOk);
    return addRecord(AcDb::kLayerTable, rec);
  }
  // An empty block; appendTo fills it.
  AcDbObjectId addBlock(const wchar_t* name) {
    auto* rec = new AcDbBlockTableRecord();
    EXPECT_EQ(rec->setName(name), Acad::eOk);
    return addRecord(AcDb::kBlockTable, rec);
  }

  // A group of the members under key in the group dictionary.
  AcDbObjectId addGroup(const wchar_t* key, const wchar_t* description, std::initializer_list<AcDbObjectId> members) {
    AcDbDictionary* groups = nullptr;
    EXPECT_EQ(db->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
    auto* group = new AcDbGroup(description);
    AcDbObjectId id;
    EXPECT_EQ(groups->setAt(key, group, id), Acad::eOk);
    for (const AcDbObjectId& member : members) EXPECT_EQ(group->append(member), Acad::eOk);
    group->close();
    groups->close();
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

// Items that agree: the same codes and kinds, numbers within a relative
// 1e-12 (object coordinates and angles in degrees cost the last bit or two),
// other values equal; with idsByHandle, ids agree by their handle (items of
// two databases). A failure shows both lists.
inline ::testing::AssertionResult sameItems(const dv::DxfItems& a, const dv::DxfItems& b, bool idsByHandle = false) {
  auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-12 * std::max(1.0, std::fabs(x)); };
  bool same = a.size() == b.size();
  for (std::size_t i = 0; same && i < a.size(); ++i) {
    const dv::DxfItem &x = a[i], &y = b[i];
    if (x.code != y.code || x.kind != y.kind) same = false;
    else if (x.kind == dv::RbKind::kReal) same = near(x.real, y.real);
    else if (x.kind == dv::RbKind::kPoint)
      same = near(x.point.x, y.point.x) && near(x.point.y, y.point.y) && near(x.point.z, y.point.z);
    else if (x.kind == dv::RbKind::kName && idsByHandle) same = x.id.handle() == y.id.handle();
    else same = x == y;
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << dv::toUtf8(dv::dxfItemsToString(a)) << "\n vs \n"
                                       << dv::toUtf8(dv::dxfItemsToString(b));
}

// Whether v is want to the bit, or within `within` of it when that is
// given (AcGeVector3d's own comparisons always allow a tolerance). A
// failure shows v in full.
inline ::testing::AssertionResult sameVector(const AcGeVector3d& v, const AcGeVector3d& want, double within = 0.0) {
  const bool same = within > 0.0 ? v.isEqualTo(want, AcGeTol(within, within))
                                 : v.x == want.x && v.y == want.y && v.z == want.z;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::setprecision(17) << "(" << v.x << " " << v.y << " " << v.z << ")";
}

// The DXF items an object files (bag filer), as text.
inline std::wstring dxfText(const AcDbObject* obj, AcDb::FilerType type = AcDb::kBagFiler) {
  AcDbDxfFiler f(type, obj->database());
  obj->dxfOutFields(&f);
  return dv::dxfItemsToString(f.items());
}

}  // namespace dvtest
