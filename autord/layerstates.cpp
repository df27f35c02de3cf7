/*
 * Switches layer states and entity visibility on the working drawing and later puts them back.
 * SaveLayerStates records the current layer and each layer's off, frozen and locked flags.
 * SetAllLayerStates reads those flags again before overwriting them, so the destructor restores
 * what each layer held just before the last switch. CEntityHider stores each entity's visibility
 * as it hides it, and its destructor replays that list.
 */
#include "layerstates.h"

#include "ads/ads.h"
#include "db/dbopened.h"
#include "editor/display.h"

namespace {

// Sets off, frozen and locked of one layer; the platform refuses to freeze
// the current layer, which then stays thawed.
void LayerStatesApply(AcDbObjectId id, bool off, bool frozen, bool locked) {
  dv::Opened<AcDbLayerTableRecord> layer(id, AcDb::kForWrite);
  if (!layer) return;
  layer->setIsOff(off);
  layer->setIsFrozen(frozen);
  layer->setIsLocked(locked);
  layer.close();
}

// The redraw uses mode 1 on the entity's ads name; an id with no ads name is simply not redrawn.
void LayerStatesRedraw(AcDbObjectId id) {
  ads_name name;
  if (acdbGetAdsName(name, id) == Acad::eOk) acedRedraw(name, 1);
}

}  // namespace

CMyLayerFuns::~CMyLayerFuns() {
  if (AcDbDatabase* db = acdbCurDwg(); db && !m_idCurrent.isNull()) db->setClayer(m_idCurrent);
  for (const LayerState& s : m_states) LayerStatesApply(s.id, s.off != 0, s.frozen != 0, s.locked != 0);
}

void CMyLayerFuns::SaveLayerStates() {
  AcDbDatabase* db = acdbCurDwg();
  if (db == nullptr) return;
  // The current layer is recorded before the table opens, so the destructor puts it back even when
  // the layer table fails to open.
  m_idCurrent = db->clayer();
  AcDbLayerTable* table = nullptr;
  if (db->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return;
  AcDbLayerTableIterator* it = nullptr;
  table->newIterator(it);
  // A null iterator ends the loop at once, and records that do not open are skipped, so m_states
  // can hold fewer layers than the table.
  for (; it && !it->done(); it->step()) {
    AcDbLayerTableRecord* layer = nullptr;
    if (it->getRecord(layer, AcDb::kForRead) != Acad::eOk) continue;
    LayerState s;
    s.id = layer->objectId();
    s.off = layer->isOff() ? 1 : 0;
    s.frozen = layer->isFrozen() ? 1 : 0;
    s.locked = layer->isLocked() ? 1 : 0;
    layer->close();
    m_states.push_back(s);
  }
  delete it;
  table->close();
}

void CMyLayerFuns::SetAllLayerStates(bool flag) {
  for (LayerState& s : m_states) {
    dv::Opened<AcDbLayerTableRecord> layer(s.id, AcDb::kForWrite);
    if (!layer) continue;
    // These flags replace the ones SaveLayerStates took, so after two calls the destructor
    // restores the state from before the second call.
    s.off = layer->isOff() ? 1 : 0;
    s.frozen = layer->isFrozen() ? 1 : 0;
    s.locked = layer->isLocked() ? 1 : 0;
    layer->setIsOff(flag);
    layer->setIsFrozen(flag);
    layer->setIsLocked(flag);
    layer.close();
  }
}

AcDbObjectId CMyLayerFuns::RememberLayer(const ACHAR* name) {
  AcDbLayerTable* table = nullptr;
  AcDbDatabase* db = acdbCurDwg();
  if (db == nullptr || db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return AcDbObjectId::kNull;
  AcDbObjectId id;
  // An existing name returns its id and leaves that layer untouched; only a missing name adds a
  // record.
  if (table->getAt(name, id) != Acad::eOk) {
    auto* layer = new AcDbLayerTableRecord();
    if (layer->setName(name) == Acad::eOk && table->add(id, layer) == Acad::eOk) {
      layer->close();
    } else {
      // When setName or add fails, the record is deleted here and the null id is returned.
      delete layer;
      id = AcDbObjectId::kNull;
    }
  }
  table->close();
  return id;
}

void SetCurrentLayerByName(const ACHAR* name) {
  AcDbDatabase* db = acdbCurDwg();
  AcDbLayerTable* table = nullptr;
  if (db == nullptr || db->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return;
  AcDbObjectId id;
  const bool found = table->getAt(name, id) == Acad::eOk;
  table->close();
  if (found) db->setClayer(id);
}

CEntityHider::~CEntityHider() {
  for (const auto& [id, visibility] : m_hidden) {
    dv::Opened<AcDbEntity> ent(id, AcDb::kForWrite);
    if (!ent) continue;
    ent->setVisibility(visibility);
    ent.close();
    LayerStatesRedraw(id);
  }
}

bool CEntityHider::Hide(AcDbObjectId id, AcDb::Visibility visibility) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForWrite);
  if (!ent) return false;
  m_hidden.emplace_back(id, ent->visibility());
  ent->setVisibility(visibility);
  ent.close();
  LayerStatesRedraw(id);
  return true;
}
