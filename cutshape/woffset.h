#pragma once
// The driver of qev_woffset (the worker OffsetPolylineCmd, workers.h): the
// source's offsets appended on the layer and merged, the source erased on
// request once something took its place.

#include "ads/ads.h"
#include "db/acdb.h"
#include "offsetengine.h"

namespace cutshape {

// Appends ent to model space of the working database and closes it; on
// failure ent is deleted and the id stays null.
Acad::ErrorStatus AppendToModelSpaceClose(AcDbEntity* ent, AcDbObjectId& id);
// Merges the collinear lines and co-circular arcs of the polyline in the
// drawing: 0 when done (also for no polyline), 1 when it could not be
// written.
int MergeCollinearSegments(AcDbObjectId id);
// 0 on success, 3 when the entity is no lightweight polyline, else the
// error status of the failing step.
int OffsetPolylineToLayer(const ads_name source, double d, const ACHAR* layer, bool erase, CornerMode mode);

}  // namespace cutshape
