#include "ads/selset.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ads/entlist.h"
#include "db/acdb.h"

namespace {

// The second half of every set's name: tells a set's name from an entity
// name (whose second half is a handle) and from a cleared name.
constexpr std::int64_t kSetTag = 0x5e1ec7;

using OrderKey = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

// A set: its members in database order, with the order key each had when
// it joined. Finding a member looks its key up (the map is made the first
// time a member is looked for) and then its place by binary search.
// Members added out of order wait at the end (from `settled` on) and are
// merged into their places at once when the order is next needed, so adding
// many members costs one sort rather than a shift of the set per member.
struct Set {
  std::vector<AcDbObjectId> ids;
  std::vector<OrderKey> keys;
  std::unordered_map<AcDbObjectId, OrderKey> keyOf;
  bool mapped = false;  // keyOf holds every member
  std::size_t settled = 0;  // ids[0, settled) are in order; the rest wait

  void map() {
    if (mapped) return;
    keyOf.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) keyOf.emplace(ids[i], keys[i]);
    mapped = true;
  }
  bool isSettled() const { return settled == ids.size(); }
  void add(const AcDbObjectId& id, const OrderKey& k) {
    const bool inOrder = isSettled() && (keys.empty() || !(k < keys.back()));
    keys.push_back(k);
    ids.push_back(id);
    if (inOrder) settled = ids.size();
    keyOf.emplace(id, k);
  }
  // Merges the waiting members into their places; a member stands after
  // those of an equal key that joined before it.
  void settle() {
    if (isSettled()) return;
    std::vector<std::pair<OrderKey, AcDbObjectId>> all;
    all.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) all.emplace_back(keys[i], ids[i]);
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    const auto middle = all.begin() + static_cast<std::ptrdiff_t>(settled);
    std::stable_sort(middle, all.end(), byKey);
    std::inplace_merge(all.begin(), middle, all.end(), byKey);
    for (std::size_t i = 0; i < all.size(); ++i) {
      keys[i] = all[i].first;
      ids[i] = all[i].second;
    }
    settled = ids.size();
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

// The model and paper space of the database asked about last, kept while
// that database does not change: every member added to a set would
// otherwise look both up by name.
struct LayoutIds {
  bool known = false;
  std::int64_t serial = 0;
  std::uint64_t changes = 0;
  AcDbObjectId modelSpace, paperSpace;
};
const LayoutIds& layoutIdsOf(AcDbDatabase* db) {
  static LayoutIds kept;
  if (!kept.known || kept.serial != db->serialNumber() || kept.changes != db->changeCount())
    kept = {true, db->serialNumber(), db->changeCount(), db->modelSpaceId(), db->paperSpaceId()};
  return kept;
}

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
      const LayoutIds& layouts = layoutIdsOf(db);
      modelSpace_ = layouts.modelSpace;
      paperSpace_ = layouts.paperSpace;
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

// Where a member with key k stands or would stand in the set.
std::size_t placeOf(const Set& set, const OrderKey& k) {
  return static_cast<std::size_t>(std::lower_bound(set.keys.begin(), set.keys.end(), k) - set.keys.begin());
}

// Whether id is a member.
bool isMember(Set& set, const AcDbObjectId& id) {
  set.map();
  return set.keyOf.count(id) != 0;
}

// The place of id in the set, or the set's size when it is no member.
std::size_t findMember(Set& set, const AcDbObjectId& id) {
  set.map();
  set.settle();
  const auto known = set.keyOf.find(id);
  if (known == set.keyOf.end()) return set.ids.size();
  for (std::size_t i = placeOf(set, known->second); i < set.ids.size() && set.keys[i] == known->second; ++i)
    if (set.ids[i] == id) return i;
  return set.ids.size();
}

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
  Set set;
  set.ids.reserve(keyed.size());
  set.keys.reserve(keyed.size());
  for (const auto& [k, id] : keyed) {
    set.keys.push_back(k);
    set.ids.push_back(id);
  }
  set.settled = set.ids.size();
  const std::int64_t serial = table().nextSerial++;
  table().sets[serial] = std::move(set);
  name[0] = serial;
  name[1] = kSetTag;
}

const std::vector<AcDbObjectId>* selectionSetMembers(const ads_name name) {
  Set* set = setOf(name);
  if (!set) return nullptr;
  set->settle();
  return &set->ids;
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
    const Set copy = *set;  // the new set may move the table's storage
    const std::int64_t serial = table().nextSerial++;
    table().sets[serial] = copy;
    result[0] = serial;
    result[1] = kSetTag;
    return RTNORM;
  }
  if (!isMember(*set, id)) {
    OrderKeys keys;
    set->add(id, keys.key(id));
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
  const std::size_t at = findMember(*set, id);
  if (at == set->ids.size()) return RTERROR;
  set->ids.erase(set->ids.begin() + static_cast<std::ptrdiff_t>(at));
  set->keys.erase(set->keys.begin() + static_cast<std::ptrdiff_t>(at));
  set->keyOf.erase(id);
  set->settled = set->ids.size();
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
  Set* set = setOf(ss);
  if (!entres) return RTERROR;
  ads_name_clear(entres);
  if (!set || i < 0 || static_cast<std::size_t>(i) >= set->ids.size()) return RTERROR;
  set->settle();
  const AcDbObjectId& id = set->ids[static_cast<std::size_t>(i)];
  entres[0] = id.databaseSerial();
  entres[1] = static_cast<std::int64_t>(id.handleValue());
  return RTNORM;
}

int acedSSMemb(const ads_name ename, const ads_name ss) {
  Set* set = setOf(ss);
  if (!set || !ename) return RTERROR;
  const AcDbObjectId id = AcDbObjectId::fromParts(ename[0], static_cast<Adesk::UInt64>(ename[1]));
  return isMember(*set, id) ? RTNORM : RTERROR;
}
