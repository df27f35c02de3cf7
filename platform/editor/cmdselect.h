#pragma once
// The objects a command's selection names, for the commands that take one
// (ERASE, CHANGE, DRAWORDER, COPY, OFFSET).

#include <cstdint>
#include <vector>

#include "db/dbid.h"
#include "editor/command.h"

class AcDbDatabase;

namespace dv {

// The last entity of model space that is not erased; null when none.
AcDbObjectId lastModelSpaceEntity(AcDbDatabase* db);

// The entity an entity name names, when it is a live entity of db.
bool liveEntityOf(const std::int64_t name[2], AcDbDatabase* db, AcDbObjectId& id);

// The live entities of db that the selection items name, in their order:
// an entity name, the members of a selection set, and "L" (the last entity
// of model space) where `lastTaken`. A name or set that names nothing of the
// drawing, or "L" where it is not taken, fails the command (false).
bool selectedEntities(CommandInput& in, const std::vector<CommandItem>& items, AcDbDatabase* db,
                      std::vector<AcDbObjectId>& ids, bool lastTaken = true);

}  // namespace dv
