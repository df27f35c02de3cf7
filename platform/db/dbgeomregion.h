#pragma once
// AcDbRegion: a flat area bounded by closed loops of lines and arcs, with
// exact areas and intersections (the kernel's loop regions, ge/geregion.h;
// nothing is flattened, so areas may be compared to 1e-9).
//
// A region lies in the plane of its normal at its elevation; its loops are
// closed polyline paths in that plane (bulge form). A region made from one
// loop has one loop; an intersection may leave several disjoint loops, or
// none (an empty region, isNull()).
//
// createFromCurves(curves, regions) makes one new region (owned by the
// caller, not in a database) for each closed loop the curves form:
// - a circle, a closed lightweight or 2D polyline, or a polyline whose ends
//   meet is a loop by itself;
// - lines, arcs and open polylines chain end to end (either way round,
//   within the global equal-point tolerance) into loops;
// - the loop's plane is the normal of its first arc, circle or polyline, or
//   for lines alone the plane they span (normal pointing up when it can).
// It fails with eInvalidInput, making nothing, for a null or non-curve
// entry, a curve that is not a line, arc, circle or polyline, pieces that do
// not close into loops (an open curve), a loop that crosses or touches
// itself, a loop that does not lie in one plane, or a loop of no area.
// Zero-length lines are ignored.
//
// booleanOper(kBoolIntersect, other): this region becomes its intersection
// with other and other becomes empty. The regions must lie in one plane and
// hold geometry this class reads (eNotApplicable otherwise, nothing
// changed). Union and subtraction answer eNotImplementedYet. getArea is the sum of the loops' areas (positive).
//
// Filing: the binary filer carries the normal, elevation and loops. DXF
// (subclass AcDbModelerGeometry): 70 version 1, then the geometry as text
// lines in group 1: "region nx ny nz elevation count", and for each loop
// "loop n" followed by n lines "x y bulge" (plane coordinates). Modeler data
// of another kind (a region some other program wrote) is kept as it came
// and written back unchanged; such a region has no loops here (isNull()).
// Data that starts as ours but does not read is an error.

#include <string>
#include <utility>
#include <vector>

#include "db/dbentity.h"
#include "db/dbplpath.h"

class AcDbRegion : public AcDbEntity {
  DV_RX_DECLARE(AcDbRegion)
 public:
  AcDbRegion() = default;

  static Acad::ErrorStatus createFromCurves(const AcDbVoidPtrArray& curveSegments, AcDbVoidPtrArray& regions);

  Acad::ErrorStatus getArea(double& area) const;
  Acad::ErrorStatus booleanOper(AcDb::BoolOperType operation, AcDbRegion* otherRegion);
  bool isNull() const { return loops_.empty(); }
  Acad::ErrorStatus getNormal(AcGeVector3d& normal) const {
    normal = normal_;
    return Acad::eOk;
  }
  double elevation() const { return elevation_; }
  // The loops as closed paths in the region's plane.
  const std::vector<dv::PlinePath>& loops() const { return loops_; }

  bool isPlanar() const override { return true; }
  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // The loops' outlines.
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;
  // The loops' lines and arcs.
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& pieces) const override;

 private:
  void setLoops(const AcGeVector3d& normal, double elevation, std::vector<dv::PlinePath> loops);
  AcGeVector3d normal_{0, 0, 1};
  double elevation_ = 0.0;
  std::vector<dv::PlinePath> loops_;
  // Modeler data of another kind, kept as it came: the 70 version and the
  // 1 and 3 groups in order.
  int foreignVersion_ = 0;
  std::vector<std::pair<int, std::wstring>> foreign_;
};
