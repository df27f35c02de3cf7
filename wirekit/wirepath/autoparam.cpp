/*
 * Implements IdList, an ordered list of object ids with a hashed map from each id to its position,
 * together with helpers for the automatic wire paths: splitting a selection by entity type,
 * ordering circles by radius, completing a contour's start lists, merging polyline segments and
 * erasing entities. The two IdList stores stay in step: push_back records the current vector size
 * as the new id's position, and remove nulls the slot and drops the map entry, so later positions
 * do not change. The helpers open each entity only briefly and close it before returning.
 */
#include "autoparam.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "ads/ads.h"
#include "base/strutil.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "pledit.h"

void IdList::push_back(AcDbObjectId id) {
  // Emplace does not overwrite, so an id pushed a second time keeps its first position in the map;
  // assign calls contains first to avoid this.
  pos_.emplace(id, static_cast<long>(ids_.size()));
  ids_.push_back(id);
}

long IdList::find(AcDbObjectId id) const {
  const auto it = pos_.find(id);
  return it == pos_.end() ? -1 : it->second;
}

void IdList::remove(AcDbObjectId id) {
  const auto it = pos_.find(id);
  if (it == pos_.end()) return;
  // The slot is nulled rather than erased so that every later position stays valid.
  ids_[static_cast<std::size_t>(it->second)] = AcDbObjectId();
  pos_.erase(it);
}

std::vector<AcDbObjectId> IdList::live() const {
  std::vector<AcDbObjectId> out;
  for (const AcDbObjectId& id : ids_)
    if (!id.isNull()) out.push_back(id);
  return out;
}

void IdList::assign(const std::vector<AcDbObjectId>& ids) {
  ids_.clear();
  pos_.clear();
  // Duplicates in the input are dropped, and the first occurrence keeps its place.
  for (const AcDbObjectId& id : ids)
    if (!contains(id)) push_back(id);
}

void SplitSelectionByType(const ads_name ss, std::vector<AcDbObjectId>& polylines, std::vector<AcDbObjectId>& circles,
                          std::vector<AcDbObjectId>& points) {
  Adesk::Int32 n = 0;
  if (acedSSLength(ss, &n) != RTNORM) return;
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name name;
    AcDbObjectId id;
    if (acedSSName(ss, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    // isKindOf also accepts derived classes, and only the first matching branch takes the id.
    if (ent->isKindOf(AcDbPolyline::desc())) polylines.push_back(id);
    else if (ent->isKindOf(AcDbCircle::desc())) circles.push_back(id);
    else if (ent->isKindOf(AcDbPoint::desc())) points.push_back(id);
    ent.close();
  }
}

void SortCirclesByRadius(std::vector<AcDbObjectId>& circles) {
  struct Entry {
    AcDbObjectId id;
    double radius;
  };
  std::vector<Entry> entries;
  entries.reserve(circles.size());
  // Walked from the end, so that a stable sort puts the later of equal
  // radii first.
  for (auto it = circles.rbegin(); it != circles.rend(); ++it) {
    dv::Opened<AcDbCircle> circle(*it, AcDb::kForRead);
    if (!circle) continue;
    entries.push_back({*it, circle->radius()});
    circle.close();
  }
  // Radii 3, 5, 3 for A, B, C are read as C, B, A and sort to B(5), C(3), A(3), so among equal
  // radii the later id comes first.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.radius > b.radius; });
  circles.clear();
  for (const Entry& e : entries) circles.push_back(e.id);
}

void CompleteStartLists(const std::vector<AcDbObjectId>& boxPoints, std::vector<AcDbObjectId> boxHoles,
                        IdList& circles, IdList& points) {
  // Box points take precedence: holes are looked at only when no point was found inside the
  // contour.
  if (!boxPoints.empty()) {
    for (const AcDbObjectId& id : boxPoints)
      if (!points.contains(id)) points.push_back(id);
    return;
  }
  if (boxHoles.empty()) return;
  // If any box hole is already a start circle, nothing is added.
  for (const AcDbObjectId& id : boxHoles)
    if (circles.contains(id)) return;
  SortCirclesByRadius(boxHoles);
  if (boxHoles.empty()) return;
  auto radiusOf = [](AcDbObjectId id) {
    dv::Opened<AcDbCircle> circle(id, AcDb::kForRead);
    if (!circle) return -1.0;
    const double r = circle->radius();
    circle.close();
    return r;
  };
  // After the descending sort the smallest radius is last. Walking from the end adds every hole
  // whose radius exactly equals it and stops at the first larger one.
  const double smallest = radiusOf(boxHoles.back());
  for (auto it = boxHoles.rbegin(); it != boxHoles.rend(); ++it) {
    if (radiusOf(*it) != smallest) break;
    if (!circles.contains(*it)) circles.push_back(*it);
  }
}

void MergeKeepingLeadIn(AcDbObjectId id) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  const unsigned n = pl->numVerts();
  bool path = false;
  // A wire path is open, has at least three vertices, and its vertex 1 equals its last vertex.
  if (n >= 3 && !pl->isClosed()) {
    AcGePoint2d second, last;
    pl->getPointAt(1, second);
    pl->getPointAt(n - 1, last);
    path = second.isEqualTo(last);
  }
  pl.close();
  if (path) MergePathSegments(id);
  else MergePlineSegments(id);
}

bool EraseEntity(AcDbObjectId id) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForWrite);
  if (!ent) return false;
  // Reports true only when erase returns eOk; an entity that does not open for write gives false.
  const bool ok = ent->erase() == Acad::eOk;
  ent.close();
  return ok;
}
