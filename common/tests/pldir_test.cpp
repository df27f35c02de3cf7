// Side points, ray touches, point in polyline and polyline direction.

#include <cmath>

#include "ads/rbutil.h"
#include "commontest.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "moduleforms.h"
#include "pldir.h"

namespace {

using ctest::CommonTest;
using ctest::reversed;
using ctest::V;

TEST(PlineDir, SidePointsAndPlinePoints) {
  AcGePoint3d A, B;
  // A line from (0,0) to (10,0): A to the left (+Y), B to the right.
  EXPECT_EQ(GetSidePoints(A, B, 0, AcGePoint3d(5, 0, 2), AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), 0.001), 0);
  EXPECT_TRUE(A.isEqualTo(AcGePoint3d(5, 0.001, 2), AcGeTol(1e-12, 1e-12)));
  EXPECT_TRUE(B.isEqualTo(AcGePoint3d(5, -0.001, 2), AcGeTol(1e-12, 1e-12)));
  // An arc with centre (0,0) at p = (0,5): A towards the centre.
  GetSidePoints(A, B, 1, AcGePoint3d(0, 5, 0), AcGePoint3d(5, 0, 0), AcGePoint3d(0, 0, 0), 0.5);
  EXPECT_TRUE(A.isEqualTo(AcGePoint3d(0, 4.5, 0), AcGeTol(1e-12, 1e-12)));
  EXPECT_TRUE(B.isEqualTo(AcGePoint3d(0, 5.5, 0), AcGeTol(1e-12, 1e-12)));

  auto pl = std::make_unique<AcDbPolyline>();
  pl->addVertexAt(0, AcGePoint2d(1, 2));
  pl->addVertexAt(1, AcGePoint2d(3, 4));
  pl->setElevation(7);
  AcGePoint3dArray pts;
  pts.append(AcGePoint3d(9, 9, 9));
  GetPlinePoints(pl.get(), pts);
  ASSERT_EQ(pts.length(), 2);
  EXPECT_TRUE(pts[1].isEqualTo(AcGePoint3d(3, 4, 0)));

  dv::resetSession();
  AcDbRay ray;
  EXPECT_EQ(SetRay(&ray, AcGePoint3d(1, 1, 0), AcGeVector3d(0, 2, 0)), 0);
  EXPECT_TRUE(ray.unitDir().isEqualTo(AcGeVector3d(0, 1, 0)));
  EXPECT_EQ(SetRay(nullptr, AcGePoint3d(), AcGeVector3d(1, 0, 0)), 1);
  EXPECT_EQ(dv::transcript(), L"\nSetRay: Ray==NULL!");
}

TEST(PlineDir, RayTouchesOfArcs) {
  // A contour whose top edge dips in a clockwise half circle about (10,10):
  // the ray at y = 5 touches its lowest point.
  auto pl = ctest::pline({{0, 0}, {20, 0}, {20, 10}, {15, 10, -1}, {5, 10}, {0, 10}}, true);
  const AcDbLine touching(AcGePoint3d(2, 5, 0), AcGePoint3d(21, 5, 0));
  const AcDbLine crossing(AcGePoint3d(2, 7, 0), AcGePoint3d(21, 7, 0));
  const AcDbLine short_(AcGePoint3d(2, 5, 0), AcGePoint3d(9, 5, 0));
  EXPECT_EQ(CountRayArcTouches(pl.get(), &touching), 1);
  EXPECT_EQ(CountRayArcTouches(pl.get(), &crossing), 0);
  EXPECT_EQ(CountRayArcTouches(pl.get(), &short_), 0);
  auto lines = ctest::pline({{0, 0}, {20, 0}, {20, 10}}, true);
  EXPECT_EQ(CountRayArcTouches(lines.get(), &touching), 0);
  for (auto crossings : {autord::Forms::CountRayCrossings, vida::Forms::CountRayCrossings}) {
    EXPECT_EQ(crossings(pl.get(), &touching), 1);
    EXPECT_EQ(crossings(pl.get(), &crossing), 0);
    EXPECT_EQ(crossings(lines.get(), &touching), 0);
  }
  EXPECT_EQ(cutshape::CountRayCrossings(pl.get(), &touching, 0.01), 1);
  EXPECT_EQ(cutshape::CountRayCrossings(pl.get(), &crossing, 0.01), 0);
}

TEST(PlineDir, ARayCrossingAnArcNearSquareToItsRadiusIsATouchWithinTheModulesTolerance) {
  // A quarter arc of radius 1000 about the origin from (1000, 0) to
  // (0, 1000), closed by lines through (-1000, 1000) and (-1000, 0). The
  // level ray at y = 1000 sin(89.995 deg) crosses the arc once, 0.005 degree
  // short of square to its radius: within 0.01 degree (the plain count and
  // Cutshape's) it counts as a touch, so the crossing is counted twice and
  // the point it starts from reads outside; within 0.001 degree (Autord's
  // and VIDA's) it is one crossing, inside.
  const double r = 1000.0, y = r * std::sin((90.0 - 0.005) * kPi / 180.0);
  auto pl = ctest::pline({{r, 0, std::tan(kPi / 8)}, {0, r}, {-r, r}, {-r, 0}}, true);
  const AcDbLine ray(AcGePoint3d(-r / 2, y, 0), AcGePoint3d(r + 1, y, 0));
  EXPECT_EQ(CountRayArcTouches(pl.get(), &ray), 1);
  EXPECT_EQ(autord::Forms::CountRayCrossings(pl.get(), &ray), 0);
  EXPECT_EQ(vida::Forms::CountRayCrossings(pl.get(), &ray), 0);
  EXPECT_EQ(cutshape::CountRayCrossings(pl.get(), &ray, cutshape::Rules::kArcTouchTolDeg), 1);
  EXPECT_EQ(cutshape::CountRayCrossings(pl.get(), &ray, autord::Rules::kArcTouchTolDeg), 0);

  const AcGePoint3d p(-r / 2, y, 0);
  EXPECT_EQ(TestPointInPline(pl.get(), p), 1);
  EXPECT_EQ(cutshape::ClassifyPointInPlineWithTol(pl.get(), p), 1);
  EXPECT_EQ(autord::Forms::ClassifyPointInPline(pl.get(), p), 0);
  EXPECT_EQ(vida::Forms::ClassifyPointInPline(pl.get(), p), 0);
  // A little lower the crossing is no touch for any of them.
  const AcGePoint3d lower(-r / 2, r - 1, 0);
  for (auto inside : {TestPointInPline, autord::Forms::ClassifyPointInPline, vida::Forms::ClassifyPointInPline,
                      cutshape::ClassifyPointInPlineWithTol}) {
    EXPECT_EQ(inside(pl.get(), lower), 0);
  }
}

TEST(PlineDir, PointInPline) {
  const std::vector<V> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<V> diamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
  const std::vector<V> dip = {{0, 0}, {20, 0}, {20, 10}, {15, 10, -1}, {5, 10}, {0, 10}};
  // A notch whose vertex lies level with the test points.
  const std::vector<V> notch = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 10}, {0, 10}};
  const std::vector<V> slot = {{0, 0}, {10, 0, 1}, {10, 10}, {0, 10, 1}};
  struct Case {
    const char* what;
    const std::vector<V>* verts;
    double x, y;
    int want;
  } cases[] = {
      {"square: inside", &square, 5, 5, 0},
      {"square: on a vertex", &square, 10, 10, 0},
      {"square: within 0.0001 of a vertex", &square, 9.99995, 0.00005, 0},
      {"square: near a vertex but outside the extents", &square, 10.00005, 0, 1},
      {"square: on the right edge", &square, 10, 5, 0},
      {"square: on the left edge", &square, 0, 5, 1},
      {"square: outside the extents", &square, 10.5, 5, 1},
      {"square: far outside", &square, -1e6, 5, 1},
      {"diamond: level with two vertices, inside", &diamond, 5, 5, 0},
      {"diamond: level with a vertex, outside", &diamond, 0.5, 9, 1},
      {"dip: the ray touches the arc", &dip, 2, 5, 0},
      {"dip: inside the arc's circle, outside", &dip, 10, 8, 1},
      {"dip: below the arc", &dip, 10, 4, 0},
      {"notch: level with the notch vertex", &notch, 2, 5, 0},
      {"notch: in the notch", &notch, 5, 9, 1},
      {"slot: inside an end arc", &slot, 13, 5, 0},
      {"slot: outside an end arc", &slot, 15.5, 5, 1},
      {"slot: left end arc", &slot, -4, 5, 0},
  };
  // The plain count and every module's count agree on all of these.
  const std::pair<const char*, int (*)(const AcDbPolyline*, const AcGePoint3d&)> forms[] = {
      {"plain", TestPointInPline},
      {"Autord", autord::Forms::ClassifyPointInPline},
      {"VIDA", vida::Forms::ClassifyPointInPline},
      {"Cutshape", cutshape::ClassifyPointInPlineWithTol},
  };
  for (const auto& [name, inside] : forms) {
    for (const Case& c : cases) {
      for (bool backwards : {false, true}) {
        SCOPED_TRACE(std::string(name) + ": " + c.what + (backwards ? " (clockwise)" : ""));
        auto pl = ctest::pline(backwards ? reversed(*c.verts) : *c.verts, true);
        EXPECT_EQ(inside(pl.get(), AcGePoint3d(c.x, c.y, 0)), c.want);
      }
    }
    EXPECT_EQ(inside(nullptr, AcGePoint3d()), -1);
  }
}

TEST_F(CommonTest, PlineDirection) {
  struct Case {
    const char* what;
    std::vector<V> verts;
    int ccw;  // the direction of the vertices as given
  } cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1},
      {"slot", {{0, 0}, {10, 0, 1}, {10, 10}, {0, 10, 1}}, 1},
      {"concave arc", {{0, 0}, {20, 0}, {20, 10}, {15, 10, -1}, {5, 10}, {0, 10}}, 1},
      {"circle of two arcs", {{0, 0, 1}, {10, 0, 1}}, 1},
      {"L-shape", {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, 1},
      {"with a zero-length segment", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, 1},
  };
  for (const ctest::ModuleForms& m : ctest::kModuleForms) {
    SCOPED_TRACE(m.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      auto pl = pline(c.verts, true);
      EXPECT_EQ(m.plineDirection(pl.get()), c.ccw);
      auto back = pline(reversed(c.verts), true);
      EXPECT_EQ(m.plineDirection(back.get()), 1 - c.ccw);
    }
    // A wire path is judged by its contour (without the lead-in), and the
    // caller's polyline is not changed.
    auto path = pline({{0, 0}, {1, 0}, {11, 0}, {11, 10}, {1, 10}, {1, 0}});
    EXPECT_EQ(m.plineDirection(path.get()), 1);
    EXPECT_EQ(path->numVerts(), 6u);
    EXPECT_FALSE(path->isClosed());
    auto elevated = pline({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
    elevated->setElevation(5);
    EXPECT_EQ(m.plineDirection(elevated.get()), 0);
    EXPECT_EQ(elevated->elevation(), 5.0);

    EXPECT_EQ(m.plineDirection(nullptr), -1);
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    EXPECT_EQ(m.plineDirection(&line), -1);
    auto two = pline({{0, 0}, {10, 0}});
    EXPECT_EQ(m.plineDirection(two.get()), -2);
    auto open = pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(m.plineDirection(open.get()), -2);
    // Segments shorter than 0.001: no vote, and so no direction, except for
    // Cutshape, whose every segment votes (both side points lie outside, so
    // counter-clockwise).
    auto collapsed = pline({{3, 3}, {3, 3}, {3, 3.0005}}, true);
    EXPECT_EQ(m.plineDirection(collapsed.get()), m.module == ctest::Module::kCutshape ? 1 : -3);
  }
}

TEST_F(CommonTest, PointOnOrInPline) {
  auto square = pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  auto slot = pline({{0, 0}, {10, 0, 1}, {10, 10}, {0, 10, 1}}, true);
  struct Case {
    const AcDbPolyline* pl;
    double x, y;
    int onOrIn, withTol;
  } cases[] = {
      {square.get(), 0, 5, 0, 0},       // on the left edge (the ray test alone says outside)
      {square.get(), 10, 5, 0, 0},      {square.get(), 5, 5, 0, 0},
      {square.get(), -0.0005, 5, 1, 0},  // within 0.001 of the edge
      {square.get(), -0.002, 5, 1, 1},  {slot.get(), 15, 5, 0, 0},  // on an end arc
      {slot.get(), 15.0005, 5, 1, 0},   {slot.get(), 16, 5, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TestPointOnOrInPline(c.pl, AcGePoint3d(c.x, c.y, 0)), c.onOrIn) << c.x << "," << c.y;
    EXPECT_EQ(ClassifyPointInPlineTol(c.pl, AcGePoint3d(c.x, c.y, 0)), c.withTol) << c.x << "," << c.y;
  }
  EXPECT_EQ(TestPointOnOrInPline(nullptr, AcGePoint3d()), -1);
}

TEST_F(CommonTest, ClosedPlineDirectionByRays) {
  const std::vector<V> shapes[] = {
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
      {{0, 0}, {10, 0, 1}, {10, 10}, {0, 10, 1}},
      {{0, 0}, {20, 0}, {20, 10}, {15, 10, -1}, {5, 10}, {0, 10}},
      {{0, 0, 1}, {10, 0, 1}},
      {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}},
  };
  for (const std::vector<V>& shape : shapes) {
    auto ccw = pline(shape, true);
    auto cw = pline(reversed(shape), true);
    EXPECT_EQ(GetClosedPlineDirection(ccw.get()), 1) << shape.size();
    EXPECT_EQ(GetClosedPlineDirection(cw.get()), 0) << shape.size();
  }
  EXPECT_EQ(GetClosedPlineDirection(nullptr), -1);
  // A fine serration (360 teeth round a disc): every side ray meets a
  // neighbouring tooth or the far side, so no segment decides.
  std::vector<V> serration;
  for (int k = 0; k < 720; ++k) {
    const double a = k * kGePi / 360, r = k % 2 == 0 ? 50 : 48;
    serration.push_back({r * std::cos(a), r * std::sin(a)});
  }
  bool clockwise = false;
  EXPECT_EQ(dv::rayOrientation(pline(serration, true).get(), clockwise), 2);
  EXPECT_EQ(dv::transcript(), L"");
  auto open = pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(GetClosedPlineDirection(open.get()), -2);
  auto collapsed = pline({{3, 3}, {3, 3}, {3, 3}}, true);
  EXPECT_EQ(GetClosedPlineDirection(collapsed.get()), -3);
  EXPECT_EQ(dv::transcript(), L"\nPolyline have not Line segment or Arc segment");

  // The rays themselves.
  auto square = pline(shapes[0], true);
  AcDbRay toward, away;
  SetRay(&toward, AcGePoint3d(5, 5, 0), AcGeVector3d(1, 0, 0));
  SetRay(&away, AcGePoint3d(15, 5, 0), AcGeVector3d(1, 0, 0));
  bool hit = false;
  EXPECT_EQ(IsIntersectWith(square.get(), &toward, hit), 0);
  EXPECT_TRUE(hit);
  EXPECT_EQ(IsIntersectWith(square.get(), &away, hit), 0);
  EXPECT_FALSE(hit);
  AcGePoint3dArray points;
  const AcDbLine across(AcGePoint3d(-1, 5, 0), AcGePoint3d(11, 5, 0));
  EXPECT_EQ(IsIntersectWith(square.get(), &across, points), 0);
  EXPECT_EQ(points.length(), 2);
  dv::transcriptClear();
  EXPECT_EQ(IsIntersectWith(nullptr, &toward, hit), 1);
  EXPECT_EQ(IsIntersectWith(square.get(), static_cast<const AcDbLine*>(nullptr), points), 1);
  EXPECT_EQ(dv::transcript(), L"\nIsIntersectWith: Pline==NULL || Ray==NULL\nIsIntersectWith: Pline==NULL || line==NULL");
}

TEST_F(CommonTest, MarkWirePathDir) {
  const std::vector<V> ccwPath = {{0, 0}, {1, 0}, {11, 0}, {11, 10}, {1, 10}, {1, 0}};
  const std::vector<V> cwPath = {{0, 0}, {1, 0}, {1, 10}, {11, 10}, {11, 0}, {1, 0}};
  const auto wirdir = [](AcDbObjectId id) {
    resbuf* list = nullptr;
    if (!ReadEntXData(id, L"WIRDIR", &list)) return std::wstring(L"<none>");
    const std::wstring text = dv::rbToString(list);
    acutRelRb(list);
    return text;
  };
  const AcDbObjectId a = addPline(ccwPath), b = addPline(cwPath);
  const auto MarkWirePathDir = wirekit::Forms::MarkWirePathDir;
  EXPECT_TRUE(MarkWirePathDir(a));
  EXPECT_EQ(wirdir(a), L"(1001 . \"WIRDIR\") (1002 . \"{\") (1000 . \"1\") (1042 . 0) (1000 . \"0\") "
                       L"(1000 . \"NOCUTOPEN\") (1002 . \"}\")");
  EXPECT_TRUE(MarkWirePathDir(b));
  EXPECT_NE(wirdir(b).find(L"(1000 . \"0\") (1042"), std::wstring::npos);
  EXPECT_EQ(verticesOf(b).size(), 6u);  // the path itself is unchanged

  // A path that has WIRDIR keeps it as it is.
  WriteEntXData(a, L"WIRDIR", nullptr, true);
  resbuf* mine = acutBuildList(1000, L"kept", 0);
  WriteEntXData(a, L"WIRDIR", mine, true);
  acutRelRb(mine);
  EXPECT_TRUE(MarkWirePathDir(a));
  EXPECT_EQ(wirdir(a), L"(1001 . \"WIRDIR\") (1000 . \"kept\")");

  EXPECT_FALSE(MarkWirePathDir(addPline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)));  // no wire path
  EXPECT_FALSE(MarkWirePathDir(addPline({{0, 0}, {1, 0}, {1, 0}})));  // a contour without area
  EXPECT_FALSE(MarkWirePathDir(append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)))));
  EXPECT_FALSE(MarkWirePathDir(AcDbObjectId()));

  // A path on a locked layer cannot take the xdata: false, not a success.
  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(db->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
  auto* rec = new AcDbLayerTableRecord();
  rec->setName(L"LOCKED");
  rec->setIsLocked(true);
  ASSERT_EQ(layers->add(rec), Acad::eOk);
  rec->close();
  layers->close();
  auto locked = pline(ccwPath);
  locked->setLayer(L"LOCKED");
  const AcDbObjectId c = append(locked.release());
  EXPECT_FALSE(MarkWirePathDir(c));
  EXPECT_EQ(wirdir(c), L"<none>");
}

TEST_F(CommonTest, MarkWirePathDirVotesByTheModulesRule) {
  // A wire path round a contour of two segments shorter than 0.001: only
  // Cutshape's vote gives it a direction.
  for (const ctest::ModuleForms& m : ctest::kModuleForms) {
    SCOPED_TRACE(m.name);
    const AcDbObjectId sliver = addPline({{0, 0}, {1, 0}, {1, 0.0005}, {1, 0}});
    const AcDbObjectId square = addPline({{0, 0}, {1, 0}, {1, 10}, {11, 10}, {11, 0}, {1, 0}});
    const bool votes = m.module == ctest::Module::kCutshape;
    EXPECT_EQ(m.markWirePathDir(sliver), votes);
    EXPECT_EQ(EntHasXData(sliver, L"WIRDIR"), votes);
    EXPECT_TRUE(m.markWirePathDir(square));
    resbuf* list = nullptr;
    ASSERT_TRUE(ReadEntXData(square, L"WIRDIR", &list));
    EXPECT_NE(dv::rbToString(list).find(L"(1000 . \"0\") (1042"), std::wstring::npos);
    acutRelRb(list);
  }
}

}  // namespace
