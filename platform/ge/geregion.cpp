#include "ge/geregion.h"

#include <algorithm>

#include "ge/gebulge.h"
#include "ge/gelinear2d.h"

namespace dv {

namespace {

// One piece of a loop: a segment with parameter 0..1, or an arc from s to e
// with parameter 0..sweep along the direction of travel.
struct Piece {
  AcGePoint2d s, e;
  double bulge = 0.0;
  bool isArc = false;
  AcGeCircArc2d arc;
  AcGeLineSeg2d seg;

  const AcGeCurve2d& curve() const {
    if (isArc) return arc;
    return seg;
  }
  double endParam() const { return isArc ? arc.endAng() : 1.0; }
  AcGePoint2d eval(double t) const { return curve().evalPoint(t); }
  double paramOf(const AcGePoint2d& p) const { return curve().paramOf(p); }
  // Direction of travel at parameter t (not of unit length).
  AcGeVector2d tangent(double t) const {
    if (!isArc) return e - s;
    const AcGeVector2d radial = arc.evalPoint(t) - arc.center();
    return bulge > 0.0 ? radial.perpVector() : -radial.perpVector();
  }
};

Piece makePiece(const AcGePoint2d& s, const AcGePoint2d& e, double bulge, const AcGeTol& tol) {
  Piece p;
  p.s = s;
  p.e = e;
  p.bulge = bulge;
  p.isArc = bulge != 0.0 && geArcFromBulge(s, e, bulge, p.arc, tol);
  if (!p.isArc) {
    p.bulge = 0.0;
    p.seg.set(s, e);
  }
  return p;
}

// The loop's pieces without zero-length ones.
std::vector<Piece> piecesOf(const GeLoop& loop, const AcGeTol& tol) {
  std::vector<GeLoopVertex> v;
  const std::size_t n = loop.size();
  for (std::size_t i = 0; i < n; ++i)
    if (loop[i].pt.distanceTo(loop[(i + 1) % n].pt) > tol.equalPoint()) v.push_back(loop[i]);
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < v.size(); ++i) pieces.push_back(makePiece(v[i].pt, v[(i + 1) % v.size()].pt, v[i].bulge, tol));
  return pieces;
}

std::vector<Piece> reversed(const std::vector<Piece>& pieces, const AcGeTol& tol) {
  std::vector<Piece> out;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) out.push_back(makePiece(it->e, it->s, -it->bulge, tol));
  return out;
}

// Every point two pieces have in common that bounds a stretch of either:
// their crossings and touches, and the ends of each that lie on the other
// (which is where an overlap starts or stops).
int commonPoints(const Piece& a, const Piece& b, AcGePoint2d out[6], const AcGeTol& tol) {
  int n = 0, k = 0;
  AcGePoint2d p1, p2;
  if (a.isArc && b.isArc)
    a.arc.intersectWith(b.arc, k, p1, p2, tol);
  else if (a.isArc)
    a.arc.intersectWith(b.seg, k, p1, p2, tol);
  else if (b.isArc)
    b.arc.intersectWith(a.seg, k, p1, p2, tol);
  else
    k = a.seg.intersectWith(b.seg, p1, tol) ? 1 : 0;
  if (k > 0) out[n++] = p1;
  if (k > 1) out[n++] = p2;
  for (const AcGePoint2d& p : {a.s, a.e})
    if (b.curve().isOn(p, tol)) out[n++] = p;
  for (const AcGePoint2d& p : {b.s, b.e})
    if (a.curve().isOn(p, tol)) out[n++] = p;
  return n;
}

bool piecesAreSimple(const std::vector<Piece>& pieces, const AcGeTol& tol) {
  const std::size_t m = pieces.size();
  if (m < 2) return false;
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = i + 1; j < m; ++j) {
      const Piece& a = pieces[i];
      const Piece& b = pieces[j];
      AcGePoint2d pts[8];
      int n = commonPoints(a, b, pts, tol);
      // Pieces lying along each other share their middles.
      const AcGePoint2d midA = a.eval(0.5 * a.endParam()), midB = b.eval(0.5 * b.endParam());
      if (b.curve().isOn(midA, tol)) pts[n++] = midA;
      if (a.curve().isOn(midB, tol)) pts[n++] = midB;
      const bool nextTo = j == i + 1, wrapsTo = i == 0 && j == m - 1;
      for (int k = 0; k < n; ++k) {
        const bool atShared = (nextTo && pts[k].distanceTo(a.e) <= tol.equalPoint()) ||
                              (wrapsTo && pts[k].distanceTo(a.s) <= tol.equalPoint());
        if (!atShared) return false;
      }
    }
  }
  return true;
}

int piecesContain(const std::vector<Piece>& pieces, const AcGePoint2d& pt, const AcGeTol& tol) {
  for (const auto& p : pieces)
    if (p.curve().distanceTo(pt) <= tol.equalPoint()) return 0;
  // Winding number. The angle an arc sweeps as seen from pt is its chord's,
  // plus a whole turn when pt lies between the chord and the arc.
  double winding = 0.0;
  for (const auto& p : pieces) {
    const AcGeVector2d u = p.s - pt, v = p.e - pt;
    const double side = u.crossProduct(v);  // negative: pt right of the chord
    double turn = std::atan2(side, u.dotProduct(v));
    if (p.isArc && pt.distanceTo(p.arc.center()) < p.arc.radius()) {
      const bool arcSide = p.bulge > 0.0 ? std::signbit(side) : !std::signbit(side);
      if (arcSide) turn += p.bulge > 0.0 ? kGeTwoPi : -kGeTwoPi;
    }
    winding += turn;
  }
  return std::fabs(winding) > kGePi ? 1 : -1;
}

// A stretch of a piece between two parameters.
struct Stretch {
  const Piece* piece = nullptr;
  double t0 = 0.0, t1 = 0.0;
  AcGePoint2d p0, p1;
  double bulge() const { return piece->isArc ? std::copysign(std::tan((t1 - t0) / 4.0), piece->bulge) : 0.0; }
};

struct SplitPoint {
  double t;
  AcGePoint2d p;
};

std::vector<Stretch> splitPieces(const std::vector<Piece>& pieces, std::vector<std::vector<SplitPoint>>& splits,
                                 const AcGeTol& tol) {
  std::vector<Stretch> out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    auto& sp = splits[i];
    std::sort(sp.begin(), sp.end(), [](const SplitPoint& x, const SplitPoint& y) { return x.t < y.t; });
    SplitPoint last{0.0, piece.s};
    for (const auto& s : sp) {
      if (s.p.distanceTo(last.p) <= tol.equalPoint() || s.p.distanceTo(piece.e) <= tol.equalPoint()) continue;
      out.push_back({&piece, last.t, s.t, last.p, s.p});
      last = s;
    }
    out.push_back({&piece, last.t, piece.endParam(), last.p, piece.e});
  }
  return out;
}

// Whether the stretch runs the same way as the other loop's boundary at pt.
bool runsAlong(const Stretch& s, const std::vector<Piece>& other, const AcGePoint2d& pt) {
  const Piece* best = nullptr;
  double bestDist = 0.0, bestParam = 0.0;
  for (const auto& p : other) {
    AcGePointOnCurve2d poc;
    p.curve().getClosestPointTo(pt, poc);
    const double d = poc.point().distanceTo(pt);
    if (!best || d < bestDist) {
      best = &p;
      bestDist = d;
      bestParam = poc.parameter();
    }
  }
  const double tm = 0.5 * (s.t0 + s.t1);
  return best && s.piece->tangent(tm).dotProduct(best->tangent(bestParam)) > 0.0;
}

}  // namespace

double geLoopArea(const GeLoop& loop) { return geBulgeArea(loop, true); }

double geLoopsArea(const std::vector<GeLoop>& loops) {
  double area = 0.0;
  for (const auto& l : loops) area += geLoopArea(l);
  return area;
}

bool geLoopIsSimple(const GeLoop& loop, const AcGeTol& tol) { return piecesAreSimple(piecesOf(loop, tol), tol); }

// The pieces of piecesOf taken one at a time, with piecesContain's winding
// sum in the same order: a loop of many pieces is tested without making a
// curve for each. Only a piece whose box comes near pt is made whole, for
// the boundary test (farther out it lies beyond the tolerance).
int geLoopContains(const GeLoop& loop, const AcGePoint2d& pt, const AcGeTol& tol) {
  const std::size_t n = loop.size();
  const double eps = tol.equalPoint();
  auto startsPiece = [&](std::size_t i) { return loop[i].pt.distanceTo(loop[(i + 1) % n].pt) > eps; };
  std::size_t first = 0;
  while (first < n && !startsPiece(first)) ++first;
  if (first == n) return -1;
  // Whether pt may lie within the tolerance of the box (true also when the
  // box is no number: the whole test then decides).
  auto near = [&](double x0, double y0, double x1, double y1) {
    const double margin = 2.0 * eps;
    return !(pt.x < std::min(x0, x1) - margin || pt.x > std::max(x0, x1) + margin ||
             pt.y < std::min(y0, y1) - margin || pt.y > std::max(y0, y1) + margin);
  };
  double winding = 0.0;
  std::size_t a = first;
  do {
    std::size_t b = (a + 1) % n;
    while (b != first && !startsPiece(b)) b = (b + 1) % n;
    const AcGePoint2d& s = loop[a].pt;
    const AcGePoint2d& e = loop[b].pt;
    const double bulge = loop[a].bulge;
    AcGePoint2d c;
    double r = 0.0;
    const bool isArc = bulge != 0.0 && geBulgeCircle(s, e, bulge, c, r, tol);
    if (isArc ? near(c.x - r, c.y - r, c.x + r, c.y + r) : near(s.x, s.y, e.x, e.y)) {
      if (makePiece(s, e, bulge, tol).curve().distanceTo(pt) <= eps) return 0;
    }
    const AcGeVector2d u = s - pt, v = e - pt;
    const double side = u.crossProduct(v);  // negative: pt right of the chord
    double turn = std::atan2(side, u.dotProduct(v));
    if (isArc && pt.distanceTo(c) < r) {
      const bool arcSide = bulge > 0.0 ? std::signbit(side) : !std::signbit(side);
      if (arcSide) turn += bulge > 0.0 ? kGeTwoPi : -kGeTwoPi;
    }
    winding += turn;
    a = b;
  } while (a != first);
  return std::fabs(winding) > kGePi ? 1 : -1;
}

Acad::ErrorStatus geLoopIntersect(const GeLoop& a, const GeLoop& b, std::vector<GeLoop>& result, const AcGeTol& tol) {
  result.clear();
  std::vector<Piece> pa = piecesOf(a, tol), pb = piecesOf(b, tol);
  if (!piecesAreSimple(pa, tol) || !piecesAreSimple(pb, tol)) return Acad::eInvalidInput;
  if (geLoopArea(a) < 0.0) pa = reversed(pa, tol);
  if (geLoopArea(b) < 0.0) pb = reversed(pb, tol);

  // Split both boundaries wherever they meet.
  std::vector<std::vector<SplitPoint>> splitsA(pa.size()), splitsB(pb.size());
  for (std::size_t i = 0; i < pa.size(); ++i)
    for (std::size_t j = 0; j < pb.size(); ++j) {
      AcGePoint2d pts[6];
      const int n = commonPoints(pa[i], pb[j], pts, tol);
      for (int k = 0; k < n; ++k) {
        splitsA[i].push_back({pa[i].paramOf(pts[k]), pts[k]});
        splitsB[j].push_back({pb[j].paramOf(pts[k]), pts[k]});
      }
    }
  const std::vector<Stretch> sa = splitPieces(pa, splitsA, tol), sb = splitPieces(pb, splitsB, tol);

  // Keep what lies inside the other loop, and shared boundary running the
  // same way once (from a).
  std::vector<Stretch> kept;
  for (const auto& s : sa) {
    const AcGePoint2d mid = s.piece->eval(0.5 * (s.t0 + s.t1));
    const int where = piecesContain(pb, mid, tol);
    if (where > 0 || (where == 0 && runsAlong(s, pb, mid))) kept.push_back(s);
  }
  for (const auto& s : sb)
    if (piecesContain(pa, s.piece->eval(0.5 * (s.t0 + s.t1)), tol) > 0) kept.push_back(s);

  // Chain the kept stretches into loops. Where several continue from one
  // point (loops of the result touching there), take the sharpest left turn,
  // which keeps each loop simple.
  const double join = 10.0 * tol.equalPoint();
  std::vector<bool> used(kept.size(), false);
  for (std::size_t first = 0; first < kept.size(); ++first) {
    if (used[first]) continue;
    std::vector<std::size_t> chain{first};
    used[first] = true;
    for (;;) {
      const Stretch& cur = kept[chain.back()];
      if (cur.p1.distanceTo(kept[first].p0) <= join) break;
      const AcGeVector2d in = cur.piece->tangent(cur.t1);
      std::size_t next = kept.size();
      double bestTurn = -10.0;
      for (std::size_t k = 0; k < kept.size(); ++k) {
        if (used[k] || kept[k].p0.distanceTo(cur.p1) > join) continue;
        const AcGeVector2d out = kept[k].piece->tangent(kept[k].t0);
        const double turn = std::atan2(in.crossProduct(out), in.dotProduct(out));
        if (turn > bestTurn) {
          bestTurn = turn;
          next = k;
        }
      }
      if (next == kept.size()) {
        result.clear();
        return Acad::eGeneralModelingFailure;
      }
      used[next] = true;
      chain.push_back(next);
    }
    GeLoop loop;
    for (std::size_t k : chain) loop.push_back({kept[k].p0, kept[k].bulge()});
    if (loop.size() >= 2 && geLoopArea(loop) > 0.0) result.push_back(loop);
  }
  return Acad::eOk;
}

}  // namespace dv
