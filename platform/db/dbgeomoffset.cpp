// Offsets of curves (AcDbCurve::getOffsetCurves).
//
// Side: a positive distance goes to the right of the direction of travel
// about the curve's own normal (seen from +Z for the usual curves), so
// circles and arcs grow, a counter-clockwise closed polyline grows and a
// clockwise one shrinks. getOffsetCurvesGivenPlaneNormal takes "right"
// about the normal given, which must be parallel to the curve's normal
// (eNotApplicable otherwise); a line takes it about that normal directly.
//
// Lines give one line; circles and arcs one of the same class with radius
// r + d (nothing when that is not above the equal-point tolerance). A zero
// distance gives a copy.
//
// Polylines (lightweight and 2D; the result is of the source's class):
// 1. Zero-length segments are left out. A polyline with no segment left is
//    degenerate (eDegenerateGeometry); non-finite vertices are eInvalidInput.
// 2. Each segment is offset: a line moves sideways, an arc keeps its centre
//    with radius r + d (counter-clockwise) or r - d (clockwise). An arc
//    offset past its centre becomes the arc through the points across the
//    centre (it is dropped again in step 4 where it does not belong).
// 3. Neighbours are joined at the intersection of their carriers (lines
//    extended, arcs along their circles) nearest the vertex they shared, when
//    neither piece would run backwards to reach it, an arc extends by at most
//    half of the gap its circle leaves, and the point lies within 10 |d| of
//    the vertex (so a corner sharper than about 11 degrees is rounded rather
//    than drawn out into a long spike). Otherwise they are joined by an arc
//    of radius |d| about that vertex, turning as the source turns there.
// 4. The joined path is cut where it crosses or touches itself, where it
//    crosses the source, and (open sources) where it meets the circles of
//    radius |d| about the source's two ends. A stretch between cuts is
//    dropped when it comes closer to the source than |d| (by more than a
//    relative 1e-9) or lies on the wrong side of it (for a closed source by
//    containment, for an open one by the side of its nearest point). Where
//    the path runs over itself, a stretch repeating a kept one the same way
//    is dropped, and two running opposite ways (a shape shrunk to a line)
//    are both dropped. The rest are chained end to end into curves; for a
//    closed source, chains that do not close are dropped. So inner corners
//    that collapse, segments that reverse and shapes that pinch apart come
//    out right, and an offset may give several curves or none.
// 5. A closed source gives closed curves, each starting at its vertex nearest
//    the offset of the source's vertex 0 (across from it). An open source
//    gives open curves in order along it. Collinear pieces that a cut split
//    are joined again, so cuts leave no extra vertices.
// Everything collapsing gives no curve: eOk with nothing added. Widths are
// the source's constant width (0 when it has none); layer, colour, linetype
// and the other common properties come from the source.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "db/db2dpl.h"
#include "db/dbcurve.h"
#include "db/dbents.h"
#include "db/dbgeomsvc.h"
#include "db/dbpl.h"
#include "db/dbplpath.h"
#include "ge/gebulge.h"
#include "ge/geregion.h"

namespace dv::geo {

namespace {


// A corner whose neighbours would meet farther than this many offset
// distances from its vertex (one sharper than about 11 degrees) is rounded.
constexpr double kMiterLimit = 10.0;

// The angle swept from `from` to `to` about c in the given sense, in [0, 2pi).
double sweepBetween(const AcGePoint2d& c, const AcGePoint2d& from, const AcGePoint2d& to, bool ccw) {
  double a = (to - c).angle() - (from - c).angle();
  if (!ccw) a = -a;
  a = std::fmod(a, kGeTwoPi);
  if (a < 0.0) a += kGeTwoPi;
  return a;
}

// A segment of the cleaned source.
struct Seg {
  AcGePoint2d s, e;
  double bulge = 0.0;
  AcGePoint2d c;  // arcs
  double r = 0.0;
  bool arc() const { return bulge != 0.0; }
  bool ccw() const { return bulge > 0.0; }
  AcGeVector2d startTangent() const { return arc() ? (ccw() ? (s - c).perpVector() : -(s - c).perpVector()) : e - s; }
  AcGeVector2d endTangent() const { return arc() ? (ccw() ? (e - c).perpVector() : -(e - c).perpVector()) : e - s; }
};

// An offset segment while it is being joined to its neighbours. An arc
// offset past its centre turns into the arc through the points across the
// centre (radius |r -/+ d|, same sense); one offset exactly onto its centre
// is that point.
struct Elem {
  enum Kind { kLine, kArc, kPoint };
  Kind kind = kLine;
  AcGePoint2d s, e;
  AcGePoint2d s0;  // the start before joining (where positions are measured from)
  AcGeVector2d dir;  // lines: unit direction
  AcGePoint2d c;     // arcs
  double r = 0.0, w0 = 0.0;
  bool ccw = true;

  // Where p lies along the element: a line's distance from s0, an arc's
  // angle from s0 (negative in the first half of the gap before it).
  double position(const AcGePoint2d& p) const {
    if (kind == kLine) return (p - s0).dotProduct(dir);
    if (kind == kPoint) return 0.0;
    double a = sweepBetween(c, s0, p, ccw);
    if (a > w0 + 0.5 * (kGeTwoPi - w0)) a -= kGeTwoPi;
    return a;
  }
  double eps() const { return kind == kArc ? curveTolerance() / r : curveTolerance(); }
};

// A piece of the joined path in the bulge form.
struct Raw {
  AcGePoint2d s, e;
  double bulge = 0.0;
};

// A piece of the joined path between cuts.
struct Sub {
  AcGePoint2d s, e, mid;
  double bulge = 0.0;
  int raw = 0;
  bool cutBefore = false;
};

bool cleanSource(const PlinePath& path, std::vector<Seg>& segs) {
  for (int i = 0; i < path.numSegments(); ++i) {
    const PathVertex& a = path.v[static_cast<std::size_t>(i)];
    const PathVertex& b = path.v[static_cast<std::size_t>(path.next(i))];
    if (a.pt.isEqualTo(b.pt)) continue;
    Seg s;
    s.s = a.pt;
    s.e = b.pt;
    AcGeCircArc2d arc;
    if (a.bulge != 0.0 && geArcFromBulge(a.pt, b.pt, a.bulge, arc)) {
      s.bulge = a.bulge;
      s.c = arc.center();
      s.r = arc.radius();
    }
    segs.push_back(s);
  }
  return !segs.empty();
}

// The carriers' intersections (lines extended, arcs as full circles).
int carrierMeets(const Elem& p, const Elem& q, AcGePoint2d out[2]) {
  int n = 0;
  if (p.kind == Elem::kPoint || q.kind == Elem::kPoint) return 0;
  if (p.kind == Elem::kLine && q.kind == Elem::kLine) {
    return AcGeLine2d(p.s0, p.dir).intersectWith(AcGeLine2d(q.s0, q.dir), out[0]) ? 1 : 0;
  }
  if (p.kind == Elem::kArc && q.kind == Elem::kArc) {
    AcGeCircArc2d(p.c, p.r).intersectWith(AcGeCircArc2d(q.c, q.r), n, out[0], out[1]);
    return n;
  }
  const Elem& a = p.kind == Elem::kArc ? p : q;
  const Elem& l = p.kind == Elem::kArc ? q : p;
  AcGeCircArc2d(a.c, a.r).intersectWith(AcGeLine2d(l.s0, l.dir), n, out[0], out[1]);
  return n;
}

// Joins p to q, which meet at the source's vertex: moves p's end and q's
// start to their carriers' meeting point, or answers the arc about the
// vertex to put between them.
void join(Elem& p, Elem& q, const Seg& before, const Seg& after, const AcGePoint2d& vertex, double d,
          std::vector<Raw>& between) {
  if (p.e.isEqualTo(q.s)) {
    q.s = p.e;
    return;
  }
  AcGePoint2d x[2];
  const int n = carrierMeets(p, q, x);
  int best = -1;
  for (int k = 0; k < n; ++k)
    if (best < 0 || x[k].distanceTo(vertex) < x[best].distanceTo(vertex)) best = k;
  if (best >= 0 && x[best].distanceTo(vertex) <= kMiterLimit * std::fabs(d) &&
      p.position(x[best]) > p.position(p.s) + p.eps() && q.position(q.e) > q.position(x[best]) + q.eps()) {
    p.e = q.s = x[best];
    return;
  }
  // An arc about the vertex, turning as the source turns there.
  const AcGeVector2d tp = before.endTangent(), tq = after.startTangent();
  double turn = std::atan2(tp.crossProduct(tq), tp.dotProduct(tq));
  if (std::fabs(std::fabs(turn) - kGePi) < 1e-9) {
    // A reversal: go round the far side.
    AcGeVector2d half = p.e - vertex;
    half.rotateBy(kGePi / 2);
    turn = half.dotProduct(tp) > 0.0 ? kGePi : -kGePi;
  }
  between.push_back({p.e, q.s, std::tan(turn / 4.0)});
}

Raw rawOf(const Elem& el) {
  if (el.kind != Elem::kArc) return {el.s, el.e, 0.0};
  const double sweep = sweepBetween(el.c, el.s, el.e, el.ccw);
  return {el.s, el.e, (el.ccw ? 1.0 : -1.0) * std::tan(sweep / 4.0)};
}

// The joined path: offset segments with their joins, in order. For a closed
// source it starts with the join at vertex 0.
void joinedPath(const std::vector<Seg>& segs, bool closed, double d, std::vector<Raw>& path) {
  std::vector<Elem> elems;
  for (const Seg& s : segs) {
    Elem el;
    if (!s.arc()) {
      el.dir = (s.e - s.s).normal();
      const AcGeVector2d right(el.dir.y, -el.dir.x);
      el.s = s.s + right * d;
      el.e = s.e + right * d;
    } else {
      const double r = s.ccw() ? s.r + d : s.r - d;
      el.kind = std::fabs(r) <= curveTolerance() ? Elem::kPoint : Elem::kArc;
      el.ccw = s.ccw();
      el.c = s.c;
      el.r = std::fabs(r);
      el.s = el.kind == Elem::kPoint ? s.c : s.c + (s.s - s.c) * (r / s.r);
      el.e = el.kind == Elem::kPoint ? s.c : s.c + (s.e - s.c) * (r / s.r);
      el.w0 = 4.0 * std::atan(std::fabs(s.bulge));
    }
    el.s0 = el.s;
    elems.push_back(el);
  }

  const std::size_t m = elems.size();
  std::vector<std::vector<Raw>> after(m);  // the join after element k
  const std::size_t joints = closed ? m : m - 1;
  for (std::size_t k = 0; k < joints; ++k) {
    const std::size_t next = (k + 1) % m;
    join(elems[k], elems[next], segs[k], segs[next], segs[next].s, d, after[k]);
  }

  path.clear();
  if (closed) path = after[m - 1];
  for (std::size_t k = 0; k < m; ++k) {
    const Elem& el = elems[k];
    if (!el.s.isEqualTo(el.e)) path.push_back(rawOf(el));
    if (k + 1 < m || !closed) path.insert(path.end(), after[k].begin(), after[k].end());
  }
  // Pieces must meet end to start exactly.
  for (std::size_t k = 1; k < path.size(); ++k) path[k].s = path[k - 1].e;
  if (closed && !path.empty()) path.front().s = path.back().e;
}

std::unique_ptr<AcGeCurve2d> curveOf(const Raw& r) {
  AcGeCircArc2d arc;
  if (r.bulge != 0.0 && geArcFromBulge(r.s, r.e, r.bulge, arc)) return std::make_unique<AcGeCircArc2d>(arc);
  return std::make_unique<AcGeLineSeg2d>(r.s, r.e);
}

int meets(const AcGeCurve2d& a, const AcGeCurve2d& b, AcGePoint2d out[2]) {
  int n = 0;
  const bool arcA = a.isKindOf(AcGe::kCircArc2d), arcB = b.isKindOf(AcGe::kCircArc2d);
  if (arcA && arcB) static_cast<const AcGeCircArc2d&>(a).intersectWith(static_cast<const AcGeCircArc2d&>(b), n, out[0], out[1]);
  else if (arcA) static_cast<const AcGeCircArc2d&>(a).intersectWith(static_cast<const AcGeLinearEnt2d&>(b), n, out[0], out[1]);
  else if (arcB) static_cast<const AcGeCircArc2d&>(b).intersectWith(static_cast<const AcGeLinearEnt2d&>(a), n, out[0], out[1]);
  else n = static_cast<const AcGeLinearEnt2d&>(a).intersectWith(static_cast<const AcGeLinearEnt2d&>(b), out[0]) ? 1 : 0;
  return n;
}

// A box around a curve, a little wider than the tolerance, to skip pairs of
// curves that cannot meet.
struct Box {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  void add(const AcGePoint2d& p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  bool overlaps(const Box& o) const {
    const double t = 2.0 * curveTolerance();
    return x0 <= o.x1 + t && o.x0 <= x1 + t && y0 <= o.y1 + t && o.y0 <= y1 + t;
  }
};

Box boxOf(const AcGeCurve2d& c) {
  Box b;
  AcGePoint2d p;
  if (c.hasStartPoint(p)) b.add(p);
  if (c.hasEndPoint(p)) b.add(p);
  if (c.isKindOf(AcGe::kCircArc2d)) {
    const auto& arc = static_cast<const AcGeCircArc2d&>(c);
    for (int q = 0; q < 4; ++q) {
      const AcGePoint2d extreme = arc.center() + AcGeVector2d(q == 0 ? 1 : q == 2 ? -1 : 0, q == 1 ? 1 : q == 3 ? -1 : 0) * arc.radius();
      if (arc.isOn(extreme)) b.add(extreme);
    }
  }
  return b;
}

// The joined path cut wherever it crosses or touches itself or one of the
// cutters (other than at its own ends).
std::vector<Sub> cutPath(const std::vector<Raw>& path, bool closed, const std::vector<const AcGeCurve2d*>& cutters) {
  const std::size_t n = path.size();
  std::vector<std::unique_ptr<AcGeCurve2d>> curves;
  for (const Raw& r : path) curves.push_back(curveOf(r));
  std::vector<Box> boxes;
  for (const auto& c : curves) boxes.push_back(boxOf(*c));
  struct Cut {
    double t;
    AcGePoint2d p;
  };
  std::vector<std::vector<Cut>> cuts(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (!boxes[i].overlaps(boxes[j])) continue;
      const bool next = j == i + 1, wraps = closed && i == 0 && j == n - 1;
      AcGePoint2d x[2];
      const int k = meets(*curves[i], *curves[j], x);
      std::vector<AcGePoint2d> found(x, x + k);
      // Where pieces run along each other, the ends of the stretch they share.
      for (const AcGePoint2d& p : {path[j].s, path[j].e})
        if (curves[i]->isOn(p)) found.push_back(p);
      for (const AcGePoint2d& p : {path[i].s, path[i].e})
        if (curves[j]->isOn(p)) found.push_back(p);
      for (const AcGePoint2d& p : found) {
        if (next && p.isEqualTo(path[i].e)) continue;  // the vertex they share
        if (wraps && p.isEqualTo(path[i].s)) continue;
        cuts[i].push_back({curves[i]->paramOf(p), p});
        cuts[j].push_back({curves[j]->paramOf(p), p});
      }
    }
  }
  std::vector<Box> cutterBoxes;
  for (const AcGeCurve2d* c : cutters) cutterBoxes.push_back(boxOf(*c));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t c = 0; c < cutters.size(); ++c) {
      const AcGeCurve2d* cutter = cutters[c];
      if (!cutterBoxes[c].overlaps(boxes[i])) continue;
      AcGePoint2d x[2];
      const int k = meets(*cutter, *curves[i], x);
      for (int h = 0; h < k; ++h)
        if (closed || (!x[h].isEqualTo(path.front().s) && !x[h].isEqualTo(path.back().e)))
          cuts[i].push_back({curves[i]->paramOf(x[h]), x[h]});
    }
  }
  // Cuts at a piece's ends are cuts at the path's vertices.
  std::vector<bool> atStart(n, false), atEnd(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Cut> inner;
    for (const Cut& cut : cuts[i]) {
      if (cut.p.isEqualTo(path[i].s)) atStart[i] = true;
      else if (cut.p.isEqualTo(path[i].e)) atEnd[i] = true;
      else inner.push_back(cut);
    }
    std::sort(inner.begin(), inner.end(), [](const Cut& a, const Cut& b) { return a.t < b.t; });
    cuts[i] = std::move(inner);
  }
  std::vector<Sub> subs;
  for (std::size_t i = 0; i < n; ++i) {
    const AcGeCurve2d& c = *curves[i];
    AcGeInterval iv;
    c.getInterval(iv);
    const bool vertexCut = atStart[i] || (i > 0 ? atEnd[i - 1] : closed && atEnd[n - 1]);
    AcGePoint2d from = path[i].s;
    double t0 = iv.lowerBound();
    bool first = true;
    auto emit = [&](const AcGePoint2d& to, double t1) {
      Sub s;
      s.s = from;
      s.e = to;
      s.mid = c.evalPoint(0.5 * (t0 + t1));
      s.bulge = path[i].bulge == 0.0 ? 0.0 : std::copysign(std::tan((t1 - t0) / 4.0), path[i].bulge);
      s.raw = static_cast<int>(i);
      s.cutBefore = first ? vertexCut : true;
      subs.push_back(s);
      first = false;
      from = to;
      t0 = t1;
    };
    for (const Cut& cut : cuts[i])
      if (!cut.p.isEqualTo(from)) emit(cut.p, cut.t);
    emit(path[i].e, iv.upperBound());
  }
  return subs;
}

// The source's distance from p.
double distanceToSource(const std::vector<std::unique_ptr<AcGeCurve2d>>& source, const AcGePoint2d& p) {
  double best = HUGE_VAL;
  for (const auto& c : source) best = std::min(best, c->distanceTo(p));
  return best;
}

// The side of the source p lies on: 1 left of its travel, -1 right, 0 on it
// or neither. For a closed source, by containment; for an open one, from the
// nearest point of the source (at a vertex, by the two segments' normals
// together).
int sideOfSource(const std::vector<Seg>& segs, const std::vector<std::unique_ptr<AcGeCurve2d>>& src, const GeLoop* loop,
                 double loopArea, const AcGePoint2d& p) {
  auto sign = [](double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); };
  if (loop) {
    const int where = geLoopContains(*loop, p);
    return where == 0 ? 0 : (where > 0) == (loopArea > 0.0) ? 1 : -1;
  }
  std::size_t k = 0;
  double best = HUGE_VAL;
  AcGePointOnCurve2d at;
  for (std::size_t i = 0; i < src.size(); ++i) {
    AcGePointOnCurve2d poc;
    src[i]->getClosestPointTo(p, poc);
    const double dist = poc.point().distanceTo(p);
    if (dist < best) {
      best = dist;
      k = i;
      at = poc;
    }
  }
  const Seg& sg = segs[k];
  const AcGePoint2d q = at.point();
  auto tangentAt = [](const Seg& g, const AcGePoint2d& x) {
    if (!g.arc()) return (g.e - g.s).normal();
    const AcGeVector2d radial = x - g.c;
    return (g.ccw() ? radial.perpVector() : -radial.perpVector()).normal();
  };
  if (q.isEqualTo(sg.s) && k > 0) {
    const AcGeVector2d n = tangentAt(segs[k - 1], sg.s).perpVector() + tangentAt(sg, sg.s).perpVector();
    return sign((p - sg.s).dotProduct(n));
  }
  if (q.isEqualTo(sg.e) && k + 1 < segs.size()) {
    const AcGeVector2d n = tangentAt(sg, sg.e).perpVector() + tangentAt(segs[k + 1], sg.e).perpVector();
    return sign((p - sg.e).dotProduct(n));
  }
  return sign(tangentAt(sg, q).crossProduct(p - q));
}

struct Slice {
  std::vector<Sub> subs;
  AcGePoint2d start() const { return subs.front().s; }
  AcGePoint2d end() const { return subs.back().e; }
};

// The stretches between cuts.
std::vector<Slice> slicesOf(const std::vector<Sub>& subs, bool closed) {
  std::vector<Slice> slices;
  const std::size_t n = subs.size();
  std::size_t first = 0;
  if (closed) {
    while (first < n && !subs[first].cutBefore) ++first;
    if (first == n) return {Slice{subs}};  // no cut: one closed stretch
  }
  for (std::size_t k = 0; k < n; ++k) {
    const Sub& s = subs[(first + k) % n];
    if (slices.empty() || s.cutBefore) slices.emplace_back();
    slices.back().subs.push_back(s);
  }
  return slices;
}

// Whether every piece of a lies along b; way is 1 when they run the same
// way, -1 when opposite.
bool runsAlong(const Slice& a, const Slice& b, int& way) {
  way = 0;
  for (const Sub& s : a.subs) {
    const Sub* along = nullptr;
    for (const Sub& t : b.subs)
      if ((s.bulge == 0.0) == (t.bulge == 0.0) && curveOf({t.s, t.e, t.bulge})->isOn(s.mid)) along = &t;
    if (!along) return false;
    const bool same = s.bulge == 0.0 ? (s.e - s.s).dotProduct(along->e - along->s) > 0.0 : (s.bulge > 0.0) == (along->bulge > 0.0);
    way = same ? 1 : -1;
  }
  return true;
}

// Chains the kept stretches into paths.
// Chains of a closed source that do not close (only in shapes that nearly
// fold onto themselves) are dropped.
std::vector<PlinePath> stitch(std::vector<Slice> slices, bool closedSource, const AcGePoint2d& origin, double scale) {
  std::vector<PlinePath> out;
  std::vector<bool> used(slices.size(), false);
  for (std::size_t first = 0; first < slices.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    std::vector<Sub> chain = slices[first].subs;
    std::size_t at = first;
    bool closed = false;
    for (;;) {
      if (chain.back().e.isEqualTo(chain.front().s) && (chain.size() > 1 || chain.front().bulge != 0.0)) {
        closed = true;
        break;
      }
      std::size_t next = slices.size();
      for (std::size_t k = 1; k <= slices.size() && next == slices.size(); ++k) {
        const std::size_t c = (at + k) % slices.size();
        if (!used[c] && slices[c].start().isEqualTo(chain.back().e)) next = c;
      }
      if (next == slices.size()) break;
      used[next] = true;
      for (Sub s : slices[next].subs) {
        s.s = chain.back().e;
        chain.push_back(s);
      }
      at = next;
    }
    if (closedSource && !closed) continue;
    // Where the chain goes on across a cut along the same line or arc, the
    // cut leaves no vertex.
    auto continues = [](const Sub& a, const Sub& b) {
      if (a.raw == b.raw) return true;
      if (!b.cutBefore || a.bulge != 0.0 || b.bulge != 0.0) return false;
      const AcGeVector2d u = a.e - a.s, v = b.e - b.s;
      return std::fabs(u.normal().crossProduct(v.normal())) <= 1e-12 && u.dotProduct(v) > 0.0;
    };
    auto absorb = [](Sub& a, const Sub& b) {
      if (a.bulge != 0.0) a.bulge = std::tan(std::atan(a.bulge) + std::atan(b.bulge));
      a.e = b.e;
    };
    std::vector<Sub> merged;
    for (const Sub& s : chain) {
      if (!merged.empty() && continues(merged.back(), s)) absorb(merged.back(), s);
      else merged.push_back(s);
    }
    if (closed && merged.size() > 2 && continues(merged.back(), merged.front())) {
      absorb(merged.back(), merged.front());
      merged.erase(merged.begin());
    }
    PlinePath p;
    p.closed = closed;
    double length = 0.0;
    for (const Sub& s : merged) {
      PathVertex v;
      v.pt = s.s;
      v.bulge = s.bulge;
      p.v.push_back(v);
      length += s.s.distanceTo(s.e);
    }
    if (!closed) {
      PathVertex v;
      v.pt = merged.back().e;
      p.v.push_back(v);
    }
    if (closed) {
      if (std::fabs(p.signedArea()) <= curveTolerance() * scale) continue;
      // Vertex 0 across from the source's vertex 0.
      std::size_t k0 = 0;
      for (std::size_t k = 1; k < p.v.size(); ++k)
        if (p.v[k].pt.distanceTo(origin) < p.v[k0].pt.distanceTo(origin) - curveTolerance()) k0 = k;
      std::rotate(p.v.begin(), p.v.begin() + static_cast<std::ptrdiff_t>(k0), p.v.end());
    } else if (length <= curveTolerance()) {
      continue;
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

// The offset paths of a polyline's path (in its plane), by the rules above.
static Acad::ErrorStatus offsetPath(const PlinePath& source, double d, std::vector<PlinePath>& out) {
  for (const PathVertex& v : source.v)
    if (!std::isfinite(v.pt.x) || !std::isfinite(v.pt.y) || !std::isfinite(v.bulge)) return Acad::eInvalidInput;
  std::vector<Seg> segs;
  if (!cleanSource(source, segs)) return Acad::eDegenerateGeometry;
  const bool closed = source.closed && segs.size() >= 2;

  std::vector<Raw> path;
  joinedPath(segs, closed, d, path);
  if (path.empty()) return Acad::eOk;  // everything collapsed to a point

  double scale = std::fabs(d);
  for (const Seg& s : segs) scale = std::max({scale, std::fabs(s.s.x), std::fabs(s.s.y), s.r});
  scale = std::max(scale, 1.0);
  std::vector<std::unique_ptr<AcGeCurve2d>> src;
  for (const Seg& s : segs) src.push_back(curveOf({s.s, s.e, s.bulge}));

  const AcGePoint2d origin = path.front().s;
  // The joined path is cut where it crosses the source (beyond that it lies
  // on the wrong side) and, for an open source, where it comes within |d| of
  // the source's ends (circles about them).
  std::vector<AcGeCircArc2d> caps;
  std::vector<const AcGeCurve2d*> cutters;
  if (std::fabs(d) > curveTolerance()) {
    if (!closed) {
      caps.emplace_back(segs.front().s, std::fabs(d));
      caps.emplace_back(segs.back().e, std::fabs(d));
    }
    for (const auto& c : caps) cutters.push_back(&c);
    for (const auto& c : src) cutters.push_back(c.get());
  }
  GeLoop loop;
  if (closed)
    for (const Seg& sg : segs) loop.push_back({sg.s, sg.bulge});
  const double loopArea = closed ? geLoopArea(loop) : 0.0;
  const int wantSide = d > 0.0 ? -1 : 1;

  std::vector<Slice> kept;
  for (Slice& slice : slicesOf(cutPath(path, closed, cutters), closed)) {
    if (d != 0.0 && sideOfSource(segs, src, closed ? &loop : nullptr, loopArea, slice.subs.front().mid) != wantSide) continue;
    const bool near = std::any_of(slice.subs.begin(), slice.subs.end(), [&](const Sub& s) {
      return distanceToSource(src, s.mid) < std::fabs(d) - 1e-9 * scale;
    });
    if (near) continue;
    // Where the joined path runs over itself, a stretch lying along one
    // already kept the same way adds nothing, and two running opposite ways
    // enclose nothing: both go.
    bool drop = false;
    for (std::size_t k = 0; k < kept.size() && !drop; ++k) {
      int way = 0;
      if (!runsAlong(slice, kept[k], way)) continue;
      drop = true;
      if (way < 0) kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (!drop) kept.push_back(std::move(slice));
  }
  out = stitch(std::move(kept), closed, origin, scale);
  for (PlinePath& p : out) {
    p.normal = source.normal;
    p.elevation = source.elevation;
    if (!closed) p.closed = p.closed && p.v.size() > 1;
  }
  return Acad::eOk;
}

namespace {

// The sign that turns "right about normal" into "right about the curve's own normal".
Acad::ErrorStatus sideOf(const AcGeVector3d& own, const AcGeVector3d* planeNormal, double& sign) {
  sign = 1.0;
  if (!planeNormal) return Acad::eOk;
  if (planeNormal->isZeroLength() || !planeNormal->isParallelTo(own, AcGeTol(curveTolerance(), 1e-9))) return Acad::eNotApplicable;
  sign = planeNormal->dotProduct(own) > 0.0 ? 1.0 : -1.0;
  return Acad::eOk;
}

double constantWidthOf(const PlinePath& path) {
  if (path.v.empty()) return 0.0;
  const double w = path.v[0].startWidth;
  for (const PathVertex& v : path.v)
    if (v.startWidth != w || v.endWidth != w) return 0.0;
  return w;
}

}  // namespace

Acad::ErrorStatus offsetCurve(const AcDbCurve* curve, double distance, const AcGeVector3d* planeNormal,
                              AcDbVoidPtrArray& offsetCurves) {
  if (!curve) return Acad::eNullEntityPointer;
  if (!std::isfinite(distance)) return Acad::eInvalidInput;

  if (const auto* line = AcDbLine::cast(curve)) {
    const AcGeVector3d n = planeNormal ? *planeNormal : line->normal();
    const AcGeVector3d dir = line->endPoint() - line->startPoint();
    if (dir.isZeroLength()) return Acad::eDegenerateGeometry;
    if (n.isZeroLength()) return Acad::eInvalidInput;
    const AcGeVector3d right = dir.normal().crossProduct(n.normal());
    if (right.isZeroLength()) return Acad::eInvalidInput;  // the line runs along the normal
    const AcGeVector3d shift = right.normal() * distance;
    auto* out = new AcDbLine(line->startPoint() + shift, line->endPoint() + shift);
    out->setPropertiesFrom(line);
    out->setNormal(line->normal());
    out->setThickness(line->thickness());
    offsetCurves.append(out);
    return Acad::eOk;
  }
  if (const auto* circle = AcDbCircle::cast(curve)) {
    double sign = 1.0;
    if (Acad::ErrorStatus es = sideOf(circle->normal(), planeNormal, sign); es != Acad::eOk) return es;
    const double r = circle->radius() + sign * distance;
    if (r <= curveTolerance()) return Acad::eOk;
    auto* out = new AcDbCircle(circle->center(), circle->normal(), r);
    out->setPropertiesFrom(circle);
    out->setThickness(circle->thickness());
    offsetCurves.append(out);
    return Acad::eOk;
  }
  if (const auto* arc = AcDbArc::cast(curve)) {
    double sign = 1.0;
    if (Acad::ErrorStatus es = sideOf(arc->normal(), planeNormal, sign); es != Acad::eOk) return es;
    const double r = arc->radius() + sign * distance;
    if (r <= curveTolerance()) return Acad::eOk;
    auto* out = new AcDbArc(arc->center(), arc->normal(), r, arc->startAngle(), arc->endAngle());
    out->setPropertiesFrom(arc);
    out->setThickness(arc->thickness());
    offsetCurves.append(out);
    return Acad::eOk;
  }

  const auto* pl = AcDbPolyline::cast(curve);
  const auto* pl2 = AcDb2dPolyline::cast(curve);
  if (!pl && !pl2) return Acad::eNotApplicable;
  const PlinePath source = pl ? pl->path() : pl2->path();
  double sign = 1.0;
  if (Acad::ErrorStatus es = sideOf(source.normal, planeNormal, sign); es != Acad::eOk) return es;
  std::vector<PlinePath> paths;
  if (Acad::ErrorStatus es = offsetPath(source, sign * distance, paths); es != Acad::eOk) return es;
  const double width = constantWidthOf(source);
  for (const PlinePath& p : paths) {
    if (pl) {
      auto* out = new AcDbPolyline(static_cast<unsigned int>(p.v.size()));
      for (std::size_t k = 0; k < p.v.size(); ++k)
        out->addVertexAt(static_cast<unsigned int>(k), p.v[k].pt, p.v[k].bulge, width, width);
      out->setClosed(p.closed);
      out->setNormal(source.normal);
      out->setElevation(source.elevation);
      out->setThickness(pl->thickness());
      out->setPropertiesFrom(pl);
      offsetCurves.append(out);
    } else {
      AcGePoint3dArray pts;
      AcGeDoubleArray bulges;
      for (const PathVertex& v : p.v) {
        pts.append(AcGePoint3d(v.pt.x, v.pt.y, source.elevation));
        bulges.append(v.bulge);
      }
      auto* out = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, source.elevation, p.closed, width, width, &bulges);
      out->setNormal(source.normal);
      out->setThickness(pl2->thickness());
      out->setPropertiesFrom(pl2);
      offsetCurves.append(out);
    }
  }
  return Acad::eOk;
}

}  // namespace dv::geo
