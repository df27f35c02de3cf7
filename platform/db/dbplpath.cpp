/*
 * Holds a lightweight polyline's vertices (each a 2D point with bulge and start and end widths)
 * with its closed flag, normal and elevation, and answers every geometry question in that plane
 * before mapping the result to world space through toWorld or an Ocs of the normal. Segment i runs
 * from vertex i to next(i), and its kind comes from segKind, which the segment, parameter, drawing
 * and exploding code all consult first. The parameter functions share one rule: the integer part
 * picks the segment, the fraction runs along it, by angle on arcs. transform is the only member
 * that rewrites the fields; the others only read them.
 */
#include "db/dbplpath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "db/dbcurve.h"
#include "db/dbents.h"
#include "db/dbgeomsvc.h"
#include "ge/gebulge.h"
#include "ge/geconvert.h"
#include "ge/geprim.h"

namespace dv {

// Fewer than two vertices give no segments; a closed path adds the closing one, so 4 vertices give
// 3 segments open and 4 closed.
int PlinePath::numSegments() const {
  const int n = numVerts();
  if (n < 2) return 0;
  return closed ? n : n - 1;
}

GePolyline2d PlinePath::shape() const {
  GePolyline2d out;
  out.closed = closed;
  out.v.assign(v.begin(), v.end());
  return out;
}

// The one-vertex test comes before the range test because such a path has no segments, so index 0
// would otherwise answer kEmpty; a zero-length segment, which GeBulgeSeg reports as a point,
// becomes kCoincident.
PlinePath::Kind PlinePath::segKind(int i) const {
  const int n = numVerts();
  if (n == 1 && i == 0) return kPoint;
  if (i < 0 || i >= numSegments()) return kEmpty;
  switch (segment(i).kind()) {
    case GeBulgeSeg::kPoint: return kCoincident;
    case GeBulgeSeg::kArc: return kArc;
    default: return kLine;
  }
}

// Gives the chord from start to end vertex whatever the bulge, so an arc segment also yields a
// line here.
bool PlinePath::lineSeg(int i, AcGeLineSeg2d& seg) const {
  if (i < 0 || i >= numSegments()) return false;
  seg.set(v[static_cast<std::size_t>(i)].pt, v[static_cast<std::size_t>(next(i))].pt);
  return true;
}

// Only kArc segments build an arc, so zero-length or out-of-range segments fail even with a bulge.
bool PlinePath::arcSeg(int i, AcGeCircArc2d& arc) const {
  if (segKind(i) != kArc) return false;
  return geArcFromBulge(v[static_cast<std::size_t>(i)].pt, v[static_cast<std::size_t>(next(i))].pt,
                        v[static_cast<std::size_t>(i)].bulge, arc);
}

bool PlinePath::lineSeg3d(int i, AcGeLineSeg3d& seg) const {
  if (i < 0 || i >= numSegments()) return false;
  seg.set(toWorld(v[static_cast<std::size_t>(i)].pt), toWorld(v[static_cast<std::size_t>(next(i))].pt));
  return true;
}

// The arc is rebuilt about a world centre with refVec at the start point, start angle 0 and end
// angle the sweep, and its normal is flipped for a clockwise arc so the sweep stays positive;
// bulge 1 gives a sweep of pi.
bool PlinePath::arcSeg3d(int i, AcGeCircArc3d& arc) const {
  AcGeCircArc2d a;
  if (!arcSeg(i, a)) return false;
  const Ocs ocs(normal);
  const AcGePoint3d c = toWorld(a.center());
  const AcGeVector3d ref = toWorld(a.startPoint()) - c;
  arc.set(c, a.isClockWise() ? -ocs.z : ocs.z, ref, a.radius(), 0.0, a.endAng() - a.startAng());
  return true;
}

namespace {
// The world's own plane: its object coordinate system is the world's, so
// points need no frame (nearly every polyline lies there).
bool isWorldPlane(const AcGeVector3d& n) { return n.x == 0.0 && n.y == 0.0 && n.z == 1.0; }
}  // namespace

AcGePoint3d PlinePath::toWorld(const AcGePoint2d& p) const {
  if (isWorldPlane(normal)) return AcGePoint3d(p.x, p.y, elevation);
  return Ocs(normal).toWorld(AcGePoint3d(p.x, p.y, elevation));
}

// height is the point's offset from the polyline's plane along the normal, which callers compare
// against a tolerance.
AcGePoint2d PlinePath::toPlane(const AcGePoint3d& p, double& height) const {
  // In the world's plane a finite point is its own OCS point (the frame's
  // products only add zeros).
  if (isWorldPlane(normal) && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
    height = p.z - elevation;
    return {p.x, p.y};
  }
  const AcGePoint3d o = Ocs(normal).toOcs(p);
  height = o.z - elevation;
  return {o.x, o.y};
}

double PlinePath::segLength(int i) const {
  if (i < 0 || i >= numSegments()) return 0.0;
  return segment(i).length();
}

// Arcs are walked by angle, so f 0.5 lands at mid-sweep; an index past the last segment (the last
// vertex of an open path) answers that vertex itself.
AcGePoint2d PlinePath::pointOnSeg(int i, double f) const {
  const AcGePoint2d& a = v[static_cast<std::size_t>(i)].pt;
  if (segKind(i) == kArc) {
    AcGeCircArc2d arc;
    arcSeg(i, arc);
    return arc.evalPoint(arc.startAng() + f * (arc.endAng() - arc.startAng()));
  }
  if (i >= numSegments()) return a;
  const AcGePoint2d& b = v[static_cast<std::size_t>(next(i))].pt;
  return a + (b - a) * f;
}

// The arc tangent, turned with the arc's direction and scaled by the sweep, is the rate of the
// point per unit of parameter, as the chord vector is for a line.
AcGeVector2d PlinePath::derivOnSeg(int i, double f) const {
  if (segKind(i) == kArc) {
    AcGeCircArc2d arc;
    arcSeg(i, arc);
    const double sweep = arc.endAng() - arc.startAng();
    const AcGePoint2d p = pointOnSeg(i, f);
    AcGeVector2d radial = p - arc.center();
    AcGeVector2d tangent = arc.isClockWise() ? AcGeVector2d(radial.y, -radial.x) : radial.perpVector();
    return tangent * sweep;
  }
  if (i < 0 || i >= numSegments()) return {};
  return v[static_cast<std::size_t>(next(i))].pt - v[static_cast<std::size_t>(i)].pt;
}

Acad::ErrorStatus PlinePath::pointAtParam(double param, AcGePoint3d& p) const {
  const int segs = numSegments();
  if (numVerts() == 0) return Acad::eDegenerateGeometry;
  if (param < -1e-12 || param > segs + 1e-12) return Acad::eInvalidInput;
  if (segs == 0) {
    p = toWorld(v[0].pt);
    return Acad::eOk;
  }
  int i = static_cast<int>(std::floor(param));
  double f = param - i;
  if (i >= segs) {
    i = segs - 1;
    f = 1.0;
  }
  if (i < 0) {
    i = 0;
    f = 0.0;
  }
  p = toWorld(pointOnSeg(i, f));
  return Acad::eOk;
}

// The point must lie within the curve tolerance of the plane; segments are searched in order and
// the first match wins, so at a joint segment i answers i + 1, the same value the next one would
// give.
Acad::ErrorStatus PlinePath::paramAtPoint(const AcGePoint3d& p, double& param) const {
  if (numVerts() == 0) return Acad::eDegenerateGeometry;
  double h = 0.0;
  const AcGePoint2d q = toPlane(p, h);
  if (std::fabs(h) > curveTolerance()) return Acad::eInvalidInput;
  const AcGeTol t(curveTolerance(), AcGeContext::gTol.equalVector());
  const int segs = numSegments();
  if (segs == 0) {
    if (!q.isEqualTo(v[0].pt, t)) return Acad::eInvalidInput;
    param = 0.0;
    return Acad::eOk;
  }
  for (int i = 0; i < segs; ++i) {
    switch (segKind(i)) {
      case kLine: {
        AcGeLineSeg2d seg;
        lineSeg(i, seg);
        double s = 0.0;
        if (seg.isOn(q, s, t)) {
          param = i + std::clamp(s, 0.0, 1.0);
          return Acad::eOk;
        }
        break;
      }
      case kArc: {
        AcGeCircArc2d arc;
        arcSeg(i, arc);
        double s = 0.0;
        if (arc.isOn(q, s, t)) {
          // On an arc with start angle 0 and end angle pi, a point at angle pi/2 gives fraction
          // 0.5.
          const double f = (s - arc.startAng()) / (arc.endAng() - arc.startAng());
          param = i + std::clamp(f, 0.0, 1.0);
          return Acad::eOk;
        }
        break;
      }
      // A coincident segment matches only its start vertex.
      default:
        if (q.isEqualTo(v[static_cast<std::size_t>(i)].pt, t)) {
          param = i;
          return Acad::eOk;
        }
        break;
    }
  }
  return Acad::eInvalidInput;
}

// Whole lengths of earlier segments plus the partial fraction of the current one; angle fractions
// are proportional to arc length, so lengths 2 and 4 at parameter 1.5 give 2 + 0.5 * 4 = 4.
Acad::ErrorStatus PlinePath::distAtParam(double param, double& dist) const {
  const int segs = numSegments();
  if (param < -1e-12 || param > segs + 1e-12) return Acad::eInvalidInput;
  dist = 0.0;
  for (int i = 0; i < segs; ++i) {
    if (param >= i + 1) {
      dist += segLength(i);
    } else {
      dist += segLength(i) * std::max(0.0, param - i);
      break;
    }
  }
  return Acad::eOk;
}

// Distances within the curve tolerance past either end are clamped; with lengths 2 and 4, distance
// 4 gives 1.5 and distance 2 gives 1.0, the earlier segment winning at joints; a zero-length
// segment answers its own index.
Acad::ErrorStatus PlinePath::paramAtDist(double dist, double& param) const {
  const int segs = numSegments();
  double total = 0.0;
  for (int i = 0; i < segs; ++i) total += segLength(i);
  if (dist < -curveTolerance() || dist > total + curveTolerance()) return Acad::eInvalidInput;
  double left = std::clamp(dist, 0.0, total);
  for (int i = 0; i < segs; ++i) {
    const double len = segLength(i);
    if (left <= len) {
      param = len > 0.0 ? i + left / len : i;
      return Acad::eOk;
    }
    left -= len;
  }
  // Reached with no segments (parameter 0) or when rounding leaves a remainder after the last
  // segment.
  param = segs;
  return Acad::eOk;
}

// At a joint the later segment answers because floor picks it; only at the very end is the last
// segment used with f 1. The derivative is a vector, so the elevation plays no part in mapping it.
Acad::ErrorStatus PlinePath::firstDeriv(double param, AcGeVector3d& d) const {
  const int segs = numSegments();
  if (segs == 0 || param < -1e-12 || param > segs + 1e-12) return Acad::eInvalidInput;
  int i = std::min(static_cast<int>(std::floor(param)), segs - 1);
  i = std::max(i, 0);
  const AcGeVector2d d2 = derivOnSeg(i, std::clamp(param - i, 0.0, 1.0));
  d = Ocs(normal).toWorld(AcGeVector3d(d2.x, d2.y, 0.0));
  return Acad::eOk;
}

AcGePoint3d PlinePath::closestPoint(const AcGePoint3d& p) const {
  if (v.empty()) return p;
  // In the world's plane a finite point needs no frame either way (as
  // toPlane and toWorld find).
  const bool world = isWorldPlane(normal);
  double h = 0.0;
  const AcGePoint2d q = world && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)
                            ? AcGePoint2d(p.x, p.y)
                            : toPlane(p, h);
  // Vertex 0 seeds the search, so a one-vertex path answers that vertex, and the strict comparison
  // below keeps the earliest of equally near candidates.
  AcGePoint2d best = v[0].pt;
  double bestDist = q.distanceTo(best);
  // A candidate whose squared distance exceeds the best one's by more than
  // rounding can explain is farther: it needs no exact distance. Kept to
  // squares well inside the normal range, so that the margin covers the
  // rounding of both sides; nothing is nearer than a distance of 0.
  constexpr double kSquareMargin = 1.0 + 1e-6, kLeastFiltered = 1e-140, kMostFiltered = 1e140;
  const auto filterOf = [&](double dist) {
    if (dist == 0.0) return -1.0;
    return dist >= kLeastFiltered && dist <= kMostFiltered ? dist * dist * kSquareMargin
                                                           : std::numeric_limits<double>::infinity();
  };
  double bestSquare = filterOf(bestDist);
  const std::size_t n = v.size();
  // The same count numSegments gives, with the closing segment wrapping to vertex 0.
  const std::size_t segs = n < 2 ? 0 : closed ? n : n - 1;
  const double equalPoint = AcGeContext::gTol.equalPoint();
  for (std::size_t i = 0; i < segs; ++i) {
    // Each segment's closest point as its line or arc of the geometry
    // library finds it (the same steps, without building the curve), after
    // the segment's kind as segKind decides it.
    const PathVertex& start = v[i];
    const AcGePoint2d& a = start.pt;
    const AcGePoint2d& b = v[i + 1 < n ? i + 1 : 0].pt;
    AcGePoint2d c = a;
    const double dx = a.x - b.x, dy = a.y - b.y;
    AcGePoint2d centre;
    double radius = 0.0;
    if (std::sqrt(dx * dx + dy * dy) <= equalPoint) {
      // A coincident segment: its start.
    } else if (start.bulge != 0.0 && geBulgeCircle(a, b, start.bulge, centre, radius)) {
      AcGeCircArc2d arc;
      // The sweep is 4 atan of the bulge's magnitude and the arc runs clockwise for a negative
      // bulge, from the start vertex's direction.
      arc.set(centre, radius, 0.0, 4.0 * std::atan(std::fabs(start.bulge)), a - centre, start.bulge < 0.0);
      const ge::Arc2 curve = ge::toArc2(arc);
      c = ge::arcEval(curve, ge::arcClosestParam(curve, q));
    } else {
      // AcGeLineSeg2d(a, b): its carrier as the parameter search sees it
      // (ge::lineClosestParam, bounded at both ends), then the point at the
      // parameter found.
      const AcGeVector2d d = b - a;
      const AcGePoint2d p0 = a + d * 0.0;
      const AcGeVector2d carrier = (a + d * 1.0) - p0;
      const double len2 = carrier.lengthSqrd();
      double t = len2 == 0.0 ? 0.0 : (q - p0).dotProduct(carrier) / len2;
      if (t < 0.0) t = 0.0;
      // Clamping keeps the point on the segment: from (0,0) to (4,0), q (5,3) gives t 1.25,
      // clamped to 1, so c is the end vertex.
      if (t > 1.0) t = 1.0;
      c = a + d * t;
    }
    const double ex = q.x - c.x, ey = q.y - c.y;
    if (ex * ex + ey * ey > bestSquare) continue;
    const double d = q.distanceTo(c);
    if (d < bestDist) {
      bestDist = d;
      bestSquare = filterOf(d);
      best = c;
    }
  }
  // The answer lies in the plane, so the given point's height off it is dropped.
  return world ? AcGePoint3d(best.x, best.y, elevation) : toWorld(best);
}

// Vertices alone miss an arc's bulge beyond its chord, so each arc adds its own extents.
void PlinePath::extents(AcDbExtents& ext) const {
  ext = AcDbExtents();
  for (const PathVertex& pv : v) ext.addPoint(toWorld(pv.pt));
  // Only a segment with a bulge can be an arc.
  const int segs = numSegments();
  for (int i = 0; i < segs; ++i) {
    AcGeCircArc3d arc;
    if (v[static_cast<std::size_t>(i)].bulge != 0.0 && arcSeg3d(i, arc)) geo::addArcExtents(ext, arc);
  }
}

// AcDbArc runs counter-clockwise about its normal, so a clockwise segment swaps its ends before
// the angles are taken; coincident segments produce no piece. Each piece is created with new and
// appended for the caller.
void PlinePath::explode(const AcDbEntity* props, AcDbVoidPtrArray& pieces) const {
  const Ocs ocs(normal);
  for (int i = 0; i < numSegments(); ++i) {
    const Kind k = segKind(i);
    AcDbEntity* piece = nullptr;
    if (k == kLine) {
      piece = new AcDbLine(toWorld(v[static_cast<std::size_t>(i)].pt), toWorld(v[static_cast<std::size_t>(next(i))].pt));
    } else if (k == kArc) {
      AcGeCircArc2d arc;
      arcSeg(i, arc);
      const AcGePoint2d s = arc.startPoint(), e = arc.endPoint();
      const AcGePoint2d from = arc.isClockWise() ? e : s;
      const AcGePoint2d to = arc.isClockWise() ? s : e;
      const double a0 = (from - arc.center()).angle();
      const double a1 = (to - arc.center()).angle();
      piece = new AcDbArc(toWorld(arc.center()), ocs.z, arc.radius(), a0, a1);
    }
    if (!piece) continue;
    if (props) piece->setPropertiesFrom(props);
    pieces.append(piece);
  }
}

// Both refusals come before any field changes, so a failed transform leaves the path as it was;
// arcs need a uniformly scaled orthogonal matrix because other matrices do not keep circles
// circular.
Acad::ErrorStatus PlinePath::transform(const AcGeMatrix3d& m) {
  bool hasArcs = false;
  for (const PathVertex& pv : v) hasArcs = hasArcs || pv.bulge != 0.0;
  if (hasArcs && !m.isUniScaledOrtho()) return Acad::eNotApplicable;
  std::vector<AcGePoint3d> world;
  for (const PathVertex& pv : v) {
    AcGePoint3d w = toWorld(pv.pt);
    world.push_back(w.transformBy(m));
  }
  AcGeVector3d n = normal;
  n.transformBy(m);
  if (n.isZeroLength()) return Acad::eNotApplicable;
  const auto& e = m.entry;
  // A negative determinant mirrors, which reverses each arc's turning as seen from the new normal,
  // hence the bulge sign flip below.
  const double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                     e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  normal = n.normal();
  const Ocs ocs(normal);
  const double scale = m.scale();
  AcGePoint3d origin = toWorld(AcGePoint2d(0.0, 0.0));
  origin.transformBy(m);
  // The new elevation is the first transformed vertex's height in the new frame, or the
  // transformed frame origin's when there are no vertices.
  elevation = ocs.toOcs(world.empty() ? origin : world[0]).z;
  for (std::size_t k = 0; k < v.size(); ++k) {
    const AcGePoint3d o = ocs.toOcs(world[k]);
    v[k].pt.set(o.x, o.y);
    // Widths scale with the matrix's scale factor.
    v[k].startWidth *= scale;
    v[k].endWidth *= scale;
    if (det < 0) v[k].bulge = -v[k].bulge;
  }
  return Acad::eOk;
}

// ---- drawing ----------------------------------------------------------------------------------
namespace {

// Chords of segment i: 1 for a line, by the arc's sweep otherwise.
int pathChordsOf(const PlinePath& path, int i) {
  if (path.segKind(i) != PlinePath::kArc) return 1;
  const double sweep = 4.0 * std::atan(std::fabs(path.v[static_cast<std::size_t>(i)].bulge));
  // At least one chord; a semicircle (bulge 1) gets half a turn's share of kArcChordsPerTurn,
  // rounded up.
  return std::max(1, static_cast<int>(std::ceil(sweep / kGeTwoPi * kArcChordsPerTurn)));
}

bool isWideVertex(const PathVertex& v) { return v.startWidth > 0.0 || v.endWidth > 0.0; }

}  // namespace

// Starts at vertex 0 and ends each segment with its end vertex, so a closed path repeats vertex 0
// at the end and a coincident segment adds a duplicate point.
std::vector<AcGePoint2d> PlinePath::flattened() const {
  std::vector<AcGePoint2d> pts;
  if (v.empty()) return pts;
  pts.push_back(v.front().pt);
  for (int i = 0; i < numSegments(); ++i) {
    const int n = pathChordsOf(*this, i);
    for (int k = 1; k < n; ++k) pts.push_back(pointOnSeg(i, static_cast<double>(k) / n));
    pts.push_back(v[static_cast<std::size_t>(next(i))].pt);
  }
  return pts;
}

// Thin lines gather into one run drawn as a single polyline; a thin arc ends the run and is drawn
// as an arc; a wide segment ends the run and is drawn as a filled outline.
void PlinePath::worldDraw(AcGiWorldDraw* wd) const {
  if (v.empty()) return;
  std::vector<AcGePoint3d> run;
  const auto flush = [&] {
    if (run.size() > 1) wd->geometry().polyline(static_cast<Adesk::UInt32>(run.size()), run.data());
    run.clear();
  };
  if (numSegments() == 0) {
    run = {toWorld(v.front().pt), toWorld(v.front().pt)};  // a single vertex: a dot
    flush();
    return;
  }
  for (int i = 0; i < numSegments(); ++i) {
    const PathVertex& a = v[static_cast<std::size_t>(i)];
    const int n = pathChordsOf(*this, i);
    if (!isWideVertex(a)) {
      AcGeCircArc3d arc;
      if (arcSeg3d(i, arc)) {
        // An arc goes to the drawer as an arc (a page draws it exactly and
        // compactly); the straight runs between arcs as polylines.
        flush();
        wd->geometry().circularArc(arc.center(), arc.radius(), arc.normal(), arc.refVec(),
                                   arc.endAng() - arc.startAng());
        continue;
      }
      // A run that is empty, at the start or after an arc or wide segment, begins at the segment's
      // start vertex.
      if (run.empty()) run.push_back(toWorld(a.pt));
      run.push_back(toWorld(v[static_cast<std::size_t>(next(i))].pt));
      continue;
    }
    flush();
    // The outline: the left side forward, the right side back, each point
    // half the width (as it runs at that point) off the segment.
    std::vector<AcGePoint3d> outline(2 * static_cast<std::size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
      const double f = static_cast<double>(k) / n;
      const AcGePoint2d p = pointOnSeg(i, f);
      AcGeVector2d d = derivOnSeg(i, f);
      // A coincident segment has no direction, so the x axis stands in to keep the normal() below
      // defined.
      if (d.isZeroLength()) d = AcGeVector2d(1, 0);
      // The width changes linearly along the segment: start 2 and end 0 give a half-width of 0.5
      // at the middle.
      const AcGeVector2d left = AcGeVector2d(-d.y, d.x).normal() * ((a.startWidth + (a.endWidth - a.startWidth) * f) / 2.0);
      outline[static_cast<std::size_t>(k)] = toWorld(p + left);
      // The right side fills the array from the back, so the outline runs forward on the left and
      // back on the right as one polygon.
      outline[outline.size() - 1 - static_cast<std::size_t>(k)] = toWorld(p - left);
    }
    const AcGiFillType fill = wd->subEntityTraits().fillType();
    // The fill is forced for the polygon and then restored, so geometry drawn afterwards keeps the
    // caller's fill setting.
    wd->subEntityTraits().setFillType(kAcGiFillAlways);
    wd->geometry().polygon(static_cast<Adesk::UInt32>(outline.size()), outline.data());
    wd->subEntityTraits().setFillType(fill);
  }
  flush();
}

}  // namespace dv
