#pragma once
// Extreme points of entities in the XY plane: the highest, lowest,
// left-most and right-most points of lines, arcs, circles and lightweight
// polylines (arcs and bulged segments included).
//
// Wirekit's extreme-point tools and Autord's feature points both stand on
// them.
//
// A query fills four lists. The top list holds the points of the largest y
// found so far, all within kExtremeTol of its first point in y (the first
// point is the one that set the extreme); bottom the smallest y, left the
// smallest x, right the largest x.

#include <vector>

#include "db/dbents.h"
#include "db/dbpl.h"
#include "ge/gearc2d.h"

// Points of one list lie within this of its first point.
inline constexpr double kExtremeTol = 0.0001;
// The angle tolerance of the arc's pass test and of the sorts' equality.
inline constexpr double kExtremeAngleTol = 1e-8;

struct stExtremeLists {
  std::vector<AcGePoint3d> top, bottom, left, right;
  bool empty() const { return top.empty() && bottom.empty() && left.empty() && right.empty(); }
};

// One candidate per list: the arc's top, bottom, left and right points.
struct stArcExtremes {
  AcGePoint3d top, bottom, left, right;
};

// Offers p to each of the four lists.
void OfferExtremePoint(const AcGePoint3d& p, stExtremeLists& lists);
// The candidates of a 2D arc (z 0).
stArcExtremes GetArcExtremePoints(const AcGeCircArc2d& arc);
// Offers the extreme points of every segment of an open polyline; true.
bool GetPolylineExtremePoints(const AcDbPolyline* pl, stExtremeLists& lists);
// The same for a polyline given by id; false when it does not open as one.
bool GetPolylineExtremePointsById(AcDbObjectId id, stExtremeLists& lists);
// True when the entity is a line, circle, arc or lightweight polyline and
// its points were offered; false for any other entity or one that does not
// open.
bool GetEntityExtremePoints(AcDbObjectId id, stExtremeLists& lists);
