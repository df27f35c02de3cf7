#pragma once
// The second pass of qev_pstr over a start path in the drawing: small arcs
// that join both neighbours smoothly (between two lines, a line and an arc,
// or two arcs), up to the convex or concave arc limit of their class, are
// re-rounded with the class's machining radius; a radius of 0 makes the
// corner sharp, and a sharp convex corner made so is a further start point.
//
// The path is given by id and opened for each read or write, closed at
// once; the caller must not hold it open. On an open wire path the lead-in
// (segment 0) and the last segment (into the entry point) are never taken
// as the arc to replace.

#include <vector>

#include "db/dbid.h"
#include "db/dbpl.h"
#include "plseg.h"
#include "startpathparam.h"

// The re-rounding pass. False when the path cannot be opened, has fewer
// than 3 vertices or cannot be copied, or cannot be reopened during the
// pass (the corners done so far stay); true otherwise. Start points are
// appended with z 0.
bool PostProcessPathSegs(AcDbObjectId pathId, const stStartPathParam* param, std::vector<AcGePoint3d>& starts,
                         bool lines);

// Replaces what lies between seg1 and seg2 (the vertices from seg1's end up
// to seg2's start) by the corner where they meet (s = 0) or a fillet of
// radius s. With lines the two line segments are extended both ways, else
// as rays away from the corner. corner receives the meeting point. True
// when the corner was handled, also when a fillet does not fit (nothing
// changes); false when the geometry gives no corner or the path does not
// open.
bool FilletPathCorner(AcDbObjectId pathId, double s, const stPlineSeg& seg1, const stPlineSeg& seg2,
                      AcGePoint2d& corner, bool lines);

// The segment that starts at vertex i (the last one closes to vertex 0);
// false for an index past the last vertex or an arc that cannot be read.
bool GetSegAtIndex(const AcDbPolyline* pl, int i, stPlineSeg& seg);
