#pragma once
// Autord's rules for the CAD utility library (common/): where the modules'
// uses of a routine differ, the routine takes a rule; Autord's forms pass
// Autord's. Everything else Autord calls in the library as it is.

#include <vector>

#include "moduleforms.h"

namespace autord {

struct Rules {
  // Planar directions snap to 0 within 1e-6 of 0 or 2pi.
  static constexpr dv::AngleSnap kPlanarAngle = dv::AngleSnap::kSnapZero;
  // Segment directions are never snapped.
  static constexpr dv::AngleSnap kSegAngle = dv::AngleSnap::kNoSnap;
  // The direction vote passes over segments shorter than 0.001 and judges
  // test points by the plain ray count.
  static constexpr dv::DirectionVote kDirectionVote{};
  // The point test counts every crossing; a ray meeting an arc within this
  // many degrees of square to its radius only touches it.
  static constexpr double kArcTouchTolDeg = 0.001;
  static constexpr dv::RayCount kRayCount = dv::RayCount::everyCrossing(kArcTouchTolDeg);
  // A chain takes in lines and arcs alone.
  static constexpr dv::ChainPieces kChainPieces = dv::ChainPieces::kCurvesOnly;
  // Block references are measured by their geometric extents, or left out.
  static constexpr dv::BlockExtents kBlockExtents = dv::BlockExtents::kGeometric;
  static constexpr dv::BlockExtents kBlocksSkipped = dv::BlockExtents::kLeaveOut;
};
// The library's forms under these rules: Forms::GetPlineDirection(pl), ...
using Forms = dv::ModuleForms<Rules>;

// The planar distance of two 3D points (their z left out).
using ::GetDist2d;
inline double GetDist2d(double x1, double y1, double z1, double x2, double y2, double z2) {
  return ::GetDist2d(x1, y1, x2, y2);
}

// Extents with block references measured, or left out (false) when
// skipBlocks; groups pass the choice on to their members.
using ::GetEntityExtents;
inline bool GetEntityExtents(AcDbObjectId id, AcDbExtents& ext, bool skipBlocks) {
  return dv::entityExtents(id, ext, skipBlocks ? Rules::kBlocksSkipped : Rules::kBlockExtents);
}
inline int GetIdsExtents(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& out, AcDbExtents& ext,
                         bool skipBlocks, std::vector<std::pair<bool, AcDbExtents>>* each = nullptr,
                         const std::function<void(std::size_t, const AcDbEntity*)>& visit = {}) {
  return dv::filterIdsByExtents(ids, out, ext, skipBlocks ? Rules::kBlocksSkipped : Rules::kBlockExtents, each,
                                visit);
}

}  // namespace autord
