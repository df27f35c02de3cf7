#include "editor/cmdselect.h"

#include "ads/adscodes.h"
#include "ads/selset.h"
#include "db/dbents.h"
#include "db/dbsymtb.h"

namespace dv {

AcDbObjectId lastModelSpaceEntity(AcDbDatabase* db) {
  AcDbBlockTableRecord* ms = nullptr;
  if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
  AcDbObjectId found;
  const std::vector<AcDbObjectId>& ids = ms->entityIds();
  for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    if (!it->isErased()) {
      found = *it;
      break;
    }
  ms->close();
  return found;
}

bool liveEntityOf(const std::int64_t name[2], AcDbDatabase* db, AcDbObjectId& id) {
  ads_name n = {name[0], name[1]};
  if (!adsNameToId(n, id) || id.database() != db || id.isErased()) return false;
  AcRxClass* cls = id.objectClass();
  return cls && cls->isDerivedFrom(AcDbEntity::desc());
}

bool selectedEntities(CommandInput& in, const std::vector<CommandItem>& items, AcDbDatabase* db,
                      std::vector<AcDbObjectId>& ids, bool lastTaken) {
  for (const CommandItem& item : items) {
    if (item.type == RTENAME) {
      AcDbObjectId id;
      if (!liveEntityOf(item.name, db, id)) {
        in.fail(in.name() + L": " + commandItemText(item) + L" names no entity of the drawing.");
        return false;
      }
      ids.push_back(id);
    } else if (item.type == RTPICKS) {
      ads_name set = {item.name[0], item.name[1]};
      const std::vector<AcDbObjectId>* members = selectionSetMembers(set);
      if (!members) {
        in.fail(in.name() + L": " + commandItemText(item) + L" is no selection set.");
        return false;
      }
      for (const AcDbObjectId& id : *members)
        if (id.database() == db && !id.isErased()) ids.push_back(id);
    } else if (lastTaken) {  // "L"
      const AcDbObjectId last = lastModelSpaceEntity(db);
      if (!last.isNull()) ids.push_back(last);
    } else {
      in.fail(in.name() + L": " + commandItemText(item) + L" is not taken here.");
      return false;
    }
  }
  return true;
}

}  // namespace dv
