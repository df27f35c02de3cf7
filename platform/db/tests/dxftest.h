#pragma once
// Helpers of the drawing-file tests: a folder for the files they write, and
// the comparison of two databases object by object.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "db/dxffile.h"

#include "dbtest.h"

namespace dvtest {

// A fresh folder in the build tree for one test's files.
inline std::filesystem::path dxfOutputDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(DORVANE_BINARY_DIR) / "test-output" / "dxf" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A file's bytes.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An object's DXF items as a file carries them (fields and xdata).
inline dv::DxfItems fileItems(const AcDbObject* obj) {
  AcDbDxfFiler f(AcDb::kFileFiler, obj->database());
  obj->dxfOut(&f);
  return f.takeItems();
}

// Every live object of a is in b under the same handle, of the same record
// type, with the same items; b holds no other live object.
inline ::testing::AssertionResult sameDatabase(const AcDbDatabase* a, const AcDbDatabase* b) {
  int objects = 0;
  for (Adesk::UInt64 h : a->handles()) {
    const AcDbObject* x = a->objectAt(h);
    if (x->isErased()) continue;
    ++objects;
    const AcDbObject* y = b->objectAt(h);
    if (!y || y->isErased())
      return ::testing::AssertionFailure() << "object " << dv::toUtf8(AcDbHandle(h).text()) << " ("
                                           << dv::toUtf8(dv::dxfNameOf(x)) << ") is missing";
    const dv::DxfItems ix = fileItems(x), iy = fileItems(y);
    if (dv::dxfNameOf(x) != dv::dxfNameOf(y) || !sameItems(ix, iy, true))
      return ::testing::AssertionFailure() << "object " << dv::toUtf8(AcDbHandle(h).text()) << " differs:\n  "
                                           << dv::toUtf8(dv::dxfItemsToString(ix)) << "\n  "
                                           << dv::toUtf8(dv::dxfItemsToString(iy));
  }
  for (Adesk::UInt64 h : b->handles()) {
    const AcDbObject* y = b->objectAt(h);
    if (!y->isErased() && (!a->objectAt(h) || a->objectAt(h)->isErased()))
      return ::testing::AssertionFailure() << "extra object " << dv::toUtf8(AcDbHandle(h).text()) << " ("
                                           << dv::toUtf8(dv::dxfNameOf(y)) << ")";
  }
  return ::testing::AssertionSuccess() << objects << " objects";
}

}  // namespace dvtest
