// DRAWORDER, as the modules drive it.
//
// DRAWORDER reads an object selection (entity names, sets, "L", then "")
// and the option "F" (Front): the selected entities of model space come to
// the top of the draw order, in the selection's order (a set's members in
// the set's order), through the model space's sort table (db/dbsortents.h).
// A name that is no live entity, or no live set, fails the command before
// anything changes. The other options are not built. (REGEN, which the
// modules send after it, is one of the view commands: editor/viewcmds.cpp.)

#include <algorithm>
#include <vector>

#include "ads/adscodes.h"
#include "ads/selset.h"
#include "db/dbents.h"
#include "db/dbsortents.h"
#include "db/dbsymtb.h"
#include "editor/cmdselect.h"
#include "editor/command.h"
#include "editor/docdb.h"

namespace dv {
namespace {

int drawOrder(CommandInput& in) {
  std::vector<CommandItem> items;
  if (!in.objects(items)) return in.status();
  std::wstring option;
  if (!in.keyword(option, L"Front", L"the option \"F\" (Front)")) return in.status();
  AcDbDatabase* db = editorDatabase();
  if (!db) return in.fail(in.name() + L": no drawing is open.");

  std::vector<AcDbObjectId> ids;
  if (!selectedEntities(in, items, db, ids)) return in.status();
  if (ids.empty()) return RTNORM;

  AcDbSortentsTable* table = nullptr;
  if (getSortentsTable(db->modelSpaceId(), table, AcDb::kForWrite, true) != Acad::eOk)
    return in.fail(in.name() + L": the draw order of model space cannot be changed.");
  const Acad::ErrorStatus es = table->moveToTop(ids);
  table->close();
  if (es != Acad::eOk) return in.fail(in.name() + L": the draw order of model space cannot be changed.");
  return RTNORM;
}

const CommandRegistration drawOrderCommand(L"DRAWORDER", drawOrder);

}  // namespace
}  // namespace dv
