// Regions: made from closed curves and chains of lines and arcs, refused
// for open or self-crossing ones, exact areas of intersections, filing.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/dbgeomregion.h"
#include "db/dxffile.h"
#include "db/tests/dxfcheck.h"
#include "dbtest.h"

using dvtest::DbTest;
using dvtest::newPolyline;

namespace {

struct Owned {
  std::vector<std::unique_ptr<AcDbEntity>> curves;
  AcDbVoidPtrArray ptrs() const {
    AcDbVoidPtrArray a;
    for (const auto& c : curves) a.append(c.get());
    return a;
  }
};

AcDbLine* newLine(double x0, double y0, double x1, double y1) {
  return new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0));
}

// The regions made from the curves (owned), or the failure.
struct Made {
  Acad::ErrorStatus es;
  std::vector<std::unique_ptr<AcDbRegion>> regions;
};

Made make(std::vector<AcDbEntity*> curves) {
  Owned owned;
  for (AcDbEntity* c : curves) owned.curves.emplace_back(c);
  AcDbVoidPtrArray out;
  Made m{AcDbRegion::createFromCurves(owned.ptrs(), out), {}};
  for (void* p : out) m.regions.emplace_back(static_cast<AcDbRegion*>(p));
  return m;
}

std::unique_ptr<AcDbRegion> one(std::vector<AcDbEntity*> curves) {
  Made m = make(std::move(curves));
  EXPECT_EQ(m.es, Acad::eOk);
  EXPECT_EQ(m.regions.size(), 1u);
  return m.regions.empty() ? nullptr : std::move(m.regions.front());
}

double areaOf(const AcDbRegion* r) {
  double a = -1;
  EXPECT_EQ(r->getArea(a), Acad::eOk);
  return a;
}

}  // namespace

TEST(Region, MadeFromClosedLoops) {
  struct Case {
    std::string what;
    std::function<std::vector<AcDbEntity*>()> curves;
    std::vector<double> areas;
  };
  const std::vector<Case> cases = {
      {"a circle", [] { return std::vector<AcDbEntity*>{new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2)}; },
       {4 * kGePi}},
      {"a clockwise closed polyline with a bulge",
       [] { return std::vector<AcDbEntity*>{newPolyline({{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, -1.0}}, true)}; },
       {4 + kGePi / 2}},
      {"an open polyline whose ends meet",
       [] { return std::vector<AcDbEntity*>{newPolyline({{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {0, 0, 0}}, false)}; },
       {6}},
      {"lines in any order and direction",
       [] {
         return std::vector<AcDbEntity*>{newLine(0, 0, 4, 0), newLine(0, 3, 0, 0), newLine(4, 3, 4, 0), newLine(4, 3, 0, 3)};
       },
       {12}},
      {"lines and arcs chained: a slot",
       [] {
         return std::vector<AcDbEntity*>{newLine(0, 0, 10, 0), new AcDbArc(AcGePoint3d(10, 2, 0), 2, -kGePi / 2, kGePi / 2),
                                         newLine(10, 4, 0, 4), new AcDbArc(AcGePoint3d(0, 2, 0), 2, kGePi / 2, 3 * kGePi / 2)};
       },
       {40 + 4 * kGePi}},
      {"two separate loops make two regions",
       [] {
         return std::vector<AcDbEntity*>{new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1), newLine(5, 0, 6, 0),
                                         newLine(6, 0, 5, 1), newLine(5, 1, 5, 0)};
       },
       {kGePi, 0.5}},
      {"a zero-length line is ignored",
       [] { return std::vector<AcDbEntity*>{newLine(0, 0, 1, 0), newLine(1, 0, 1, 0), newLine(1, 0, 0, 1), newLine(0, 1, 0, 0)}; },
       {0.5}},
  };
  for (const Case& c : cases) {
    Made m = make(c.curves());
    ASSERT_EQ(m.es, Acad::eOk) << c.what;
    ASSERT_EQ(m.regions.size(), c.areas.size()) << c.what;
    for (std::size_t i = 0; i < c.areas.size(); ++i) EXPECT_NEAR(areaOf(m.regions[i].get()), c.areas[i], 1e-12) << c.what;
  }
}

TEST(Region, RefusedForOpenOrCrossingCurves) {
  struct Case {
    std::string what;
    std::function<std::vector<AcDbEntity*>()> curves;
  };
  const std::vector<Case> cases = {
      {"an open polyline", [] { return std::vector<AcDbEntity*>{newPolyline({{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, false)}; }},
      {"lines that do not close", [] { return std::vector<AcDbEntity*>{newLine(0, 0, 4, 0), newLine(4, 0, 4, 3)}; }},
      {"an arc alone", [] { return std::vector<AcDbEntity*>{new AcDbArc(AcGePoint3d(0, 0, 0), 1, 0, kGePi)}; }},
      {"a bow tie", [] {
         return std::vector<AcDbEntity*>{newPolyline({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, true)};
       }},
      {"a loop out of its plane",
       [] {
         return std::vector<AcDbEntity*>{newLine(0, 0, 4, 0), new AcDbLine(AcGePoint3d(4, 0, 0), AcGePoint3d(4, 3, 1)),
                                         new AcDbLine(AcGePoint3d(4, 3, 1), AcGePoint3d(0, 3, 0)), newLine(0, 3, 0, 0)};
       }},
      {"lines back and forth enclose nothing", [] { return std::vector<AcDbEntity*>{newLine(0, 0, 4, 0), newLine(4, 0, 0, 0)}; }},
      {"a ray", [] {
         return std::vector<AcDbEntity*>{new AcDbRay()};
       }},
      {"a text is not a curve", [] { return std::vector<AcDbEntity*>{new AcDbText(AcGePoint3d(), L"A")}; }},
      {"nothing", [] { return std::vector<AcDbEntity*>{}; }},
  };
  for (const Case& c : cases) {
    Made m = make(c.curves());
    EXPECT_EQ(m.es, Acad::eInvalidInput) << c.what;
    EXPECT_TRUE(m.regions.empty()) << c.what;
  }
}

TEST(Region, IntersectionsAreExact) {
  // Two unit-radius circles whose centres are 1 apart: the lens has area
  // 2 pi / 3 - sqrt(3) / 2.
  auto a = one({new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1)});
  auto b = one({new AcDbCircle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 1)});
  ASSERT_EQ(a->booleanOper(AcDb::kBoolIntersect, b.get()), Acad::eOk);
  EXPECT_NEAR(areaOf(a.get()), 2 * kGePi / 3 - std::sqrt(3.0) / 2, 1e-12);
  EXPECT_TRUE(b->isNull());
  EXPECT_EQ(areaOf(b.get()), 0.0);

  // A region inside another: the intersection is the inner one, to 1e-9.
  auto outer = one({newPolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true)});
  auto inner = one({new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 4e-5)});
  const double innerArea = areaOf(inner.get());
  ASSERT_EQ(outer->booleanOper(AcDb::kBoolIntersect, inner.get()), Acad::eOk);
  EXPECT_NEAR(areaOf(outer.get()), innerArea, 1e-18);

  // Apart: empty. A square against a slot: a rectangle and a half disc.
  auto left = one({newPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true)});
  auto right = one({newPolyline({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}}, true)});
  ASSERT_EQ(left->booleanOper(AcDb::kBoolIntersect, right.get()), Acad::eOk);
  EXPECT_TRUE(left->isNull());
  auto square = one({newPolyline({{0, -5, 0}, {20, -5, 0}, {20, 5, 0}, {0, 5, 0}}, true)});
  auto slot = one({newPolyline({{-10, -2, 0}, {10, -2, 1.0}, {10, 2, 0}, {-10, 2, 1.0}}, true)});
  ASSERT_EQ(square->booleanOper(AcDb::kBoolIntersect, slot.get()), Acad::eOk);
  EXPECT_NEAR(areaOf(square.get()), 40 + 2 * kGePi, 1e-12);

  // Other operations, other planes and bad arguments change nothing.
  auto c = one({new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1)});
  auto d = one({new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis, 1)});
  EXPECT_EQ(c->booleanOper(AcDb::kBoolUnite, d.get()), Acad::eNotImplementedYet);
  EXPECT_EQ(c->booleanOper(AcDb::kBoolIntersect, d.get()), Acad::eNotApplicable);
  EXPECT_EQ(c->booleanOper(AcDb::kBoolIntersect, c.get()), Acad::eInvalidInput);
  EXPECT_EQ(c->booleanOper(AcDb::kBoolIntersect, nullptr), Acad::eInvalidInput);
  EXPECT_NEAR(areaOf(c.get()), kGePi, 1e-12);
  EXPECT_FALSE(d->isNull());
}

TEST_F(DbTest, RegionsFileAndCopyAndMove) {
  auto r = one({newPolyline({{0, 0, 0}, {4, 0, 1.0}, {4, 2, 0}, {0, 2, 0}}, true)});
  const double area = areaOf(r.get());
  r->setColorIndex(5);

  // Through the entity list and back.
  const std::wstring text = dvtest::dxfText(r.get());
  EXPECT_NE(text.find(L"AcDbModelerGeometry"), std::wstring::npos);
  AcDbDxfFiler out(AcDb::kBagFiler, db.get());
  r->dxfOutFields(&out);
  AcDbDxfFiler in(out.takeItems(), AcDb::kBagFiler, db.get());
  AcDbRegion back;
  ASSERT_EQ(back.dxfInFields(&in), Acad::eOk);
  EXPECT_NEAR(areaOf(&back), area, 1e-12);
  EXPECT_EQ(back.colorIndex(), 5);

  // A copy (binary filer) keeps the loops; a database takes the region.
  std::unique_ptr<AcDbRegion> copy(AcDbRegion::cast(r->clone()));
  ASSERT_TRUE(copy);
  EXPECT_NEAR(areaOf(copy.get()), area, 1e-12);
  const AcDbObjectId id = append(copy.release());
  AcDbRegion* stored = nullptr;
  ASSERT_EQ(acdbOpenObject(stored, id, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(stored->transformBy(AcGeMatrix3d::scaling(2.0)), Acad::eOk);
  EXPECT_NEAR(areaOf(stored), 4 * area, 1e-12);
  AcDbExtents ext;
  ASSERT_EQ(stored->getGeomExtents(ext), Acad::eOk);
  EXPECT_TRUE(ext.maxPoint().isEqualTo(AcGePoint3d(10, 4, 0)));
  stored->close();

  // Unreadable geometry in a list is an error.
  dv::DxfItems bad = {dv::DxfItem::ofString(100, L"AcDbEntity"), dv::DxfItem::ofString(8, L"0"),
                      dv::DxfItem::ofString(100, L"AcDbModelerGeometry"), dv::DxfItem::ofInt(70, 1),
                      dv::DxfItem::ofString(1, L"region 0 0 1 0 1"), dv::DxfItem::ofString(1, L"loop 3"),
                      dv::DxfItem::ofString(1, L"0 0 0")};
  AcDbDxfFiler badIn(bad, AcDb::kBagFiler, db.get());
  AcDbRegion none;
  EXPECT_NE(none.dxfInFields(&badIn), Acad::eOk);
  EXPECT_TRUE(none.isNull());

  // Another program's modeler data is kept as it came and written back.
  dv::DxfItems foreign = {dv::DxfItem::ofString(100, L"AcDbEntity"), dv::DxfItem::ofString(8, L"0"),
                          dv::DxfItem::ofString(100, L"AcDbModelerGeometry"), dv::DxfItem::ofInt(70, 1),
                          dv::DxfItem::ofString(1, L"mnmoom lm o"), dv::DxfItem::ofString(3, L"n mm")};
  AcDbDxfFiler foreignIn(foreign, AcDb::kBagFiler, db.get());
  AcDbRegion kept;
  ASSERT_EQ(kept.dxfInFields(&foreignIn), Acad::eOk);
  EXPECT_TRUE(kept.isNull());
  std::unique_ptr<AcDbRegion> keptCopy(AcDbRegion::cast(kept.clone()));
  AcDbDxfFiler again(AcDb::kBagFiler, db.get());
  keptCopy->dxfOutFields(&again);
  const dv::DxfItems& items = again.items();
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[items.size() - 2], foreign[4]);
  EXPECT_EQ(items.back(), foreign[5]);
  EXPECT_EQ(keptCopy->transformBy(AcGeMatrix3d::scaling(2.0)), Acad::eNotApplicable);
  EXPECT_EQ(keptCopy->booleanOper(AcDb::kBoolIntersect, r.get()), Acad::eNotApplicable);
}

TEST_F(DbTest, RegionsInADrawingFile) {
  append(one({newPolyline({{0, 0, 0}, {4, 0, 1.0}, {4, 2, 0}, {0, 2, 0}}, true)}).release());
  const std::string path = ::testing::TempDir() + "/dv_region.dxf";
  std::wstring message;
  ASSERT_EQ(dv::writeDxfFile(db.get(), path, &message), Acad::eOk) << dv::toUtf8(message);
  dvtest::checkDxf(path);

  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxfFile(path, back, &message), Acad::eOk) << dv::toUtf8(message);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, back->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(ms->entityIds().size(), 1u);
  AcDbRegion* r = nullptr;
  ASSERT_EQ(acdbOpenObject(r, ms->entityIds()[0], AcDb::kForRead), Acad::eOk);
  EXPECT_NEAR(areaOf(r), 8 + kGePi / 2, 1e-12);
  r->close();
  ms->close();
}
