#pragma once
// qev_linkpolyline: loose lines, arcs, circles and lightweight polylines
// joined into polylines. Polylines are exploded, overlapping collinear lines
// and overlapping arcs of one circle merged (the merged ones on layer "0"),
// duplicate circles erased, the pieces joined with PEDIT, and the vertices
// of the drawing's last polyline thinned. The merges find the lines or arcs
// a piece may merge with through a box index keyed by direction (lines),
// by radius and centre (arcs, their spans in the box) or by radius
// (circles) that hands them out in the set's order (so a piece reads
// those up to the one it merges with, however many lie stacked on it, and
// none whose direction, circle or span rules a merge out), and the join
// works out which pieces each PEDIT join takes from an index of the
// pieces' ends, so the run grows with the pieces, not with their square,
// with the same result as trying every pair and joining against the whole
// set. The steps but for how they find their pairs are tools/linkmerge.h's.

#include "ads/ads.h"
#include "tools/linkmerge.h"

using wirekit::linkmerge::LinkSet;

// Each step answers false when the user's break stopped it (between two
// merges, erasures or joins: what is done stays, and the set holds what is
// left of it); LinkPolylines then stops with OSMODE and CMDECHO put back.
bool LinkPolylines(const ads_name ss, double precision);
bool MergeOverlappingLines(LinkSet& lines);
bool MergeOverlappingArcs(LinkSet& arcs);
bool EraseDuplicateCircles(LinkSet& circles);
bool JoinWithPedit(LinkSet& all);
