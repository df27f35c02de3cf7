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

struct SetTable {
  std::int64_t nextSerial = 1;
  std::map<std::int64_t, std::vector<AcDbObjectId>> sets;
};
SetTable& table() {
  static SetTable t;
  return t;
}

std::vector<AcDbObjectId>* setOf(const ads_name name) {
  if (!name || name[1] != kSetTag) return nullptr;
  auto it = table().sets.find(name[0]);
  return it == table().sets.end() ? nullptr : &it->second;
}

// A live entity that may be a member.
bool memberId(const ads_name ename, AcDbObjectId& id) { return AcDbEntity::cast(dv::liveObjectOf(ename, &id)); }

using OrderKey = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

// Positions within blocks and polylines, looked up once per sort.
class OrderKeys {
 public:
  OrderKey key(const AcDbObjectId& id) {
    constexpr std::int64_t kEnd = std::numeric_limits<std::int64_t>::max();
    const AcDbObject* obj = dv::peekObject(id);
    if (!obj) return {kEnd, kEnd, kEnd, kEnd};
    if (const auto* pl = AcDb2dPolyline::cast(dv::peekObject(obj->ownerId()))) {
      OrderKey k = key(pl->objectId());
      std::int64_t sub = static_cast<std::int64_t>(pl->vertexIds().size()) + 1;  // the SEQEND
      const auto& vs = pl->vertexIds();
      if (auto it = std::find(vs.begin(), vs.end(), id); it != vs.end()) sub = (it - vs.begin()) + 1;
      std::get<3>(k) = sub;
      return k;
    }
    const AcDbObjectId block = obj->ownerId();
    return {id.databaseSerial(), blockRank(block), position(block, id), 0};
  }

 private:
  std::int64_t blockRank(const AcDbObjectId& block) {
    AcDbDatabase* db = block.database();
    if (!db) return std::numeric_limits<std::int64_t>::max();
    if (block == db->modelSpaceId()) return 0;
    if (block == db->paperSpaceId()) return 1;
    const auto* bt = AcDbSymbolTable::cast(dv::peekObject(db->blockTableId()));
    if (!bt) return 2;
    const auto& ids = bt->recordIds();
    return 2 + (std::find(ids.begin(), ids.end(), block) - ids.begin());
  }
  std::int64_t position(const AcDbObjectId& block, const AcDbObjectId& id) {
    auto found = positions_.find(block);
    if (found == positions_.end()) {
      std::unordered_map<AcDbObjectId, std::int64_t> pos;
      if (const auto* b = AcDbBlockTableRecord::cast(dv::peekObject(block))) {
        const auto& ids = b->entityIds();
        for (std::size_t i = 0; i < ids.size(); ++i) pos[ids[i]] = static_cast<std::int64_t>(i);
      }
      found = positions_.emplace(block, std::move(pos)).first;
    }
    auto it = found->second.find(id);
    return it == found->second.end() ? std::numeric_limits<std::int64_t>::max() : it->second;
  }
  std::unordered_map<AcDbObjectId, std::unordered_map<AcDbObjectId, std::int64_t>> positions_;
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
  std::vector<AcDbObjectId> members;
  std::unordered_set<AcDbObjectId> seen;
  for (const AcDbObjectId& id : ids)
    if (seen.insert(id).second) members.push_back(id);
  sortInDatabaseOrder(members);
  const std::int64_t serial = table().nextSerial++;
  table().sets[serial] = std::move(members);
  name[0] = serial;
  name[1] = kSetTag;
}

const std::vector<AcDbObjectId>* selectionSetMembers(const ads_name name) { return setOf(name); }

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
  std::vector<AcDbObjectId>* set = setOf(sname);
  if (!set) return RTERROR;
  if (!ename) {
    dv::newSelectionSet(*set, result);
    return RTNORM;
  }
  if (std::find(set->begin(), set->end(), id) == set->end()) {
    set->push_back(id);
    dv::sortInDatabaseOrder(*set);
  }
  const std::int64_t serial = sname[0];  // sname and result may be the same array
  result[0] = serial;
  result[1] = kSetTag;
  return RTNORM;
}

int acedSSDel(const ads_name ename, const ads_name ss) {
  std::vector<AcDbObjectId>* set = setOf(ss);
  if (!set || !ename) return RTERROR;
  const AcDbObjectId id = AcDbObjectId::fromParts(ename[0], static_cast<Adesk::UInt64>(ename[1]));
  auto it = std::find(set->begin(), set->end(), id);
  if (it == set->end()) return RTERROR;
  set->erase(it);
  return RTNORM;
}

int acedSSFree(const ads_name sname) {
  if (!setOf(sname)) return RTERROR;
  table().sets.erase(sname[0]);
  return RTNORM;
}

int acedSSLength(const ads_name sname, Adesk::Int32* len) {
  const std::vector<AcDbObjectId>* set = setOf(sname);
  if (!set || !len) return RTERROR;
  *len = static_cast<Adesk::Int32>(set->size());
  return RTNORM;
}

int acedSSLength(const ads_name sname, long* len) {
  Adesk::Int32 n = 0;
  const int rc = acedSSLength(sname, &n);
  if (rc == RTNORM && len) *len = n;
  return len ? rc : RTERROR;
}

int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres) {
  const std::vector<AcDbObjectId>* set = setOf(ss);
  if (!entres) return RTERROR;
  ads_name_clear(entres);
  if (!set || i < 0 || static_cast<std::size_t>(i) >= set->size()) return RTERROR;
  const AcDbObjectId& id = (*set)[static_cast<std::size_t>(i)];
  entres[0] = id.databaseSerial();
  entres[1] = static_cast<std::int64_t>(id.handleValue());
  return RTNORM;
}

int acedSSMemb(const ads_name ename, const ads_name ss) {
  const std::vector<AcDbObjectId>* set = setOf(ss);
  if (!set || !ename) return RTERROR;
  const AcDbObjectId id = AcDbObjectId::fromParts(ename[0], static_cast<Adesk::UInt64>(ename[1]));
  return std::find(set->begin(), set->end(), id) != set->end() ? RTNORM : RTERROR;
}
