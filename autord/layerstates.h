#pragma once
// Guards of an automatic dimensioning run with free text placement: the
// layers' off, frozen and locked states and the current layer, switched for
// the run and put back when the guard ends; and entities made invisible for
// the run and shown again when the guard ends. Both work on the working
// drawing; an object that does not open is passed over silently.

#include <vector>

#include "db/acdb.h"

class CMyLayerFuns {
 public:
  CMyLayerFuns() = default;
  // Puts back the current layer, then every remembered layer's state. The
  // current layer goes first: the remembered frozen state of the layer that
  // was current during the run would otherwise be refused.
  virtual ~CMyLayerFuns();
  CMyLayerFuns(const CMyLayerFuns&) = delete;
  CMyLayerFuns& operator=(const CMyLayerFuns&) = delete;

  // Remembers the current layer and, in table order, every layer's off,
  // frozen and locked state.
  void SaveLayerStates();
  // Every remembered layer: its present state remembered, then off, frozen
  // and locked set to flag (false: on, thawed, unlocked).
  void SetAllLayerStates(bool flag);
  // The layer of that name, made (default properties) when the drawing has
  // none; it is not remembered, so a layer made here stays as made.
  AcDbObjectId RememberLayer(const ACHAR* name);

 private:
  struct LayerState {
    AcDbObjectId id;
    unsigned char off = 0, frozen = 0, locked = 0;
  };
  AcDbObjectId m_idCurrent;
  std::vector<LayerState> m_states;
};

// Makes the named layer current (nothing when the drawing has none).
void SetCurrentLayerByName(const ACHAR* name);

class CEntityHider {
 public:
  CEntityHider() = default;
  // Every hidden entity gets its former visibility back, in the order hidden.
  ~CEntityHider();
  CEntityHider(const CEntityHider&) = delete;
  CEntityHider& operator=(const CEntityHider&) = delete;

  // Remembers the entity's visibility and sets the given one (with its
  // sub-entities); false when it does not open for write.
  bool Hide(AcDbObjectId id, AcDb::Visibility visibility = AcDb::kInvisible);

 private:
  std::vector<std::pair<AcDbObjectId, AcDb::Visibility>> m_hidden;
};
