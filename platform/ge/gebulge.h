#pragma once
// Arcs of polyline segments given by their end points and bulge.
//
// bulge = tan(included angle / 4), negative for clockwise travel. The arc
// runs from start to end: refVec points from the centre to start, startAng
// is 0 and endAng the included angle. A negative bulge gives a clockwise 2D
// arc, and a 3D arc with normal (0, 0, -1) so that it runs counter-clockwise
// about its own normal. A zero bulge or equal end points give no arc (false,
// arc untouched).

#include "ge/gearc2d.h"
#include "ge/gearc3d.h"

namespace dv {
// The circle of the arc from start to end with the given bulge: its centre
// lies on the chord's perpendicular bisector, (1 - b^2) / (4b) chord lengths
// to the chord's left, and its radius is (1 + b^2) / (4|b|) chords. False
// (centre and radius untouched) for no arc.
bool geBulgeCircle(const AcGePoint2d& start, const AcGePoint2d& end, double bulge, AcGePoint2d& centre, double& radius,
                   const AcGeTol& tol = AcGeContext::gTol);
bool geArcFromBulge(const AcGePoint2d& start, const AcGePoint2d& end, double bulge, AcGeCircArc2d& arc,
                    const AcGeTol& tol = AcGeContext::gTol);
// The 3D arc lies in the plane z = start.z (normal +Z or -Z); end.z is
// ignored.
bool geArcFromBulge(const AcGePoint3d& start, const AcGePoint3d& end, double bulge, AcGeCircArc3d& arc,
                    const AcGeTol& tol = AcGeContext::gTol);
}  // namespace dv
