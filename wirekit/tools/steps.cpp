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

// The user's break is polled once every so many vertices listed.
constexpr std::size_t kVerticesPerPoll = 64;

}  // namespace

void StepPoints::push_back(const stStepVertex& v) {
  if (stopped()) return;
  if (m_v.size() >= m_room) {
    m_full = true;
    return;
  }
  if (m_v.size() % kVerticesPerPoll == kVerticesPerPoll - 1 && dv::pollBreak()) {
    m_broken = true;
    return;
  }
  m_v.push_back(v);
}

namespace {

void Push(StepPoints& pts, const AcGePoint3d& p, double bulge) { pts.push_back({AcGePoint3d(p.x, p.y, 0.0), bulge}); }

bool EndsAt(const StepPoints& pts, const AcGePoint3d& p) {
  return !pts.empty() && pts.back().point.isEqualTo(AcGePoint3d(p.x, p.y, 0.0));
}

// Appends p, or gives the list's last point the bulge when it is p already.
void PushOnce(StepPoints& pts, const AcGePoint3d& p, double bulge) {
  if (EndsAt(pts, p)) pts.back().bulge = bulge;
  else Push(pts, p, bulge);
}

// Whole steps of q (a quotient); -1 when q is no count (the segment is then
// left as it is), and -1 with the list marked full when the steps could not
// fit in its room (every step lists a vertex, and a pattern may take two
// steps off).
int StepCount(double q, StepPoints& pts) {
  if (!(q >= 0)) return -1;
  if (!(q - 2 <= static_cast<double>(pts.room()))) {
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
  for (int i = 1; i <= n && !pts.stopped(); ++i) {
    const AcGePoint3d pi = OnCircle(centre, t0 + i * s, radius);
    if (i % 2 == 1) {
      Push(pts, OnCircle(centre, t0 + (i - 1) * s, radius + h), std::tan(s / 4));
      Push(pts, OnCircle(centre, t0 + i * s, radius + h), 0.0);
      Push(pts, pi, std::tan((i == n ? last : s) / 4));
    } else {
      Push(pts, pi, 0.0);
    }
  }
}

}  // namespace

void BuildLineStepsS(const AcGePoint3d& a, const AcGePoint3d& b, int side, double depth, double len, StepPoints& pts) {
  if (!EndsAt(pts, a)) Push(pts, a, 0.0);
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
  AcGePoint3d prev = GetPolarPoint(a, theta, m);
  Push(pts, prev, 0.0);
  for (int i = 1; i <= n && !pts.stopped(); ++i) {
    const AcGePoint3d cur = GetPolarPoint(prev, theta, i == 1 || i == n ? u : len);
    if (i % 2 == 1) {
      Push(pts, GetPolarPoint(prev, tooth, depth), 0.0);
      Push(pts, GetPolarPoint(cur, tooth, depth), 0.0);
    }
    Push(pts, cur, 0.0);
    prev = cur;
  }
}

double BuildLineStepsC(const AcGePoint3d& a, const AcGePoint3d& b, int side, double depth, double len, double carry,
                       StepPoints& pts) {
  if (!EndsAt(pts, a)) Push(pts, a, 0.0);
  const double s = GetDist2d(a.x, a.y, b.x, b.y) + carry;
  if (s - 2 * len <= 1e-6) return 0.0;
  const int k = StepCount(s / len, pts);
  if (k < 0) return 0.0;
  const double rest = s - k * len;
  const double theta = GetAngle(a.x, a.y, 0.0, b.x, b.y, 0.0), tooth = ToothDirection(theta, side);
  AcGePoint3d prev = GetPolarPoint(a, theta, len - carry);
  Push(pts, prev, 0.0);
  for (int i = 1; i <= k - 1 && !pts.stopped(); ++i) {
    const AcGePoint3d cur = GetPolarPoint(prev, theta, len);
    if (i % 2 == 1) {
      Push(pts, GetPolarPoint(prev, tooth, depth), 0.0);
      Push(pts, GetPolarPoint(cur, tooth, depth), 0.0);
    }
    Push(pts, cur, 0.0);
    prev = cur;
  }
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
    PushOnce(pts, a, bulge);  // the arc stays whole
    return;
  }
  const double h = ToothRadius(side, depth, bulge);
  if (bulge < 0) {
    s = -s;
    e = -e;
  }
  if (!EndsAt(pts, a)) Push(pts, a, std::tan(e / 4));
  else pts.back().bulge = std::tan(e / 4);
  const double t0 = a0 + e;
  Push(pts, OnCircle(centre, t0, radius), 0.0);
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
    PushOnce(pts, a, bulge);
    return 0.0;
  }
  const double rest = total - q * s;
  const int n = q % 2 == 1 ? q - 2 : q - 1;
  const double sign = bulge < 0 ? -1.0 : 1.0;
  const double first = sign * (s - carried), last = sign * (rest + (q % 2 == 1 ? s : 0.0));
  const double h = ToothRadius(side, depth, bulge);
  if (!EndsAt(pts, a)) Push(pts, a, std::tan(first / 4));
  else pts.back().bulge = std::tan(first / 4);
  const double t0 = a0 + first;
  Push(pts, OnCircle(centre, t0, radius), 0.0);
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
  if (pl->isClosed()) {
    if (n > 1) StepSegment(pl, n - 1, side, prm, carry, pts);
  } else if (n > 0) {
    AcGePoint3d last;
    double bulge = 0.0;
    pl->getPointAt(n - 1, last);
    pl->getBulgeAt(n - 1, bulge);
    PushOnce(pts, last, bulge);
  }
}

void KeepVertex(const AcDbPolyline* pl, unsigned int i, StepPoints& pts) {
  AcGePoint3d p;
  double bulge = 0.0;
  pl->getPointAt(i, p);
  pl->getBulgeAt(i, bulge);
  PushOnce(pts, p, bulge);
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
  if (inner) {
    for (unsigned int k = i1; k <= i2; ++k) take(k);
    for (unsigned int k = 0; k < i1; ++k) KeepVertex(pl, k, pts);
    StepPolyline(stretch.get(), side, prm, pts);
    for (unsigned int k = i2 + 1; k < n; ++k) KeepVertex(pl, k, pts);
  } else {
    for (unsigned int k = i2; k < n; ++k) take(k);
    for (unsigned int k = 0; k <= i1; ++k) take(k);
    StepPolyline(stretch.get(), side, prm, pts);
    for (unsigned int k = i1 + 1; k < i2; ++k) KeepVertex(pl, k, pts);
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
    PushOnce(pts, b, 0.0);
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
    PushOnce(pts, b, 0.0);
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
  std::size_t listed = 0;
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
    Copy copy{id, StepPoints(static_cast<std::size_t>(dv::entry::kMaxMadePerCall) - listed), false, {}, 0};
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
    listed += copy.pts.size();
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
