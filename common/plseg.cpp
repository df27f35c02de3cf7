/*
 * Finds the segment of a lightweight polyline that lies at, on or near a point. It reports the
 * segment either as an stPlineSeg (kind 1 for a line, 2 for an arc, with end points and centre put
 * on XY) or as an stPlineSegInfo (neighbours, end points, type, length and arc). Segment i runs
 * from vertex i to vertex i + 1, wrapping to vertex 0 for the closing segment; plineSegCount
 * counts n such segments on a closed polyline and n - 1 on an open one. Searches go in index order
 * and the first hit wins; a search for an stPlineSeg that finds nothing leaves rec as it was.
 * pickEntitiesAtPoint selects entities at a point with PICKBOX set to 0 for the call and restored
 * afterwards.
 */
#include "plseg.h"

#include <cmath>
#include <memory>

#include "ads/rbutil.h"
#include "ads/selset.h"
#include "geomutil.h"
#include "sysvarguard.h"
#include "editor/sysvars.h"
#include "editor/view.h"
#include "ge/gelinear2d.h"
#include "ge/gelinear3d.h"

namespace {


AcGePoint2d vertex2d(const AcDbPolyline* pl, int i) {
  AcGePoint2d p;
  pl->getPointAt(static_cast<unsigned>(i), p);
  return p;
}

// The index after i, wrapping from n - 1 to 0 for the closing segment.
int nextVertex(int i, int n) { return i + 1 < n ? i + 1 : 0; }

// Tests segment i as GetSegAtPoint does and fills rec on a hit.
bool testSegment(const AcDbPolyline* pl, int i, const AcGePoint2d& p, stPlineSeg& rec) {
  // A bulge below 1e-6 in size counts as straight; a failed bulge read, geometry read or on-test
  // is a miss, and rec is then left unwritten.
  double bulge = 0.0;
  if (pl->getBulgeAt(static_cast<unsigned>(i), bulge) != Acad::eOk) return false;
  if (std::fabs(bulge) < 1e-6) {
    AcGeLineSeg2d seg;
    if (pl->getLineSegAt(static_cast<unsigned>(i), seg) != Acad::eOk || !seg.isOn(p)) return false;
    rec.kind = 1;
    rec.start = dv::onXY(seg.startPoint());
    rec.end = dv::onXY(seg.endPoint());
  } else {
    AcGeCircArc2d arc;
    if (pl->getArcSegAt(static_cast<unsigned>(i), arc) != Acad::eOk || !arc.isOn(p)) return false;
    rec.kind = 2;
    rec.start = dv::onXY(arc.startPoint());
    rec.end = dv::onXY(arc.endPoint());
    rec.center = dv::onXY(arc.center());
  }
  rec.index = i;
  return true;
}

// Whether direction a lies on the counter-clockwise sweep from `from` to `to`.
bool angleWithin(double a, double from, double to) {
  // When from > to, the sweep crosses direction 0: from 5.5 to 0.5 holds 6.0 and 0.2 but not 3.0.
  return from <= to ? (a >= from && a <= to) : (a >= from || a <= to);
}

// Index, neighbours, end points and type of the segment at index.
void fillInfo(const AcDbPolyline* pl, int index, stPlineSegInfo& rec) {
  const int n = static_cast<int>(pl->numVerts());
  rec.index = index;
  rec.next = nextVertex(index, n);
  // Both neighbours wrap, so index 0's previous is n - 1 and the last index's next is 0.
  rec.prev = index == 0 ? n - 1 : index - 1;
  pl->getPointAt(static_cast<unsigned>(index), rec.start);
  pl->getPointAt(static_cast<unsigned>(rec.next), rec.end);
  rec.segType = pl->segType(static_cast<unsigned>(index));
}

// Length (and arc) of a line or arc segment; false for any other type.
bool finishInfo(const AcDbPolyline* pl, stPlineSegInfo& rec) {
  if (rec.segType == AcDbPolyline::kLine) {
    rec.length = rec.start.distanceTo(rec.end);
    return true;
  }
  if (rec.segType != AcDbPolyline::kArc) return false;
  AcGeCircArc3d arc;
  double bulge = 0.0;
  if (pl->getArcSegAt(static_cast<unsigned>(rec.index), arc) != Acad::eOk) return false;
  pl->getBulgeAt(static_cast<unsigned>(rec.index), bulge);
  rec.arc = arc;
  // A bulge is tan(sweep / 4), so the length is R * 4 * atan(|bulge|): a bulge of 1 is a half turn
  // of length pi * R.
  rec.length = arc.radius() * 4.0 * std::atan(std::fabs(bulge));
  return true;
}

}  // namespace

namespace dv {

int plineSegCount(const AcDbPolyline* pl) {
  const int n = static_cast<int>(pl->numVerts());
  return pl->isClosed() ? n : n - 1;
}

// Only lines and arcs are tested. With planar set, the point's XY is tested against 2D segments;
// otherwise the point must lie on the 3D segment. Answers the first such index, or -1.
int plineSegOnPoint(const AcDbPolyline* pl, const AcGePoint3d& p, bool planar) {
  const int n = plineSegCount(pl);
  for (int i = 0; i < n; ++i) {
    const unsigned k = static_cast<unsigned>(i);
    const AcDbPolyline::SegType type = pl->segType(k);
    bool on = false;
    if (type == AcDbPolyline::kLine) {
      if (planar) {
        AcGeLineSeg2d seg;
        on = pl->getLineSegAt(k, seg) == Acad::eOk && seg.isOn(p.convert2d());
      } else {
        AcGeLineSeg3d seg;
        on = pl->getLineSegAt(k, seg) == Acad::eOk && seg.isOn(p);
      }
    } else if (type == AcDbPolyline::kArc) {
      if (planar) {
        AcGeCircArc2d arc;
        on = pl->getArcSegAt(k, arc) == Acad::eOk && arc.isOn(p.convert2d());
      } else {
        AcGeCircArc3d arc;
        on = pl->getArcSegAt(k, arc) == Acad::eOk && arc.isOn(p);
      }
    }
    if (on) return i;
  }
  return -1;
}

// The guard narrows the pick aperture for the call. freeOnCount frees the set even on success,
// leaving only the count; freeOnFailure frees it when its length cannot be read, in which case 0
// is answered. PICKBOX is restored on both paths.
int pickEntitiesAtPoint(const AcGePoint3d& pt, ads_name ss, bool freeOnCount, bool freeOnFailure) {
  CSysVarGuard pickbox;
  pickbox.SaveAndSetShort(L"PICKBOX", 0);
  const ads_point p = {pt.x, pt.y, pt.z};
  acedSSGet(L":E", p, nullptr, nullptr, ss);
  Adesk::Int32 n = 0;
  if (acedSSLength(ss, &n) != RTNORM) {
    if (freeOnFailure) acedSSFree(ss);
    pickbox.Restore();
    return 0;
  }
  if (freeOnCount) acedSSFree(ss);
  pickbox.Restore();
  return static_cast<int>(n);
}

}  // namespace dv

// One flag covers both outcomes: with freeSet the set is freed whatever happens.
int PickEntityAtPoint(const AcGePoint3d& pt, ads_name ss, bool freeSet) {
  return dv::pickEntitiesAtPoint(pt, ss, freeSet, freeSet);
}

// A planar test of each segment in order; the closing segment is tested only when pl is closed.
void GetSegAtPoint(const AcDbPolyline* pl, const AcGePoint3d& p, stPlineSeg& rec) {
  if (pl == nullptr) return;
  const int n = dv::plineSegCount(pl);
  for (int i = 0; i < n; ++i) {
    if (testSegment(pl, i, p.convert2d(), rec)) return;
  }
}

// Works on a closed clone, so the closing segment is searched even for an open polyline, and plObj
// itself is not changed.
void GetSegAtPointClosed(const AcDbObject* plObj, const double* xy, stPlineSeg& rec) {
  if (plObj == nullptr || xy == nullptr) return;
  std::unique_ptr<AcRxObject> copy(plObj->clone());
  AcDbPolyline* pl = AcDbPolyline::cast(copy.get());
  if (pl == nullptr) return;
  if (!pl->isClosed()) pl->setClosed(true);
  const AcGePoint2d p(xy[0], xy[1]);
  const int n = static_cast<int>(pl->numVerts());
  for (int i = 0; i < n; ++i) {
    // A point at vertex k skips segment k - 1, which ends there, so the segment that starts at the
    // point is the one chosen.
    if (vertex2d(pl, nextVertex(i, n)).isEqualTo(p)) continue;
    if (testSegment(pl, i, p, rec)) return;
  }
}

void PickSegNearPoint(const AcDbPolyline* pl, const AcGePoint2d& pick, stPlineSeg& rec) {
  if (pl == nullptr) return;
  resbuf rb{};
  short pickbox = 0;
  // PICKBOX is in pixels; converting two pixels that lie pickbox apart to world coordinates gives
  // d, the pick square's half-side in world units. With PICKBOX 0 or unread, d is 0 and no vertex
  // can pass the test below.
  if (acedGetVar(L"PICKBOX", &rb) == RTNORM && rb.restype == RTSHORT) pickbox = rb.resval.rint;
  AcGePoint3d w0, w1;
  acedCoordFromPixelToWorld(CPoint(0, 0), w0);
  acedCoordFromPixelToWorld(CPoint(pickbox, 0), w1);
  const double d = w1.x - w0.x;

  // A vertex well inside the pick box names the segment that starts there.
  const int n = static_cast<int>(pl->numVerts());
  for (int i = 0; i < n; ++i) {
    const AcGePoint2d v = vertex2d(pl, i);
    if (!(v.x > pick.x - d + 0.001 && v.x < pick.x + d - 0.001 && v.y > pick.y - d + 0.001 &&
          v.y < pick.y + d - 0.001)) {
      continue;
    }
    const AcDbPolyline::SegType type = pl->segType(static_cast<unsigned>(i));
    // Other segment types leave kind 0, with the index still set.
    rec.kind = 0;
    if (type == AcDbPolyline::kArc || type == AcDbPolyline::kLine) {
      rec.kind = type == AcDbPolyline::kArc ? 2 : 1;
      rec.start = dv::onXY(v);
      rec.end = dv::onXY(vertex2d(pl, nextVertex(i, n)));
      AcGeCircArc2d arc;
      if (type == AcDbPolyline::kArc && pl->getArcSegAt(static_cast<unsigned>(i), arc) == Acad::eOk) {
        rec.center = dv::onXY(arc.center());
      }
    }
    rec.index = i;
    return;
  }

  // Otherwise the nearest segment; the first candidate counts whatever its
  // distance, and on equal distances the earlier one stays.
  bool found = false;
  double best = 0.0;
  const int segs = dv::plineSegCount(pl);
  for (int i = 0; i < segs; ++i) {
    double bulge = 0.0;
    pl->getBulgeAt(static_cast<unsigned>(i), bulge);
    const AcGePoint2d s = vertex2d(pl, i), e = vertex2d(pl, nextVertex(i, n));
    double dist = 0.0;
    AcGePoint2d c;
    if (bulge == 0.0) {
      // A negative distance means the pick projects beyond the line's ends, and such a line is
      // skipped.
      dist = DistPointToSeg(s, e, pick);
      if (dist < 0.0) continue;
    } else {
      AcGeCircArc2d arc;
      if (pl->getArcSegAt(static_cast<unsigned>(i), arc) != Acad::eOk) continue;
      c = arc.center();
      const double a = dv::adsAngle(c, pick), sa = dv::adsAngle(c, s), ea = dv::adsAngle(c, e);
      // An arc counts only when the pick's direction from the centre lies in its sweep (start to
      // end for a positive bulge, end to start otherwise); its distance is then the pick's
      // distance from the circle.
      if (!(bulge > 0.0 ? angleWithin(a, sa, ea) : angleWithin(a, ea, sa))) continue;
      dist = std::fabs(pick.distanceTo(c) - arc.radius());
    }
    if (found && !(dist < best)) continue;
    found = true;
    best = dist;
    rec.kind = bulge == 0.0 ? 1 : 2;
    rec.start = dv::onXY(s);
    rec.end = dv::onXY(e);
    if (rec.kind == 2) rec.center = dv::onXY(c);
    rec.index = i;
  }
}

double DistPointToSeg(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& p) {
  // A point at an end lies on the segment (the angle rules below cannot see
  // it: the direction between equal points is taken as 0).
  if (p.isEqualTo(a) || p.isEqualTo(b)) return 0.0;
  auto reduced = [](double t) {
    t = std::fabs(t);
    return t > kGePi ? kGeTwoPi - t : t;
  };
  // t1 and t2 are the angles at a and at b between the segment and p, folded into [0, pi]; either
  // one above a right angle puts p's foot outside the segment, which gives -1. For a = (0,0), b =
  // (10,0), p = (3,4): t1 ≈ 0.93, the foot lies 3 along, and the distance is 5 * sin t1 = 4.
  const double t1 = reduced(dv::adsAngle(a, b) - dv::adsAngle(a, p));
  if (t1 > kGePi / 2) return -1.0;
  const double t2 = reduced(dv::adsAngle(b, a) - dv::adsAngle(b, p));
  if (t2 > kGePi / 2) return -1.0;
  const double ap = a.distanceTo(p);
  if (a.distanceTo(b) < ap * std::cos(t1)) return -1.0;
  return std::fabs(ap * std::sin(t1));
}

// The plan distance from a to b less d, as a size: a = (0,0), b = (3,4) and d = 4 give 1.
double GetDistDeviation(const AcGePoint2d& a, const AcGePoint2d& b, double d) {
  const ads_point p = {a.x, a.y, 0.0};
  const ads_point q = {b.x, b.y, 0.0};
  return std::fabs(acutDistance(p, q) - d);
}

// rec is filled before the type test, so a false answer can leave it partly written.
bool GetSegInfoAt(const AcDbPolyline* pl, int index, stPlineSegInfo& rec) {
  if (pl == nullptr || index < 0 || index >= static_cast<int>(pl->numVerts())) return false;
  fillInfo(pl, index, rec);
  return finishInfo(pl, rec);
}

// The first vertex equal to p whose segment is a line or an arc; a matching vertex with any other
// segment type is passed over.
bool GetSegInfoAtPoint(const AcDbPolyline* pl, const AcGePoint3d& p, stPlineSegInfo& rec) {
  if (pl == nullptr) return false;
  const int n = static_cast<int>(pl->numVerts());
  for (int i = 0; i < n; ++i) {
    AcGePoint3d v;
    pl->getPointAt(static_cast<unsigned>(i), v);
    if (!v.isEqualTo(p)) continue;
    fillInfo(pl, i, rec);
    if (finishInfo(pl, rec)) return true;
  }
  return false;
}

bool GetSegInfoOnPoint(const AcDbPolyline* pl, const AcGePoint3d& p, stPlineSegInfo& rec) {
  if (pl == nullptr) return false;
  // A 3D on-test, so p must lie on the segment itself, not only on its plan.
  const int i = dv::plineSegOnPoint(pl, p, false);
  if (i < 0) return false;
  fillInfo(pl, i, rec);
  return finishInfo(pl, rec);
}
