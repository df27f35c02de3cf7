#pragma once
// The index of model space: the XY extents of its live entities in the box
// index (ge/geboxindex.h), so that selections hit-test only the entities
// near what they look at instead of the whole drawing.
//
// - Each database makes its index at the first question and keeps it
//   current from then on: every change of an object is noted (added,
//   changed through a write open or a setter, erased or unerased, filed
//   back by a cancel or an aborted transaction, replaced by handOverTo,
//   destroyed) and the index catches up with the noted objects at its next
//   question. A change of a polyline's vertex or an insert's attribute
//   counts as a change of its owner; a change inside a block definition
//   (its entities, its origin) as a change of every block reference of
//   model space.
// - An entity's box is its extents (exact, db/dbgeomsvc.h) projected on
//   XY. Entities without extents (rays, construction lines, an entity whose
//   extents fail) are answered for every question: the hit tests decide.
// - The answer is a superset of the entities whose geometry comes within
//   the box: boxes are grown by kSpatialSlack (relative to the size of the
//   coordinates) so that the hit tests' tolerances never reach past them.

#include <vector>

#include "db/dbid.h"
#include "ge/geboxindex.h"

class AcDbDatabase;
class AcDbEntity;
class AcDbObject;

namespace dv {

// Relative growth of the boxes asked about (times the largest coordinate
// magnitude of the box, plus the same amount absolute).
constexpr double kSpatialSlack = 1e-9;

// The live entities of db's model space whose XY extents meet box, and
// those without extents, in database order.
std::vector<AcDbObjectId> modelSpaceEntitiesNear(AcDbDatabase* db, const Box2d& box);

// The index's box of an entity: its extents projected on XY; false for one
// without (no extents, or not finite).
bool spatialBoxOf(const AcDbEntity* ent, Box2d& box);
// A box asked about, grown by the slack (kSpatialSlack): what meets the
// grown box is all that the hit tests can find in the box.
Box2d spatialQueryBox(const Box2d& box);

// Notes that the object under handle in db may have changed; a no-op until
// db's index exists.
void noteSpatialChange(AcDbDatabase* db, Adesk::UInt64 handle);

// The index itself (the database holds it).
class ModelSpaceIndex;
void destroyModelSpaceIndex(ModelSpaceIndex* index);

}  // namespace dv
