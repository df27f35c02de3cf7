#pragma once
// FindStartCutAngle: the start point and the cut-in point of the wire path
// that MakeWirePath would make on a contour, without making it. It applies
// the builder's corner test, corner start, lead-in calculators and both
// lead-in adjustments (wirepathbuild.h) and answers the path's first two
// vertices: the start point, and the corner vertex, the cut point or, with
// a notch, the notch's apex. No polyline, no xdata, nothing erased; the
// probes never enter the drawing.

#include "db/dbid.h"
#include "wirepathparam.h"

// True when both points were set; false leaves them untouched (no
// polyline, no direction, no lead-in, or a corner start without a separate
// start point, which shows "Can't calculate start cut angle").
bool FindStartCutAngle(const AcDbObjectId* contour, const stWirePathParam* params, AcGePoint3d& startOut,
                       AcGePoint3d& cutInOut);
