#include "ads/entfuncs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "ads/entlist.h"
#include "ads/rbutil.h"
#include "ads/wcmatch.h"
#include "base/strutil.h"
#include "db/acdb.h"

using dv::DxfItem;
using dv::DxfItems;

namespace dv {

// ---- shared helpers -------------------------------------------------------------------
AcDbDatabase* workingDatabase() { return acdbHostApplicationServices()->workingDatabase(); }

AcDbObject* liveObjectOf(const ads_name name, AcDbObjectId* idOut) {
  if (!name) return nullptr;
  // The object looked up once: a name that names no object is no id.
  const AcDbObjectId id = AcDbObjectId::fromParts(name[0], static_cast<Adesk::UInt64>(name[1]));
  AcDbObject* obj = peekObject(id);
  if (!obj || obj->isErased()) return nullptr;
  if (idOut) *idOut = id;
  return obj;
}

void ListLayerMaker::attach(AcDbDxfFiler& filer) {
  filer.setRecordMaker([this](int kind, const std::wstring& name) {
    return static_cast<AcDb::SymbolTableKind>(kind) == AcDb::kLayerTable ? make(name) : AcDbObjectId();
  });
}

AcDbObjectId ListLayerMaker::make(const std::wstring& name) {
  if (!db_) return AcDbObjectId();
  auto rec = std::make_unique<AcDbLayerTableRecord>();
  if (rec->setName(name.c_str()) != Acad::eOk) return AcDbObjectId();
  const AcDbObjectId continuous = findSymbol(db_, AcDb::kLinetypeTable, L"Continuous");
  if (!continuous.isNull()) rec->setLinetypeObjectId(continuous);
  AcDbSymbolTable* table = nullptr;
  if (acdbOpenObject(table, db_->layerTableId(), AcDb::kForWrite) != Acad::eOk) return AcDbObjectId();
  AcDbObjectId id;
  const Acad::ErrorStatus es = table->add(id, rec.get());
  table->close();
  if (es != Acad::eOk) return AcDbObjectId();
  rec.release()->close();
  made_.push_back(id);
  return id;
}

void ListLayerMaker::dropLayers() {
  for (const AcDbObjectId& id : made_) {
    AcDbObject* rec = nullptr;
    if (acdbOpenObject(rec, id, AcDb::kForWrite) != Acad::eOk) continue;
    rec->erase();
    rec->close();
  }
  made_.clear();
}

std::wstring listTypeName(const AcDbObject* obj) {
  std::wstring name = dxfNameOf(obj);
  toUpperInPlace(name);
  return name;
}

bool splitEntityList(const resbuf* list, EntityList& out, std::wstring* why) {
  auto refuse = [&](const std::wstring& reason) {
    if (why) *why = reason;
    return false;
  };
  out = EntityList();
  std::size_t count = 0;
  for (const resbuf* p = list; p; p = p->rbnext) ++count;
  out.fields.reserve(count);
  bool inXData = false;
  for (const resbuf* p = list; p; p = p->rbnext) {
    const int code = p->restype;
    if (code == RTDXF0 || code == 0) {
      if (inXData) return refuse(L"group 0 among the extended data");
      if (out.type.empty()) out.type = toUpper(p->resval.rstring ? p->resval.rstring : L"");
      continue;
    }
    if (code > 4999 || code < -5) return refuse(L"item of type " + std::to_wstring(code) + L" is no DXF group");
    if (code == -3 || code >= 1000) inXData = true;
    if (code != -3 && rbKind(code) == RbKind::kNone)
      return refuse(L"group " + std::to_wstring(code) + L" carries no value");
    // A number that is not finite is refused where it enters: in a drawing
    // it would make every save fail.
    const RbKind kind = code == -3 ? RbKind::kNone : rbKind(code);
    if ((kind == RbKind::kReal && !std::isfinite(p->resval.rreal)) ||
        (kind == RbKind::kPoint &&
         !(std::isfinite(p->resval.rpoint[0]) && std::isfinite(p->resval.rpoint[1]) && std::isfinite(p->resval.rpoint[2]))))
      return refuse(L"group " + std::to_wstring(code) + L" holds a value that is not a finite number");
    if (inXData) {
      if (code != -3 && code < 1000) return refuse(L"group " + std::to_wstring(code) + L" after the extended data");
      out.xdata.push_back(DxfItem::fromResbuf(p));
      continue;
    }
    if (code == -1) {
      out.hasName = true;
      adsNameToId(p->resval.rlname, out.name);
      continue;
    }
    out.fields.push_back(DxfItem::fromResbuf(p));
  }
  return true;
}

namespace {
// A sink that keeps the items in a list.
class ItemsSink final : public DxfItemSink {
 public:
  explicit ItemsSink(DxfItems& items) : items_(items) {}
  void put(const DxfItem& item) override { items_.push_back(item); }
  void insert(std::size_t at, const DxfItems& items) override {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(at, items_.size())), items.begin(), items.end());
  }

 private:
  DxfItems& items_;
};

// After -3, each wanted application's 1001 group and items.
void putXData(const AcDbObject* obj, DxfItemSink& sink, const std::vector<std::wstring>& appPatterns) {
  bool marked = false;
  for (const XDataApp& app : obj->xDataApps()) {
    const bool wanted = std::any_of(appPatterns.begin(), appPatterns.end(),
                                    [&](const std::wstring& p) { return wcMatch(app.app, p); });
    if (!wanted) continue;
    if (!marked) {
      DxfItem mark;
      mark.code = -3;
      sink.put(mark);
      marked = true;
    }
    sink.put(DxfItem::ofString(1001, app.app));
    for (const DxfItem& it : app.items) sink.put(it);
  }
}
}  // namespace

// ---- lists of objects --------------------------------------------------------------------
DxfItems entityListItems(const AcDbObjectId& id, bool withXData, const std::vector<std::wstring>& appPatterns,
                         bool withDefaults) {
  DxfItems items;
  entityListItems(id, items, withXData, appPatterns, withDefaults);
  return items;
}

void entityListItems(const AcDbObjectId& id, DxfItems& items, bool withXData,
                     const std::vector<std::wstring>& appPatterns, bool withDefaults) {
  items.clear();
  const AcDbObject* obj = peekObject(id);
  if (!obj || obj->isErased()) return;
  // The head, then the object's fields written right behind it.
  DxfItem& name = items.emplace_back();
  name.code = -1;
  name.kind = RbKind::kName;
  name.id = id;
  DxfItem& type = items.emplace_back();
  type.code = 0;
  type.kind = RbKind::kString;
  type.text = listTypeName(obj);
  AcDbDxfFiler filer(std::move(items), AcDb::kBagFiler, obj->database());
  filer.setIncludesDefaultValues(withDefaults);
  const bool written = writeObjectFields(obj, &filer) == Acad::eOk;
  items = filer.takeItems();
  if (!written) {
    items.clear();
    return;
  }
  if (!withXData) return;
  ItemsSink into(items);
  putXData(obj, into, appPatterns);
}

namespace {
// The type name a list shows for obj. A walk of a drawing lists thousands
// of objects of a handful of classes: the upper-case names of the last
// classes asked are kept (a proxy shows its original name, never kept).
const std::wstring& listTypeNameKept(const AcDbObject* obj) {
  struct Kept {
    const AcRxClass* cls = nullptr;
    std::wstring name;
  };
  static thread_local std::array<Kept, 8> kept;
  static thread_local std::size_t next = 0;
  static thread_local std::wstring proxyName;
  const AcRxClass* cls = obj->isA();
  for (const Kept& k : kept)
    if (k.cls == cls) return k.name;
  if (AcDbProxyEntity::cast(obj) || AcDbProxyObject::cast(obj)) return proxyName = listTypeName(obj);
  Kept& k = kept[next];
  next = (next + 1) % kept.size();
  k.cls = cls;
  k.name = listTypeName(obj);
  return k.name;
}

}  // namespace

bool entityGroupItems(const AcDbObject* obj, int code, DxfItemSink& sink) {
  if (!obj || obj->isErased() || !obj->keptGroups().empty()) return false;
  if (AcDbProxyEntity::cast(obj) || AcDbProxyObject::cast(obj)) return false;
  if (code == 0) {
    sink.putText(0, listTypeNameKept(obj));
    return true;
  }
  if (code < 0) return false;
  AcDbDxfFiler filer(AcDb::kBagFiler, obj->database());
  filer.setSink(&sink);
  filer.setIncludesDefaultValues(true);
  return writeFieldByCode(obj, code, &filer);
}

EntityListed entityListTo(const AcDbObjectId& id, DxfItemSink& sink, DxfItems& fallback, bool withXData,
                          const std::vector<std::wstring>& appPatterns) {
  return entityListTo(peekObject(id), id, sink, fallback, withXData, appPatterns);
}

EntityListed entityListTo(const AcDbObject* obj, const AcDbObjectId& id, DxfItemSink& sink, DxfItems& fallback,
                          bool withXData, const std::vector<std::wstring>& appPatterns) {
  if (!obj || obj->isErased()) return EntityListed::kNone;
  if (!obj->keptGroups().empty()) {
    entityListItems(id, fallback, withXData, appPatterns);
    return fallback.empty() ? EntityListed::kNone : EntityListed::kItems;
  }
  AcDbDxfFiler filer(AcDb::kBagFiler, obj->database());
  filer.setSink(&sink);
  // -1 is a name, 0 text: handed on as they are.
  filer.putName(-1, id);
  filer.putText(0, listTypeNameKept(obj));
  if (writeObjectFields(obj, &filer) != Acad::eOk) return EntityListed::kNone;
  if (withXData) putXData(obj, sink, appPatterns);
  return EntityListed::kStreamed;
}

std::vector<AcDbObjectId> modelSpaceEntities(AcDbDatabase* db) {
  std::vector<AcDbObjectId> out;
  if (!db) return out;
  const auto* ms = AcDbBlockTableRecord::cast(peekObject(db->modelSpaceId()));
  if (!ms) return out;
  out.reserve(ms->entityIds().size());
  for (const AcDbObjectId& id : ms->entityIds())
    if (const AcDbObject* obj = db->objectAt(id.handleValue()); obj && !obj->isErased()) out.push_back(id);
  return out;
}

namespace {
std::vector<AcDbObjectId>& updLog() {
  static std::vector<AcDbObjectId> log;
  return log;
}
}  // namespace

const std::vector<AcDbObjectId>& entUpdLog() { return updLog(); }

void resetEntityFunctions() {
  resetEntMake();
  resetTblNext();
  updLog().clear();
}

}  // namespace dv

namespace {

// ---- acdbEntMod: the given groups over the object's own list -----------------------------
// A subclass section: the marker's name and which occurrence of it (TEXT
// has two AcDbText sections); the head section before any marker is ("", 0).
using Section = std::pair<std::wstring, int>;

// The list acdbEntMod files into the object: the given groups, and each of
// the object's current groups whose code the list does not give, placed in
// the section it belongs to (after the same marker of the given list, or at
// the front when the list lacks that marker: a bag filer reads a class whose
// marker is missing from the start of the list).
// Codes that stand for a whole structure (dv::structuresOf): when the
// list gives the first code, the object's items of the others are not
// carried over either.
DxfItems mergeForModify(const DxfItems& current, DxfItems given, const AcRxClass* cls) {
  // The codes the given list covers: its own, then the dependents of each
  // structure one of them leads.
  std::vector<int> covered;
  covered.reserve(given.size());
  for (const DxfItem& it : given)
    if (it.code != 100) covered.push_back(it.code);
  std::sort(covered.begin(), covered.end());
  covered.erase(std::unique(covered.begin(), covered.end()), covered.end());
  const std::size_t ownCodes = covered.size();
  const auto structures = dv::structuresOf(cls);
  for (std::size_t c = 0; c < ownCodes; ++c) {
    const auto led = std::find_if(structures.begin(), structures.end(),
                                  [&](const auto& s) { return s.first == covered[c]; });
    if (led != structures.end()) covered.insert(covered.end(), led->second.begin(), led->second.end());
  }
  std::sort(covered.begin(), covered.end());
  covered.erase(std::unique(covered.begin(), covered.end()), covered.end());
  auto isCovered = [&](int code) { return std::binary_search(covered.begin(), covered.end(), code); };

  // The sections of a list in order: each marker's name (upper case) and
  // which occurrence of that name it is.
  struct Marker {
    Section section;
    std::size_t at;  // the marker's position in its list
  };
  auto occurrence = [](std::vector<std::pair<std::wstring, int>>& counts, const std::wstring& name) {
    for (auto& [seenName, count] : counts)
      if (seenName == name) return count++;
    counts.emplace_back(name, 1);
    return 0;
  };
  std::vector<Marker> givenMarkers;
  std::vector<std::pair<std::wstring, int>> givenCounts;
  for (std::size_t i = 0; i < given.size(); ++i)
    if (given[i].code == 100) {
      std::wstring name = dv::toUpper(given[i].text);
      const int n = occurrence(givenCounts, name);
      givenMarkers.push_back({{std::move(name), n}, i});
    }
  // The given marker a section of the object's list follows: the same
  // occurrence of its name, else the first of that name; -1 (the front)
  // for the head section or a name the given list lacks.
  auto markerIndex = [&](const Section& s) -> long {
    if (s.first.empty()) return -1;
    long firstOfName = -1;
    for (const Marker& m : givenMarkers) {
      if (m.section.first != s.first) continue;
      if (m.section.second == s.second) return static_cast<long>(m.at);
      if (firstOfName < 0) firstOfName = static_cast<long>(m.at);
    }
    return firstOfName;
  };

  // The carried-over items with the given item they follow, in the
  // object's order; then laid out by that item, keeping the order.
  std::vector<std::pair<long, const DxfItem*>> carried;
  std::vector<std::pair<std::wstring, int>> currentCounts;
  long follows = -1;
  for (const DxfItem& it : current) {
    if (it.code == 100) {
      std::wstring name = dv::toUpper(it.text);
      const int n = occurrence(currentCounts, name);
      follows = markerIndex({std::move(name), n});
      continue;
    }
    if (!isCovered(it.code)) carried.emplace_back(follows, &it);
  }
  std::stable_sort(carried.begin(), carried.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  DxfItems out;
  out.reserve(given.size() + carried.size());
  std::size_t next = 0;
  for (; next < carried.size() && carried[next].first < 0; ++next) out.push_back(*carried[next].second);
  for (std::size_t i = 0; i < given.size(); ++i) {
    out.push_back(std::move(given[i]));
    for (; next < carried.size() && carried[next].first == static_cast<long>(i); ++next)
      out.push_back(*carried[next].second);
  }
  return out;
}

bool isSubEntity(const AcDbObject* obj) {
  return AcDb2dVertex::cast(obj) || AcDbSequenceEnd::cast(obj) || AcDbBlockBegin::cast(obj) ||
         AcDbBlockEnd::cast(obj);
}

// The next live entity after position `from` of ids, or null.
AcDbObjectId nextLive(const std::vector<AcDbObjectId>& ids, std::size_t from) {
  for (std::size_t i = from; i < ids.size(); ++i)
    if (const AcDbObject* o = dv::peekObject(ids[i]); o && !o->isErased()) return ids[i];
  return AcDbObjectId();
}

// The main entity after `id` in its block, or null. The entity's kept
// place in the block makes a walk of the drawing linear.
AcDbObjectId nextInBlock(const AcDbObjectId& id, const AcDbObjectId& blockId) {
  const auto* block = AcDbBlockTableRecord::cast(dv::peekObject(blockId));
  if (!block) return AcDbObjectId();
  const std::size_t at = block->positionOf(AcDbEntity::cast(dv::peekObject(id)));
  if (at == AcDbBlockTableRecord::npos) return AcDbObjectId();
  return nextLive(block->entityIds(), at + 1);
}

// Model space's first or last live entity, looked for from that end.
AcDbObjectId modelSpaceEnd(AcDbDatabase* db, bool last) {
  const auto* ms = db ? AcDbBlockTableRecord::cast(dv::peekObject(db->modelSpaceId())) : nullptr;
  if (!ms) return AcDbObjectId();
  const auto& ids = ms->entityIds();
  if (!last) return nextLive(ids, 0);
  for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    if (const AcDbObject* o = dv::peekObject(*it); o && !o->isErased()) return *it;
  return AcDbObjectId();
}

// The parts of a 2D polyline in order: vertices, then the SEQEND.
std::vector<AcDbObjectId> partsOf(const AcDb2dPolyline* pl) {
  std::vector<AcDbObjectId> parts = pl->vertexIds();
  if (!pl->sequenceEndId().isNull()) parts.push_back(pl->sequenceEndId());
  return parts;
}

int answerName(const AcDbObjectId& id, ads_name result) {
  if (id.isNull() || !dv::idToAdsName(id, result)) {
    if (result) ads_name_clear(result);
    return RTERROR;
  }
  return RTNORM;
}

}  // namespace

// ---- the ADS calls -------------------------------------------------------------------------
resbuf* acdbEntGet(const ads_name ent) { return acdbEntGetX(ent, nullptr); }

namespace {
// An entity list made straight into a result-buffer chain.
class EntGetRbSink final : public dv::DxfItemSink {
 public:
  void put(const DxfItem& item) override { add(item.toResbuf()); }
  void putMarker(const dv::SubclassMarker& marker) override {
    resbuf* rb = acutNewRb(100);
    if (rb) rb->resval.rstring = acutNewString(marker.text);
    add(rb);
  }
  // The typed groups as DxfItem::toResbuf makes them, without the item.
  void putReal(int code, double value) override { add(dv::newRealRb(code, value)); }
  void putInt(int code, std::int64_t value) override { add(dv::newWholeRb(code, value)); }
  void putPoint(int code, const AcGePoint3d& value, bool) override { add(dv::newPointRb(code, value)); }
  void putText(int code, std::wstring_view text) override { add(dv::newTextRb(code, text)); }
  void putName(int code, const AcDbObjectId& id) override { add(dv::newNameRb(code, id)); }
  void insert(std::size_t at, const DxfItems& items) override {
    resbuf** link = &head_.rb;
    for (std::size_t i = 0; i < at && *link; ++i) link = &(*link)->rbnext;
    for (const DxfItem& it : items) {
      resbuf* rb = it.toResbuf();
      rb->rbnext = *link;
      if (!rb->rbnext) tail_ = rb;
      *link = rb;
      link = &rb->rbnext;
    }
  }
  resbuf* release() {
    tail_ = nullptr;
    return std::exchange(head_.rb, nullptr);
  }

 private:
  void add(resbuf* rb) {
    if (!rb) return;
    if (tail_) tail_->rbnext = rb;
    else head_.reset(rb);
    tail_ = rb;
  }

  struct Owned {
    resbuf* rb = nullptr;
    void reset(resbuf* p) {
      if (rb) acutRelRb(rb);
      rb = p;
    }
    ~Owned() { reset(nullptr); }
  } head_;
  resbuf* tail_ = nullptr;
};
}  // namespace

resbuf* acdbEntGetX(const ads_name ent, const resbuf* apps) {
  AcDbObjectId id;
  const AcDbObject* obj = dv::liveObjectOf(ent, &id);
  if (!obj) return nullptr;
  std::vector<std::wstring> patterns;
  for (const resbuf* p = apps; p; p = p->rbnext)
    if (p->restype == RTSTR && p->resval.rstring) patterns.emplace_back(p->resval.rstring);
  EntGetRbSink sink;
  DxfItems fallback;
  switch (dv::entityListTo(obj, id, sink, fallback, !patterns.empty(), patterns)) {
    case dv::EntityListed::kStreamed: return sink.release();
    case dv::EntityListed::kItems: return dv::dxfItemsToList(fallback);
    case dv::EntityListed::kNone: break;
  }
  return nullptr;
}

int acdbEntMod(const resbuf* ent) {
  dv::EntityList list;
  if (!dv::splitEntityList(ent, list) || !list.hasName) return RTERROR;
  AcDbObject* peek = dv::peekObject(list.name);
  if (!peek || peek->isErased()) return RTERROR;
  const bool changeable = (AcDbEntity::cast(peek) && !AcDbProxyEntity::cast(peek) && !AcDbBlockBegin::cast(peek) &&
                           !AcDbBlockEnd::cast(peek)) ||
                          (AcDbSymbolTableRecord::cast(peek) && !AcDbBlockTableRecord::cast(peek)) ||
                          AcDbXrecord::cast(peek);
  if (!changeable) return RTERROR;
  const std::wstring type = dv::listTypeName(peek);
  if (!list.type.empty() && list.type != type) return RTERROR;

  dv::placeCommonGroups(peek->isA(), list.fields);
  AcDbDxfFiler current(AcDb::kBagFiler, peek->database());
  if (dv::writeObjectFields(peek, &current) != Acad::eOk) return RTERROR;
  DxfItems merged = mergeForModify(current.items(), std::move(list.fields), peek->isA());
  merged.insert(merged.end(), list.xdata.begin(), list.xdata.end());

  AcDbObject* obj = nullptr;
  if (acdbOpenObject(obj, list.name, AcDb::kForWrite) != Acad::eOk) return RTERROR;
  AcDbDxfFiler filer(std::move(merged), AcDb::kBagFiler, obj->database());
  dv::ListLayerMaker layers(obj->database());
  layers.attach(filer);
  if (obj->dxfIn(&filer) != Acad::eOk) {
    obj->cancel();
    layers.dropLayers();
    return RTERROR;
  }
  obj->close();
  return RTNORM;
}

int acdbEntDel(const ads_name ent) {
  AcDbObjectId id;
  if (!ent || !dv::adsNameToId(ent, id)) return RTERROR;
  const AcDbObject* peek = dv::peekObject(id);
  if (!AcDbEntity::cast(peek) || isSubEntity(peek)) return RTERROR;
  AcDbObject* obj = nullptr;
  if (acdbOpenObject(obj, id, AcDb::kForWrite, true) != Acad::eOk) return RTERROR;
  const Acad::ErrorStatus es = obj->erase(!obj->isErased());
  obj->close();
  return es == Acad::eOk ? RTNORM : RTERROR;
}

int acdbEntNext(const ads_name ent, ads_name result) {
  if (!result) return RTERROR;
  AcDbDatabase* db = dv::workingDatabase();
  if (!ent || ads_name_nil(ent)) return answerName(modelSpaceEnd(db, false), result);
  AcDbObjectId id;
  if (!dv::adsNameToId(ent, id)) return answerName(AcDbObjectId(), result);
  const AcDbObject* obj = dv::peekObject(id);
  if (!obj) return answerName(AcDbObjectId(), result);
  // Into a polyline's parts, along them, and out again after its SEQEND.
  if (const auto* pl = AcDb2dPolyline::cast(obj)) {
    const AcDbObjectId first = nextLive(partsOf(pl), 0);
    if (!first.isNull()) return answerName(first, result);
  } else if (const auto* owner = AcDb2dPolyline::cast(dv::peekObject(obj->ownerId()))) {
    const std::vector<AcDbObjectId> parts = partsOf(owner);
    auto it = std::find(parts.begin(), parts.end(), id);
    if (it != parts.end()) {
      const AcDbObjectId next = nextLive(parts, static_cast<std::size_t>(it - parts.begin()) + 1);
      if (!next.isNull()) return answerName(next, result);
    }
    return answerName(nextInBlock(owner->objectId(), owner->ownerId()), result);
  }
  return answerName(nextInBlock(id, obj->ownerId()), result);
}

int acdbEntLast(ads_name result) {
  if (!result) return RTERROR;
  return answerName(modelSpaceEnd(dv::workingDatabase(), true), result);
}

int acdbEntUpd(const ads_name ent) {
  AcDbObjectId id;
  if (!AcDbEntity::cast(dv::liveObjectOf(ent, &id))) return RTERROR;
  dv::updLog().push_back(id);
  return RTNORM;
}

int acdbHandEnt(const ACHAR* handle, ads_name entres) {
  if (!entres) return RTERROR;
  AcDbDatabase* db = dv::workingDatabase();
  AcDbHandle h;
  AcDbObjectId id;
  if (!db || !handle || !dv::parseHandle(handle, h) || h.isNull() || !db->objectAt(h.value()) ||
      db->getAcDbObjectId(id, false, h) != Acad::eOk)
    return answerName(AcDbObjectId(), entres);
  return answerName(id, entres);
}

Acad::ErrorStatus acdbGetAdsName(ads_name& objName, AcDbObjectId objId) {
  ads_name_clear(objName);
  if (objId.isNull()) return Acad::eNullObjectId;
  return dv::idToAdsName(objId, objName) ? Acad::eOk : Acad::ePermanentlyErased;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName) {
  objId.setNull();
  if (!objName || ads_name_nil(objName)) return Acad::eNullObjectId;
  return dv::adsNameToId(objName, objId) ? Acad::eOk : Acad::ePermanentlyErased;
}
