// qev_key_xyadim on a die plate of N feature points: the plate outline and
// N - 4 holes in rows (each row's holes shifted a little against the
// rows below, so that the plate has many distinct x coordinates and
// fewer y ones), or with "scattered" the same holes spread over the plate
// (every hole its own x and y). Runs the module through the platform's host
// in three layouts (rows on levels, rows on both sides, free text
// placement) and prints, for each, the wall and CPU time of the call, the
// dimensions made, the coordinates left without a dimension and the pairs
// of overlapping dimension texts (their boxes as the platform computes
// them). The rows on levels are the baseline: free placement prints its
// ratio to them. Given several sizes, it also prints how the free
// placement's CPU time and its draws (one for each place a text is tried
// at) grew from one size to the next against n log n.
// Exits 1 when a coordinate is left out or free placement overlaps texts
// (and, on the plate in rows, when any layout does).
//
// autordadim AUTORD.so [N...] [rows|scattered] [--save PREFIX]
//     (default 2000 rows; --save writes each layout's drawing to
//     PREFIX-N-levels.dxf, PREFIX-N-twosided.dxf and PREFIX-N-free.dxf)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cputime.h"
#include "base/session.h"
#include "base/strutil.h"
#include "db/acdb.h"
#include "editor/editor.h"
#include "host/host.h"
#include "lisp/interp.h"
#include "win/winenv.h"

namespace {

constexpr int kColumns = 50;        // holes per row
constexpr double kPitchX = 24.0;    // between holes of a row
constexpr double kPitchY = 16.0;    // between rows
constexpr int kShifts = 5;          // a row is shifted by (row % kShifts) x kShift
constexpr double kShift = 4.5;

struct Plate {
  std::set<double> xs, ys;  // the coordinates that need a dimension
};

AcDbObjectId append(AcDbBlockTableRecord* ms, AcDbEntity* ent) {
  AcDbObjectId id;
  ms->appendAcDbEntity(id, ent);
  ent->close();
  return id;
}

Plate makePlate(int n, bool scattered) {
  Plate plate;
  const int holes = std::max(0, n - 4);
  const int rows = (holes + kColumns - 1) / kColumns;
  const double w = kColumns * kPitchX + kShifts * kShift + 20.0, h = rows * kPitchY + 20.0;
  AcDbBlockTableRecord* ms = nullptr;
  acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForWrite);
  auto* outline = new AcDbPolyline();
  const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (unsigned i = 0; i < 4; ++i) {
    outline->addVertexAt(i, AcGePoint2d(corners[i][0], corners[i][1]));
    plate.xs.insert(corners[i][0]);
    plate.ys.insert(corners[i][1]);
  }
  outline->setClosed(true);
  append(ms, outline);
  for (int k = 0; k < holes; ++k) {
    const int row = k / kColumns, col = k % kColumns;
    double x = 15.0 + col * kPitchX + (row % kShifts) * kShift, y = 15.0 + row * kPitchY;
    if (scattered) {  // a fixed walk over the plate
      x = 15.0 + std::fmod(k * 7919.0 * 0.37, w - 30.0);
      y = 15.0 + std::fmod(k * 104729.0 * 0.61, h - 30.0);
    }
    append(ms, new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, 2.0));
    plate.xs.insert(x);
    plate.ys.insert(y);
  }
  ms->close();
  return plate;
}

struct Result {
  double seconds = 0.0, cpu = 0.0;
  int dims = 0, missing = 0, overlaps = 0;
};

Result measure(const Plate& plate) {
  Result r;
  std::vector<AcDbExtents> boxes;
  std::set<double> xs, ys;
  AcDbBlockTableRecord* ms = nullptr;
  acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead);
  const std::vector<AcDbObjectId> ids = ms->entityIds();
  ms->close();
  for (const AcDbObjectId& id : ids) {
    AcDbOrdinateDimension* dim = nullptr;
    if (id.isErased() || acdbOpenObject(dim, id, AcDb::kForRead) != Acad::eOk) continue;
    ++r.dims;
    const AcGePoint3d d = dim->definingPoint();
    (dim->isUsingXAxis() ? xs : ys).insert(dim->isUsingXAxis() ? d.x : d.y);
    AcDbVoidPtrArray pieces;
    dim->explode(pieces);
    dim->close();
    for (void* p : pieces) {
      std::unique_ptr<AcDbEntity> ent(static_cast<AcDbEntity*>(p));
      AcDbExtents box;
      if (AcDbMText::cast(ent.get()) && ent->getGeomExtents(box) == Acad::eOk) boxes.push_back(box);
    }
  }
  for (double x : plate.xs) r.missing += xs.count(x) ? 0 : 1;
  for (double y : plate.ys) r.missing += ys.count(y) ? 0 : 1;
  // Sweep along x: only boxes whose x ranges meet are compared.
  std::sort(boxes.begin(), boxes.end(),
            [](const AcDbExtents& a, const AcDbExtents& b) { return a.minPoint().x < b.minPoint().x; });
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size() && boxes[j].minPoint().x < boxes[i].maxPoint().x; ++j)
      r.overlaps += boxes[i].minPoint().y < boxes[j].maxPoint().y && boxes[j].minPoint().y < boxes[i].maxPoint().y;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: autordadim AUTORD.so [N...] [rows|scattered] [--save PREFIX]\n");
    return 2;
  }
  std::vector<int> sizes;
  bool scattered = false;
  std::string save;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "scattered") scattered = true;
    else if (arg == "rows") scattered = false;
    else if (arg == "--save" && i + 1 < argc) save = argv[++i];
    else sizes.push_back(std::atoi(arg.c_str()));
  }
  if (sizes.empty()) sizes.push_back(2000);
  const std::filesystem::path install =
      std::filesystem::temp_directory_path() / ("autordadim_" + std::to_string(::getpid()));
  std::filesystem::create_directories(install);
  SetEnvironmentVariableW(L"DORVANE", dv::fromUtf8(install.string()).c_str());
  const std::string flags =
      "CIRCLE_AUTODIM 1\nPLINE_AUTODIM 1\nTEXTHEIGHT 2.5\nTEXTGAP 1\nDIMEXL 10\nDIMPREC 1\nDIM0_ERASE 1\n"
      "ADIM_STYLE 1\nTOWP 100000\nOABS177_L 12\n";
  struct Mode {
    const char* name;
    const char* file;
    const char* cfg;
  } modes[] = {{"rows on levels", "levels", "DIMTYPE XY\n"},
               {"rows on both sides", "twosided", "DIMTYPE A\nOABS177 1\n"},
               {"free placement", "free", "DIMTYPE A\nOABS177 0\n"}};
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  int status = 0;
  std::vector<double> freeCpu;
  std::vector<int> freeDraws;
  for (int n : sizes) {
    double rowsCpu = 0.0;
    for (const Mode& mode : modes) {
      std::ofstream(install / "daz.cfg") << flags << mode.cfg;
      dv::resetSession();
      dv::resetEditor();
      dv::Host host;
      AcApDocument* doc = host.newDrawing();
      std::wstring error;
      if (!host.loadModule(argv[1], error)) {
        std::fprintf(stderr, "autordadim: %s\n", dv::toUtf8(error).c_str());
        return 4;
      }
      const Plate plate = makePlate(n, scattered);
      const int draws = dv::entityDrawCount();
      const double c0 = cpuSeconds();
      const auto t0 = std::chrono::steady_clock::now();
      if (!dv::lisp::evalText(L"(qev_key_xyadim (ssget \"X\"))").ok) return 1;
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const double cpu = cpuSeconds() - c0;
      Result r = measure(plate);
      r.seconds = s;
      r.cpu = cpu;
      const bool free = std::string(mode.file) == "free";
      // Every place a text is tried at is drawn once: the draws count the
      // search's work, whatever each trial costs.
      const int tried = dv::entityDrawCount() - draws;
      std::printf("%-20s %d points (%zu x, %zu y): %.2f s (CPU %.2f s), %d dimensions, %d coordinates without one, "
                  "%d overlapping text pairs, %d draws",
                  mode.name, n, plate.xs.size(), plate.ys.size(), r.seconds, r.cpu, r.dims, r.missing, r.overlaps,
                  tried);
      if (std::string(mode.file) == "levels") rowsCpu = cpu;
      if (free && rowsCpu > 0.0) std::printf("; %.1f times the rows on levels (CPU)", cpu / rowsCpu);
      std::printf("\n");
      std::fflush(stdout);
      if (free) {
        freeCpu.push_back(cpu);
        freeDraws.push_back(tried);
      }
      if (r.missing > 0 || (r.overlaps > 0 && (free || !scattered))) status = 1;
      if (!save.empty()) {
        const std::string path = save + "-" + std::to_string(n) + "-" + mode.file + ".dxf";
        if (!host.saveDrawing(doc, path, error)) std::fprintf(stderr, "autordadim: %s\n", dv::toUtf8(error).c_str());
      }
      host.closeAllDrawings();
      host.unloadAllModules();
    }
  }
  for (std::size_t k = 1; k < sizes.size(); ++k) {
    const double a = sizes[k - 1], b = sizes[k];
    const double nlogn = b * std::log(b) / (a * std::log(a));
    std::printf("free placement from %d to %d points: CPU time x%.2f, draws x%.2f (n log n: x%.2f, n^2: x%.2f)\n",
                sizes[k - 1], sizes[k], freeCpu[k] / freeCpu[k - 1],
                static_cast<double>(freeDraws[k]) / std::max(freeDraws[k - 1], 1), nlogn, (b / a) * (b / a));
  }
  std::filesystem::remove_all(install);
  return status;
}
