#pragma once
// System variables: a registry of names with a value type, a default, a
// read-only flag and a valid range, read and written through acedGetVar and
// acedSetVar.
//
// - Names are matched without regard to case.
// - acedGetVar fills the caller's result buffer (restype and value; rbnext is
//   left as it was). A string value is a new string from acutNewString that
//   the caller releases (acutRelRb of a heap buffer does it, free() for a
//   buffer on the stack).
// - acedSetVar takes the first item of the list and refuses (RTERROR, the
//   value unchanged) an unknown name, a read-only variable, a null value, a
//   value of another type and a value out of range. A short or a long is
//   accepted for a real variable, a long for a short variable when it lies in
//   the variable's range, a 2D point for a 3D one (z 0) and the other way.
// - A variable may be held outside the editor (by the document or the
//   drawing): it is registered with read and write functions, and acedGetVar
//   and acedSetVar go through them. Until the drawing binds its variables
//   (CLAYER, DIMSTYLE, the DIM variables, LUNITS and LUPREC: editor/docdb.h),
//   the editor holds their values itself.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/adscodes.h"
#include "ge/gevec.h"

int acedGetVar(const ACHAR* name, resbuf* result);
int acedSetVar(const ACHAR* name, const resbuf* value);

namespace dv {

// One value of a variable. `type` is RTSHORT, RTLONG, RTREAL, RTSTR, RTPOINT
// or RT3DPOINT; integer holds shorts and longs.
struct SysVarValue {
  int type = RTNONE;
  std::int32_t integer = 0;
  double real = 0.0;
  std::wstring text;
  AcGePoint3d point;

  static SysVarValue shortValue(int v);
  static SysVarValue longValue(std::int32_t v);
  static SysVarValue realValue(double v);
  static SysVarValue stringValue(std::wstring v);
  static SysVarValue pointValue(const AcGePoint3d& p, int type = RT3DPOINT);
  bool operator==(const SysVarValue& other) const;
};

struct SysVarDef {
  std::wstring name;
  int type = RTSHORT;
  SysVarValue initial;  // the default; a function for values known only at run time
  std::function<SysVarValue()> initialFn;
  bool readOnly = false;
  // Valid range of a number (inclusive); shorts are also limited to 16 bits.
  std::optional<double> min, max;
  // Further check of a value already of the right type and in range.
  std::function<bool(const SysVarValue&)> validate;
  // A variable held outside the editor: its value is read and written here.
  // write answers false to refuse the value.
  std::function<SysVarValue()> read;
  std::function<bool(const SysVarValue&)> write;
};

// Adds a variable, or replaces the one of the same name.
void registerSysVar(SysVarDef def);
// Moves an existing variable's storage outside the editor (the drawing binds
// its variables this way). A null read returns the variable to the editor's
// own store. False for an unknown name.
bool bindSysVar(std::wstring_view name, std::function<SysVarValue()> read,
                std::function<bool(const SysVarValue&)> write);
bool isSysVar(std::wstring_view name);
const SysVarDef* findSysVar(std::wstring_view name);
std::vector<std::wstring> sysVarNames();

std::optional<SysVarValue> getSysVar(std::wstring_view name);
// The host's own change of a variable: read-only variables too, with the
// same type and range checks as acedSetVar.
bool setSysVarInternal(std::wstring_view name, const SysVarValue& value);
// Every variable held by the editor back to its default.
void resetSysVars();

// Convenience readers for platform code (0, 0.0 or "" for an unknown name).
int sysVarShort(std::wstring_view name);
double sysVarReal(std::wstring_view name);
std::wstring sysVarString(std::wstring_view name);

}  // namespace dv
