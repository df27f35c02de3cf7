// qev_pio: a point inside a closed contour, its start point and a point
// outside it. A wire path's contour is the path without its start point.
// The drawing is not changed.

#include <memory>

#include "ads/ads.h"
#include "entry/lispargs.h"
#include "commonrules.h"
#include "db/acdb.h"
#include "extents.h"
#include "workers.h"

namespace cutshape {

namespace {

// The outside point lies this far right of the extents.
constexpr double kOutsideMargin = 5.0;
// The search gives up once its step falls below this.
constexpr double kMinSearchStep = 0.01;
// A point on the contour farther than this from its start ends the search.
constexpr double kMinDistAlong = 0.5;
constexpr int kSearchPasses = 7;

// The inside point on the vertical line x, searched upward from the bottom
// of the extents with halving steps; false when none is found.
bool SearchInsidePoint(const AcDbPolyline* contour, double x, double minY, double maxY, AcGePoint3d& out) {
  double step = (maxY - minY) / 2;
  double y = minY + step;
  for (int pass = 1; pass <= kSearchPasses; ++pass) {
    while (ClassifyPointInPlineWithTol(contour, AcGePoint3d(x, y, 0.0)) != 0) {
      if (y < maxY) {
        y += step;
      } else if (step < kMinSearchStep) {
        return false;
      } else {
        step /= 2;
        y = minY + step;
      }
    }
    double d = 0.0;
    contour->getDistAtPoint(AcGePoint3d(x, y, 0.0), d);  // fails (d stays 0) off the contour
    if (d > kMinDistAlong || pass == kSearchPasses) break;
    step /= 2;
    y += step;
  }
  out.set(x, y, 0.0);
  return true;
}

}  // namespace

void GetPlineInsidePoints(const resbuf* args, resbuf** result) {
  ads_name ent = {0, 0};
  if (!dv::entry::ArgCursor(args).entity(ent)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  AcDbObjectId id;
  dv::Opened<AcDbPolyline> pl;
  if (acdbGetObjectId(id, ent) != Acad::eOk || pl.open(id, AcDb::kForRead) != Acad::eOk) return;
  std::unique_ptr<AcDbPolyline> path;  // the contour of a wire path
  const AcDbPolyline* contour = pl;
  if (!pl->isClosed()) {
    const unsigned n = pl->numVerts();
    AcGePoint3d second, lastPt;
    if (n < 5 || pl->getPointAt(1, second) != Acad::eOk || pl->getPointAt(n - 1, lastPt) != Acad::eOk ||
        !second.isEqualTo(lastPt)) {
      pl.close();
      return;
    }
    path = std::make_unique<AcDbPolyline>();
    for (unsigned i = 1; i < n; ++i) {
      AcGePoint2d p;
      double b = 0.0;
      pl->getPointAt(i, p);
      pl->getBulgeAt(i, b);
      path->addVertexAt(i - 1, p, b, -1.0, -1.0);
    }
    contour = path.get();
  }
  pl.close();

  AcGePoint2d start;
  contour->getPointAt(0, start);
  AcDbExtents ext;
  if (!GetEntityExtents(id, ext)) return;
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  AcGePoint3d inside;
  if (!SearchInsidePoint(contour, (lo.x + hi.x) / 2, lo.y, hi.y, inside)) return;
  const ads_point in = {inside.x, inside.y, 0.0};
  const ads_point st = {start.x, start.y, 0.0};
  const ads_point out = {hi.x + kOutsideMargin, (lo.y + hi.y) / 2, 0.0};
  *result = acutBuildList(RTPOINT, in, RTPOINT, st, RTPOINT, out, 0);
}

}  // namespace cutshape

void InsideStartOutsidePointsCmd(const resbuf* args, resbuf** result) { cutshape::GetPlineInsidePoints(args, result); }
