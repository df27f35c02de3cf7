#include "offsetengine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "ge/geboxindex.h"
#include "ge/gebulge.h"
#include "geomutil.h"
#include "pldir.h"

namespace cutshape {

AcGeTol& OffsetEngineTol() {
  static AcGeTol tol(kOffsetTol, kOffsetTol);
  return tol;
}

namespace {

using OffVertex = dv::PathVertex;
using OffPath = dv::PlinePath;
using Kind = OffPath::Kind;

bool isCurve(Kind k) { return k == OffPath::kLine || k == OffPath::kArc; }
bool near(const AcGePoint2d& a, const AcGePoint2d& b) { return a.distanceTo(b) <= OffsetEngineTol().equalPoint(); }

// Of two points, the one nearer to ref; the second at equal distance.
AcGePoint2d nearer(const AcGePoint2d& p1, const AcGePoint2d& p2, const AcGePoint2d& ref) {
  return ref.distanceTo(p2) <= ref.distanceTo(p1) ? p2 : p1;
}

// The segment kind of a vertex pair, by the polyline rules.
Kind kindOf(const AcGePoint2d& s, const AcGePoint2d& e, double bulge) {
  if (s.isEqualTo(e)) return OffPath::kCoincident;
  return bulge != 0.0 ? OffPath::kArc : OffPath::kLine;
}

AcGeCircArc2d arcOf(const AcGePoint2d& s, const AcGePoint2d& e, double bulge) {
  AcGeCircArc2d arc(s, 0.0);
  dv::geArcFromBulge(s, e, bulge, arc);
  return arc;
}

// One segment offset: a line, or an arc with the source's bulge.
struct Curve {
  bool arc = false;
  AcGePoint2d s, e;
  double bulge = 0.0;
  AcGeLineSeg2d line() const { return AcGeLineSeg2d(s, e); }
  AcGeCircArc2d circle() const { return arcOf(s, e, bulge); }
};

// The first curve of a trimmed offset (the rest deleted); false for none.
template <class C>
bool trimmedOffset(const C& curve, double x, AcGePoint2d& s, AcGePoint2d& e) {
  AcGeVoidPointerArray curves;
  curve.getTrimmedOffset(x, curves, AcGe::kFillet, AcGeContext::gTol);
  bool ok = false;
  for (int k = 0; k < curves.length(); ++k) {
    std::unique_ptr<AcGeCurve2d> c(static_cast<AcGeCurve2d*>(curves[k]));
    if (k == 0) ok = c->hasStartPoint(s) && c->hasEndPoint(e);
  }
  return ok;
}

// 0 made, -1 failure.
int OffsetLineSegAt(const OffPath& W, int i, double x, Curve& out) {
  AcGeLineSeg2d seg;
  if (!W.lineSeg(i, seg)) return -1;
  out.arc = false;
  out.bulge = 0.0;
  return trimmedOffset(seg, x, out.s, out.e) ? 0 : -1;
}

// 0 made, 1 the arc collapses, 2 no offset curve, -1 failure.
int OffsetArcSegAt(const OffPath& W, int i, double x, Curve& out) {
  AcGeCircArc2d arc;
  if (W.segKind(i) != OffPath::kArc || !W.arcSeg(i, arc)) return -1;
  const double bulge = W.v[static_cast<std::size_t>(i)].bulge;
  if (std::fabs(arc.radius() - std::fabs(x)) < kOffsetTol && arc.isClockWise() == (x <= 0)) return 1;
  AcGePoint2d s, e;
  if (!trimmedOffset(arc, x, s, e)) return 2;
  if (near(s, arc.center()) || near(e, arc.center())) return 1;
  out = Curve{true, s, e, bulge};
  return 0;
}

// 0 the bridge is a point (drop the segment), 1 the bridge of the arc's own
// chord, 2 the bridge between the neighbours' offsets, -1 failure.
int BridgeCollapsedArc(const OffPath& W, int i, double x, Curve& out) {
  const int n = W.numVerts();
  bool fallback = false;
  AcGePoint2d P, Q;
  Curve c;
  const int prev = (i - 1 + n) % n, next = (i + 1) % n;
  const Kind kp = W.segKind(prev), kn = W.segKind(next);
  if (kp == OffPath::kLine) {
    if (OffsetLineSegAt(W, prev, x, c) != 0) return -1;
    P = c.e;
  } else if (kp == OffPath::kArc && OffsetArcSegAt(W, prev, x, c) == 0) {
    P = c.e;
  } else {
    fallback = true;
  }
  if (kn == OffPath::kLine) {
    if (OffsetLineSegAt(W, next, x, c) != 0) return -1;
    Q = c.s;
  } else if (kn == OffPath::kArc && OffsetArcSegAt(W, next, x, c) == 0) {
    Q = c.s;
  } else {
    fallback = true;
  }
  int code = 2;
  if (fallback) {
    const AcGeLineSeg2d chord(W.v[static_cast<std::size_t>(i)].pt, W.v[static_cast<std::size_t>(next)].pt);
    if (!trimmedOffset(chord, x, P, Q)) return -1;
    code = 1;
  }
  if (near(P, Q)) code = 0;
  out = Curve{false, P, Q, 0.0};
  return code;
}

// The piece of W's segment f: 0 made (bridge tells a bridge line), 1 the
// segment gives none, -1 failure.
int pieceOf(const OffPath& W, int f, double x, Curve& N, bool& bridge) {
  bridge = false;
  const Kind k = W.segKind(f);
  if (k == OffPath::kLine) return OffsetLineSegAt(W, f, x, N) == 0 ? 0 : -1;
  if (k != OffPath::kArc) return 1;
  int code = OffsetArcSegAt(W, f, x, N);
  if (code == 0) return 0;
  if (code == -1) return -1;
  code = BridgeCollapsedArc(W, f, x, N);
  if (code == 0) return 1;
  if (code == -1) return -1;
  bridge = true;
  return 0;
}

void push(OffPath& R, const AcGePoint2d& p, double bulge) { R.v.push_back(OffVertex{p, bulge, 0.0, 0.0}); }

// The radius of the arc of a chord and bulge.
double arcRadius(const AcGePoint2d& s, const AcGePoint2d& e, double bulge) {
  const double b = std::fabs(bulge);
  return s.distanceTo(e) * (1 + b * b) / (4 * b);
}

// Removes each vertex whose segment is neither a line nor an arc, a line
// whose ends coincide within the tolerance, or an arc of radius at most the
// tolerance. One pass: a removal changes no later segment but the closing
// one, which ends at the first vertex kept.
void CleanupRawOffset(OffPath& R) {
  const int n = R.numVerts();
  const int segs = R.numSegments();
  std::vector<OffVertex> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const OffVertex& v = R.v[static_cast<std::size_t>(i)];
    if (i >= segs) {  // the end vertex of an open path starts no segment
      out.push_back(v);
      continue;
    }
    const AcGePoint2d end = i + 1 < n ? R.v[static_cast<std::size_t>(i) + 1].pt : (out.empty() ? v.pt : out.front().pt);
    const Kind k = (n == 1) ? OffPath::kPoint : kindOf(v.pt, end, v.bulge);
    bool drop = !isCurve(k);
    if (k == OffPath::kLine) drop = near(v.pt, end);
    if (k == OffPath::kArc) drop = arcRadius(v.pt, end, v.bulge) <= kOffsetTol;
    if (!drop) out.push_back(v);
  }
  R.v = std::move(out);
}

int arcMeetsLine(const AcGeCircArc2d& arc, const AcGeLinearEnt2d& line, AcGePoint2d& p1, AcGePoint2d& p2,
                 const AcGeTol& tol) {
  int n = 0;
  if (!arc.intersectWith(line, n, p1, p2, tol)) return 0;
  return n;
}
int arcMeetsArc(const AcGeCircArc2d& a, const AcGeCircArc2d& b, AcGePoint2d& p1, AcGePoint2d& p2,
                const AcGeTol& tol) {
  int n = 0;
  if (!a.intersectWith(b, n, p1, p2, tol)) return 0;
  return n;
}

}  // namespace

double GetArcBulgeCw(bool cw, const AcGePoint2d& centre, const AcGePoint2d& start, const AcGePoint2d& end) {
  if (start == end) return 0.0;
  const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
  const double a1 = std::atan2(end.y - centre.y, end.x - centre.x);
  double sweep = cw ? a0 - a1 : a1 - a0;
  while (sweep < 0.0) sweep += kTwoPi;
  while (sweep >= kTwoPi) sweep -= kTwoPi;
  const double b = std::tan(sweep / 4);
  return cw ? -b : b;
}

bool IntersectLines(const AcGeLineSeg2d& l1, const AcGeLineSeg2d& l2, AcGePoint2d& pt, const AcGeTol& tol) {
  AcGeLine2d a, b;
  l1.getLine(a);
  l2.getLine(b);
  if (a.isParallelTo(b, tol)) return false;
  return a.intersectWith(b, pt, tol);
}

bool IntersectLineArc(const AcGeLineSeg2d& line, const AcGeCircArc2d& arc, bool arcFollows, AcGePoint2d& pt,
                      double& bulge, const AcGeTol& tol) {
  AcGeLine2d carrier;
  line.getLine(carrier);
  AcGePoint2d p1, p2;
  const int n = arcMeetsLine(AcGeCircArc2d(arc.center(), arc.radius()), carrier, p1, p2, tol);
  if (n == 0) return false;
  pt = p1;
  if (n == 2) {
    if (line.isOn(p1, tol)) {
      pt = p2;
    } else if (line.isOn(p2)) {
      pt = p1;
    } else {
      const AcGePoint2d ref = arcFollows ? line.endPoint() : line.startPoint();
      pt = ref.distanceTo(p2) < ref.distanceTo(p1) ? p2 : p1;
    }
  }
  const bool cw = arc.isClockWise();
  bulge = arcFollows ? GetArcBulgeCw(cw, arc.center(), pt, arc.endPoint())
                     : GetArcBulgeCw(cw, arc.center(), arc.startPoint(), pt);
  return true;
}

bool IntersectArcArc(const AcGeCircArc2d& a1, const AcGeCircArc2d& a2, AcGePoint2d& pt, double& bulge1,
                     double& bulge2, const AcGeTol& tol) {
  AcGePoint2d p1, p2;
  const int n = arcMeetsArc(AcGeCircArc2d(a1.center(), a1.radius()), AcGeCircArc2d(a2.center(), a2.radius()), p1,
                            p2, tol);
  if (n == 0) return false;
  const bool cw1 = a1.isClockWise();
  pt = p1;
  if (n == 2) {
    if (a1.isOn(p1, tol)) {
      pt = p2;
    } else if (a1.isOn(p2)) {
      pt = p1;
    } else {
      const double b1 = GetArcBulgeCw(cw1, a1.center(), a1.startPoint(), p1);
      const double b2 = GetArcBulgeCw(cw1, a1.center(), a1.startPoint(), p2);
      if (std::fabs(b2) < std::fabs(b1)) pt = p2;
    }
  }
  bulge1 = GetArcBulgeCw(cw1, a1.center(), a1.startPoint(), pt);
  bulge2 = GetArcBulgeCw(a2.isClockWise(), a2.center(), pt, a2.endPoint());
  return true;
}

dv::PlinePath BuildWorkPline(const AcDbPolyline* source) {
  OffPath W;
  W.closed = source->isClosed();
  const unsigned n = source->numVerts();
  for (unsigned i = 0; i < n; ++i) {
    const AcDbPolyline::SegType t = source->segType(i);
    const bool last = !W.closed && i + 1 == n;
    if (t != AcDbPolyline::kLine && t != AcDbPolyline::kArc && !last) continue;
    AcGePoint2d p;
    double bulge = 0.0;
    source->getPointAt(i, p);
    source->getBulgeAt(i, bulge);
    push(W, p, last ? 0.0 : bulge);
  }
  // An open source whose end vertices all start nothing keeps no segment.
  if (!W.closed && W.numVerts() == 1) W.v.clear();
  return W;
}

bool BuildRawOffset(const OffPath& W, OffPath& R, double x, CornerMode mode) {
  const AcGeTol& tol = OffsetEngineTol();
  const bool fillCw = x > 0;
  const bool sharp = mode == CornerMode::kSharp;
  R.v.clear();
  R.closed = false;

  // The first segment that gives a piece starts R.
  const int segs = W.numSegments();
  int first = -1;
  for (int f = 0; f < W.numVerts() && first < 0; ++f) {
    if (!isCurve(W.segKind(f))) return false;
    Curve N;
    bool bridge = false;
    const int rc = pieceOf(W, f, x, N, bridge);
    if (rc == -1) return false;
    if (rc == 1) continue;
    push(R, N.s, N.arc ? N.bulge : 0.0);
    push(R, N.e, 0.0);
    first = f;
  }
  if (first < 0) return false;

  for (int f = first + 1; f < segs; ++f) {
    while (R.v.size() >= 2 && !isCurve(R.segKind(R.numVerts() - 2))) R.v.pop_back();
    if (R.v.size() < 2) continue;
    Curve N;
    bool bridge = false;
    const int rc = pieceOf(W, f, x, N, bridge);
    if (rc == -1) return false;
    if (rc == 1) continue;
    const std::size_t t = R.v.size() - 1, u = t - 1;
    const AcGePoint2d L = R.v[t].pt, Pu = R.v[u].pt;
    const AcGePoint2d V = W.v[static_cast<std::size_t>(f)].pt;
    if (near(N.s, L)) {
      if (N.arc) R.v[t].bulge = N.bulge;
      push(R, N.e, 0.0);
      continue;
    }
    // A fill arc about the source corner from L to a, then a.
    const auto fill = [&] {
      R.v[t].bulge = GetArcBulgeCw(fillCw, V, L, N.s);
      push(R, N.s, N.arc ? N.bulge : 0.0);
    };
    const bool lastIsArc = R.segKind(static_cast<int>(u)) == OffPath::kArc;
    const AcGeLineSeg2d lastLine(Pu, L);
    const AcGeCircArc2d lastArc = lastIsArc ? arcOf(Pu, L, R.v[u].bulge) : AcGeCircArc2d();
    AcGePoint2d p, p1, p2;
    double b = 0.0, b2 = 0.0;
    if (!N.arc) {
      const AcGeLineSeg2d nLine = N.line();
      if (!lastIsArc) {
        if (lastLine.intersectWith(nLine, p, tol)) R.v[t].pt = p;
        else if (!bridge && sharp && IntersectLines(lastLine, nLine, p, tol)) R.v[t].pt = p;
        else fill();
      } else {
        const int n = arcMeetsLine(lastArc, nLine, p1, p2, tol);
        if (n > 0) {
          p = n == 1 ? p1 : nearer(p1, p2, bridge ? L : N.s);
          R.v[t].pt = p;
          R.v[u].bulge = GetArcBulgeCw(lastArc.isClockWise(), lastArc.center(), Pu, p);
        } else if (!bridge && sharp && IntersectLineArc(nLine, lastArc, false, p, b, tol)) {
          R.v[u].bulge = b;
          R.v[t].pt = p;
        } else {
          fill();
        }
      }
    } else {
      const AcGeCircArc2d nArc = N.circle();
      const bool srcCw = N.bulge < 0;
      if (!lastIsArc) {
        const int n = arcMeetsLine(nArc, lastLine, p1, p2, tol);
        if (n > 0) {
          p = n == 1 ? p1 : nearer(p1, p2, L);
          R.v[t].pt = p;
          R.v[t].bulge = GetArcBulgeCw(srcCw, nArc.center(), p, N.e);
        } else if (!sharp || !IntersectLineArc(lastLine, nArc, true, p, b, tol)) {
          fill();
        } else {
          R.v[t].pt = p;
          R.v[t].bulge = b;
        }
      } else {
        const int n = arcMeetsArc(lastArc, nArc, p1, p2, tol);
        if (n > 0) {
          p = n == 1 ? p1 : nearer(p1, p2, L);
          R.v[t].pt = p;
          R.v[u].bulge = GetArcBulgeCw(lastArc.isClockWise(), lastArc.center(), Pu, p);
          R.v[t].bulge = GetArcBulgeCw(srcCw, nArc.center(), p, N.e);
        } else if (!sharp) {
          fill();
        } else if (IntersectArcArc(lastArc, nArc, p, b, b2, tol)) {
          R.v[u].bulge = b;
          R.v[t].pt = p;
          R.v[t].bulge = b2;
        } else {
          fill();
        }
      }
    }
    push(R, N.e, 0.0);
  }

  // Closing.
  const std::size_t m = R.v.size();
  if (m < 2) return true;
  const AcGePoint2d F = R.v[0].pt, E = R.v[m - 1].pt;
  const AcGePoint2d V0 = W.v[0].pt;
  if (near(E, F)) {
    R.v.pop_back();
    R.closed = true;
    return true;
  }
  const bool closedSrc = W.closed;
  const auto meet = [&](const AcGePoint2d& p) {
    R.v[0].pt = p;
    R.v.pop_back();
    R.closed = true;
  };
  const auto closingFill = [&] {
    R.v[m - 1].bulge = GetArcBulgeCw(fillCw, V0, E, F);
    R.closed = true;
  };
  const Kind kFirst = R.segKind(0), kLast = R.segKind(static_cast<int>(m) - 2);
  // With two vertices the first segment is the last one: it meets nothing.
  const bool distinct = m >= 3;
  const AcGePoint2d v1 = R.v[1].pt, S = R.v[m - 2].pt;
  // With three the two share vertex 1, which is no crossing: meeting there
  // would fold the whole offset onto one point.
  const auto crossing = [&](int n, AcGePoint2d& q1, AcGePoint2d& q2) {
    if (m != 3) return n;
    if (n == 2 && near(q2, v1)) --n;
    if (n >= 1 && near(q1, v1)) {
      q1 = q2;
      --n;
    }
    return n;
  };
  AcGePoint2d p, p1, p2;
  double b = 0.0, b2 = 0.0;
  if (!isCurve(kFirst) || !isCurve(kLast)) {
    if (closedSrc) closingFill();
    return true;
  }
  const AcGeLineSeg2d firstLine(F, v1), lastLine(S, E);
  const AcGeCircArc2d firstArc = kFirst == OffPath::kArc ? arcOf(F, v1, R.v[0].bulge) : AcGeCircArc2d();
  const AcGeCircArc2d lastArc = kLast == OffPath::kArc ? arcOf(S, E, R.v[m - 2].bulge) : AcGeCircArc2d();
  if (kFirst == OffPath::kLine && kLast == OffPath::kLine) {
    if (distinct && lastLine.intersectWith(firstLine, p, tol) && crossing(1, p, p2) == 1) meet(p);
    else if (closedSrc && sharp && IntersectLines(lastLine, firstLine, p, tol)) meet(p);
    else if (closedSrc) closingFill();
  } else if (kFirst == OffPath::kLine) {
    const int n = distinct ? crossing(arcMeetsLine(lastArc, firstLine, p1, p2, tol), p1, p2) : 0;
    if (n > 0) {
      p = n == 1 ? p1 : nearer(p1, p2, F);
      R.v[m - 2].bulge = GetArcBulgeCw(lastArc.isClockWise(), lastArc.center(), S, p);
      meet(p);
    } else if (closedSrc && sharp && IntersectLineArc(firstLine, lastArc, false, p, b, tol)) {
      R.v[m - 2].bulge = b;
      meet(p);
    } else if (closedSrc) {
      closingFill();
    }
  } else if (kLast == OffPath::kLine) {
    const int n = distinct ? crossing(arcMeetsLine(firstArc, lastLine, p1, p2, tol), p1, p2) : 0;
    if (n > 0) {
      p = n == 1 ? p1 : nearer(p1, p2, F);
      R.v[0].bulge = GetArcBulgeCw(firstArc.isClockWise(), firstArc.center(), p, v1);
      meet(p);
    } else if (closedSrc && sharp && IntersectLineArc(lastLine, firstArc, true, p, b, tol)) {
      R.v[0].bulge = b;
      meet(p);
    } else if (closedSrc) {
      closingFill();
    }
  } else {
    const int n = distinct ? crossing(arcMeetsArc(firstArc, lastArc, p1, p2, tol), p1, p2) : 0;
    if (n > 0) {
      p = n == 1 ? p1 : nearer(p1, p2, F);
      R.v[0].bulge = GetArcBulgeCw(firstArc.isClockWise(), firstArc.center(), p, v1);
      R.v[m - 2].bulge = GetArcBulgeCw(lastArc.isClockWise(), lastArc.center(), S, p);
      meet(p);
    } else if (closedSrc && sharp && IntersectArcArc(lastArc, firstArc, p, b, b2, tol)) {
      R.v[m - 2].bulge = b;
      R.v[0].bulge = b2;
      meet(p);
    } else if (closedSrc) {
      closingFill();
    }
  }
  return true;
}

namespace {

// One segment of a path as a kernel curve.
struct SegCurve {
  Kind kind = OffPath::kEmpty;
  AcGeLineSeg2d line;
  AcGeCircArc2d arc;
  const AcGeCurve2d& curve() const {
    if (kind == OffPath::kArc) return arc;
    return line;
  }
};

dv::Box2d lineBox(const AcGePoint2d& a, const AcGePoint2d& b) { return dv::Box2d(a, b); }

// The extents of an arc: its ends and the axis points its sweep passes.
dv::Box2d arcBox(const AcGeCircArc2d& arc) {
  const AcGePoint2d s = arc.startPoint(), e = arc.endPoint(), c = arc.center();
  double minx = std::min(s.x, e.x), maxx = std::max(s.x, e.x);
  double miny = std::min(s.y, e.y), maxy = std::max(s.y, e.y);
  const double base = std::atan2(arc.refVec().y, arc.refVec().x);
  const double lo = arc.isClockWise() ? base - arc.endAng() : base + arc.startAng();
  const double hi = arc.isClockWise() ? base - arc.startAng() : base + arc.endAng();
  const double r = arc.radius();
  for (int k = 0; k < 4; ++k) {
    double a = k * kTwoPi / 4;
    while (a < lo) a += kTwoPi;
    while (a >= lo + kTwoPi) a -= kTwoPi;
    if (a > hi) continue;
    const double px = c.x + r * std::cos(a), py = c.y + r * std::sin(a);
    minx = std::min(minx, px);
    maxx = std::max(maxx, px);
    miny = std::min(miny, py);
    maxy = std::max(maxy, py);
  }
  return dv::Box2d(AcGePoint2d(minx, miny), AcGePoint2d(maxx, maxy));
}

// The segments of a path as curves, and the box index of its line and arc
// segments (keyed by segment index).
struct IndexedPath {
  std::vector<SegCurve> segs;
  std::vector<dv::Box2d> boxes;  // by segment index
  dv::BoxIndex2d index;

  explicit IndexedPath(const OffPath& P) {
    const int n = P.numSegments();
    segs.resize(static_cast<std::size_t>(std::max(n, 0)));
    boxes.resize(segs.size());
    std::vector<std::pair<dv::BoxIndex2d::Key, dv::Box2d>> entries;
    entries.reserve(segs.size());
    for (int i = 0; i < n; ++i) {
      SegCurve& s = segs[static_cast<std::size_t>(i)];
      dv::Box2d& box = boxes[static_cast<std::size_t>(i)];
      s.kind = P.segKind(i);
      if (s.kind == OffPath::kLine && P.lineSeg(i, s.line)) box = lineBox(s.line.startPoint(), s.line.endPoint());
      else if (s.kind == OffPath::kArc && P.arcSeg(i, s.arc)) box = arcBox(s.arc);
      else s.kind = OffPath::kEmpty;
      if (s.kind != OffPath::kEmpty) entries.emplace_back(static_cast<dv::BoxIndex2d::Key>(i), box);
    }
    index.build(std::move(entries));
  }
};

// The distance between two boxes (0 when they meet), shortened by a hair
// so that rounding in an arc's box never makes it exceed the distance of
// what the boxes hold.
constexpr double kBoxGapSlack = 1e-12;
double boxGap(const dv::Box2d& a, const dv::Box2d& b) {
  const double dx = std::max({0.0, a.min.x - b.max.x, b.min.x - a.max.x});
  const double dy = std::max({0.0, a.min.y - b.max.y, b.min.y - a.max.y});
  return std::hypot(dx, dy) * (1 - kBoxGapSlack) - kBoxGapSlack;
}

// Inserts p into the cut list (distance from the segment's start, point):
// before the first entry farther than its distance + the tolerance, not at
// all when an entry lies within the tolerance of it or it lies beyond the
// last entry.
void insertCut(std::vector<std::pair<double, AcGePoint2d>>& list, const AcGePoint2d& start, const AcGePoint2d& p) {
  const double e = start.distanceTo(p);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (std::fabs(it->first - e) <= kOffsetTol) return;
    if (it->first > e + kOffsetTol) {
      list.insert(it, {e, p});
      return;
    }
  }
}

// Whether the piece comes nearer to W than |x| - the tolerance.
bool IsTooCloseToPline(const IndexedPath& W, const OffsetPiece& piece, double absX, std::vector<dv::BoxIndex2d::Key>& keys) {
  SegCurve pc;
  dv::Box2d box;
  if (piece.bulge != 0.0 && !piece.s.isEqualTo(piece.e)) {
    pc.kind = OffPath::kArc;
    pc.arc = arcOf(piece.s, piece.e, piece.bulge);
    box = arcBox(pc.arc);
  } else {
    pc.kind = OffPath::kLine;
    pc.line.set(piece.s, piece.e);
    box = lineBox(piece.s, piece.e);
  }
  keys.clear();
  W.index.query(box.grown(absX), keys);
  for (const dv::BoxIndex2d::Key k : keys) {
    // The gap between the boxes never exceeds the distance: boxes at least
    // |x| - the tolerance apart need no closer look.
    if (boxGap(box, W.boxes[static_cast<std::size_t>(k)]) >= absX - kOffsetTol) continue;
    const SegCurve& s = W.segs[static_cast<std::size_t>(k)];
    const double dist = pc.curve().distanceTo(s.curve());
    if (absX - dist > kOffsetTol) return true;
  }
  return false;
}

}  // namespace

void SplitOffsetLoops(const OffPath& W, const OffPath& R, std::vector<OffsetPiece>& pieces, double absX) {
  const AcGeTol& tol = OffsetEngineTol();
  const AcGeTol& gTol = AcGeContext::gTol;
  const IndexedPath rIdx(R), wIdx(W);
  const int n = R.numVerts();
  const int segs = static_cast<int>(rIdx.segs.size());
  std::vector<dv::BoxIndex2d::Key> keys, wKeys;
  std::vector<std::pair<double, AcGePoint2d>> cuts;
  for (int c = 0; c < segs; ++c) {
    const SegCurve& sc = rIdx.segs[static_cast<std::size_t>(c)];
    if (!isCurve(sc.kind)) continue;
    const bool cArc = sc.kind == OffPath::kArc;
    const AcGePoint2d start = cArc ? sc.arc.startPoint() : sc.line.startPoint();
    const AcGePoint2d end = cArc ? sc.arc.endPoint() : sc.line.endPoint();
    cuts.clear();
    cuts.emplace_back(0.0, start);
    cuts.emplace_back(start.distanceTo(end), end);

    keys.clear();
    rIdx.index.query((cArc ? arcBox(sc.arc) : lineBox(start, end)).grown(2 * kOffsetTol), keys);
    std::sort(keys.begin(), keys.end());
    for (const dv::BoxIndex2d::Key key : keys) {
      const int f = static_cast<int>(key);
      const int gap = std::abs(c - f);
      if (f == c || gap == 1 || gap == n - 1) continue;
      const SegCurve& sf = rIdx.segs[static_cast<std::size_t>(f)];
      const bool fArc = sf.kind == OffPath::kArc;
      AcGePoint2d p1, p2;
      int count = 0;
      if (!cArc && !fArc) {
        count = sc.line.intersectWith(sf.line, p1, tol) ? 1 : 0;
      } else if (cArc && !fArc) {
        count = arcMeetsLine(sc.arc, sf.line, p1, p2, tol);
      } else if (!cArc) {
        count = arcMeetsLine(sf.arc, sc.line, p1, p2, gTol);
      } else {
        count = arcMeetsArc(sc.arc, sf.arc, p1, p2, gTol);
      }
      if (count >= 1) insertCut(cuts, start, p1);
      if (count == 2) {
        const bool oneLine = cArc != fArc;
        const AcGePoint2d fs = fArc ? sf.arc.startPoint() : sf.line.startPoint();
        const AcGePoint2d fe = fArc ? sf.arc.endPoint() : sf.line.endPoint();
        if (!(oneLine && (near(p2, fs) || near(p2, fe)))) insertCut(cuts, start, p2);
      }
    }
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      const AcGePoint2d& g = cuts[k].second;
      const AcGePoint2d& h = cuts[k + 1].second;
      OffsetPiece piece{g, h, 0.0};
      if (cArc) piece.bulge = GetArcBulgeCw(sc.arc.isClockWise(), sc.arc.center(), g, h);
      if (!IsTooCloseToPline(wIdx, piece, absX, wKeys)) pieces.push_back(piece);
    }
  }
}

namespace {

// Open chains by the cell of their last vertex: a piece's chain is found
// among the chains whose end lies in the 3 x 3 cells around its start.
class ChainEnds {
 public:
  void add(int chain, const AcGePoint2d& p) { cells_[keyOf(cellOf(p.x), cellOf(p.y))].push_back(chain); }
  void remove(int chain, const AcGePoint2d& p) {
    auto it = cells_.find(keyOf(cellOf(p.x), cellOf(p.y)));
    if (it == cells_.end()) return;
    auto& list = it->second;
    list.erase(std::find(list.begin(), list.end(), chain));
    if (list.empty()) cells_.erase(it);
  }
  // The first chain (lowest index) whose end lies within the tolerance of p.
  int find(const std::vector<OffPath>& chains, const AcGePoint2d& p) const {
    int best = -1;
    const std::int64_t cx = cellOf(p.x), cy = cellOf(p.y);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells_.find(keyOf(cx + dx, cy + dy));
        if (it == cells_.end()) continue;
        for (const int k : it->second) {
          if ((best < 0 || k < best) && near(chains[static_cast<std::size_t>(k)].v.back().pt, p)) best = k;
        }
      }
    }
    return best;
  }

 private:
  static constexpr double kCell = 4 * kOffsetTol;
  static std::int64_t cellOf(double v) { return static_cast<std::int64_t>(std::floor(v / kCell)); }
  struct Key {
    std::int64_t x, y;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::int64_t>()(k.x * 0x9E3779B97F4A7C15LL ^ k.y);
    }
  };
  static Key keyOf(std::int64_t x, std::int64_t y) { return Key{x, y}; }
  std::unordered_map<Key, std::vector<int>, KeyHash> cells_;
};

}  // namespace

void ChainOffsetSegments(const std::vector<OffsetPiece>& pieces, std::vector<OffPath>& results) {
  results.clear();
  ChainEnds ends;
  for (const OffsetPiece& piece : pieces) {
    const int k = ends.find(results, piece.s);
    if (k < 0) {
      OffPath chain;
      push(chain, piece.s, piece.bulge);
      push(chain, piece.e, 0.0);
      results.push_back(std::move(chain));
      ends.add(static_cast<int>(results.size()) - 1, piece.e);
      continue;
    }
    OffPath& chain = results[static_cast<std::size_t>(k)];
    ends.remove(k, chain.v.back().pt);
    chain.v.back().bulge = piece.bulge;
    push(chain, piece.e, 0.0);
    if (near(chain.v.front().pt, piece.e)) {
      chain.v.pop_back();
      chain.closed = true;
    } else {
      ends.add(k, piece.e);
    }
  }
}

namespace {

// Sweeps this close to a whole turn count as one.
constexpr double kWholeTurnMargin = 1e-9;

// Two arcs of one circle that together stay short of a whole turn: merged
// into one they would otherwise close on themselves (an arc from a point to
// the same point has bulge 0, and the circle would be lost).
bool mergeableArcs(const AcGeCircArc2d& a, double bulgeA, const AcGeCircArc2d& b, double bulgeB) {
  if (std::fabs(a.radius() - b.radius()) > kOffsetTol || a.center().distanceTo(b.center()) > kOffsetTol) return false;
  const double sweep = 4 * (std::atan(std::fabs(bulgeA)) + std::atan(std::fabs(bulgeB)));
  return sweep < kTwoPi - kWholeTurnMargin;
}

}  // namespace

void MergeCollinearSegments(OffPath& pl) {
  const int n = pl.numVerts();
  if (n < 2) return;
  const AcGeTol& tol = OffsetEngineTol();
  // One pass: the kept vertices so far; the last one's segment runs to the
  // next input vertex, and a merge drops that vertex and looks again.
  std::vector<OffVertex> out;
  out.reserve(static_cast<std::size_t>(n));
  out.push_back(pl.v[0]);
  for (int k = 1; k < n; ++k) {
    const OffVertex& c = pl.v[static_cast<std::size_t>(k)];
    const bool hasNext = k + 1 < n || pl.closed;
    bool merged = false;
    if (hasNext) {
      OffVertex& i = out.back();
      const AcGePoint2d cEnd = k + 1 < n ? pl.v[static_cast<std::size_t>(k) + 1].pt : out.front().pt;
      const Kind ki = kindOf(i.pt, c.pt, i.bulge), kc = kindOf(c.pt, cEnd, c.bulge);
      if (ki == OffPath::kArc && kc == OffPath::kArc) {
        const AcGeCircArc2d ai = arcOf(i.pt, c.pt, i.bulge), ac = arcOf(c.pt, cEnd, c.bulge);
        if (mergeableArcs(ai, i.bulge, ac, c.bulge)) {
          i.bulge = GetArcBulgeCw(ai.isClockWise(), ai.center(), i.pt, cEnd);
          merged = true;
        }
      } else if (ki == OffPath::kLine && kc == OffPath::kLine) {
        merged = AcGeLineSeg2d(i.pt, c.pt).isParallelTo(AcGeLineSeg2d(c.pt, cEnd), tol);
      }
    }
    if (!merged) out.push_back(c);
  }
  const std::size_t m = out.size();
  if (pl.closed && m >= 3) {
    const Kind k0 = kindOf(out[0].pt, out[1].pt, out[0].bulge);
    const Kind kl = kindOf(out[m - 1].pt, out[0].pt, out[m - 1].bulge);
    if (k0 == OffPath::kArc && kl == OffPath::kArc) {
      const AcGeCircArc2d a0 = arcOf(out[0].pt, out[1].pt, out[0].bulge);
      const AcGeCircArc2d al = arcOf(out[m - 1].pt, out[0].pt, out[m - 1].bulge);
      if (mergeableArcs(a0, out[0].bulge, al, out[m - 1].bulge)) {
        out[m - 1].bulge = GetArcBulgeCw(a0.isClockWise(), a0.center(), out[m - 1].pt, out[1].pt);
        out.erase(out.begin());
      }
    } else if (k0 == OffPath::kLine && kl == OffPath::kLine) {
      if (AcGeLineSeg2d(out[0].pt, out[1].pt).isParallelTo(AcGeLineSeg2d(out[m - 1].pt, out[0].pt)))
        out.erase(out.begin());
    }
  }
  pl.v = std::move(out);
}

bool OffsetWorkPline(const OffPath& W, double x, CornerMode mode, std::vector<OffPath>& results) {
  results.clear();
  OffPath R;
  if (!BuildRawOffset(W, R, x, mode)) return false;
  CleanupRawOffset(R);
  std::vector<OffsetPiece> pieces;
  SplitOffsetLoops(W, R, pieces, std::fabs(x));
  ChainOffsetSegments(pieces, results);
  return true;
}

bool OffsetPolyline(const AcDbPolyline* source, double d, CornerMode mode, std::vector<OffPath>& results) {
  results.clear();
  const OffPath W = BuildWorkPline(source);
  if (W.numSegments() < 1) return false;
  // The orientation test runs on W as a polyline.
  AcDbPolyline work(static_cast<unsigned>(W.numVerts()));
  for (int i = 0; i < W.numVerts(); ++i) {
    const OffVertex& v = W.v[static_cast<std::size_t>(i)];
    work.addVertexAt(static_cast<unsigned>(i), v.pt, v.bulge, -1, -1);
  }
  work.setClosed(W.closed);
  bool clockwise = false;
  if (IsPlineClockwiseByRay(&work, clockwise) != 0) return false;
  return OffsetWorkPline(W, clockwise ? d : -d, mode, results);
}

}  // namespace cutshape
