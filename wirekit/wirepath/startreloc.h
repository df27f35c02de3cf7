#pragma once
// Moving the entry of a start path (qev_pstr with a relocate count above
// 0). The start point stays; the lead-in runs straight from it to another
// point of the contour, and the contour is walked once round from there.
//
// Candidates: when the current entry is a corner, the other vertices of
// the contour; otherwise a point of each other segment (the middle of an
// arc, a suitable point of a line). A candidate must be near enough to the
// start point (maxDistance), reachable by a straight lead-in that meets the
// contour only at the candidate, clear of the contour along a corridor
// around the lead-in, and have long enough segments beside it.
//
// Choice: the entry steps relocateCount places forward in the cycle of the
// candidates (in index order) followed by the current entry; with
// relocateMode 1 an odd count jumps to the candidate seen from the start
// point most nearly opposite the current entry, an even count moves
// nothing.

#include "db/dbid.h"
#include "db/dbpl.h"
#include "startpathparam.h"

// One entry candidate: a vertex (corner entry) or segment (mid entry)
// index of the contour and the entry point there.
struct stStartCandidate {
  int index = 0;
  AcGePoint2d point;
};

// Relocates the entry of the wire path; a path that does not open, has
// fewer than 3 vertices or is no wire path, or for which nothing is
// chosen, stays as it is.
void RelocatePathEntry(AcDbObjectId pathId, const stStartPathParam* param);

// Vertex i of the contour C (an open polyline whose first and last vertex
// are the entry) is a usable entry from S; point receives it.
bool IsCornerStartCandidate(const AcGePoint2d* S, const stStartPathParam* param, const AcDbPolyline* C, int i,
                            AcGePoint2d* point);
// Segment i of C has a usable entry point from S, written to point.
bool FindSegmentStartCandidate(const AcGePoint2d* S, const stStartPathParam* param, const AcDbPolyline* C, int i,
                               AcGePoint2d* point);
// No segment of the contour comes into the corridor w wide along the
// lead-in from S towards V, which stops w x f short of V.
bool IsLeadInCorridorClear(const AcDbPolyline* contour, AcGePoint2d S, AcGePoint2d V, double w, double f);
