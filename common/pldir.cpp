/*
 * Answers whether a point lies inside a polyline by casting a ray and counting its crossings, and
 * finds a closed polyline's direction by two separate tests. The first is a vote: plineDirection
 * runs the point test on a test point beside each segment. The second is rayOrientation: it casts
 * rays from both sides of a segment, and RayTarget indexes the segments once for all of those
 * rays. The functions outside dv wrap the dv forms with default rules, adding messages or other
 * return codes. CheckPointInPline reads resbuf arguments, and markWirePathDir stores a wire path's
 * vote as WIRDIR xdata.
 */
#include "pldir.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ads/entfuncs.h"
#include "ads/rbutil.h"
#include "db/dbopened.h"
#include "dbxdata.h"
#include "editor/ucs.h"
#include "entry/lispargs.h"
#include "ge/gepolyline.h"
#include "geomutil.h"
#include "plseg.h"
#include "tangent.h"

namespace {

bool equalsVertex(const AcGePoint3d& p, const AcGePoint3dArray& pts, const AcGeTol& tol) {
  for (const AcGePoint3d& v : pts) {
    if (v.isEqualTo(p, tol)) return true;
  }
  return false;
}

// The world point p taken along the polyline's normal onto its plane, in
// the polyline's own coordinates (its object coordinate system, height
// left out): where p lies among the polyline's 2D vertices.
bool pointInPlaneOf(const AcDbPolyline* pl, const ads_point p, AcGePoint3d& out) {
  // acedTrans takes the polyline's normal, given as an RT3DPOINT, as the extrusion of the target
  // OCS; the WCS code 0 is the source, and displacement flag 0 transforms the point as a position,
  // not a vector.
  const AcGeVector3d n = pl->normal();
  resbuf wcs{}, ocs{};
  wcs.restype = RTSHORT;
  wcs.resval.rint = 0;
  ocs.restype = RT3DPOINT;
  ocs.resval.rpoint[0] = n.x;
  ocs.resval.rpoint[1] = n.y;
  ocs.resval.rpoint[2] = n.z;
  ads_point q;
  if (acedTrans(p, &wcs, &ocs, 0, q) != RTNORM) return false;
  out.set(q[0], q[1], 0.0);
  return true;
}

}  // namespace

int GetSidePoints(AcGePoint3d& A, AcGePoint3d& B, int kind, const AcGePoint3d& p, const AcGePoint3d& a,
                  const AcGePoint3d& b, double d) {
  // For a line, b - a turned a quarter turn counter-clockwise gives the left normal; for an arc, b
  // - p points from p to the centre. Example: a (0,0), b (10,0), p (5,0), d 0.001 gives dir
  // (0,10), so A is (5,0.001) and B is (5,-0.001).
  AcGeVector3d dir = kind == 0 ? (b - a) : (b - p);
  if (kind == 0) dir.set(-dir.y, dir.x, 0.0);
  const ads_point base = {p.x, p.y, p.z};
  const ads_point tip = {p.x + dir.x, p.y + dir.y, p.z};
  const double angle = acutAngle(base, tip);
  ads_point out;
  acutPolar(base, angle, d, out);
  A.set(out[0], out[1], out[2]);
  acutPolar(base, angle + kPi, d, out);
  B.set(out[0], out[1], out[2]);
  return 0;
}

void GetPlinePoints(const AcDbPolyline* pl, AcGePoint3dArray& pts) {
  pts.removeAll();
  if (pl == nullptr) return;
  for (unsigned i = 0; i < pl->numVerts(); ++i) {
    AcGePoint2d p;
    pl->getPointAt(i, p);
    pts.append(AcGePoint3d(p.x, p.y, 0.0));
  }
}

int SetRay(AcDbRay* ray, const AcGePoint3d& base, const AcGeVector3d& dir) {
  if (ray == nullptr) {
    acutPrintf(L"\nSetRay: Ray==NULL!");
    return 1;
  }
  ray->setBasePoint(base);
  ray->setUnitDir(dir);
  return 0;
}

namespace dv {

int rayArcTouches(const AcDbPolyline* pl, const AcDbLine* ray, const RayCount& rule) {
  // An all-line polyline has no arc to touch, so the answer is 0 without a look at any segment.
  if (pl == nullptr || ray == nullptr || pl->isOnlyLines()) return 0;
  const AcGePoint3d s = ray->startPoint(), e = ray->endPoint();
  const double rayAngle = GetAngleDeg(s.x, s.y, s.z, e.x, e.y, e.z);
  const AcGeLineSeg3d seg(s, e);
  int touches = 0;
  for (unsigned i = 0; i < pl->numVerts(); ++i) {
    double bulge = 0.0;
    pl->getBulgeAt(i, bulge);
    if (std::fabs(bulge) <= 0.0001) continue;
    if (rule.arcsBySegType && pl->segType(i) != AcDbPolyline::kArc) continue;
    AcGeCircArc3d arc;
    if (pl->getArcSegAt(i, arc) != Acad::eOk) continue;
    int n = 0;
    AcGePoint3d q, q2;
    // Only an arc the ray segment meets at exactly one point can be a touch; two crossings, or
    // none, are skipped.
    if (!arc.intersectWith(seg, n, q, q2) || n != 1) continue;
    const AcGePoint3d c = arc.center();
    // At a tangent point the radius from the centre is perpendicular to the ray. Example: the ray
    // points at 0 degrees and the centre-to-point direction is 90, so diff is 90 and the arc
    // counts as one touch.
    double diff = std::fabs(rayAngle - GetAngleDeg(c.x, c.y, c.z, q.x, q.y, q.z));
    while (diff > rule.reduceBelow) diff -= 360.0;
    while (diff < rule.reduceAbove) diff += 360.0;
    // The loops bring diff into [reduceAbove, reduceBelow]; with the defaults, 359.995 becomes
    // -0.005 and stays there.
    if (std::fabs(diff - 90.0) <= rule.touchTol || std::fabs(diff - 270.0) <= rule.touchTol) ++touches;
  }
  return touches;
}

int pointInPline(const AcDbPolyline* pl, const AcGePoint3d& p, const RayCount& rule) {
  if (pl == nullptr) return -1;
  AcDbExtents ext;
  // A polyline whose extents cannot be had answers outside, not failure.
  if (pl->getGeomExtents(ext) != Acad::eOk) return 1;
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  if (p.x < lo.x || p.y < lo.y || p.x > hi.x || p.y > hi.y) return 1;

  const AcGeTol vertexTol(0.0001, 0.0001);
  AcGePoint3dArray vertices;
  GetPlinePoints(pl, vertices);
  // A point on a vertex is inside before any ray is cast, so the ray never starts on a vertex.
  if (equalsVertex(p, vertices, vertexTol)) return 0;

  // Each raise puts a different vertex off the ray, so at most one raise per
  // vertex is ever needed.
  for (int k = 0; k <= vertices.length(); ++k) {
    // Ray k runs from p to one unit past the right edge of the extents, raised k units at its far
    // end; k 0 is horizontal. Because it ends past hi.x, every crossing inside the box lies on the
    // segment.
    const AcDbLine ray(p, AcGePoint3d(hi.x + 1.0, p.y + k, p.z));
    AcGePoint3dArray hits;
    pl->intersectWith(&ray, AcDb::kOnBothOperands, hits);
    const AcGeLineSeg3d seg(ray.startPoint(), ray.endPoint());
    int kept = 0;
    bool throughVertex = false;
    for (const AcGePoint3d& h : hits) {
      if (rule.onRayOnly && !seg.isOn(h)) continue;
      ++kept;
      if (equalsVertex(h, vertices, vertexTol)) throughVertex = true;
    }
    // No kept crossing means outside at once; a ray through a vertex is not counted and the next
    // raise is tried.
    if (kept == 0) return 1;
    if (throughVertex) continue;
    const int total = kept + rayArcTouches(pl, &ray, rule);
    return total % 2 == 1 ? 0 : 1;
  }
  // Reached only when every raise passes through some vertex; the point then answers outside.
  return 1;
}

int plineDirection(const AcDbObject* plObj, const DirectionVote& vote) {
  if (plObj == nullptr) return -1;
  // The vote works on a clone owned by the unique_ptr, so elevation and vertex changes never reach
  // the caller's object.
  std::unique_ptr<AcRxObject> copy(plObj->clone());
  AcDbPolyline* pl = AcDbPolyline::cast(copy.get());
  if (pl == nullptr) return -1;
  pl->setElevation(0.0);
  if (!pl->isClosed()) {
    // An open polyline is accepted only as a wire path: at least three vertices, and vertex 1
    // equal to the last. Its contour is the clone without vertex 0, closed.
    if (pl->numVerts() < 3) return -2;
    AcGePoint2d second, last;
    pl->getPointAt(1, second);
    pl->getPointAt(pl->numVerts() - 1, last);
    if (!second.isEqualTo(last)) return -2;
    pl->removeVertexAt(0);
    pl->setClosed(true);
  }

  const AcGeTol zeroLength(0.001, AcGeContext::gTol.equalVector());
  int inCount = 0, outCount = 0, result = -3;
  double best = 0.0;
  const int n = static_cast<int>(pl->numVerts());
  for (int i = 0; i < n; ++i) {
    const unsigned k = static_cast<unsigned>(i);
    AcGePoint2d s, e;
    pl->getPointAt(k, s);
    pl->getPointAt(static_cast<unsigned>(i + 1 < n ? i + 1 : 0), e);
    // Zero length here means within 0.001 by point tolerance; with skipZeroLength off, such
    // segments vote too.
    if (vote.skipZeroLength && s.isEqualTo(e, zeroLength)) continue;
    AcGePoint3d t;
    double length = 0.0;
    const AcDbPolyline::SegType type = pl->segType(k);
    if (type == AcDbPolyline::kLine) {
      AcGeLineSeg2d seg;
      pl->getLineSegAt(k, seg);
      t = GetLineSideTestPoint(seg, 0.001);
      length = seg.length();
    } else if (type == AcDbPolyline::kArc) {
      AcGeCircArc2d arc;
      if (pl->getArcSegAt(k, arc) != Acad::eOk) continue;
      t = GetArcSideTestPoint(arc, 0.001);
      length = arc.length(arc.startAng(), arc.endAng());
    } else {
      continue;
    }
    const int c = pointInPline(pl, t, vote.inside);
    if (c != 0 && c != 1) continue;
    (c == 0 ? inCount : outCount) += 1;
    // Only a strictly longer segment replaces best, so among equal lengths the first one's vote
    // stands; result stays -3 when no segment voted.
    if (length > best) {
      best = length;
      result = c;
    }
  }
  // A clear majority decides (more inside votes: clockwise 0, more outside: 1). Example: 3 in, 1
  // out gives 0. A tie, or votes on one side only, fall back to the longest segment's vote.
  if (inCount >= 1 && outCount >= 1 && inCount != outCount) return inCount < outCount ? 1 : 0;
  return result;
}

}  // namespace dv

int TestPointInPline(const AcDbPolyline* pl, const AcGePoint3d& p) { return dv::pointInPline(pl, p, dv::RayCount()); }

int CountRayArcTouches(const AcDbPolyline* pl, const AcDbLine* ray) {
  return dv::rayArcTouches(pl, ray, dv::RayCount());
}

namespace dv {

int pointOnOrInPline(const AcDbPolyline* pl, const AcGePoint3d& p, const AcGeTol& onTol) {
  if (pl == nullptr) return -1;
  const int n = plineSegCount(pl);
  for (int i = 0; i < n; ++i) {
    const unsigned k = static_cast<unsigned>(i);
    const AcDbPolyline::SegType type = pl->segType(k);
    if (type == AcDbPolyline::kLine) {
      AcGeLineSeg3d seg;
      if (pl->getLineSegAt(k, seg) == Acad::eOk && seg.isOn(p, onTol)) return 0;
    } else if (type == AcDbPolyline::kArc) {
      AcGeCircArc3d arc;
      if (pl->getArcSegAt(k, arc) == Acad::eOk && arc.isOn(p, onTol)) return 0;
    }
  }
  // Off every segment, the plain ray test decides with the default RayCount, whatever rule the
  // caller uses elsewhere.
  return TestPointInPline(pl, p);
}

}  // namespace dv

int TestPointOnOrInPline(const AcDbPolyline* pl, const AcGePoint3d& p) {
  return dv::pointOnOrInPline(pl, p, AcGeContext::gTol);
}

int ClassifyPointInPlineTol(const AcDbPolyline* pl, const AcGePoint3d& p) {
  return dv::pointOnOrInPline(pl, p, AcGeTol(0.001, 0.001));
}

int IsIntersectWith(const AcDbPolyline* pl, const AcDbRay* ray, AcGePoint3dArray& points) {
  if (pl == nullptr || ray == nullptr) {
    acutPrintf(L"\nIsIntersectWith: Pline==NULL || Ray==NULL");
    return 1;
  }
  const AcGePlane xy(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1));
  // Both objects are projected onto the world XY plane, so a polyline at any elevation meets a ray
  // at z 0.
  return pl->intersectWith(ray, AcDb::kOnBothOperands, xy, points) == Acad::eOk ? 0 : 1;
}

int IsIntersectWith(const AcDbPolyline* pl, const AcDbRay* ray, bool& hit) {
  AcGePoint3dArray points;
  const int rc = IsIntersectWith(pl, ray, points);
  // hit is written only on success; on failure it keeps the caller's value.
  if (rc == 0) hit = !points.isEmpty();
  return rc;
}

int IsIntersectWith(const AcDbPolyline* pl, const AcDbLine* line, AcGePoint3dArray& points) {
  if (pl == nullptr || line == nullptr) {
    acutPrintf(L"\nIsIntersectWith: Pline==NULL || line==NULL");
    return 1;
  }
  // Unlike the ray forms, this one intersects in 3D without projection.
  return pl->intersectWith(line, AcDb::kOnBothOperands, points) == Acad::eOk ? 0 : 1;
}

namespace {

// The segments of a polyline in the world's XY plane with their box index,
// made once for all the rays of one direction test: whether a ray meets the
// polyline is then a look at the segments near it, not at all of them.
class RayTarget {
 public:
  // The initializers run in declaration order, which matters: segs_ is read from shape_ and index_
  // from segs_. A polyline whose normal is not the Z axis gets no segments, and every question
  // goes to IsIntersectWith.
  explicit RayTarget(const AcDbPolyline* pl)
      : flat_(pl->normal() == AcGeVector3d::kZAxis),
        shape_(pl->path().shape()),
        segs_(flat_ ? shape_.segments() : std::vector<dv::GeBulgeSeg>()),
        index_(segs_),
        extents_(shape_.extents()) {}
  // 0 done (hit set), 1 failed: as IsIntersectWith.
  int meets(const AcDbPolyline* pl, const AcDbRay& ray, bool& hit) const {
    if (!flat_) return IsIntersectWith(pl, &ray, hit);
    // The ray up to past the far corner of the polyline's extents.
    const AcGePoint2d base = ray.basePoint().convert2d();
    const AcGeVector2d dir = ray.unitDir().convert2d();
    if (dir.isZeroLength()) return IsIntersectWith(pl, &ray, hit);
    // reach is the farther extents corner plus the diagonal plus one, so the finite segment runs
    // past the whole polyline. Example: base (0,0), extents (0,0)-(3,4): 5 + 5 + 1 = 11.
    const double reach = std::max(base.distanceTo(extents_.min), base.distanceTo(extents_.max)) +
                         extents_.min.distanceTo(extents_.max) + 1.0;
    const dv::GeBulgeSeg line(base, base + dir.normal() * reach, 0.0);
    keys_.clear();
    // The query box is grown by the point tolerance, so a segment that only grazes the line's box
    // is still tested.
    index_.query(line.box().grown(AcGeContext::gTol.equalPoint()), keys_);
    hit = false;
    for (const dv::GeSegIndex::Key k : keys_)
      if (dv::geIntersect(segs_[static_cast<std::size_t>(k)], line).kind != dv::GeSegMeet::kApart) hit = true;
    return 0;
  }

 private:
  bool flat_;
  dv::GePolyline2d shape_;
  std::vector<dv::GeBulgeSeg> segs_;
  dv::GeSegIndex index_;
  dv::Box2d extents_;
  // A scratch buffer reused by every call, which is why meets is const yet cannot serve two calls
  // at once.
  mutable std::vector<dv::GeSegIndex::Key> keys_;
};

// The side test of one segment at parameter i + t: 0 decided (one side's
// ray meets the polyline), 1 both sides meet it, 2 neither, -1 a failure.
int sideRays(const AcDbPolyline* pl, const RayTarget& target, int i, double t, AcDbRay& ray1, AcDbRay& ray2,
             bool& clockwise) {
  const unsigned k = static_cast<unsigned>(i);
  const bool arc = pl->segType(k) == AcDbPolyline::kArc;
  AcGePoint3d m, v, w;
  // m lies at fraction t along segment i; v is its start vertex, and w is the arc's centre or the
  // next vertex, wrapping to vertex 0 after the last.
  if (pl->getPointAtParam(i + t, m) != Acad::eOk) return -1;
  AcGePoint2d v2;
  pl->getPointAt(k, v2);
  v.set(v2.x, v2.y, 0.0);
  if (arc) {
    AcGeCircArc2d a;
    if (pl->getArcSegAt(k, a) != Acad::eOk) return -1;
    w.set(a.center().x, a.center().y, 0.0);
  } else {
    AcGePoint2d w2;
    pl->getPointAt(static_cast<unsigned>(i + 1 < static_cast<int>(pl->numVerts()) ? i + 1 : 0), w2);
    w.set(w2.x, w2.y, 0.0);
  }
  AcGePoint3d A, B;
  GetSidePoints(A, B, arc ? 1 : 0, m, v, w, 0.001);
  // Each ray starts at a side point and points away from the segment, so the two rays look in
  // opposite directions.
  SetRay(&ray1, A, A - m);
  SetRay(&ray2, B, B - m);
  bool hit1 = false, hit2 = false;
  if (target.meets(pl, ray1, hit1) != 0 || target.meets(pl, ray2, hit2) != 0) return -1;
  if (hit1 == hit2) return hit1 ? 1 : 2;
  const AcGePoint3d inside = hit1 ? A : B;
  // The arc through the start vertex, the point on the segment and the inside point turns
  // clockwise exactly when the inside lies to the right of the segment's direction, that is, for a
  // clockwise contour.
  clockwise = AcGeCircArc2d(v.convert2d(), m.convert2d(), inside.convert2d()).isClockWise();
  return 0;
}

}  // namespace

int dv::rayOrientation(const AcDbPolyline* pl, bool& clockwise) {
  if (pl == nullptr) return 1;
  AcDbRay ray1, ray2;
  const RayTarget target(pl);
  const int n = dv::plineSegCount(pl);
  for (int i = 0; i < n; ++i) {
    const AcDbPolyline::SegType type = pl->segType(static_cast<unsigned>(i));
    if (type != AcDbPolyline::kLine && type != AcDbPolyline::kArc) continue;
    // A segment is tried at 0.1 and, when both rays met the polyline, again at 0.9. A segment
    // where neither ray met it is passed over, and any failure ends the test. clockwise is written
    // by every side test that reaches its end, decided or not.
    const int first = sideRays(pl, target, i, 0.1, ray1, ray2, clockwise);
    if (first == -1) return 1;
    if (first == 0) return 0;
    if (first == 1 && sideRays(pl, target, i, 0.9, ray1, ray2, clockwise) == 0) return 0;
  }
  return 2;
}

int IsPlineClockwiseByRay(const AcDbPolyline* pl, bool& clockwise) {
  const int rc = dv::rayOrientation(pl, clockwise);
  if (rc == 2) acutPrintf(L"\nPolyline have not Line segment or Arc segment");
  // Code 2, no deciding segment, is folded into failure after its message.
  return rc == 0 ? 0 : 1;
}

int GetClosedPlineDirection(const AcDbPolyline* pl) {
  if (pl == nullptr) return -1;
  if (!pl->isClosed()) return -2;
  bool clockwise = false;
  if (IsPlineClockwiseByRay(pl, clockwise) != 0) return -3;
  return clockwise ? 0 : 1;
}

int CheckPointInPline(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  AcGePoint3d point;
  AcDbObjectId id;
  if (!a.point(point) || !a.entity(id)) return -1;
  const ads_point given = {point.x, point.y, point.z};
  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return -1;
  const AcDbPolyline* pl = AcDbPolyline::cast(ent);
  int result = -1;
  // The outline to test: the closed polyline, or a wire path's contour
  // (vertices 1 to n - 1), copied flat in the polyline's own coordinates,
  // where the point is taken too.
  unsigned first = 0;
  // A closed polyline is used as it is; an open one needs at least five vertices and vertex 1
  // equal to the last, and is then read from vertex 1.
  bool usable = pl != nullptr && pl->isClosed();
  if (pl != nullptr && !usable && pl->numVerts() >= 5) {
    AcGePoint3d second, last;
    pl->getPointAt(1, second);
    pl->getPointAt(pl->numVerts() - 1, last);
    usable = second.isEqualTo(last);
    first = 1;
  }
  AcGePoint3d p;
  if (usable && pointInPlaneOf(pl, given, p)) {
    AcDbPolyline outline;
    for (unsigned i = first; i < pl->numVerts(); ++i) {
      AcGePoint2d v;
      double bulge = 0.0;
      pl->getPointAt(i, v);
      pl->getBulgeAt(i, bulge);
      // The copy's indices start at 0, so vertex i of the source becomes vertex i - first.
      outline.addVertexAt(i - first, v, bulge);
    }
    outline.setClosed(pl->isClosed());
    result = TestPointOnOrInPline(&outline, p);
  }
  // The entity is closed before the answer is returned.
  ent.close();
  return result;
}

namespace dv {

bool markWirePathDir(AcDbObjectId id, const DirectionVote& vote) {
  // A polyline that already has WIRDIR is not opened at all.
  if (EntHasXData(id, L"WIRDIR")) return true;
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return false;
  AcGePoint2d second, last;
  const bool isPath = pl->numVerts() > 2 && pl->getPointAt(1, second) == Acad::eOk &&
                      pl->getPointAt(pl->numVerts() - 1, last) == Acad::eOk && second.isEqualTo(last);
  std::unique_ptr<AcRxObject> copy(isPath ? pl->clone() : nullptr);
  // The polyline is closed right after cloning, so it is not held open for read while its
  // direction is voted and its xdata written.
  pl.close();
  AcDbPolyline* contour = AcDbPolyline::cast(copy.get());
  if (contour == nullptr) return false;
  contour->removeVertexAt(0);
  contour->setClosed(true);
  // plineDirection clones the contour again; this copy is only its input and is freed next.
  const int dir = plineDirection(contour, vote);
  copy.reset();
  if (dir < 0) return false;
  // The list ends at the 0 code, and it is released after the write whether or not the write
  // succeeded.
  resbuf* list = acutBuildList(1002, L"{", 1000, std::to_wstring(dir).c_str(), 1042, 0.0, 1000, L"0", 1000,
                               L"NOCUTOPEN", 1002, L"}", 0);
  const bool written = WriteEntXData(id, L"WIRDIR", list, true);
  acutRelRb(list);
  return written;
}

}  // namespace dv
