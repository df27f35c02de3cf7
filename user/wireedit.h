#pragma once
// The two wire-path edits of lightweight polylines, MoveStartPoint
// (qev_movesp) and BreakWirePolyline (qev_wbreak), declared in workers.h.
// Both answer nil to LISP; an entity that is no lightweight polyline, does
// not qualify or cannot be opened for write is left as it was, without a
// message, and the rest of the set is still done.
//
// qev_movesp (selection set or entity): on each open polyline of at least
// two vertices whose first two differ, vertex 0 moves to its mirror image
// through vertex 1 (2 p1 - p0): the lead-in changes sides while the entry
// point stays. Bulges and widths stay. Another argument prints
// "\nParam(ads_name) error!".
//
// qev_wbreak (selection set or entity; mode text; optional point):
// - "A" (any case): each closed polyline gets a vertex at the middle of its
//   longest segment (halfway along an arc, the two parts keeping its
//   circle), is turned to start there and opened, ending there too.
// - any other mode: the point becomes a vertex of the first segment of
//   each polyline holding it (a vertex already there changes nothing);
//   "P" works on the polylines picked at the point with a growing pick box
//   instead of the given set.
// A missing or mistyped set is an empty one; a mode that is no text prints
// "\nParam error!", a missing point outside mode "A" "\n Parameters error!".

#include "vidageom.h"

namespace vida {

// Mode "A" on one closed polyline open for write (the longest segment's
// middle becomes vertex 0 and the last vertex); false when nothing was done.
bool OpenAtLongestSegment(AcDbPolyline* pl, const stPlineSegInfo& longest);

}  // namespace vida
