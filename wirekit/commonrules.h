#pragma once
// Wirekit's rules for the CAD utility library (common/): where the modules'
// uses of a routine differ, the routine takes a rule; Wirekit's forms pass
// Wirekit's. Everything else Wirekit calls in the library as it is.

#include "moduleforms.h"

namespace wirekit {

struct Rules {
  // Planar directions snap to 0 within 1e-6 of 0 or 2pi.
  static constexpr dv::AngleSnap kPlanarAngle = dv::AngleSnap::kSnapZero;
  // The direction vote passes over segments shorter than 0.001 and judges
  // test points by the plain ray count.
  static constexpr dv::DirectionVote kDirectionVote{};
  // A chain takes in lines and arcs, and polylines where no line or arc goes on.
  static constexpr dv::ChainPieces kChainPieces = dv::ChainPieces::kCurvesAndPolylines;
  // A growing pick tries PICKBOX 0, 1, ..., 20.
  static constexpr dv::PickboxRange kPickboxRange{0, 20};
  // Start shapes measure directions with the snapping rule, test the
  // outward side with the plain ray count, vote directions as above, and
  // put shape 1 on the longer line.
  static constexpr dv::StartShapeRules kStartShapes{kPlanarAngle, dv::RayCount{}, kDirectionVote, false};
};
// The library's forms under these rules: Forms::GetPlineDirection(pl), ...
using Forms = dv::ModuleForms<Rules>;

}  // namespace wirekit
