#pragma once
// Free placement of dimension texts: the overlap test of one ordinate
// dimension against the drawing, the two small editors that move its
// leader end or defining point, and the search of a free position for a
// text that sits inside the part. Every trial really moves the dimension
// (open for write, change, close, draw) and then selects what lies under
// its text with a crossing polygon, which the model-space index answers
// (db/dbspatial.h): only entities near the text are hit-tested.
//
// The engine's own steps (where a record's leader end goes before any
// search, the move beyond the extents, the final pass over one axis's
// placed records) are members of CAutoDimEngine (autodimengine.h).

#include "autodimengine.h"
#include "db/acdb.h"

// Growth of the text box on every side, and half the width of the strip
// along the leader, in the overlap test.
inline constexpr double kTextBoxGrowth = 0.005;
// The strip along the leader stops this far short of both of its ends.
inline constexpr double kLeaderStripInset = 0.05;
// The free placement searches its text position on this many levels
// (shifts across the leader of 0, 1, 2 and 3 row spacings).
inline constexpr int kFreeSearchLevels = 4;
// The final pass: a straight leader to the other side that would end within
// this share of DIMEXL of the far edge goes DIMEXL beyond that edge; a part
// lower (for y narrower) than this many DIMEXL also tries the other end
// point's own side.
inline constexpr double kFarEdgeShare = 0.5;
inline constexpr double kSmallExtentsFactor = 4.5;

// True when the dimension's text box (grown by kTextBoxGrowth) meets any
// entity shown in the drawing other than the dimension itself; with
// checkLeader also when the strip along its leader meets another ordinate
// dimension. A dimension that cannot be opened, or whose picture has no
// text piece, is free.
bool IsDimTextBlocked(AcDbObjectId dimId, bool checkLeader);

// Set the leader end (the defining point) of the ordinate dimension and
// draw it; false for a null id or one that does not open for write.
bool SetDimLeaderEnd(AcDbObjectId dimId, const AcGePoint3d& p);
bool SetDimDefiningPoint(AcDbObjectId dimId, const AcGePoint3d& p);

// The box of the dimension's text piece (its picture exploded); false when
// it does not open as an ordinate dimension or has no text piece.
bool GetDimTextExtents(AcDbObjectId dimId, AcDbExtents& box);

// Searches a free place for the text of a dimension of x (for one of y, x
// and y exchanged) whose defining point is d and leader end l: at level k
// of `levels`, n steps of b along the leader from l and their mirrors
// through d, shifted across by +k c and then by -k c; every second step
// recurses to the next level with half as many. On success the dimension stays there and
// rec.m_dShift holds the shift across; otherwise it keeps the last place
// tried.
bool FindFreeTextPosition(AcDbObjectId dimId, const AcGePoint3d& d, const AcGePoint3d& l, CDimPointRecord& rec,
                          int levels, int k, int n, double b, double c, bool useXAxis, bool firstCall);
