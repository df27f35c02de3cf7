// Intersections of two entities (AcDbEntity::intersectWith).
//
// Both entities become pieces (dbgeomshape.h), extended as the mode asks,
// and every piece of the first meets every piece of the second through the
// kernel's 3D intersections (so pieces must share a plane to meet, and
// bounds are respected within the global tolerance). A point entity meets
// what passes through it. Pieces that run along each other (collinear lines,
// arcs of one circle) give the points where they only touch, never the
// stretch they share.
//
// With a projection plane, both entities are first projected onto it
// (arcs must then lie in planes parallel to it: eNotApplicable otherwise);
// each point found is carried back along the plane's normal onto the first
// entity.
//
// Points come in order along the first entity (by piece, then by the
// piece's parameter), and a point closer than the equal-point tolerance (at
// least 1e-9) to one already found is left out, so a shared polyline vertex
// or a tangent touch counts once. They are appended to the caller's array.

#include <algorithm>
#include <memory>
#include <vector>

#include "db/dbgeomshape.h"
#include "db/dbgeomsvc.h"

namespace dv::geo {

namespace {

double dedupeTol() { return std::max(AcGeContext::gTol.equalPoint(), 1e-9); }

bool sameCircle(const AcGeCircArc3d& a, const AcGeCircArc3d& b) {
  const double tol = AcGeContext::gTol.equalPoint();
  return a.center().isEqualTo(b.center()) && std::fabs(a.radius() - b.radius()) <= tol &&
         a.normal().isParallelTo(b.normal(), AcGeTol(tol, 1e-9));
}

// Two arcs of one circle meet only where one ends on an end of the other
// without their running along each other.
void touchesOnOneCircle(const AcGeCircArc3d& a, const AcGeCircArc3d& b, std::vector<AcGePoint3d>& out) {
  const AcGePoint3d ends[2][2] = {{a.startPoint(), a.endPoint()}, {b.startPoint(), b.endPoint()}};
  const AcGeCircArc3d* arcs[2] = {&a, &b};
  std::vector<AcGePoint3d> touches;
  for (int k = 0; k < 2; ++k) {
    const AcGeCircArc3d& other = *arcs[1 - k];
    for (const AcGePoint3d& p : ends[k]) {
      if (!other.isOn(p)) continue;
      if (!p.isEqualTo(ends[1 - k][0]) && !p.isEqualTo(ends[1 - k][1])) return;  // inside the other: they overlap
      touches.push_back(p);
    }
  }
  const AcGePoint3d midA = a.evalPoint(0.5 * (a.startAng() + a.endAng()));
  const AcGePoint3d midB = b.evalPoint(0.5 * (b.startAng() + b.endAng()));
  if (b.isOn(midA) || a.isOn(midB)) return;
  out.insert(out.end(), touches.begin(), touches.end());
}

void meet(const Piece& p, const Piece& q, std::vector<AcGePoint3d>& out) {
  if (p.kind == Piece::kPoint || q.kind == Piece::kPoint) {
    const Piece& pt = p.kind == Piece::kPoint ? p : q;
    const Piece& other = p.kind == Piece::kPoint ? q : p;
    if (other.kind == Piece::kPoint) {
      if (pt.a.isEqualTo(other.a)) out.push_back(pt.a);
      return;
    }
    std::unique_ptr<AcGeCurve3d> c(pieceCurve(other));
    if (c->isOn(pt.a)) out.push_back(pt.a);
    return;
  }
  std::unique_ptr<AcGeCurve3d> cp(pieceCurve(p)), cq(pieceCurve(q));
  if (p.kind == Piece::kLinear && q.kind == Piece::kLinear) {
    AcGePoint3d x;
    if (static_cast<AcGeLinearEnt3d&>(*cp).intersectWith(static_cast<AcGeLinearEnt3d&>(*cq), x)) out.push_back(x);
    return;
  }
  int n = 0;
  AcGePoint3d x1, x2;
  if (p.kind == Piece::kArc && q.kind == Piece::kArc) {
    p.arc.intersectWith(q.arc, n, x1, x2);
    if (n == 0 && sameCircle(p.arc, q.arc)) touchesOnOneCircle(p.arc, q.arc, out);
  } else {
    const Piece& arc = p.kind == Piece::kArc ? p : q;
    const AcGeCurve3d& line = p.kind == Piece::kArc ? *cq : *cp;
    arc.arc.intersectWith(static_cast<const AcGeLinearEnt3d&>(line), n, x1, x2);
  }
  if (n > 0) out.push_back(x1);
  if (n > 1) out.push_back(x2);
}

Acad::ErrorStatus project(const Piece& piece, const AcGePlane& plane, Piece& out) {
  out = piece;
  switch (piece.kind) {
    case Piece::kPoint: out.a = plane.closestPointTo(piece.a); return Acad::eOk;
    case Piece::kLinear:
      out.a = plane.closestPointTo(piece.a);
      out.b = plane.closestPointTo(piece.b);
      if (out.a.isEqualTo(out.b)) out.kind = Piece::kPoint;  // seen end on
      return Acad::eOk;
    case Piece::kArc: {
      if (!piece.arc.normal().isParallelTo(plane.normal(), AcGeTol(AcGeContext::gTol.equalPoint(), 1e-9)))
        return Acad::eNotApplicable;
      out.arc.setCenter(plane.closestPointTo(piece.arc.center()));
      return Acad::eOk;
    }
  }
  return Acad::eOk;
}

// The point of the original piece that projects to q.
AcGePoint3d lift(const Piece& orig, const Piece& projected, const AcGePoint3d& q, const AcGePlane& plane) {
  switch (orig.kind) {
    case Piece::kLinear:
      if (projected.kind == Piece::kPoint) return orig.a;
      return orig.a + (orig.b - orig.a) * pieceParam(projected, q);
    case Piece::kArc: return q + plane.normal() * (orig.arc.center() - q).dotProduct(plane.normal());
    default: return orig.a;
  }
}

struct Hit {
  std::size_t piece;
  double param;
  AcGePoint3d point;
};

}  // namespace

Acad::ErrorStatus intersect(const AcDbEntity* a, const AcDbEntity* b, AcDb::Intersect type, const AcGePlane* projPlane,
                            AcGePoint3dArray& points) {
  if (!a || !b) return Acad::eNullEntityPointer;
  const bool extendA = type == AcDb::kExtendThis || type == AcDb::kExtendBoth;
  const bool extendB = type == AcDb::kExtendArg || type == AcDb::kExtendBoth;
  Shape sa, sb;
  if (Acad::ErrorStatus es = shapeOf(a, extendA, sa); es != Acad::eOk) return es;
  if (Acad::ErrorStatus es = shapeOf(b, extendB, sb); es != Acad::eOk) return es;

  std::vector<Piece> pa = sa.pieces, pb = sb.pieces;
  if (projPlane) {
    for (std::size_t i = 0; i < pa.size(); ++i)
      if (Acad::ErrorStatus es = project(sa.pieces[i], *projPlane, pa[i]); es != Acad::eOk) return es;
    for (std::size_t j = 0; j < pb.size(); ++j)
      if (Acad::ErrorStatus es = project(sb.pieces[j], *projPlane, pb[j]); es != Acad::eOk) return es;
  }

  std::vector<Hit> hits;
  for (std::size_t i = 0; i < pa.size(); ++i) {
    for (const Piece& q : pb) {
      std::vector<AcGePoint3d> found;
      meet(pa[i], q, found);
      for (const AcGePoint3d& x : found) {
        const AcGePoint3d onA = projPlane ? lift(sa.pieces[i], pa[i], x, *projPlane) : x;
        hits.push_back({i, pieceParam(pa[i], x), onA});
      }
    }
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
    return x.piece != y.piece ? x.piece < y.piece : x.param < y.param;
  });
  const AcGeTol same(dedupeTol(), AcGeContext::gTol.equalVector());
  std::vector<AcGePoint3d> kept;
  for (const Hit& h : hits) {
    const bool seen = std::any_of(kept.begin(), kept.end(), [&](const AcGePoint3d& p) { return p.isEqualTo(h.point, same); });
    if (!seen) kept.push_back(h.point);
  }
  for (const AcGePoint3d& p : kept) points.append(p);
  return Acad::eOk;
}

}  // namespace dv::geo
