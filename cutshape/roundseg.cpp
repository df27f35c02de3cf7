// qev_wnr: rounds the segment of a polyline picked at a point with two arcs
// of a radius r that meet at the segment's middle, each tangent to the
// neighbouring segment on its side; the neighbours are shortened to the
// tangent points. A loose line or arc at the point is first joined with the
// curves touching its two ends into one polyline (PEDIT), then rounded the
// same way. The PEDIT sequence is sent as it stands, without saving any
// system variable.

#include <cmath>
#include <cwchar>

#include "ads/ads.h"
#include "entry/lispargs.h"
#include "commonrules.h"
#include "db/acdb.h"
#include "editor/command.h"
#include "geomutil.h"
#include "workers.h"

namespace cutshape {

namespace {

// Normal directions are brought to at most a whole turn less this.
constexpr double kNormalTurnTol = 1e-6;
// Sweeps are brought into (-this, 2pi - this].
constexpr double kSweepTol = 0.0001;

struct RoundRequest {
  AcGePoint3d pt;
  double r = 0.0;
};

// Two vertices of the reshaped contour: points and the bulges of the
// segments that start there.
struct NeighbourResult {
  AcGePoint2d pt[2];
  double bulge[2] = {0.0, 0.0};
};

double DirAngle(const AcGePoint2d& a, const AcGePoint2d& b) {
  return Forms::GetSegAngle(a.x, a.y, 0.0, b.x, b.y, 0.0);
}

double BulgeOfSweep(double sweep, bool clockwise) {
  while (sweep <= -kSweepTol) sweep += kTwoPi;
  while (sweep > kTwoPi - kSweepTol) sweep -= kTwoPi;
  const double b = std::tan(sweep / 4);
  return clockwise ? -b : b;
}

// The bulge of the shorter arc about x from p to q.
double ShortArcBulge(const AcGePoint2d& x, const AcGePoint2d& p, const AcGePoint2d& q) {
  double sweep = DirAngle(x, q) - DirAngle(x, p);
  while (sweep > kPi) sweep -= kTwoPi;
  while (sweep <= -kPi) sweep += kTwoPi;
  return BulgeOfSweep(std::fabs(sweep), sweep < 0);
}

// The bulge of the part of arc from its start to pt (fromStart) or from pt
// to its end, by the angles of their radius directions.
double GetPartialArcBulgeByAngle(const AcGeCircArc2d& arc, const AcGePoint2d& pt, bool fromStart) {
  const AcGePoint2d c = arc.center();
  const double a0 = fromStart ? DirAngle(c, arc.startPoint()) : DirAngle(c, pt);
  const double a1 = fromStart ? DirAngle(c, pt) : DirAngle(c, arc.endPoint());
  const bool cw = arc.isClockWise();
  return BulgeOfSweep(cw ? a0 - a1 : a1 - a0, cw);
}

bool GetTangentArcToLine(const AcGeLineSeg2d& line, const AcGePoint2d& m, bool previous, double r,
                         NeighbourResult& out) {
  const AcGePoint2d a = line.startPoint(), b = line.endPoint();
  double n1 = DirAngle(a, b) + kHalfPi;
  double n2 = n1 + kPi;
  while (n1 > kTwoPi - kNormalTurnTol) n1 -= kTwoPi;
  while (n2 > kTwoPi - kNormalTurnTol) n2 -= kTwoPi;
  double d = n1 - DirAngle(a, m);
  while (d < -kNormalTurnTol) d += kTwoPi;
  const double dd = d > kPi ? kTwoPi - d : d;
  const double l = dd > kHalfPi ? n2 : n1;  // the normal toward M's side

  const AcGeLineSeg2d shifted(GetPolarPoint2d(a, l, r), GetPolarPoint2d(b, l, r));
  int count = 0;
  AcGePoint2d p1, p2;
  if (!AcGeCircArc2d(m, r).intersectWith(shifted, count, p1, p2) || count == 0) return false;
  const AcGePoint2d x = p1;
  const AcGePoint2d t = GetPolarPoint2d(x, l, -r);
  if (previous) {
    out.pt[0] = a;
    out.bulge[0] = 0.0;
    out.pt[1] = t;
    out.bulge[1] = ShortArcBulge(x, t, m);
  } else {
    out.pt[0] = m;
    out.bulge[0] = ShortArcBulge(x, m, t);
    out.pt[1] = t;
    out.bulge[1] = 0.0;
  }
  return true;
}

bool GetTangentArcToArc(const AcGeCircArc2d& arc, const AcGePoint2d& m, bool previous, double r,
                        NeighbourResult& out) {
  const AcGePoint2d k = arc.center();
  const double big = arc.radius();
  const bool inside = arc.isInside(m);
  AcGeCircArc2d centres(arc);
  centres.setRadius(inside ? std::fabs(r - big) : big + r);
  int count = 0;
  AcGePoint2d p1, p2;
  if (!centres.intersectWith(AcGeCircArc2d(m, r), count, p1, p2) || count == 0) return false;
  const AcGePoint2d x = p1;
  const AcGePoint2d t = inside && big > r ? GetPolarPoint2d(x, DirAngle(k, x), r) : GetPolarPoint2d(x, DirAngle(x, k), r);
  if (previous) {
    out.pt[0] = arc.startPoint();
    out.bulge[0] = GetPartialArcBulgeByAngle(arc, t, true);
    out.pt[1] = t;
    out.bulge[1] = ShortArcBulge(x, t, m);
  } else {
    out.pt[0] = m;
    out.bulge[0] = ShortArcBulge(x, m, t);
    out.pt[1] = t;
    out.bulge[1] = GetPartialArcBulgeByAngle(arc, t, false);
  }
  return true;
}

bool TangentArcTo(const AcDbPolyline* pl, int seg, const AcGePoint2d& m, bool previous, double r,
                  NeighbourResult& out) {
  if (pl->segType(seg) == AcDbPolyline::kLine) {
    AcGeLineSeg2d line;
    pl->getLineSegAt(seg, line);
    return GetTangentArcToLine(line, m, previous, r, out);
  }
  AcGeCircArc2d arc;
  pl->getArcSegAt(seg, arc);
  return GetTangentArcToArc(arc, m, previous, r, out);
}

bool IsCurveSeg(const AcDbPolyline* pl, int seg) {
  const AcDbPolyline::SegType t = pl->segType(seg);
  return t == AcDbPolyline::kLine || t == AcDbPolyline::kArc;
}

void ReworkSegmentAtPoint(AcDbObjectId id, const RoundRequest& req) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  stPlineSeg seg;
  GetSegAtPoint2d(pl, req.pt.x, req.pt.y, seg);
  const int n = static_cast<int>(pl->numVerts());
  const int i = seg.index;
  const int g = i == 0 ? n - 1 : i - 1;
  const int o = i + 1 == n ? 0 : i + 1;
  NeighbourResult prev, next;
  bool ok = seg.kind != 0 && n >= 3 && IsCurveSeg(pl, g) && IsCurveSeg(pl, o);
  AcGePoint2d m;
  if (ok) {
    const AcGePoint2d s = seg.start.convert2d(), e = seg.end.convert2d();
    if (seg.kind == 1) {
      m.set((s.x + e.x) / 2, (s.y + e.y) / 2);
    } else {
      double bulge = 0.0;
      pl->getBulgeAt(i, bulge);
      const double sweep = 4 * std::atan(std::fabs(bulge));
      const AcGePoint2d c = seg.center.convert2d();
      const double a = DirAngle(c, s) + (bulge < 0 ? -sweep / 2 : sweep / 2);
      m = GetPolarPoint2d(c, a, c.distanceTo(s));
    }
    ok = TangentArcTo(pl, g, m, true, req.r, prev) && TangentArcTo(pl, o, m, false, req.r, next);
  }
  pl.close();
  if (!ok || pl.open(id, AcDb::kForWrite) != Acad::eOk) return;
  pl->setBulgeAt(g, prev.bulge[0]);
  pl->setPointAt(i, prev.pt[1]);
  pl->setBulgeAt(i, prev.bulge[1]);
  pl->addVertexAt(i + 1, m, next.bulge[0], -1.0, -1.0);
  const int moved = o == 0 ? 0 : o + 1;
  pl->setPointAt(moved, next.pt[1]);
  pl->setBulgeAt(moved, next.bulge[1]);
  pl.close();
}

// The first entity at pt other than self; null when there is none.
AcDbObjectId NeighbourAt(const AcGePoint3d& pt, AcDbObjectId self) {
  ads_name ss = {0, 0};
  const int count = PickEntityAtPointKeep(pt, ss);
  AcDbObjectId found;
  for (int i = 0; i < count && found.isNull(); ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk && id != self) found = id;
  }
  if (count > 0) acedSSFree(ss);
  return found;
}

void ReworkAtPoint(const RoundRequest& req) {
  ads_name ss = {0, 0};
  const int count = PickEntityAtPointKeep(req.pt, ss);
  for (int i = 0; i < count; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) ReworkSegmentAtPoint(id, req);
  }
  if (count > 0) acedSSFree(ss);
}

// A loose line or arc joined with its neighbours at both ends into one
// polyline, which is then rounded at the point.
template <class Curve>
void JoinCurveAtPoint(AcDbObjectId id, const RoundRequest& req) {
  dv::Opened<Curve> curve(id, AcDb::kForRead);
  if (!curve) return;
  AcGePoint3d start, end;
  curve->getStartPoint(start);
  curve->getEndPoint(end);
  curve.close();
  const AcDbObjectId atStart = NeighbourAt(start, id);
  const AcDbObjectId atEnd = NeighbourAt(end, id);
  if (atStart.isNull() || atEnd.isNull()) return;

  ads_name self, endSet, startSet, one;
  acdbGetAdsName(self, id);
  acdbGetAdsName(one, atEnd);
  acedSSAdd(one, nullptr, endSet);
  acdbGetAdsName(one, atStart);
  acedSSAdd(one, nullptr, startSet);
  acedCommand(RTSTR, L"PEDIT", RTENAME, self, RTSTR, L"Y", RTSTR, L"J", RTPICKS, endSet, RTSTR, L"J", RTPICKS,
              startSet, RTSTR, L"", RTNONE);
  acedSSFree(endSet);
  acedSSFree(startSet);
  ReworkAtPoint(req);
}

bool ParseRoundArgs(const resbuf* args, RoundRequest& req) {
  dv::entry::ArgCursor a(args);
  return a.point(req.pt) && a.number(req.r, dv::entry::TextNumber::real);
}

}  // namespace

void ReworkArcsCmd(const resbuf* args) {
  RoundRequest req;
  if (!ParseRoundArgs(args, req)) {
    acutPrintf(L"\n Parameters error!");
    return;
  }
  ads_name ss = {0, 0};
  const int count = PickEntityAtPointKeep(req.pt, ss);
  for (int i = 0; i < count; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
    ReworkSegmentAtPoint(id, req);
    JoinCurveAtPoint<AcDbArc>(id, req);
    JoinCurveAtPoint<AcDbLine>(id, req);
  }
  if (count > 0) acedSSFree(ss);
}

}  // namespace cutshape

void RoundSegmentCmd(const resbuf* args) { cutshape::ReworkArcsCmd(args); }
