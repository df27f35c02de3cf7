// qev_xyaxis: the distinct levels of a selection along one axis, each as
// the feature point nearest to a reference line, optionally inside a window
// and shifted by an offset.

#include <cmath>
#include <vector>

#include "ads/ads.h"
#include "db/acdb.h"
#include "entry/lispargs.h"
#include "extents.h"
#include "ge/gelinear2d.h"
#include "tools/axisorder.h"
#include "workers.h"

namespace {

// Points closer than this along the axis are one level; a point nearer to
// the reference line by more than this represents its level.
constexpr double kLevelTol = 0.001;
// The step by which the outline's box shrinks while no edge point is found.
constexpr double kShrinkStep = 0.001;

using Points = std::vector<AcGePoint3d>;

// The coordinate along the axis, and the one across it.
double along(const AcGePoint3d& p, bool xAxis) { return xAxis ? p.x : p.y; }
double across(const AcGePoint3d& p, bool xAxis) { return xAxis ? p.y : p.x; }

bool isSmallArc(double bulge) { return bulge != 0.0 && std::fabs(bulge) < 1.0; }

// A polyline with arcs: each segment gives its end vertex, but a small
// fillet (an arc of bulge below 1 between two lines) gives the sharp corner
// its two lines would meet in.
void collectPlinePoints(const AcDbPolyline* pl, Points& points) {
  const unsigned n = pl->numVerts();
  auto next = [n](unsigned k) { return k + 1 < n ? k + 1 : 0; };
  auto bulge = [pl](unsigned k) {
    double b = 0.0;
    pl->getBulgeAt(k, b);
    return b;
  };
  auto vertex = [pl](unsigned k) {
    AcGePoint2d p;
    pl->getPointAt(k, p);
    return p;
  };
  for (unsigned k = 0; k < n; ++k) {
    const unsigned j = next(k), m = next(j), p = next(m);
    if (k == 0 && pl->isClosed() && isSmallArc(bulge(0)) && bulge(n - 1) == 0.0 && bulge(1) == 0.0) continue;
    if (bulge(k) == 0.0 && isSmallArc(bulge(j))) {
      if (bulge(m) != 0.0) continue;  // a fillet not followed by a line
      const AcGeRay2d in(vertex(k), vertex(j)), out(vertex(p), vertex(m));
      AcGePoint2d corner;
      if (in.intersectWith(out, corner)) {
        points.emplace_back(corner.x, corner.y, 0.0);
        ++k;  // the fillet itself gives nothing more
      } else {
        const AcGePoint2d v = vertex(j);
        points.emplace_back(v.x, v.y, 0.0);
      }
      continue;
    }
    const AcGePoint2d v = vertex(j);
    points.emplace_back(v.x, v.y, 0.0);
  }
}

// The window drops what lies outside it; the rest is put in the order the
// exchange sort with the level tolerance leaves them in (axisorder.h: that
// order decides a level's point where two lie equally near the reference
// line, MergeAxisPoints).
void SortPointsAlongAxis(Points& points, bool xAxis, const Points& window) {
  if (window.size() == 2) {
    Points kept;
    for (const AcGePoint3d& p : points)
      if (IsPointInBox(p, window)) kept.push_back(p);
    points.swap(kept);
  }
  std::vector<double> c;
  c.reserve(points.size());
  for (const AcGePoint3d& p : points) c.push_back(along(p, xAxis));
  Points sorted;
  sorted.reserve(points.size());
  for (std::size_t i : wirekit::AxisOrder(c, kLevelTol)) sorted.push_back(points[i]);
  points.swap(sorted);
}

// The crossings of one box edge with the entity, or the edge's ends when
// there are none.
void edgeCrossings(const AcDbEntity* ent, const AcGePoint3d& a, const AcGePoint3d& b, Points& points) {
  AcDbLine edge(a, b);
  AcGePoint3dArray found;
  ent->intersectWith(&edge, AcDb::kOnBothOperands, found);
  if (found.isEmpty()) {
    points.push_back(a);
    points.push_back(b);
    return;
  }
  for (const AcGePoint3d& p : found) points.push_back(p);
}

// Where the outline meets the box's two edges across the axis. While
// nothing is found the box shrinks; it stops once it has shrunk to nothing,
// and an outline whose entities all fail to open gives nothing.
void CollectBoxEdgePoints(const std::vector<AcDbObjectId>& outline, const AcDbExtents& box, bool xAxis,
                          Points& points) {
  AcGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  for (int attempt = 1;; ++attempt) {
    const AcGePoint3d a1 = xAxis ? AcGePoint3d(lo.x, lo.y, 0) : AcGePoint3d(lo.x, lo.y, 0);
    const AcGePoint3d b1 = xAxis ? AcGePoint3d(lo.x, hi.y, 0) : AcGePoint3d(hi.x, lo.y, 0);
    const AcGePoint3d a2 = xAxis ? AcGePoint3d(hi.x, hi.y, 0) : AcGePoint3d(hi.x, hi.y, 0);
    const AcGePoint3d b2 = xAxis ? AcGePoint3d(hi.x, lo.y, 0) : AcGePoint3d(lo.x, hi.y, 0);
    bool opened = false;
    for (const AcDbObjectId& id : outline) {
      dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
      if (!ent) continue;
      opened = true;
      edgeCrossings(ent, a1, b1, points);
      edgeCrossings(ent, a2, b2, points);
      ent.close();
    }
    if (!points.empty() || !opened) return;
    const double step = kShrinkStep * attempt;
    lo.set(lo.x + step, lo.y + step, 0);
    hi.set(hi.x - step, hi.y - step, 0);
    if (lo.x > hi.x || lo.y > hi.y) return;
  }
}

// The feature points of one entity, opened for read.
void CollectEntityPoints(const AcDbEntity* ent, std::vector<AcGePoint3d>& points) {
  if (auto* circle = AcDbCircle::cast(ent)) {
    points.push_back(circle->center());
  } else if (auto* arc = AcDbArc::cast(ent)) {
    AcGePoint3d s, e;
    arc->getStartPoint(s);
    arc->getEndPoint(e);
    points.push_back(arc->center());
    points.push_back(s);
    points.push_back(e);
  } else if (auto* line = AcDbLine::cast(ent)) {
    points.push_back(line->startPoint());
    points.push_back(line->endPoint());
  } else if (auto* ref = AcDbBlockReference::cast(ent)) {
    points.push_back(ref->position());
  } else if (auto* pl = AcDbPolyline::cast(ent)) {
    bool arcs = false;
    for (unsigned k = 0; k < pl->numVerts(); ++k) {
      double b = 0.0;
      pl->getBulgeAt(k, b);
      arcs = arcs || b != 0.0;
    }
    if (arcs) {
      collectPlinePoints(pl, points);
      return;
    }
    for (unsigned k = 0; k < pl->numVerts(); ++k) {
      AcGePoint2d v;
      pl->getPointAt(k, v);
      points.emplace_back(v.x, v.y, 0.0);
    }
  }
}

// One point per level: the one nearest to the reference line r.
Points MergeAxisPoints(const Points& sorted, bool xAxis, double r) {
  Points out;
  for (const AcGePoint3d& p : sorted) {
    if (out.empty() || along(p, xAxis) - along(out.back(), xAxis) > kLevelTol) {
      out.push_back(p);
    } else if (std::fabs(across(out.back(), xAxis) - r) - std::fabs(across(p, xAxis) - r) > kLevelTol) {
      out.back() = p;
    }
  }
  return out;
}

}  // namespace

void GetAxisPoints(const resbuf* args, resbuf** result) {
  dv::entry::ArgCursor a(args);
  ads_name set = {0, 0};
  // An entity name passes the check but selects nothing.
  const bool isSet = a.selectionSet(set);
  if (!isSet && !a.is(RTENAME)) return;
  if (!isSet) a.skip();
  CString axis, mode = L"A";
  double reference = 0.0, offset = 0.0;
  if (!a.upperText(axis) || !a.number(reference) || !a.number(offset)) return;
  if (!a.atEnd() && !a.upperText(mode)) return;
  Points window;
  if (mode == L"W") {
    AcGePoint3d p1, p2;
    // A missing second corner repeats the first; without a first corner
    // there is no window to ask for.
    if (!a.point(p1)) return;
    if (a.atEnd()) p2 = p1;
    else if (!a.point(p2)) return;
    p1.z = p2.z = 0.0;
    window = {p1, p2};
  }
  if (!isSet) return;
  const bool xAxis = axis == L"X";

  Points features;
  std::vector<AcDbObjectId> ids;
  Adesk::Int32 n = 0;
  if (acedSSLength(set, &n) != RTNORM) return;
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name name;
    AcDbObjectId id;
    if (acedSSName(set, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    CollectEntityPoints(ent, features);
    ent.close();
    ids.push_back(id);
  }
  SortPointsAlongAxis(features, xAxis, window);

  std::vector<AcDbObjectId> outline;
  AcDbExtents box;
  Points edges;
  if (FilterIdsByExtents(ids, outline, box) > 0) CollectBoxEdgePoints(outline, box, xAxis, edges);
  SortPointsAlongAxis(edges, xAxis, window);
  if (!edges.empty()) {
    if (features.empty()) {
      features = {edges.front(), edges.back()};
    } else {
      const AcGePoint3d first = features.front(), last = features.back();
      if (along(edges.front(), xAxis) <= along(first, xAxis) + kLevelTol) features.insert(features.begin(), edges.front());
      if (along(edges.back(), xAxis) >= along(last, xAxis) - kLevelTol) features.push_back(edges.back());
    }
  }

  Points levels = MergeAxisPoints(features, xAxis, reference);
  if (offset != 0.0)
    for (AcGePoint3d& p : levels) (xAxis ? p.y : p.x) -= offset;

  resbuf head{};
  resbuf* tail = &head;
  for (const AcGePoint3d& p : levels) {
    const ads_point q = {p.x, p.y, p.z};
    tail = tail->rbnext = acutBuildList(RT3DPOINT, q, 0);
  }
  *result = head.rbnext;
}
