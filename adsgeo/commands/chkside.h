#pragma once
// qev_chkside (ss distance): the places where the curves of a set come
// closer than the distance, as a LISP list of points (the midpoint of each
// close pair's nearest points, in the order found). Each polyline is
// checked against every later polyline, every line, circle and arc; each
// circle against every later circle. Lines are not checked against each
// other, nor arcs against lines, circles or arcs.

#include <vector>

#include "ads/adscodes.h"
#include "gepoint.h"

int LispChkSide();

// The points (a distance equal to `distance` within the library tolerance
// counts); false when the set cannot be taken over.
bool FindCloseSpots(const ads_name set, double distance, std::vector<CGePiont>& spots);
// One RT3DPOINT item per point in order, which acedRetList hands to LISP
// as one list (null for no points: nil); the caller releases it.
resbuf* MakePointList(const std::vector<CGePiont>& points);
