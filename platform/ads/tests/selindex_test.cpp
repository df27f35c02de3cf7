// The graphical selection modes look only at what the model-space index
// finds near them. They must select exactly what a hit test of every entity
// of model space selects, on a random drawing and after edits, erasures, a
// changed block definition and an aborted transaction.

#include <random>

#include "db/dbhittest.h"
#include "editor/sysvars.h"
#include "editor/view.h"
#include "ent_fixture.h"

using enttest::EntTest;

namespace {

class SelIndexTest : public EntTest {
 protected:
  void SetUp() override {
    EntTest::SetUp();
    addLayer(L"OFF");
    AcDbLayerTableRecord* off = nullptr;
    ASSERT_EQ(acdbOpenObject(off, dv::findSymbol(db.get(), AcDb::kLayerTable, L"OFF"), AcDb::kForWrite), Acad::eOk);
    off->setIsOff(true);
    off->close();
    part = addBlock(L"PART");
    partLine = appendTo(part, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 1, 0)));
    appendTo(part, new AcDbCircle(AcGePoint3d(2, 2, 0), AcGeVector3d::kZAxis, 1.0));
    for (int i = 0; i < 400; ++i) append(randomEntity(i));
  }

  double coord() { return std::uniform_real_distribution<double>(0.0, 100.0)(rng); }
  double size() { return std::uniform_real_distribution<double>(0.2, 8.0)(rng); }
  AcGePoint3d point() { return AcGePoint3d(coord(), coord(), 0.0); }

  // Lines, circles, arcs, bulged polylines, 2D polylines, texts, inserts,
  // a few rays and construction lines; some invisible or on a layer that is
  // off.
  AcDbEntity* randomEntity(int i) {
    AcDbEntity* e = nullptr;
    const AcGePoint3d p = point();
    switch (i % 9) {
      case 0: e = new AcDbLine(p, p + AcGeVector3d(size(), size() - 4.0, 0.0)); break;
      case 1: e = new AcDbCircle(p, AcGeVector3d::kZAxis, size()); break;
      case 2: e = new AcDbArc(p, size(), coord() / 10.0, coord() / 10.0 + 1.0); break;
      case 3: {
        auto* pl = new AcDbPolyline();
        for (unsigned k = 0; k < 4; ++k)
          pl->addVertexAt(k, AcGePoint2d(p.x + size() * (k % 2), p.y + size() * (k / 2)), k == 1 ? 0.7 : 0.0);
        pl->setClosed(i % 2 == 0);
        e = pl;
        break;
      }
      case 4: {
        AcGePoint3dArray pts;
        pts.append(p);
        pts.append(p + AcGeVector3d(size(), 0, 0));
        pts.append(p + AcGeVector3d(size(), size(), 0));
        e = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts);
        break;
      }
      case 5: e = new AcDbText(p, L"P-12", AcDbObjectId(), size() / 2.0); break;
      case 6: {
        auto* ref = new AcDbBlockReference(p, part);
        ref->setRotation(coord() / 10.0);
        ref->setScaleFactors(AcGeScale3d(size() / 2.0));
        e = ref;
        break;
      }
      case 7: {
        if (i % 4 == 0) {
          auto* ray = new AcDbRay();
          ray->setBasePoint(p);
          ray->setUnitDir(AcGeVector3d(1, 0.3, 0));
          e = ray;
        } else if (i % 4 == 1) {
          auto* x = new AcDbXline();
          x->setBasePoint(p);
          x->setUnitDir(AcGeVector3d(0.2, 1, 0));
          e = x;
        } else {
          e = new AcDbPoint(p);
        }
        break;
      }
      default: e = new AcDbLine(p, p + AcGeVector3d(0.5, 0.5, 0.0)); break;
    }
    if (i % 23 == 0) e->setVisibility(AcDb::kInvisible);
    if (i % 29 == 0) e->setLayer(L"OFF");
    return e;
  }

  // The shown live entities of model space, in database order.
  std::vector<std::pair<AcDbObjectId, const AcDbEntity*>> shown() {
    std::vector<std::pair<AcDbObjectId, const AcDbEntity*>> out;
    const auto* ms = AcDbBlockTableRecord::cast(dv::peekObject(db->modelSpaceId()));
    for (const AcDbObjectId& id : ms->entityIds()) {
      const auto* ent = AcDbEntity::cast(dv::peekObject(id));
      if (!ent || ent->isErased() || ent->visibility() != AcDb::kVisible) continue;
      const auto* layer = AcDbLayerTableRecord::cast(dv::peekObject(ent->layerId()));
      if (layer && (layer->isOff() || layer->isFrozen())) continue;
      out.emplace_back(id, ent);
    }
    return out;
  }

  static std::vector<AcDbObjectId> members(int rc, const ads_name ss) {
    std::vector<AcDbObjectId> out;
    if (rc != RTNORM) return out;
    Adesk::Int32 n = 0;
    acedSSLength(ss, &n);
    for (Adesk::Int32 k = 0; k < n; ++k) {
      ads_name e;
      acedSSName(ss, k, e);
      out.push_back(idOf(e));
    }
    acedSSFree(ss);
    return out;
  }

  // Random picks, windows, boxes and polygons: each mode's set against the
  // full scan's.
  void compareModes(const char* phase) {
    const double reach = dv::sysVarShort(L"PICKBOX") * dv::pixelSize();
    int nonEmpty = 0;
    for (int q = 0; q < 25; ++q) {
      SCOPED_TRACE(std::string(phase) + ", query " + std::to_string(q));
      // ":E"
      const AcGePoint3d p = point();
      const ads_point pt = {p.x, p.y, 0.0};
      std::vector<AcDbObjectId> want;
      for (const auto& [id, ent] : shown()) {
        double d = 0.0;
        if (dv::entityDistanceXY(ent, AcGePoint2d(p.x, p.y), d) == Acad::eOk && d <= reach * (1.0 + 1e-9))
          want.push_back(id);
      }
      ads_name ss;
      EXPECT_EQ(members(acedSSGet(L":E", pt, nullptr, nullptr, ss), ss), want) << ":E";

      // "W", "C" and "B" both ways over one rectangle.
      const AcGePoint3d a = point(), b = a + AcGeVector3d(5.0 * size(), 5.0 * size(), 0.0);
      AcGePoint2dArray rect;
      rect.append(AcGePoint2d(a.x, a.y));
      rect.append(AcGePoint2d(b.x, a.y));
      rect.append(AcGePoint2d(b.x, b.y));
      rect.append(AcGePoint2d(a.x, b.y));
      std::vector<AcDbObjectId> inside, crossing;
      for (const auto& [id, ent] : shown()) {
        if (dv::entityInsidePolygon(ent, rect)) inside.push_back(id);
        if (dv::entityCrossesPolygon(ent, rect)) crossing.push_back(id);
      }
      nonEmpty += !inside.empty();
      const ads_point lo = {a.x, a.y, 0.0}, hi = {b.x, b.y, 0.0};
      EXPECT_EQ(members(acedSSGet(L"W", lo, hi, nullptr, ss), ss), inside) << "W";
      EXPECT_EQ(members(acedSSGet(L"C", hi, lo, nullptr, ss), ss), crossing) << "C";
      EXPECT_EQ(members(acedSSGet(L"B", lo, hi, nullptr, ss), ss), inside) << "B left to right";
      EXPECT_EQ(members(acedSSGet(L"B", hi, lo, nullptr, ss), ss), crossing) << "B right to left";

      // "WP" and "CP" over a random (perhaps self-crossing) pentagon.
      AcGePoint2dArray poly;
      dv::RbChain corners;
      const AcGePoint3d c = point();
      for (int k = 0; k < 5; ++k) {
        const AcGePoint2d v(c.x + 4.0 * size() * std::cos(k * 1.3), c.y + 4.0 * size() * std::sin(k * 1.9));
        poly.append(v);
        corners.add(dv::rbNewPoint(RTPOINT, v.x, v.y, 0.0));
      }
      inside.clear();
      crossing.clear();
      for (const auto& [id, ent] : shown()) {
        if (dv::entityInsidePolygon(ent, poly)) inside.push_back(id);
        if (dv::entityCrossesPolygon(ent, poly)) crossing.push_back(id);
      }
      EXPECT_EQ(members(acedSSGet(L"WP", corners.head(), nullptr, nullptr, ss), ss), inside) << "WP";
      EXPECT_EQ(members(acedSSGet(L"CP", corners.head(), nullptr, nullptr, ss), ss), crossing) << "CP";
    }
    EXPECT_GT(nonEmpty, 5) << "the windows should find something";
  }

  // Opens each n-th entity of model space for write and hands it to fn.
  void each(int n, int offset, const std::function<void(AcDbEntity*)>& fn) {
    const auto* ms = AcDbBlockTableRecord::cast(dv::peekObject(db->modelSpaceId()));
    const std::vector<AcDbObjectId> ids = ms->entityIds();
    for (std::size_t i = static_cast<std::size_t>(offset); i < ids.size(); i += static_cast<std::size_t>(n)) {
      AcDbEntity* ent = nullptr;
      if (acdbOpenObject(ent, ids[i], AcDb::kForWrite, true) != Acad::eOk) continue;
      fn(ent);
      ent->close();
    }
  }

  std::mt19937 rng{20261212};
  AcDbObjectId part, partLine;
};

}  // namespace

TEST_F(SelIndexTest, IndexedModesSelectWhatAFullScanSelects) {
  dv::setSysVarInternal(L"PICKBOX", dv::SysVarValue::shortValue(3));
  compareModes("as drawn");

  // Moved, reshaped (a 2D polyline's vertex), and the block definition the
  // inserts show changed.
  each(7, 0, [&](AcDbEntity* e) { e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(coord() - 50, 3.0, 0))); });
  each(9, 4, [&](AcDbEntity* e) {
    auto* pl = AcDb2dPolyline::cast(e);
    if (!pl || pl->vertexIds().empty()) return;
    AcDb2dVertex* v = nullptr;
    ASSERT_EQ(acdbOpenObject(v, pl->vertexIds().back(), AcDb::kForWrite), Acad::eOk);
    v->setPosition(point());
    v->close();
  });
  AcDbLine* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, partLine, AcDb::kForWrite), Acad::eOk);
  line->setEndPoint(AcGePoint3d(12, -6, 0));
  line->close();
  compareModes("after edits");

  // Erased, and some of them brought back.
  each(5, 2, [](AcDbEntity* e) { e->erase(); });
  each(15, 2, [](AcDbEntity* e) { e->erase(false); });
  compareModes("after erasures");

  // An aborted transaction: moves, erasures and new entities all undone.
  AcDbTransactionManager* tm = db->transactionManager();
  tm->startTransaction();
  const auto* ms = AcDbBlockTableRecord::cast(dv::peekObject(db->modelSpaceId()));
  const std::vector<AcDbObjectId> ids = ms->entityIds();
  for (std::size_t i = 1; i < ids.size(); i += 6) {
    AcDbObject* obj = nullptr;
    if (tm->getObject(obj, ids[i], AcDb::kForWrite) != Acad::eOk) continue;
    auto* ent = AcDbEntity::cast(obj);
    if (i % 4 == 1) ent->erase();
    else ent->transformBy(AcGeMatrix3d::translation(AcGeVector3d(20, -30, 0)));
  }
  for (int i = 0; i < 40; ++i) append(randomEntity(i));
  compareModes("inside the transaction");
  ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
  compareModes("after the abort");
}
