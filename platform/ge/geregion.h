#pragma once
// Exact regions bounded by closed loops of line and arc pieces, for the
// database's regions.
//
// A loop is a closed list of vertices in the bulge form of gepolyline.h:
// piece i runs from vertex i to vertex i + 1 (the last back to vertex 0).
// Consecutive equal vertices (zero-length pieces) are ignored.
//
// Everything is computed on the exact lines and circles, never on a
// flattened outline, so areas are exact up to rounding:
// - geLoopArea: the signed area of gepolyline.h, positive for a
//   counter-clockwise loop.
// - geLoopIsSimple: the loop has at least one piece that is not a line
//   running back over another, and no two pieces share a point other than
//   the vertex between neighbours (crossings, touches, overlaps and spikes
//   all make a loop not simple).
// - geLoopContains: 1 inside, 0 on the boundary (within tol.equalPoint()),
//   -1 outside, by the winding number of the exact pieces.
// - geLoopIntersect: the common part of two simple loops as a set of
//   disjoint counter-clockwise simple loops (the intersection of two simply
//   connected regions has no holes). Both boundaries are split where they
//   meet; the pieces of each inside the other, and boundary stretches the two
//   share running the same way, are chained into loops. Loops that only
//   touch, share an edge from opposite sides, or lie apart give no loop.
//   Where result loops meet at a single point they are kept as separate
//   loops. A loop that is not simple is refused with eInvalidInput (result
//   empty). A region of several disjoint loops intersects loop by loop.

#include <vector>

#include "base/acdefs.h"
#include "ge/gepolyline.h"

namespace dv {

using GeLoopVertex = GeBulgeVertex;
using GeLoop = std::vector<GeLoopVertex>;

double geLoopArea(const GeLoop& loop);
double geLoopsArea(const std::vector<GeLoop>& loops);
bool geLoopIsSimple(const GeLoop& loop, const AcGeTol& tol = AcGeContext::gTol);
int geLoopContains(const GeLoop& loop, const AcGePoint2d& pt, const AcGeTol& tol = AcGeContext::gTol);
Acad::ErrorStatus geLoopIntersect(const GeLoop& a, const GeLoop& b, std::vector<GeLoop>& result,
                                  const AcGeTol& tol = AcGeContext::gTol);

}  // namespace dv
