#pragma once
// Fixture of the direct wire-path tests: the platform's drawing fixture (a
// fresh session, editor and working database), contours built in it, and a
// parameter record with qev_wpath's defaults.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/session.h"
#include "db/acdb.h"
#include "editor/editor.h"
#include "editor/tests/editor_fixture.h"
#include "pathcheck.h"
#include "wirepathparam.h"

namespace wptest {

// A point of the XY plane.
inline AcGePoint3d P(double x, double y) { return AcGePoint3d(x, y, 0.0); }

// A counter-clockwise plate of lines and arcs: a convex quarter arc (vertex
// 1, centre (30, 10), radius 10) and a concave half circle (vertex 4,
// centre (15, 30), radius 5, bulging into the plate).
inline const std::vector<V> kPlate = {{0, 0},  {30, 0, 0.41421356237309503}, {40, 10}, {40, 30},
                                      {20, 30, -1.0}, {10, 30}, {0, 30}};

using dvtest::reversed;

class WirePathTest : public dvtest::DrawingTest {
 protected:
  void TearDown() override {
    DrawingTest::TearDown();
    EXPECT_TRUE(dv::dbMisuseLog().empty()) << "database misuse recorded";
  }

  AcDbObjectId addPline(const std::vector<V>& verts, bool closed = true) {
    return append(pline(verts, closed).release());
  }

  // The record as qev_wpath fills it by default, with a plain lead-in.
  static stWirePathParam param(AcGePoint3d A, AcGePoint3d B, const wchar_t* side, double direction,
                               int startHole = 0) {
    stWirePathParam p;
    p.startPoint = A;
    p.cutInPoint = B;
    p.leadLength = 3.0;
    p.startHole = startHole;
    p.holeDepth = 0.4;
    p.holeWidth = 1.2;
    p.cutInRatio = 0.25;
    p.trimLeadIn = L"N";
    p.layer = L"0";
    p.eraseSource = L"N";
    p.side = side;
    p.ratioCutIn = L"N";
    p.direction = direction;
    p.radiusLimit = L"Y";
    return p;
  }

  static bool isErased(AcDbObjectId id) {
    AcDbObject* obj = nullptr;
    if (acdbOpenObject(obj, id, AcDb::kForRead, true) != Acad::eOk) return true;
    const bool erased = obj->isErased();
    obj->close();
    return erased;
  }
  // Live entities of model space.
  int entityCount() const {
    int n = 0;
    AcDbBlockTable* bt = nullptr;
    db->getBlockTable(bt, AcDb::kForRead);
    AcDbBlockTableRecord* ms = nullptr;
    bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
    bt->close();
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    for (it->start(); !it->done(); it->step()) ++n;
    delete it;
    ms->close();
    return n;
  }
};

}  // namespace wptest
