#pragma once
// The arc refillet engine: an arc segment of a lightweight polyline (a
// corner fillet) replaced by a fillet of another radius tangent to the same
// two neighbours, lines or arcs. It computes, the caller applies.

#include "db/dbpl.h"
#include "ge/gevec.h"

namespace cutshape {

// One vertex of a fillet result: a point (z 0), the bulge of the segment
// that starts there, and two values the engines never write.
struct stFilletVertex {
  AcGePoint3d pt;
  double bulge;
  double spare[2];
  stFilletVertex() : pt(0, 0, 0) {}
};

// What FilletPlineVertexEx found.
enum RefilletMode {
  kRefilletNoFit = -1,  // a tangent point would lie beyond the far end of its line
  kRefilletRemove = 2,  // new radius 0 between two lines: record 2 is the corner
  kRefilletReplace = 3, // records 0 to 2 as a fillet result
};

// A new radius equal to the old within this is no change.
inline constexpr double kRefilletRadiusTol = 0.0001;
// Directions of neighbouring arcs at the old arc's ends within this are one
// direction: the arcs meet tangentially and have no fillet between them.
inline constexpr double kRefilletSmoothTol = 0.0001;
// A tangent point more than this many radians off its line's direction from
// the line's far end lies beyond that end.
inline constexpr double kRefilletFitAngle = 0.1;

// The new fillet of radius x for arc segment a (a new radius below
// -kRefilletRadiusTol counts as 0). Records as GetTangentArcWide's: [0] the
// bulge of the segment before, [1] the first tangent point with the fillet's
// bulge, [2] the second tangent point with the bulge of the rest of the
// segment after. False when nothing can be computed: segment a no arc, the
// radius unchanged, a neighbour neither line nor arc (also the missing one
// at an open polyline's end), lines that continue each other or are
// parallel, arcs meeting tangentially, offset curves that do not meet, and
// a radius 0 next to an arc neighbour.
bool FilletPlineVertexEx(const AcDbPolyline* pl, int a, double x, stFilletVertex rec[3], int& mode);

}  // namespace cutshape
