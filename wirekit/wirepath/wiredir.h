#pragma once
// qev_adir: the cutting-direction mark of existing wire paths (its worker
// WireDirCmd is declared with the other workers in workers.h), and two
// helpers of the wire-path edits.
//
// qev_adir arguments: 1 a selection set or an entity name; 2 (upper) "A"
// to compute each path's direction, any other text written as the
// direction code; 3 (upper) "N" to mark only paths without WIRDIR. A
// missing or mistyped one prints "\nParam(ads_name) error!" and changes
// nothing. Every open polyline of at least 3 vertices gets WIRDIR (short
// form) with the diameter of its contour when every segment is an arc of
// one radius (within kCommonRadiusTol), else 0.0; the result set holds the
// paths marked. Old-style 2D polylines of the selection become lightweight
// ones first, under the same id, even when they are then passed over. The
// caller's selection set stays the caller's.

#include "db/dbid.h"

// Arcs whose radii differ by no more than this make one round contour.
inline constexpr double kCommonRadiusTol = 0.01;

// True when the id named an AcDb2dPolyline that is now an AcDbPolyline
// under the same id (and handle).
bool Convert2dPolyline(AcDbObjectId* id);
// Whether two directions (radians) differ by less than a quarter turn, the
// difference taken the shorter way round.
bool IsWithinQuarterTurn(double a, double b);
