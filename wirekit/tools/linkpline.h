#pragma once
// qev_linkpolyline: loose lines, arcs, circles and lightweight polylines
// joined into polylines. Polylines are exploded, overlapping collinear lines
// and overlapping arcs of one circle merged (the merged ones on layer "0"),
// duplicate circles erased, the pieces joined with PEDIT, and the vertices
// of the drawing's last polyline thinned.

#include <vector>

#include "ads/ads.h"
#include "db/dbid.h"

// The entities of one step, in order (the selection sets of the steps).
using LinkSet = std::vector<AcDbObjectId>;

void LinkPolylines(const ads_name ss, double precision);
void MergeOverlappingLines(LinkSet& lines);
void MergeOverlappingArcs(LinkSet& arcs);
void EraseDuplicateCircles(LinkSet& circles);
void JoinWithPedit(LinkSet& all);
