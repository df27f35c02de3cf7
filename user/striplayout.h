#pragma once
// qev_autolay's worker, StripLayout (declared in workers.h), and its steps.
//
// The selection (a blank, the closed polyline whose extents reach the
// selection's, with whatever belongs to it) is turned about the base point
// through the angles 0, step, 2 step, ... up to the first at or past the
// range (clockwise for sense 0); at each the feed pitch is measured, the
// longest chord of the blank along X plus the gap. The first angle of the
// smallest pitch wins: the selection is left turned to it and N - 1 copies
// of each entity follow along X at that pitch. Layout mode 1 first places a
// second blank, turned half round and nested against the first in the
// tightest of four ways (above, below, right or left), with copies of the
// other selected entities, and measures the pair together.
//
// qev_autolay arguments, all required: selection set or entity; base point
// (2D or 3D); angle step and angle range in degrees (numbers); sense, layout
// mode and N (numbers truncated, or texts read as integers); gap (number or
// text). A missing list or first argument prints "\nParam(ads_name) error!",
// another argument "\n Parameters error!", and so does an N whose copies
// would pass dv::entry::kMaxMadePerCall ((N - 1) times the selection's
// entities, twice that in layout mode 1). The user's break ends the search
// (the selection turns back, and mode 1's partner and its copies go; it is
// seen between the lines each angle measures along) or the copying (the
// copies made stay), and LISP gets nil. The search is refused (nil,
// nothing changed) for a step of 0, a step or range that is not finite, a
// step and range of opposite signs, and a layout mode other than 0 or 1.
// The number of angles is not bounded: a search holds only its best angle
// so far, and the user's break ends a long one.
//
// Result: (angle pitch width utilisation set), the angle in degrees, the
// utilisation N A / (((N - 1) pitch + L) W) (2 N A / ... in mode 1) with A
// the blank's area and L x W its extents (the pair's in mode 1), and a new
// set of every entity of the layout; nil when no angle could be measured.

#include <vector>

#include "ads/adscodes.h"
#include "db/dbentity.h"
#include "ge/gearc2d.h"
#include "ge/gelinear2d.h"

namespace vida {

// A turn smaller than this (radians) is not applied.
inline constexpr double kMinRotation = 0.0001;
// Two directions are opposite when their angle is within this of pi.
inline constexpr double kOppositeTol = 0.01;

struct CStripLayoutArgs {
  ads_name ss = {0, 0};
  double baseX = 0.0, baseY = 0.0, baseZ = 0.0;
  double step = 0.0;   // degrees
  double range = 0.0;  // degrees
  int sense = 0;       // 0 clockwise, else counter-clockwise
  double gap = 0.0;
  int mode = 0;   // 0 single row, 1 pairs
  int count = 0;  // N, blanks along the strip
  std::vector<AcDbObjectId> blankIds;   // the blank, and in mode 1 the partner
  std::vector<AcDbObjectId> resultIds;  // every entity of the finished layout
};

// The blank polyline in 2D: its line and arc segments and its vertices
// without repeats (global tolerance).
struct CBlankOutline {
  std::vector<AcGeLineSeg2d> lines;
  std::vector<AcGeCircArc2d> arcs;
  std::vector<AcGePoint2d> vertices;
};

// Turns the entity (each member of a group) about the Z axis through the
// base point; a turn below kMinRotation is not applied.
bool RotateEntityOrGroup(AcDbObjectId id, double angle, double x, double y, double z);
// The longest vector from a sample point to where the line through it in
// the direction meets the blank polyline (lines meeting it at least twice);
// (0, 0) when none does. False when the blank is no polyline. Each measure
// here answers false when the user's break stops it.
bool MeasureChord(AcDbObjectId blankId, double direction, const std::vector<AcGePoint2d>& samples,
                  AcGeVector2d& out);
// The longest span, from the rearmost to the foremost point where a line
// through a sample point meets the entities together (at least twice).
bool MeasureSetChord(const std::vector<const AcDbEntity*>& ents, double direction,
                     const std::vector<AcGePoint2d>& samples, AcGeVector2d& out);
// The shortest clearance along the lines from the blank's foremost point
// (ents[0]) to the partner's rearmost (ents[1]).
bool MeasureSetSpan(const std::vector<const AcDbEntity*>& ents, double direction,
                    const std::vector<AcGePoint2d>& samples, AcGeVector2d& out);
void GetBlankOutline(AcDbObjectId id, CBlankOutline& out);
// The points of the arc furthest back and forth along the direction, where
// they lie on the arc.
void AddArcExtremePoints(const AcGeCircArc2d& arc, double direction, std::vector<AcGePoint2d>& points);
// Adds the partner blank of mode 1 to model space: its id, and the turn and
// the move that carried a copy of the blank there.
bool PlaceRotatedPartner(AcDbObjectId& partnerId, AcDbObjectId blankId, const CStripLayoutArgs& args,
                         AcGeMatrix3d& rotation, AcGeMatrix3d& translation);

}  // namespace vida
