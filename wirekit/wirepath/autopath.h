#pragma once
// qev_awpath: wire paths for a whole selection (its worker AutoWirePathCmd
// is declared with the other workers in workers.h).
//
// qev_awpath arguments, in order ("number" a real, short or long; "real"
// and "int" also take a text read as a real or an integer; texts marked
// upper are upper-cased):
//   1 entity name or selection set     2 "M" (any case): answer a set
//   3 mode (upper: "P" polylines, "C" circles)
//   4 circleAngle (real)   5 insetDiameter (real)   6 minCircleDiameter (real)
//   7 circleArcs (a number truncated, or int)   8 arcPenalty (int)
//   9 shortLen (real)   10 eraseStart (upper)   11 startHole (as 7)
//   12 direction (int)   13 side (upper)   14 any text (the lead-in is
//   always trimmed)   15 layer (as given)   16 eraseSource (upper)
//   17 leadLength (number)   18 holeWidth (number, 1.2)
//   19 holeDepth (number, 0.4)   20 clearRadius (number, 2)
//   21 cutInFraction and cutInRatio (real, 0.5)
//   22 linePreferLen (real, 0)   23 endMargin (real, 1.2)
// A bad first argument does nothing; a missing or mistyped argument 2 to 17
// prints "\n Parameters error!" and changes nothing; an optional argument
// of another kind keeps its default and the next one is still read. The
// caller's selection set stays the caller's.
//
// For each polyline (then, with "C", each circle) the start position is the
// first point of the points list inside it, else the last start-hole circle
// of the circles list inside it, completed from what lies in its box
// (autoparam.h); with none the cut-in search chooses both points (cutin.h).

#include <vector>

#include "autoparam.h"

// Paths of the polyline contours, appended to paths in list order.
void AutoPathsForPlines(const std::vector<AcDbObjectId>& plines, IdList& circles, IdList& points,
                        const stAutoPathParam& prm, std::vector<AcDbObjectId>& paths);
// Paths of the circle contours, in list order (circles appended meanwhile
// are processed too).
void AutoPathsForCircles(IdList& circles, IdList& points, const stAutoPathParam& prm,
                         std::vector<AcDbObjectId>& paths);
// The path of one circle from the record's start and cut-in points: the
// circle as a temporary closed polyline of circleArcs' arcs, the builder,
// WIRDIR with the diameter. The temporary polyline never outlives the call.
// Answers the circle's open status; pathId stays null without a path.
Acad::ErrorStatus MakeAutoPathOnCircle(AcDbObjectId circleId, const stAutoPathParam& prm, AcDbObjectId& pathId);
