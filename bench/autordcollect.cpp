// Autord's feature-point collection and records on a plate of N entities
// (a quarter each: circles, closed polylines with a rounded corner, and
// rectangles drawn as four lines), timed against a baseline that opens
// every entity once and reads its extents. Prints both times and their
// ratio (best of --repeat runs, each on a fresh drawing).
//
// autordcollect [N] [--repeat R]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "autodimengine.h"
#include "base/session.h"
#include "db/acdb.h"
#include "dbxdata.h"
#include "editor/editor.h"
#include "host/host.h"

namespace {

std::vector<AcDbObjectId> makePlate(int n) {
  std::vector<AcDbObjectId> ids;
  const int cells = n / 7;  // per cell: a circle, a polyline, four lines
  const int side = static_cast<int>(std::ceil(std::sqrt(cells)));
  const double b = std::tan(std::atan(1.0) / 2);
  for (int k = 0; k < cells; ++k) {
    const double x = (k % side) * 30.0, y = (k / side) * 30.0;
    ids.push_back(AppendToModelSpace(new AcDbCircle(AcGePoint3d(x + 5, y + 5, 0), AcGeVector3d::kZAxis, 2)));
    auto* pl = new AcDbPolyline();
    const double v[][3] = {{x + 12, y}, {x + 18, y, b}, {x + 20, y + 2}, {x + 20, y + 8}, {x + 12, y + 8}};
    for (unsigned i = 0; i < 5; ++i) pl->addVertexAt(i, AcGePoint2d(v[i][0], v[i][1]), v[i][2]);
    pl->setClosed(true);
    ids.push_back(AppendToModelSpace(pl));
    const AcGePoint3d c[] = {{x, y + 12, 0}, {x + 8, y + 12, 0}, {x + 8, y + 20, 0}, {x, y + 20, 0}};
    for (int i = 0; i < 4; ++i) ids.push_back(AppendToModelSpace(new AcDbLine(c[i], c[(i + 1) % 4])));
    ids.push_back(AppendToModelSpace(new AcDbPoint(AcGePoint3d(x + 25, y + 25, 0))));
  }
  return ids;
}

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  int n = 10000, repeat = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--repeat" && i + 1 < argc) repeat = std::atoi(argv[++i]);
    else n = std::atoi(argv[i]);
  }
  double best = -1.0, bestBase = -1.0;
  std::size_t points = 0;
  for (int run = 0; run < repeat; ++run) {
    dv::resetSession();
    dv::resetEditor();
    dv::Host host;
    host.newDrawing();
    const std::vector<AcDbObjectId> ids = makePlate(n);

    auto t0 = std::chrono::steady_clock::now();
    std::size_t opened = 0;
    for (const AcDbObjectId& id : ids) {
      AcDbEntity* ent = nullptr;
      if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) continue;
      AcDbExtents ext;
      opened += ent->getGeomExtents(ext) == Acad::eOk;
      ent->close();
    }
    const double base = seconds(t0);

    CAutoDimConfig cfg;
    cfg.SetMissingFileFlags();
    cfg.m_bArcAutoDim = true;
    t0 = std::chrono::steady_clock::now();
    {
      CAutoDimEngine engine(ids, cfg, false);
      std::vector<CDimPointRecord> xs, ys;
      engine.BuildXRecords(xs);
      engine.BuildYRecords(ys);
      points = engine.m_pointsXY.size() + engine.m_pointsX.size() + engine.m_pointsY.size() + opened * 0;
    }
    const double s = seconds(t0);
    if (best < 0 || s < best) best = s;
    if (bestBase < 0 || base < bestBase) bestBase = base;
    host.closeAllDrawings();
  }
  std::printf("collection and records of %d entities (%zu points): %.4f s; baseline (open and extents): %.4f s; "
              "ratio %.1f\n",
              n, points, best, bestBase, best / bestBase);
  return 0;
}
