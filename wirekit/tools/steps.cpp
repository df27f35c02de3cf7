#include "tools/steps.h"

#include <cmath>
#include <memory>

#include "ads/ads.h"
#include "base/userbreak.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "dbservices.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "pldir.h"
#include "entry/lispargs.h"
#include "tools/contourargs.h"
#include "workers.h"

namespace {

using wirekit::contour::IsYes;

}  // namespace

bool StepPoints::push_back(const stStepVertex& v) {
  if (stopped()) return false;
  if (!m_budget->take(1)) {
    m_full = true;
    return false;
  }
  if (m_poller.poll()) {
    m_broken = true;
    return false;
  }
  m_v.push_back(v);
  return true;
}

namespace {

// Lists p (z dropped); false when the list took it not (full or broken).
[[nodiscard]] bool Push(StepPoints& pts, const AcGePoint3d& p, double bulge) {
  return pts.push_back({AcGePoint3d(p.x, p.y, 0.0), bulge});
}

bool EndsAt(const StepPoints& pts, const AcGePoint3d& p) {
  return !pts.empty() && pts.back().point.isEqualTo(AcGePoint3d(p.x, p.y, 0.0));
}

// Appends p, or gives the list's last point the bulge when it is p already;
// false when the list took it not.
[[nodiscard]] bool PushOnce(StepPoints& pts, const AcGePoint3d& p, double bulge) {
  if (pts.stopped()) return false;
  if (!EndsAt(pts, p)) return Push(pts, p, bulge);
  pts.back().bulge = bulge;
  return true;
}

// Whole steps of q (a quotient); -1 when q is no count (the segment is then
// left as it is), and -1 with the list marked full when the steps could not
// fit in its room (every step lists a vertex, and a pattern may take two
// steps off).
int StepCount(double q, StepPoints& pts) {
  if (!(q >= 0) || pts.stopped()) return -1;
  if (!pts.fits(q - 2)) {
    pts.markFull();
    return -1;
  }
  return static_cast<int>(q);
}

double ToothDirection(double theta, int side) { return side == 1 ? theta + kHalfPi : theta - kHalfPi; }

AcGePoint3d OnCircle(const AcGePoint3d& centre, double angle, double radius) {
  return AcGePoint3d(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0.0);
}

// The radial offset of the teeth on an arc: outward (+) or inward (-).
double ToothRadius(int side, double depth, double bulge) {
  double h = side == 1 ? depth : -depth;
  return bulge >= 0 ? -h : h;
}

// The teeth and pieces of an arc: from P0 at t0, n steps of s (signed),
// teeth on odd steps, the last piece `last` (signed) to the end.
void ArcTeeth(const AcGePoint3d& centre, double radius, double t0, double s, int n, double h, double last,
              StepPoints& pts) {
  for (int i = 1; i <= n; ++i) {
    const AcGePoint3d pi = OnCircle(centre, t0 + i * s, radius);
    const bool listed = i % 2 == 1 ? Push(pts, OnCircle(centre, t0 + (i - 1) * s, radius + h), std::tan(s / 4)) &&
                                         Push(pts, OnCircle(centre, t0 + i * s, radius + h), 0.0) &&
                                         Push(pts, pi, std::tan((i == n ? last : s) / 4))
                                   : Push(pts, pi, 0.0);
    if (!listed) return;
  }
}

// The steps along a line from prev, in direction theta: step i is `len`
// long but for the first and the n-th (`ends` long), with a tooth on each
// odd step; false when the list stopped.
bool LineTeeth(AcGePoint3d prev, double theta, double tooth, double depth, double len, double ends, int n,
               StepPoints& pts) {
  for (int i = 1; i <= n; ++i) {
    const AcGePoint3d cur = GetPolarPoint(prev, theta, i == 1 || i == n ? ends : len);
    if (i % 2 == 1 &&
        !(Push(pts, GetPolarPoint(prev, tooth, depth), 0.0) && Push(pts, GetPolarPoint(cur, tooth, depth), 0.0)))
      return false;
    if (!Push(pts, cur, 0.0)) return false;
    prev = cur;
  }
  return true;
}

}  // namespace

void BuildLineStepsS(const AcGePoint3d& a, const AcGePoint3d& b, int side, double depth, double len, StepPoints& pts) {
  if (!EndsAt(pts, a) && !Push(pts, a, 0.0)) return;
  const double d = GetDist2d(a.x, a.y, b.x, b.y);
  if (d - len <= 1e-6) return;
  int n = StepCount(d / len, pts);
  if (n < 0) return;
  if (n % 2 == 0) --n;
  double m = d - n * len;
  if (std::fabs(m) <= 0.00001) {
    if (n < 2) return;
    n -= 2;
    m = d - n * len;
  }
  m /= 2;
  double u = len;
  if (len / 3 > m) {  // margins too short
    const double k = static_cast<int>(len / 3 + 0.99);
    u = n < 2 ? d - 2 * k : len + m - k;
    m = k;
  }
  const double theta = GetAngle(a.x, a.y, 0.0, b.x, b.y, 0.0), tooth = ToothDirection(theta, side);
  const AcGePoint3d start = GetPolarPoint(a, theta, m);
  if (Push(pts, start, 0.0)) LineTeeth(start, theta, tooth, depth, len, u, n, pts);
}

double BuildLineStepsC(const AcGePoint3d& a, const AcGePoint3d& b, int side, double depth, double len, double carry,
                       StepPoints& pts) {
  if (!EndsAt(pts, a) && !Push(pts, a, 0.0)) return 0.0;
  const double s = GetDist2d(a.x, a.y, b.x, b.y) + carry;
  if (s - 2 * len <= 1e-6) return 0.0;
  const int k = StepCount(s / len, pts);
  if (k < 0) return 0.0;
  const double rest = s - k * len;
  const double theta = GetAngle(a.x, a.y, 0.0, b.x, b.y, 0.0), tooth = ToothDirection(theta, side);
  const AcGePoint3d start = GetPolarPoint(a, theta, len - carry);
  if (!Push(pts, start, 0.0) || !LineTeeth(start, theta, tooth, depth, len, len, k - 1, pts)) return 0.0;
  return rest;
}

void BuildArcStepsS(const AcGePoint3d& centre, const AcGePoint3d& a, const AcGePoint3d& b, double bulge, int side,
                    double depth, double len, StepPoints& pts) {
  const double radius = GetDist2d(centre.x, centre.y, a.x, a.y);
  const double a0 = GetAngle(centre.x, centre.y, 0.0, a.x, a.y, 0.0);
  double s = len / radius;
  const double w = 4 * std::fabs(std::atan(bulge));
  int n = std::max(StepCount(w / s, pts), 0);
  if (n % 2 == 0) --n;
  double e = (w - n * s) / 2;
  if (w - s < 0.001 || n <= 0 || e <= 0.001) {
    (void)PushOnce(pts, a, bulge);  // the arc stays whole (a list that stopped tells the caller so)
    return;
  }
  const double h = ToothRadius(side, depth, bulge);
  if (bulge < 0) {
    s = -s;
    e = -e;
  }
  const double t0 = a0 + e;
  if (PushOnce(pts, a, std::tan(e / 4)) && Push(pts, OnCircle(centre, t0, radius), 0.0))
    ArcTeeth(centre, radius, t0, s, n, h, e, pts);
}

double BuildArcStepsC(const AcGePoint3d& centre, const AcGePoint3d& a, const AcGePoint3d& b, double bulge, int side,
                      double depth, double len, double carry, StepPoints& pts) {
  const double radius = GetDist2d(centre.x, centre.y, a.x, a.y);
  const double a0 = GetAngle(centre.x, centre.y, 0.0, a.x, a.y, 0.0);
  const double s = len / radius, carried = carry / radius;
  const double total = 4 * std::fabs(std::atan(bulge)) + carried;
  const int q = total - 2 * s <= 1e-6 ? -1 : StepCount(total / s, pts);
  if (q < 0) {
    (void)PushOnce(pts, a, bulge);  // a list that stopped tells the caller so
    return 0.0;
  }
  const double rest = total - q * s;
  const int n = q % 2 == 1 ? q - 2 : q - 1;
  const double sign = bulge < 0 ? -1.0 : 1.0;
  const double first = sign * (s - carried), last = sign * (rest + (q % 2 == 1 ? s : 0.0));
  const double h = ToothRadius(side, depth, bulge);
  const double t0 = a0 + first;
  if (!PushOnce(pts, a, std::tan(first / 4)) || !Push(pts, OnCircle(centre, t0, radius), 0.0)) return 0.0;
  ArcTeeth(centre, radius, t0, sign * s, n, h, last, pts);
  return std::fabs(rest) * radius;
}

namespace {

const wchar_t* const kStepUsage = L"\nParam(ads_name) error! [_command (qev_spop  ss1 len dep lay yn it cs p1 p2 p3)]";

// The parameters of one call.
struct StepParams {
  double len = 0.0, depth = 0.0;
  CString layer, erase;
  int stretchMode = 1;
  bool patternC = false;
  AcGePoint3d p1, p2, p3{-1, -1, -1};
};

// One segment of a polyline stepped; answers the carry.
double StepSegment(const AcDbPolyline* pl, unsigned int i, int side, const StepParams& prm, double carry,
                   StepPoints& pts) {
  AcGePoint3d a, b;
  const unsigned int next = i + 1 < pl->numVerts() ? i + 1 : 0;
  pl->getPointAt(i, a);
  pl->getPointAt(next, b);
  double bulge = 0.0;
  pl->getBulgeAt(i, bulge);
  if (bulge == 0.0) {
    if (prm.patternC) return BuildLineStepsC(a, b, side, prm.depth, prm.len, carry, pts);
    BuildLineStepsS(a, b, side, prm.depth, prm.len, pts);
    return 0.0;
  }
  AcGeCircArc2d arc;
  pl->getArcSegAt(i, arc);
  const AcGePoint3d centre = dv::onXY(arc.center());
  if (prm.patternC) return BuildArcStepsC(centre, a, b, bulge, side, prm.depth, prm.len, carry, pts);
  BuildArcStepsS(centre, a, b, bulge, side, prm.depth, prm.len, pts);
  return 0.0;
}

// Steps every segment of an open or closed polyline.
void StepPolyline(const AcDbPolyline* pl, int side, const StepParams& prm, StepPoints& pts) {
  const unsigned int n = pl->numVerts();
  double carry = 0.0;
  for (unsigned int i = 0; i + 1 < n && !pts.stopped(); ++i) carry = StepSegment(pl, i, side, prm, carry, pts);
  if (pts.stopped()) return;
  if (pl->isClosed()) {
    if (n > 1) StepSegment(pl, n - 1, side, prm, carry, pts);
  } else if (n > 0) {
    AcGePoint3d last;
    double bulge = 0.0;
    pl->getPointAt(n - 1, last);
    pl->getBulgeAt(n - 1, bulge);
    (void)PushOnce(pts, last, bulge);  // a list that stopped tells the caller so
  }
}

// Lists the polyline's vertices first..last-1 as they are; false when the
// list stopped.
bool KeepVertices(const AcDbPolyline* pl, unsigned int first, unsigned int last, StepPoints& pts) {
  for (unsigned int i = first; i < last; ++i) {
    AcGePoint3d p;
    double bulge = 0.0;
    pl->getPointAt(i, p);
    pl->getBulgeAt(i, bulge);
    if (!PushOnce(pts, p, bulge)) return false;
  }
  return true;
}

// The stretch between the vertices at p1 and p2 stepped, the rest kept;
// false (after the message) when the points are not vertices as needed.
bool StepStretch(const AcDbPolyline* pl, int side, const StepParams& prm, StepPoints& pts) {
  const unsigned int n = pl->numVerts();
  int hits = 0;
  unsigned int i1 = 0, i2 = 0, i3 = 0;
  bool found1 = false, found2 = false, found3 = false;
  for (unsigned int k = 0; k < n && hits < 3; ++k) {
    AcGePoint3d v;
    pl->getPointAt(k, v);
    const AcGePoint2d v2 = v.convert2d();
    if (v2.isEqualTo(prm.p1.convert2d())) i1 = k, ++hits, found1 = true;
    if (v2.isEqualTo(prm.p2.convert2d())) i2 = k, ++hits, found2 = true;
    if (v2.isEqualTo(prm.p3.convert2d())) i3 = k, ++hits, found3 = true;
  }
  if (i1 > i2) std::swap(i1, i2);
  // An end that is no vertex would stand for vertex 0: refused as well.
  if (!found1 || !found2 || (hits < 3 && i2 - i1 != 1 && i1 != 0)) {
    acutPrintf(L"\nSome of points is error( is not in polyline vertex)\n");
    return false;
  }
  const bool inner = (i2 - i1 == 1 && hits < 3) || (found3 && i1 < i3 && i3 < i2);
  auto stretch = std::make_unique<AcDbPolyline>();
  auto take = [&](unsigned int k) {
    AcGePoint2d p;
    double bulge = 0.0;
    pl->getPointAt(k, p);
    pl->getBulgeAt(k, bulge);
    stretch->addVertexAt(stretch->numVerts(), p, bulge);
  };
  // Each part lists nothing once the list has stopped (the caller looks).
  if (inner) {
    for (unsigned int k = i1; k <= i2; ++k) take(k);
    KeepVertices(pl, 0, i1, pts);
    StepPolyline(stretch.get(), side, prm, pts);
    KeepVertices(pl, i2 + 1, n, pts);
  } else {
    for (unsigned int k = i2; k < n; ++k) take(k);
    for (unsigned int k = 0; k <= i1; ++k) take(k);
    StepPolyline(stretch.get(), side, prm, pts);
    KeepVertices(pl, i1 + 1, i2, pts);
  }
  return true;
}

// The stepped point list of one entity; false when the run must end.
// `closed` says whether the result closes; nothing is listed for other
// entities.
bool StepEntity(const AcDbEntity* ent, const StepParams& prm, StepPoints& pts, bool& closed) {
  closed = false;
  if (const AcDbLine* line = AcDbLine::cast(ent)) {
    const AcGePoint3d a = line->startPoint(), b = line->endPoint();
    if (prm.patternC) BuildLineStepsC(a, b, 0, prm.depth, prm.len, 0.0, pts);
    else BuildLineStepsS(a, b, 0, prm.depth, prm.len, pts);
    (void)PushOnce(pts, b, 0.0);  // a list that stopped tells the caller so
    return true;
  }
  if (const AcDbArc* arc = AcDbArc::cast(ent)) {
    AcGePoint3d a, b;
    arc->getStartPoint(a);
    arc->getEndPoint(b);
    double sweep = arc->endAngle() - arc->startAngle();
    while (sweep <= 0.0001) sweep += kTwoPi;
    while (sweep > kTwoPi + 0.0001) sweep -= kTwoPi;
    // Seen from +Z an arc about -Z runs clockwise from its start point.
    const double bulge = arc->normal().z < 0 ? -std::tan(sweep / 4) : std::tan(sweep / 4);
    const AcGePoint3d centre(arc->center().x, arc->center().y, 0.0);
    if (prm.patternC) BuildArcStepsC(centre, a, b, bulge, 0, prm.depth, prm.len, 0.0, pts);
    else BuildArcStepsS(centre, a, b, bulge, 0, prm.depth, prm.len, pts);
    (void)PushOnce(pts, b, 0.0);  // a list that stopped tells the caller so
    return true;
  }
  if (const AcDbCircle* circle = AcDbCircle::cast(ent)) {
    const AcGePoint3d c(circle->center().x, circle->center().y, 0.0);
    const AcGePoint3d a(c.x + circle->radius(), c.y, 0.0);
    const double bulge = -std::tan(kHalfPi);  // a whole clockwise turn
    if (prm.patternC) BuildArcStepsC(c, a, a, bulge, 0, prm.depth, prm.len, 0.0, pts);
    else BuildArcStepsS(c, a, a, bulge, 0, prm.depth, prm.len, pts);
    closed = true;
    return true;
  }
  if (const AcDbPolyline* pl = AcDbPolyline::cast(ent)) {
    const int dir = GetClosedPlineDirection(pl);
    const int side = dir == 1 ? 1 : 0;  // inward on a closed polyline
    closed = pl->isClosed();
    if (prm.stretchMode == 2 && !prm.p1.convert2d().isEqualTo(prm.p2.convert2d()))
      return StepStretch(pl, side, prm, pts);
    StepPolyline(pl, side, prm, pts);
    return true;
  }
  return true;
}

bool ReadStepParams(const resbuf* args, dv::entry::WorkSet& ss, StepParams& prm) {
  dv::entry::ArgCursor a(args);
  if (!a.workSet(ss) || !a.number(prm.len) || !a.number(prm.depth) || !a.text(prm.layer) || !a.text(prm.erase))
    return false;
  // The stretch mode: a text starting with "2", or the integer 2.
  CString modeText;
  int mode = 0;
  if (a.text(modeText)) prm.stretchMode = modeText.Left(1) == L"2" ? 2 : 1;
  else if (a.integer(mode, dv::entry::IntForm::whole)) prm.stretchMode = mode == 2 ? 2 : 1;
  else return false;
  CString pattern;
  if (!a.upperText(pattern)) return false;
  prm.patternC = pattern == L"C";
  if (prm.stretchMode == 2) {
    if (!a.point(prm.p1) || !a.point(prm.p2)) return false;
    if (!a.atEnd() && !a.point(prm.p3)) return false;
  }
  return true;
}

}  // namespace

void BuildStepPolyline(const resbuf* args) {
  dv::entry::WorkSet ss;
  StepParams prm;
  if (!ReadStepParams(args, ss, prm) || !(prm.len > 0.0)) {
    acutPrintf(kStepUsage);
    return;
  }
  LockCurDocument();
  // The stepped copies are all listed before any is made: copies that
  // together would pass what one call may make are refused as a wrong
  // argument, and the user's break while they are listed leaves the drawing
  // as it was.
  struct Copy {
    AcDbObjectId source;
    StepPoints pts;
    bool closed = false;
    AcDbObjectId sourceLayer;
    Adesk::UInt16 sourceColour = 0;
  };
  std::vector<Copy> copies;
  dv::entry::MadeBudget budget;  // the vertices of all the copies
  bool refused = false, broken = false;
  const long members = ss.length();
  for (long k = 0; k < members; ++k) {
    if (dv::pollBreak()) {
      broken = true;
      break;
    }
    AcDbObjectId id;
    if (!ss.idAt(k, id)) continue;
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    Copy copy{id, StepPoints(budget), false, {}, 0};
    const bool goOn = StepEntity(ent, prm, copy.pts, copy.closed);
    refused = copy.pts.full();
    broken = copy.pts.broken();
    if (!goOn || refused || broken) break;
    if (copy.pts.empty()) continue;
    // A stretch of a closed polyline keeps the rest of the loop, so it
    // stays closed too.
    const AcDbPolyline* source = AcDbPolyline::cast(ent);
    if (source && prm.stretchMode == 2 && !prm.p1.convert2d().isEqualTo(prm.p2.convert2d()) && source->isClosed())
      copy.closed = true;
    copy.sourceLayer = ent->layerId();
    copy.sourceColour = ent->colorIndex();
    copies.push_back(std::move(copy));
  }
  if (refused) acutPrintf(kStepUsage);
  if (refused || broken) {
    UnlockCurDocument();
    return;
  }

  for (const Copy& copy : copies) {
    auto pl = std::make_unique<AcDbPolyline>();
    for (const stStepVertex& v : copy.pts) {
      const dv::GeBulgeVertex g = v.vertex();
      pl->addVertexAt(pl->numVerts(), g.pt, g.bulge);
    }
    pl->setClosed(copy.closed);
    if (pl->setLayer(prm.layer) != Acad::eOk) {
      pl->setLayer(copy.sourceLayer);
      pl->setColorIndex(copy.sourceColour);
    } else {
      pl->setColorIndex(256);
    }
    if (AppendToModelSpace(pl.get()).isNull()) break;
    pl.release();  // the drawing's now
    if (IsYes(prm.erase)) {
      dv::Opened<AcDbEntity> ent(copy.source, AcDb::kForWrite);
      if (ent) {
        ent->erase();
        ent.close();
      }
    }
  }
  UnlockCurDocument();
}
