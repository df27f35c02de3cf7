#pragma once
// CSysVarGuard: sets a system variable for the length of an operation and
// puts its old value back.
//
// A set-up reads the variable (acedGetVar) and then sets the new value
// (acedSetVar); Restore sets the value it read. When the read fails there is
// no old value, and Restore sets nothing (it never writes a value it did not
// read). Restore runs once: a second call, and the destructor after it, do
// nothing; a guard that was never restored restores when it is destroyed, so
// every way out of the caller's scope restores. A new set-up on a guard that
// is still armed restores the earlier variable first. Two guards on the same
// variable restore in reverse order when they live on one stack.
//
// A set-up told not to restore (restore false) reads and sets all the same,
// but its Restore puts nothing back. SaveAndSet takes the new value as a
// result buffer of any type.

#include "ads/adscodes.h"
#include "mfc/cstring.h"

class CSysVarGuard {
 public:
  CSysVarGuard() = default;
  ~CSysVarGuard();
  CSysVarGuard(const CSysVarGuard&) = delete;
  CSysVarGuard& operator=(const CSysVarGuard&) = delete;

  void SaveAndSetShort(const ACHAR* name, short value, bool restore = true);
  void SaveAndSetReal(const ACHAR* name, double value);
  void SaveAndSet(const ACHAR* name, const resbuf* value, bool restore = true);
  void Restore();

  // Whether the set-up could read the old value (what Restore would set).
  bool HasSavedValue() const { return m_haveSaved; }

 private:
  void Arm(const ACHAR* name, const resbuf* value, bool restore);
  void DropSaved();

  CString m_name;
  resbuf m_saved{};
  bool m_haveSaved = false;
  bool m_restore = true;
  bool m_armed = false;
};
