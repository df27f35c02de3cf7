/*
 * Keeps a drawing's dictionaries, each an ordered list of name–id entries looked up by name
 * regardless of case, and its groups, each an ordered list of entity ids. An entry or member whose
 * id is null or erased stays stored but is treated as absent by lookups, counts, the iterator and
 * the DXF writer. setAt puts an object that is in no database into the dictionary's database,
 * erases the object it displaces, and makes the dictionary the object's owner. The filing hooks
 * carry entries and members through DXF items and DWG streams.
 */
#include "db/dbdict.h"

#include <memory>
#include <utility>

#include "base/strutil.h"
#include "db/dbdatabase.h"
#include "db/dbentity.h"
#include "db/dbimpl.h"
#include "db/dbtrans.h"

DV_RX_DEFINE(AcDbDictionary, AcDbObject, L"DICTIONARY")
DV_RX_DEFINE(AcDbGroup, AcDbObject, L"GROUP")

using dv::DxfItem;
using dv::ObjectAccess;

namespace {
// Every query below uses this test, so erasing an object hides its entry or membership without
// removing it from the list.
bool liveId(const AcDbObjectId& id) { return !id.isNull() && !id.isErased(); }
}  // namespace

// ---- dictionary -------------------------------------------------------------------------
int AcDbDictionary::indexOf(const ACHAR* name) const {
  // A linear scan where the first case-insensitive match wins, so "Plan" and "PLAN" find the same
  // entry; a null name matches nothing.
  if (!name) return -1;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (dv::equalsNoCase(entries_[i].first, name)) return static_cast<int>(i);
  return -1;
}

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* name, AcDbObjectId& id) const {
  // The id is cleared first, so it stays null on failure; an entry whose object is erased answers
  // eKeyNotFound, as a missing name does.
  id.setNull();
  const int i = indexOf(name);
  if (i < 0 || !liveId(entries_[static_cast<std::size_t>(i)].second)) return Acad::eKeyNotFound;
  id = entries_[static_cast<std::size_t>(i)].second;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* name, AcDbObject*& obj, AcDb::OpenMode mode) const {
  obj = nullptr;
  AcDbObjectId id;
  // A failed lookup returns before any open, so obj stays null.
  if (Acad::ErrorStatus es = getAt(name, id); es != Acad::eOk) return es;
  return acdbOpenObject(obj, id, mode);
}

Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId id, ACHAR*& name) const {
  name = nullptr;
  // This searches by id rather than by name; if one id sits under two names, the name found first
  // in list order is returned.
  for (const auto& [n, i] : entries_)
    if (i == id && liveId(i)) {
      name = dv::newBufferCopy(n);
      return Acad::eOk;
    }
  return Acad::eKeyNotFound;
}

bool AcDbDictionary::has(const ACHAR* name) const {
  AcDbObjectId id;
  return getAt(name, id) == Acad::eOk;
}

bool AcDbDictionary::has(AcDbObjectId id) const {
  for (const auto& e : entries_)
    if (e.second == id) return liveId(id);
  return false;
}

int AcDbDictionary::numEntries() const {
  int n = 0;
  for (const auto& e : entries_)
    if (liveId(e.second)) ++n;
  return n;
}

Acad::ErrorStatus AcDbDictionary::setAt(const ACHAR* name, AcDbObject* obj, AcDbObjectId& id) {
  id.setNull();
  // Checks run in this order, and each one returns before anything changes: empty key, null
  // object, no database, an object from another database, and finally the write state.
  if (!name || !*name) return Acad::eInvalidKey;
  if (!obj) return Acad::eNullObjectPointer;
  AcDbDatabase* db = database();
  if (!db) return Acad::eNoDatabase;
  if (obj->database() && obj->database() != db) return Acad::eWrongDatabase;
  if (!isWriteEnabled()) {
    dv::recordDbMisuse(L"setAt on a dictionary that is not open for write");
    return Acad::eNotOpenForWrite;
  }
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  if (!obj->database()) {
    // An object that is in no database is added to this dictionary's database here; if the add
    // fails, the entries are left as they were.
    if (Acad::ErrorStatus es = db->addAcDbObject(id, obj); es != Acad::eOk) return es;
  } else {
    id = obj->objectId();
  }
  const int i = indexOf(name);
  if (i >= 0) {
    const AcDbObjectId old = entries_[static_cast<std::size_t>(i)].second;
    if (old != id) {
      AcDbObject* prev = nullptr;
      // The displaced object is erased only if it can be opened for write; otherwise it is left
      // alone while its entry is still overwritten. Putting the same object back under its own
      // name erases nothing.
      if (acdbOpenObject(prev, old, AcDb::kForWrite) == Acad::eOk) {
        prev->erase();
        prev->close();
      }
    }
    // Replacing a name keeps the entry's position, and new names go to the end, so entries keep
    // the order in which they were inserted.
    entries_[static_cast<std::size_t>(i)] = {name, id};
  } else {
    entries_.emplace_back(name, id);
  }
  // When no object is found under the id, no owner is set.
  AcDbObject* held = dv::peekObject(id);
  if (held) {
    // The owner changes inside the database's own bookkeeping; an undo
    // snapshot of the object is taken first when a transaction runs.
    db->transactionManager()->noteWrite(held);
    ObjectAccess::setOwner(held, objectId());
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* name, AcDbObjectId& id) {
  id.setNull();
  // Unlike setAt, this finds an entry even when its object is erased, and the object it takes out
  // is not erased; its owner is only cleared.
  const int i = indexOf(name);
  if (i < 0) return Acad::eKeyNotFound;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  id = entries_[static_cast<std::size_t>(i)].second;
  entries_.erase(entries_.begin() + i);
  if (AcDbObject* held = dv::peekObject(id)) {
    // The snapshot is taken before the owner changes, so an undo brings back the old owner; with
    // no database, no snapshot is taken.
    if (database()) database()->transactionManager()->noteWrite(held);
    ObjectAccess::setOwner(held, AcDbObjectId());
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* name) {
  AcDbObjectId id;
  return remove(name, id);
}

Acad::ErrorStatus AcDbDictionary::remove(AcDbObjectId id) {
  // The first entry holding the id is removed through its name, live or not.
  for (const auto& e : entries_)
    if (e.second == id) {
      AcDbObjectId out;
      return remove(e.first.c_str(), out);
    }
  return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcDbDictionary::setName(const ACHAR* oldName, const ACHAR* newName) {
  // Renaming to a name that differs only in case is allowed because j equals i. For example,
  // "Plan" to "PLAN" finds j == i. The entry keeps its position and its id.
  if (!newName || !*newName) return Acad::eInvalidKey;
  const int i = indexOf(oldName);
  if (i < 0) return Acad::eKeyNotFound;
  const int j = indexOf(newName);
  if (j >= 0 && j != i) return Acad::eDuplicateKey;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  entries_[static_cast<std::size_t>(i)].first = newName;
  return Acad::eOk;
}

// The iterator is created with new and holds only the dictionary's id. It looks the dictionary up
// again on every call, so it sees entries added or removed during the walk.
AcDbDictionaryIterator* AcDbDictionary::newIterator() const { return new AcDbDictionaryIterator(objectId()); }

// ---- dictionary iterator -------------------------------------------------------------------
AcDbDictionaryIterator::AcDbDictionaryIterator(AcDbObjectId dictId) : dict_(dictId) { skipErased(); }

const std::vector<std::pair<std::wstring, AcDbObjectId>>* AcDbDictionaryIterator::entries() const {
  // This is null once the id no longer names a dictionary, and the iterator then reports done.
  const auto* d = AcDbDictionary::cast(dv::peekObject(dict_));
  return d ? &d->entries() : nullptr;
}

void AcDbDictionaryIterator::skipErased() {
  // The constructor calls this as well, so the first position is already a live entry.
  const auto* e = entries();
  while (e && index_ < e->size() && !liveId((*e)[index_].second)) ++index_;
}

bool AcDbDictionaryIterator::done() const {
  const auto* e = entries();
  return !e || index_ >= e->size();
}

// The return value says whether a live entry is current after the step, so it is false when the
// step reaches the end.
bool AcDbDictionaryIterator::next() {
  if (done()) return false;
  ++index_;
  skipErased();
  return !done();
}

const ACHAR* AcDbDictionaryIterator::name() const {
  if (done()) return nullptr;
  // The name is copied into name_, so the pointer stays valid until the next call to name, even if
  // the dictionary's list changes meanwhile.
  name_ = (*entries())[index_].first;
  return name_.c_str();
}

AcDbObjectId AcDbDictionaryIterator::objectId() const { return done() ? AcDbObjectId() : (*entries())[index_].second; }

Acad::ErrorStatus AcDbDictionaryIterator::getObject(AcDbObject*& obj, AcDb::OpenMode mode) const {
  obj = nullptr;
  // Past the end this answers eInvalidIndex and leaves obj null.
  if (done()) return Acad::eInvalidIndex;
  return acdbOpenObject(obj, objectId(), mode);
}

// ---- groups ----------------------------------------------------------------------------------
AcDbGroup::AcDbGroup(const ACHAR* description, bool selectable)
    : description_(description ? description : L""), selectable_(selectable) {}

Acad::ErrorStatus AcDbGroup::setDescription(const ACHAR* text) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  // A null text is stored as an empty description.
  description_ = text ? text : L"";
  return Acad::eOk;
}

DV_DEFINE_SETTER(AcDbGroup, setSelectable, selectable_, bool)

Acad::ErrorStatus AcDbGroup::getName(ACHAR*& name) const {
  name = nullptr;
  // The name is the one under which the owning dictionary holds this group. A group with no
  // dictionary owner, or whose entry is gone, gets an empty name and eOk.
  const auto* dict = AcDbDictionary::cast(dv::peekObject(ownerId()));
  if (dict && dict->nameAt(objectId(), name) == Acad::eOk) return Acad::eOk;
  name = dv::newBufferCopy(L"");
  return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::append(AcDbObjectId id) {
  // The checks run in this order: null id, then an object that is not an entity (including an id
  // with no object under it), then a duplicate compared against every member, erased ones
  // included.
  if (id.isNull()) return Acad::eNullObjectId;
  if (!AcDbEntity::cast(dv::peekObject(id))) return Acad::eNotAnEntity;
  for (const AcDbObjectId& m : members_)
    if (m == id) return Acad::eDuplicateKey;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  members_.push_back(id);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::append(const AcDbObjectIdArray& ids) {
  // The first failure stops the loop, and the ids appended before it stay. For example, [a, b, a]
  // appends a and b, then returns eDuplicateKey.
  for (const AcDbObjectId& id : ids)
    if (Acad::ErrorStatus es = append(id); es != Acad::eOk) return es;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::remove(AcDbObjectId id) {
  // Only the first matching member is removed, erased or not; an id that is not a member answers
  // eKeyNotFound without opening the group for write.
  for (auto it = members_.begin(); it != members_.end(); ++it)
    if (*it == id) {
      if (!beginWrite()) return Acad::eNotOpenForWrite;
      members_.erase(it);
      return Acad::eOk;
    }
  return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcDbGroup::clear() {
  // Even an empty group must pass the write check.
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  members_.clear();
  return Acad::eOk;
}

bool AcDbGroup::has(AcDbObjectId id) const {
  for (const AcDbObjectId& m : members_)
    if (m == id) return liveId(id);
  return false;
}

bool AcDbGroup::has(const AcDbEntity* ent) const { return ent && has(ent->objectId()); }

Adesk::UInt32 AcDbGroup::numEntities() const {
  Adesk::UInt32 n = 0;
  for (const AcDbObjectId& m : members_)
    if (liveId(m)) ++n;
  return n;
}

Adesk::UInt32 AcDbGroup::allEntityIds(AcDbObjectIdArray& ids) const {
  // ids is emptied first, so the count returned equals the number of live members placed in it.
  ids.removeAll();
  for (const AcDbObjectId& m : members_)
    if (liveId(m)) ids.append(m);
  return static_cast<Adesk::UInt32>(ids.length());
}

// ---- filing ------------------------------------------------------------------------------------------
namespace {
using K = dv::FieldKind;
struct DictionaryEntries;
struct GroupMembers;
}  // namespace

// A dictionary's entries: 3 (the name) and 350 (the object) for each live
// one; a file may give 360 for the object. Every entry of a file is the
// dictionary's, also one whose object the file does not hold (the writer
// leaves such entries out); an ADS list's are read but not taken.
template <>
struct dv::FieldAccess<DictionaryEntries> : dv::FieldHook {
  using Entries = std::vector<std::pair<std::wstring, AcDbObjectId>>;
  static constexpr int kName = 3, kObject = 350, kOwnedObject = 360;

  std::vector<int> codes() const override { return {kName, kObject, kOwnedObject}; }
  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    for (const auto& [name, id] : static_cast<const AcDbDictionary*>(obj)->entries_) {
      if (!liveId(id)) continue;
      filer->writeItem(kName, name);
      filer->writeItem(kObject, id);
    }
  }

  class Reader : public dv::HookReader {
   public:
    // Group 3 sets the name for the object groups that follow; 350 and 360 both pair with the last
    // name read. An object read before any name pairs with an empty name, and two objects after
    // one name both take that name.
    dv::ItemUse take(const DxfItem& it, const AcDbDxfFiler*) override {
      if (it.code == kName) return dv::usedIf(it.getString(name_));
      AcDbObjectId id;
      if (!it.getId(id)) return dv::ItemUse::kBad;
      entries_.emplace_back(name_, id);
      return dv::ItemUse::kUsed;
    }
    bool finish(AcDbObject* obj, AcDbDxfFiler* filer) override {
      if (filer->filerType() == AcDb::kFileFiler) static_cast<AcDbDictionary*>(obj)->entries_ = std::move(entries_);
      return true;
    }

   private:
    std::wstring name_;  // of the entry the next object group completes
    Entries entries_;
  };
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<Reader>(); }

  // Unlike the DXF writer, this writes every entry, erased ones too: a count, then a name and an
  // owning id for each entry.
  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    const Entries& entries = static_cast<const AcDbDictionary*>(obj)->entries_;
    filer->writeUInt32(static_cast<Adesk::UInt32>(entries.size()));
    for (const auto& [name, id] : entries) {
      filer->writeString(name);
      filer->writeHardOwnershipId(id);
    }
  }
  // Reading stops at the first filer error, and the entries are replaced only when the whole
  // stream was read, so a truncated stream keeps the old entries.
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    Adesk::UInt32 n = 0;
    filer->readUInt32(&n);
    Entries entries;
    for (Adesk::UInt32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
      std::wstring name;
      AcDbHardOwnershipId id;
      filer->readString(name);
      filer->readHardOwnershipId(&id);
      entries.emplace_back(std::move(name), id);
    }
    if (filer->filerStatus() == Acad::eOk) static_cast<AcDbDictionary*>(obj)->entries_ = std::move(entries);
  }
};

// A group's members: 340 for each live one. The members read replace the
// group's.
template <>
struct dv::FieldAccess<GroupMembers> : dv::FieldHook {
  static constexpr int kMember = 340;

  std::vector<int> codes() const override { return {kMember}; }
  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    for (const AcDbObjectId& id : static_cast<const AcDbGroup*>(obj)->members_)
      if (liveId(id)) filer->writeItem(kMember, id);
  }

  class Reader : public dv::HookReader {
   public:
    // Every item of the hook's single code is a member id; one that is not an id is reported as
    // kBad.
    dv::ItemUse take(const DxfItem& it, const AcDbDxfFiler*) override {
      AcDbObjectId id;
      if (!it.getId(id)) return dv::ItemUse::kBad;
      members_.push_back(id);
      return dv::ItemUse::kUsed;
    }
    bool finish(AcDbObject* obj, AcDbDxfFiler*) override {
      // Unlike the dictionary's entries, these members replace the group's for every filer kind.
      static_cast<AcDbGroup*>(obj)->members_ = std::move(members_);
      return true;
    }

   private:
    std::vector<AcDbObjectId> members_;
  };
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<Reader>(); }

  // Every member is written, erased ones included, as a hard pointer rather than an owning id, so
  // the group does not own its entities.
  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    const std::vector<AcDbObjectId>& members = static_cast<const AcDbGroup*>(obj)->members_;
    filer->writeUInt32(static_cast<Adesk::UInt32>(members.size()));
    for (const AcDbObjectId& id : members) filer->writeHardPointerId(id);
  }
  // As for dictionaries, the members change only when the count and every id were read without a
  // filer error.
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    Adesk::UInt32 n = 0;
    filer->readUInt32(&n);
    std::vector<AcDbObjectId> ids;
    for (Adesk::UInt32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
      AcDbHardPointerId id;
      filer->readHardPointerId(&id);
      ids.push_back(id);
    }
    if (filer->filerStatus() == Acad::eOk) static_cast<AcDbGroup*>(obj)->members_ = std::move(ids);
  }
};

// The merge style travels in group 281; the entries come from the hook above.
DV_DEFINE_FIELDS(AcDbDictionary, AcDbObject) {
  static const dv::ClassFields table{{{
      L"AcDbDictionary",
      {
          dv::field<&AcDbDictionary::mergeStyle_>(281, K::kInt),
          dv::hook(std::make_shared<dv::FieldAccess<DictionaryEntries>>()),
      },
  }}};
  return table;
}

// The anonymous and selectable flags are always written; a file or list
// that leaves them out means a named, selectable group.
DV_DEFINE_FIELDS(AcDbGroup, AcDbObject) {
  // The writer tests this to decide whether a field holds its default; answering false means 70
  // and 71 are always written, while orDefault supplies the value when a file omits them.
  const auto neverDefault = [](const AcDbObject*) { return false; };
  static const dv::ClassFields table{{{
      L"AcDbGroup",
      {
          dv::field<&AcDbGroup::description_>(300, K::kString),
          dv::field<&AcDbGroup::anonymous_>(70, K::kInt).orDefault(0).defaultWhen(neverDefault),
          dv::field<&AcDbGroup::selectable_>(71, K::kInt).orDefault(1).defaultWhen(neverDefault),
          dv::hook(std::make_shared<dv::FieldAccess<GroupMembers>>()),
      },
  }}};
  return table;
}
