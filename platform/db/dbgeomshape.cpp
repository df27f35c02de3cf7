#include "db/dbgeomshape.h"

#include <memory>

#include "db/db2dpl.h"
#include "db/dbblkref.h"
#include "db/dbcurve.h"
#include "db/dbents.h"
#include "db/dbgeomregion.h"
#include "db/dbpl.h"
#include "db/dbplpath.h"
#include "db/dbtext.h"

namespace dv::geo {

namespace {

// Block references inside block references: deeper than this is refused
// (a block that inserts itself through others would never end).
constexpr int kMaxNesting = 32;

Piece pointPiece(const AcGePoint3d& p) {
  Piece piece;
  piece.kind = Piece::kPoint;
  piece.a = p;
  return piece;
}

Piece linePiece(const AcGePoint3d& a, const AcGePoint3d& b, bool openStart = false, bool openEnd = false) {
  Piece piece;
  piece.kind = Piece::kLinear;
  piece.a = a;
  piece.b = b;
  piece.openStart = openStart;
  piece.openEnd = openEnd;
  return piece;
}

Piece arcPiece(const AcGeCircArc3d& arc) {
  Piece piece;
  piece.kind = Piece::kArc;
  piece.arc = arc;
  return piece;
}

// The full circle of an arc, starting at the arc's start.
AcGeCircArc3d fullCircleOf(const AcGeCircArc3d& arc) {
  return AcGeCircArc3d(arc.center(), arc.normal(), arc.startPoint() - arc.center(), arc.radius(), 0.0, kGeTwoPi);
}

void addEdge(Shape& shape, const AcGePoint3d& a, const AcGePoint3d& b) {
  if (!a.isEqualTo(b)) shape.pieces.push_back(linePiece(a, b));
}

void addPath(const PlinePath& path, bool extend, Shape& shape) {
  std::vector<Piece> pieces;
  for (int i = 0; i < path.numSegments(); ++i) {
    if (path.segKind(i) == PlinePath::kLine) {
      AcGeLineSeg3d seg;
      path.lineSeg3d(i, seg);
      pieces.push_back(linePiece(seg.startPoint(), seg.endPoint()));
    } else if (path.segKind(i) == PlinePath::kArc) {
      AcGeCircArc3d arc;
      path.arcSeg3d(i, arc);
      pieces.push_back(arcPiece(arc));
    }
  }
  if (pieces.empty()) {
    if (path.numVerts() > 0) shape.pieces.push_back(pointPiece(path.toWorld(path.v[0].pt)));
    return;
  }
  if (extend && !path.closed) {
    Piece& first = pieces.front();
    if (first.kind == Piece::kLinear) {
      first.openStart = true;
    } else {
      const double sweep = first.arc.endAng() - first.arc.startAng();
      first.arc = fullCircleOf(first.arc);
      if (pieces.size() > 1) first.wrapAfter = sweep;
    }
    Piece& last = pieces.back();
    if (last.kind == Piece::kLinear) last.openEnd = true;
    else if (pieces.size() > 1) last.arc = fullCircleOf(last.arc);
  }
  shape.pieces.insert(shape.pieces.end(), pieces.begin(), pieces.end());
}

void addBox(const TextBox& box, Shape& shape) {
  for (int k = 0; k < 4; ++k) addEdge(shape, box.corner[k], box.corner[(k + 1) % 4]);
  if (shape.pieces.empty() || box.corner[0].isEqualTo(box.corner[2])) shape.pieces.push_back(pointPiece(box.corner[0]));
  shape.areas.push_back(box);
}

Acad::ErrorStatus shapeAt(const AcDbEntity* ent, bool extend, Shape& shape, int depth) {
  if (const auto* line = AcDbLine::cast(ent)) {
    if (line->startPoint().isEqualTo(line->endPoint())) shape.pieces.push_back(pointPiece(line->startPoint()));
    else shape.pieces.push_back(linePiece(line->startPoint(), line->endPoint(), extend, extend));
    return Acad::eOk;
  }
  if (const auto* arc = AcDbArc::cast(ent)) {
    AcGePoint3d start;
    arc->getStartPoint(start);
    const AcGeCircArc3d a(arc->center(), arc->normal(), start - arc->center(), arc->radius(), 0.0, arc->sweep());
    shape.pieces.push_back(arcPiece(extend ? fullCircleOf(a) : a));
    return Acad::eOk;
  }
  if (const auto* circle = AcDbCircle::cast(ent)) {
    const Ocs ocs(circle->normal());
    shape.pieces.push_back(arcPiece(AcGeCircArc3d(circle->center(), ocs.z, ocs.x, circle->radius(), 0.0, kGeTwoPi)));
    return Acad::eOk;
  }
  if (const auto* pl = AcDbPolyline::cast(ent)) {
    if (pl->numVerts() == 0) return Acad::eDegenerateGeometry;
    addPath(pl->path(), extend, shape);
    return Acad::eOk;
  }
  if (const auto* pl2 = AcDb2dPolyline::cast(ent)) {
    const PlinePath path = pl2->path();
    if (path.numVerts() == 0) return Acad::eDegenerateGeometry;
    addPath(path, extend, shape);
    return Acad::eOk;
  }
  if (const auto* ray = AcDbRay::cast(ent)) {
    shape.pieces.push_back(linePiece(ray->basePoint(), ray->basePoint() + ray->unitDir(), false, true));
    return Acad::eOk;
  }
  if (const auto* xline = AcDbXline::cast(ent)) {
    shape.pieces.push_back(linePiece(xline->basePoint(), xline->basePoint() + xline->unitDir(), true, true));
    return Acad::eOk;
  }
  if (const auto* point = AcDbPoint::cast(ent)) {
    shape.pieces.push_back(pointPiece(point->position()));
    return Acad::eOk;
  }
  if (const auto* face = AcDbFace::cast(ent)) {
    AcGePoint3d p[4];
    for (Adesk::UInt16 k = 0; k < 4; ++k) face->getVertexAt(k, p[k]);
    const std::size_t before = shape.pieces.size();
    for (int k = 0; k < 4; ++k) addEdge(shape, p[k], p[(k + 1) % 4]);
    if (shape.pieces.size() == before) shape.pieces.push_back(pointPiece(p[0]));
    return Acad::eOk;
  }
  if (const auto* text = AcDbText::cast(ent)) {
    addBox(textBox(text), shape);
    return Acad::eOk;
  }
  if (const auto* mtext = AcDbMText::cast(ent)) {
    addBox(mtextBox(mtext), shape);
    return Acad::eOk;
  }
  if (const auto* region = AcDbRegion::cast(ent)) {
    for (const PlinePath& loop : region->loops()) addPath(loop, false, shape);
    return Acad::eOk;
  }
  if (const auto* ref = AcDbBlockReference::cast(ent)) {
    if (depth >= kMaxNesting) return Acad::eInvalidInput;
    AcDbVoidPtrArray parts;
    Acad::ErrorStatus es = ref->explode(parts);
    Acad::ErrorStatus result = es;
    for (void* p : parts) {
      std::unique_ptr<AcDbEntity> part(static_cast<AcDbEntity*>(p));
      if (result != Acad::eOk) continue;
      es = shapeAt(part.get(), false, shape, depth + 1);
      if (es != Acad::eOk && es != Acad::eNotApplicable && es != Acad::eDegenerateGeometry) result = es;
    }
    return result;
  }
  return Acad::eNotApplicable;
}

}  // namespace

Acad::ErrorStatus shapeOf(const AcDbEntity* ent, bool extend, Shape& shape) {
  if (!ent) return Acad::eNullEntityPointer;
  return shapeAt(ent, extend, shape, 0);
}

double pieceParam(const Piece& piece, const AcGePoint3d& pt) {
  switch (piece.kind) {
    case Piece::kLinear: {
      const AcGeVector3d v = piece.b - piece.a;
      return (pt - piece.a).dotProduct(v) / v.lengthSqrd();
    }
    case Piece::kArc: {
      double t = piece.arc.paramOf(pt) - piece.arc.startAng();
      if (piece.wrapAfter >= 0.0 && t > piece.wrapAfter + 1e-12) t -= kGeTwoPi;
      return t;
    }
    default: return 0.0;
  }
}

AcGeCurve3d* pieceCurve(const Piece& piece) {
  switch (piece.kind) {
    case Piece::kLinear:
      if (piece.openStart && piece.openEnd) return new AcGeLine3d(piece.a, piece.b);
      if (piece.openEnd) return new AcGeRay3d(piece.a, piece.b);
      if (piece.openStart) return new AcGeRay3d(piece.b, piece.a);
      return new AcGeLineSeg3d(piece.a, piece.b);
    case Piece::kArc: return new AcGeCircArc3d(piece.arc);
    default: return nullptr;
  }
}

}  // namespace dv::geo
