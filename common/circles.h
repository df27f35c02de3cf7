#pragma once
// The circles of qev_cirppr and qev_cirptr, drawn on a layer the caller
// names, with a message box for a request that has no circle.
//
// CirclesThroughTwoPoints draws the two circles of a radius through two
// points ("Sorry!!! Same points", "Sorry!!! Radius Less " when the points
// are too far apart for the radius). The tangent circle
// (dv::circlesThroughPointTangent, a module's CirclesThroughPointTangentCmd)
// passes through pt1 and touches what the growing pick finds at pt2: a
// circle, an arc's circle, a line, or the line or arc segment of a
// polyline there ("Sorry!!! Radius Less" when the radius cannot reach it,
// "Sorry!!! Overlap" for a circle on the target itself; a radius of 0 or less
// is "Sorry!!! Radius Less" too). A through-point on
// a line gives the circle touching the line there, on the line's left.
//
// The Cmd forms read the LISP arguments: two points, the radius (a number,
// or a text read as a base-10 integer) and the layer name; a missing or
// mistyped one prints "\n Parameters error!" and draws nothing.

#include "ads/adscodes.h"
#include "ge/gevec.h"
#include "mfc/cstring.h"
#include "picks.h"

struct stCircleArgs {
  AcGePoint3d pt1;
  AcGePoint3d pt2;
  double radius = 0.0;
  CString layer;
};

void CirclesThroughTwoPoints(const stCircleArgs& args);
void CirclesThroughTwoPointsCmd(const resbuf* args);

namespace dv {
void circlesThroughPointTangent(const stCircleArgs& args, PickboxRange range);
void circlesThroughPointTangentCmd(const resbuf* args, PickboxRange range);
}  // namespace dv
