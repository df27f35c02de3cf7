#pragma once
// qev_spop: lines, arcs, circles and lightweight polylines copied as a
// stepped outline: along the contour, steps of a given length alternate
// between the contour and a tooth raised by a given depth to one side
// (straight teeth on lines, concentric arc teeth on arcs). Pattern "S"
// centres an odd number of steps on each segment; pattern "C" runs them on
// from segment to segment, carrying the leftover length. On a polyline the
// work may be limited to the stretch between two vertices.

#include <vector>

#include "ge/gepolyline.h"
#include "ge/gevec.h"

// One vertex of the new polyline: its point and the bulge of the segment
// that starts there.
struct stStepVertex {
  AcGePoint3d point;
  double bulge = 0.0;
  // The same vertex in the bulge form of ge/gepolyline.h (z left out).
  dv::GeBulgeVertex vertex() const { return {point.convert2d(), bulge}; }
};
using StepPoints = std::vector<stStepVertex>;

// Side 0 puts the teeth on the right of the direction of travel, 1 on the
// left. Each builder appends from A (when the list does not end there) up
// to, not including, B.
void BuildLineStepsS(const AcGePoint3d& a, const AcGePoint3d& b, int side, double depth, double len, StepPoints& pts);
double BuildLineStepsC(const AcGePoint3d& a, const AcGePoint3d& b, int side, double depth, double len, double carry,
                       StepPoints& pts);
void BuildArcStepsS(const AcGePoint3d& centre, const AcGePoint3d& a, const AcGePoint3d& b, double bulge, int side,
                    double depth, double len, StepPoints& pts);
double BuildArcStepsC(const AcGePoint3d& centre, const AcGePoint3d& a, const AcGePoint3d& b, double bulge, int side,
                      double depth, double len, double carry, StepPoints& pts);
