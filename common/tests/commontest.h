#pragma once
// Shared fixture of the library's tests: a fresh session, editor and
// default drawing that is the working database, and helpers that build
// polylines, arcs and lines in it.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "base/session.h"
#include "db/acdb.h"
#include "editor/editor.h"

namespace ctest {

// One polyline vertex: point and the bulge of the segment that starts there.
struct V {
  double x, y, bulge = 0.0;
};

// A polyline outside any database (the caller owns it).
inline std::unique_ptr<AcDbPolyline> pline(const std::vector<V>& verts, bool closed = false) {
  auto pl = std::make_unique<AcDbPolyline>();
  unsigned i = 0;
  for (const V& v : verts) pl->addVertexAt(i++, AcGePoint2d(v.x, v.y), v.bulge);
  pl->setClosed(closed);
  return pl;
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

class CommonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dv::resetSession();
    dv::resetEditor();
    dv::resetDocuments();
    dv::clearDbMisuseLog();
    db = std::make_unique<AcDbDatabase>(true);
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
  }
  void TearDown() override {
    db.reset();
    EXPECT_TRUE(dv::dbMisuseLog().empty()) << (dv::dbMisuseLog().empty() ? "" : "misuse recorded");
    dv::resetEditor();
    dv::resetSession();
  }

  static std::unique_ptr<AcDbPolyline> pline(const std::vector<V>& verts, bool closed = false);

  // Appends ent to model space, closes it and answers its id.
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
  AcDbObjectId addPline(const std::vector<V>& verts, bool closed = false) {
    return append(pline(verts, closed).release());
  }

  // The vertices of a database polyline (point and bulge).
  static std::vector<V> verticesOf(AcDbObjectId id) {
    std::vector<V> out;
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return out;
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
      AcGePoint2d p;
      double b = 0.0;
      pl->getPointAt(i, p);
      pl->getBulgeAt(i, b);
      out.push_back({p.x, p.y, b});
    }
    pl->close();
    return out;
  }
  static bool isClosedPline(AcDbObjectId id) {
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool closed = pl->isClosed();
    pl->close();
    return closed;
  }

  std::unique_ptr<AcDbDatabase> db;
};

// Vertices equal within tol (points and bulges).
inline void expectVertices(const std::vector<V>& got, std::initializer_list<V> want, double tol = 1e-9) {
  ASSERT_EQ(got.size(), want.size());
  std::size_t i = 0;
  for (const V& w : want) {
    EXPECT_NEAR(got[i].x, w.x, tol) << "vertex " << i;
    EXPECT_NEAR(got[i].y, w.y, tol) << "vertex " << i;
    EXPECT_NEAR(got[i].bulge, w.bulge, tol) << "vertex " << i;
    ++i;
  }
}

inline std::unique_ptr<AcDbPolyline> CommonTest::pline(const std::vector<V>& verts, bool closed) {
  return ctest::pline(verts, closed);
}

}  // namespace ctest
