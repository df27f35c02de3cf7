// PEDIT, as the modules drive it: turning a LINE or an ARC into a
// lightweight polyline, and joining curves to a polyline.
//
// Input: the entity name; for a LINE or an ARC with PEDITACCEPT 0 the answer
// to "turn it into a polyline?" ("Y" or "N"; with PEDITACCEPT 1 it is not
// asked); then the edit options: "J" (Join) followed by an object selection
// (entity names, sets, "L", up to ""; a "J" met at the selection prompt is
// passed over), as often as wanted, and "" to leave. A lightweight polyline
// goes straight to the options. Input that ends at the options prompt after
// a join finishes the command with the joins done, as cancelling it there
// would leave them.
//
// Join: every selected line, arc or open lightweight polyline that has an
// end at a free end of the polyline (equal-point tolerance) is added there
// end to end, and erased; this repeats until nothing more meets. Erased,
// closed, already joined or untouching members, the polyline itself, and
// curves not parallel to XY or on a locked layer are passed over. A chain
// that comes back to its start becomes a closed polyline without a repeated
// vertex; a closed polyline joins nothing.
//
// "Y" (or PEDITACCEPT 1) replaces the LINE or ARC by a one-segment
// lightweight polyline (the arc's bulge, seen from +Z) with its layer,
// colour, linetype, linetype scale, lineweight and visibility, appended last
// to model space so that "L" selects it, and erases the source. "N" changes
// nothing. Anything else (a circle, a text, a line not parallel to XY, an
// arc whose plane is not), and an entity on a locked layer, fails the
// command and changes nothing.

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "ads/adscodes.h"
#include "ads/selset.h"
#include "db/dbents.h"
#include "db/dbsymtb.h"
#include "db/dbpl.h"
#include "editor/command.h"
#include "editor/docdb.h"
#include "editor/keywords.h"
#include "editor/sysvars.h"

namespace dv {
namespace {

// The one-segment polyline of a line or an arc (db/dbpl.h); null when the
// curve's plane is not parallel to XY.
AcDbPolyline* polylineOf(const AcDbEntity* ent) {
  auto pl = std::make_unique<AcDbPolyline>(2);
  return polylineOfCurve(ent, *pl) ? pl.release() : nullptr;
}

// A curve's vertices from its start to its end (point, bulge of the segment
// that starts there).
struct ChainVertex {
  AcGePoint2d point;
  double bulge = 0.0;
};
using Chain = std::vector<ChainVertex>;

Chain chainOf(const AcDbPolyline* pl) {
  Chain c;
  for (unsigned int i = 0; i < pl->numVerts(); ++i) {
    ChainVertex v;
    pl->getPointAt(i, v.point);
    pl->getBulgeAt(i, v.bulge);
    c.push_back(v);
  }
  if (!c.empty()) c.back().bulge = 0.0;
  return c;
}

// The same path run backwards: each segment's bulge negated and moved to
// its new start vertex.
Chain reversedChain(const Chain& c) {
  Chain r(c.rbegin(), c.rend());
  for (std::size_t i = 0; i + 1 < r.size(); ++i) r[i].bulge = -c[c.size() - 2 - i].bulge;
  if (!r.empty()) r.back().bulge = 0.0;
  return r;
}

// The chain of a member of a join: a line, an arc or an open lightweight
// polyline parallel to XY; empty for anything else.
Chain memberChain(const AcDbEntity* ent) {
  if (const AcDbPolyline* pl = AcDbPolyline::cast(ent)) {
    if (pl->isClosed() || pl->numVerts() < 2) return {};
    return chainOf(pl);
  }
  std::unique_ptr<AcDbPolyline> pl(polylineOf(ent));
  return pl ? chainOf(pl.get()) : Chain();
}

// Joins the members to the polyline (open for write); answers how many.
int joinMembers(AcDbPolyline* pl, const std::vector<AcDbObjectId>& members) {
  if (pl->isClosed() || pl->numVerts() < 2) return 0;
  Chain path = chainOf(pl);
  std::vector<AcDbObjectId> todo = members;
  int joined = 0;
  for (bool grew = true; grew && !todo.empty();) {
    grew = false;
    for (auto it = todo.begin(); it != todo.end();) {
      AcDbEntity* ent = nullptr;
      if (it->isErased() || acdbOpenAcDbEntity(ent, *it, AcDb::kForWrite) != Acad::eOk) {
        it = todo.erase(it);
        continue;
      }
      Chain c = memberChain(ent);
      if (c.empty()) {
        ent->close();
        it = todo.erase(it);
        continue;
      }
      const AcGePoint2d head = path.front().point, tail = path.back().point;
      bool used = true;
      if (c.front().point.isEqualTo(tail)) {
        path.back().bulge = c.front().bulge;
        path.insert(path.end(), c.begin() + 1, c.end());
      } else if (c.back().point.isEqualTo(tail)) {
        c = reversedChain(c);
        path.back().bulge = c.front().bulge;
        path.insert(path.end(), c.begin() + 1, c.end());
      } else if (c.back().point.isEqualTo(head)) {
        path.insert(path.begin(), c.begin(), c.end() - 1);
      } else if (c.front().point.isEqualTo(head)) {
        c = reversedChain(c);
        path.insert(path.begin(), c.begin(), c.end() - 1);
      } else {
        used = false;
      }
      if (used) {
        ent->erase();
        ++joined;
        grew = true;
      }
      ent->close();
      if (used) {
        it = todo.erase(it);
        if (path.size() > 2 && path.front().point.isEqualTo(path.back().point)) break;
      } else {
        ++it;
      }
    }
    if (path.size() > 2 && path.front().point.isEqualTo(path.back().point)) break;
  }
  if (joined == 0) return 0;
  const bool closes = path.size() > 2 && path.front().point.isEqualTo(path.back().point);
  if (closes) path.pop_back();
  pl->reset(false, 0);
  for (unsigned int i = 0; i < path.size(); ++i) pl->addVertexAt(i, path[i].point, path[i].bulge);
  if (closes) pl->setClosed(true);
  return joined;
}

// The entities an object selection names in db (live ones, each once).
std::vector<AcDbObjectId> selectedIds(const std::vector<CommandItem>& items, AcDbDatabase* db) {
  std::vector<AcDbObjectId> ids;
  std::unordered_set<Adesk::UInt64> seen;  // handles taken
  auto add = [&](const AcDbObjectId& id) {
    if (id.database() == db && !id.isErased() && seen.insert(id.handleValue()).second) ids.push_back(id);
  };
  for (const CommandItem& item : items) {
    if (item.type == RTENAME) {
      ads_name n = {item.name[0], item.name[1]};
      AcDbObjectId id;
      if (adsNameToId(n, id)) add(id);
    } else if (item.type == RTPICKS) {
      ads_name set = {item.name[0], item.name[1]};
      if (const std::vector<AcDbObjectId>* members = selectionSetMembers(set))
        for (const AcDbObjectId& id : *members) add(id);
    } else {  // "L": the last live entity of model space
      AcDbBlockTableRecord* ms = nullptr;
      if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) continue;
      const std::vector<AcDbObjectId>& all = ms->entityIds();
      for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!it->isErased()) {
          add(*it);
          break;
        }
      ms->close();
    }
  }
  return ids;
}

// The join's object selection: names, sets and "L" up to ""; a "J" here is
// passed over.
bool joinSelection(CommandInput& in, std::vector<CommandItem>& out) {
  for (;;) {
    const CommandItem* it = in.peek();
    if (!it) return in.objects(out);  // waits for more input
    if (it->type == RTSTR && !it->text.empty() && KeywordList(L"Join").match(it->text)) {
      CommandItem skipped;
      in.any(skipped);
      continue;
    }
    if (it->type == RTSTR && it->text.empty()) {
      in.enter();
      return true;
    }
    std::vector<CommandItem> one;
    if (it->type == RTENAME || it->type == RTPICKS || (it->type == RTSTR && KeywordList(L"Last").match(it->text))) {
      CommandItem item;
      in.any(item);
      out.push_back(item);
      continue;
    }
    return in.objects(one);  // fails on the item, naming it
  }
}

int pedit(CommandInput& in) {
  std::int64_t name[2] = {0, 0};
  if (!in.entity(name, L"the polyline, line or arc to edit")) return in.status();
  AcDbDatabase* db = editorDatabase();
  if (!db) return in.fail(in.name() + L": no drawing is open.");
  ads_name n = {name[0], name[1]};
  AcDbObjectId id;
  if (!adsNameToId(n, id) || id.database() != db || id.isErased())
    return in.fail(in.name() + L": the name names no entity of the drawing.");

  const AcRxClass* cls = id.objectClass();
  const bool curve = cls && (cls->isDerivedFrom(AcDbLine::desc()) || cls->isDerivedFrom(AcDbArc::desc()));
  const bool polyline = cls && cls->isDerivedFrom(AcDbPolyline::desc());
  if (!curve && !polyline) return in.fail(in.name() + L": the object selected is not a polyline, line or arc.");

  bool convert = false;
  if (curve) {
    if (sysVarShort(L"PEDITACCEPT") != 0) {
      convert = true;
    } else {
      std::wstring answer;
      if (!in.keyword(answer, L"Yes No", L"Y or N (turn it into a polyline?)")) return in.status();
      convert = answer == L"Yes";
      if (!convert) return RTNORM;
    }
  }
  // The edit options: joins, then "" to leave.
  std::vector<std::vector<CommandItem>> joins;
  for (;;) {
    if (in.atEnd() && !joins.empty()) break;  // left at the options prompt: the joins stand
    if (in.nextIsEnter()) {
      in.enter();
      break;
    }
    std::wstring option;
    if (!in.keyword(option, L"Join", L"\"J\" or \"\" to leave the edit options")) return in.status();
    std::vector<CommandItem> items;
    if (!joinSelection(in, items)) return in.status();
    joins.push_back(std::move(items));
  }
  if (!convert && !polyline) return RTNORM;

  AcDbObjectId plId = id;
  if (convert) {
    AcDbEntity* source = nullptr;
    const Acad::ErrorStatus es = acdbOpenAcDbEntity(source, id, AcDb::kForWrite);
    if (es == Acad::eOnLockedLayer) return in.fail(in.name() + L": the object is on a locked layer.");
    if (es != Acad::eOk) return in.fail(in.name() + L": the object cannot be opened.");
    AcDbPolyline* pl = polylineOf(source);
    if (!pl) {
      source->close();
      return in.fail(in.name() + L": the object is not parallel to the XY plane.");
    }
    pl->setPropertiesFrom(source);
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk ||
        ms->appendAcDbEntity(plId, pl) != Acad::eOk) {
      if (ms) ms->close();
      delete pl;
      source->close();
      return in.fail(in.name() + L": the polyline cannot be added to model space.");
    }
    pl->close();
    ms->close();
    source->erase();
    source->close();
  }
  if (joins.empty()) return RTNORM;

  AcDbPolyline* pl = nullptr;
  const Acad::ErrorStatus es = acdbOpenObject(pl, plId, AcDb::kForWrite);
  if (es == Acad::eOnLockedLayer) return in.fail(in.name() + L": the polyline is on a locked layer.");
  if (es != Acad::eOk) return in.fail(in.name() + L": the polyline cannot be opened.");
  for (const std::vector<CommandItem>& items : joins) {
    std::vector<AcDbObjectId> members = selectedIds(items, db);
    members.erase(std::remove(members.begin(), members.end(), plId), members.end());
    joinMembers(pl, members);
  }
  pl->close();
  return RTNORM;
}

const CommandRegistration peditCommand(L"PEDIT", pedit);

}  // namespace
}  // namespace dv
