#pragma once
// qev_linkpolyline: loose lines, arcs, circles and lightweight polylines
// joined into polylines. Polylines are exploded, overlapping collinear lines
// and overlapping arcs of one circle merged (the merged ones on layer "0"),
// duplicate circles erased, the pieces joined with PEDIT, and the vertices
// of the drawing's last polyline thinned. The merges find the lines or arcs
// a piece may merge with through a box index, and the join works out which
// pieces each PEDIT join takes from an index of the pieces' ends, so the
// run grows with the pieces, not with their square, with the same result
// as trying every pair and joining against the whole set.

#include <vector>

#include "ads/ads.h"
#include "db/dbid.h"

// The entities of one step, in order (the selection sets of the steps).
using LinkSet = std::vector<AcDbObjectId>;

// Each step answers false when the user's break stopped it (between two
// merges, erasures or joins: what is done stays, and the set holds what is
// left of it); LinkPolylines then stops with OSMODE and CMDECHO put back.
bool LinkPolylines(const ads_name ss, double precision);
bool MergeOverlappingLines(LinkSet& lines);
bool MergeOverlappingArcs(LinkSet& arcs);
bool EraseDuplicateCircles(LinkSet& circles);
bool JoinWithPedit(LinkSet& all);
