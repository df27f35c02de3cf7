#pragma once
// Automatic dimensions of an enlarged detail view (qev_mxyadim): the
// geometry selected in the view is dimensioned as the whole selection is,
// but from the datum mapped into the view and with the linear factor
// 1 / EN_SCALE, so that the dimensions read true sizes.

#include <vector>

#include "autodimengine.h"

// One freely placed record whose leader end lies inside the extents: its
// text is moved along the leader in steps of a quarter of its length and
// across in row spacings until it covers nothing; with no free place it
// keeps the last one tried. A record already placed beyond the extents is
// left alone. Answers the record's dimension.
AcDbObjectId ArrangeEnlargedViewDims(const CAutoDimEngine& engine, std::vector<CDimPointRecord>& records, int index,
                                     const AcDbExtents& ext);
