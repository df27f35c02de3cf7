#pragma once
// The start-path builder of qev_pstr: a new lightweight polyline that
// follows a contour with every corner re-made by its class.
//
// The source (a lightweight polyline, closed, open, or a wire path) is
// cloned; the clone P is closed and walked vertex by vertex while the new
// polyline N receives the result:
// - protected vertices are copied (the ends of an open source, the two
//   vertices beside them for an open source that is no wire path, or for a
//   start-hole wire path with entryKeep "N"/empty, and any vertex carrying a
//   "-sangle" block reference);
// - line-arc corners are filleted with the convex or concave radius (a
//   circle of the fillet that does not fit is retried at half the radius
//   down to 0.02), arc-arc corners likewise through offset arcs;
// - an arc between two lines, up to the class's arc limit, is scaled about
//   the lines' meeting point to the machining radius, or replaced by that
//   point when the radius is 0;
// - line-line corners get a fillet of the class's radius (tangent length
//   cut to half the shorter side when it would not fit) unless cornerMode
//   is "P" or empty;
// - sharp convex corners that stay sharp are start points;
// - finally tips at most sharpAngle degrees sharp are pushed sharpExtend
//   outward along their bisector (a rounded tip along its lines).
// A wire path comes back as a wire path with the same start point and
// widths. Nothing is written to the drawing; the source is only read.

#include <vector>

#include "db/dbentity.h"
#include "db/dbpl.h"
#include "startpathparam.h"

// The new path (not in a database, owned by the caller), or null when the
// source is no lightweight polyline or is open with fewer than 3 vertices.
// The start points found are appended to starts (z 0).
AcDbPolyline* BuildStartPath(const AcDbEntity* source, const stStartPathParam* param,
                             std::vector<AcGePoint3d>& starts);

// Whether a block reference of the block named (exact, case-sensitive)
// stands at the point, as ":E" finds it there.
bool HasStartMarkerAt(const wchar_t* blockName, const AcGePoint3d* point);
