#pragma once
// Shared fixture of the library's tests: a fresh session, editor and
// default drawing that is the working database (dvtest::DrawingTest), no
// recorded misuse of the database, and helpers that build and read
// polylines and xdata.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ads/rbutil.h"
#include "dbxdata.h"
#include "editor/tests/editor_fixture.h"

namespace ctest {

using dvtest::pline;
using dvtest::V;

using dvtest::reversed;

class CommonTest : public dvtest::DrawingTest {
 protected:
  void TearDown() override {
    DrawingTest::TearDown();
    EXPECT_TRUE(dv::dbMisuseLog().empty()) << (dv::dbMisuseLog().empty() ? "" : "misuse recorded");
  }

  static std::unique_ptr<AcDbPolyline> pline(const std::vector<V>& verts, bool closed = false);

  AcDbObjectId addPline(const std::vector<V>& verts, bool closed = false) {
    return append(pline(verts, closed).release());
  }

  static std::vector<V> verticesOf(const AcDbPolyline* pl) { return dvtest::verticesOf(pl); }
  static std::vector<V> verticesOf(AcDbObjectId id) { return dvtest::verticesOf(id); }
  static bool isClosedPline(AcDbObjectId id) {
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool closed = pl->isClosed();
    pl->close();
    return closed;
  }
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

// One application's xdata of an object as text (ReadEntXData), or "<none>".
inline std::wstring xdataText(AcDbObjectId id, const ACHAR* app) {
  resbuf* list = nullptr;
  if (!ReadEntXData(id, app, &list)) return L"<none>";
  std::wstring text = dv::rbToString(list);
  acutRelRb(list);
  return text;
}

inline std::unique_ptr<AcDbPolyline> CommonTest::pline(const std::vector<V>& verts, bool closed) {
  return ctest::pline(verts, closed);
}

}  // namespace ctest
