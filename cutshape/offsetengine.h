#pragma once
// Cutshape's polyline offset (qev_woffset) on the offset core of the
// geometry library (ge/gepolyoffset.h), with the tool's rules: round or
// sharp corners (the trimming joins), arcs that the offset collapses bridged,
// the engine's tolerance of 0.001 for points, for how much nearer than the
// distance a piece may come and for merging collinear lines and co-circular
// arcs everywhere in the results. Pieces on the wrong side of the source are
// dropped with those too near it.
//
// Sign: the core's offset goes left of travel for a positive distance. The
// tool offsets by x = d for a clockwise source and -d for a counter-clockwise
// one, so a positive d moves a closed contour outward and a negative one
// inward whichever way it runs. The direction comes from the ray test of the
// common library, or, where no segment decides it (fine serrations), from the
// sign of the source's area.

#include <vector>

#include "db/dbpl.h"
#include "ge/gepolyoffset.h"

namespace cutshape {

// The engine's tolerance: points and vectors equal within 0.001. Set at the
// start of every run.
inline constexpr double kOffsetTol = 0.001;
AcGeTol& OffsetEngineTol();

// Corner modes: round outside corners about the source vertex, or sharp
// ones (the neighbours extended to their meeting point where there is one).
enum class CornerMode { kRound, kSharp };

dv::GeOffsetRules OffsetRules(CornerMode mode);
// Distances and coordinates from this far on are refused.
double OffsetReach();

// Whether the source runs clockwise (its interior to the right of travel).
bool IsSourceClockwise(const AcDbPolyline* source);

// The offsets of a polyline open for read by d (the sign rule above), in
// results (cleared first).
dv::GeOffsetStatus OffsetPolyline(const AcDbPolyline* source, double d, CornerMode mode,
                                  std::vector<dv::GePolyline2d>& results);

}  // namespace cutshape
