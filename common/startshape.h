#pragma once
// Start shapes: a lightweight polyline (as a rule a wire path or a contour)
// reshaped around its start vertex, the first vertex equal to the request's
// point (global tolerance). Shape numbers as the passes see them (the
// caller's type plus 1):
//   1 bump on the longer line at the vertex, far junction filleted (S1 along
//     the line, S2 height, S3 fillet), out of the enclosed area;
//   2 corner loop: an arc from S1 before the vertex through a point S2
//     beyond it to S1 after it, both junctions filleted with S3;
//   3 tab S1 long and S2 deep on the longer line at the vertex;
//   4 square corner loop of side S1;
//   5 V notch from S1 before the vertex to an apex S2 beyond it and back;
//   6 corner slot: the corner cut off along a chord (S1) and a straight slot
//     to S2 beyond the vertex;
//   7 ear: the path runs S1 on past the vertex and comes back;
//   8 bulb: a circle of radius |S1| standing out S2 beyond the contour at
//     the point (into it when S2 is negative), joined directly or through
//     two fillets of radius S3 (none when |S3| <= 0.0001); on a polyline's
//     line or arc segment, or on a circle, which becomes a closed polyline
//     on its layer and colour.
// Each pass edits the polyline in place (keeping its handle and xdata) or
// refuses silently, changing nothing: no vertex at the point, a segment too
// short for S1, two arcs (shapes 1, 3), a straight-through vertex (shapes 2,
// 3, 4, 5, 6), a smooth or reversing join with an arc (shape 7), S2 above
// 2|S1| (shape 8), a bulb too near a segment's end, circles that do not
// meet. A vertex at the start or end of an open polyline has no segment on
// one side: the passes refuse it (shape 8 takes the point on a segment).
// A fillet of radius below 0.0001 is skipped, leaving its junction sharp.
//
// Where the modules' uses differ the passes take a rule
// (dv::StartShapeRules, stated as kStartShapes in <module>/commonrules.h):
// the angle rule of directions and fillets, the point test of the outward
// side (shapes 1, 3), the direction vote (shape 8), and whether shape 1 on
// two lines takes the line that points toward the request's point2.

#include "ads/adscodes.h"
#include "db/dbid.h"
#include "ge/gearc2d.h"
#include "ge/gelinear3d.h"
#include "geomutil.h"
#include "picks.h"
#include "pldir.h"
#include "tangent.h"

// One start-shape request.
struct stStartShape {
  AcGePoint3d point;  // the start vertex
  int type = 0;       // the caller's type: pass type - 1
  double size1 = 0.0;
  double size2 = 0.0;
  double size3 = 0.0;
  AcGePoint3d point2;  // the side point of Cutshape's shape 1
};

namespace dv {

// A start-shape fillet needs at least this radius.
inline constexpr double kMinStartShapeFillet = 0.0001;

struct StartShapeRules {
  AngleSnap angles = AngleSnap::kSnapZero;
  RayCount inside;
  DirectionVote vote;
  bool sidePointChoosesLine = false;
};

// Runs passes 1 to 8 with the request's type plus 1.
void applyStartShape(AcDbObjectId id, const stStartShape& request, const StartShapeRules& rules);
// One pass, acting only when the request's type (already the pass type) is
// its own.
void startShapePass(int pass, AcDbObjectId id, const stStartShape& request, const StartShapeRules& rules);
// The LISP form: point, type (a real truncated, an integer, or a text read
// as one), S1, S2, S3 ("\n Parameters error!" for a missing or mistyped
// one); the growing pick at the point chooses the polyline (else the last
// entity found, for shape 8's circle).
void applyStartShapeCmd(const resbuf* args, PickboxRange range, const StartShapeRules& rules);

}  // namespace dv

// The point d along the segment from its start (or back from its end);
// false when the segment is shorter than d.
bool GetLineSegEnds(AcGeLineSeg3d seg, bool fromStart, double d, AcGePoint3d* point,
                    dv::AngleSnap snap = dv::AngleSnap::kSnapZero);
// The point at arc length d from the arc's start (or end), and the vertex
// of the rest of the arc (from that point to its end, or from its start to
// that point) with its bulge; false when the arc is shorter than d.
bool GetBulgeArcData(AcGeCircArc2d arc, double bulge, bool fromStart, double d, stBulgePoint* rest,
                     AcGePoint3d* point, dv::AngleSnap snap = dv::AngleSnap::kSnapZero);
// The point S2 from the vertex on the side away from the chord a-b.
void PolarPoint2d(const AcGePoint3d* vertex, const AcGePoint3d* a, const AcGePoint3d* b, const stStartShape* request,
                  AcGePoint3d* apex, dv::AngleSnap snap = dv::AngleSnap::kSnapZero);
