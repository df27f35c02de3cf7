/*
 * Implements the draw-order table: filing of its entity and sort-handle pairs in DXF and DWG, the
 * sort handle of one entity, the whole draw order of its block, moving entities to the top, and
 * finding or making a block record's table. FieldAccess<SortEntries> writes the 331/5 pairs, and
 * its Reader pairs each 331 with the 5 that follows it, handing the list to the table only in
 * finish. getFullDrawOrder opens the block named by block_, so the block id must be set before any
 * ordering. moveToTop hands the entities' old sort handles, sorted, to the new order.
 * getSortentsTable reaches the table through the block record's extension dictionary and can
 * create both.
 */
#include "db/dbsortents.h"

#include <algorithm>
#include <map>

#include "db/dbdict.h"
#include "db/dbsymtb.h"

DV_RX_DEFINE(AcDbSortentsTable, AcDbObject, L"SORTENTSTABLE")

namespace {
using K = dv::FieldKind;
struct SortEntries;
constexpr const ACHAR* kSortentsKey = L"ACAD_SORTENTS";

// A null or erased id is not live: such entries are skipped on DXF output and in the draw order.
bool live(const AcDbObjectId& id) { return !id.isNull() && !id.isErased(); }
}  // namespace

// The pairs: 331 an entity, 5 its sort handle, for each live entity listed.
template <>
struct dv::FieldAccess<SortEntries> : dv::FieldHook {
  using Entries = std::vector<std::pair<AcDbObjectId, AcDbHandle>>;
  static constexpr int kEntity = 331, kSortHandle = 5;

  std::vector<int> codes() const override { return {kEntity, kSortHandle}; }
  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    // Only live entries are written here; the table's own list is left as it is.
    for (const auto& [id, handle] : static_cast<const AcDbSortentsTable*>(obj)->entries_) {
      if (!live(id)) continue;
      filer->writeItem(kEntity, id);
      // The handle goes out as its text under group 5; the reader turns that text back into an
      // AcDbHandle.
      filer->writeItem(kSortHandle, handle.text());
    }
  }

  class Reader : public dv::HookReader {
   public:
    // A 331 must be followed by its 5. A second 331 while one is waiting, a 5 with none waiting,
    // an unreadable string or a null handle each make the item bad. For example 331,5,331,5 gives
    // two entries, while 331,331 fails at the second 331.
    dv::ItemUse take(const DxfItem& it, const AcDbDxfFiler*) override {
      if (it.code == kEntity) {
        if (pending_) return dv::ItemUse::kBad;  // an entity without its sort handle
        if (!it.getId(entity_)) return dv::ItemUse::kBad;
        pending_ = true;
        return dv::ItemUse::kUsed;
      }
      std::wstring text;
      if (!pending_ || !it.getString(text)) return dv::ItemUse::kBad;
      const AcDbHandle handle(text.c_str());
      if (handle.isNull()) return dv::ItemUse::kBad;
      entries_.emplace_back(entity_, handle);
      pending_ = false;
      return dv::ItemUse::kUsed;
    }
    // Runs after the last group: a final 331 still waiting for its 5 fails the read with
    // eBadDxfSequence.
    bool check(const AcDbObject*, AcDbDxfFiler* filer) override {
      if (!pending_) return true;
      filer->setError(Acad::eBadDxfSequence, L"group 331 without its sort handle (5)");
      return false;
    }
    bool finish(AcDbObject* obj, AcDbDxfFiler*) override {
      // Replaces the table's whole list with the pairs read, moving them out of the reader.
      static_cast<AcDbSortentsTable*>(obj)->entries_ = std::move(entries_);
      return true;
    }

   private:
    AcDbObjectId entity_;
    bool pending_ = false;
    Entries entries_;
  };
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<Reader>(); }

  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    const Entries& entries = static_cast<const AcDbSortentsTable*>(obj)->entries_;
    // The count comes first, then each id and handle; dwgIn reads back this same layout.
    filer->writeUInt32(static_cast<Adesk::UInt32>(entries.size()));
    for (const auto& [id, handle] : entries) {
      filer->writeSoftPointerId(id);
      filer->writeAcDbHandle(handle);
    }
  }
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    Adesk::UInt32 n = 0;
    filer->readUInt32(&n);
    Entries entries;
    // Reading stops at the first filer error, and the list is only replaced when the whole read
    // succeeded, so a short stream leaves the old entries.
    for (Adesk::UInt32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
      AcDbSoftPointerId id;
      AcDbHandle handle;
      filer->readSoftPointerId(&id);
      filer->readAcDbHandle(&handle);
      entries.emplace_back(id, handle);
    }
    if (filer->filerStatus() == Acad::eOk) static_cast<AcDbSortentsTable*>(obj)->entries_ = std::move(entries);
  }
};

DV_DEFINE_FIELDS(AcDbSortentsTable, AcDbObject) {
  // The block id goes under 330 in the AcDbSortentsTable section, followed by the pairs of the
  // hook.
  static const dv::ClassFields table{{{
      L"AcDbSortentsTable",
      {
          dv::field<&AcDbSortentsTable::block_>(330, K::kId),
          dv::hook(std::make_shared<dv::FieldAccess<SortEntries>>()),
      },
  }}};
  return table;
}

Acad::ErrorStatus AcDbSortentsTable::setBlockId(AcDbObjectId id) {
  if (!isWriteEnabled()) {
    assertWriteEnabled();
    return Acad::eNotOpenForWrite;
  }
  assertWriteEnabled();
  block_ = id;
  return Acad::eOk;
}

// A linear scan in which the first listed pair for the entity wins; an unlisted entity sorts by
// its own handle.
AcDbHandle AcDbSortentsTable::sortHandleOf(AcDbObjectId id) const {
  for (const auto& [entity, handle] : entries_)
    if (entity == id) return handle;
  return id.handle();
}

// Lists the block's live entities in block order, then stable-sorts them by sort handle. For
// example A, B and C with handles 10, 20 and 30, where the table gives A 30 and C 10: the keys are
// A 30, B 20, C 10, so the order is C, B, A. If the block cannot be opened, ids stays empty and
// the open error is returned.
Acad::ErrorStatus AcDbSortentsTable::getFullDrawOrder(std::vector<AcDbObjectId>& ids) const {
  ids.clear();
  AcDbBlockTableRecord* block = nullptr;
  if (Acad::ErrorStatus es = acdbOpenObject(block, block_, AcDb::kForRead); es != Acad::eOk) return es;
  for (const AcDbObjectId& id : block->entityIds())
    if (live(id)) ids.push_back(id);
  block->close();
  std::map<AcDbObjectId, AcDbHandle> listed;
  for (const auto& [entity, handle] : entries_) listed[entity] = handle;
  auto key = [&](const AcDbObjectId& id) {
    auto it = listed.find(id);
    return it == listed.end() ? id.handle() : it->second;
  };
  // The stable sort keeps block order among entities whose keys are equal.
  std::stable_sort(ids.begin(), ids.end(), [&](const AcDbObjectId& a, const AcDbObjectId& b) { return key(a) < key(b); });
  return Acad::eOk;
}

// For example, an order A, B, C with sort handles 10, 20, 30 and moveToTop({A}): the keys stay 10,
// 20, 30, the new order is B, C, A, and the entries become B→10, C→20, A→30. Ids that are not live
// entities of the block, and repeats, are ignored. Afterwards every live entity is listed.
Acad::ErrorStatus AcDbSortentsTable::moveToTop(const std::vector<AcDbObjectId>& ids) {
  if (!isWriteEnabled()) {
    assertWriteEnabled();
    return Acad::eNotOpenForWrite;
  }
  std::vector<AcDbObjectId> order;
  if (Acad::ErrorStatus es = getFullDrawOrder(order); es != Acad::eOk) return es;
  std::vector<AcDbHandle> keys;
  for (const AcDbObjectId& id : order) keys.push_back(sortHandleOf(id));
  // Sorting the old keys lets them be handed out in ascending order along the new order, which is
  // what makes that order the drawn one.
  std::sort(keys.begin(), keys.end());
  std::vector<AcDbObjectId> moved;
  for (const AcDbObjectId& id : ids)
    if (std::find(order.begin(), order.end(), id) != order.end() &&
        std::find(moved.begin(), moved.end(), id) == moved.end())
      moved.push_back(id);
  std::vector<AcDbObjectId> next;
  for (const AcDbObjectId& id : order)
    if (std::find(moved.begin(), moved.end(), id) == moved.end()) next.push_back(id);
  next.insert(next.end(), moved.begin(), moved.end());
  assertWriteEnabled();
  entries_.clear();
  for (std::size_t i = 0; i < next.size(); ++i) entries_.emplace_back(next[i], keys[i]);
  return Acad::eOk;
}

namespace dv {

// The block record is opened for read and upgraded only when its dictionary must be made. It is
// closed before the dictionary is opened, and the dictionary is closed before the table is opened,
// so only one of them is open at a time.
Acad::ErrorStatus getSortentsTable(AcDbObjectId blockId, AcDbSortentsTable*& table, AcDb::OpenMode mode,
                                   bool create) {
  table = nullptr;
  AcDbBlockTableRecord* block = nullptr;
  if (Acad::ErrorStatus es = acdbOpenObject(block, blockId, AcDb::kForRead); es != Acad::eOk) return es;
  AcDbObjectId dictId = block->extensionDictionary();
  if (dictId.isNull() || dictId.isErased()) {
    if (!create) {
      block->close();
      return Acad::eKeyNotFound;
    }
    Acad::ErrorStatus es = block->upgradeOpen();
    if (es == Acad::eOk) es = block->createExtensionDictionary();
    dictId = block->extensionDictionary();
    if (es != Acad::eOk) {
      block->close();
      return es;
    }
  }
  block->close();
  AcDbDictionary* dict = nullptr;
  if (Acad::ErrorStatus es = acdbOpenObject(dict, dictId, AcDb::kForRead); es != Acad::eOk) return es;
  AcDbObjectId tableId;
  if (dict->getAt(kSortentsKey, tableId) != Acad::eOk) {
    if (!create) {
      dict->close();
      return Acad::eKeyNotFound;
    }
    // The new table is deleted if the dictionary does not take it; otherwise it is closed once the
    // dictionary holds it, and is then reopened below in the requested mode.
    auto* made = new AcDbSortentsTable();
    made->setBlockId(blockId);
    Acad::ErrorStatus es = dict->upgradeOpen();
    if (es == Acad::eOk) es = dict->setAt(kSortentsKey, made, tableId);
    if (es != Acad::eOk) {
      delete made;
      dict->close();
      return es;
    }
    made->close();
  }
  dict->close();
  return acdbOpenObject(table, tableId, mode);
}

}  // namespace dv
