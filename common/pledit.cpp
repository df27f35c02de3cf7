#include "pledit.h"

#include <cmath>
#include <vector>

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

void removeVertices(AcDbPolyline* pl, int first, int count) {
  for (int k = 0; k < count; ++k) pl->removeVertexAt(static_cast<unsigned>(first));
}

// Whether vertex j, between the chord's ends P and Q, lies farther than tol
// from the chord (or, when it projects beyond Q, from Q).
bool deviates(const AcGePoint3d& P, const AcGePoint3d& Q, const AcGePoint3d& R, double tol) {
  const double a = GetAngle(P, R) - GetAngle(P, Q);
  const double pq = GetDist3d(P, Q), pr = GetDist3d(P, R);
  if (pq - std::fabs(std::cos(a)) * pr > -1e-5) return std::fabs(std::sin(a)) * pr > tol - 1e-5;
  return GetDist3d(Q, R) > tol - 1e-5;
}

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
  for (int anchor = 0; anchor < vertexCount(pl) - 2; ++anchor) {
    const int n = vertexCount(pl);
    const AcGePoint3d P = vertex(pl, anchor);
    for (int i = anchor + 2; i < n; ++i) {
      const AcGePoint3d Q = vertex(pl, i);
      bool anyDeviates = false;
      for (int j = anchor + 1; j < i && !anyDeviates; ++j) anyDeviates = deviates(P, Q, vertex(pl, j), tol);
      if (anyDeviates) {
        // The chord to i - 1 was the last that held.
        removeVertices(pl, anchor + 1, i - 2 - anchor);
        break;
      }
      if (i == n - 1) {
        removeVertices(pl, anchor + 1, i - 1 - anchor);
        break;
      }
    }
  }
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
