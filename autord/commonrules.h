#pragma once
// Autord's rules for the CAD utility library (common/): where the modules'
// uses of a routine differ, the routine takes a rule and Autord's forms
// below pass Autord's. Everything else Autord calls in the library as it
// is.

#include <vector>

#include "extents.h"
#include "geomutil.h"
#include "plchain.h"
#include "pldir.h"
#include "tangent.h"

namespace autord {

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
// A chain takes in lines and arcs alone.
inline constexpr dv::ChainPieces kChainPieces = dv::ChainPieces::kCurvesOnly;
// Block references are measured by their geometric extents, or left out.
inline constexpr dv::BlockExtents kBlockExtents = dv::BlockExtents::kGeometric;
inline constexpr dv::BlockExtents kBlocksSkipped = dv::BlockExtents::kLeaveOut;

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
// The planar distance of two 3D points (their z left out).
using ::GetDist2d;
inline double GetDist2d(double x1, double y1, double z1, double x2, double y2, double z2) {
  return ::GetDist2d(x1, y1, x2, y2);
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

// Extents with block references measured, or left out (false) when
// skipBlocks; groups pass the choice on to their members.
using ::GetEntityExtents;
inline bool GetEntityExtents(AcDbObjectId id, AcDbExtents& ext, bool skipBlocks) {
  return dv::entityExtents(id, ext, skipBlocks ? kBlocksSkipped : kBlockExtents);
}
inline int GetIdsExtents(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& out, AcDbExtents& ext,
                         bool skipBlocks) {
  return dv::filterIdsByExtents(ids, out, ext, skipBlocks ? kBlocksSkipped : kBlockExtents);
}
// The overlap class of the given regions themselves (first becomes the
// common part, second is emptied).
inline int ClassifyRegionOverlapInPlace(AcDbRegion* first, AcDbRegion* second, int& cls) {
  cls = dv::regionOverlapClass(first, second, dv::kRegionAreaTol);
  return 0;
}

}  // namespace autord
