#pragma once
// qev_pstr's worker (StartPathCmd, declared with the other workers in
// workers.h): start paths for every contour of a selection.
//
// Arguments, in order (texts are upper-cased; "number" takes a real, a
// short or a long; "number or text" also a text read as a real, the start
// type a text read as an integer and a real truncated; a real that is not
// finite counts as another kind):
//    1 the contours: a selection set (used itself) or an entity name (a
//      new set holding it); anything else does nothing, without a message
//  2-7 convexArcMax, convexRadius, concaveArcMax, concaveRadius,
//      sharpAngle, sharpExtend: number or text, required
//  8-9 erase, layer: text, required
// 10-11 cornerMode ("A"), entryKeep ("Y"): text; another kind is ignored
//   12 minArcRadius: number or text, required; another kind is ignored
//   13 startType: number or text, required
// 14-15 size1, size2: number, required
//   16 minLenFactor (0.4): number; another kind is an error
//   17 tangentPercent (0.5): number; another kind is ignored
// 18-23 size3 (0), maxDistance (0), minSegment (0.5), relocateCount (0),
//      relocateMode (0), minEntryArc (0.5): number; another kind is ignored
// A missing required argument or one of a wrong kind prints
// "\n Parameters error!" and changes nothing.
//
// Per contour: the builder's path is appended, its corners re-rounded, its
// start points filtered (no "-sangle" marker, both segments at least
// minLenFactor x size1 long) and used: start type 4 sets #opoint to them
// ((x y 0) with x and y rounded to 4 decimals; nil for none; the last path
// made wins), types 1, 2, 3 and 5 make start shapes 1, 4, 5 and 6 at each
// of them, any other type uses none. The source's xdata of every
// registered application is copied to the path, the source is erased for
// erase "Y" (when it cannot be opened to be erased the call ends there),
// and the entry is relocated when relocateCount is above 0. The result set
// holds the paths made; a set made here for an entity name is freed, the
// caller's set is left to the caller.

#include <vector>

#include "ads/adscodes.h"
#include "db/dbid.h"
#include "entry/lispargs.h"
#include "ge/gevec.h"
#include "startpathparam.h"

// Reads the argument list into param; false on an error (a bad first
// argument included, which prints nothing). `set` receives the working set.
bool ReadStartPathArgs(const resbuf* args, stStartPathParam& param, dv::entry::WorkSet& set);

// The start points of a path after the filter: the builder's points and
// the corner pass's (each once), less those at a "-sangle" marker and those
// beside a segment shorter than minLenFactor x size1, in vertex order.
void FilterStartPoints(AcDbObjectId pathId, const stStartPathParam& param, std::vector<AcGePoint3d>& starts,
                       const std::vector<AcGePoint3d>& more);
