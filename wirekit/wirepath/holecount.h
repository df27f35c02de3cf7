#pragma once
// qev_wcirbox: how many of the selected contours take a start hole of each
// candidate diameter (its worker CountHolesCmd is declared with the other
// workers in workers.h).
//
// qev_wcirbox arguments: 1 a selection set or an entity name (else
// "\nParam(ads_name) error! "); 2 a list of texts, the diameters in the
// order they are tried (anything else ends the call silently). Every
// contour counts under the first diameter that fits it: a circle takes a
// diameter at least kHoleFitMargin below its own, a lightweight polyline
// (a wire path by its contour) one for which DoesCircleFit finds room.
// "#pcs" becomes the list of counts, in the order of the diameters; the
// result set holds the curves that take none. A bad call, or an empty
// selection, leaves "#pcs" as it was. The caller's selection set stays the
// caller's.

#include "db/dbpl.h"

// A circle takes a diameter smaller than its own by at least this.
inline constexpr double kHoleFitMargin = 0.0001;
// The trial circles start this far inside the outline, and a gap may be
// this much narrower than the diameter.
inline constexpr double kHoleProbeOffset = 0.001;

// True when a circle of the diameter fits inside the closed outline: for
// some segment a circle touching it, one in the middle of the gap before
// the outline across, or one touching the far side meets the outline
// nowhere (the trial circles are made in memory, never appended).
bool DoesCircleFit(const AcDbPolyline* pline, double diameter);

// Orders candidate diameters from the largest.
inline bool CompareDiametersDescending(const double* a, const double* b) { return *b < *a; }
