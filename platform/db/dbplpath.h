#pragma once
// The geometry that lightweight and 2D polylines share: vertices with
// bulges and widths in the plane of the polyline's object coordinate system
// (at its elevation), and the parameter rules of the conventions. The
// vertices are the bulge polyline of the geometry library
// (ge/gepolyline.h) with widths added; segments, lengths and areas are its.
// AcDbPolyline::path() hands it to module code that reads a polyline's
// vertices all at once.

#include <vector>

#include "db/dbentity.h"
#include "db/giworlddraw.h"
#include "ge/gearc2d.h"
#include "ge/gearc3d.h"
#include "ge/gelinear2d.h"
#include "ge/gelinear3d.h"
#include "ge/gepolyline.h"

namespace dv {

struct PathVertex : GeBulgeVertex {
  double startWidth = 0.0;
  double endWidth = 0.0;

  PathVertex() = default;
  PathVertex(const AcGePoint2d& p, double b, double sw = 0.0, double ew = 0.0)
      : GeBulgeVertex{p, b}, startWidth(sw), endWidth(ew) {}
  PathVertex(const GeBulgeVertex& g) : GeBulgeVertex(g) {}  // NOLINT: widths 0
};

class PlinePath {
 public:
  enum Kind { kLine = 0, kArc = 1, kCoincident = 2, kPoint = 3, kEmpty = 4 };

  std::vector<PathVertex> v;
  bool closed = false;
  double elevation = 0.0;
  AcGeVector3d normal{0, 0, 1};

  int numVerts() const { return static_cast<int>(v.size()); }
  // Segments: n - 1 when open, n when closed (0 for fewer than 2 vertices).
  int numSegments() const;
  Kind segKind(int i) const;
  // The end vertex index of segment i.
  int next(int i) const { return i + 1 < numVerts() ? i + 1 : 0; }
  // Segment i (0 <= i < numSegments()).
  GeBulgeSeg segment(int i) const {
    return GeBulgeSeg(v[static_cast<std::size_t>(i)].pt, v[static_cast<std::size_t>(next(i))].pt,
                      v[static_cast<std::size_t>(i)].bulge);
  }
  // The vertices and closed flag as the geometry library's polyline.
  GePolyline2d shape() const;
  // The segment as a 2D line or arc (false when it is no such segment).
  bool lineSeg(int i, AcGeLineSeg2d& seg) const;
  bool arcSeg(int i, AcGeCircArc2d& arc) const;
  bool lineSeg3d(int i, AcGeLineSeg3d& seg) const;
  bool arcSeg3d(int i, AcGeCircArc3d& arc) const;

  AcGePoint3d toWorld(const AcGePoint2d& p) const;
  // The point in the plane's 2D coordinates and its height above the plane.
  AcGePoint2d toPlane(const AcGePoint3d& p, double& height) const;

  double segLength(int i) const;
  AcGePoint2d pointOnSeg(int i, double fraction) const;
  AcGeVector2d derivOnSeg(int i, double fraction) const;

  Acad::ErrorStatus pointAtParam(double param, AcGePoint3d& p) const;
  Acad::ErrorStatus paramAtPoint(const AcGePoint3d& p, double& param) const;
  Acad::ErrorStatus distAtParam(double param, double& dist) const;
  Acad::ErrorStatus paramAtDist(double dist, double& param) const;
  Acad::ErrorStatus firstDeriv(double param, AcGeVector3d& d) const;
  AcGePoint3d closestPoint(const AcGePoint3d& p) const;
  // Counter-clockwise positive (ge/gepolyline.h).
  double signedArea() const { return geBulgeArea(v, closed); }
  void extents(AcDbExtents& ext) const;
  // Lines and arcs for the segments in vertex order (coincident ones left
  // out), with props' common properties.
  void explode(const AcDbEntity* props, AcDbVoidPtrArray& pieces) const;
  // Applies a transform: vertices move through world space into the new
  // plane; widths scale; a mirror negates the bulges. eNotApplicable for a
  // non-uniform transform of a path with arcs.
  Acad::ErrorStatus transform(const AcGeMatrix3d& m);

  // The points along the path in its plane: the vertices, with each arc
  // segment as chords (kArcChordsPerTurn to a whole turn); a closed path
  // ends where it began.
  std::vector<AcGePoint2d> flattened() const;
  // Draws the path: runs of straight segments without widths as
  // polylines, arc segments without widths as arcs, each wide segment as
  // its filled outline (its width running from the start width to the end
  // width, arcs by chords).
  void worldDraw(AcGiWorldDraw* wd) const;
};

// Chords an arc is drawn with, per whole turn.
inline constexpr int kArcChordsPerTurn = 256;

}  // namespace dv
