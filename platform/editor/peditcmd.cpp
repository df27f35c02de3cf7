// PEDIT, as the modules drive it: turning a LINE or an ARC into a
// lightweight polyline.
//
// Input: the entity name; for a LINE or an ARC with PEDITACCEPT 0 the answer
// to "turn it into a polyline?" ("Y" or "N"; with PEDITACCEPT 1 it is not
// asked); then "" to leave the edit options. A lightweight polyline goes
// straight to the options.
//
// "Y" (or PEDITACCEPT 1) replaces the LINE or ARC by a one-segment
// lightweight polyline (the arc's bulge, seen from +Z) with its layer,
// colour, linetype, linetype scale, lineweight and visibility, appended last
// to model space so that "L" selects it, and erases the source. "N" changes
// nothing. Anything else (a circle, a text, a line not parallel to XY, an
// arc whose plane is not), and an entity on a locked layer, fails the
// command and changes nothing.

#include <cmath>

#include "ads/adscodes.h"
#include "ads/selset.h"
#include "db/dbents.h"
#include "db/dbsymtb.h"
#include "db/dbpl.h"
#include "editor/command.h"
#include "editor/docdb.h"
#include "editor/sysvars.h"
#include "ge/getol.h"

namespace dv {
namespace {

// The one-segment polyline of a line or an arc; null when the curve's plane
// is not parallel to XY.
AcDbPolyline* polylineOf(const AcDbEntity* ent) {
  const double tol = AcGeContext::gTol.equalPoint();
  if (const AcDbLine* line = AcDbLine::cast(ent)) {
    const AcGePoint3d s = line->startPoint(), e = line->endPoint();
    if (std::fabs(s.z - e.z) > tol) return nullptr;
    auto* pl = new AcDbPolyline(2);
    pl->addVertexAt(0, s.convert2d());
    pl->addVertexAt(1, e.convert2d());
    pl->setElevation(s.z);
    return pl;
  }
  if (const AcDbArc* arc = AcDbArc::cast(ent)) {
    const AcGeVector3d n = arc->normal();
    if (std::fabs(n.x) > tol || std::fabs(n.y) > tol) return nullptr;
    AcGePoint3d s, e;
    arc->getStartPoint(s);
    arc->getEndPoint(e);
    // Counter-clockwise about its normal: clockwise seen from +Z when the
    // normal points down.
    const double bulge = std::tan(arc->sweep() / 4) * (n.z < 0 ? -1.0 : 1.0);
    auto* pl = new AcDbPolyline(2);
    pl->addVertexAt(0, s.convert2d(), bulge);
    pl->addVertexAt(1, e.convert2d());
    pl->setElevation(s.z);
    return pl;
  }
  return nullptr;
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
  if (!in.enter(L"\"\" to leave the edit options")) return in.status();
  if (!convert) return RTNORM;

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
  if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk || ms->appendAcDbEntity(pl) != Acad::eOk) {
    if (ms) ms->close();
    delete pl;
    source->close();
    return in.fail(in.name() + L": the polyline cannot be added to model space.");
  }
  pl->close();
  ms->close();
  source->erase();
  source->close();
  return RTNORM;
}

const CommandRegistration peditCommand(L"PEDIT", pedit);

}  // namespace
}  // namespace dv
