#pragma once
// The wire path builder: one closed contour polyline and one
// stWirePathParam make a wire path, a new open lightweight polyline that
// starts at the start point, runs along the lead-in to the contour, follows
// the whole contour in the cutting direction and ends where the lead-in met
// the contour. So vertex 0 is the start point, vertex 1 equals the last
// vertex, and without vertex 0, closed, the path is the contour (with the
// start-hole notch where one was made).
//
// How the path begins:
// - Corner start: the first contour vertex (in index order) nearer the
//   cut-in point than 0.05 (startHole 0) or than half the hole width
//   (startHole 1) starts the path there, without a lead-in calculator and
//   without a notch: start point, that vertex, the contour round, the
//   vertex again (n + 2 vertices). It needs a start point apart from the
//   cut-in point; with none the message box "Can't calculate start cut
//   angle" is shown and nothing is made. Other startHole values never make
//   a corner start.
// - Otherwise the lead-in calculators (leadin.h) give the lead points:
//   n + 3 vertices without a notch, n + 5 with one. When the start point is
//   the cut-in point, or trimLeadIn is "Y", the start point is pulled back
//   to half the distance where the lead-in's line meets the contour again,
//   then shortened (to half the segment's chord, 1.0, 0.75, 0.5, the
//   largest first) until IsLeadInClear holds or the lengths run out.
//
// Conventions fixed here:
// - The cutting direction is 0 (clockwise) for a record direction of 0 and
//   1 (counter-clockwise) for any other value, in the walk of the contour,
//   in the lead-in calculators and in WIRDIR alike, so the path always runs
//   the way its WIRDIR says.
// - The source must be a closed lightweight polyline of at least two
//   vertices with a direction (GetPlineDirection); anything else makes
//   nothing.
// - A path is written only when every coordinate and bulge is finite.
// - When the path cannot be appended it is deleted: no xdata is written
//   and the source is kept whatever the erase text says. The out id is set
//   to null then; it is left alone when nothing was made before that.
// - WIROIL (startHole non-zero) records the notch depth, or 0.0 when the
//   path has no notch (a corner start, or a notch that could not be made).

#include "db/dbcurve.h"
#include "db/dbpl.h"
#include "leadin.h"
#include "wirepathparam.h"

void MakeWirePath(AcDbObjectId sourceId, const stWirePathParam* param, AcDbObjectId* pathId);
// True when the circle about p of radius two thirds of |pq| meets the
// contour nowhere (the circle is made in memory, never appended). A
// circle of no size is never clear.
bool IsLeadInClear(const AcDbCurve* contour, const AcGePoint3d& p, const AcGePoint3d& q);

namespace dv {

// 0 for a record direction of 0, 1 for any other.
int cutDirection(double direction);

// How a wire path begins, as MakeWirePath and FindStartCutAngle work it
// out.
struct WireLeadIn {
  bool corner = false;      // a corner start
  int cornerIndex = -1;     // its contour vertex
  AcGePoint3d cornerStart;  // its start point
  stLeadInResult lead;      // the lead-in of a lead-in start
  double holeDepth = 0.0;   // the depth WIROIL records
};
// The corner test, the corner start (with its message box when the start
// point is the cut-in point) or the lead-in calculators and both
// adjustments. False when the path cannot begin; contourDir is the
// contour's direction code (0 or 1).
bool planWireLeadIn(const AcDbPolyline* contour, const stWirePathParam& param, int contourDir, WireLeadIn& out);

}  // namespace dv
