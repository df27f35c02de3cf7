#pragma once
// Moving an entity, or every member of a group, and erasing an object.

#include "db/acdb.h"

// Moves the entity, or each member of the group, by v; false for a null id
// or when anything could not be moved (the others still move).
bool MoveEntity(AcDbObjectId id, const AcGeVector3d& v);
// Erases the object; false only when it cannot be opened for write.
bool EraseObject(AcDbObjectId id);
