/*
 * Marks open wire paths with WIRDIR xdata holding their cutting direction and, when their contour
 * is round, its diameter. WireDirCmd reads its three arguments and turns each selected old-style
 * 2D polyline into a lightweight one. It skips closed paths, paths under 3 vertices and, with "N",
 * paths already marked. contourOf rebuilds each remaining path's closed contour without the
 * lead-in and finds the radius its arcs share; with "A" the direction is taken from that contour.
 */
#include "wiredir.h"

#include <cmath>
#include <memory>

#include "ads/ads.h"
#include "autoparam.h"
#include "db/dbopened.h"
#include "entry/lispargs.h"
#include "commonrules.h"
#include "db/db2dpl.h"
#include "db/dbpl.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "wirexdata.h"
#include "workers.h"

namespace {

// The radius of the arc from a to b with the bulge.
double arcRadius(const AcGePoint2d& a, const AcGePoint2d& b, double bulge) {
  const double chord = a.distanceTo(b);
  // From chord c and bulge b, r = c(1 + b²)/(4|b|): the plate's half circle, chord 10 and bulge
  // -1, gives 10 · 2 / 4 = 5.
  return chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
}

// The contour of a path (its lead-in vertex and repeated end left out),
// closed, and the radius its segments share (0 when any is straight or of
// another radius).
std::unique_ptr<AcDbPolyline> contourOf(const AcDbPolyline* path, double& radius) {
  const unsigned n = path->numVerts();
  AcGePoint3d first, second, last;
  path->getPointAt(0, first);
  path->getPointAt(1, second);
  path->getPointAt(n - 1, last);
  unsigned from = 0, to = n - 1;
  // Second point repeated at the end: vertex 0 is the lead-in and the last is the return, so both
  // are dropped.
  if (second.isEqualTo(last)) {
    from = 1;
    to = n - 2;
  } else if (last.isEqualTo(first)) {
    to = n - 2;
  }
  auto contour = std::make_unique<AcDbPolyline>();
  for (unsigned i = from; i <= to; ++i) {
    AcGePoint2d p;
    double b = 0.0;
    path->getPointAt(i, p);
    path->getBulgeAt(i, b);
    contour->addVertexAt(i - from, p, b);
  }
  contour->setClosed(true);

  bool set = false;
  radius = 0.0;
  const unsigned m = contour->numVerts();
  for (unsigned i = 0; i < m; ++i) {
    AcGePoint2d a, b;
    double bulge = 0.0;
    contour->getPointAt(i, a);
    contour->getPointAt((i + 1) % m, b);
    contour->getBulgeAt(i, bulge);
    // A single straight segment makes the contour not round, so the radius stays 0.
    if (std::fabs(bulge) < kLineBulge) {
      radius = 0.0;
      break;
    }
    const double r = arcRadius(a, b, bulge);
    if (!set) {
      radius = r;
      set = true;
    } else if (std::fabs(r - radius) > kCommonRadiusTol) {
      radius = 0.0;
      break;
    }
  }
  return contour;
}

}  // namespace

bool Convert2dPolyline(AcDbObjectId* id) {
  if (id == nullptr) return false;
  dv::Opened<AcDb2dPolyline> old(*id, AcDb::kForWrite);
  if (!old) return false;
  auto* pl = new AcDbPolyline();
  // The conversion deletes the old polyline when it takes its place.
  AcDb2dPolyline* handed = old.release();
  if (pl->convertFrom(handed, true) != Acad::eOk) {
    // On failure the old polyline is still open here and must be closed; the new one was never
    // added to the database and is deleted.
    handed->close();
    delete pl;
    return false;
  }
  pl->close();
  return true;
}

bool IsWithinQuarterTurn(double a, double b) {
  while (a < -1e-6) a += kTwoPi;
  while (b < -1e-6) b += kTwoPi;
  double e = std::fabs(a - b);
  while (e - kTwoPi > -1e-9) e -= kTwoPi;
  if (e > kPi) e = kTwoPi - e;
  return e - kHalfPi < -1e-9;
}

void WireDirCmd(const resbuf* args, ads_name result) {
  acedSSAdd(nullptr, nullptr, result);
  dv::entry::ArgCursor a(args);
  dv::entry::WorkSet selection;
  CString dirText, onlyNew;
  if (!a.workSet(selection) || !a.upperText(dirText) || !a.upperText(onlyNew)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  Adesk::Int32 n = 0;
  acedSSLength(selection.name(), &n);
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name name;
    AcDbObjectId id;
    if (acedSSName(selection.name(), i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
    // Tried on every entity; an entity that is not an old-style 2D polyline makes it fail and
    // stays as it is.
    Convert2dPolyline(&id);
    dv::Opened<AcDbPolyline> path(id, AcDb::kForRead);
    if (!path) continue;
    if (path->isClosed() || path->numVerts() < 3 || (onlyNew == L"N" && EntHasXData(id, kWirDirApp))) {
      path.close();
      continue;
    }
    double radius = 0.0;
    const std::unique_ptr<AcDbPolyline> contour = contourOf(path, radius);
    path.close();
    CString text = dirText;
    if (dirText == L"A") {
      const int dir = wirekit::Forms::GetPlineDirection(contour.get());
      // A direction that can't be found leaves the path unmarked.
      if (dir < 0) continue;
      text = dir == 0 ? L"0" : L"1";
    }
    resbuf* items = acutBuildList(1002, L"{", 1000, static_cast<const ACHAR*>(text), 1042, 2.0 * radius, 1000, L"0",
                                  1002, L"}", 0);
    const bool written = WriteEntXData(id, kWirDirApp, items, true);
    acutRelRb(items);
    // Only paths whose xdata was written join the result.
    if (written) acedSSAdd(name, result, result);
  }
}
