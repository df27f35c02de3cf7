// acedSSGet: the selection modes over the working database's model space,
// and the entity pick that acedEntSel uses (editor/ssget.h).

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ads/entfuncs.h"
#include "ads/entlist.h"
#include "ads/selset.h"
#include "ads/ssfilter.h"
#include "base/session.h"
#include "base/strutil.h"
#include "db/acdb.h"
#include "db/dbhittest.h"
#include "db/dbspatial.h"
#include "editor/inputwords.h"
#include "editor/ssget.h"
#include "editor/sysvars.h"
#include "editor/ucs.h"
#include "editor/userinput.h"
#include "editor/view.h"

namespace {

// Whether the graphical modes see the entity: visible and on a layer that
// is on and thawed.
bool isShown(const AcDbEntity* ent) {
  if (ent->visibility() != AcDb::kVisible) return false;
  const auto* layer = AcDbLayerTableRecord::cast(dv::peekObjectIn(ent->database(), ent->layerId()));
  return !layer || (!layer->isOff() && !layer->isFrozen());
}

using Candidates = std::vector<std::pair<AcDbObjectId, const AcDbEntity*>>;

// Of ids (model-space entities in database order), those that pass the
// filter and, for the graphical modes, are shown.
Candidates passing(const std::vector<AcDbObjectId>& ids, bool graphical, const dv::SelectionFilter& filter) {
  Candidates out;
  dv::SelectionFilter::Scratch scratch;  // kept from entity to entity
  for (const AcDbObjectId& id : ids) {
    const auto* ent = AcDbEntity::cast(dv::peekObject(id));
    if (!ent || (graphical && !isShown(ent))) continue;
    if (!filter.matches(ent, id, scratch)) continue;
    out.emplace_back(id, ent);
  }
  return out;
}

// What a selection starts from: model space's live entities in database
// order that pass the filter (and, for the graphical modes, are shown).
Candidates candidates(bool graphical, const dv::SelectionFilter& filter) {
  return passing(dv::modelSpaceEntities(dv::workingDatabase()), graphical, filter);
}

// The same for a graphical mode that looks only at the box: the entities
// the model-space index finds there (dv::modelSpaceEntitiesNear), a
// superset of those the hit tests can find.
Candidates candidatesNear(const dv::Box2d& box, const dv::SelectionFilter& filter) {
  return passing(dv::modelSpaceEntitiesNear(dv::workingDatabase(), box), true, filter);
}

dv::Box2d boxOf(const AcGePoint2dArray& polygon) {
  dv::Box2d box(polygon[0], polygon[0]);
  for (int i = 1; i < polygon.length(); ++i) {
    box.min.set(std::min(box.min.x, polygon[i].x), std::min(box.min.y, polygon[i].y));
    box.max.set(std::max(box.max.x, polygon[i].x), std::max(box.max.y, polygon[i].y));
  }
  return box;
}

double pickDistance() {
  const int box = dv::sysVarShort(L"PICKBOX");
  return box > 0 ? box * dv::pixelSize() : dv::kZeroPickDistance;
}

AcGePoint2d wcs2d(const ads_real* p) {
  const AcGePoint3d w = dv::ucsToWcs(AcGePoint3d(p[0], p[1], p[2]));
  return AcGePoint2d(w.x, w.y);
}

// A relative allowance on the reach, so that "5 pixels away at PICKBOX 5"
// is found.
double pickWithin(double reach) { return reach * (1.0 + 1e-9); }

// Entities that come within `reach` of the point.
std::vector<AcDbObjectId> nearPoint(const AcGePoint2d& pt, double reach, const dv::SelectionFilter& filter) {
  std::vector<AcDbObjectId> out;
  for (const auto& [id, ent] : candidatesNear(dv::pickArea(pt, reach), filter))
    if (dv::pickReaches(ent, pt, reach)) out.push_back(id);
  return out;
}

std::vector<AcDbObjectId> byPolygon(const AcGePoint2dArray& polygon, bool crossing, const dv::SelectionFilter& filter) {
  std::vector<AcDbObjectId> out;
  if (polygon.isEmpty()) return out;
  for (const auto& [id, ent] : candidatesNear(boxOf(polygon), filter)) {
    const bool hit = crossing ? dv::entityCrossesPolygon(ent, polygon) : dv::entityInsidePolygon(ent, polygon);
    if (hit) out.push_back(id);
  }
  return out;
}

// A rectangle from two corners; a crossing window of zero size is a hit
// test at its point.
std::vector<AcDbObjectId> byWindow(const AcGePoint2d& a, const AcGePoint2d& b, bool crossing,
                                   const dv::SelectionFilter& filter) {
  if (crossing && a.isEqualTo(b)) return nearPoint(a, dv::kZeroPickDistance, filter);
  AcGePoint2dArray rect;
  rect.append(AcGePoint2d(std::min(a.x, b.x), std::min(a.y, b.y)));
  rect.append(AcGePoint2d(std::max(a.x, b.x), std::min(a.y, b.y)));
  rect.append(AcGePoint2d(std::max(a.x, b.x), std::max(a.y, b.y)));
  rect.append(AcGePoint2d(std::min(a.x, b.x), std::max(a.y, b.y)));
  return byPolygon(rect, crossing, filter);
}

// "B": left to right a window, right to left a crossing window.
std::vector<AcDbObjectId> byBox(const AcGePoint2d& a, const AcGePoint2d& b, const dv::SelectionFilter& filter) {
  return byWindow(a, b, b.x < a.x, filter);
}

// A pick at a point selects the first entity there.
std::vector<AcDbObjectId> pickAt(const AcGePoint2d& pt, const dv::SelectionFilter& filter) {
  std::vector<AcDbObjectId> all = nearPoint(pt, pickDistance(), filter);
  if (all.size() > 1) all.resize(1);
  return all;
}

std::optional<AcGePoint2d> pointWord(const std::wstring& word) {
  const std::optional<AcGePoint3d> p = dv::parsePointWord(word);
  if (!p) return std::nullopt;
  const ads_point q = {p->x, p->y, p->z};
  return wcs2d(q);
}

// The next answer word after the prompt, echoed; nullopt for a cancel or
// no answer (echoed "*Cancel*").
std::optional<std::wstring> answer() {
  dv::transcriptWrite(L"\nSelect objects: ");
  std::optional<std::wstring> w = dv::nextAnswerWord();
  if (!w || *w == dv::kAnswerCancel || *w == dv::kAnswerEsc) {
    dv::transcriptWrite(L"*Cancel*");
    return std::nullopt;
  }
  dv::transcriptWrite(*w);
  return w;
}

// ":S": one pick.
int singlePick(const dv::SelectionFilter& filter, std::vector<AcDbObjectId>& found) {
  const std::optional<std::wstring> w = answer();
  if (!w) return RTCAN;
  if (const std::optional<AcGePoint2d> p = pointWord(*w)) found = pickAt(*p, filter);
  return RTNORM;
}

// NULL or "": picks and boxes until "".
int scriptedPicks(const dv::SelectionFilter& filter, std::vector<AcDbObjectId>& found) {
  while (true) {
    const std::optional<std::wstring> w = answer();
    if (!w) return RTCAN;
    if (w->empty()) return RTNORM;
    const std::optional<AcGePoint2d> p = pointWord(*w);
    if (!p) {
      dv::transcriptWrite(L"\n*Invalid selection*");
      continue;
    }
    std::vector<AcDbObjectId> got = pickAt(*p, filter);
    if (got.empty()) {
      const std::optional<std::wstring> w2 = answer();
      if (!w2) return RTCAN;
      const std::optional<AcGePoint2d> q = pointWord(*w2);
      if (!q) {
        dv::transcriptWrite(L"\n*Invalid selection*");
        continue;
      }
      got = byBox(*p, *q, filter);
    }
    found.insert(found.end(), got.begin(), got.end());
  }
}

// The corners of a "WP"/"CP" polygon.
bool polygonOf(const resbuf* points, AcGePoint2dArray& polygon) {
  for (const resbuf* p = points; p; p = p->rbnext) {
    if (p->restype != RTPOINT && p->restype != RT3DPOINT) return false;
    ads_point q = {p->resval.rpoint[0], p->resval.rpoint[1], p->restype == RT3DPOINT ? p->resval.rpoint[2] : 0.0};
    polygon.append(wcs2d(q));
  }
  return polygon.length() >= 3;
}

std::wstring modeOf(const ACHAR* str) {
  std::wstring m = str ? dv::toUpper(str) : L"";
  if (!m.empty() && m[0] == L'_') m.erase(0, 1);
  return m;
}

}  // namespace

int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss) {
  if (!ss) return RTERROR;
  ads_name_clear(ss);
  dv::SelectionFilter f;
  if (!f.parse(filter)) return RTERROR;
  const std::wstring mode = modeOf(str);
  const auto* p1 = static_cast<const ads_real*>(pt1);
  const auto* p2 = static_cast<const ads_real*>(pt2);
  std::vector<AcDbObjectId> found;
  if (mode == L"X") {
    for (const auto& c : candidates(false, f)) found.push_back(c.first);
  } else if (mode == L":E") {
    if (!p1) return RTERROR;
    found = nearPoint(wcs2d(p1), pickDistance(), f);
  } else if (mode == L"W" || mode == L"C" || mode == L"B") {
    if (!p1 || !p2) return RTERROR;
    found = mode == L"B" ? byBox(wcs2d(p1), wcs2d(p2), f) : byWindow(wcs2d(p1), wcs2d(p2), mode == L"C", f);
  } else if (mode == L"WP" || mode == L"CP") {
    AcGePoint2dArray polygon;
    if (!polygonOf(static_cast<const resbuf*>(pt1), polygon)) return RTERROR;
    found = byPolygon(polygon, mode == L"CP", f);
  } else if (mode == L"L") {
    // The last shown entity, looked for from the end.
    const AcDbDatabase* db = dv::workingDatabase();
    const auto* ms = db ? AcDbBlockTableRecord::cast(dv::peekObject(db->modelSpaceId())) : nullptr;
    const std::vector<AcDbObjectId> none;
    const std::vector<AcDbObjectId>& ids = ms ? ms->entityIds() : none;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
      const auto* ent = AcDbEntity::cast(dv::peekObject(*it));
      if (!ent || ent->isErased() || !isShown(ent)) continue;
      dv::SelectionFilter::Scratch scratch;
      if (f.matches(ent, *it, scratch)) found.push_back(*it);
      break;
    }
  } else if (mode == L":S") {
    if (const int rc = singlePick(f, found); rc != RTNORM) return rc;
  } else if (mode.empty() && p1) {
    found = pickAt(wcs2d(p1), f);
  } else if (mode.empty()) {
    if (const int rc = scriptedPicks(f, found); rc != RTNORM) return rc;
  } else {
    return RTERROR;
  }
  if (found.empty()) return RTERROR;
  // Every mode but a run of scripted picks finds its entities in database
  // order, each once; the picks are put in order and kept once.
  if (mode.empty() && !p1) dv::newSelectionSet(found, ss);
  else dv::newSelectionSetInOrder(std::move(found), ss);
  return RTNORM;
}

bool dv::isShownToSelections(const AcDbEntity* ent) { return isShown(ent); }

dv::Box2d dv::pickArea(const AcGePoint2d& pt, double reach) {
  const double within = pickWithin(reach);
  return dv::Box2d(AcGePoint2d(pt.x - within, pt.y - within), AcGePoint2d(pt.x + within, pt.y + within));
}

bool dv::pickReaches(const AcDbEntity* ent, const AcGePoint2d& pt, double reach) {
  double d = 0.0;
  return dv::entityDistanceXY(ent, pt, d) == Acad::eOk && d <= pickWithin(reach);
}

// acedEntSel picks as ":E" does at the answered point and takes the first
// entity found.
bool dv::pickEntityAt(const AcGePoint3d& wcs, ads_name picked) {
  const std::vector<AcDbObjectId> found = nearPoint(AcGePoint2d(wcs.x, wcs.y), pickDistance(), dv::SelectionFilter());
  return !found.empty() && dv::idToAdsName(found.front(), picked);
}
