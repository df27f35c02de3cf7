// COPY and OFFSET as modules drive them.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ads/ads.h"
#include "db/acdb.h"
#include "editor/command.h"
#include "editor_fixture.h"

namespace {

class ModifyCommands : public dvtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    bindDocument();
  }
  static void setOf(std::initializer_list<AcDbObjectId> ids, ads_name set) {
    set[0] = set[1] = 0;
    for (const AcDbObjectId& id : ids) {
      ads_name n;
      acdbGetAdsName(n, id);
      acedSSAdd(n, set[0] || set[1] ? set : nullptr, set);
    }
  }
  // The entities of model space after the first `skip`, live ones only.
  std::vector<AcDbObjectId> after(std::size_t skip) {
    AcDbBlockTableRecord* ms = nullptr;
    acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead);
    std::vector<AcDbObjectId> out;
    const std::vector<AcDbObjectId>& ids = ms->entityIds();
    for (std::size_t i = skip; i < ids.size(); ++i)
      if (!ids[i].isErased()) out.push_back(ids[i]);
    ms->close();
    return out;
  }
  template <class T>
  T* open(const AcDbObjectId& id) {
    T* obj = nullptr;
    EXPECT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eOk);
    return obj;
  }
};

TEST_F(ModifyCommands, CopyMovesEveryMemberAndKeepsExtendedData) {
  acdbRegApp(L"APP");
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  dv::RbPtr xd(acutBuildList(1001, L"APP", 1000, L"v", 0));
  line->setXData(xd.get());
  const AcDbObjectId a = append(line);
  const AcDbObjectId b = append(new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2));
  ads_name set;
  setOf({b, a}, set);
  const double base[3] = {1, 1, 0}, to[3] = {4, 5, 0};
  ASSERT_EQ(RTNORM, acedCommand(RTSTR, L"copy", RTPICKS, set, RTSTR, L"", RT3DPOINT, base, RT3DPOINT, to, RTNONE));
  EXPECT_TRUE(dv::pendingCommand().empty());
  const std::vector<AcDbObjectId> made = after(2);
  ASSERT_EQ(made.size(), 2u);
  AcDbCircle* c = nullptr;
  AcDbLine* l = nullptr;
  for (const AcDbObjectId& id : made) {
    if (id.objectClass() == AcDbCircle::desc()) acdbOpenObject(c, id, AcDb::kForRead);
    if (id.objectClass() == AcDbLine::desc()) acdbOpenObject(l, id, AcDb::kForRead);
  }
  ASSERT_NE(c, nullptr);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(c->center(), AcGePoint3d(8, 9, 0));
  EXPECT_EQ(l->endPoint(), AcGePoint3d(4, 4, 0));
  dv::RbPtr copied(l->xData(L"APP"));
  EXPECT_NE(copied, nullptr);
  c->close();
  l->close();
  acedSSFree(set);
}

TEST_F(ModifyCommands, OffsetGoesToTheSideOfThePoint) {
  const AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 5));
  const AcDbObjectId open1 = append(dvtest::newPolyline({{0, 0}, {10, 0}, {10, 10}}, false));
  struct Case {
    AcDbObjectId id;
    AcGePoint3d side;
    double expect;  // circle: the radius; polyline: y of vertex 0
  } cases[] = {{circle, AcGePoint3d(1, 0, 0), 3}, {circle, AcGePoint3d(9, 0, 0), 7},
               {open1, AcGePoint3d(5, 1, 0), 2}, {open1, AcGePoint3d(5, -1, 0), -2}};
  std::size_t count = 2;
  for (const Case& c : cases) {
    ads_name n;
    acdbGetAdsName(n, c.id);
    const double side[3] = {c.side.x, c.side.y, c.side.z};
    ASSERT_EQ(RTNORM, acedCommand(RTSTR, L"offset", RTREAL, 2.0, RTENAME, n, RT3DPOINT, side, RTSTR, L"", RTNONE));
    const std::vector<AcDbObjectId> made = after(count);
    ASSERT_EQ(made.size(), 1u);
    ++count;
    if (c.id == circle) {
      AcDbCircle* o = open<AcDbCircle>(made[0]);
      EXPECT_DOUBLE_EQ(o->radius(), c.expect);
      o->close();
    } else {
      AcDbPolyline* o = open<AcDbPolyline>(made[0]);
      AcGePoint3d p;
      o->getPointAt(0, p);
      EXPECT_DOUBLE_EQ(p.y, c.expect);
      o->close();
    }
  }
  // Inside a circle of radius 1 by 2: nothing, and no error.
  const AcDbObjectId small = append(new AcDbCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 1));
  ads_name n;
  acdbGetAdsName(n, small);
  const double inside[3] = {20.5, 0, 0};
  EXPECT_EQ(RTNORM, acedCommand(RTSTR, L"offset", RTREAL, 2.0, RTENAME, n, RT3DPOINT, inside, RTSTR, L"", RTNONE));
  EXPECT_TRUE(after(count + 1).empty());
}

// The command's polyline is the curve's own offset to the side of the point
// (getOffsetCurves, right of travel for a positive distance), vertex for
// vertex, with the source's width, elevation and layer. The contours are
// closed rows of teeth with half-circle caps, either way round, so that the
// side of the point comes from walking many lines and arcs; the points lie
// inside or outside, some close by a cap's circle.
TEST_F(ModifyCommands, OffsetMakesTheCurvesOwnOffsetOnThePointsSide) {
  // A band 10 high whose top is `teeth` teeth 4 wide: flank, cap (a half
  // circle of radius 0.5 up), flank, valley (one down); counter-clockwise.
  auto teeth = [](int count) {
    std::vector<dvtest::V> v = {{0, -10}, {4.0 * count, -10}};
    for (int k = 0; k < count; ++k) {
      const double x = 4.0 * (count - k);
      v.push_back({x, 0});
      v.push_back({x - 1, 3, 1});
      v.push_back({x - 2, 3});
      v.push_back({x - 3, 0, -1});
    }
    v.push_back({0, 0});
    return v;
  };
  auto reversed = [](std::vector<dvtest::V> v) {
    std::vector<dvtest::V> out;
    for (std::size_t i = v.size(); i-- > 0;) out.push_back({v[i].x, v[i].y, -v[(i + v.size() - 1) % v.size()].bulge});
    return out;
  };
  struct Case {
    const char* what;
    std::vector<dvtest::V> verts;
    AcGePoint3d side;
    bool inside;
  };
  const std::vector<dvtest::V> row = teeth(60);
  const Case cases[] = {
      {"inside, in the band", row, {2, -5, 0}, true},
      {"inside, in a cap", row, {238.5, 3.1, 0}, true},
      {"outside, above a valley", row, {4.5, 1, 0}, false},
      {"inside, in a tooth", row, {2, 1, 0}, true},
      {"outside, just over a cap", row, {238.5, 3.6, 0}, false},
      {"outside, below", row, {100, -12, 0}, false},
      {"clockwise, inside", reversed(row), {2, -5, 0}, true},
      {"clockwise, outside", reversed(row), {4.5, 1, 0}, false},
  };
  std::size_t count = after(0).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbPolyline* source = dvtest::newPolyline(c.verts, true);
    source->setConstantWidth(0.25);
    source->setElevation(2.0);
    source->setLayer(L"0");
    const AcDbObjectId id = append(source);
    ++count;
    ads_name n;
    acdbGetAdsName(n, id);
    const double side[3] = {c.side.x, c.side.y, c.side.z};
    ASSERT_EQ(RTNORM, acedCommand(RTSTR, L"offset", RTREAL, 0.2, RTENAME, n, RT3DPOINT, side, RTSTR, L"", RTNONE));
    const std::vector<AcDbObjectId> made = after(count);
    ASSERT_EQ(made.size(), 1u);
    ++count;

    // The curve's own offset: a counter-clockwise loop grows for a positive
    // distance.
    AcDbPolyline* src = open<AcDbPolyline>(id);
    const bool ccw = src->path().signedArea() > 0.0;
    AcDbVoidPtrArray curves;
    ASSERT_EQ(Acad::eOk, src->getOffsetCurves(c.inside == ccw ? -0.2 : 0.2, curves));
    src->close();
    ASSERT_EQ(curves.length(), 1);
    std::unique_ptr<AcDbPolyline> want(AcDbPolyline::cast(static_cast<AcDbEntity*>(curves[0])));
    ASSERT_NE(want, nullptr);

    AcDbPolyline* got = open<AcDbPolyline>(made[0]);
    EXPECT_EQ(got->isClosed(), want->isClosed());
    EXPECT_EQ(got->elevation(), 2.0);
    EXPECT_EQ(got->constantWidth(), 0.25);
    EXPECT_EQ(got->layerId(), want->layerId());
    const std::vector<dvtest::V> g = dvtest::verticesOf(got), w = dvtest::verticesOf(want.get());
    ASSERT_EQ(g.size(), w.size());
    for (std::size_t k = 0; k < g.size(); ++k) {
      EXPECT_EQ(g[k].x, w[k].x) << k;
      EXPECT_EQ(g[k].y, w[k].y) << k;
      EXPECT_EQ(g[k].bulge, w[k].bulge) << k;
    }
    // Inside, the offset is the smaller loop.
    double a = 0, b = 0;
    got->getArea(a);
    AcDbPolyline* again = open<AcDbPolyline>(id);
    again->getArea(b);
    again->close();
    EXPECT_EQ(a < b, c.inside);
    got->close();
  }
}

}  // namespace
