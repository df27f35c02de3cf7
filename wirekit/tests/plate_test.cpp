// The batch wire-path tools on one die plate, end to end: paths for the
// whole selection, their direction marks and start holes, the hole sizes,
// and the saved drawing checked by the independent reader.

#include <filesystem>

#include "autohost.h"
#include "db/db2dpl.h"
#include "db/tests/dxfcheck.h"

namespace {

using wktest::V;

class PlateTest : public wktest::AutoHostTest {};

TEST_F(PlateTest, WholePlateCutAndSaved) {
  // A plate of lines and a convex arc with a drawn start point, an L-shaped
  // one with a concave arc and a start-hole circle, two round holes (one
  // with a start point), and an old 2D polyline path.
  const AcDbObjectId punch = draw({{0, 0}, {20, 0, 0.3}, {20, 12}, {0, 12}});
  point(6, 6);
  const AcDbObjectId die = draw({{40, 0}, {64, 0}, {64, 10}, {56, 10, -0.4}, {50, 16}, {50, 24}, {40, 24}});
  const AcDbObjectId startHole = circle(45, 5, 0.75);
  const AcDbObjectId dowel = circle(90, 10, 6);
  const AcDbObjectId screw = circle(120, 10, 4);
  point(121, 9);
  AcGePoint3dArray pts;
  for (const V& v : std::vector<V>{{150, -3}, {150, 0}, {160, 0}, {160, 10}, {140, 10}, {140, 0}, {150, 0}})
    pts.append(AcGePoint3d(v.x, v.y, 0));
  const AcDbObjectId oldPath = append(new AcDb2dPolyline(AcDb::k2dSimplePoly, pts));

  makeSet(L"ss", {punch, die, startHole, dowel, screw});
  eval(L"(setq r (qev_awpath ss \"M\" \"PC\" 45 16 2 0 2 2 \"Y\" 0 1 \"I\" \"Y\" \"0\" \"N\" 3.0))");
  const std::vector<AcDbObjectId> paths = setIds(L"r");
  ASSERT_EQ(paths.size(), 4u) << dv::toUtf8(transcript());
  EXPECT_TRUE(startHole.isErased());
  const std::vector<std::vector<V>> contours = {
      {{0, 0}, {20, 0, 0.3}, {20, 12}, {0, 12}},
      {{40, 0}, {64, 0}, {64, 10}, {56, 10, -0.4}, {50, 16}, {50, 24}, {40, 24}},
      roundContour(90, 10, 6),
      roundContour(120, 10, 4)};
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(i);
    wptest::expectTracesContour(wptest::verticesOf(paths[i]), contours[i], 1);
  }
  EXPECT_TRUE(near(wptest::verticesOf(paths[0])[0], 6, 6));
  EXPECT_TRUE(near(wptest::verticesOf(paths[1])[0], 45, 5));
  EXPECT_TRUE(near(wptest::verticesOf(paths[3])[0], 121, 9));

  // Directions again (with the old polyline), then start holes.
  eval(L"(ssadd (handent \"" + oldPath.handle().text() + L"\") r)");
  eval(L"(setq d (qev_adir r \"A\" \"Y\"))");
  EXPECT_EQ(eval(L"(sslength d)"), L"5");
  eval(L"(qev_arpoil r \"A\" 1.2 0.4 1.0)");
  for (const AcDbObjectId& id : setIds(L"r")) EXPECT_NE(xdata(id, L"WIROIL"), L"nil");

  // Hole sizes for the plate's polylines.
  makeSet(L"ss", {punch, die});
  eval(L"(qev_wcirbox ss '(\"8\" \"3\"))");
  EXPECT_EQ(eval(L"#pcs"), L"(2 0)");
  eval(L"(qev_wcpw ss 16 2 2 \"Y\" 1 \"I\" \"N\" \"0\" 3.0 1.2 0.4 2 0.5 0 1.2 0.1 3 2)");
  EXPECT_EQ(eval(L"(length #bdia)"), L"1");

  const std::filesystem::path saved = install / "plate-cut.dxf";
  std::wstring error;
  ASSERT_TRUE(host->saveDrawing(acDocManager->curDocument(), saved, error)) << dv::toUtf8(error);
  dvtest::checkDxf(saved.string());
}

}  // namespace
