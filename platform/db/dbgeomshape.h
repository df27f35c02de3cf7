#pragma once
// An entity's geometry as simple pieces in world coordinates: points, line
// pieces (bounded or open at either end) and circular arcs. Intersections,
// closest points and hit tests work on these, so that every entity class is
// handled the same way. Internal to the database.
//
// What each class gives, in order along the entity:
// - line: one line piece (a point when its ends are equal); ray and
//   construction line: an open line piece; point: a point;
// - arc and circle: one arc, running counter-clockwise about the normal from
//   the arc's start (a circle from angle 0 of its object coordinate system);
// - lightweight and 2D polylines: one piece per segment in vertex order
//   (zero-length segments left out; a polyline with no other segment is a
//   point at its first vertex);
// - 3D face: its four edges (zero-length ones left out);
// - text and MText: the four edges of their box (dbgeomtext.h), and the box
//   itself as a filled area;
// - block reference: the pieces of its block's entities carried through the
//   insert, in block order;
// - region: the segments of its loops.
// - any other class (a module's own entity): the pieces of what its explode
//   gives, so that it is hit, boxed and intersected like the others.
// A class that has geometry of its own to give registers a shape function
// (registerShape) where it is defined; the platform's classes register
// theirs here.
// With extend, the curve is taken unbounded: a line becomes the infinite
// line, an arc its full circle (still starting at the arc's start), an open
// polyline extends its first segment backward and its last segment forward
// (an arc segment along its full circle). Closed curves and the others are
// not extended.

#include <cstddef>
#include <memory>
#include <vector>

#include "db/dbentity.h"
#include "db/dbgeomtext.h"
#include "ge/gearc3d.h"
#include "ge/gelinear3d.h"

class AcDbBlockReference;
class AcDbBlockTableRecord;

namespace dv::geo {

struct Piece {
  enum Kind { kPoint, kLinear, kArc };
  Kind kind = kPoint;
  // kPoint: a. kLinear: a + t (b - a), bounded at t = 0 unless openStart and
  // at t = 1 unless openEnd.
  AcGePoint3d a, b;
  bool openStart = false, openEnd = false;
  // kArc: counter-clockwise about its normal from startAng to endAng.
  AcGeCircArc3d arc;
  // An arc that an open polyline's first segment was extended into: angles
  // beyond this sweep lie before the segment's start. Negative when unused.
  double wrapAfter = -1.0;
};

struct Shape {
  std::vector<Piece> pieces;
  std::vector<TextBox> areas;  // filled boxes of texts
  // Entities an explode has given so far (block references and exploded
  // classes): past kMaxShapeParts the shape is refused (eInvalidInput), so
  // that blocks nested to multiply cannot take unbounded time and memory.
  std::size_t parts = 0;
};

// Parts a shape may gather from explodes (see Shape::parts).
inline constexpr std::size_t kMaxShapeParts = 50000;
// Block references inside block references: deeper than this is refused
// (a block that inserts itself through others would never end).
inline constexpr int kMaxNesting = 32;

// The pieces of ent (appended to shape). eNotApplicable for an entity
// without such geometry; eInvalidInput when a block reference cannot be
// resolved or nests too deeply.
Acad::ErrorStatus shapeOf(const AcDbEntity* ent, bool extend, Shape& shape);

// A class's shape: the pieces of ent appended to shape. depth counts the
// block references (and exploded entities) ent lies inside; a shape that
// asks for the pieces of other entities passes depth + 1 to shapeNested.
using ShapeFn = Acad::ErrorStatus (*)(const AcDbEntity* ent, bool extend, Shape& shape, int depth);
void registerShape(const AcRxClass* cls, ShapeFn fn);
Acad::ErrorStatus shapeNested(const AcDbEntity* ent, bool extend, Shape& shape, int depth);

// The parameter of a point on a piece: t for a line piece, the angle from
// startAng for an arc (negative before an extended first segment's start).
double pieceParam(const Piece& piece, const AcGePoint3d& pt);

// The piece as a kernel curve (new; the caller deletes it); null for a point.
AcGeCurve3d* pieceCurve(const Piece& piece);

// ---- block definitions ------------------------------------------------------
// What a block definition holds, boxed in its own coordinates, cached per
// database and dropped at any change of its objects (AcDbDatabase::
// changeCount). Selection and extents look at these boxes first and go
// into a block only where they must.
struct BlockPart {
  AcDbObjectId id;
  const AcDbBlockReference* ref = nullptr;  // a nested reference, else null
  bool boxed = false;                       // false: no extents (a ray), never skipped
  AcDbExtents box;                          // in the block's coordinates
};
struct BlockBoxes {
  std::vector<BlockPart> parts;  // the live entities, in block order
  AcDbExtents all;               // the union of the boxed parts
  bool boxed = false;            // some part has a box
};
// The block's boxes: exact for its own entities, and for a nested reference
// the nested block's box carried through the insert (so a bound, exact
// where nothing is rotated). Null for a block that inserts itself or nests
// deeper than kMaxNesting.
const BlockBoxes* blockBoxes(const AcDbBlockTableRecord* block);
// Keeps the boxes of a database's blocks alive for one question (a hit
// test holds pointers into them), even if a change meanwhile makes the
// database drop them.
std::shared_ptr<const void> holdBlockBoxes(const AcDbDatabase* db);
// The box of a box carried through m (its eight corners).
AcDbExtents transformedBox(const AcDbExtents& box, const AcGeMatrix3d& m);

}  // namespace dv::geo
