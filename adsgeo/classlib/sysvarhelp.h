#pragma once
// Reading and writing one system variable, and the dimension-variable table
// that maps a dimension style's group code to the variable holding that
// setting.
//
// The helpers answer 1 on success and 0 otherwise; a getter leaves `value`
// as it was when the platform refuses the read. GetSysVarInt takes the
// 16-bit value as the platform gives it (for variables that hold shorts),
// GetSysVarStr the string (for string variables); neither checks the type.

#include "adsbase.h"
#include "ads/adscodes.h"
#include "mfc/carray.h"
#include "mfc/cstring.h"

int GetSysVarInt(const wchar_t* name, int& value);
int GetSysVarStr(const wchar_t* name, CString& value);
int SetSysVar(const wchar_t* name, const resbuf* value);
int SetSysVarInt(const wchar_t* name, int value);
int SetSysVarReal(const wchar_t* name, double value);
int SetSysVarStr(const wchar_t* name, const CString& value);

// One row of the table: the group code, the variable's name and the kind of
// its value.
class CAdsDimVariable : public CAdsBase {
 public:
  enum ValueType { kNone = 0, kString = 1, kReal = 2, kShort = 3 };

  CAdsDimVariable() = default;
  CAdsDimVariable(int groupCode, const CString& name, int type);
  ~CAdsDimVariable() override = default;

  int m_nGroupCode = 0;
  CString m_strName;
  int m_nType = kNone;
};

// The 59 dimension variables in ascending group-code order, filled by the
// constructor and read-only afterwards. Group 279 is DIMTMOVE, the name the
// platform's system variable has.
class CAdsDimVariables : public CArray<CAdsDimVariable, const CAdsDimVariable&> {
 public:
  CAdsDimVariables();
  ~CAdsDimVariables() override = default;

  // The name of the entry with that group code; empty when there is none.
  CString findName(int groupCode) const;
  // Its value type; 0 when there is none.
  int findType(int groupCode) const;
};

// The module's table, made at load.
extern const CAdsDimVariables theDimVariables;
