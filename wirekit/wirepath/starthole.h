#pragma once
// qev_arpoil: start holes of existing wire paths (its worker StartHoleCmd
// is declared with the other workers in workers.h).
//
// qev_arpoil arguments, all required (a missing or mistyped one ends the
// call silently, before any change): 1 an entity name or a selection set;
// 2 the option (upper-cased): "A" add the notch, "R" remove it, "P" turn
// the path back into a plain contour; 3 the notch width (its chord along
// the contour); 4 its depth (the size WIROIL records); 5 the radius of the
// start-point circle "P" draws. Every selected lightweight polyline first
// has its collinear lines and co-circular arcs merged (a wire path's
// lead-in excepted) and, as a wire path, gets WIRDIR when it has none.
//
// A path with a start hole runs: start point, apex H, chord end E1, the
// contour, chord end E2, H (each half of the notch arc has bulge beta).
// The notch is made only where both segments at the cut-in point are lines
// or arcs turning the same way, the depth and width are positive (on an arc
// the width at most the diameter) and both chord ends stay on their
// segments; WIROIL is written only on a path that has its notch afterwards.
// "R" changes no geometry where the path shows no notch or the lead-in is
// parallel to the contour (no point to close the contour at). "P" appends
// the plain contour (a closed polyline, or a circle) and the start-point
// circle before it erases the path, so a failed append leaves the path.

#include "db/dbpl.h"

// The notch-free path in, the notched path out (open for write); false
// when the corner does not qualify, with nothing changed.
bool AddStartHoleLeadIn(AcDbPolyline* pl, double holeDepth, double holeWidth, int direction);
// The notched path in, the plain path out; false with nothing changed when
// the notch is not there to remove.
bool RemoveStartHoleLeadIn(AcDbPolyline* pl);
// Whether the path shows a notch: two arcs of one circle turning the same
// way at its cut-in point (and on an arc contour, another circle than the
// contour's).
bool HasNotchGeometry(const AcDbPolyline* pl);
// "P" on a path with WIRDIR and on a polyline without it.
void DrawStartHole(AcDbObjectId id, bool hasHole, double radius);
void DrawStartHolePlain(AcDbObjectId id, bool hasHole, double radius);
