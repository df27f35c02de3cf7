#pragma once
// Wirekit's rules for the CAD utility library (common/): where the modules'
// uses of a routine differ, the routine takes a rule and Wirekit's forms
// below pass Wirekit's. Everything else Wirekit calls in the library as it
// is.

#include <vector>

#include "geomutil.h"
#include "plchain.h"
#include "pldir.h"
#include "tangent.h"

namespace wirekit {

// Planar directions snap to 0 within 1e-6 of 0 or 2pi.
inline constexpr dv::AngleSnap kPlanarAngle = dv::AngleSnap::kSnapZero;
// The direction vote passes over segments shorter than 0.001 and judges
// test points by the plain ray count.
inline constexpr dv::DirectionVote kDirectionVote{};
// A chain takes in lines and arcs, and polylines where no line or arc goes on.
inline constexpr dv::ChainPieces kChainPieces = dv::ChainPieces::kCurvesAndPolylines;

inline double GetAngle2d(double x1, double y1, double x2, double y2) {
  return dv::planarAngle(x1, y1, x2, y2, kPlanarAngle);
}
inline double GetAngle2d(const AcGePoint2d& a, const AcGePoint2d& b) { return GetAngle2d(a.x, a.y, b.x, b.y); }
inline double GetIncludedAngle(double ax, double ay, double bx, double by, double cx, double cy) {
  return dv::includedAngle(ax, ay, bx, by, cx, cy, kPlanarAngle);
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

}  // namespace wirekit
