#pragma once
// VIDA's rules for the CAD utility library (common/): where the modules'
// uses of a routine differ, the routine takes a rule; VIDA's forms pass
// VIDA's. Everything else VIDA calls in the library as it is.

#include "moduleforms.h"
#include "plseg.h"

namespace vida {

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
  // A chain takes in lines and arcs, and polylines where no line or arc goes on.
  static constexpr dv::ChainPieces kChainPieces = dv::ChainPieces::kCurvesAndPolylines;
  // A growing pick tries PICKBOX 1, 2, ..., 20.
  static constexpr dv::PickboxRange kPickboxRange{1, 20};
};
// The library's forms under these rules: Forms::GetPlineDirection(pl), ...
using Forms = dv::ModuleForms<Rules>;

// GetSegAtPoint of the point (x, y).
inline void GetSegAtPoint2d(const AcDbPolyline* pl, double x, double y, stPlineSeg& rec) {
  GetSegAtPoint(pl, AcGePoint3d(x, y, 0.0), rec);
}
// PickEntityAtPoint that keeps the set for the caller, freeing it only when
// it cannot be counted.
inline int PickEntityAtPointKeep(const AcGePoint3d& pt, ads_name ss) {
  return dv::pickEntitiesAtPoint(pt, ss, false, true);
}

}  // namespace vida
