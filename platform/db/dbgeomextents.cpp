// Exact extents of arcs and block references, and closest points on an
// entity's geometry.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "db/dbblkref.h"
#include "db/dbdatabase.h"
#include "db/dbgeomshape.h"
#include "db/dbgeomsvc.h"
#include "db/dbsymtb.h"
#include "ge/gearc3d.h"

namespace dv::geo {

void addArcExtents(AcDbExtents& extents, const AcGeCircArc3d& arc) {
  extents.addPoint(arc.startPoint());
  extents.addPoint(arc.endPoint());
  const AcGeVector3d x = arc.refVec(), y = arc.normal().crossProduct(arc.refVec());
  const double sweep = arc.endAng() - arc.startAng();
  for (int k = 0; k < 3; ++k) {
    if (x[k] == 0.0 && y[k] == 0.0) continue;  // the arc is flat along this axis
    // Coordinate k is c + r (cos a x_k + sin a y_k): extreme where tan a = y_k / x_k.
    const double turn = std::atan2(y[k], x[k]);
    for (const double a : {turn, turn + kGePi}) {
      double rel = std::fmod(a - arc.startAng(), kGeTwoPi);
      if (rel < 0.0) rel += kGeTwoPi;
      if (rel <= sweep) extents.addPoint(arc.evalPoint(arc.startAng() + rel));
    }
  }
}

// ---- block definitions ---------------------------------------------------------------
// Exact extents of a block under a linear map, kept at most this many.
constexpr std::size_t kMaxExactEntries = 100000;
// Entities one extents question carries through transforms before it
// takes the boxes of the remaining nested references instead (a bound).
constexpr std::size_t kMaxExtentsVisits = 100000;

struct BlockCaches {
  std::uint64_t changes = ~std::uint64_t(0);  // the database's change count they hold for
  // By block handle; null for a block refused (inserting itself, too deep).
  std::unordered_map<Adesk::UInt64, std::unique_ptr<BlockBoxes>> boxes;
  std::unordered_map<Adesk::UInt64, int> heights;  // nesting below each boxed block
  // Exact extents of a block's entities under a linear map (no translation),
  // by block handle and the map's nine entries.
  using ExactKey = std::pair<Adesk::UInt64, std::array<double, 9>>;
  struct KeyHash {
    std::size_t operator()(const ExactKey& k) const {
      std::size_t h = std::hash<Adesk::UInt64>()(k.first);
      for (double d : k.second) h = h * 1099511628211u ^ std::hash<double>()(d);
      return h;
    }
  };
  std::unordered_map<ExactKey, AcDbExtents, KeyHash> exact;
};

namespace {

// The database's caches, made anew after a change (the old ones live on
// for whoever still holds them: holdBlockBoxes).
BlockCaches& cachesOf(const AcDbDatabase* db) {
  std::shared_ptr<BlockCaches>& slot = db->blockCaches();
  if (!slot || slot->changes != db->changeCount()) {
    slot = std::make_shared<BlockCaches>();
    slot->changes = db->changeCount();
  }
  return *slot;
}

const AcDbBlockTableRecord* blockOf(const AcDbBlockReference* ref) {
  return AcDbBlockTableRecord::cast(dv::peekObject(ref->blockTableRecord()));
}

// The boxes of one block whose nested blocks are done (their boxes, or null).
std::unique_ptr<BlockBoxes> boxBlock(BlockCaches& c, const AcDbBlockTableRecord* block, int& height) {
  auto out = std::make_unique<BlockBoxes>();
  height = 0;
  for (const AcDbObjectId& id : block->entityIds()) {
    const auto* ent = AcDbEntity::cast(dv::peekObject(id));
    if (!ent || ent->isErased()) continue;
    BlockPart part;
    part.id = id;
    part.ref = AcDbBlockReference::cast(ent);
    if (part.ref) {
      const AcDbBlockTableRecord* inner = blockOf(part.ref);
      if (!inner) continue;  // names no block: nothing to see
      const auto found = c.boxes.find(inner->handle().value());
      const BlockBoxes* innerBoxes = found == c.boxes.end() ? nullptr : found->second.get();
      if (!innerBoxes) return nullptr;  // inserts itself, or too deep
      height = std::max(height, c.heights[inner->handle().value()] + 1);
      if (height > kMaxNesting) return nullptr;
      part.boxed = innerBoxes->boxed;
      if (part.boxed) part.box = transformedBox(innerBoxes->all, part.ref->blockTransform());
    } else {
      part.boxed = ent->getGeomExtents(part.box) == Acad::eOk;
    }
    if (part.boxed) {
      out->all.addExt(part.box);
      out->boxed = true;
    }
    out->parts.push_back(part);
  }
  return out;
}

}  // namespace

std::shared_ptr<const void> holdBlockBoxes(const AcDbDatabase* db) {
  if (!db) return nullptr;
  cachesOf(db);
  return db->blockCaches();
}

AcDbExtents transformedBox(const AcDbExtents& box, const AcGeMatrix3d& m) {
  AcDbExtents out = box;
  if (!box.isEmpty()) out.transformBy(m);
  return out;
}

// Every block below `root` first, walked with a stack of its own (a chain
// of nested blocks of any length must not exhaust the program's).
const BlockBoxes* blockBoxes(const AcDbBlockTableRecord* root) {
  if (!root || !root->database()) return nullptr;
  BlockCaches& c = cachesOf(root->database());
  if (const auto found = c.boxes.find(root->handle().value()); found != c.boxes.end()) return found->second.get();
  struct Frame {
    const AcDbBlockTableRecord* block;
    std::vector<AcDbObjectId> ids;
    std::size_t next = 0;
  };
  std::unordered_set<Adesk::UInt64> onPath;
  std::vector<Frame> path;
  path.push_back({root, root->entityIds()});
  onPath.insert(root->handle().value());
  while (!path.empty()) {
    Frame& top = path.back();
    if (top.next < top.ids.size()) {
      const auto* ref = AcDbBlockReference::cast(dv::peekObject(top.ids[top.next++]));
      const AcDbBlockTableRecord* inner = ref && !ref->isErased() ? blockOf(ref) : nullptr;
      if (!inner || c.boxes.count(inner->handle().value())) continue;
      if (onPath.count(inner->handle().value())) {
        c.boxes[inner->handle().value()] = nullptr;  // a block that inserts itself
        continue;
      }
      onPath.insert(inner->handle().value());
      path.push_back({inner, inner->entityIds()});
      continue;
    }
    const Adesk::UInt64 h = top.block->handle().value();
    int height = 0;
    std::unique_ptr<BlockBoxes> boxes = boxBlock(c, top.block, height);
    if (boxes) c.heights[h] = height;
    // A block found inside itself was marked refused; its own walk decides.
    c.boxes[h] = std::move(boxes);
    onPath.erase(h);
    path.pop_back();
  }
  return c.boxes[root->handle().value()].get();
}

namespace {

// The exact extents of a block's entities carried through m, into out.
// Nested blocks are measured under the linear part of their transform once
// and moved (extents of a moved shape are the moved extents); past the
// visit budget a nested reference adds its box instead.
void exactExtents(BlockCaches& c, const AcDbBlockTableRecord* block, const AcGeMatrix3d& m, bool top,
                  std::size_t& visits, AcDbExtents& out, bool& exact) {
  const BlockBoxes* boxes = blockBoxes(block);
  if (!boxes) return;
  AcGeMatrix3d linear = m;
  AcGeVector3d move;
  if (!top) {
    for (int r = 0; r < 3; ++r) {
      move[r] = m.entry[r][3];
      linear.entry[r][3] = 0.0;
    }
    BlockCaches::ExactKey key{block->handle().value(), {}};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) key.second[static_cast<std::size_t>(r * 3 + k)] = linear.entry[r][k];
    if (const auto found = c.exact.find(key); found != c.exact.end()) {
      if (!found->second.isEmpty())
        out.addExt(AcDbExtents(found->second.minPoint() + move, found->second.maxPoint() + move));
      return;
    }
  }
  const AcGeMatrix3d& x = top ? m : linear;
  AcDbExtents mine;
  bool mineExact = true;
  for (const BlockPart& part : boxes->parts) {
    const auto* ent = AcDbEntity::cast(dv::peekObject(part.id));
    if (!ent || !part.boxed) continue;
    if (++visits > kMaxExtentsVisits && part.ref) {
      mine.addExt(transformedBox(part.box, x));
      mineExact = false;
      continue;
    }
    if (part.ref) {
      if (const AcDbBlockTableRecord* inner = blockOf(part.ref))
        exactExtents(c, inner, x * part.ref->blockTransform(), false, visits, mine, mineExact);
      continue;
    }
    AcDbExtents e;
    std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(ent->clone()));
    if (copy && copy->transformBy(x) == Acad::eOk) {
      if (copy->getGeomExtents(e) != Acad::eOk) continue;
    } else {
      e = transformedBox(part.box, x);
    }
    mine.addExt(e);
  }
  if (!top) {
    if (mineExact && c.exact.size() < kMaxExactEntries) {
      BlockCaches::ExactKey key{block->handle().value(), {}};
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) key.second[static_cast<std::size_t>(r * 3 + k)] = linear.entry[r][k];
      c.exact.emplace(key, mine);
    }
    if (!mine.isEmpty()) mine = AcDbExtents(mine.minPoint() + move, mine.maxPoint() + move);
  }
  exact = exact && mineExact;
  out.addExt(mine);
}

}  // namespace

Acad::ErrorStatus blockExtents(const AcDbBlockReference* ref, const AcGeMatrix3d& parentXform, AcDbExtents& extents) {
  extents = AcDbExtents();
  const AcDbBlockTableRecord* block = blockOf(ref);
  if (!block || !block->database()) return Acad::eInvalidExtents;
  const std::shared_ptr<const void> hold = holdBlockBoxes(block->database());
  if (!blockBoxes(block)) return Acad::eInvalidExtents;
  std::size_t visits = 0;
  bool exact = true;
  exactExtents(cachesOf(block->database()), block, parentXform * ref->blockTransform(), true, visits, extents, exact);
  return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

Acad::ErrorStatus explodedExtents(const AcDbEntity* ent, AcDbExtents& extents) {
  // Pieces that explode into further pieces: as deep as block nesting goes.
  thread_local int depth = 0;
  extents = AcDbExtents();
  if (depth >= kMaxNesting) return Acad::eInvalidExtents;
  AcDbVoidPtrArray parts;
  if (ent->explode(parts) != Acad::eOk) {
    for (void* p : parts) delete static_cast<AcDbEntity*>(p);
    return Acad::eInvalidExtents;
  }
  ++depth;
  for (void* p : parts) {
    std::unique_ptr<AcDbEntity> part(static_cast<AcDbEntity*>(p));
    AcDbExtents e;
    if (part->getGeomExtents(e) == Acad::eOk) extents.addExt(e);
  }
  --depth;
  return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

Acad::ErrorStatus closestPoint(const AcDbEntity* ent, const AcGePoint3d& point, bool extend, AcGePoint3d& closest) {
  Shape shape;
  if (Acad::ErrorStatus es = shapeOf(ent, extend, shape); es != Acad::eOk) return es;
  double best = HUGE_VAL;
  for (const Piece& p : shape.pieces) {
    AcGePoint3d q = p.a;
    if (p.kind != Piece::kPoint) {
      std::unique_ptr<AcGeCurve3d> c(pieceCurve(p));
      q = c->closestPointTo(point);
    }
    if (point.distanceTo(q) < best) {
      best = point.distanceTo(q);
      closest = q;
    }
  }
  return best < HUGE_VAL ? Acad::eOk : Acad::eDegenerateGeometry;
}

}  // namespace dv::geo
