// FILLET, as the modules drive it: options, then two picks.
//
// Input: any number of "T" (the Trim option) each followed by "T" (trim) or
// "N" (no trim), which sets TRIMMODE; then two picks, each a list (RTLB, the
// entity name, the pick point in the UCS, RTLE). The radius is FILLETRAD.
//
// Two LINEs in one plane parallel to XY: each line keeps its part on the
// side of the lines' intersection where it was picked. With TRIMMODE 1 its
// other end moves to the tangent point of the fillet arc (trimmed or
// extended); with 0 the lines stay. An ARC of the radius from one tangent
// point to the other, with the first line's properties, is appended to
// model space. Radius 0 draws no arc and moves both lines' ends to the
// intersection, whatever the trim mode. Parallel lines, a tangent point
// beyond a line's kept end (the radius does not fit), an entity that is no
// live line, the same line twice or a line on a locked layer fail the
// command, and nothing changes.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "ads/adscodes.h"
#include "ads/selset.h"
#include "db/dbents.h"
#include "db/dbsymtb.h"
#include "editor/command.h"
#include "editor/docdb.h"
#include "editor/sysvars.h"
#include "editor/ucs.h"
#include "ge/getol.h"

namespace dv {
namespace {

struct FilletPick {
  std::int64_t name[2] = {0, 0};
  AcGePoint3d point;  // UCS
};

// One pick: RTLB, RTENAME, a point, RTLE.
bool readPick(CommandInput& in, FilletPick& pick) {
  CommandItem item;
  if (!in.any(item)) return false;
  if (item.type != RTLB) {
    in.fail(in.name() + L": expected a pick (a list of an entity name and a point), got " + commandItemText(item) + L".");
    return false;
  }
  if (!in.entity(pick.name, L"the picked entity's name")) return false;
  if (!in.point(pick.point, L"the pick point")) return false;
  if (!in.any(item)) return false;
  if (item.type != RTLE) {
    in.fail(in.name() + L": expected the end of the pick list, got " + commandItemText(item) + L".");
    return false;
  }
  return true;
}

// A line's part kept by the fillet: its end away from the corner (far) and
// the unit direction from the corner along it.
struct KeptSide {
  bool farIsStart = false;
  AcGeVector2d dir;
  double farDist = 0.0;  // corner to far end
};

KeptSide keptSide(const AcDbLine* line, const AcGePoint2d& corner, const AcGePoint2d& pick) {
  const AcGePoint2d s = line->startPoint().convert2d();
  const AcGePoint2d e = line->endPoint().convert2d();
  AcGeVector2d d = (e - s).normal();
  const double ds = (s - corner).dotProduct(d);
  const double de = (e - corner).dotProduct(d);
  double side = (pick - corner).dotProduct(d);
  // A pick on the corner itself keeps the longer part.
  if (std::fabs(side) <= AcGeContext::gTol.equalPoint()) side = std::fabs(de) >= std::fabs(ds) ? de : ds;
  if (side < 0) d = -d;
  KeptSide k;
  k.dir = d;
  const double fs = (s - corner).dotProduct(d);
  const double fe = (e - corner).dotProduct(d);
  k.farIsStart = fs > fe;
  k.farDist = k.farIsStart ? fs : fe;
  return k;
}

int fillet(CommandInput& in) {
  std::optional<int> trimMode;
  FilletPick picks[2];
  int picked = 0;
  while (picked < 2) {
    const CommandItem* next = in.peek();
    if (next && next->type == RTSTR) {
      std::wstring option, mode;
      if (!in.keyword(option, L"Trim", L"the Trim option or a pick")) return in.status();
      if (!in.keyword(mode, L"Trim No", L"the trim mode, T or N")) return in.status();
      trimMode = mode == L"Trim" ? 1 : 0;
      continue;
    }
    if (!readPick(in, picks[picked])) return in.status();
    ++picked;
  }

  AcDbDatabase* db = editorDatabase();
  if (!db) return in.fail(in.name() + L": no drawing is open.");
  AcDbObjectId ids[2];
  for (int i = 0; i < 2; ++i) {
    ads_name n = {picks[i].name[0], picks[i].name[1]};
    if (!adsNameToId(n, ids[i]) || ids[i].database() != db || ids[i].isErased())
      return in.fail(in.name() + L": the pick names no entity of the drawing.");
  }
  if (ids[0] == ids[1]) return in.fail(in.name() + L": the same object was picked twice.");
  if (trimMode) setSysVarInternal(L"TRIMMODE", SysVarValue::shortValue(static_cast<short>(*trimMode)));
  const bool trim = sysVarShort(L"TRIMMODE") != 0;
  const double radius = sysVarReal(L"FILLETRAD");

  AcDbLine* lines[2] = {nullptr, nullptr};
  auto closeAll = [&] {
    for (AcDbLine*& l : lines)
      if (l) {
        l->close();
        l = nullptr;
      }
  };
  for (int i = 0; i < 2; ++i) {
    AcDbEntity* ent = nullptr;
    const Acad::ErrorStatus es = acdbOpenAcDbEntity(ent, ids[i], AcDb::kForWrite);
    if (es == Acad::eOnLockedLayer) {
      closeAll();
      return in.fail(in.name() + L": an object is on a locked layer.");
    }
    if (es != Acad::eOk) {
      closeAll();
      return in.fail(in.name() + L": an object cannot be opened.");
    }
    lines[i] = AcDbLine::cast(ent);
    if (!lines[i]) {
      ent->close();
      closeAll();
      return in.fail(in.name() + L": only two lines can be filleted.");
    }
  }

  const double tol = AcGeContext::gTol.equalPoint();
  const double z = lines[0]->startPoint().z;
  for (AcDbLine* l : lines)
    if (std::fabs(l->startPoint().z - z) > tol || std::fabs(l->endPoint().z - z) > tol ||
        l->startPoint().convert2d().isEqualTo(l->endPoint().convert2d())) {
      closeAll();
      return in.fail(in.name() + L": the lines are not in one plane parallel to XY.");
    }

  const AcGePoint2d s0 = lines[0]->startPoint().convert2d(), s1 = lines[1]->startPoint().convert2d();
  const AcGeVector2d d0 = (lines[0]->endPoint().convert2d() - s0).normal();
  const AcGeVector2d d1 = (lines[1]->endPoint().convert2d() - s1).normal();
  const double cross = d0.x * d1.y - d0.y * d1.x;
  if (std::fabs(cross) < 1e-10) {
    closeAll();
    return in.fail(in.name() + L": the lines are parallel.");
  }
  const double t = ((s1 - s0).x * d1.y - (s1 - s0).y * d1.x) / cross;
  const AcGePoint2d corner = s0 + d0 * t;

  KeptSide kept[2];
  for (int i = 0; i < 2; ++i) kept[i] = keptSide(lines[i], corner, ucsToWcs(picks[i].point).convert2d());

  // The angle between the kept parts, and the tangent points at `reach`
  // from the corner.
  const double cosTheta = std::clamp(kept[0].dir.dotProduct(kept[1].dir), -1.0, 1.0);
  const double theta = std::acos(cosTheta);
  const double reach = radius > 0 ? radius / std::tan(theta / 2) : 0.0;
  for (const KeptSide& k : kept)
    if (k.farDist <= 0 || reach > k.farDist + tol) {
      closeAll();
      return in.fail(in.name() + L": the radius is too large for the lines.");
    }

  AcGePoint2d tangent[2];
  for (int i = 0; i < 2; ++i) tangent[i] = corner + kept[i].dir * reach;
  if (trim || radius <= 0) {
    for (int i = 0; i < 2; ++i) {
      const AcGePoint3d p(tangent[i].x, tangent[i].y, z);
      if (kept[i].farIsStart) lines[i]->setEndPoint(p);
      else lines[i]->setStartPoint(p);
    }
  }

  if (radius > 0) {
    const AcGeVector2d bisector = (kept[0].dir + kept[1].dir).normal();
    const AcGePoint2d centre = corner + bisector * (radius / std::sin(theta / 2));
    constexpr double kTurn = 2 * std::numbers::pi;
    auto angleTo = [&](const AcGePoint2d& p) {
      const double a = std::atan2(p.y - centre.y, p.x - centre.x);
      return a < 0 ? a + kTurn : a;
    };
    const double a0 = angleTo(tangent[0]);
    const double a1 = angleTo(tangent[1]);
    double ccw = a1 - a0;
    if (ccw < 0) ccw += kTurn;
    // The fillet sweeps less than a half turn: counter-clockwise from the
    // first tangent point or from the second.
    const bool fromFirst = ccw < std::numbers::pi;
    auto* arc = new AcDbArc(AcGePoint3d(centre.x, centre.y, z), radius, fromFirst ? a0 : a1, fromFirst ? a1 : a0);
    arc->setPropertiesFrom(lines[0]);
    closeAll();
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk || ms->appendAcDbEntity(arc) != Acad::eOk) {
      if (ms) ms->close();
      delete arc;
      return in.fail(in.name() + L": the arc cannot be added to model space.");
    }
    arc->close();
    ms->close();
  }
  closeAll();
  return RTNORM;
}

const CommandRegistration filletCommand(L"FILLET", fillet);

}  // namespace
}  // namespace dv
