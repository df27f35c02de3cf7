#pragma once
// FilletPlineVertex: the fillet (a tangent arc of a radius) at one vertex of
// a lightweight polyline, between the segment that ends there and the one
// that starts there, for every pair of lines and arcs, computed on a clone:
// the polyline given is only read.
//
// The result is the three stBulgePoint of a fillet (tangent.h), applied by
// the caller at the corner.
//
// An open polyline is taken closed; a wire path (vertex 1 equal to its last
// vertex) is taken as its contour, so its vertex v is the contour's v - 1
// and vertex 0 has no fillet. False, result untouched, for a radius of 0, a
// smooth corner (a line continuing an arc tangentially, collinear lines, a
// reversal), offsets that do not meet, and two lines too short for the
// tangent length; with allowShrink a line corner then takes half the
// shorter line as its tangent length, and a line-arc corner halves the
// radius (down to 0.02) until the fillet meets both segments.

#include "db/dbpl.h"
#include "tangent.h"

bool FilletPlineVertex(const AcDbPolyline* pl, int vertex, double radius, stBulgePoint result[3], bool allowShrink);
