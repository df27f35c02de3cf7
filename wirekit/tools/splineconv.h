#pragma once
// qev_spline: the splines and ellipses of a selection turned into
// lightweight polylines a wire or a cutter can follow. A spline is sampled
// along its length and the samples thinned to a chord tolerance; an ellipse
// (or elliptical arc) becomes a chain of circular arcs through points of
// it. The polylines go on a given layer, or are exploded into their lines
// and arcs; the sources can be erased.

#include <vector>

#include "db/dbid.h"
#include "mfc/cstring.h"

// The sampling step along a spline of length L.
double SplineSampleStep(double length);
// The vertices the sampling gives a spline of length L (the samples below L
// and the end point), before the thinning: what the call's bound counts.
double SplineVertexCount(double length);

void ConvertSplineToPolyline(const std::vector<AcDbObjectId>& splines, const CString& erase, const CString& layer,
                             double precision, const CString& mode);
void ConvertEllipses(const std::vector<AcDbObjectId>& ellipses, const CString& erase, const CString& layer, int arcnums,
                     const CString& mode);
