#pragma once
// Picking the entities at a point and zooming the view, as the wire-path
// commands and the drawing tools use them.
//
// The picks are the library's (picks.h): SelectAtPoint with the user's
// PICKBOX, and Wirekit's growing pick, wirekit::Forms::SelectAtPointGrowPickbox.
//
// ZoomExtents and ZoomPrevious drive ZOOM E and ZOOM P, then flush the
// current document's pending graphics and redraw the view (mode 1).

#include "commonrules.h"
#include "picks.h"

void ZoomExtents();
void ZoomPrevious();
