#pragma once
// Tangency tests, angles at a corner, arc directions, test points beside a
// segment, and GetTangentArc: the fillet of a given radius at one vertex of
// a lightweight polyline, between the segment that ends there and the one
// that starts there, for every pair of lines and arcs.
//
// Angles are radians in the direction range of GetAngle (geomutil.h). The
// included angle of three 2D points measures its directions by a rule
// (dv::AngleSnap); each module names its form (<module>/commonrules.h).
//
// A fillet result is three stBulgePoint (z always 0):
//   [0] start of the segment before the corner, with that segment's bulge
//       from its start up to the first tangent point (0 for a line);
//   [1] the first tangent point, with the bulge of the fillet arc;
//   [2] the second tangent point, with the bulge of the segment after the
//       corner from there to its end (0 for a line).
// Callers apply it at corner v with previous vertex p: setBulgeAt(p, [0]
// bulge), setPointAt(v, [2] point), setBulgeAt(v, [2] bulge), then
// addVertexAt(v, [1] point, [1] bulge, -1, -1). The point of [0] is for
// information; no caller moves vertex p.

#include "db/dbpl.h"
#include "ge/gearc2d.h"
#include "ge/gearc3d.h"
#include "ge/gelinear2d.h"
#include "ge/gelinear3d.h"
#include "ge/gepolyline.h"

struct stBulgePoint {
  AcGePoint3d pt;
  double bulge = 0.0;  // of the segment that starts at pt
  // The same vertex in the bulge form of ge/gepolyline.h (z is 0).
  dv::GeBulgeVertex vertex() const { return {pt.convert2d(), bulge}; }
};

// The line's distance from the arc's centre differs from the radius by less
// than percent % of the radius.
bool IsLineTangentToArcRel(const AcGeCircArc3d& arc, const AcGeLineSeg3d& line, double percent);
// ... by less than 0.001.
bool IsLineTangentToArc(const AcGeCircArc3d& arc, const AcGeLineSeg3d& line);
// The full circles meet in one point, or in two at most 0.001 apart.
bool IsArcTangentToArc(const AcGeCircArc3d& arc1, const AcGeCircArc3d& arc2);

// The angle at B between BA and BC, in [0, pi].
double GetIncludedAngle3d(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy,
                          double cz);
// Direction of the bisector of the smaller angle at B; a straight corner
// answers the direction of BA turned a quarter counter-clockwise.
double GetBisectorAngle(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy,
                        double cz);

// Direction of travel of the arc at a point of it.
double GetArcTangentAt(const AcGeCircArc2d& arc, const AcGePoint2d& pt);
// The point d to the right of the middle of the arc or segment, seen in its
// direction of travel (z 0).
AcGePoint3d GetArcSideTestPoint(const AcGeCircArc2d& arc, double d);
AcGePoint3d GetLineSideTestPoint(const AcGeLineSeg2d& line, double d);
// The point of the arc one degree inside its start or end.
AcGePoint2d GetArcNearEndPoint(const AcGeCircArc2d& arc, bool atStart);
// The chord from the arc's start (or end) to GetArcNearEndPoint: the arc's
// tangent there, nearly. Always true.
bool GetArcEndChord(const AcGeCircArc2d& arc, bool atStart, AcGeLineSeg2d& chord);

// The fillet of radius r at vertex v (callers pass r > 0). The segment
// before vertex 0 is the one at the last vertex, whether or not the
// polyline is closed. False, with result untouched, when either side is
// neither a line nor an arc, when the corner is smooth (collinear lines, a
// tangential arc, arcs with equal directions at the joint), and when the
// offset curves do not meet (a radius too large for the room).
bool GetTangentArc(const AcDbPolyline* pl, int v, double r, stBulgePoint result[3]);

namespace dv {
enum class AngleSnap;
// The angle at B between BA and BC, in [0, pi], its two directions measured
// in the plane by the rule given.
double includedAngle(double ax, double ay, double bx, double by, double cx, double cy, AngleSnap snap);
// GetArcTangentAt with the direction rule given.
double arcTangentAt(const AcGePoint2d& center, bool clockwise, const AcGePoint2d& pt, AngleSnap snap);
// GetTangentArc measuring its angles by the rule given.
bool tangentArc(const AcDbPolyline* pl, int v, double r, stBulgePoint result[3], AngleSnap snap);
}  // namespace dv
