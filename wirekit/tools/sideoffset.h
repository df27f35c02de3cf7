#pragma once
// qev_poffset: one stretch of a closed contour, or of a wire path's
// contour, moved out (or in) by a distance. The stretch between two picks on
// line segments, on the side of a third pick, is replaced by the matching
// stretch of the contour's offset, joined to the rest by sharp steps or by
// rounded ones (two arcs of the step radius); the polyline is edited in
// place.

#include <memory>

#include "db/dbpl.h"
#include "plseg.h"

// The new vertex list (an open polyline outside the database): C up to P1,
// the step to the offset O, O up to P2, the step back, the rest of C; or,
// not forward, the other way round. Null when a pick has no point of the
// offset across from it.
std::unique_ptr<AcDbPolyline> SpliceOffsetSide(const AcDbPolyline* contour, const AcDbPolyline* offset, bool forward,
                                               const AcGePoint3d& p1, const AcGePoint3d& p2, double t, double r);
// The point of the offset across from p on its line segment: the nearest
// crossing of the perpendicular through p within |t| + 10; false for none.
bool IntersectWithTempLine(const stPlineSeg& seg, const AcDbPolyline* offset, const AcGePoint3d& p, double t,
                           AcGePoint3d& across);
