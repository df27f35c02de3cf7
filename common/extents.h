#pragma once
// Bounding boxes of entities and groups, a point-in-box test, the entities
// that touch the outline of a set, and a direction test of closed polylines
// by their hull.

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "db/dbentity.h"
#include "db/dbgeomregion.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "editor/ssget.h"
#include "picks.h"

// The extents of an entity (a block reference by its best-fit extents), or
// of a group (its members' extents added to ext, which is not reset).
// False for an object that does not open, is neither an entity nor a group,
// or has no extents.
bool GetEntityExtents(AcDbObjectId id, AcDbExtents& ext);
// True when p lies in the box box[0] (minimum) .. box[1] (maximum), 0.001 to
// spare on every side (z ignored); a box not of exactly two points holds
// every point.
bool IsPointInBox(const AcGePoint3d& p, const std::vector<AcGePoint3d>& box);
// Appends to out the entities of ids whose extents reach the overall
// extents of the set (accumulated into ext); answers out's size.
int FilterIdsByExtents(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& out, AcDbExtents& ext);
// The entities a crossing polygon over the box p1-p2 selects (model space,
// graphical rules), appended to out unless their id is null; answers out's
// size, or 0 with out unchanged when nothing is selected.
int SelectCrossingBox(const AcGePoint3d& p1, const AcGePoint3d& p2, std::vector<AcDbObjectId>& out);
// How two regions overlap, by the area they share, on copies (the regions
// are left as they are): 0 disjoint, 1 overlapping, 2 the first lies in the
// second, 3 the second lies in the first (also for equal regions); areas
// compared to tol. Answers 0.
int ClassifyRegionOverlap(const AcDbRegion* first, const AcDbRegion* second, int& cls, double tol);
// A new polyline (not in a database) with the vertices of pl and, after the
// start of each arc segment, the arc's midpoint, all with bulge 0; closed
// when pl is. Null for no polyline or fewer than 2 vertices. Vertices that
// start a zero-length segment are left out.
AcDbPolyline* LinearizePlineArcs(const AcDbPolyline* pl);
// 1 counter-clockwise, 0 clockwise, by the order of the leftmost-lowest
// vertex and its two hull neighbours; -1 no polyline, -2 not closed or too
// few vertices.
int GetPlineDirectionByHull(const AcDbPolyline* pl);

// 1 counter-clockwise, 0 clockwise, by an offset of 0.0001 (a larger area
// means counter-clockwise), or when that gives no single curve, by whether a
// point just right of the first line (or near the first arc's centre) lies
// inside. -1 no polyline, -2 not closed, -3 no line or arc segment or no
// region, -4 undecided.
int GetPlineDirectionByOffset(const AcDbPolyline* pl);

namespace dv {
// Areas that differ by less than this are equal when regions are compared.
inline constexpr double kRegionAreaTol = 1e-9;

// How block references are measured: by their best-fit extents, by their
// geometric extents, or left out (no extents).
enum class BlockExtents { kBestFit, kGeometric, kLeaveOut };
// GetEntityExtents measuring block references by the rule (groups pass it
// on to their members).
bool entityExtents(AcDbObjectId id, AcDbExtents& ext, BlockExtents blocks);
// FilterIdsByExtents measuring each entity, and each group, by
// entityExtents with the rule. With each, it also hands back every id's
// measure (each[i] for ids[i]; first false where it has none), for a caller
// that needs the entities' extents again. With visit, each id that opens as
// an entity is also shown to it (its index in ids and the entity, open for
// read), so that a caller reads what it needs of every entity in the same
// pass.
int filterIdsByExtents(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& out, AcDbExtents& ext,
                       BlockExtents blocks, std::vector<std::pair<bool, AcDbExtents>>* each = nullptr,
                       const std::function<void(std::size_t, const AcDbEntity*)>& visit = {});
// The overlap class of two regions intersected in place: first becomes the
// common part, second is emptied.
int regionOverlapClass(AcDbRegion* first, AcDbRegion* second, double tol);

namespace detail {
// What a walk over many objects asks of each one's class: whether it is an
// entity, and a block reference (as their casts answer).
struct ClassKind {
  bool entity = false, block = false;
};
using ClassKinds = ClassMemo<ClassKind>;
ClassKind classKindOf(const AcRxClass* cls);
// The measure of a block reference by the rule.
bool blockExtents(const AcDbBlockReference* ref, AcDbExtents& ext, BlockExtents blocks);
// entityExtents of an object open for read.
bool openedExtents(const AcDbObject* obj, AcDbExtents& ext, BlockExtents blocks);

// One id measured for the filters: opened for read, shown (an entity) to
// first and then to visit under its index k, measured by the rule, and the
// measure kept in each. An entity's class is looked up in kinds.
template <class First, class Visit>
bool measureOne(AcDbObjectId id, std::size_t k, AcDbExtents& e, BlockExtents blocks,
                std::vector<std::pair<bool, AcDbExtents>>* each, const Visit& visit, const First& first,
                ClassKinds& kinds) {
  Opened<AcDbObject> obj(id, AcDb::kForRead);
  bool ok = false;
  if (obj) {
    const AcRxClass* cls = obj->isA();
    const ClassKind kind = cls != nullptr ? kinds.get(cls, classKindOf) : ClassKind();
    if (kind.entity) {
      const auto* ent = static_cast<const AcDbEntity*>(obj.get());
      first(ent);
      visit(k, ent);
      ok = kind.block ? blockExtents(static_cast<const AcDbBlockReference*>(ent), e, blocks)
                      : ent->getGeomExtents(e) == Acad::eOk;
    } else {
      ok = openedExtents(obj, e, blocks);
    }
    obj.close();
  }
  if (each) each->emplace_back(ok, e);
  return ok;
}

// The ids whose extents reach the edge of all their extents together. When
// the measures are kept in each (extentsOf fills it in step, one entry an
// id), they are read from there rather than copied a second time.
template <class ExtentsOf>
int filterByExtents(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& out, AcDbExtents& ext,
                    const ExtentsOf& extentsOf, const std::vector<std::pair<bool, AcDbExtents>>* each = nullptr) {
  if (ids.empty()) return 0;
  std::vector<std::pair<AcDbObjectId, AcDbExtents>> measured;
  if (each == nullptr) measured.reserve(ids.size());
  for (const AcDbObjectId& id : ids) {
    AcDbExtents e;
    if (!extentsOf(id, e)) continue;
    ext.addExt(e);
    if (each == nullptr) measured.emplace_back(id, e);
  }
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  const auto keep = [&](const AcDbObjectId& id, const AcDbExtents& e) {
    if (e.minPoint().x <= lo.x || e.minPoint().y <= lo.y || e.maxPoint().x >= hi.x || e.maxPoint().y >= hi.y) {
      out.push_back(id);
    }
  };
  if (each != nullptr) {
    for (std::size_t k = 0; k < ids.size() && k < each->size(); ++k)
      if ((*each)[k].first) keep(ids[k], (*each)[k].second);
  } else {
    for (const auto& [id, e] : measured) keep(id, e);
  }
  return static_cast<int>(out.size());
}
}  // namespace detail

// filterIdsByExtents for ids that lie in the working database's model space
// in its order (each once), in one walk over model space: besides what
// filterIdsByExtents does (visit(index, entity) for each selected entity),
// every entity of model space of one of the classes that picks can find
// (dv::isPickableOfClasses), selected or not, is shown to pickable(id,
// entity) in database order while it is open, so that a caller that needs
// both reads model space once. False, with nothing done, when ids are not
// so, or are fewer than half of model space's entities (the walk would then
// read much more than the selection). The handlers are called directly (a
// template, not a function object): the walk calls them for every entity.
template <class Visit, class Pickable>
bool filterModelSpaceIdsByExtents(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& out,
                                  AcDbExtents& ext, BlockExtents blocks,
                                  std::vector<std::pair<bool, AcDbExtents>>* each, const Visit& visit,
                                  std::initializer_list<const AcRxClass*> classes, const Pickable& pickable) {
  const std::vector<AcDbObjectId> space = modelSpaceIds();
  if (2 * ids.size() < space.size()) return false;
  // The ids must be model space's in its order: a subsequence of it.
  std::size_t at = 0;
  for (const AcDbObjectId& id : ids) {
    while (at < space.size() && space[at] != id) ++at;
    if (at == space.size()) return false;
    ++at;
  }
  if (each) {
    each->clear();
    each->reserve(ids.size());
  }
  // The class test of the pickable entities, once for each class met.
  ClassMemo<bool> memo;
  const auto ofClasses = [&](const AcRxClass* cls) {
    return memo.get(cls, [&](const AcRxClass* c) { return isOfClasses(c, classes); });
  };
  // What isPickableOfClasses tests, with the memo.
  const auto isPickable = [&](const AcDbEntity* ent) {
    return ent != nullptr && ofClasses(ent->isA()) && isShownToSelections(ent);
  };
  // The entities of model space not selected, from the walk's place up to
  // (not including) the next selected one, go to pickable alone.
  std::size_t next = 0;
  const auto passOver = [&](std::size_t upTo) {
    for (; next < upTo; ++next) {
      const AcDbObjectId& id = space[next];
      if (!ofClasses(id.objectClass())) continue;
      Opened<AcDbEntity> ent(id, AcDb::kForRead);
      if (ent && isPickable(ent)) pickable(id, ent);
    }
  };
  std::size_t index = 0;
  detail::ClassKinds kinds;
  const auto measure = [&](AcDbObjectId id, AcDbExtents& e) {
    const std::size_t k = index++;
    std::size_t here = next;
    while (space[here] != id) ++here;
    if (here != next) passOver(here);
    next = here + 1;
    return detail::measureOne(
        id, k, e, blocks, each, visit,
        [&](const AcDbEntity* ent) {
          if (isPickable(ent)) pickable(id, ent);
        },
        kinds);
  };
  detail::filterByExtents(ids, out, ext, measure, each);
  passOver(space.size());
  return true;
}
}  // namespace dv
