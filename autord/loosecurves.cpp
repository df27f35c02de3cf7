#include "loosecurves.h"

#include <cmath>
#include <vector>

#include "commonrules.h"
#include "db/dbopened.h"
#include "plseg.h"
#include "sysvarguard.h"

namespace {

std::vector<AcDbObjectId> SetIds(const ads_name ss) {
  std::vector<AcDbObjectId> ids;
  Adesk::Int32 n = 0;
  if (acedSSLength(ss, &n) != RTNORM) return ids;
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) ids.push_back(id);
  }
  return ids;
}

bool CurveEnds(AcDbObjectId id, AcGePoint3d& s, AcGePoint3d& e, bool& closedCircle) {
  closedCircle = false;
  dv::Opened<AcDbCurve> curve(id, AcDb::kForRead);
  if (!curve) return false;
  closedCircle = AcDbCircle::cast(curve) != nullptr;
  const bool ok = curve->getStartPoint(s) == Acad::eOk && curve->getEndPoint(e) == Acad::eOk;
  curve.close();
  return ok;
}

double LineAngle(const AcGePoint3d& a, const AcGePoint3d& b) {
  return autord::Forms::GetSegAngle(a.x, a.y, a.z, b.x, b.y, b.z);
}

}  // namespace

bool GetLineEnds(AcDbObjectId id, AcGePoint3d& start, AcGePoint3d& end) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return false;
  bool ok = false;
  if (auto* line = AcDbLine::cast(ent)) {
    start = line->startPoint();
    end = line->endPoint();
    ok = true;
  } else if (auto* pl = AcDbPolyline::cast(ent); pl && pl->numVerts() == 2) {
    double bulge = 0.0;
    pl->getBulgeAt(0, bulge);
    if (std::fabs(bulge) < kStraightBulgeTol) {
      pl->getPointAt(0, start);
      pl->getPointAt(1, end);
      ok = true;
    }
  }
  ent.close();
  return ok;
}

int PickCurveEndsAtPoint(const AcGePoint3d& p, ads_name ss, bool freeSet) {
  CSysVarGuard pickbox;
  pickbox.SaveAndSetShort(L"PICKBOX", kCurveEndPickbox, true);
  const ads_point at = {p.x, p.y, p.z};
  ads_name picked;
  if (acedSSGet(L":E", at, nullptr, nullptr, picked) != RTNORM) {
    pickbox.Restore();
    return 0;
  }
  int n = 0;
  acedSSAdd(nullptr, nullptr, ss);
  for (const AcDbObjectId& id : SetIds(picked)) {
    AcGePoint3d s, e;
    bool circle = false;
    if (!CurveEnds(id, s, e, circle) || circle) continue;
    if (!s.isEqualTo(p) && !e.isEqualTo(p)) continue;
    ads_name ent;
    if (acdbGetAdsName(ent, id) == Acad::eOk && acedSSAdd(ent, ss, ss) == RTNORM) ++n;
  }
  acedSSFree(picked);
  if (freeSet || n == 0) acedSSFree(ss);
  pickbox.Restore();
  return n;
}

bool IsLooseLine(AcDbObjectId id) {
  AcGePoint3d a, b;
  if (!GetLineEnds(id, a, b)) return false;
  const double angle = LineAngle(a, b);
  for (const AcGePoint3d& p : {a, b}) {
    ads_name ss;
    const int n = PickCurveEndsAtPoint(p, ss, false);
    bool loose = true;
    if (n > 1) {
      for (const AcDbObjectId& other : SetIds(ss)) {
        if (other == id) continue;
        AcGePoint3d s2, e2;
        if (GetLineEnds(other, s2, e2)) {
          const double diff = std::fabs(angle - LineAngle(s2, e2));
          if (diff > kLooseAngleTol && std::fabs(diff - kPi) > kLooseAngleTol) loose = false;
          const bool same = (s2.isEqualTo(a) && e2.isEqualTo(b)) || (s2.isEqualTo(b) && e2.isEqualTo(a));
          if ((s2.isEqualTo(p) || e2.isEqualTo(p)) && !same) loose = false;
          continue;
        }
        dv::Opened<AcDbEntity> ent(other, AcDb::kForRead);
        if (!ent) continue;
        const bool circle = AcDbCircle::cast(ent) != nullptr;
        ent.close();
        if (circle) continue;
        loose = false;  // an arc ending here, or any other curve
      }
    }
    if (n > 0) acedSSFree(ss);
    if (!loose) return false;
  }
  return true;
}

bool FindCenterLinesAtPoint(const AcGePoint3d& p, stCenterLine& vertical, stCenterLine& other) {
  ads_name ss;
  if (PickEntityAtPoint(p, ss, false) <= 0) return false;
  vertical.found = false;
  for (const AcDbObjectId& id : SetIds(ss)) {
    AcGePoint3d s, e;
    if (!GetLineEnds(id, s, e)) continue;
    stCenterLine& slot = std::fabs(s.x - e.x) > kCenterLineVerticalTol ? other : vertical;
    if (slot.found && s.distanceTo(e) <= slot.start.distanceTo(slot.end)) continue;
    slot = {true, id, s, e};
  }
  acedSSFree(ss);
  return vertical.found || other.found;
}
