#pragma once
// The seam between the entity classes and the entity geometry services
// (intersections, offsets, text metrics, regions). Entity classes call these
// functions for the work that needs the geometry kernel; each answers
// eNotImplementedYet until the geometry services provide it, so that the
// services can grow in their own files without touching the classes.

#include "db/dbentity.h"

class AcDbCurve;
class AcDbText;
class AcDbMText;

namespace dv::geo {

// Intersections of two entities under the extend mode; with projPlane both
// are projected onto it first. Points are appended in the order fixed by the
// conventions (each point once, by parameter on a).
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

}  // namespace dv::geo
