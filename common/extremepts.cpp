#include "extremepts.h"

#include <cmath>

#include "db/acdb.h"
#include "geomutil.h"

namespace {

constexpr double kFar = 1e20;  // the start of a list's extreme

// Which way a list's extreme grows.
enum class Side { kTop, kBottom, kLeft, kRight };

double coordOf(const AcGePoint3d& p, Side side) { return side == Side::kTop || side == Side::kBottom ? p.y : p.x; }

// Offers p to one list whose current extreme is c: a better point by more
// than the tolerance starts the list again, one within it joins the list.
void offerTo(std::vector<AcGePoint3d>& list, double& c, const AcGePoint3d& p, Side side) {
  const double v = coordOf(p, side);
  const bool better = side == Side::kTop || side == Side::kRight ? c < v - kExtremeTol : c > v + kExtremeTol;
  if (better) {
    list.assign(1, p);
    c = v;
  } else if (std::fabs(c - v) <= kExtremeTol) {
    list.push_back(p);
  }
}

double startOf(const std::vector<AcGePoint3d>& list, Side side) {
  if (!list.empty()) return coordOf(list.front(), side);
  return side == Side::kTop || side == Side::kRight ? -kFar : kFar;
}

// Whether the counter-clockwise sweep from as to ae (ae >= as) passes phi.
bool passes(double as, double ae, double phi) {
  for (double a : {phi, phi + 2.0 * M_PI})
    if (a - as > -kExtremeAngleTol && ae - a > kExtremeAngleTol) return true;
  return false;
}

// The candidates of the arc running counter-clockwise from S (angle as) to
// E (angle ae, not below as) about c.
stArcExtremes candidates(const AcGePoint3d& c, double r, const AcGePoint3d& S, const AcGePoint3d& E, double as,
                         double ae) {
  stArcExtremes out;
  out.top = passes(as, ae, M_PI / 2) ? AcGePoint3d(c.x, c.y + r, c.z) : (S.y > E.y ? S : E);
  out.bottom = passes(as, ae, 3 * M_PI / 2) ? AcGePoint3d(c.x, c.y - r, c.z) : (S.y < E.y ? S : E);
  out.left = passes(as, ae, M_PI) ? AcGePoint3d(c.x - r, c.y, c.z) : (S.x < E.x ? S : E);
  out.right = passes(as, ae, 0.0) ? AcGePoint3d(c.x + r, c.y, c.z) : (S.x > E.x ? S : E);
  return out;
}

void offerAll(const stArcExtremes& e, stExtremeLists& lists) {
  for (const AcGePoint3d& p : {e.top, e.bottom, e.left, e.right}) OfferExtremePoint(p, lists);
}

}  // namespace

void OfferExtremePoint(const AcGePoint3d& p, stExtremeLists& lists) {
  double c = startOf(lists.top, Side::kTop);
  offerTo(lists.top, c, p, Side::kTop);
  c = startOf(lists.bottom, Side::kBottom);
  offerTo(lists.bottom, c, p, Side::kBottom);
  c = startOf(lists.left, Side::kLeft);
  offerTo(lists.left, c, p, Side::kLeft);
  c = startOf(lists.right, Side::kRight);
  offerTo(lists.right, c, p, Side::kRight);
}

stArcExtremes GetArcExtremePoints(const AcGeCircArc2d& arc) {
  const AcGePoint3d c(arc.center().x, arc.center().y, 0.0);
  AcGePoint3d S(arc.startPoint().x, arc.startPoint().y, 0.0);
  AcGePoint3d E(arc.endPoint().x, arc.endPoint().y, 0.0);
  // A clockwise arc is the counter-clockwise one from its end to its start.
  if (arc.isClockWise()) std::swap(S, E);
  const double as = GetAngle(c, S);
  double ae = GetAngle(c, E);
  if (ae < as) ae += 2.0 * M_PI;
  return candidates(c, arc.radius(), S, E, as, ae);
}

bool GetPolylineExtremePoints(const AcDbPolyline* pl, stExtremeLists& lists) {
  const unsigned n = pl->numVerts();
  const unsigned segments = pl->isClosed() ? n : (n > 0 ? n - 1 : 0);
  // The polyline's own extremes, which its points are measured against.
  double top = -kFar, bottom = kFar, left = kFar, right = -kFar;
  for (unsigned i = 0; i < segments; ++i) {
    double bulge = 0.0;
    pl->getBulgeAt(i, bulge);
    AcGePoint2d p2, q2;
    pl->getPointAt(i, p2);
    pl->getPointAt((i + 1) % n, q2);
    if (std::fabs(bulge) < kExtremeAngleTol) {
      const AcGePoint3d P(p2.x, p2.y, 0.0), Q(q2.x, q2.y, 0.0);
      for (const AcGePoint3d& p : {P, Q}) offerTo(lists.top, top, p, Side::kTop);
      for (const AcGePoint3d& p : {P, Q}) offerTo(lists.bottom, bottom, p, Side::kBottom);
      for (const AcGePoint3d& p : {P, Q}) offerTo(lists.right, right, p, Side::kRight);
      for (const AcGePoint3d& p : {P, Q}) offerTo(lists.left, left, p, Side::kLeft);
      continue;
    }
    AcGeCircArc2d arc;
    if (pl->getArcSegAt(i, arc) != Acad::eOk) continue;
    const stArcExtremes e = GetArcExtremePoints(arc);
    offerTo(lists.top, top, e.top, Side::kTop);
    offerTo(lists.bottom, bottom, e.bottom, Side::kBottom);
    offerTo(lists.left, left, e.left, Side::kLeft);
    offerTo(lists.right, right, e.right, Side::kRight);
  }
  return true;
}

bool GetPolylineExtremePointsById(AcDbObjectId id, stExtremeLists& lists) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return false;
  // Read while open, then closed.
  GetPolylineExtremePoints(pl, lists);
  pl.close();
  return true;
}

bool GetEntityExtremePoints(AcDbObjectId id, stExtremeLists& lists) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return false;
  bool done = true;
  if (auto* line = AcDbLine::cast(ent)) {
    OfferExtremePoint(line->startPoint(), lists);
    OfferExtremePoint(line->endPoint(), lists);
  } else if (auto* arc = AcDbArc::cast(ent)) {
    AcGePoint3d S, E;
    arc->getStartPoint(S);
    arc->getEndPoint(E);
    const AcGePoint3d c = arc->center();
    // An arc whose normal points down runs clockwise as seen in the
    // drawing's plane: the same arc counter-clockwise from its end.
    if (arc->normal().z < 0.0) std::swap(S, E);
    const double as = GetAngle(c, S);
    double ae = GetAngle(c, E);
    if (ae <= as) ae += 2.0 * M_PI;
    offerAll(candidates(c, arc->radius(), S, E, as, ae), lists);
  } else if (auto* circle = AcDbCircle::cast(ent)) {
    const AcGePoint3d c = circle->center();
    const double r = circle->radius();
    for (const AcGePoint3d& p : {AcGePoint3d(c.x, c.y + r, c.z), AcGePoint3d(c.x, c.y - r, c.z),
                                 AcGePoint3d(c.x - r, c.y, c.z), AcGePoint3d(c.x + r, c.y, c.z)})
      OfferExtremePoint(p, lists);
  } else if (auto* pl = AcDbPolyline::cast(ent)) {
    GetPolylineExtremePoints(pl, lists);
  } else {
    done = false;
  }
  ent.close();
  return done;
}
