#include "db/dbgeomshape.h"

#include <map>
#include <memory>

#include "db/db2dpl.h"
#include "db/dbblkref.h"
#include "db/dbcurve.h"
#include "db/dbents.h"
#include "db/dbgeomregion.h"
#include "db/dbhatch.h"
#include "db/dbpl.h"
#include "db/dbproxy.h"
#include "db/dbplpath.h"
#include "db/dbtext.h"

namespace dv::geo {

namespace {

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

// The pieces of the entities an explode gives (a block reference's, or a
// class's without a shape of its own).
Acad::ErrorStatus explodedShape(const AcDbEntity* ent, Shape& shape, int depth) {
  if (depth >= kMaxNesting || shape.parts > kMaxShapeParts) return Acad::eInvalidInput;
  AcDbVoidPtrArray parts;
  Acad::ErrorStatus es = ent->explode(parts);
  Acad::ErrorStatus result = es;
  shape.parts += static_cast<std::size_t>(parts.length());
  for (void* p : parts) {
    std::unique_ptr<AcDbEntity> part(static_cast<AcDbEntity*>(p));
    if (result == Acad::eOk && shape.parts > kMaxShapeParts) result = Acad::eInvalidInput;
    if (result != Acad::eOk) continue;
    es = shapeNested(part.get(), false, shape, depth + 1);
    if (es != Acad::eOk && es != Acad::eNotApplicable && es != Acad::eDegenerateGeometry) result = es;
  }
  return result;
}

std::map<const AcRxClass*, ShapeFn>& shapes() {
  static std::map<const AcRxClass*, ShapeFn> table;
  return table;
}

// The platform's own classes.
const bool kPlatformShapes = [] {
  registerShape(AcDbLine::desc(), [](const AcDbEntity* ent, bool extend, Shape& shape, int) {
    const auto* line = AcDbLine::cast(ent);
    if (line->startPoint().isEqualTo(line->endPoint())) shape.pieces.push_back(pointPiece(line->startPoint()));
    else shape.pieces.push_back(linePiece(line->startPoint(), line->endPoint(), extend, extend));
    return Acad::eOk;
  });
  registerShape(AcDbArc::desc(), [](const AcDbEntity* ent, bool extend, Shape& shape, int) {
    const auto* arc = AcDbArc::cast(ent);
    AcGePoint3d start;
    arc->getStartPoint(start);
    const AcGeCircArc3d a(arc->center(), arc->normal(), start - arc->center(), arc->radius(), 0.0, arc->sweep());
    shape.pieces.push_back(arcPiece(extend ? fullCircleOf(a) : a));
    return Acad::eOk;
  });
  registerShape(AcDbCircle::desc(), [](const AcDbEntity* ent, bool, Shape& shape, int) {
    const auto* circle = AcDbCircle::cast(ent);
    const Ocs ocs(circle->normal());
    shape.pieces.push_back(arcPiece(AcGeCircArc3d(circle->center(), ocs.z, ocs.x, circle->radius(), 0.0, kGeTwoPi)));
    return Acad::eOk;
  });
  registerShape(AcDbPolyline::desc(), [](const AcDbEntity* ent, bool extend, Shape& shape, int) {
    const auto* pl = AcDbPolyline::cast(ent);
    if (pl->numVerts() == 0) return Acad::eDegenerateGeometry;
    addPath(pl->path(), extend, shape);
    return Acad::eOk;
  });
  registerShape(AcDb2dPolyline::desc(), [](const AcDbEntity* ent, bool extend, Shape& shape, int) {
    const PlinePath path = AcDb2dPolyline::cast(ent)->path();
    if (path.numVerts() == 0) return Acad::eDegenerateGeometry;
    addPath(path, extend, shape);
    return Acad::eOk;
  });
  registerShape(AcDbRay::desc(), [](const AcDbEntity* ent, bool, Shape& shape, int) {
    const auto* ray = AcDbRay::cast(ent);
    shape.pieces.push_back(linePiece(ray->basePoint(), ray->basePoint() + ray->unitDir(), false, true));
    return Acad::eOk;
  });
  registerShape(AcDbXline::desc(), [](const AcDbEntity* ent, bool, Shape& shape, int) {
    const auto* xline = AcDbXline::cast(ent);
    shape.pieces.push_back(linePiece(xline->basePoint(), xline->basePoint() + xline->unitDir(), true, true));
    return Acad::eOk;
  });
  registerShape(AcDbPoint::desc(), [](const AcDbEntity* ent, bool, Shape& shape, int) {
    shape.pieces.push_back(pointPiece(AcDbPoint::cast(ent)->position()));
    return Acad::eOk;
  });
  registerShape(AcDbFace::desc(), [](const AcDbEntity* ent, bool, Shape& shape, int) {
    const auto* face = AcDbFace::cast(ent);
    AcGePoint3d p[4];
    for (Adesk::UInt16 k = 0; k < 4; ++k) face->getVertexAt(k, p[k]);
    const std::size_t before = shape.pieces.size();
    for (int k = 0; k < 4; ++k) addEdge(shape, p[k], p[(k + 1) % 4]);
    if (shape.pieces.size() == before) shape.pieces.push_back(pointPiece(p[0]));
    return Acad::eOk;
  });
  registerShape(AcDbText::desc(), [](const AcDbEntity* ent, bool, Shape& shape, int) {
    addBox(textBox(AcDbText::cast(ent)), shape);
    return Acad::eOk;
  });
  registerShape(AcDbMText::desc(), [](const AcDbEntity* ent, bool, Shape& shape, int) {
    addBox(mtextBox(AcDbMText::cast(ent)), shape);
    return Acad::eOk;
  });
  registerShape(AcDbRegion::desc(), [](const AcDbEntity* ent, bool, Shape& shape, int) {
    for (const PlinePath& loop : AcDbRegion::cast(ent)->loops()) addPath(loop, false, shape);
    return Acad::eOk;
  });
  registerShape(AcDbHatch::desc(), [](const AcDbEntity* ent, bool, Shape& shape, int) {
    const auto& loops = AcDbHatch::cast(ent)->loops();
    if (loops.empty()) return Acad::eDegenerateGeometry;
    for (const PlinePath& loop : loops) addPath(loop, false, shape);
    return Acad::eOk;
  });
  registerShape(AcDbBlockReference::desc(), [](const AcDbEntity* ent, bool, Shape& shape, int depth) {
    return explodedShape(ent, shape, depth);
  });
  // Parts of blocks and complex entities have no geometry of their own.
  for (const AcRxClass* none : {AcDbBlockBegin::desc(), AcDbBlockEnd::desc(), AcDbSequenceEnd::desc(),
                                AcDb2dVertex::desc(), AcDbProxyEntity::desc()})
    registerShape(none, [](const AcDbEntity*, bool, Shape&, int) { return Acad::eNotApplicable; });
  return true;
}();

}  // namespace

void registerShape(const AcRxClass* cls, ShapeFn fn) {
  if (cls) shapes()[cls] = fn;
}

Acad::ErrorStatus shapeNested(const AcDbEntity* ent, bool extend, Shape& shape, int depth) {
  if (!ent) return Acad::eNullEntityPointer;
  (void)kPlatformShapes;
  for (const AcRxClass* c = ent->isA(); c; c = c->myParent()) {
    auto fn = shapes().find(c);
    if (fn != shapes().end()) return fn->second(ent, extend, shape, depth);
  }
  return explodedShape(ent, shape, depth);
}

Acad::ErrorStatus shapeOf(const AcDbEntity* ent, bool extend, Shape& shape) { return shapeNested(ent, extend, shape, 0); }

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
