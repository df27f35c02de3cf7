#pragma once
// Editing of lightweight polylines: thinning densely sampled vertices,
// removing coincident vertices, merging collinear lines and concentric arcs,
// joining two polylines and reversing one. The id-based operations open the
// polyline for write themselves and close it before they return; an open
// failure changes nothing.

#include "db/dbpl.h"

// Removes the vertices that lie within tol of the chord from the last kept
// vertex (pl open for write; fewer than 3 vertices are left alone). Bulges
// and widths of the kept vertices stay. It takes time about in proportion
// to the vertices and polls the user's break: a break leaves pl as it was
// (the caller sees dv::breakRequested()).
void ThinPlineVertices(AcDbPolyline* pl, double tol);
// Removes each vertex equal to the next one, and the last vertex of a closed
// polyline when it equals vertex 0.
void RemoveDupVertices(AcDbObjectId id);
// Merges consecutive collinear lines running the same way and consecutive
// arcs of one circle (radii within 0.001) turning the same way, unless both
// sweep more than a quarter turn or together they make a full turn. Closed
// polylines merge across vertex 0. Answers the status of the open or of the
// final close.
Acad::ErrorStatus MergePlineSegments(AcDbObjectId id);
// The same merging on a wire path (an open polyline), from segment 1 on: the
// lead-in (segment 0) is never merged with the contour.
void MergePathSegments(AcDbObjectId id);
// A new open polyline of the vertices of the first then the second (a vertex
// shared at the junction occurs twice), with the first one's layer, colour
// and linetype, appended to model space. Null when either does not open or
// the append fails.
AcDbObjectId JoinTwoPlines(AcDbObjectId first, AcDbObjectId second);
// Runs the polyline through the same points the other way: every arc turns
// the other way and every tapered segment tapers the other way. A closed
// polyline stays closed.
bool ReversePline(AcDbObjectId id);
