#include "tools/splineconv.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "ads/ads.h"
#include "base/userbreak.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "db/dbspline.h"
#include "db/dbsymtb.h"
#include "dbservices.h"
#include "dbxdata.h"
#include "editor/display.h"
#include "ge/gearc2d.h"
#include "ge/gelinear2d.h"
#include "geomutil.h"
#include "pledit.h"
#include "entry/lispargs.h"
#include "tools/contourargs.h"
#include "workers.h"

namespace {

using wirekit::contour::IsYes;

// Output mode "P" keeps each result as one polyline.
bool KeepsPolyline(CString mode) {
  mode.MakeUpper();
  return mode == L"P";
}

void EraseById(const AcDbObjectId& id) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForWrite);
  if (!ent) return;
  ent->erase();
  ent.close();
}

// The pieces of pl appended to model space one by one; pl is deleted.
void AppendExploded(AcDbPolyline* pl) {
  AcDbVoidPtrArray pieces;
  pl->explode(pieces);
  delete pl;
  for (int i = 0; i < pieces.length(); ++i) {
    auto* piece = static_cast<AcDbEntity*>(pieces[i]);
    if (AppendToModelSpace(piece).isNull()) delete piece;
  }
}

const wchar_t* const kUsage = L" error! [_command ads_name arcnums precision LayerName EraseFlag]";

// The length and end point of a spline; false when it has none.
bool MeasureSpline(const AcDbSpline* spline, double& length, AcGePoint3d& end) {
  double endParam = 0.0;
  return spline->getEndParam(endParam) == Acad::eOk && spline->getEndPoint(end) == Acad::eOk &&
         spline->getDistAtParam(endParam, length) == Acad::eOk && length > 0.0;
}

// Fewer arcs than this are not used for a whole ellipse.
constexpr int kMinEllipseArcs = 8;

}  // namespace

double SplineSampleStep(double length) {
  const double n = std::floor(length / 0.05);
  if (n < 500) return length / 500;
  if (n <= 4000) return 0.05;
  return std::min(length / 2000, 1.0);
}

double SplineVertexCount(double length) {
  const double step = SplineSampleStep(length);
  const double estimate = std::ceil(length / step);
  if (!(estimate < 1e15)) return estimate + 1;  // far beyond any bound (or not a number)
  // The samples are at k x step for each k with k x step below the length,
  // as the sampling computes them.
  auto k = static_cast<long long>(estimate);
  while (k > 0 && static_cast<double>(k - 1) * step >= length) --k;
  while (static_cast<double>(k) * step < length) ++k;
  return static_cast<double>(k + 1);
}

void ConvertSplineToPolyline(const std::vector<AcDbObjectId>& splines, const CString& erase, const CString& layer,
                             double precision, const CString& mode) {
  for (const AcDbObjectId& id : splines) {
    // The user's break (Esc, Ctrl-C, SIGTERM) ends the conversion between
    // splines and while one is sampled or thinned; what was converted stays.
    if (dv::pollBreak()) return;
    dv::Opened<AcDbSpline> spline(id, AcDb::kForRead);
    if (!spline) continue;
    double length = 0.0;
    AcGePoint3d end;
    if (!MeasureSpline(spline, length, end)) {
      spline.close();
      continue;
    }
    const double step = SplineSampleStep(length);
    auto pl = std::make_unique<AcDbPolyline>();
    // A long spline is sampled point by point (one per unit of length at
    // most): the break is polled once every so many samples.
    dv::BreakPoller poller;
    for (long k = 0;; ++k) {
      const double dist = k * step;
      if (!(dist < length)) break;
      if (poller.poll()) return;
      AcGePoint3d p;
      if (spline->getPointAtDist(dist, p) != Acad::eOk) break;
      pl->addVertexAt(pl->numVerts(), p.convert2d());
    }
    pl->addVertexAt(pl->numVerts(), end.convert2d());
    spline.close();

    ThinPlineVertices(pl.get(), precision);
    if (dv::breakRequested()) return;  // the samples are dropped unthinned
    pl->setLayer(layer);
    pl->setColorIndex(256);
    if (KeepsPolyline(mode)) {
      if (AppendToModelSpace(pl.get()).isNull()) continue;
      pl.release();  // the drawing's now
    } else {
      AppendExploded(pl.release());
    }
    if (IsYes(erase)) EraseById(id);
  }
}

namespace {

// The polyline of one ellipse: N / 2 arcs through points of it, closed for
// a whole ellipse, cut at the end rays for an elliptical arc.
std::unique_ptr<AcDbPolyline> EllipsePolyline(const AcDbEllipse* el, int count) {
  const AcGePoint3d c3 = el->center();
  const AcGePoint2d c = c3.convert2d();
  double start = el->startAngle(), end = el->endAngle();
  if (el->normal().isEqualTo(-AcGeVector3d::kZAxis)) {
    const double s = start;
    start = kTwoPi - end;
    end = kTwoPi - s;
  }
  const double a = el->majorAxis().length(), b = a * el->radiusRatio();
  const AcGeVector3d major = el->majorAxis();
  const double rot = GetAngle(0.0, 0.0, 0.0, major.x, major.y, 0.0);
  const AcGeVector2d u(std::cos(rot), std::sin(rot)), v(-std::sin(rot), std::cos(rot));
  // Point j at eccentric angle j 2pi / N (the two-circle construction).
  std::vector<AcGePoint2d> pts;
  for (int j = 0; j < count; ++j) {
    const double t = j * kTwoPi / count;
    pts.push_back(c + u * (a * std::cos(t)) + v * (b * std::sin(t)));
  }
  // Arc k runs from point 2k + 1 through 2k + 2 to 2k + 3 (cyclically).
  const int arcsCount = count / 2;
  std::vector<AcGeCircArc2d> arcs;
  for (int k = 0; k < arcsCount; ++k)
    arcs.emplace_back(pts[static_cast<std::size_t>((2 * k + 1) % count)], pts[static_cast<std::size_t>((2 * k + 2) % count)],
                      pts[static_cast<std::size_t>((2 * k + 3) % count)]);

  auto pl = std::make_unique<AcDbPolyline>();
  double sweep = end - start;
  while (sweep < -0.0001) sweep += kTwoPi;
  if (std::fabs(sweep - kTwoPi) <= 0.0001) {
    for (int k = 0; k < arcsCount; ++k) pl->addVertexAt(static_cast<unsigned int>(k), arcs[static_cast<std::size_t>(k)].startPoint(), GetArc2dBulge(arcs[static_cast<std::size_t>(k)]));
    pl->setClosed(true);
    return pl;
  }

  // Where a ray from the centre first crosses an arc, in arc order.
  auto cross = [&](double angle, int& arcIndex, AcGePoint2d& at) {
    const AcGeLineSeg2d ray(c, GetPolarPoint2d(c, angle + rot, 1.5 * a));
    for (int k = 0; k < arcsCount; ++k) {
      int n = 0;
      AcGePoint2d p1, p2;
      if (arcs[static_cast<std::size_t>(k)].intersectWith(ray, n, p1, p2) && n > 0) {
        arcIndex = k;
        at = p1;
        return true;
      }
    }
    return false;
  };
  int ks = -1, ke = -1;
  AcGePoint2d ps, pe;
  if (!cross(start, ks, ps) || !cross(end, ke, pe)) return nullptr;
  // The sweep from an arc's start to a point of it.
  auto sweepTo = [&](int k, const AcGePoint2d& p) {
    return 4 * std::atan(GetPartialArcBulge(arcs[static_cast<std::size_t>(k)], p.x, p.y, true));
  };
  if (ks == ke && std::fabs(sweepTo(ks, ps)) <= std::fabs(sweepTo(ke, pe))) {
    pl->addVertexAt(0, ps, std::tan((sweepTo(ke, pe) - sweepTo(ks, ps)) / 4));
    pl->addVertexAt(1, pe);
    return pl;
  }
  const AcGeCircArc2d& first = arcs[static_cast<std::size_t>(ks)];
  pl->addVertexAt(0, ps, GetPartialArcBulge(first, ps.x, ps.y, false));
  for (int k = (ks + 1) % arcsCount;; k = (k + 1) % arcsCount) {
    const AcGeCircArc2d& arc = arcs[static_cast<std::size_t>(k)];
    if (k == ke) {
      pl->addVertexAt(pl->numVerts(), arc.startPoint(), GetPartialArcBulge(arc, pe.x, pe.y, true));
      break;
    }
    pl->addVertexAt(pl->numVerts(), arc.startPoint(), GetArc2dBulge(arc));
  }
  pl->addVertexAt(pl->numVerts(), pe);
  return pl;
}

}  // namespace

void ConvertEllipses(const std::vector<AcDbObjectId>& ellipses, const CString& erase, const CString& layer, int arcnums,
                     const CString& mode) {
  LockCurDocument();
  // Two points for each arc; arcnums is at most kMaxMadePerCall (the
  // argument check), so the doubling cannot overflow.
  const int count = 2 * std::max(arcnums, kMinEllipseArcs);
  std::vector<std::unique_ptr<AcDbPolyline>> made;
  for (const AcDbObjectId& id : ellipses) {
    // The user's break leaves the drawing as it was: nothing is appended.
    if (dv::pollBreak()) {
      UnlockCurDocument();
      return;
    }
    dv::Opened<AcDbEllipse> el(id, AcDb::kForRead);
    if (!el) continue;
    std::unique_ptr<AcDbPolyline> pl = EllipsePolyline(el, count);
    el.close();
    if (!pl) continue;
    pl->setLayer(layer);
    pl->setColorIndex(256);
    made.push_back(std::move(pl));
  }

  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbBlockTable* table = nullptr;
  if (!db || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) {
    acutPrintf(L"\nCan't open the current block\n, Convert Ellipse failed!");
    UnlockCurDocument();
    return;
  }
  AcDbBlockTableRecord* space = nullptr;
  if (table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite) != Acad::eOk) {
    table->close();
    acutPrintf(L"\nCan't open blocketable\n, Convert Ellipse failed!");
    UnlockCurDocument();
    return;
  }
  table->close();
  space->close();  // it opens; the appends below open it again

  int polylines = 0;
  for (std::unique_ptr<AcDbPolyline>& pl : made) {
    if (KeepsPolyline(mode)) {
      if (AppendToModelSpace(pl.get()).isNull()) continue;
      pl.release();  // the drawing's now
    } else {
      AppendExploded(pl.release());
    }
    ++polylines;
  }
  if (IsYes(erase))
    for (const AcDbObjectId& id : ellipses) EraseById(id);
  acedRedraw(nullptr, 1);
  acutPrintf(L"\n %d ellipse Convert Successed!", polylines);
  UnlockCurDocument();
}

void ConvertSplines(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  ads_name ss = {0, 0};
  if (!a.selectionSet(ss)) {
    acutPrintf(L"\nParam(ads_name)%s", kUsage);
    return;
  }
  // The arcs of one ellipse sit in memory together: a count beyond what a
  // call may make is refused as a wrong arcnums.
  int arcnums = 0;
  if (!a.integerIn(arcnums, std::numeric_limits<int>::min(), dv::entry::kMaxMadePerCall, dv::entry::IntForm::whole)) {
    acutPrintf(L"\nParam(arcnums)%s", kUsage);
    return;
  }
  double precision = 0.0;
  if (!a.number(precision)) {
    acutPrintf(L"\nParam(precision)%s", kUsage);
    return;
  }
  CString layer, erase, mode = L"P";
  if (!a.text(layer)) {
    acutPrintf(L"\nParam(LayerName)%s", kUsage);
    return;
  }
  if (!a.text(erase)) {
    acutPrintf(L"\nParam(EraseFlag)%s", kUsage);
    return;
  }
  a.optionalText(mode);

  // Splines and ellipses, in selection order.
  std::vector<AcDbObjectId> splines, ellipses;
  Adesk::Int32 n = 0;
  acedSSLength(ss, &n);
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    dv::Opened<AcDbEntity> obj;
    if (acedSSName(ss, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk ||
        obj.open(id, AcDb::kForRead) != Acad::eOk)
      continue;
    if (AcDbSpline::cast(obj)) splines.push_back(id);
    else if (AcDbEllipse::cast(obj)) ellipses.push_back(id);
    obj.close();
  }
  // Every spline is sampled whole before it is thinned, and every ellipse
  // makes max(arcnums, 8) arcs: the samples of all the splines and then the
  // arcs of all the ellipses are asked of what one call may make, before
  // anything is converted. Too many samples make the selection wrong (its
  // splines are too long); too many arcs make arcnums wrong.
  double samples = 0.0;
  for (const AcDbObjectId& id : splines) {
    dv::Opened<AcDbSpline> spline(id, AcDb::kForRead);
    double length = 0.0;
    AcGePoint3d end;
    if (spline && MeasureSpline(spline, length, end)) samples += SplineVertexCount(length);
  }
  dv::entry::MadeBudget budget;
  // A count that fits is a whole number within the bound.
  if (!budget.fits(samples) || !budget.take(static_cast<std::uint64_t>(samples))) {
    acutPrintf(L"\nParam(ads_name)%s", kUsage);
    return;
  }
  const double arcs = static_cast<double>(ellipses.size()) * std::max(arcnums, kMinEllipseArcs);
  if (!budget.fits(arcs) || !budget.take(static_cast<std::uint64_t>(arcs))) {
    acutPrintf(L"\nParam(arcnums)%s", kUsage);
    return;
  }
  ConvertSplineToPolyline(splines, erase, layer, precision, mode);
  ConvertEllipses(ellipses, erase, layer, arcnums, mode);
}
