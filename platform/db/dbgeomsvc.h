#pragma once
// The seam between the entity classes and the entity geometry services
// (intersections, offsets, text metrics, extents, closest points). Entity
// classes call these functions for the work that needs the geometry kernel;
// the services live in the db/dbgeom*.cpp files.

#include "db/dbentity.h"

class AcDbCurve;
class AcDbText;
class AcDbMText;
class AcDbBlockReference;
class AcGeCircArc3d;

namespace dv::geo {

// Intersections of two entities under the extend mode; with projPlane both
// are projected onto it first. Points are appended in the order fixed in
// docs/platform/geometry.md (each point once, by parameter on a).
Acad::ErrorStatus intersect(const AcDbEntity* a, const AcDbEntity* b, AcDb::Intersect type, const AcGePlane* projPlane,
                            AcGePoint3dArray& points);
// Offset curves of a curve (new objects the caller owns); planeNormal null
// means the curve's own plane.
Acad::ErrorStatus offsetCurve(const AcDbCurve* curve, double distance, const AcGeVector3d* planeNormal,
                              AcDbVoidPtrArray& offsetCurves);
// Extents of texts, from the text metrics.
Acad::ErrorStatus textExtents(const AcDbText* text, AcDbExtents& extents);
Acad::ErrorStatus mtextExtents(const AcDbMText* text, AcDbExtents& extents);
// The size the text of an MText takes (from the text metrics).
Acad::ErrorStatus mtextActualSize(const AcDbMText* text, double& width, double& height);
// An MText as single-line texts (new entities the caller owns).
Acad::ErrorStatus explodeMText(const AcDbMText* text, AcDbVoidPtrArray& pieces);
// Adds an arc's exact box to extents: its ends and the points where it
// turns along each world axis.
void addArcExtents(AcDbExtents& extents, const AcGeCircArc3d& arc);
// The exact extents of a block reference's entities carried through
// parentXform x the reference's transform (each entity transformed first;
// one that cannot take the transform contributes its transformed box).
// The extents of what ent's explode gives: the extents of a class that
// has none of its own (a module's entity). eInvalidExtents when the pieces
// have none, or they nest too deeply.
Acad::ErrorStatus explodedExtents(const AcDbEntity* ent, AcDbExtents& extents);
Acad::ErrorStatus blockExtents(const AcDbBlockReference* ref, const AcGeMatrix3d& parentXform, AcDbExtents& extents);
// The point of the entity's geometry nearest to point (of its extension
// when extend is set: see dbgeomshape.h).
Acad::ErrorStatus closestPoint(const AcDbEntity* ent, const AcGePoint3d& point, bool extend, AcGePoint3d& closest);

}  // namespace dv::geo
