#pragma once
// Cutshape's rules for the CAD utility library (common/): where the modules'
// uses of a routine differ, the routine takes a rule and Cutshape's forms
// below pass Cutshape's. Everything else Cutshape calls in the library as it
// is.

#include <cmath>
#include <vector>

#include "extents.h"
#include "geomutil.h"
#include "plchain.h"
#include "pldir.h"
#include "tangent.h"

namespace cutshape {

// Directions are never snapped to 0: in the plane, along segments, on arcs
// and in fillets.
inline constexpr dv::AngleSnap kAngleSnap = dv::AngleSnap::kNoSnap;
// The point test counts every crossing; a ray meeting an arc within this
// many degrees of square to its radius only touches it.
inline constexpr double kArcTouchTolDeg = 0.01;
inline constexpr dv::RayCount kRayCount = dv::RayCount::everyCrossing(kArcTouchTolDeg);
// The direction vote lets every segment vote, however short, and judges
// test points by that count.
inline constexpr dv::DirectionVote kDirectionVote{false, kRayCount};
// A chain takes in lines and arcs, and polylines where no line or arc goes on.
inline constexpr dv::ChainPieces kChainPieces = dv::ChainPieces::kCurvesAndPolylines;
// A fillet needs at least this radius.
inline constexpr double kMinFilletRadius = 0.0001;

inline double GetAngle2d(double x1, double y1, double x2, double y2) {
  return dv::planarAngle(x1, y1, x2, y2, kAngleSnap);
}
inline double GetAngle2d(const AcGePoint2d& a, const AcGePoint2d& b) { return GetAngle2d(a.x, a.y, b.x, b.y); }
inline double GetIncludedAngle(double ax, double ay, double bx, double by, double cx, double cy) {
  return dv::includedAngle(ax, ay, bx, by, cx, cy, kAngleSnap);
}
inline double GetSegAngle(double x1, double y1, double z1, double x2, double y2, double z2) {
  return dv::directionAngle(x1, y1, z1, x2, y2, z2, kAngleSnap);
}
inline double GetSegAngleDeg(double x1, double y1, double z1, double x2, double y2, double z2) {
  return GetSegAngle(x1, y1, z1, x2, y2, z2) * 180.0 / kPi;
}
// The direction of travel of an arc about (cx, cy) at pt.
using ::GetArcTangentAt;
inline double GetArcTangentAt(double cx, double cy, bool clockwise, const AcGePoint2d& pt) {
  return dv::arcTangentAt(AcGePoint2d(cx, cy), clockwise, pt, kAngleSnap);
}

inline int ClassifyPointInPlineWithTol(const AcDbPolyline* pl, const AcGePoint3d& p) {
  return dv::pointInPline(pl, p, kRayCount);
}
// The arc touches of the count of every crossing, within touchTol degrees.
inline int CountRayCrossings(const AcDbPolyline* pl, const AcDbLine* ray, double touchTol) {
  return dv::rayArcTouches(pl, ray, dv::RayCount::everyCrossing(touchTol));
}
inline int GetPlineDirection(const AcDbObject* plObj) { return dv::plineDirection(plObj, kDirectionVote); }
inline bool MarkWirePathDir(AcDbObjectId id) { return dv::markWirePathDir(id, kDirectionVote); }

inline bool ChainCurvesToPline(const AcGePoint3d& p, AcDbPolyline* pl, AcGePoint3d& newEnd,
                               std::vector<AcDbObjectId>& used) {
  return dv::chainCurves(p, pl, newEnd, used, kChainPieces);
}
inline bool ChainPickedCurves(AcDbObjectId id, AcDbPolyline*& out, std::vector<AcDbObjectId>& used) {
  return dv::chainPickedCurves(id, out, used, kChainPieces);
}

// GetTangentArc with unsnapped directions, refusing a radius below
// kMinFilletRadius; each result row is x, y, z, bulge, and two further
// values left as the caller set them.
inline bool GetTangentArcWide(const AcDbPolyline* pl, int v, double r, double result[3][6]) {
  if (std::fabs(r) < kMinFilletRadius) return false;
  stBulgePoint items[3];
  if (!dv::tangentArc(pl, v, r, items, kAngleSnap)) return false;
  for (int i = 0; i < 3; ++i) {
    result[i][0] = items[i].pt.x;
    result[i][1] = items[i].pt.y;
    result[i][2] = items[i].pt.z;
    result[i][3] = items[i].bulge;
  }
  return true;
}
// The overlap class of the given regions themselves (first becomes the
// common part, second is emptied).
inline int ClassifyRegionOverlapInPlace(AcDbRegion* first, AcDbRegion* second, int& cls) {
  cls = dv::regionOverlapClass(first, second, dv::kRegionAreaTol);
  return 0;
}

}  // namespace cutshape
