// The drawing commands that modules drive: ERASE, LINE, ARC and CHANGE,
// working on the editor's database (editor/docdb.h).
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
//
// ARC reads "C", the centre, the start point and the end point (UCS) and
// appends the counter-clockwise arc about the centre from the start point
// round to the direction of the end point, its radius the start point's
// distance, on the current layer. A start point on the centre, or an end
// point on the centre or in the start point's direction, fails.
//
// CHANGE reads an object selection as ERASE does, then "P" (Properties),
// "LA" (Layer), the layer name and "": the selected entities move to that
// layer. A layer the drawing does not have fails the command before
// anything changes; entities on locked layers stay where they are.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ads/adscodes.h"
#include "ads/selset.h"
#include "base/session.h"
#include "base/strutil.h"
#include "db/dbents.h"
#include "db/dbsymtb.h"
#include "editor/cmdselect.h"
#include "editor/command.h"
#include "editor/docdb.h"
#include "editor/sysvars.h"
#include "editor/ucs.h"
#include "ge/getol.h"

namespace dv {
namespace {

int erase(CommandInput& in) {
  std::vector<CommandItem> items;
  if (!in.objects(items)) return in.status();
  AcDbDatabase* db = editorDatabase();
  if (!db) return in.fail(in.name() + L": no drawing is open.");

  std::vector<AcDbObjectId> ids;
  if (!selectedEntities(in, items, db, ids)) return in.status();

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

int arc(CommandInput& in) {
  std::wstring option;
  AcGePoint3d c, s, e;
  if (!in.keyword(option, L"Center", L"\"C\" (the centre first)") || !in.point(c, L"the centre") ||
      !in.point(s, L"the start point") || !in.point(e, L"the end point"))
    return in.status();
  AcDbDatabase* db = editorDatabase();
  if (!db) return in.fail(in.name() + L": no drawing is open.");
  c = ucsToWcs(c);
  s = ucsToWcs(s);
  e = ucsToWcs(e);
  const AcGeVector2d toStart = s.convert2d() - c.convert2d(), toEnd = e.convert2d() - c.convert2d();
  const double radius = toStart.length();
  const double tol = AcGeContext::gTol.equalPoint();
  if (radius <= tol || toEnd.length() <= tol) return in.fail(in.name() + L": a point lies on the centre.");
  auto angleOf = [](const AcGeVector2d& v) {
    const double a = std::atan2(v.y, v.x);
    return a < 0.0 ? a + 2 * M_PI : a;
  };
  const double a0 = angleOf(toStart), a1 = angleOf(toEnd);
  if (std::fabs(std::remainder(a1 - a0, 2 * M_PI)) <= 1e-12)
    return in.fail(in.name() + L": the end point lies in the start point's direction.");
  AcDbBlockTableRecord* ms = nullptr;
  if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
    return in.fail(in.name() + L": model space cannot be opened.");
  auto* made = new AcDbArc(AcGePoint3d(c.x, c.y, c.z), radius, a0, a1);
  if (ms->appendAcDbEntity(made) == Acad::eOk) {
    made->close();
  } else {
    delete made;
    ms->close();
    return in.fail(in.name() + L": the arc cannot be added to model space.");
  }
  ms->close();
  return RTNORM;
}

int change(CommandInput& in) {
  std::vector<CommandItem> items;
  std::wstring option, layer;
  if (!in.objects(items) || !in.keyword(option, L"Properties", L"\"P\" (Properties)") ||
      !in.keyword(option, L"LAyer", L"\"LA\" (the layer)") || !in.text(layer, L"the layer name") || !in.enter())
    return in.status();
  AcDbDatabase* db = editorDatabase();
  if (!db) return in.fail(in.name() + L": no drawing is open.");
  AcDbLayerTable* layers = nullptr;
  if (db->getLayerTable(layers, AcDb::kForRead) != Acad::eOk) return in.fail(in.name() + L": no layer table.");
  AcDbObjectId layerId;
  const bool known = layers->getAt(layer.c_str(), layerId) == Acad::eOk && !layerId.isErased();
  layers->close();
  if (!known) return in.fail(in.name() + L": the drawing has no layer \"" + layer + L"\".");

  std::vector<AcDbObjectId> ids;
  if (!selectedEntities(in, items, db, ids)) return in.status();
  for (const AcDbObjectId& id : ids) {
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, id, AcDb::kForWrite) != Acad::eOk) continue;
    ent->setLayer(layerId);
    ent->close();
  }
  return RTNORM;
}

const CommandRegistration eraseCommand(L"ERASE", erase);
const CommandRegistration lineCommand(L"LINE", line);
const CommandRegistration arcCommand(L"ARC", arc);
const CommandRegistration changeCommand(L"CHANGE", change);

}  // namespace
}  // namespace dv
