#pragma once
// Sheet-metal profiles for unfold and unbend: the segment record, the two
// list builders over a lightweight polyline, the reversal of a segment, and
// the unfold input file (a table of (r/t, neutral-axis factor) rows in
// sections by bend angle) with its factor lookup.

#include <utility>
#include <vector>

#include "db/dbid.h"
#include "ge/gearc2d.h"
#include "ge/gelinear2d.h"
#include "mfc/cstring.h"

// Radii, lengths and joins of sheet profiles at or below this count as none.
inline constexpr double kProfileTol = 0.0001;
// A bend's developed length is 0.01745 x angle (degrees) x radius: the
// unfold tables are calibrated to this constant, so it stands for pi / 180.
inline constexpr double kBendLengthPerDegree = 0.01745;

// One segment of a profile. Both geometry members are always present; the
// type says which one is the segment. A corner record carries geometry too:
// in an unbend list the line before the corner, in an unfold source list
// the fill arc the unfold puts around the corner.
struct stProfileSegment {
  enum Type { kLine = 0, kArc = 1, kCorner = 3, kEmpty = 4 };
  int type = kEmpty;
  AcGeCircArc2d arc;
  AcGeLineSeg2d line;
  double angle = 400.0;  // no angle takes this value
};
using ProfileList = std::vector<stProfileSegment>;

// (ratio r/t, factor) rows of one section, in file order.
using UnfoldSection = std::vector<std::pair<double, double>>;
using UnfoldTable = std::vector<UnfoldSection>;

// The records of the polyline's line and arc segments in vertex order
// (zero-length segments give none). False, the list untouched, when the id
// does not open as a lightweight polyline.
bool GetProfileSegments(AcDbObjectId id, ProfileList& list);
// The same with a corner record (holding the previous line) between two
// consecutive lines.
bool GetUnbendSegments(AcDbObjectId id, ProfileList& list);
// Reverses the direction of travel: an arc keeps centre and radius.
void ReverseSegment(stProfileSegment& seg);

// Reads the unfold input file; false when it cannot be read (see
// ReadTextLines) or holds a number that is not finite ("nan", "inf",
// "1e999"): such a table is refused whole, as a file that is not there.
bool ReadUnfoldTable(const CString& path, UnfoldTable& table);
// The factor of the row nearest the ratio in the section of the bend angle
// (degrees; clamped to the last section). The section is reordered in place
// by distance, stably, so a later lookup starts from that order. A table
// without sections, or an empty section, gives 0.
double FindUnfoldFactor(UnfoldTable& table, double angleDeg, double ratio);

// The bend angle of an arc in degrees: 4 atan(|bulge|).
double BendAngleDeg(const AcGeCircArc2d& arc);
