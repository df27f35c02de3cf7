#pragma once
// AcDbHatch: an area filled with a pattern (or solid), bounded by loops.
//
// The hatch keeps the groups of its AcDbHatch section exactly as they came,
// in their order, and writes them back so: the pattern definition, seed
// points, gradient data, source boundary objects and any loop edge this
// class does not draw (ellipse and spline edges) survive a round trip
// untouched. What the platform reads of them:
// - the head before the loop count 91: 10 the elevation point (its Z is
//   the elevation), 210 the normal, 2 the pattern name, 70 the solid-fill
//   flag, 71 associativity;
// - the loops after 91, for geometry: a polyline loop (92 with bit 2; 72
//   has bulges, 73 closed, 93 vertex count, 10 vertices with 42 bulges) or
//   an edge loop (93 edge count; 72 edge type: 1 a line 10-11, 2 a
//   circular arc 10 centre, 40 radius, 50/51 angles, 73 counter-clockwise;
//   3 an ellipse and 4 a spline, read past but not drawn), each followed by
//   97 and its 330 source objects. Points are 2D in the object coordinate
//   system of the normal, at the elevation. A clockwise arc edge stores its
//   angles as 360 minus the angles of the same arc taken counter-clockwise,
//   swapped.
// The section keeps its angles (arc and ellipse edges' 50 and 51, the
// pattern angle 52, pattern lines' 53) as files carry them, in degrees;
// entity lists carry them in radians, both ways (entget and entmod, entmake).
// Data that does not follow this grammar is kept all the same; its loops
// give no geometry from there on.
//
// Geometry (extents, box selection, hit tests, intersections) is the loops'
// lines and arcs: loops() answers them as paths in world terms (each path's
// normal and elevation are the hatch's), a polyline loop as one path and
// each line or arc edge as an open path of its own.
//
// A new hatch is solid ("SOLID"), at elevation 0 with normal +Z and no
// loops; appendLoop adds a polyline loop. A hatch is not transformed
// (transformBy answers eNotImplementedYet, the hatch unchanged).

#include <string>
#include <vector>

#include "db/dbentity.h"
#include "db/dbplpath.h"

// The most lines of one pattern family a hatch draws.
inline constexpr int kMaxHatchLines = 20000;

class AcDbHatch : public AcDbEntity {
  DV_RX_DECLARE(AcDbHatch)
 public:
  enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
  enum HatchLoopType {
    kDefault = 0,
    kExternal = 1,
    kPolyline = 2,
    kDerived = 4,
    kTextbox = 8,
    kOutermost = 0x10,
  };

  AcDbHatch() = default;

  AcGeVector3d normal() const { return normal_; }
  double elevation() const { return elevation_; }
  const std::wstring& patternName() const { return pattern_; }
  bool isSolidFill() const { return solid_; }
  bool associative() const { return associative_; }
  int numLoops() const { return loopCount_; }
  // The loops' lines and arcs as paths (see above).
  const std::vector<dv::PlinePath>& loops() const { return paths_; }
  // The section's groups as they will be written.
  const dv::DxfItems& hatchGroups() const { return items_; }

  // A polyline loop: vertices in the hatch's plane with a bulge each (an
  // empty bulge array means straight segments), closed.
  Acad::ErrorStatus appendLoop(Adesk::Int32 loopType, const AcGePoint2dArray& vertices, const AcGeDoubleArray& bulges);
  // The pattern's name; "SOLID" makes the hatch solid.
  Acad::ErrorStatus setPattern(HatchPatternType type, const ACHAR* name);
  Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  Acad::ErrorStatus setElevation(double elevation);

  bool isPlanar() const override { return true; }
  DV_DECLARE_FIELDS

 protected:
  // A solid hatch fills its loops as one area (even-odd: a loop inside
  // another is a hole); a pattern hatch draws its pattern's lines clipped
  // to that area, with their dashes. The lines are those of the section's
  // pattern definition (78 and its lines: 53 angle in degrees, 43/44 base
  // point, 45/46 offset, 49 dashes, as files carry them, scaled and
  // turned), or, for a hatch without one, the predefined pattern of its
  // name at its scale 41 and angle 52 (db/dbhatchpat.h). A family whose
  // lines would be closer than the area's size over kMaxHatchLines is left
  // out. Arc edges are followed by chords (dbplpath.h).
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;

 private:
  template <class>
  friend struct dv::FieldAccess;
  // Takes the groups and reads the head and loops from them.
  void setItems(dv::DxfItems items);
  // The groups of a new hatch, made once something is set.
  void makeDefaultItems();
  // Replaces the head group of code, or adds it before the loop count.
  void setHeadItem(const dv::DxfItem& item);
  void parse();

  dv::DxfItems items_;
  AcGeVector3d normal_{0, 0, 1};
  double elevation_ = 0.0;
  std::wstring pattern_ = L"SOLID";
  bool solid_ = true;
  bool associative_ = false;
  int loopCount_ = 0;
  std::size_t loopsEnd_ = 0;  // the index after the last loop's groups
  std::vector<dv::PlinePath> paths_;
};
