#pragma once
// Fixture of the tests that meet VIDA as a user does: the shared test kit
// (host/tests/testkit/modulehost.h) with VIDA loaded into a new drawing,
// and the drawing and file helpers its tests share.

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "db/tests/dbtest.h"
#include "host/tests/testkit/modulehost.h"

namespace vidatest {

using dvtest::V;

class VidaHostTest : public dvtest::ModuleHostTest {
 protected:
  VidaHostTest() : ModuleHostTest("vida.so") {}

  static AcDbObjectId addLayer(const wchar_t* name) {
    auto* rec = new AcDbLayerTableRecord();
    EXPECT_EQ(rec->setName(name), Acad::eOk);
    return dvtest::addRecord(acdbCurDwg(), AcDb::kLayerTable, rec);
  }
  // A circle of diameter d at (x, y) on the layer (made when missing).
  static AcDbObjectId circle(const wchar_t* layer, double x, double y, double d) {
    auto* c = new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, d / 2);
    if (c->setLayer(layer) != Acad::eOk) {
      addLayer(layer);
      EXPECT_EQ(c->setLayer(layer), Acad::eOk);
    }
    return append(c);
  }
  static AcDbObjectId polyline(const std::vector<V>& verts, bool closed) {
    return append(dvtest::newPolyline(verts, closed));
  }
  static std::vector<V> verticesOf(AcDbObjectId id) { return dvtest::verticesOf(id); }
  static bool isClosed(AcDbObjectId id) {
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool closed = pl->isClosed();
    pl->close();
    return closed;
  }

  // Writes a file of the install folder (or a path) as bytes.
  static void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  static std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The path as a LISP string.
  static std::wstring lispPath(const std::filesystem::path& path) { return L"\"" + dv::fromUtf8(path.string()) + L"\""; }
};

// Vertices equal within tol (points and bulges).
inline void expectVertices(const std::vector<V>& got, const std::vector<V>& want, double tol = 1e-9) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "vertex " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "vertex " << i;
    EXPECT_NEAR(got[i].bulge, want[i].bulge, tol) << "vertex " << i;
  }
}

}  // namespace vidatest
