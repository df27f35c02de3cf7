#pragma once
// AcDbPolyline: the lightweight polyline. Vertices are 2D points in the
// plane of the polyline's normal at its elevation, each with the bulge and
// the start and end widths of the segment that starts there.
//
// Segments, bulges, parameters and arcs follow the geometry conventions
// (docs/platform/geometry.md):
// - segment i runs from vertex i to vertex i + 1 (to vertex 0 for the
//   closing segment of a closed polyline), with its bulge stored at vertex i;
// - segType(i): kEmpty past the last segment (so at the last vertex of an
//   open polyline), kPoint for a one-vertex polyline, kCoincident for a
//   zero-length segment (global tolerance), kArc for a non-zero bulge, else
//   kLine;
// - getArcSegAt: start and end follow the direction of travel; the 2D arc is
//   clockwise for a negative bulge, the 3D arc of such a segment has the
//   normal opposite to the polyline's; refVec points at the start, startAng
//   is 0 and endAng the included angle;
// - the parameter's integer part is the segment index, its fraction runs
//   along the segment (by angle on arcs).
// addVertexAt(i, ...) inserts before vertex i (i = numVerts() appends);
// widths of -1 mean the default width (the constant width last set, 0 at
// first). Index errors answer eInvalidIndex.
//
// DXF (subclass AcDbPolyline): 90 count, 70 flags (1 closed, 128 linetype
// generation), 43 constant width (0 when the widths differ), 38 elevation
// and 39 thickness when not 0, then per vertex 10, 40, 41, 42, then 210 when
// the normal is not +Z. Reading: a vertex owns the first 40, 41 and 42 that
// follow its 10 (before the next 10 or 43; other such groups are kept as
// groups the polyline does not understand) and takes the constant width read
// before it for widths it leaves out; in a drawing file a 90 that disagrees
// with the vertices is an error.

#include <vector>

#include "db/dbcurve.h"
#include "db/dbplpath.h"

class AcDb2dPolyline;

class AcDbPolyline : public AcDbCurve {
  DV_RX_DECLARE(AcDbPolyline)
 public:
  enum SegType { kLine = 0, kArc = 1, kCoincident = 2, kPoint = 3, kEmpty = 4 };

  AcDbPolyline() = default;
  explicit AcDbPolyline(unsigned int numVerts) { path_.v.reserve(numVerts); }

  // ---- vertices ----
  unsigned int numVerts() const { return static_cast<unsigned int>(path_.v.size()); }
  // The vertex readers are inline: module code walks vertices one call at a
  // time.
  Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& pt) const {
    if (!validIndex(index)) return Acad::eInvalidIndex;
    pt = path_.v[index].pt;
    return Acad::eOk;
  }
  Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& pt) const;
  Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& pt);
  Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const {
    if (!validIndex(index)) return Acad::eInvalidIndex;
    bulge = path_.v[index].bulge;
    return Acad::eOk;
  }
  Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
  Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
  Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
  Acad::ErrorStatus getStartWidthAt(unsigned int index, double& width) const;
  Acad::ErrorStatus setStartWidthAt(unsigned int index, double width);
  Acad::ErrorStatus getEndWidthAt(unsigned int index, double& width) const;
  Acad::ErrorStatus setEndWidthAt(unsigned int index, double width);
  Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge = 0.0,
                                double startWidth = -1.0, double endWidth = -1.0, Adesk::Int32 vertexIdentifier = 0);
  Acad::ErrorStatus removeVertexAt(unsigned int index);
  // Every vertex width when they are all the same (eOk), else
  // eAmbiguousOutput with the width of vertex 0.
  Acad::ErrorStatus getConstantWidth(double& width) const;
  double constantWidth() const;
  Acad::ErrorStatus setConstantWidth(double width);
  bool hasWidth() const;
  bool hasBulges() const;
  bool isOnlyLines() const { return !hasBulges(); }
  void reset(bool reuse, unsigned int numVerts);

  // ---- shape ----
  bool isClosed() const override { return path_.closed; }
  void setClosed(bool closed);
  bool hasPlinegen() const { return plinegen_; }
  void setPlinegen(bool plinegen);
  double elevation() const { return path_.elevation; }
  void setElevation(double elevation);
  AcGeVector3d normal() const { return path_.normal; }
  void setNormal(const AcGeVector3d& normal);
  double thickness() const { return thickness_; }
  Acad::ErrorStatus setThickness(double thickness);

  // ---- segments ----
  SegType segType(unsigned int index) const;
  Acad::ErrorStatus getLineSegAt(unsigned int index, AcGeLineSeg2d& seg) const;
  Acad::ErrorStatus getLineSegAt(unsigned int index, AcGeLineSeg3d& seg) const;
  Acad::ErrorStatus getArcSegAt(unsigned int index, AcGeCircArc2d& arc) const;
  Acad::ErrorStatus getArcSegAt(unsigned int index, AcGeCircArc3d& arc) const;
  // Whether pt lies on segment index, and its parameter there.
  bool onSegAt(unsigned int index, const AcGePoint2d& pt, double& param) const;

  // ---- conversion ----
  // Takes the shape and properties of a simple 2D polyline (eNotApplicable
  // for fit or spline ones). With transferId this polyline, which must not
  // be in a database, takes the other's place in it (its id, handle, owner,
  // xdata and extension dictionary); the old polyline and its vertices leave
  // the database, the old object is deleted and pPline then points at this
  // polyline (the AcDb2dPolyline* form: is set to null), open for write as
  // the old one was.
  Acad::ErrorStatus convertFrom(AcDbEntity*& pPline, bool transferId = true);
  Acad::ErrorStatus convertFrom(AcDb2dPolyline*& pPline, bool transferId = true);

  // ---- curve ----
  bool isPlanar() const override { return true; }
  Acad::ErrorStatus getStartParam(double& p) const override;
  Acad::ErrorStatus getEndParam(double& p) const override;
  Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getEndPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& p) const override;
  Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& p, double& param) const override;
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
  Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& d) const override;
  using AcDbCurve::getFirstDeriv;
  using AcDbCurve::getClosestPointTo;
  // With extend, an open polyline's first and last segments count as
  // extended (lines along their line, arcs along their circle).
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend = false) const override;
  // The enclosed area (positive), the closing chord counting for an open
  // polyline.
  Acad::ErrorStatus getArea(double& area) const override;
  Acad::ErrorStatus reverseCurve() override;

  // The vertices, for the platform's own geometry code.
  const dv::PlinePath& path() const { return path_; }

  DV_DECLARE_FIELDS

 protected:
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& pieces) const override;

 private:
  bool validIndex(unsigned int index) const { return index < numVerts(); }
  dv::PlinePath path_;
  double defaultWidth_ = 0.0;
  double thickness_ = 0.0;
  bool plinegen_ = false;
};

namespace dv {

// The one-segment lightweight polyline of a line or an arc, as PEDIT turns
// one into a polyline and as its join takes one in: vertices at the curve's
// start and end (their X and Y), the arc's bulge at the start, seen from +Z
// (counter-clockwise about the arc's normal, so negative when the normal
// points down), at the elevation of the start point. pl is an empty
// polyline outside a database, filled here. False, with pl left as it was,
// when ent is neither a line nor an arc, or its plane is not parallel to XY
// (the line's ends or the arc's normal off by more than the equal-point
// tolerance). A point that is not finite is refused as addVertexAt refuses
// it, and so is every vertex after it: pl then has fewer than two.
bool polylineOfCurve(const AcDbEntity* ent, AcDbPolyline& pl);

}  // namespace dv
