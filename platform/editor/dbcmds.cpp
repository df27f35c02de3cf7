// The drawing commands that modules drive: ERASE and LINE, working on the
// editor's database (editor/docdb.h).
//
// ERASE reads an object selection (entity names, selection sets, "L" for the
// last entity of model space) up to "" and erases every entity it names
// (members of a set that are erased already are passed over). An entity name
// that names no live entity of the drawing, or a name that is no live set,
// fails the command before anything is erased. Entities on locked layers stay and are counted
// in the host's message ("1 was on a locked layer.").
//
// LINE reads points (UCS) up to "" and appends one line from each point to
// the next, on the current layer; one point makes nothing. The last point
// becomes LASTPOINT.

#include <algorithm>
#include <vector>

#include "ads/adscodes.h"
#include "ads/selset.h"
#include "base/session.h"
#include "base/strutil.h"
#include "db/dbents.h"
#include "db/dbsymtb.h"
#include "editor/command.h"
#include "editor/docdb.h"
#include "editor/sysvars.h"
#include "editor/ucs.h"

namespace dv {
namespace {

// The last entity of model space that is not erased; null when none.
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

// The entity an entity name names, when it is a live entity of db.
bool entityOf(const std::int64_t name[2], AcDbDatabase* db, AcDbObjectId& id) {
  ads_name n = {name[0], name[1]};
  if (!adsNameToId(n, id) || id.database() != db || id.isErased()) return false;
  AcRxClass* cls = id.objectClass();
  return cls && cls->isDerivedFrom(AcDbEntity::desc());
}

int erase(CommandInput& in) {
  std::vector<CommandItem> items;
  if (!in.objects(items)) return in.status();
  AcDbDatabase* db = editorDatabase();
  if (!db) return in.fail(in.name() + L": no drawing is open.");

  std::vector<AcDbObjectId> ids;
  for (const CommandItem& item : items) {
    if (item.type == RTENAME) {
      AcDbObjectId id;
      if (!entityOf(item.name, db, id))
        return in.fail(in.name() + L": " + commandItemText(item) + L" names no entity of the drawing.");
      ids.push_back(id);
    } else if (item.type == RTPICKS) {
      ads_name set = {item.name[0], item.name[1]};
      const std::vector<AcDbObjectId>* members = selectionSetMembers(set);
      if (!members) return in.fail(in.name() + L": " + commandItemText(item) + L" is no selection set.");
      for (const AcDbObjectId& id : *members)
        if (id.database() == db && !id.isErased()) ids.push_back(id);
    } else {  // "L"
      const AcDbObjectId last = lastModelSpaceEntity(db);
      if (!last.isNull()) ids.push_back(last);
    }
  }

  std::vector<AcDbObjectId> done;
  int locked = 0;
  for (const AcDbObjectId& id : ids) {
    if (std::find(done.begin(), done.end(), id) != done.end()) continue;
    done.push_back(id);
    AcDbEntity* ent = nullptr;
    const Acad::ErrorStatus es = acdbOpenAcDbEntity(ent, id, AcDb::kForWrite);
    if (es == Acad::eOnLockedLayer) {
      ++locked;
      continue;
    }
    if (es != Acad::eOk) continue;
    ent->erase();
    ent->close();
  }
  if (locked > 0) transcriptWrite(format(L"\n%d %s on a locked layer.", locked, locked == 1 ? L"was" : L"were"));
  return RTNORM;
}

int line(CommandInput& in) {
  std::vector<AcGePoint3d> points;
  while (!in.nextIsEnter()) {
    AcGePoint3d p;
    if (!in.point(p, points.empty() ? L"the first point" : L"the next point or Enter")) return in.status();
    points.push_back(p);
  }
  if (!in.enter()) return in.status();
  if (points.empty()) return RTNORM;
  AcDbDatabase* db = editorDatabase();
  if (!db) return in.fail(in.name() + L": no drawing is open.");

  AcDbBlockTableRecord* ms = nullptr;
  if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
    return in.fail(in.name() + L": model space cannot be opened.");
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    auto* segment = new AcDbLine(ucsToWcs(points[i]), ucsToWcs(points[i + 1]));
    if (ms->appendAcDbEntity(segment) == Acad::eOk) {
      segment->close();
    } else {
      delete segment;
    }
  }
  ms->close();
  setSysVarInternal(L"LASTPOINT", SysVarValue::pointValue(points.back()));
  return RTNORM;
}

const CommandRegistration eraseCommand(L"ERASE", erase);
const CommandRegistration lineCommand(L"LINE", line);

}  // namespace
}  // namespace dv
