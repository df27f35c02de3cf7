#pragma once
// Fixture of the contour tools' tests (bands, relief circles, sections,
// rounding, bosses, contour points): Cutshape's host fixture with a layer
// "MILL", and readers of what a call added to model space.

#include <cmath>
#include <vector>

#include "cutshapehost.h"

namespace cstest {

class ContourToolTest : public CutshapeHostTest {
 protected:
  void beforeModuleLoads() override {
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(acdbCurDwg()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbLayerTableRecord();
    rec->setName(L"MILL");
    ASSERT_EQ(layers->add(rec), Acad::eOk);
    rec->close();
    layers->close();
  }
  // The live model-space entities, in database order.
  static std::vector<AcDbObjectId> entities() {
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    std::vector<AcDbObjectId> out;
    for (const AcDbObjectId& id : ms->entityIds())
      if (!id.isErased()) out.push_back(id);
    ms->close();
    return out;
  }
  // The entities after the first `before` ones.
  static std::vector<AcDbObjectId> added(std::size_t before) {
    std::vector<AcDbObjectId> all = entities();
    return std::vector<AcDbObjectId>(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
  }
  static std::wstring layerOf(AcDbObjectId id) {
    AcDbEntity* ent = nullptr;
    if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) return L"";
    ACHAR* raw = ent->layer();
    std::wstring name = raw ? raw : L"";
    acutDelBuffer(raw);
    ent->close();
    return name;
  }
  static int colorOf(AcDbObjectId id) {
    AcDbEntity* ent = nullptr;
    if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) return -1;
    const int c = ent->colorIndex();
    ent->close();
    return c;
  }
  static bool isClosed(AcDbObjectId id) {
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool c = pl->isClosed();
    pl->close();
    return c;
  }
  // The radius of the arc of bulge b between p and q.
  static double arcRadius(const Vert& p, const Vert& q, double b) {
    const double chord = std::hypot(q.x - p.x, q.y - p.y);
    return chord * (1 + b * b) / (4 * std::fabs(b));
  }
};

constexpr double kTol = 1e-9;

}  // namespace cstest
