#pragma once
// VIDA's rules for the CAD utility library (common/): where the modules'
// uses of a routine differ, the routine takes a rule and VIDA's forms below
// pass VIDA's. Everything else VIDA calls in the library as it is.

#include <vector>

#include "extents.h"
#include "geomutil.h"
#include "plchain.h"
#include "pldir.h"
#include "plseg.h"
#include "tangent.h"

namespace vida {

// Planar directions snap to 0 within 1e-6 of 0 or 2pi.
inline constexpr dv::AngleSnap kPlanarAngle = dv::AngleSnap::kSnapZero;
// Segment directions are never snapped.
inline constexpr dv::AngleSnap kSegAngle = dv::AngleSnap::kNoSnap;
// The direction vote passes over segments shorter than 0.001 and judges
// test points by the plain ray count.
inline constexpr dv::DirectionVote kDirectionVote{};
// The point test counts every crossing; a ray meeting an arc within this
// many degrees of square to its radius only touches it.
inline constexpr double kArcTouchTolDeg = 0.001;
inline constexpr dv::RayCount kRayCount = dv::RayCount::everyCrossing(kArcTouchTolDeg);
// A chain takes in lines and arcs, and polylines where no line or arc goes on.
inline constexpr dv::ChainPieces kChainPieces = dv::ChainPieces::kCurvesAndPolylines;

inline double GetAngle2d(double x1, double y1, double x2, double y2) {
  return dv::planarAngle(x1, y1, x2, y2, kPlanarAngle);
}
inline double GetAngle2d(const AcGePoint2d& a, const AcGePoint2d& b) { return GetAngle2d(a.x, a.y, b.x, b.y); }
inline double GetIncludedAngle(double ax, double ay, double bx, double by, double cx, double cy) {
  return dv::includedAngle(ax, ay, bx, by, cx, cy, kPlanarAngle);
}
inline double GetSegAngle(double x1, double y1, double z1, double x2, double y2, double z2) {
  return dv::directionAngle(x1, y1, z1, x2, y2, z2, kSegAngle);
}
inline double GetSegAngleDeg(double x1, double y1, double z1, double x2, double y2, double z2) {
  return GetSegAngle(x1, y1, z1, x2, y2, z2) * 180.0 / kPi;
}

inline int ClassifyPointInPline(const AcDbPolyline* pl, const AcGePoint3d& p) {
  return dv::pointInPline(pl, p, kRayCount);
}
inline int CountRayCrossings(const AcDbPolyline* pl, const AcDbLine* ray) {
  return dv::rayArcTouches(pl, ray, kRayCount);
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

// GetSegAtPoint of the point (x, y).
inline void GetSegAtPoint2d(const AcDbPolyline* pl, double x, double y, stPlineSeg& rec) {
  GetSegAtPoint(pl, AcGePoint3d(x, y, 0.0), rec);
}
// PickEntityAtPoint that keeps the set for the caller, freeing it only when
// it cannot be counted.
inline int PickEntityAtPointKeep(const AcGePoint3d& pt, ads_name ss) {
  return dv::pickEntitiesAtPoint(pt, ss, false, true);
}
// The overlap class of the given regions themselves (first becomes the
// common part, second is emptied).
inline int ClassifyRegionOverlapInPlace(AcDbRegion* first, AcDbRegion* second, int& cls) {
  cls = dv::regionOverlapClass(first, second, dv::kRegionAreaTol);
  return 0;
}

}  // namespace vida
