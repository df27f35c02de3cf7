#include "ads/selset.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "ads/entlist.h"
#include "db/acdb.h"

namespace {

// The second half of every set's name: tells a set's name from an entity
// name (whose second half is a handle) and from a cleared name.
constexpr std::int64_t kSetTag = 0x5e1ec7;

using OrderKey = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

// A set: its members in the order they joined. Finding a member asks a
// hash set of the members, made the first time a member is looked for (a
// big selection that is only walked never pays for it).
struct Set {
  std::vector<AcDbObjectId> ids;
  std::unordered_set<AcDbObjectId> members;
  bool mapped = false;  // members holds every id

  void map() {
    if (mapped) return;
    members.reserve(ids.size());
    members.insert(ids.begin(), ids.end());
    mapped = true;
  }
  bool has(const AcDbObjectId& id) {
    map();
    return members.count(id) != 0;
  }
};

struct SetTable {
  std::int64_t nextSerial = 1;
  std::map<std::int64_t, Set> sets;
};
SetTable& table() {
  static SetTable t;
  return t;
}

Set* setOf(const ads_name name) {
  if (!name || name[1] != kSetTag) return nullptr;
  auto it = table().sets.find(name[0]);
  return it == table().sets.end() ? nullptr : &it->second;
}

// A live entity that may be a member.
bool memberId(const ads_name ename, AcDbObjectId& id) { return AcDbEntity::cast(dv::liveObjectOf(ename, &id)); }

// Database order as a key: the database, the block (model space, paper
// space, then the others in table order), the place in the block (each
// entity keeps it: AcDbBlockTableRecord::positionOf) and, for a vertex or
// the SEQEND of a 2D polyline, its place after the polyline. Constant time
// for entities of the layout blocks.
class OrderKeys {
 public:
  OrderKey key(const AcDbObjectId& id) {
    constexpr std::int64_t kEnd = std::numeric_limits<std::int64_t>::max();
    const AcDbObject* obj = peek(id);
    if (!obj) return {kEnd, kEnd, kEnd, kEnd};
    if (const auto* pl = AcDb2dPolyline::cast(peek(obj->ownerId()))) {
      OrderKey k = key(pl->objectId());
      std::int64_t sub = static_cast<std::int64_t>(pl->vertexIds().size()) + 1;  // the SEQEND
      const auto& vs = pl->vertexIds();
      if (auto it = std::find(vs.begin(), vs.end(), id); it != vs.end()) sub = (it - vs.begin()) + 1;
      std::get<3>(k) = sub;
      return k;
    }
    const AcDbObjectId block = obj->ownerId();
    return {id.databaseSerial(), blockRank(block), position(block, AcDbEntity::cast(obj)), 0};
  }

 private:
  // peekObject, remembering the database of the last id (a set's members
  // nearly always share one).
  AcDbObject* peek(const AcDbObjectId& id) {
    if (id.isNull()) return nullptr;
    if (id.databaseSerial() != serial_) {
      serial_ = id.databaseSerial();
      db_ = dv::databaseBySerial(serial_);
    }
    return db_ ? db_->objectAt(id.handleValue()) : nullptr;
  }
  std::int64_t blockRank(const AcDbObjectId& block) {
    AcDbDatabase* db = block.database();
    if (!db) return std::numeric_limits<std::int64_t>::max();
    if (db != layoutsOf_) {
      layoutsOf_ = db;
      modelSpace_ = db->modelSpaceId();
      paperSpace_ = db->paperSpaceId();
    }
    if (block == modelSpace_) return 0;
    if (block == paperSpace_) return 1;
    const auto* bt = AcDbSymbolTable::cast(dv::peekObject(db->blockTableId()));
    if (!bt) return 2;
    const auto& ids = bt->recordIds();
    return 2 + (std::find(ids.begin(), ids.end(), block) - ids.begin());
  }
  std::int64_t position(const AcDbObjectId& block, const AcDbEntity* ent) {
    const auto* b = AcDbBlockTableRecord::cast(peek(block));
    const std::size_t pos = b ? b->positionOf(ent) : AcDbBlockTableRecord::npos;
    return pos == AcDbBlockTableRecord::npos ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(pos);
  }
  AcDbDatabase* layoutsOf_ = nullptr;
  AcDbObjectId modelSpace_, paperSpace_;
  std::int64_t serial_ = 0;
  AcDbDatabase* db_ = nullptr;
};

}  // namespace

namespace dv {

void sortInDatabaseOrder(std::vector<AcDbObjectId>& ids) {
  OrderKeys keys;
  std::vector<std::pair<OrderKey, AcDbObjectId>> keyed;
  keyed.reserve(ids.size());
  for (const AcDbObjectId& id : ids) keyed.emplace_back(keys.key(id), id);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = keyed[i].second;
}

void newSelectionSet(const std::vector<AcDbObjectId>& ids, ads_name name) {
  OrderKeys keys;
  std::vector<std::pair<OrderKey, AcDbObjectId>> keyed;
  keyed.reserve(ids.size());
  for (const AcDbObjectId& id : ids) keyed.emplace_back(keys.key(id), id);
  const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
  // Selections come in database order already (keys rising, so no id
  // twice); others are sorted, and an id given twice kept once. The copies
  // of an id share its key, so they stand in one run of equal keys.
  if (std::adjacent_find(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return !(a.first < b.first); }) !=
      keyed.end()) {
    std::stable_sort(keyed.begin(), keyed.end(), byKey);
    std::vector<std::pair<OrderKey, AcDbObjectId>> once;
    once.reserve(keyed.size());
    std::size_t run = 0;  // where the run of the current key starts in once
    for (auto& k : keyed) {
      if (once.empty() || once.back().first != k.first) run = once.size();
      const bool seen = std::any_of(once.begin() + static_cast<std::ptrdiff_t>(run), once.end(),
                                    [&](const auto& o) { return o.second == k.second; });
      if (!seen) once.push_back(std::move(k));
    }
    keyed = std::move(once);
  }
  std::vector<AcDbObjectId> ordered;
  ordered.reserve(keyed.size());
  for (const auto& [k, id] : keyed) ordered.push_back(id);
  newSelectionSetInOrder(std::move(ordered), name);
}

void newSelectionSetInOrder(std::vector<AcDbObjectId>&& ids, ads_name name) {
  Set set;
  set.ids = std::move(ids);
  const std::int64_t serial = table().nextSerial++;
  table().sets[serial] = std::move(set);
  name[0] = serial;
  name[1] = kSetTag;
}

const std::vector<AcDbObjectId>* selectionSetMembers(const ads_name name) {
  const Set* set = setOf(name);
  return set ? &set->ids : nullptr;
}

std::size_t selectionSetCount() { return table().sets.size(); }

void resetSelectionSets() { table().sets.clear(); }

}  // namespace dv

int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result) {
  if (!result) return RTERROR;
  AcDbObjectId id;
  if (ename && !memberId(ename, id)) return RTERROR;
  if (!sname) {
    std::vector<AcDbObjectId> ids;
    if (ename) ids.push_back(id);
    dv::newSelectionSet(ids, result);
    return RTNORM;
  }
  Set* set = setOf(sname);
  if (!set) return RTERROR;
  if (!ename) {
    Set copy = *set;  // the new set may move the table's storage
    const std::int64_t serial = table().nextSerial++;
    table().sets[serial] = std::move(copy);
    result[0] = serial;
    result[1] = kSetTag;
    return RTNORM;
  }
  // A new member joins at the end, so a set built by adding keeps the
  // order its maker chose (a sorted list of parts, a cutting order).
  if (!set->has(id)) {
    set->ids.push_back(id);
    set->members.insert(id);
  }
  const std::int64_t serial = sname[0];  // sname and result may be the same array
  result[0] = serial;
  result[1] = kSetTag;
  return RTNORM;
}

int acedSSDel(const ads_name ename, const ads_name ss) {
  Set* set = setOf(ss);
  if (!set || !ename) return RTERROR;
  const AcDbObjectId id = AcDbObjectId::fromParts(ename[0], static_cast<Adesk::UInt64>(ename[1]));
  if (!set->has(id)) return RTERROR;
  set->ids.erase(std::find(set->ids.begin(), set->ids.end(), id));
  set->members.erase(id);
  return RTNORM;
}

int acedSSFree(const ads_name sname) {
  if (!setOf(sname)) return RTERROR;
  table().sets.erase(sname[0]);
  return RTNORM;
}

int acedSSLength(const ads_name sname, Adesk::Int32* len) {
  const Set* set = setOf(sname);
  if (!set || !len) return RTERROR;
  *len = static_cast<Adesk::Int32>(set->ids.size());
  return RTNORM;
}

int acedSSLength(const ads_name sname, long* len) {
  Adesk::Int32 n = 0;
  const int rc = acedSSLength(sname, &n);
  if (rc == RTNORM && len) *len = n;
  return len ? rc : RTERROR;
}

int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres) {
  const Set* set = setOf(ss);
  if (!entres) return RTERROR;
  ads_name_clear(entres);
  if (!set || i < 0 || static_cast<std::size_t>(i) >= set->ids.size()) return RTERROR;
  const AcDbObjectId& id = set->ids[static_cast<std::size_t>(i)];
  entres[0] = id.databaseSerial();
  entres[1] = static_cast<std::int64_t>(id.handleValue());
  return RTNORM;
}

int acedSSMemb(const ads_name ename, const ads_name ss) {
  Set* set = setOf(ss);
  if (!set || !ename) return RTERROR;
  const AcDbObjectId id = AcDbObjectId::fromParts(ename[0], static_cast<Adesk::UInt64>(ename[1]));
  return set->has(id) ? RTNORM : RTERROR;
}
