/*
 * Sets a system variable for the span of an operation and puts back the value read before it,
 * keeping that value in one result buffer that is freed when it holds a string.
 */
#include "sysvarguard.h"

#include <cstdlib>

#include "ads/rbutil.h"
#include "editor/sysvars.h"

CSysVarGuard::~CSysVarGuard() { Restore(); }

void CSysVarGuard::SaveAndSetShort(const ACHAR* name, short value, bool restore) {
  resbuf rb{};
  rb.restype = RTSHORT;
  rb.resval.rint = value;
  Arm(name, &rb, restore);
}

void CSysVarGuard::SaveAndSetReal(const ACHAR* name, double value) {
  resbuf rb{};
  rb.restype = RTREAL;
  rb.resval.rreal = value;
  Arm(name, &rb, true);
}

void CSysVarGuard::SaveAndSet(const ACHAR* name, const resbuf* value, bool restore) { Arm(name, value, restore); }

void CSysVarGuard::Arm(const ACHAR* name, const resbuf* value, bool restore) {
  // An armed guard gives back its earlier variable before taking on a new one.
  Restore();
  m_name = name;
  m_restore = restore;
  m_armed = true;
  m_saved = resbuf{};
  m_haveSaved = acedGetVar(name, &m_saved) == RTNORM;
  // A failed read leaves m_saved empty and m_haveSaved false, so Restore writes nothing back.
  if (!m_haveSaved) DropSaved();
  acedSetVar(name, value);
}

void CSysVarGuard::Restore() {
  if (!m_armed) return;
  if (m_haveSaved && m_restore) {
    // Cleared so acedSetVar is handed this one buffer alone, never a chain.
    m_saved.rbnext = nullptr;
    acedSetVar(m_name, &m_saved);
  }
  // Frees a string value read by Arm, then disarms, so later calls and the destructor do nothing.
  DropSaved();
  m_armed = false;
  m_name.Empty();
}

void CSysVarGuard::DropSaved() {
  // acedGetVar hands out a string value as a copy the caller frees.
  if (m_haveSaved && m_saved.restype == RTSTR) std::free(m_saved.resval.rstring);
  m_saved = resbuf{};
  m_haveSaved = false;
}
