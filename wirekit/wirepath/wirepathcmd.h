#pragma once
// qev_wpath's worker (WirePathCmd, declared with the other workers in
// workers.h) and the two routes it takes for a contour that is not a closed
// polyline.
//
// qev_wpath arguments, in order (texts marked upper are upper-cased):
//   1 start point, 2D (z 0) or 3D      2 cut-in point, 2D or 3D
//   3 start hole: a number (a real truncated) or a text read as an integer
//   4 direction: a number or a text read as an integer
//   5 side (upper)   6 ratio cut-in (upper)   7 trim lead-in (upper)
//   8 layer (as given)   9 erase source (upper)   10 lead length (number)
//   11 hole width (1.2)   12 hole depth (0.4)   13 cut-in ratio (0.25)
//   14 radius limit (upper, "Y")
// Arguments 1 to 10 are required: one missing or of another kind (a real
// that is not finite, or out of the integer range where an integer is
// read, counts as another kind) prints "\n Parameters error!" and changes
// nothing. An optional argument of another kind keeps its default and the
// next one is still read.
//
// The contour is the first entity that ":E" finds at the cut-in point
// (x and y, z 0) with the user's PICKBOX: a lightweight polyline goes to
// MakeWirePath (then MergePathSegments on the path), a circle to
// MakeWirePathOnCircle, anything else, between ZOOM E and ZOOM P, to
// MakeWirePathOnChain.
//
// Both routes build a temporary closed polyline and hand it to the builder
// with the erase text "Y"; the caller's erase text decides only about the
// circle or the chain's pieces, which are erased once the path exists and
// never otherwise. When no path is made the temporary polyline is erased
// too, so the drawing is as it was.

#include "db/dbid.h"
#include "wirepathparam.h"

// A circle: a closed polyline of two arcs (a quarter from the point V0
// opposite the cut-in point, three quarters back, turning the cutting
// direction's way) makes the path; V1 is then merged away so the contour
// is two half circles meeting at the cut-in point. WIRDIR is written again
// with the circle's diameter; WIROIL stays as the builder wrote it.
void MakeWirePathOnCircle(AcDbObjectId circleId, stWirePathParam* param, AcDbObjectId* pathId);
// A line or an arc: ChainPickedCurves gathers the loose pieces chaining to
// it. A chain whose ends do not meet is no contour and makes nothing; one
// that closes becomes a closed polyline (without the repeated end vertex).
void MakeWirePathOnChain(AcDbObjectId curveId, stWirePathParam* param, AcDbObjectId* pathId);
