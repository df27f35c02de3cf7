#pragma once
// The library's routines whose behaviour differs by module, bound to one
// module's rules. A module states its rules as a struct of constants in its
// own folder (<module>/commonrules.h) and calls these forms through
// dv::ModuleForms<ItsRules> (named Forms in the module's namespace). A rule
// struct gives what its module calls:
//   kPlanarAngle (dv::AngleSnap)      GetAngle2d, GetIncludedAngle
//   kSegAngle (dv::AngleSnap)         GetSegAngle, GetSegAngleDeg
//   kRayCount (dv::RayCount)          ClassifyPointInPline, CountRayCrossings
//   kDirectionVote (dv::DirectionVote) GetPlineDirection, MarkWirePathDir
//   kChainPieces (dv::ChainPieces)    ChainCurvesToPline, ChainPickedCurves
//   kPickboxRange (dv::PickboxRange)  SelectAtPointGrowPickbox, CirclesThroughPointTangentCmd
//   kStartShapes (dv::StartShapeRules) ApplyStartShape, ApplyStartShapeCmd (with kPickboxRange)

#include <vector>

#include "extents.h"
#include "circles.h"
#include "geomutil.h"
#include "picks.h"
#include "plchain.h"
#include "pldir.h"
#include "startshape.h"
#include "tangent.h"

namespace dv {

template <class R>
struct ModuleForms {
  static double GetAngle2d(double x1, double y1, double x2, double y2) {
    return planarAngle(x1, y1, x2, y2, R::kPlanarAngle);
  }
  static double GetAngle2d(const AcGePoint2d& a, const AcGePoint2d& b) { return GetAngle2d(a.x, a.y, b.x, b.y); }
  static double GetIncludedAngle(double ax, double ay, double bx, double by, double cx, double cy) {
    return includedAngle(ax, ay, bx, by, cx, cy, R::kPlanarAngle);
  }
  static double GetSegAngle(double x1, double y1, double z1, double x2, double y2, double z2) {
    return directionAngle(x1, y1, z1, x2, y2, z2, R::kSegAngle);
  }
  static double GetSegAngleDeg(double x1, double y1, double z1, double x2, double y2, double z2) {
    return GetSegAngle(x1, y1, z1, x2, y2, z2) * 180.0 / kPi;
  }

  static int ClassifyPointInPline(const AcDbPolyline* pl, const AcGePoint3d& p) {
    return pointInPline(pl, p, R::kRayCount);
  }
  static int CountRayCrossings(const AcDbPolyline* pl, const AcDbLine* ray) {
    return rayArcTouches(pl, ray, R::kRayCount);
  }
  static int GetPlineDirection(const AcDbObject* plObj) { return plineDirection(plObj, R::kDirectionVote); }
  static bool MarkWirePathDir(AcDbObjectId id) { return markWirePathDir(id, R::kDirectionVote); }

  static bool ChainCurvesToPline(const AcGePoint3d& p, AcDbPolyline* pl, AcGePoint3d& newEnd,
                                 ChainedPieces& used) {
    return chainCurves(p, pl, newEnd, used, R::kChainPieces);
  }
  static bool ChainPickedCurves(AcDbObjectId id, AcDbPolyline*& out, ChainedPieces& used) {
    return chainPickedCurves(id, out, used, R::kChainPieces);
  }

  static long SelectAtPointGrowPickbox(const AcGePoint3d& pt, ads_name ss) {
    return selectAtPointGrowPickbox(pt, ss, R::kPickboxRange);
  }
  static void CirclesThroughPointTangentCmd(const resbuf* args) {
    circlesThroughPointTangentCmd(args, R::kPickboxRange);
  }

  static void ApplyStartShape(AcDbObjectId id, const stStartShape* request) {
    applyStartShape(id, *request, R::kStartShapes);
  }
  static void ApplyStartShapeCmd(const resbuf* args) {
    applyStartShapeCmd(args, R::kPickboxRange, R::kStartShapes);
  }

  // The overlap class of the given regions themselves (first becomes the
  // common part, second is emptied).
  static int ClassifyRegionOverlapInPlace(AcDbRegion* first, AcDbRegion* second, int& cls) {
    cls = regionOverlapClass(first, second, kRegionAreaTol);
    return 0;
  }
};

}  // namespace dv
