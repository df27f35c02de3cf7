#pragma once
// Picking the entities at a point and zooming the view, as the wire-path
// commands and the drawing tools use them.
//
// SelectAtPoint selects with ":E" at the point with the user's PICKBOX;
// SelectAtPointGrowPickbox tries PICKBOX 0, 1, ..., 20 until something is
// found and always puts PICKBOX back. Both answer the number of entities
// found; with 0 no set remains, otherwise the caller frees it.
//
// ZoomExtents and ZoomPrevious drive ZOOM E and ZOOM P, then flush the
// current document's pending graphics and redraw the view (mode 1).

#include "ads/adscodes.h"
#include "ge/gevec.h"

long SelectAtPoint(const AcGePoint3d& pt, ads_name ss);
long SelectAtPointGrowPickbox(const AcGePoint3d& pt, ads_name ss);
void ZoomExtents();
void ZoomPrevious();
