#include "pledit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/userbreak.h"
#include "db/dbopened.h"
#include "dbxdata.h"
#include "geomutil.h"

namespace {

AcGePoint3d vertex(const AcDbPolyline* pl, int i) {
  AcGePoint3d p;
  pl->getPointAt(static_cast<unsigned>(i), p);
  return p;
}

double bulgeAt(const AcDbPolyline* pl, int i) {
  double b = 0.0;
  pl->getBulgeAt(static_cast<unsigned>(i), b);
  return b;
}

int vertexCount(const AcDbPolyline* pl) { return static_cast<int>(pl->numVerts()); }

// The slack of the thinning's tests: a vertex may lie this much beyond the
// chord's tolerance, or project this much beyond its end.
constexpr double kChordSlack = 1e-5;

// Whether vertex R, between the chord's ends P and Q, lies farther than tol
// from the chord (or, when it projects beyond Q, from Q).
bool deviates(const AcGePoint3d& P, const AcGePoint3d& Q, const AcGePoint3d& R, double tol) {
  const double a = GetAngle(P, R) - GetAngle(P, Q);
  const double pq = GetDist3d(P, Q), pr = GetDist3d(P, R);
  if (pq - std::fabs(std::cos(a)) * pr > -kChordSlack) return std::fabs(std::sin(a)) * pr > tol - kChordSlack;
  return GetDist3d(Q, R) > tol - kChordSlack;
}

// The chords from an anchor P that `deviates` is sure to pass for every
// vertex added so far, so that a run of samples is not tested again vertex
// by vertex at each further chord end. A chord to Q at least as far from P
// as every vertex R is tested on the line through P and Q (|cos| <= 1), and
// there R passes when |sin| of the angle between the directions P-R and P-Q
// is at most (tol - slack) / |PR|: for a vertex nearer than tol - slack
// always, otherwise when the chord's direction lies within asin of that of
// R's direction, taken modulo a half turn. The cone keeps the directions
// that lie in every such band as one interval, each band narrowed by a
// margin far above the rounding of the test (so a chord the cone admits
// passes the test exactly as computed); where the bands would leave two
// pieces it keeps the longer. A band too narrow for the margin (a
// tolerance at the slack or next to nothing beside |PR|) still admits the
// chord in exactly R's direction as computed, whose sine is 0. A chord the
// cone does not admit may still pass: the caller then tests it vertex by
// vertex.
class ChordCone {
 public:
  explicit ChordCone(double tol) : m_limit(tol - kChordSlack) {}

  void add(const AcGePoint3d& P, const AcGePoint3d& R) {
    const double pr = GetDist3d(P, R);
    m_farthest = std::max(m_farthest, pr);
    if (m_shut || pr <= m_limit) return;
    const double centre = GetAngle(P, R);
    const double sine = (m_limit - kRelativeMargin * (pr + std::fabs(m_limit))) / pr;
    const double halfWidth = sine > 0.0 ? std::asin(sine) - kAngleMargin : -1.0;
    if (!(halfWidth > 0.0)) {
      // Only R's own direction is left, and only while a sine of 0 passes.
      m_shut = m_limit < 0.0 || (m_oneDirection && centre != m_direction);
      m_oneDirection = true;
      m_direction = centre;
      return;
    }
    if (m_open) {
      m_open = false;
      m_lo = centre - halfWidth;
      m_hi = centre + halfWidth;
      return;
    }
    // The band's copies (a half turn apart) that may meet the interval.
    const double nearest = nearestTurn(centre);
    bool met = false;
    double lo = 0.0, hi = 0.0;
    for (const double c : {nearest - kPi, nearest, nearest + kPi}) {
      const double l = std::max(m_lo, c - halfWidth), h = std::min(m_hi, c + halfWidth);
      if (h >= l && (!met || h - l > hi - lo)) {
        met = true;
        lo = l;
        hi = h;
      }
    }
    m_shut = !met;
    m_lo = lo;
    m_hi = hi;
  }

  // Whether no vertex added deviates from the chord to Q, at distance pq
  // and in direction GetAngle(P, Q) from P.
  bool admits(double pq, double direction) const {
    if (m_shut || pq < m_farthest) return false;
    if (m_oneDirection && direction != m_direction) return false;
    if (m_open) return true;
    const double t = nearestTurn(direction);
    return m_lo <= t && t <= m_hi;
  }

 private:
  // The margins, far above the rounding of the test's angles, sine and
  // product (about 1e-15 relative) and far below any tolerance that matters.
  static constexpr double kRelativeMargin = 1e-12;
  static constexpr double kAngleMargin = 1e-12;

  // The direction, moved by whole half turns nearest to the interval.
  double nearestTurn(double a) const {
    const double mid = (m_lo + m_hi) / 2;
    return a + kPi * std::round((mid - a) / kPi);
  }

  double m_limit;
  double m_farthest = 0.0;
  bool m_open = true;           // no band yet: every direction
  bool m_shut = false;          // no direction can be vouched for
  bool m_oneDirection = false;  // a band too narrow: m_direction alone
  double m_direction = 0.0;
  double m_lo = 0.0, m_hi = 0.0;
};

double directionNearZero(double a) { return std::fabs(a - kTwoPi) < 0.001 ? 0.0 : a; }

// One merge step on vertices f, m, c of pl: true when a vertex was removed
// (the walk stays at f), false to go on with the next vertex.
bool mergeStep(AcDbPolyline* pl, int f, int m, int c) {
  const AcGePoint3d A = vertex(pl, f), B = vertex(pl, m), C = vertex(pl, c);
  if (A.isEqualTo(B)) {
    pl->removeVertexAt(static_cast<unsigned>(f));
    return true;
  }
  if (C.isEqualTo(B)) {
    pl->removeVertexAt(static_cast<unsigned>(m));
    return true;
  }
  const double bf = bulgeAt(pl, f), bm = bulgeAt(pl, m);
  if (bf == 0.0 && bm == 0.0) {
    const double d1 = directionNearZero(GetAngle(A, B));
    const double d2 = directionNearZero(GetAngle(B, C));
    if (std::fabs(d1 - d2) >= 0.001) return false;
    pl->removeVertexAt(static_cast<unsigned>(m));
    return true;
  }
  if (bf == 0.0 || bm == 0.0 || bf * bm < -0.0001) return false;
  AcGeCircArc2d a1, a2;
  if (pl->getArcSegAt(static_cast<unsigned>(f), a1) != Acad::eOk ||
      pl->getArcSegAt(static_cast<unsigned>(m), a2) != Acad::eOk) {
    return false;
  }
  if (!a1.center().isEqualTo(a2.center()) || std::fabs(a1.radius() - a2.radius()) >= 0.001) return false;
  double s1 = a1.endAng() - a1.startAng(), s2 = a2.endAng() - a2.startAng();
  if (s1 <= -0.001) s1 += kTwoPi;
  if (s2 <= -0.001) s2 += kTwoPi;
  if ((s1 > kHalfPi && s2 > kHalfPi) || s1 + s2 > kTwoPi - 0.001) return false;
  double b = std::tan((s1 + s2) / 4.0);
  if (bf < -1e-12) b = -b;
  pl->setBulgeAt(static_cast<unsigned>(f), b);
  pl->removeVertexAt(static_cast<unsigned>(m));
  return true;
}


}  // namespace

void ThinPlineVertices(AcDbPolyline* pl, double tol) {
  if (pl == nullptr || vertexCount(pl) < 3) return;
  const int n = vertexCount(pl);
  std::vector<AcGePoint3d> at(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) at[static_cast<std::size_t>(i)] = vertex(pl, i);
  auto pt = [&](int i) -> const AcGePoint3d& { return at[static_cast<std::size_t>(i)]; };

  // From each kept vertex (the anchor) the chord runs on while no vertex
  // between its ends deviates; the vertex before the first end that fails
  // is the next anchor, and when the chord reaches the last vertex the
  // vertices between go. Only the kept vertices are listed; the polyline is
  // changed once at the end.
  std::vector<int> kept{0};
  // The user's break is polled once every so many vertex tests.
  dv::BreakPoller poller;
  int anchor = 0;
  bool reachedEnd = false;
  while (!reachedEnd && anchor < n - 2) {
    const AcGePoint3d& P = pt(anchor);
    ChordCone cone(tol);
    for (int i = anchor + 2; i < n; ++i) {
      const AcGePoint3d& Q = pt(i);
      cone.add(P, pt(i - 1));
      bool anyDeviates = false;
      if (!cone.admits(GetDist3d(P, Q), GetAngle(P, Q))) {
        for (int j = anchor + 1; j < i && !anyDeviates; ++j) anyDeviates = deviates(P, Q, pt(j), tol);
        if (poller.poll(static_cast<std::uint64_t>(i - anchor))) return;
      } else if (poller.poll()) {
        return;
      }
      if (anyDeviates) {
        // The chord to i - 1 was the last that held.
        anchor = i - 1;
        kept.push_back(anchor);
        break;
      }
      if (i == n - 1) {
        reachedEnd = true;
        break;
      }
    }
  }
  if (reachedEnd) {
    kept.push_back(n - 1);
  } else {
    for (int i = anchor + 1; i < n; ++i) kept.push_back(i);
  }
  if (static_cast<int>(kept.size()) == n) return;

  // Vertex k takes kept vertex k's place; each comes from k or later, so
  // none is overwritten before it is read.
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const auto from = static_cast<unsigned>(kept[k]);
    if (from == k) continue;
    const dv::PathVertex v = pl->path().v[from];
    const auto to = static_cast<unsigned>(k);
    pl->setPointAt(to, v.pt);
    pl->setBulgeAt(to, v.bulge);
    pl->setWidthsAt(to, v.startWidth, v.endWidth);
  }
  pl->reset(true, static_cast<unsigned>(kept.size()));
}

void RemoveDupVertices(AcDbObjectId id) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
  if (!pl) return;
  for (int i = 0; i < vertexCount(pl) - 1;) {
    if (vertex(pl, i).isEqualTo(vertex(pl, i + 1))) {
      pl->removeVertexAt(static_cast<unsigned>(i));
    } else {
      ++i;
    }
  }
  const int n = vertexCount(pl);
  if (pl->isClosed() && n > 1 && vertex(pl, n - 1).isEqualTo(vertex(pl, 0))) {
    pl->removeVertexAt(static_cast<unsigned>(n - 1));
  }
  pl.close();
}

Acad::ErrorStatus MergePlineSegments(AcDbObjectId id) {
  dv::Opened<AcDbPolyline> pl;
  const Acad::ErrorStatus es = pl.open(id, AcDb::kForWrite);
  if (es != Acad::eOk) return es;
  if (vertexCount(pl) > 2) {
    const bool closed = pl->isClosed();
    for (int f = 0; f < vertexCount(pl);) {
      const int n = vertexCount(pl);
      if (n < 2) break;
      int m = f + 1, c = f + 2;
      if (f >= n - 2) {
        if (!closed) break;
        m = f == n - 2 ? n - 1 : 0;
        c = f == n - 2 ? 0 : 1;
      }
      if (!mergeStep(pl, f, m, c)) ++f;
    }
  }
  return pl.close();
}

void MergePathSegments(AcDbObjectId id) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
  if (!pl) return;
  if (vertexCount(pl) >= 3 && !pl->isClosed()) {
    for (int f = 1; f < vertexCount(pl) - 2;) {
      if (!mergeStep(pl, f, f + 1, f + 2)) ++f;
    }
  }
  pl.close();
}

AcDbObjectId JoinTwoPlines(AcDbObjectId first, AcDbObjectId second) {
  dv::Opened<AcDbPolyline> p1;
  dv::Opened<AcDbPolyline> p2;
  if (p1.open(first, AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
  if (p2.open(second, AcDb::kForRead) != Acad::eOk) {
    p1.close();
    return AcDbObjectId();
  }
  auto* joined = new AcDbPolyline();
  unsigned k = 0;
  for (const AcDbPolyline* src : {static_cast<const AcDbPolyline*>(p1), static_cast<const AcDbPolyline*>(p2)}) {
    for (const dv::PathVertex& v : src->path().v) joined->addVertexAt(k++, v.pt, v.bulge, v.startWidth, v.endWidth);
  }
  joined->setLayer(p1->layerId());
  joined->setColorIndex(p1->colorIndex());
  joined->setLinetype(p1->linetypeId());
  p1.close();
  p2.close();
  const AcDbObjectId id = AppendToModelSpace(joined);
  if (id.isNull()) delete joined;
  return id;
}

bool ReversePline(AcDbObjectId id) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
  if (!pl) return false;
  const bool closed = pl->isClosed();
  if (closed) pl->setClosed(false);
  // Vertex k of the result is old vertex n-1-k; it starts the segment that
  // old segment n-2-k ran backwards (the closing segment for the last one).
  const std::vector<dv::PathVertex> old = pl->path().v;
  const int n = static_cast<int>(old.size());
  for (int k = 0; k < n; ++k) {
    const dv::PathVertex& from = old[static_cast<std::size_t>(n - 1 - k)];
    const dv::PathVertex& seg = old[static_cast<std::size_t>(n - 2 - k >= 0 ? n - 2 - k : n - 1)];
    const unsigned i = static_cast<unsigned>(k);
    pl->setPointAt(i, from.pt);
    pl->setBulgeAt(i, -seg.bulge);
    pl->setWidthsAt(i, seg.endWidth, seg.startWidth);
  }
  if (closed) pl->setClosed(true);
  pl.close();
  return true;
}
