#pragma once
// Hit tests of entities as seen from above (their geometry projected onto
// the XY plane, z dropped), for picking and window or polygon selection.
//
// The geometry is the entity's own (dbgeomshape.h): lines, rays,
// construction lines, arcs, circles, polylines (by their segments, arcs
// exact), points, 3D faces (their edges), regions (their loops), texts and
// MTexts by their box from the text layout model (dbgeomtext.h), counted as
// filled, and block references by the geometry of their block's entities
// carried through the insert (nested ones too). Arcs whose plane is tilted
// against XY project to ellipses; those are followed by 128 chords per full
// turn. The tolerance is the global equal-point tolerance.
//
// Polygons are lists of points in order, closed by an edge from the last
// point back to the first; a point lies inside by the even-odd rule, and a
// point on an edge counts as inside. A polygon of one or two points (or all
// on one line) is just its edges: nothing has area inside it, but what lies
// on its edges is inside and touches it.

#include "db/dbentity.h"

namespace dv {

// The distance in the XY plane from pt to the entity's geometry (0 on it,
// and 0 anywhere inside a text's box). Answers eOk, or eNotApplicable for an
// entity class without such geometry and eDegenerateGeometry for one with
// nothing to measure (an empty polyline or block); distance is then left
// alone.
Acad::ErrorStatus entityDistanceXY(const AcDbEntity* ent, const AcGePoint2d& pt, double& distance);

// Whether every part of the entity lies inside the polygon (edges count as
// inside). Unbounded entities (rays, construction lines) never do.
bool entityInsidePolygon(const AcDbEntity* ent, const AcGePoint2dArray& polygon);

// Whether some part of the entity lies inside the polygon or on its edges
// (a crossing selection). A circle or closed polyline around the whole
// polygon does not touch it; a text box around it does.
bool entityCrossesPolygon(const AcDbEntity* ent, const AcGePoint2dArray& polygon);

}  // namespace dv
