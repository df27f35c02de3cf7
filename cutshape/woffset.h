#pragma once
// The driver of qev_woffset (the worker OffsetPolylineCmd, workers.h): the
// source's offsets (their collinear lines and co-circular arcs merged by
// the engine) appended on the layer, the source erased on request once
// something took its place.

#include "ads/ads.h"
#include "db/acdb.h"
#include "offsetengine.h"

namespace cutshape {

// Appends ent to model space of the working database and closes it; on
// failure ent is deleted and the id stays null.
Acad::ErrorStatus AppendToModelSpaceClose(AcDbEntity* ent, AcDbObjectId& id);
// 0 on success, 3 when the entity is no lightweight polyline, else the
// error status of the failing step (eInvalidInput, after the first
// argument's message, for coordinates beyond the engine's reach).
int OffsetPolylineToLayer(const ads_name source, double d, const ACHAR* layer, bool erase, CornerMode mode);

}  // namespace cutshape
