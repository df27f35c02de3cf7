#include "db/dbspatial.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "db/dbblkref.h"
#include "db/dbdatabase.h"
#include "db/dbentity.h"
#include "db/dbents.h"
#include "db/dbsymtb.h"

namespace dv {

class ModelSpaceIndex {
 public:
  explicit ModelSpaceIndex(AcDbDatabase* db) : db_(db) {}

  void note(Adesk::UInt64 h) { dirty_.insert(h); }

  std::vector<AcDbObjectId> near(const Box2d& box) {
    if (!built_ || ms_.isNull()) build();
    else refresh();
    std::vector<BoxIndex2d::Key> keys;
    tree_.query(box, keys);
    keys.insert(keys.end(), unbounded_.begin(), unbounded_.end());
    const auto* ms = AcDbBlockTableRecord::cast(db_->objectAt(ms_.handleValue()));
    std::vector<std::pair<std::size_t, AcDbObjectId>> found;
    found.reserve(keys.size());
    for (BoxIndex2d::Key h : keys) {
      const auto* ent = AcDbEntity::cast(db_->objectAt(h));
      if (!ms || !ent || ent->isErased() || ent->ownerId() != ms_) continue;
      found.emplace_back(ms->positionOf(ent), ent->objectId());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AcDbObjectId> out;
    out.reserve(found.size());
    for (const auto& f : found) out.push_back(f.second);
    return out;
  }

 private:
  // The whole of model space, packed at once.
  void build() {
    built_ = true;
    dirty_.clear();
    unbounded_.clear();
    inserts_.clear();
    ms_ = db_->modelSpaceId();
    const auto* ms = AcDbBlockTableRecord::cast(db_->objectAt(ms_.handleValue()));
    if (!ms) return;
    std::vector<std::pair<BoxIndex2d::Key, Box2d>> entries;
    entries.reserve(ms->entityIds().size());
    for (const AcDbObjectId& id : ms->entityIds()) {
      const auto* ent = AcDbEntity::cast(db_->objectAt(id.handleValue()));
      if (!ent || ent->isErased() || ent->ownerId() != ms_) continue;
      Box2d b;
      noteKind(ent, id.handleValue());
      if (spatialBoxOf(ent, b)) entries.emplace_back(id.handleValue(), b);
      else unbounded_.insert(id.handleValue());
    }
    tree_.build(std::move(entries));
  }

  // The noted objects, and what they stand for.
  void refresh() {
    bool blocksChanged = false;
    std::vector<Adesk::UInt64> work(dirty_.begin(), dirty_.end());
    dirty_.clear();
    std::unordered_set<Adesk::UInt64> done;
    while (!work.empty()) {
      const Adesk::UInt64 h = work.back();
      work.pop_back();
      if (!done.insert(h).second) continue;
      const AcDbObject* obj = db_->objectAt(h);
      const auto* ent = AcDbEntity::cast(obj);
      if (ent && ent->ownerId() == ms_) {
        place(ent, h);
        continue;
      }
      const bool indexed = drop(h);
      if (!obj) {
        // Gone: if it was no model-space entity it may have been part of
        // a block definition.
        if (!indexed) blocksChanged = true;
        continue;
      }
      if (ent) {
        // A part of an entity (a vertex, an attribute): its owner changed;
        // an entity of another block: that block changed.
        const AcDbObject* owner = db_->objectAt(ent->ownerId().handleValue());
        if (AcDbEntity::cast(owner)) work.push_back(ent->ownerId().handleValue());
        else if (AcDbBlockTableRecord::cast(owner)) blocksChanged = true;
        continue;
      }
      if (AcDbBlockTableRecord::cast(obj) && obj->objectId() != ms_) blocksChanged = true;
    }
    if (blocksChanged) {
      const std::vector<Adesk::UInt64> refs(inserts_.begin(), inserts_.end());
      for (Adesk::UInt64 h : refs) {
        const auto* ent = AcDbEntity::cast(db_->objectAt(h));
        if (ent && ent->ownerId() == ms_) place(ent, h);
        else drop(h);
      }
    }
  }

  void place(const AcDbEntity* ent, Adesk::UInt64 h) {
    if (ent->isErased()) {
      drop(h);
      return;
    }
    noteKind(ent, h);
    Box2d b;
    if (spatialBoxOf(ent, b)) {
      unbounded_.erase(h);
      tree_.insert(h, b);
    } else {
      tree_.remove(h);
      unbounded_.insert(h);
    }
  }

  // Takes h out; true when it was in.
  bool drop(Adesk::UInt64 h) {
    const bool inTree = tree_.remove(h);
    const bool inOther = unbounded_.erase(h) != 0;
    inserts_.erase(h);
    return inTree || inOther;
  }

  void noteKind(const AcDbEntity* ent, Adesk::UInt64 h) {
    if (AcDbBlockReference::cast(ent)) inserts_.insert(h);
  }


  AcDbDatabase* db_;
  AcDbObjectId ms_;
  bool built_ = false;
  BoxIndex2d tree_;
  std::unordered_set<Adesk::UInt64> unbounded_;  // model-space entities without a box
  std::unordered_set<Adesk::UInt64> inserts_;    // model-space block references
  std::unordered_set<Adesk::UInt64> dirty_;      // noted since the last question
};

void destroyModelSpaceIndex(ModelSpaceIndex* index) { delete index; }

bool spatialBoxOf(const AcDbEntity* ent, Box2d& box) {
  // A plain line's box straight from its ends, without building its
  // extents (tables of a drawing's lines file many): its extents are its
  // ends added to empty extents, which take them as they are when they lie
  // strictly inside the corners empty extents start from.
  if (ent->isA() == AcDbLine::desc()) {
    static const AcDbExtents empty;
    const auto* line = static_cast<const AcDbLine*>(ent);
    const AcGePoint3d& a = line->startPoint();
    const AcGePoint3d& b = line->endPoint();
    const AcGePoint3d& lo = empty.maxPoint();
    const AcGePoint3d& hi = empty.minPoint();
    const auto inside = [&](const AcGePoint3d& p) { return lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y; };
    if (inside(a) && inside(b)) {
      box = Box2d(AcGePoint2d(std::min(a.x, b.x), std::min(a.y, b.y)), AcGePoint2d(std::max(a.x, b.x), std::max(a.y, b.y)));
      return true;
    }
  }
  AcDbExtents ext;
  if (ent->getGeomExtents(ext) != Acad::eOk || ext.isEmpty()) return false;
  const AcGePoint3d& lo = ext.minPoint();
  const AcGePoint3d& hi = ext.maxPoint();
  if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y)) return false;
  box = Box2d(AcGePoint2d(lo.x, lo.y), AcGePoint2d(hi.x, hi.y));
  return true;
}

Box2d spatialQueryBox(const Box2d& box) {
  const double size = std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.max.x), std::fabs(box.max.y)});
  return box.grown(kSpatialSlack * (1.0 + size) + 1e3 * AcGeContext::gTol.equalPoint());
}

std::vector<AcDbObjectId> modelSpaceEntitiesNear(AcDbDatabase* db, const Box2d& box) {
  if (!db) return {};
  ModelSpaceIndex* index = db->spatialIndex();
  if (!index) {
    index = new ModelSpaceIndex(db);
    db->setSpatialIndex(index);
  }
  return index->near(spatialQueryBox(box));
}

void noteSpatialChange(AcDbDatabase* db, Adesk::UInt64 handle) {
  if (ModelSpaceIndex* index = db ? db->spatialIndex() : nullptr) index->note(handle);
}

}  // namespace dv
