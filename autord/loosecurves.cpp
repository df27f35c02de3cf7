#include "loosecurves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "commonrules.h"
#include "db/dbopened.h"
#include "db/dbspatial.h"
#include "editor/ssget.h"
#include "picks.h"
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

// GetLineEnds of an open entity.
bool LineEndsOf(const AcDbEntity* ent, AcGePoint3d& start, AcGePoint3d& end) {
  if (auto* line = AcDbLine::cast(ent)) {
    start = line->startPoint();
    end = line->endPoint();
    return true;
  }
  if (auto* pl = AcDbPolyline::cast(ent); pl && pl->numVerts() == 2) {
    double bulge = 0.0;
    pl->getBulgeAt(0, bulge);
    if (std::fabs(bulge) < kStraightBulgeTol) {
      pl->getPointAt(0, start);
      pl->getPointAt(1, end);
      return true;
    }
  }
  return false;
}

// A straight segment found at the point goes into its slot (vertical, or
// other) when the slot is empty or the segment is longer than the one there.
void TakeCenterLine(const stCenterLine& seg, stCenterLine& vertical, stCenterLine& other) {
  stCenterLine& slot = std::fabs(seg.start.x - seg.end.x) > kCenterLineVerticalTol ? other : vertical;
  if (slot.found && seg.start.distanceTo(seg.end) <= slot.start.distanceTo(slot.end)) return;
  slot = seg;
}

}  // namespace

bool GetLineEnds(AcDbObjectId id, AcGePoint3d& start, AcGePoint3d& end) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  return ent && LineEndsOf(ent, start, end);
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

CCenterLineTable::CCenterLineTable() : m_bUsable(dv::picksAnswerableFromTable()) {}

void CCenterLineTable::Add(AcDbObjectId id, const AcDbEntity* ent) {
  stCenterLine seg{true, id, AcGePoint3d(), AcGePoint3d()};
  if (!m_bUsable || m_bSealed || !LineEndsOf(ent, seg.start, seg.end)) return;
  dv::Box2d box;
  if (dv::spatialBoxOf(ent, box)) m_added.emplace_back(m_segments.size(), box);
  else m_unbounded.push_back(m_segments.size());
  m_segments.push_back(seg);
}

void CCenterLineTable::Seal() {
  m_bSealed = true;
  m_boxes.buildDistinct(std::move(m_added));
  m_added.clear();
}

bool CCenterLineTable::SegmentsAt(const AcGePoint3d& p, std::vector<stCenterLine>& out) const {
  out.clear();
  if (!m_bUsable || !m_bSealed || !dv::picksAnswerableFromTable() || !std::isfinite(p.x) || !std::isfinite(p.y) ||
      !std::isfinite(p.z)) {
    return false;
  }
  // In the world UCS the pick looks at p's x and y as they are.
  const AcGePoint2d at(p.x, p.y);
  std::vector<dv::BoxIndex2d::Key> keys;
  m_boxes.query(dv::spatialQueryBox(dv::pickArea(at, dv::kZeroPickDistance)), keys);
  keys.insert(keys.end(), m_unbounded.begin(), m_unbounded.end());
  std::sort(keys.begin(), keys.end());
  for (dv::BoxIndex2d::Key k : keys) {
    const stCenterLine& seg = m_segments[k];
    dv::Opened<AcDbEntity> ent(seg.id, AcDb::kForRead);
    if (ent && dv::pickReaches(ent, at, dv::kZeroPickDistance)) out.push_back(seg);
  }
  return true;
}

bool FindCenterLinesAtPoint(const AcGePoint3d& p, stCenterLine& vertical, stCenterLine& other,
                            const CCenterLineTable* table) {
  std::vector<stCenterLine> segments;
  // A table answers with the segments alone: when it finds none, the pick
  // may still have found other entities, which clears the vertical slot;
  // with both slots empty that makes no difference.
  if (table != nullptr && table->SegmentsAt(p, segments) && (!segments.empty() || (!vertical.found && !other.found))) {
    if (segments.empty()) return false;
    vertical.found = false;
    for (const stCenterLine& seg : segments) TakeCenterLine(seg, vertical, other);
    return vertical.found || other.found;
  }
  ads_name ss;
  if (PickEntityAtPoint(p, ss, false) <= 0) return false;
  vertical.found = false;
  for (const AcDbObjectId& id : SetIds(ss)) {
    stCenterLine seg{true, id, AcGePoint3d(), AcGePoint3d()};
    if (GetLineEnds(id, seg.start, seg.end)) TakeCenterLine(seg, vertical, other);
  }
  acedSSFree(ss);
  return vertical.found || other.found;
}
