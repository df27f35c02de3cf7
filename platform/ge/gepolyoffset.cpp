#include "ge/gepolyoffset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "ge/geregion.h"

namespace dv {

// The stages' own names (the platform is built in unity batches, so they
// keep to a namespace of their own).
namespace polyoffset {
namespace {

// Cells of the chaining grid are this many tolerances wide, and their
// indices stay within +-2^60 (room for the neighbours and for what a join
// adds beyond the source).
constexpr double kCellTols = 4.0;
constexpr double kGridCells = 1152921504606846976.0;  // 2^60

using Rules = GeOffsetRules;

// ---- carriers -----------------------------------------------------------------

// The points where two bounded segments cross or touch (segments running
// along each other give none), in the first one's order.
int boundedMeets(const GeBulgeSeg& a, const GeBulgeSeg& b, AcGePoint2d out[2], const AcGeTol& tol) {
  const GeSegIntersection x = geIntersect(a, b, tol);
  if (x.kind == GeSegMeet::kOverlap || x.kind == GeSegMeet::kApart) return 0;
  out[0] = x.pts[0];
  if (x.count > 1) out[1] = x.pts[1];
  return x.count;
}

AcGePoint2d nearer(const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& ref) {
  return ref.distanceTo(p2) <= ref.distanceTo(p1) ? p2 : p1;
}

AcGeVector2d leftOf(const AcGePoint2d& s, const AcGePoint2d& e) { return (e - s).normal().perpVector(); }

// ---- the source ---------------------------------------------------------------

struct Source {
  GePolyline2d cleaned;                  // the source cleaned, when it needed it
  const GePolyline2d* from = nullptr;    // the source as the stages see it
  std::vector<GeBulgeSeg> segs;          // w()'s segments
  // The source without zero-length segments.
  const GePolyline2d& w() const { return *from; }
};

// A source with no zero-length segment (and, when open, no bulge at its end
// vertex) is taken as it stands; otherwise a cleaned copy is made.
void cleanSource(const GePolyline2d& in, Source& src) {
  src.segs = in.segments();
  bool clean = in.closed || in.v.empty() || in.v.back().bulge == 0.0;
  for (const GeBulgeSeg& s : src.segs) clean = clean && s.kind() != GeBulgeSeg::kPoint;
  if (clean) {
    src.from = &in;
    return;
  }
  src.cleaned.closed = in.closed;
  const int n = in.numVerts(), segs = in.numSegments();
  for (int i = 0; i < n; ++i) {
    const bool last = !in.closed && i == n - 1;
    if (!last && (i >= segs || src.segs[static_cast<std::size_t>(i)].kind() == GeBulgeSeg::kPoint)) continue;
    src.cleaned.v.push_back(last ? GeBulgeVertex{in.v[static_cast<std::size_t>(i)].pt, 0.0}
                                 : in.v[static_cast<std::size_t>(i)]);
  }
  // An open source whose segments all have no length keeps none.
  if (!src.cleaned.closed && src.cleaned.v.size() == 1) src.cleaned.v.clear();
  src.from = &src.cleaned;
  src.segs = src.cleaned.segments();
}

// ---- joins: the miter rule ---------------------------------------------------------

// A raw offset while it is joined to its neighbours. An arc offset past its
// centre runs through the points across it; one offset onto it is a point.
struct Elem {
  enum Kind { kLine, kArc, kPoint };
  Kind kind = kLine;
  AcGePoint2d s, e;
  AcGePoint2d s0, e0;  // the ends before joining (positions are measured from s0)
  AcGeVector2d dir;  // lines: unit direction
  AcGePoint2d c;     // arcs
  double r = 0.0, w0 = 0.0;
  bool ccw = true;
  double tol = 0.0;

  // Where p lies along the element: a line's distance from s0, an arc's
  // angle from s0 (negative in the first half of the gap before it).
  double position(const AcGePoint2d& p) const {
    if (kind == kLine) return (p - s0).dotProduct(dir);
    if (kind == kPoint) return 0.0;
    const AcGeVector2d a = s0 - c, b = p - c;
    double t = std::atan2(a.crossProduct(b), a.dotProduct(b));
    if (!ccw) t = -t;
    if (t < 0.0) t += kGeTwoPi;
    if (t > w0 + 0.5 * (kGeTwoPi - w0)) t -= kGeTwoPi;
    return t;
  }
  double eps() const { return kind == kArc ? tol / r : tol; }
};

// The points where two elements' carriers meet (lines extended, arcs as
// whole circles).
int carrierMeets(const Elem& p, const Elem& q, AcGePoint2d out[2], const AcGeTol& tol) {
  if (p.kind == Elem::kPoint || q.kind == Elem::kPoint) return 0;
  if (p.kind == Elem::kLine && q.kind == Elem::kLine) {
    return geMeetLines(p.s0, p.dir, q.s0, q.dir, out[0], tol);
  }
  if (p.kind == Elem::kArc && q.kind == Elem::kArc) return geMeetCircles(p.c, p.r, q.c, q.r, out, tol);
  const Elem& a = p.kind == Elem::kArc ? p : q;
  const Elem& l = p.kind == Elem::kArc ? q : p;
  return geMeetLineCircle(l.s0, l.dir, a.c, a.r, out, tol);
}

// Joins p to q at the source vertex V (turn: the source's turn there, from
// the end tangent of the segment before to the start tangent of the one
// after): moves p's end and q's start to their carriers' meeting point, or
// gives the arc to put between them.
void miterJoin(Elem& p, Elem& q, const AcGePoint2d& vertex, const AcGeVector2d& tp, const AcGeVector2d& tq, double d,
               const Rules& rules, std::optional<GeBulgeVertex>& between) {
  const AcGeTol tol(rules.tol, AcGeContext::gTol.equalVector());
  if (p.e.isEqualTo(q.s)) {
    q.s = p.e;
    return;
  }
  AcGePoint2d x[2];
  const int n = carrierMeets(p, q, x, tol);
  int best = -1;
  for (int k = 0; k < n; ++k)
    if (best < 0 || x[k].distanceTo(vertex) < x[best].distanceTo(vertex)) best = k;
  if (best >= 0 && x[best].distanceTo(vertex) <= rules.miterLimit * std::fabs(d) &&
      p.position(x[best]) > p.position(p.s) + p.eps() && q.position(q.e) > q.position(x[best]) + q.eps()) {
    p.e = q.s = x[best];
    return;
  }
  // An arc about the vertex, turning as the source turns there.
  double turn = std::atan2(tp.crossProduct(tq), tp.dotProduct(tq));
  if (std::fabs(std::fabs(turn) - kGePi) < 1e-9) {
    // A reversal: go round the far side.
    AcGeVector2d half = p.e - vertex;
    half.rotateBy(kGePi / 2);
    turn = half.dotProduct(tp) > 0.0 ? kGePi : -kGePi;
  }
  between = GeBulgeVertex{p.e, std::tan(turn / 4.0)};
}

// A segment's raw offset, before its joins.
Elem rawElem(const GeBulgeSeg& s, double d, const Rules& rules) {
  Elem el;
  el.tol = rules.tol;
  if (!s.isArc()) {
    el.dir = (s.end() - s.start()).normal();
    el.s = s.start() + el.dir.perpVector() * d;
    el.e = s.end() + el.dir.perpVector() * d;
  } else {
    el.ccw = !s.isClockwise();
    const double r = el.ccw ? s.radius() - d : s.radius() + d;
    el.kind = std::fabs(r) <= rules.tol ? Elem::kPoint : Elem::kArc;
    el.c = s.center();
    el.r = std::fabs(r);
    el.s = el.kind == Elem::kPoint ? s.center() : s.center() + (s.start() - s.center()) * (r / s.radius());
    el.e = el.kind == Elem::kPoint ? s.center() : s.center() + (s.end() - s.center()) * (r / s.radius());
    el.w0 = s.sweep();
  }
  el.s0 = el.s;
  el.e0 = el.e;
  return el;
}

// The raw path by the miter rule: offset segments with their joins, in
// order; for a closed source it starts with the join at vertex 0. The
// elements are made and joined one after another (only the two at a joint
// are held); an element is written out once both its joins are made, so
// a closed source's first element, whose start the last join moves, goes
// in front at the end.
GePolyline2d miterPath(const Source& src, double d, const Rules& rules) {
  const std::vector<GeBulgeSeg>& segs = src.segs;
  const bool closed = src.w().closed && segs.size() >= 2;
  const std::size_t m = segs.size();
  const std::size_t joints = closed ? m : m - 1;

  // The path as vertices: each piece's start and bulge; pieces meet end to
  // start exactly.
  GePolyline2d path;
  path.closed = closed;
  path.v.reserve(2 * m + 1);
  auto elemVertex = [&](const Elem& el, std::size_t k, std::vector<GeBulgeVertex>& out) {
    // An arc the joins left whole keeps its source's sweep and so its bulge.
    const bool whole = el.s == el.s0 && el.e == el.e0;
    if (!el.s.isEqualTo(el.e))
      out.push_back({el.s, el.kind != Elem::kArc ? 0.0 : whole ? segs[k].bulge() : geArcBulge(!el.ccw, el.c, el.s, el.e)});
  };
  Elem cur = rawElem(segs[0], d, rules), head;
  std::optional<GeBulgeVertex> afterHead, afterLast;  // the join arcs after elements 0 and m - 1
  for (std::size_t k = 0; k < m; ++k) {
    std::optional<GeBulgeVertex> after;  // the join arc after element k
    Elem next;
    if (k < joints) {
      const std::size_t n = (k + 1) % m;
      if (n == 0) {
        miterJoin(cur, head, segs[0].start(), segs[k].tangentAt(segs[k].end()), segs[0].tangentAt(segs[0].start()), d,
                  rules, after);
      } else {
        next = rawElem(segs[n], d, rules);
        miterJoin(cur, next, segs[n].start(), segs[k].tangentAt(segs[k].end()), segs[n].tangentAt(segs[n].start()), d,
                  rules, after);
      }
    }
    if (closed && k == 0) {
      head = cur;
      afterHead = after;
    } else {
      elemVertex(cur, k, path.v);
      if (k + 1 < m || !closed) {
        if (after) path.v.push_back(*after);
      } else {
        afterLast = after;
      }
    }
    if (k + 1 == m) {
      if (path.v.empty() && !closed) return path;
      if (!closed) path.v.push_back({cur.e, 0.0});
    }
    cur = next;
  }
  if (closed) {
    std::vector<GeBulgeVertex> front;
    if (afterLast) front.push_back(*afterLast);
    elemVertex(head, 0, front);
    if (afterHead) front.push_back(*afterHead);
    path.v.insert(path.v.begin(), front.begin(), front.end());
  }
  return path;
}

// ---- joins: the trimming rules (round and sharp) ------------------------------------

// One segment's offset: a line, an arc keeping the source's bulge (same
// centre and sweep), or a bridge line over a collapsed arc.
struct Offset {
  bool arc = false;
  AcGePoint2d s, e, c;
  double bulge = 0.0;
  GeBulgeSeg seg() const {
    if (!arc) return GeBulgeSeg(s, e, 0.0);
    return GeBulgeSeg::arcAbout(c, s, e, bulge < 0.0);
  }
};

enum class Made { kPiece, kCollapses, kNone };

class TrimBuilder {
 public:
  TrimBuilder(const Source& src, double x, const Rules& rules)
      : w_(src.w()), segs_(src.segs), x_(x), sharp_(rules.join == Rules::Join::kSharp), tol_(rules.tol, rules.tol) {}

  // The raw path; false when no segment gives a piece.
  bool build(GePolyline2d& R) {
    R.v.clear();
    R.closed = false;
    const int n = static_cast<int>(segs_.size());
    R.v.reserve(2 * segs_.size() + 2);
    int first = -1;
    for (int f = 0; f < n && first < 0; ++f) {
      Offset N;
      bool bridge = false;
      if (pieceOf(f, N, bridge) != Made::kPiece) continue;
      R.v.push_back({N.s, N.arc ? N.bulge : 0.0});
      R.v.push_back({N.e, 0.0});
      first = f;
    }
    if (first < 0) return false;
    for (int f = first + 1; f < n; ++f) {
      while (R.v.size() >= 2 && R.segment(R.numVerts() - 2).kind() == GeBulgeSeg::kPoint) R.v.pop_back();
      if (R.v.size() < 2) continue;
      Offset N;
      bool bridge = false;
      if (pieceOf(f, N, bridge) != Made::kPiece) continue;
      join(R, N, bridge, segs_[static_cast<std::size_t>(f)].start());
    }
    close(R);
    return true;
  }

 private:
  bool near(const AcGePoint2d& a, const AcGePoint2d& b) const { return a.distanceTo(b) <= tol_.equalPoint(); }
  int prevSeg(int i) const { return i > 0 ? i - 1 : (w_.closed ? static_cast<int>(segs_.size()) - 1 : -1); }
  int nextSeg(int i) const {
    const int n = static_cast<int>(segs_.size());
    return i + 1 < n ? i + 1 : (w_.closed ? 0 : -1);
  }

  Offset lineOffset(const AcGePoint2d& s, const AcGePoint2d& e) const {
    const AcGeVector2d shift = leftOf(s, e) * x_;
    return Offset{false, s + shift, e + shift, s, 0.0};
  }
  // An arc's offset, or whether it collapses (reaches its centre) or gives
  // no curve (its radius would be gone).
  Made arcOffset(const GeBulgeSeg& a, Offset& out) const {
    const bool cw = a.isClockwise();
    if (std::fabs(a.radius() - std::fabs(x_)) < tol_.equalPoint() && cw == (x_ <= 0)) return Made::kCollapses;
    const double r = cw ? a.radius() + x_ : a.radius() - x_;
    if (r <= AcGeContext::gTol.equalPoint()) return Made::kNone;
    const AcGePoint2d s = a.center() + (a.start() - a.center()) * (r / a.radius());
    const AcGePoint2d e = a.center() + (a.end() - a.center()) * (r / a.radius());
    if (near(s, a.center()) || near(e, a.center())) return Made::kCollapses;
    out = Offset{true, s, e, a.center(), a.bulge()};
    return Made::kPiece;
  }
  Made segOffset(int i, Offset& out) const {
    const GeBulgeSeg& g = segs_[static_cast<std::size_t>(i)];
    if (!g.isArc()) {
      out = lineOffset(g.start(), g.end());
      return Made::kPiece;
    }
    return arcOffset(g, out);
  }
  // The bridge over collapsed arc i: false when it has no length.
  bool bridgeOf(int i, Offset& out) const {
    AcGePoint2d P, Q;
    bool fallback = false;
    Offset o;
    const int p = prevSeg(i), q = nextSeg(i);
    if (p >= 0 && segOffset(p, o) == Made::kPiece) P = o.e;
    else fallback = true;
    if (q >= 0 && segOffset(q, o) == Made::kPiece) Q = o.s;
    else fallback = true;
    if (fallback) {
      const GeBulgeSeg& g = segs_[static_cast<std::size_t>(i)];
      const Offset chord = lineOffset(g.start(), g.end());
      P = chord.s;
      Q = chord.e;
    }
    out = Offset{false, P, Q, P, 0.0};
    return !near(P, Q);
  }
  Made pieceOf(int f, Offset& N, bool& bridge) const {
    bridge = false;
    const Made made = segOffset(f, N);
    if (made == Made::kPiece) return made;
    if (!bridgeOf(f, N)) return Made::kNone;
    bridge = true;
    return Made::kPiece;
  }

  // The bulge of the arc about c from a to b turning like `like`.
  static double bulgeLike(const GeBulgeSeg& like, const AcGePoint2d& a, const AcGePoint2d& b) {
    return geArcBulge(like.isClockwise(), like.center(), a, b);
  }

  // The unbounded line through `line` against the whole circle of `arc`:
  // the point taken and the bulge of the arc's part up to it (arc before the
  // line) or from it (arc after the line).
  bool lineArcCarriers(const GeBulgeSeg& line, const GeBulgeSeg& arc, bool arcFollows, AcGePoint2d& pt,
                       double& bulge) const {
    AcGePoint2d q[2];
    const int n = geMeetLineCircle(line.start(), line.end() - line.start(), arc.center(), arc.radius(), q, tol_);
    if (n == 0) return false;
    pt = q[0];
    if (n == 2) {
      if (line.isOn(q[0], tol_)) pt = q[1];
      else if (line.isOn(q[1])) pt = q[0];
      else {
        const AcGePoint2d ref = arcFollows ? line.end() : line.start();
        pt = ref.distanceTo(q[1]) < ref.distanceTo(q[0]) ? q[1] : q[0];
      }
    }
    bulge = arcFollows ? bulgeLike(arc, pt, arc.end()) : bulgeLike(arc, arc.start(), pt);
    return true;
  }
  // The whole circles of two arcs: the point, the bulge of the first from
  // its start to it and of the second from it to its end.
  bool arcArcCarriers(const GeBulgeSeg& a1, const GeBulgeSeg& a2, AcGePoint2d& pt, double& b1, double& b2) const {
    AcGePoint2d q[2];
    const int n = geMeetCircles(a1.center(), a1.radius(), a2.center(), a2.radius(), q, tol_);
    if (n == 0) return false;
    pt = q[0];
    if (n == 2) {
      if (a1.isOn(q[0], tol_)) pt = q[1];
      else if (a1.isOn(q[1])) pt = q[0];
      else if (std::fabs(bulgeLike(a1, a1.start(), q[1])) < std::fabs(bulgeLike(a1, a1.start(), q[0]))) pt = q[1];
    }
    b1 = bulgeLike(a1, a1.start(), pt);
    b2 = bulgeLike(a2, pt, a2.end());
    return true;
  }
  bool lineCarriers(const GeBulgeSeg& l1, const GeBulgeSeg& l2, AcGePoint2d& pt) const {
    return geMeetLines(l1.start(), (l1.end() - l1.start()).normal(), l2.start(), (l2.end() - l2.start()).normal(), pt,
                       tol_) == 1;
  }

  // Joins piece N (a bridge or not) to R's last segment at source vertex V.
  void join(GePolyline2d& R, const Offset& N, bool bridge, const AcGePoint2d& V) const {
    const std::size_t t = R.v.size() - 1, u = t - 1;
    const AcGePoint2d L = R.v[t].pt, Pu = R.v[u].pt;
    if (near(N.s, L)) {
      if (N.arc) R.v[t].bulge = N.bulge;
      R.v.push_back({N.e, 0.0});
      return;
    }
    // A fill arc about the source corner from L to N's start, then N.
    auto fill = [&] {
      R.v[t].bulge = geArcBulge(x_ > 0, V, L, N.s);
      R.v.push_back({N.s, N.arc ? N.bulge : 0.0});
    };
    const GeBulgeSeg last = R.segment(static_cast<int>(u));
    const GeBulgeSeg next = N.seg();
    AcGePoint2d p, q[2];
    double b = 0.0, b2 = 0.0;
    if (!N.arc) {
      if (!last.isArc()) {
        if (boundedMeets(last, next, q, tol_) > 0) R.v[t].pt = q[0];
        else if (!bridge && sharp_ && lineCarriers(last, next, p)) R.v[t].pt = p;
        else fill();
      } else {
        const int n = boundedMeets(last, next, q, tol_);
        if (n > 0) {
          p = n == 1 ? q[0] : nearer(q[0], q[1], bridge ? L : N.s);
          R.v[t].pt = p;
          R.v[u].bulge = bulgeLike(last, Pu, p);
        } else if (!bridge && sharp_ && lineArcCarriers(next, last, false, p, b)) {
          R.v[u].bulge = b;
          R.v[t].pt = p;
        } else {
          fill();
        }
      }
    } else if (!last.isArc()) {
      const int n = boundedMeets(next, last, q, tol_);
      if (n > 0) {
        p = n == 1 ? q[0] : nearer(q[0], q[1], L);
        R.v[t].pt = p;
        R.v[t].bulge = bulgeLike(next, p, N.e);
      } else if (!sharp_ || !lineArcCarriers(last, next, true, p, b)) {
        fill();
      } else {
        R.v[t].pt = p;
        R.v[t].bulge = b;
      }
    } else {
      const int n = boundedMeets(last, next, q, tol_);
      if (n > 0) {
        p = n == 1 ? q[0] : nearer(q[0], q[1], L);
        R.v[t].pt = p;
        R.v[u].bulge = bulgeLike(last, Pu, p);
        R.v[t].bulge = bulgeLike(next, p, N.e);
      } else if (sharp_ && arcArcCarriers(last, next, p, b, b2)) {
        R.v[u].bulge = b;
        R.v[t].pt = p;
        R.v[t].bulge = b2;
      } else {
        fill();
      }
    }
    R.v.push_back({N.e, 0.0});
  }

  // The path's end meets its start.
  void close(GePolyline2d& R) const {
    const std::size_t m = R.v.size();
    if (m < 2) return;
    const AcGePoint2d F = R.v[0].pt, E = R.v[m - 1].pt;
    const AcGePoint2d V0 = w_.v[0].pt;
    if (near(E, F)) {
      R.v.pop_back();
      R.closed = true;
      return;
    }
    const bool closedSrc = w_.closed;
    auto meet = [&](const AcGePoint2d& p) {
      R.v[0].pt = p;
      R.v.pop_back();
      R.closed = true;
    };
    auto closingFill = [&] {
      R.v[m - 1].bulge = geArcBulge(x_ > 0, V0, E, F);
      R.closed = true;
    };
    const GeBulgeSeg first = R.segment(0), last = R.segment(static_cast<int>(m) - 2);
    if (first.kind() == GeBulgeSeg::kPoint || last.kind() == GeBulgeSeg::kPoint) {
      if (closedSrc) closingFill();
      return;
    }
    // With two vertices the first segment is the last: it meets nothing.
    // With three the two share vertex 1, which is no crossing: meeting there
    // would fold the whole offset onto one point.
    const AcGePoint2d v1 = R.v[1].pt, S = R.v[m - 2].pt;
    auto crossings = [&](const GeBulgeSeg& a, const GeBulgeSeg& b, AcGePoint2d q[2]) {
      if (m < 3) return 0;
      int n = boundedMeets(a, b, q, tol_);
      if (m != 3) return n;
      if (n == 2 && near(q[1], v1)) --n;
      if (n >= 1 && near(q[0], v1)) {
        q[0] = q[1];
        --n;
      }
      return n;
    };
    AcGePoint2d p, q[2];
    double b = 0.0, b2 = 0.0;
    if (!first.isArc() && !last.isArc()) {
      if (crossings(last, first, q) > 0) meet(q[0]);
      else if (closedSrc && sharp_ && lineCarriers(last, first, p)) meet(p);
      else if (closedSrc) closingFill();
    } else if (!first.isArc()) {
      const int n = crossings(last, first, q);
      if (n > 0) {
        p = n == 1 ? q[0] : nearer(q[0], q[1], F);
        R.v[m - 2].bulge = bulgeLike(last, S, p);
        meet(p);
      } else if (closedSrc && sharp_ && lineArcCarriers(first, last, false, p, b)) {
        R.v[m - 2].bulge = b;
        meet(p);
      } else if (closedSrc) {
        closingFill();
      }
    } else if (!last.isArc()) {
      const int n = crossings(first, last, q);
      if (n > 0) {
        p = n == 1 ? q[0] : nearer(q[0], q[1], F);
        R.v[0].bulge = bulgeLike(first, p, v1);
        meet(p);
      } else if (closedSrc && sharp_ && lineArcCarriers(last, first, true, p, b)) {
        R.v[0].bulge = b;
        meet(p);
      } else if (closedSrc) {
        closingFill();
      }
    } else {
      const int n = crossings(first, last, q);
      if (n > 0) {
        p = n == 1 ? q[0] : nearer(q[0], q[1], F);
        R.v[0].bulge = bulgeLike(first, p, v1);
        R.v[m - 2].bulge = bulgeLike(last, S, p);
        meet(p);
      } else if (closedSrc && sharp_ && arcArcCarriers(last, first, p, b, b2)) {
        R.v[m - 2].bulge = b;
        R.v[0].bulge = b2;
        meet(p);
      } else if (closedSrc) {
        closingFill();
      }
    }
  }

  const GePolyline2d& w_;
  const std::vector<GeBulgeSeg>& segs_;
  double x_;
  bool sharp_;
  AcGeTol tol_;
};

// Drops each vertex whose segment is a line shorter than the tolerance or
// an arc of no more radius than it (one pass: a removal changes no later
// segment but the closing one, which ends at the first vertex kept). The
// vertices kept move down in place: a vertex is read before anything is
// written over it.
void cleanRaw(GePolyline2d& R, double tol) {
  const int n = R.numVerts(), segs = R.numSegments();
  std::vector<GeBulgeVertex> out;
  out.reserve(R.v.size());
  for (int i = 0; i < n; ++i) {
    const GeBulgeVertex& v = R.v[static_cast<std::size_t>(i)];
    if (i >= segs) {  // the end vertex of an open path starts no segment
      out.push_back(v);
      continue;
    }
    const AcGePoint2d end = i + 1 < n ? R.v[static_cast<std::size_t>(i) + 1].pt : (out.empty() ? v.pt : out.front().pt);
    const GeBulgeSeg s(v.pt, end, v.bulge);
    const bool drop = s.kind() == GeBulgeSeg::kPoint || (s.isArc() ? s.radius() <= tol : v.pt.distanceTo(end) <= tol);
    if (!drop) out.push_back(v);
  }
  R.v = std::move(out);
}

// ---- index queries in groups ---------------------------------------------------------

// The index's answers for many boxes that come in order along a path, each
// lying near the one before (the segments or pieces of a path): one query
// for the box around each few of them, whose answer each box then filters.
// visit(i, keys) gets the keys query(boxOf(i)) would give, in the same
// (increasing) order; boxOf is asked for the boxes of a group (i in
// increasing order) before visit sees any of them.
constexpr std::size_t kQueryGroup = 8;

template <class BoxOf, class Visit>
void queryInGroups(const GeSegIndex& index, std::size_t count, BoxOf&& boxOf, Visit&& visit) {
  constexpr std::size_t kGroup = kQueryGroup;
  Box2d boxes[kGroup];
  std::vector<GeSegIndex::Key> near, keys;
  for (std::size_t first = 0; first < count; first += kGroup) {
    const std::size_t m = std::min(kGroup, count - first);
    Box2d all;
    for (std::size_t k = 0; k < m; ++k) {
      const Box2d b = boxOf(first + k);
      boxes[k] = Box2d(b.min, b.max);
      if (k == 0) {
        all = boxes[0];
      } else {
        all.min.x = std::min(all.min.x, boxes[k].min.x);
        all.min.y = std::min(all.min.y, boxes[k].min.y);
        all.max.x = std::max(all.max.x, boxes[k].max.x);
        all.max.y = std::max(all.max.y, boxes[k].max.y);
      }
    }
    near.clear();
    index.query(all, near);
    for (std::size_t k = 0; k < m; ++k) {
      keys.clear();
      for (const GeSegIndex::Key key : near)
        if (index.box(static_cast<std::size_t>(key)).meets(boxes[k])) keys.push_back(key);
      visit(first + k, keys);
    }
  }
}

// ---- slicing ---------------------------------------------------------------------

// A piece of the raw path between cuts: a whole segment of it, or a part
// (kept apart, so that the many uncut segments are not copied).
struct Piece {
  int raw = 0;             // the raw path's segment it comes from
  int part = -1;           // the part's place in Pieces::parts; -1 for the whole segment
  bool cutBefore = false;  // it starts at a cut (not at a plain vertex of the raw path)
  bool kept = true;
};

struct Pieces {
  const std::vector<GeBulgeSeg>& raw;
  std::vector<GeBulgeSeg> parts;
  std::vector<Piece> list;
  const GeBulgeSeg& seg(const Piece& p) const {
    return p.part < 0 ? raw[static_cast<std::size_t>(p.raw)] : parts[static_cast<std::size_t>(p.part)];
  }
};

struct Cut {
  int seg;
  double f;  // how far along the segment
  AcGePoint2d p;
};

bool near(const AcGePoint2d& a, const AcGePoint2d& b, double eps) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy <= eps * eps;
}

void slice(const GePolyline2d& R, const Source& src, double d, const Rules& rules, Pieces& pieces,
           std::vector<std::pair<int, int>>& overlaps) {
  const std::vector<GeBulgeSeg>& rs = pieces.raw;
  const AcGeTol tol(rules.tol, AcGeContext::gTol.equalVector());
  const double eps = rules.tol;
  const int n = static_cast<int>(rs.size());
  const GeSegIndex index(rs);
  std::vector<Cut> cuts;  // of every segment, sorted below
  std::vector<char> vertexCut(static_cast<std::size_t>(n), 0);
  auto addCut = [&](int i, const AcGePoint2d& p) {
    const GeBulgeSeg& s = rs[static_cast<std::size_t>(i)];
    if (near(p, s.start(), eps)) vertexCut[static_cast<std::size_t>(i)] = 1;
    else if (near(p, s.end(), eps)) {
      if (R.closed || i + 1 < n) vertexCut[static_cast<std::size_t>(R.next(i))] = 1;
    } else {
      cuts.push_back({i, s.fractionOf(p), p});
    }
  };
  auto boxOf = [&](std::size_t i) { return index.box(i).grown(eps); };
  queryInGroups(index, rs.size(), boxOf, [&](std::size_t at, const std::vector<GeSegIndex::Key>& keys) {
    const int i = static_cast<int>(at);
    const GeBulgeSeg& a = rs[at];
    for (const GeSegIndex::Key key : keys) {
      const int j = static_cast<int>(key);
      if (j <= i) continue;
      const GeBulgeSeg& b = rs[static_cast<std::size_t>(j)];
      const bool next = j == i + 1, wraps = R.closed && i == 0 && j == n - 1;
      const GeSegIntersection x = geIntersect(a, b, tol);
      if (x.kind == GeSegMeet::kApart) continue;
      if (x.kind == GeSegMeet::kOverlap && rules.dropOverlaps) overlaps.emplace_back(i, j);
      for (int k = 0; k < x.count; ++k) {
        const AcGePoint2d& p = x.pts[k];
        if (next && near(p, a.end(), eps)) continue;  // the vertex they share
        if (wraps && near(p, a.start(), eps)) continue;
        addCut(i, p);
        addCut(j, p);
      }
    }
  });
  // An open source: where the path comes within |d| of its ends.
  if (rules.cutAtEnds && !src.w().closed && !src.w().v.empty()) {
    const AcGePoint2d ends[2] = {src.w().v.front().pt, src.w().v.back().pt};
    const AcGePoint2d pathEnds[2] = {R.v.front().pt, R.v.back().pt};
    for (const AcGePoint2d& c : ends) {
      // The circle as two half circles.
      const AcGePoint2d east = c + AcGeVector2d(std::fabs(d), 0.0), west = c - AcGeVector2d(std::fabs(d), 0.0);
      const GeBulgeSeg halves[2] = {GeBulgeSeg(east, west, 1.0), GeBulgeSeg(west, east, 1.0)};
      std::vector<GeSegIndex::Key> keys;
      index.query(Box2d(c, c).grown(std::fabs(d) + eps), keys);
      for (const GeSegIndex::Key key : keys) {
        const int i = static_cast<int>(key);
        AcGePoint2d x[4];
        int k = 0;
        for (const GeBulgeSeg& half : halves) {
          const GeSegIntersection meet = geIntersect(rs[static_cast<std::size_t>(i)], half, tol);
          for (int h = 0; h < meet.count && k < 4; ++h)
            if (k == 0 || !near(x[k - 1], meet.pts[h], eps)) x[k++] = meet.pts[h];
        }
        for (int h = 0; h < k; ++h)
          if (R.closed || (!near(x[h], pathEnds[0], eps) && !near(x[h], pathEnds[1], eps))) addCut(i, x[h]);
      }
    }
  }
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.seg != b.seg ? a.seg < b.seg : a.f < b.f; });
  pieces.list.reserve(static_cast<std::size_t>(n) + cuts.size());
  pieces.parts.reserve(2 * cuts.size());
  std::size_t c = 0;
  for (int i = 0; i < n; ++i) {
    const GeBulgeSeg& s = rs[static_cast<std::size_t>(i)];
    if (c == cuts.size() || cuts[c].seg != i) {  // uncut
      pieces.list.push_back(Piece{i, -1, vertexCut[static_cast<std::size_t>(i)] != 0, true});
      continue;
    }
    AcGePoint2d from = s.start();
    bool first = true;
    auto emit = [&](const AcGePoint2d& to) {
      pieces.list.push_back(Piece{i, static_cast<int>(pieces.parts.size()),
                                  first ? vertexCut[static_cast<std::size_t>(i)] != 0 : true, true});
      pieces.parts.push_back(s.part(from, to));
      first = false;
      from = to;
    };
    for (; c < cuts.size() && cuts[c].seg == i; ++c)
      if (!near(cuts[c].p, from, eps) && !near(cuts[c].p, s.end(), eps)) emit(cuts[c].p);
    emit(s.end());
  }
}

// ---- which pieces stay ---------------------------------------------------------------

double boxGap(const Box2d& a, const Box2d& b) {
  const double dx = std::max({0.0, a.min.x - b.max.x, b.min.x - a.max.x});
  const double dy = std::max({0.0, a.min.y - b.max.y, b.min.y - a.max.y});
  // A hair short, so that rounding in an arc's box never makes the gap
  // exceed the distance of what the boxes hold.
  return std::sqrt(dx * dx + dy * dy) * (1.0 - 1e-12) - 1e-12;
}

// Where the two normals at a vertex sum to less than this, the source turns
// right back there; the chords that decide the side then run this fraction
// of each segment.
constexpr double kCuspNormals = 1e-6;
constexpr double kCuspStep = 1e-4;

// A lower bound of the distance between two segments from their carriers:
// a line lies no nearer another line than its ends do to that line's
// carrier (not at all when it crosses it), an arc no nearer another than
// its circle, and a line no nearer a circle than its nearest and farthest
// points from the centre allow. Points give 0.
double carrierGap(const GeBulgeSeg& a, const GeBulgeSeg& b) {
  if (a.kind() == GeBulgeSeg::kPoint || b.kind() == GeBulgeSeg::kPoint) return 0.0;
  // Distances by the square root of the squares (no library hypot): a bound
  // asked for every candidate, whose rounding the guard below covers.
  auto dist = [](const AcGePoint2d& p, const AcGePoint2d& q) {
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
  };
  if (a.isArc() && b.isArc()) {
    const double cc = dist(a.center(), b.center());
    return std::max({0.0, cc - a.radius() - b.radius(), std::fabs(a.radius() - b.radius()) - cc});
  }
  if (a.isArc() || b.isArc()) {
    const GeBulgeSeg& arc = a.isArc() ? a : b;
    const GeBulgeSeg& line = a.isArc() ? b : a;
    const AcGePoint2d& c = arc.center();
    const double nearest = line.distanceTo(c);
    const double farthest = std::max(dist(line.start(), c), dist(line.end(), c));
    return std::max({0.0, nearest - arc.radius(), arc.radius() - farthest});
  }
  // The ends of `from` against the carrier of `to`.
  auto lineGap = [&dist](const GeBulgeSeg& from, const GeBulgeSeg& to) {
    const AcGeVector2d u = (to.end() - to.start()) / dist(to.start(), to.end());
    const double p = u.crossProduct(from.start() - to.start()), q = u.crossProduct(from.end() - to.start());
    if ((p > 0.0) != (q > 0.0) || p == 0.0 || q == 0.0) return 0.0;
    return std::min(std::fabs(p), std::fabs(q));
  };
  return std::max(lineGap(a, b), lineGap(b, a));
}

// How far beyond the limit the carriers' bound must lie before the exact
// distance of two segments is left unasked, relative to the size of the
// job: far above the rounding of either computation, far below the slack
// the host and Cutshape allow (so that a piece and the segment it is the
// offset of, whose carriers lie exactly |d| apart, need no exact distance).
constexpr double kCarrierGapGuard = 1e-11;

class Keeper {
 public:
  Keeper(const Source& src, double d, double slack, double scale)
      : src_(src),
        index_(src.segs),
        absd_(std::fabs(d)),
        limit_(std::fabs(d) - slack),
        farEnough_(limit_ + kCarrierGapGuard * scale),
        want_(d > 0.0 ? 1 : -1) {}

  // Marks each piece kept or not. The pieces come in the raw path's order,
  // so the source segments near them are looked up a few pieces at a time.
  void mark(Pieces& pieces) {
    Box2d boxes[kQueryGroup];
    auto boxOf = [&](std::size_t i) {
      Box2d& box = boxes[i % kQueryGroup];
      box = pieces.seg(pieces.list[i]).box();
      return box.grown(absd_);
    };
    queryInGroups(index_, pieces.list.size(), boxOf, [&](std::size_t i, const std::vector<GeSegIndex::Key>& near) {
      Piece& p = pieces.list[i];
      p.kept = keeps(pieces.seg(p), boxes[i % kQueryGroup], near);
    });
  }

 private:
  // Whether the piece (its box given) stays at least |d| - slack from the
  // source, on the offset's side; near: the source segments whose boxes
  // meet the piece's box grown by |d|.
  bool keeps(const GeBulgeSeg& piece, const Box2d& box, const std::vector<GeSegIndex::Key>& near) {
    const std::vector<GeBulgeSeg>& segs = src_.segs;
    const AcGePoint2d m = piece.midPoint();
    // The segments within |d| of the piece; among them the one nearest its
    // middle, when that is no farther than |d|.
    int best = -1;
    double bestDist = HUGE_VAL;
    AcGePoint2d q;
    // Every point of the piece lies within half its length of its middle.
    const double halfLength = 0.5 * piece.length();
    for (const GeSegIndex::Key k : near) {
      const GeBulgeSeg& s = segs[static_cast<std::size_t>(k)];
      const AcGePoint2d c = s.closestPoint(m);
      const double dist = std::sqrt((c.x - m.x) * (c.x - m.x) + (c.y - m.y) * (c.y - m.y));
      if (dist - halfLength < limit_ && boxGap(box, index_.box(static_cast<std::size_t>(k))) < limit_ &&
          carrierGap(piece, s) < farEnough_ && piece.distanceTo(s) < limit_)
        return false;
      if (dist < bestDist || (dist == bestDist && static_cast<int>(k) < best)) {
        bestDist = dist;
        best = static_cast<int>(k);
        q = c;
      }
    }
    if (best < 0 || bestDist > absd_) nearest(m, best, bestDist, q);
    return sideAt(m, best, q) == want_;
  }

  // The segment nearest p: look in a box that grows until the nearest
  // segment found lies within it.
  void nearest(const AcGePoint2d& p, int& best, double& bestDist, AcGePoint2d& q) {
    const std::vector<GeBulgeSeg>& segs = src_.segs;
    double reach = std::max(absd_, 1e-9) * 1.25;
    for (;;) {
      keys_.clear();
      index_.query(Box2d(p, p).grown(reach), keys_);
      for (const GeSegIndex::Key k : keys_) {
        const AcGePoint2d c = segs[static_cast<std::size_t>(k)].closestPoint(p);
        const double dist = c.distanceTo(p);
        if (dist < bestDist || (dist == bestDist && static_cast<int>(k) < best)) {
          bestDist = dist;
          best = static_cast<int>(k);
          q = c;
        }
      }
      if (best >= 0 && bestDist <= reach) break;
      if (keys_.size() == segs.size()) break;
      reach = best >= 0 ? bestDist : reach * 4.0;
    }
  }

  // The side of the source p lies on, from its nearest point q on segment
  // best: 1 left of its travel, -1 right, 0 on it or neither.
  int sideAt(const AcGePoint2d& p, int best, const AcGePoint2d& q) const {
    const std::vector<GeBulgeSeg>& segs = src_.segs;
    const int n = static_cast<int>(segs.size());
    if (best < 0) return 0;
    const GeBulgeSeg& s = segs[static_cast<std::size_t>(best)];
    const bool closed = src_.w().closed;
    auto sign = [](double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); };
    // At a vertex, by the two segments' normals together; where the source
    // turns right back (a cusp), by the normals of the chords to points a
    // hair along each segment, which the segments' bending turns apart.
    auto atVertex = [&](const GeBulgeSeg& before, const GeBulgeSeg& after, const AcGePoint2d& v) {
      const AcGeVector2d normals = before.tangentAt(v).perpVector() + after.tangentAt(v).perpVector();
      int side = sign((p - v).dotProduct(normals));
      if (side == 0 || normals.length() < kCuspNormals) {
        const AcGePoint2d a = before.pointAt(1.0 - kCuspStep), b = after.pointAt(kCuspStep);
        side = sign((p - v).dotProduct((v - a).normal().perpVector() + (b - v).normal().perpVector()));
      }
      return side != 0 ? side : containment(p);
    };
    if (q == s.start() && (best > 0 || closed)) return atVertex(segs[static_cast<std::size_t>(best > 0 ? best - 1 : n - 1)], s, q);
    if (q == s.end() && (best + 1 < n || closed)) return atVertex(s, segs[static_cast<std::size_t>(best + 1 < n ? best + 1 : 0)], q);
    return sign(s.tangentAt(q).crossProduct(p - q));
  }

  // Where the source turns right back at a vertex: the side by whether a
  // closed source holds p (none for an open one).
  int containment(const AcGePoint2d& p) const {
    if (!src_.w().closed) return 0;
    const int where = geLoopContains(src_.w().v, p);
    if (where == 0) return 0;
    return (where > 0) == (src_.w().signedArea() > 0.0) ? 1 : -1;
  }

  const Source& src_;
  GeSegIndex index_;
  double absd_, limit_, farEnough_;
  int want_;
  std::vector<GeSegIndex::Key> keys_;
};

// Pieces lying along each other: a repeat of a kept piece the same way
// goes; two running opposite ways both go.
void dropOverlapping(Pieces& all, const std::vector<std::pair<int, int>>& overlaps, double tol) {
  if (overlaps.empty()) return;
  std::vector<Piece>& pieces = all.list;
  // The pieces of each raw segment: they are in order, so the first of each.
  std::vector<std::size_t> firstOf;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const std::size_t raw = static_cast<std::size_t>(pieces[k].raw);
    while (firstOf.size() <= raw) firstOf.push_back(k);
  }
  firstOf.push_back(pieces.size());
  auto range = [&](int raw) {
    const std::size_t r = static_cast<std::size_t>(raw);
    return std::make_pair(firstOf[r], r + 1 < firstOf.size() ? firstOf[r + 1] : pieces.size());
  };
  const AcGeTol t(tol, AcGeContext::gTol.equalVector());
  for (const auto& [i, j] : overlaps) {
    const auto [a0, a1] = range(i);
    const auto [b0, b1] = range(j);
    for (std::size_t a = a0; a < a1; ++a) {
      for (std::size_t b = b0; b < b1 && pieces[a].kept; ++b) {
        Piece& pa = pieces[a];
        Piece& pb = pieces[b];
        const GeBulgeSeg &sa = all.seg(pa), &sb = all.seg(pb);
        if (!pb.kept || sa.isArc() != sb.isArc() || !sb.isOn(sa.midPoint(), t)) continue;
        const bool same = sa.isArc() ? sa.isClockwise() == sb.isClockwise()
                                     : (sa.end() - sa.start()).dotProduct(sb.end() - sb.start()) > 0.0;
        pb.kept = false;
        if (!same) pa.kept = false;
      }
    }
  }
}

// ---- chaining -------------------------------------------------------------------------

// Piece starts by the grid cell they lie in.
class StartGrid {
 public:
  explicit StartGrid(double tol) : cell_(kCellTols * tol) {}
  void add(std::size_t piece, const AcGePoint2d& p) { cells_[key(cellOf(p.x), cellOf(p.y))].push_back(piece); }
  template <class F>
  void near(const AcGePoint2d& p, F&& visit) const {
    const std::int64_t cx = cellOf(p.x), cy = cellOf(p.y);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells_.find(key(cx + dx, cy + dy));
        if (it != cells_.end())
          for (const std::size_t k : it->second) visit(k);
      }
  }

 private:
  // Cell indices saturate at the grid's edge (points beyond it share the
  // outermost cells; the exact test still decides).
  std::int64_t cellOf(double v) const {
    const double c = std::floor(v / cell_);
    if (std::isnan(c)) return 0;
    return static_cast<std::int64_t>(std::clamp(c, -kGridCells, kGridCells));
  }
  struct Key {
    std::int64_t x, y;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ULL ^
                                        static_cast<std::uint64_t>(k.y));
    }
  };
  static Key key(std::int64_t x, std::int64_t y) { return Key{x, y}; }
  double cell_;
  std::unordered_map<Key, std::vector<std::size_t>, KeyHash> cells_;
};

// A chain: its pieces in order (each starting where the one before ends,
// within the tolerance).
struct Chain {
  std::vector<const Piece*> pieces;
  bool closed = false;
};

std::vector<Chain> stitch(const Pieces& all, double tol) {
  std::vector<const Piece*> kept;
  for (const Piece& p : all.list)
    if (p.kept) kept.push_back(&p);
  auto start = [&](std::size_t k) -> const AcGePoint2d& { return all.seg(*kept[k]).start(); };
  const std::size_t K = kept.size();
  // The grid is made the first time a chain does not go on at the next
  // piece in order (which, when it starts where the chain ends, is always
  // the one to take).
  std::unique_ptr<StartGrid> grid;
  std::vector<char> used(K, 0);
  std::vector<Chain> chains;
  for (std::size_t first = 0; first < K; ++first) {
    if (used[first]) continue;
    used[first] = 1;
    Chain chain;
    chain.pieces.push_back(kept[first]);
    std::size_t at = first;
    for (;;) {
      const AcGePoint2d end = all.seg(*chain.pieces.back()).end();
      if (chain.pieces.size() > 1 && near(end, start(first), tol)) {
        chain.closed = true;
        break;
      }
      // Of the pieces that start here, the first after this one in order.
      std::size_t next = (at + 1) % K;
      if (used[next] || !near(start(next), end, tol)) {
        if (!grid) {
          grid = std::make_unique<StartGrid>(tol);
          for (std::size_t k = 0; k < K; ++k) grid->add(k, start(k));
        }
        next = K;
        std::size_t bestGap = K;
        grid->near(end, [&](std::size_t c) {
          if (used[c] || !near(start(c), end, tol)) return;
          const std::size_t gap = (c + K - at) % K;
          if (gap < bestGap) {
            bestGap = gap;
            next = c;
          }
        });
      }
      if (next == K) break;
      used[next] = 1;
      chain.pieces.push_back(kept[next]);
      at = next;
    }
    chains.push_back(std::move(chain));
  }
  return chains;
}

// ---- merging and finishing ------------------------------------------------------------

// The chain's vertices (each piece's start), joining again what a cut split.
GePolyline2d mergeCuts(const Pieces& all, const Chain& chain) {
  auto continues = [&all](const Piece& a, const Piece& b) {
    if (a.raw == b.raw) return true;
    const GeBulgeSeg &sa = all.seg(a), &sb = all.seg(b);
    if (!b.cutBefore || sa.isArc() || sb.isArc()) return false;
    const AcGeVector2d u = sa.end() - sa.start(), v = sb.end() - sb.start();
    return std::fabs(u.normal().crossProduct(v.normal())) <= 1e-12 && u.dotProduct(v) > 0.0;
  };
  // Each run of pieces that continue one another becomes one vertex: the
  // run's start, and its bulge (the sum of its pieces' sweeps).
  auto absorb = [](GeBulgeVertex& run, double bulge) {
    if (run.bulge != 0.0) run.bulge = std::tan(std::atan(run.bulge) + std::atan(bulge));
  };
  GePolyline2d out;
  out.closed = chain.closed;
  out.v.reserve(chain.pieces.size() + 1);
  const Piece* last = nullptr;  // the last piece of the last run
  for (const Piece* p : chain.pieces) {
    const GeBulgeSeg& g = all.seg(*p);
    const double bulge = g.isArc() ? g.bulge() : 0.0;
    if (last && continues(*last, *p)) absorb(out.v.back(), bulge);
    else out.v.push_back({g.start(), bulge});
    last = p;
  }
  if (chain.closed && out.v.size() > 2 && continues(*last, *chain.pieces.front())) {
    absorb(out.v.back(), out.v.front().bulge);
    out.v.erase(out.v.begin());
  }
  if (!chain.closed) out.v.push_back({all.seg(*last).end(), 0.0});
  return out;
}

// Sweeps this close to a whole turn count as one.
constexpr double kWholeTurnMargin = 1e-9;

bool sameCircle(const GeBulgeSeg& a, const GeBulgeSeg& b, double tol) {
  if (std::fabs(a.radius() - b.radius()) > tol || a.center().distanceTo(b.center()) > tol) return false;
  // Merged into one they must stay short of a whole turn (an arc from a
  // point back to it has no bulge, and the circle would be lost).
  return a.sweep() + b.sweep() < kGeTwoPi - kWholeTurnMargin;
}

// Neighbouring collinear lines and arcs of one circle merged, in place.
void mergeAll(GePolyline2d& pl, double tol) {
  const int n = pl.numVerts();
  if (n < 2) return;
  const AcGeTol t(tol, tol);
  auto parallel = [](const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& c, const AcGeTol& tl) {
    return (b - a).normal().isParallelTo((c - b).normal(), tl);
  };
  std::vector<GeBulgeVertex> out;
  out.reserve(pl.v.size());
  out.push_back(pl.v[0]);
  for (int k = 1; k < n; ++k) {
    const GeBulgeVertex& c = pl.v[static_cast<std::size_t>(k)];
    const bool hasNext = k + 1 < n || pl.closed;
    bool merged = false;
    if (hasNext) {
      GeBulgeVertex& i = out.back();
      const AcGePoint2d cEnd = k + 1 < n ? pl.v[static_cast<std::size_t>(k) + 1].pt : out.front().pt;
      const GeBulgeSeg si(i.pt, c.pt, i.bulge), sc(c.pt, cEnd, c.bulge);
      if (si.isArc() && sc.isArc()) {
        if (sameCircle(si, sc, tol)) {
          i.bulge = geArcBulge(si.isClockwise(), si.center(), i.pt, cEnd);
          merged = true;
        }
      } else if (si.kind() == GeBulgeSeg::kLine && sc.kind() == GeBulgeSeg::kLine) {
        merged = parallel(i.pt, c.pt, cEnd, t);
      }
    }
    if (!merged) out.push_back(c);
  }
  const std::size_t m = out.size();
  if (pl.closed && m >= 3) {
    const GeBulgeSeg s0(out[0].pt, out[1].pt, out[0].bulge), sl(out[m - 1].pt, out[0].pt, out[m - 1].bulge);
    if (s0.isArc() && sl.isArc()) {
      if (sameCircle(s0, sl, tol)) {
        out[m - 1].bulge = geArcBulge(s0.isClockwise(), s0.center(), out[m - 1].pt, out[1].pt);
        out.erase(out.begin());
      }
    } else if (s0.kind() == GeBulgeSeg::kLine && sl.kind() == GeBulgeSeg::kLine) {
      if (parallel(out[m - 1].pt, out[0].pt, out[1].pt, AcGeContext::gTol)) out.erase(out.begin());
    }
  }
  pl.v = std::move(out);
}

}  // namespace

GeOffsetStatus run(const GePolyline2d& source, double d, const GeOffsetRules& rules, std::vector<GePolyline2d>& out) {
  if (!std::isfinite(d)) return GeOffsetStatus::kInvalid;
  for (const GeBulgeVertex& v : source.v)
    if (!std::isfinite(v.pt.x) || !std::isfinite(v.pt.y) || !std::isfinite(v.bulge)) return GeOffsetStatus::kInvalid;
  const double reach = kCellTols * rules.tol * kGridCells;
  if (std::fabs(d) >= reach) return GeOffsetStatus::kTooFar;
  for (const GeBulgeVertex& v : source.v)
    if (std::fabs(v.pt.x) >= reach || std::fabs(v.pt.y) >= reach) return GeOffsetStatus::kTooFar;

  Source src;
  cleanSource(source, src);
  if (src.segs.empty()) return GeOffsetStatus::kDegenerate;

  // 2, 3: the raw path.
  GePolyline2d R;
  if (rules.join == Rules::Join::kMiter) {
    R = miterPath(src, d, rules);
  } else if (!TrimBuilder(src, d, rules).build(R)) {
    return GeOffsetStatus::kOk;
  }
  cleanRaw(R, rules.tol);
  if (R.numSegments() == 0) return GeOffsetStatus::kOk;
  const AcGePoint2d origin = R.v.front().pt;

  double scale = std::max(std::fabs(d), 1.0);
  for (const GeBulgeSeg& s : src.segs)
    scale = std::max({scale, std::fabs(s.start().x), std::fabs(s.start().y), s.radius()});

  // 4, 5: pieces, and those that stay.
  const std::vector<GeBulgeSeg> rs = R.segments();
  std::vector<std::pair<int, int>> overlaps;
  Pieces pieces{rs, {}, {}};
  slice(R, src, d, rules, pieces, overlaps);
  if (d != 0.0) {
    Keeper keeper(src, d, rules.nearSlack + rules.nearSlackPerUnit * scale, scale);
    keeper.mark(pieces);
  }
  dropOverlapping(pieces, overlaps, rules.tol);

  // 6, 7: chains.
  for (const Chain& chain : stitch(pieces, rules.tol)) {
    if (rules.closedOnly && src.w().closed && !chain.closed) continue;
    GePolyline2d pl;
    if (rules.merge == Rules::Merge::kCuts) {
      pl = mergeCuts(pieces, chain);
    } else {
      pl.closed = chain.closed;
      pl.v.reserve(chain.pieces.size() + 1);
      for (const Piece* p : chain.pieces) {
        const GeBulgeSeg& g = pieces.seg(*p);
        pl.v.push_back({g.start(), g.isArc() ? g.bulge() : 0.0});
      }
      if (!chain.closed) pl.v.push_back({pieces.seg(*chain.pieces.back()).end(), 0.0});
      mergeAll(pl, rules.tol);
    }
    if (rules.tidy) {
      if (pl.closed) {
        if (std::fabs(pl.signedArea()) <= rules.tol * scale) continue;
        std::size_t k0 = 0;
        for (std::size_t k = 1; k < pl.v.size(); ++k)
          if (pl.v[k].pt.distanceTo(origin) < pl.v[k0].pt.distanceTo(origin) - rules.tol) k0 = k;
        std::rotate(pl.v.begin(), pl.v.begin() + static_cast<std::ptrdiff_t>(k0), pl.v.end());
      } else {
        double length = 0.0;
        for (std::size_t k = 0; k + 1 < pl.v.size(); ++k) length += pl.v[k].pt.distanceTo(pl.v[k + 1].pt);
        if (length <= rules.tol) continue;
      }
    }
    out.push_back(std::move(pl));
  }
  return GeOffsetStatus::kOk;
}

}  // namespace polyoffset

double geOffsetReach(const GeOffsetRules& rules) { return polyoffset::kCellTols * rules.tol * polyoffset::kGridCells; }

GeOffsetStatus geOffset(const GePolyline2d& source, double d, const GeOffsetRules& rules, std::vector<GePolyline2d>& out) {
  out.clear();
  return polyoffset::run(source, d, rules, out);
}

}  // namespace dv
