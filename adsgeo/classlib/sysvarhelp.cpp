/*
 * Wraps acedGetVar and acedSetVar so a caller reads or writes one system variable by name and gets
 * 1 for success or 0 for failure, and builds the table that maps a dimension style's group code to
 * its dimension variable. Getters read into a zero-initialised resbuf and free any string the read
 * returns. Setters build a one-item list, pass it to SetSysVar and release it in SetFromList. The
 * CAdsDimVariables constructor fills the table once from a static row array, and findName and
 * findType scan it linearly by group code.
 */
#include "sysvarhelp.h"

#include <cstdlib>

#include "ads/rbutil.h"
#include "editor/sysvars.h"

int GetSysVarInt(const wchar_t* name, int& value) {
  resbuf rb{};
  // A refused read returns before `value` is touched, so the caller's value survives.
  if (acedGetVar(name, &rb) != RTNORM) return 0;
  // A string variable still answers 1 but leaves `value` as it was. The returned string belongs to
  // the caller and is freed here so it does not leak.
  if (rb.restype == RTSTR) {
    std::free(rb.resval.rstring);
    return 1;
  }
  // Narrowed through short so a 16-bit value keeps its sign when widened to int.
  value = static_cast<short>(rb.resval.rint);
  return 1;
}

int GetSysVarStr(const wchar_t* name, CString& value) {
  resbuf rb{};
  if (acedGetVar(name, &rb) != RTNORM) return 0;
  if (rb.restype == RTSTR) {
    // A null string is stored as empty. A non-string result skips this block, so `value` is
    // unchanged yet the call still answers 1.
    value = rb.resval.rstring ? rb.resval.rstring : L"";
    std::free(rb.resval.rstring);
  }
  return 1;
}

int SetSysVar(const wchar_t* name, const resbuf* value) { return acedSetVar(name, value) == RTNORM ? 1 : 0; }

namespace {

// Sets the variable from a one-item list and releases the list.
int SetFromList(const wchar_t* name, resbuf* list) {
  const int rc = SetSysVar(name, list);
  // The list is released whether or not the set succeeded; the caller never sees it.
  acutRelRb(list);
  return rc;
}

}  // namespace

int SetSysVarInt(const wchar_t* name, int value) {
  // The trailing 0 ends the acutBuildList argument list.
  return SetFromList(name, acutBuildList(RTSHORT, value, 0));
}

int SetSysVarReal(const wchar_t* name, double value) {
  return SetFromList(name, acutBuildList(RTREAL, value, 0));
}

int SetSysVarStr(const wchar_t* name, const CString& value) {
  // Cast to the raw character pointer, because a CString object cannot be passed through
  // acutBuildList's variable arguments.
  return SetFromList(name, acutBuildList(RTSTR, static_cast<const wchar_t*>(value), 0));
}

CAdsDimVariable::CAdsDimVariable(int groupCode, const CString& name, int type)
    : m_nGroupCode(groupCode), m_strName(name), m_nType(type) {}

CAdsDimVariables::CAdsDimVariables() {
  struct Row {
    int code;
    const wchar_t* name;
    int type;
  };
  using V = CAdsDimVariable;
  // Static, so the rows are built once; the constructor copies each into the array in this
  // ascending group-code order.
  static const Row rows[] = {
      {3, L"DIMPOST", V::kString},    {4, L"DIMAPOST", V::kString},   {40, L"DIMSCALE", V::kReal},
      {41, L"DIMASZ", V::kReal},      {42, L"DIMEXO", V::kReal},      {43, L"DIMDLI", V::kReal},
      {44, L"DIMEXE", V::kReal},      {45, L"DIMRND", V::kReal},      {46, L"DIMDLE", V::kReal},
      {47, L"DIMTP", V::kReal},       {48, L"DIMTM", V::kReal},       {71, L"DIMTOL", V::kShort},
      {72, L"DIMLIM", V::kShort},     {73, L"DIMTIH", V::kShort},     {74, L"DIMTOH", V::kShort},
      {75, L"DIMSE1", V::kShort},     {76, L"DIMSE2", V::kShort},     {77, L"DIMTAD", V::kShort},
      {78, L"DIMZIN", V::kShort},     {79, L"DIMAZIN", V::kShort},    {140, L"DIMTXT", V::kReal},
      {141, L"DIMCEN", V::kReal},     {142, L"DIMTSZ", V::kReal},     {143, L"DIMALTF", V::kReal},
      {144, L"DIMLFAC", V::kReal},    {145, L"DIMTVP", V::kReal},     {146, L"DIMTFAC", V::kReal},
      {147, L"DIMGAP", V::kReal},     {148, L"DIMALTRND", V::kReal},  {170, L"DIMALT", V::kShort},
      {171, L"DIMALTD", V::kShort},   {172, L"DIMTOFL", V::kShort},   {173, L"DIMSAH", V::kShort},
      {174, L"DIMTIX", V::kShort},    {175, L"DIMSOXD", V::kShort},   {176, L"DIMCLRD", V::kShort},
      {177, L"DIMCLRE", V::kShort},   {178, L"DIMCLRT", V::kShort},   {179, L"DIMADEC", V::kShort},
      {271, L"DIMDEC", V::kShort},    {272, L"DIMTDEC", V::kShort},   {273, L"DIMALTU", V::kShort},
      {274, L"DIMALTTD", V::kShort},  {275, L"DIMAUNIT", V::kShort},  {276, L"DIMFRAC", V::kShort},
      {277, L"DIMLUNIT", V::kShort},  {278, L"DIMDSEP", V::kShort},   {279, L"DIMTMOVE", V::kShort},
      {280, L"DIMJUST", V::kShort},   {281, L"DIMSD1", V::kShort},    {282, L"DIMSD2", V::kShort},
      {283, L"DIMTOLJ", V::kShort},   {284, L"DIMTZIN", V::kShort},   {285, L"DIMALTZ", V::kShort},
      {286, L"DIMALTTZ", V::kShort},  {288, L"DIMUPT", V::kShort},    {289, L"DIMATFIT", V::kShort},
      {371, L"DIMLWD", V::kShort},    {372, L"DIMLWE", V::kShort},
  };
  for (const Row& row : rows) Add(CAdsDimVariable(row.code, row.name, row.type));
}

// Linear scan. The first entry with the code wins, and an unknown code gives an empty name.
CString CAdsDimVariables::findName(int groupCode) const {
  for (INT_PTR i = 0; i < GetSize(); ++i)
    if (GetAt(i).m_nGroupCode == groupCode) return GetAt(i).m_strName;
  return CString();
}

int CAdsDimVariables::findType(int groupCode) const {
  for (INT_PTR i = 0; i < GetSize(); ++i)
    if (GetAt(i).m_nGroupCode == groupCode) return GetAt(i).m_nType;
  // 0 is kNone, so callers cannot tell an unknown code from an entry typed kNone.
  return 0;
}
// Built during static initialisation, before any caller can look a code up.
const CAdsDimVariables theDimVariables;
