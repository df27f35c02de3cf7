#pragma once
// Direction of a closed polyline and whether a point lies inside it.
//
// Codes shared with the rest of the library:
// - direction: 0 clockwise, 1 counter-clockwise; -1 no polyline, -2 an open
//   polyline that is no wire path, -3 undecided;
// - point in polyline: 0 inside (or on a vertex), 1 outside, -1 no polyline.
// A wire path is an open polyline of more than two vertices whose vertex 1
// equals its last vertex (global tolerance); without vertex 0, closed, it is
// the contour.
//
// The point test casts a ray from the point to the right, one unit past the
// polyline's extents, and counts the crossings on it (the polyline's
// intersections with the ray, kept only when they lie on the ray segment).
// A ray through a vertex (within 0.0001) is raised by one unit at its far
// end and cast again, so vertices never count; a ray that only touches an
// arc is reported once by the intersection and counted once more, so a
// touch never changes the parity.
//
// How the ray test counts is a rule (dv::RayCount): the plain count above,
// or the count of every crossing (every intersection point kept, arc
// touches found by bulge alone, within a touch tolerance the module
// states). The direction vote (dv::DirectionVote) is a rule too, and with
// it everything that takes a polyline's direction from the vote; each
// module states its rules and names its forms in <module>/commonrules.h.

#include "db/dbents.h"
#include "db/dbpl.h"

// The two points d from p on either side of a segment: for kind 0 (a line
// from a to b) A lies to the left of a-b and B to the right; for kind 1 (an
// arc whose centre is b) A lies towards the centre and B away from it.
int GetSidePoints(AcGePoint3d& A, AcGePoint3d& B, int kind, const AcGePoint3d& p, const AcGePoint3d& a,
                  const AcGePoint3d& b, double d);
// Every vertex as a 3D point with z 0 (pts is cleared first).
void GetPlinePoints(const AcDbPolyline* pl, AcGePoint3dArray& pts);
// Sets the ray's base point and direction: 0, or 1 (with a message) for a
// null ray.
int SetRay(AcDbRay* ray, const AcGePoint3d& base, const AcGeVector3d& dir);

int TestPointInPline(const AcDbPolyline* pl, const AcGePoint3d& p);
// As TestPointInPline, and 0 also for a point on a line or arc segment
// (global tolerance; ClassifyPointInPlineTol: 0.001).
int TestPointOnOrInPline(const AcDbPolyline* pl, const AcGePoint3d& p);
int ClassifyPointInPlineTol(const AcDbPolyline* pl, const AcGePoint3d& p);
// The number of arc segments the ray line only touches.
int CountRayArcTouches(const AcDbPolyline* pl, const AcDbLine* ray);

// The second direction test, by rays: from test points 0.001 beside a
// segment, one ray away from each side; the side whose ray meets the
// polyline is inside. 0 when it decided (clockwise set), 1 when it failed.
int IsPlineClockwiseByRay(const AcDbPolyline* pl, bool& clockwise);
namespace dv {
// The same test without its message: 0 decided, 1 failed (no polyline, a
// failing intersection), 2 no segment decides.
int rayOrientation(const AcDbPolyline* pl, bool& clockwise);
}
// 0 clockwise, 1 counter-clockwise, -1 no polyline, -2 not closed, -3 the
// ray test failed.
int GetClosedPlineDirection(const AcDbPolyline* pl);
// Whether the ray meets the polyline, both projected onto the XY plane:
// 0 done (hit set), 1 failed (a null argument, with a message, or a failing
// intersection). The other forms hand over the points.
int IsIntersectWith(const AcDbPolyline* pl, const AcDbRay* ray, bool& hit);
int IsIntersectWith(const AcDbPolyline* pl, const AcDbRay* ray, AcGePoint3dArray& points);
int IsIntersectWith(const AcDbPolyline* pl, const AcDbLine* line, AcGePoint3dArray& points);

// The work of qev_chkpio: arguments a point (RTPOINT, or RT3DPOINT at any
// height) and the entity name of a closed polyline or a wire path (at least
// 5 vertices, judged by its contour). The point is taken along the
// polyline's normal onto the polyline's plane, so a point above or below
// the polyline answers as the point in its plane. Answers
// TestPointOnOrInPline's 0 or 1 in that plane, or -1 for bad arguments or
// no usable polyline. The arguments are only read.
int CheckPointInPline(const resbuf* args);

namespace dv {

// How the ray test counts.
struct RayCount {
  // Keep only intersection points that lie on the ray segment.
  bool onRayOnly = true;
  // Touches: arcs by segment type (else by |bulge| > 0.0001 alone), the
  // angle difference reduced below `reduceBelow` and above `reduceAbove`,
  // and a touch within `touchTol` degrees of 90 or 270.
  bool arcsBySegType = true;
  double reduceBelow = 359.99;
  double reduceAbove = -0.01;
  double touchTol = 0.01;

  // The count of every crossing: every intersection point kept, arcs found
  // by bulge alone, touches within touchTol degrees.
  static constexpr RayCount everyCrossing(double touchTol) { return {false, false, 359.999, -0.001, touchTol}; }
};
int pointInPline(const AcDbPolyline* pl, const AcGePoint3d& p, const RayCount& rule);
int rayArcTouches(const AcDbPolyline* pl, const AcDbLine* ray, const RayCount& rule);

// How the direction vote treats segments.
struct DirectionVote {
  // Segments shorter than 0.001 cast no vote.
  bool skipZeroLength = true;
  // The point test of each segment's test point.
  RayCount inside;
};
// The direction of a closed polyline or a wire path, by a vote of test
// points just to the right of each segment (inside: clockwise). The
// caller's object is never changed.
int plineDirection(const AcDbObject* plObj, const DirectionVote& vote);
int pointOnOrInPline(const AcDbPolyline* pl, const AcGePoint3d& p, const AcGeTol& onTol);

// Gives a wire path its WIRDIR xdata (long form, "NOCUTOPEN") with the
// direction of its contour by the vote, unless it has WIRDIR already (then
// true and nothing is written). False when the id is no wire path, the
// contour has no direction, or the xdata cannot be written.
bool markWirePathDir(AcDbObjectId id, const DirectionVote& vote);

}  // namespace dv
