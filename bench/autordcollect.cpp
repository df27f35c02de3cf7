// Autord's feature-point collection and records on a plate of N entities
// (per cell of seven: a circle, a closed polyline with a rounded corner, a
// rectangle drawn as four lines and a point), timed against a baseline
// that opens every entity once and reads its extents. Prints both times,
// wall and CPU, and their ratio in CPU time (best of --repeat runs, each on
// a fresh drawing), and the same for the collection without the records.
// Given several sizes, it also prints how the CPU time grew from one size
// to the next.
//
// autordcollect [N...] [--repeat R]      (default 10000, 3 runs)

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "autodimengine.h"
#include "cputime.h"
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

struct Times {
  double wall = -1.0, cpu = -1.0;
  void keepBest(double w, double c) {
    if (wall < 0 || w < wall) wall = w;
    if (cpu < 0 || c < cpu) cpu = c;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  int repeat = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--repeat" && i + 1 < argc) repeat = std::atoi(argv[++i]);
    else sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes.push_back(10000);
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::vector<double> cpus;
  for (int n : sizes) {
    Times best, base, alone;
    std::size_t points = 0;
    for (int run = 0; run < repeat; ++run) {
      dv::resetSession();
      dv::resetEditor();
      dv::Host host;
      host.newDrawing();
      const std::vector<AcDbObjectId> ids = makePlate(n);

      auto t0 = std::chrono::steady_clock::now();
      double c0 = cpuSeconds();
      for (const AcDbObjectId& id : ids) {
        AcDbEntity* ent = nullptr;
        if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk) continue;
        AcDbExtents ext;
        ent->getGeomExtents(ext);
        ent->close();
      }
      base.keepBest(seconds(t0), cpuSeconds() - c0);

      CAutoDimConfig cfg;
      cfg.SetMissingFileFlags();
      cfg.m_bArcAutoDim = true;
      // The collection alone is the engine's making and its end (which
      // erases the chain polylines it appended); the records come between.
      double wallRecords = 0.0, cpuRecords = 0.0;
      t0 = std::chrono::steady_clock::now();
      c0 = cpuSeconds();
      {
        CAutoDimEngine engine(ids, cfg, false);
        const auto r0 = std::chrono::steady_clock::now();
        const double rc0 = cpuSeconds();
        std::vector<CDimPointRecord> xs, ys;
        engine.BuildXRecords(xs);
        engine.BuildYRecords(ys);
        wallRecords = seconds(r0);
        cpuRecords = cpuSeconds() - rc0;
        points = engine.m_pointsXY.size() + engine.m_pointsX.size() + engine.m_pointsY.size();
      }
      const double wall = seconds(t0), cpu = cpuSeconds() - c0;
      best.keepBest(wall, cpu);
      alone.keepBest(wall - wallRecords, cpu - cpuRecords);
      host.closeAllDrawings();
    }
    cpus.push_back(best.cpu);
    std::printf("collection and records of %d entities (%zu points): %.4f s (CPU %.4f s); baseline (open and "
                "extents): %.4f s (CPU %.4f s); ratio %.1f (CPU)\n",
                n, points, best.wall, best.cpu, base.wall, base.cpu, best.cpu / base.cpu);
    std::printf("  the collection alone (without the records): %.4f s (CPU %.4f s); ratio %.1f (CPU)\n", alone.wall,
                alone.cpu, alone.cpu / base.cpu);
    std::fflush(stdout);
  }
  for (std::size_t k = 1; k < sizes.size(); ++k)
    std::printf("from %d to %d entities: CPU time x%.2f\n", sizes[k - 1], sizes[k], cpus[k] / cpus[k - 1]);
  return 0;
}
