#pragma once
// Cutshape's rules for the CAD utility library (common/): where the
// modules' uses of a routine differ, the routine takes a rule; Cutshape's
// forms pass Cutshape's. Everything else Cutshape calls in the library as
// it is.

#include <cmath>

#include "moduleforms.h"
#include "plseg.h"

namespace cutshape {

struct Rules {
  // Directions are never snapped to 0: in the plane, along segments, on
  // arcs and in fillets.
  static constexpr dv::AngleSnap kAngleSnap = dv::AngleSnap::kNoSnap;
  static constexpr dv::AngleSnap kPlanarAngle = kAngleSnap;
  static constexpr dv::AngleSnap kSegAngle = kAngleSnap;
  // The point test counts every crossing; a ray meeting an arc within this
  // many degrees of square to its radius only touches it.
  static constexpr double kArcTouchTolDeg = 0.01;
  static constexpr dv::RayCount kRayCount = dv::RayCount::everyCrossing(kArcTouchTolDeg);
  // The direction vote lets every segment vote, however short, and judges
  // test points by that count.
  static constexpr dv::DirectionVote kDirectionVote{false, kRayCount};
  // A chain takes in lines and arcs, and polylines where no line or arc goes on.
  static constexpr dv::ChainPieces kChainPieces = dv::ChainPieces::kCurvesAndPolylines;
  // A fillet needs at least this radius.
  static constexpr double kMinFilletRadius = 0.0001;
  // A growing pick tries PICKBOX 0, 1, ..., 20.
  static constexpr dv::PickboxRange kPickboxRange{0, 20};
  // Start shapes measure directions unsnapped, test the outward side and
  // vote directions by Cutshape's counts, and put shape 1 on two lines on
  // the line that points toward the request's side point.
  static constexpr dv::StartShapeRules kStartShapes{kAngleSnap, kRayCount, kDirectionVote, true};
};
// The library's forms under these rules: Forms::GetPlineDirection(pl), ...
using Forms = dv::ModuleForms<Rules>;

// The start-shape dispatcher, under Cutshape's rules.
inline void ShapeContourStart(AcDbObjectId id, const stStartShape* request) { Forms::ApplyStartShape(id, request); }

// The direction of travel of an arc about (cx, cy) at pt.
using ::GetArcTangentAt;
inline double GetArcTangentAt(double cx, double cy, bool clockwise, const AcGePoint2d& pt) {
  return dv::arcTangentAt(AcGePoint2d(cx, cy), clockwise, pt, Rules::kAngleSnap);
}
// The point test under Cutshape's tolerance.
inline int ClassifyPointInPlineWithTol(const AcDbPolyline* pl, const AcGePoint3d& p) {
  return Forms::ClassifyPointInPline(pl, p);
}
// The arc touches of the count of every crossing, within touchTol degrees.
inline int CountRayCrossings(const AcDbPolyline* pl, const AcDbLine* ray, double touchTol) {
  return dv::rayArcTouches(pl, ray, dv::RayCount::everyCrossing(touchTol));
}

// Cutshape's names of its forms: the planar direction without snapping,
// the arc touches within a tolerance in degrees, and the direction vote in
// which every segment counts.
inline double GetAngle2dNoSnap(double x1, double y1, double x2, double y2) {
  return Forms::GetAngle2d(x1, y1, x2, y2);
}
inline int CountRayCrossingsTol(const AcDbPolyline* pl, const AcDbLine* ray, double touchTolDeg) {
  return CountRayCrossings(pl, ray, touchTolDeg);
}
inline int GetPlineDirectionAll(const AcDbObject* plObj) { return Forms::GetPlineDirection(plObj); }

// GetSegAtPoint of the point (x, y).
inline void GetSegAtPoint2d(const AcDbPolyline* pl, double x, double y, stPlineSeg& rec) {
  GetSegAtPoint(pl, AcGePoint3d(x, y, 0.0), rec);
}
// PickEntityAtPoint that keeps the set for the caller, freeing it only when
// nothing was found.
inline int PickEntityAtPointKeep(const AcGePoint3d& pt, ads_name ss) {
  return dv::pickEntitiesAtPoint(pt, ss, false, true);
}

// GetTangentArc with unsnapped directions, refusing a radius below
// kMinFilletRadius; each result row is x, y, z, bulge, and two further
// values left as the caller set them.
inline bool GetTangentArcWide(const AcDbPolyline* pl, int v, double r, double result[3][6]) {
  if (std::fabs(r) < Rules::kMinFilletRadius) return false;
  stBulgePoint items[3];
  if (!dv::tangentArc(pl, v, r, items, Rules::kAngleSnap)) return false;
  for (int i = 0; i < 3; ++i) {
    result[i][0] = items[i].pt.x;
    result[i][1] = items[i].pt.y;
    result[i][2] = items[i].pt.z;
    result[i][3] = items[i].bulge;
  }
  return true;
}

}  // namespace cutshape
