/*
 * Copies dimension settings into the drawing's dimension system variables. Each item of a style
 * record, and each 1070 code of a dimension's "ACAD" overrides, is mapped through theDimVariables
 * to a variable name and kind. setDimVariable then writes that variable, and it does the writing
 * for both paths; an empty name sets nothing.
 */
#include "adsrecord.h"

#include "sysvarhelp.h"

namespace {

// Items of the override block.
constexpr int kXdString = 1000;
constexpr int kXdControl = 1002;
constexpr int kXdReal = 1040;
constexpr int kXdShort = 1070;

// A control item with a null string counts as no brace.
bool isClosingBrace(const resbuf* rb) {
  return rb->restype == kXdControl && rb->resval.rstring && CString(rb->resval.rstring) == L"}";
}

void setDimVariable(const CString& name, int type, const resbuf* item) {
  if (name.IsEmpty()) return;
  switch (type) {
    case CAdsDimVariable::kString:
      SetSysVarStr(name.GetString(), CAdsResbuf::GetStr(item->resval));
      break;
    case CAdsDimVariable::kReal:
      SetSysVarReal(name.GetString(), item->resval.rreal);
      break;
    case CAdsDimVariable::kShort:
      SetSysVarInt(name.GetString(), item->resval.rint);
      break;
    default:
      break;
  }
}

}  // namespace

void CAdsResbufTableRecord::Get(CAdsEntity& entity) {
  entity = CAdsEntity(theBlockTable.ObjectName(m_strName));
  Release();
  if (!entity.IsNull()) m_pList = entity.Get(1);
}

int CAdsResbufTableRecord::Create(const CString& name) {
  m_strName = name;
  CAdsEntity made;
  return Make(made);
}

void CAdsResbufDimStyleTableRecord::setDimStylToSystemVariable(resbuf* item) {
  if (!item) return;
  const int type = theDimVariables.findType(item->restype);
  setDimVariable(theDimVariables.findName(item->restype), type, item);
}

void CAdsResbufDimStyleTableRecord::setToCurence() const {
  if (!m_pList || !m_pList->rbnext) return;
  SetSysVarStr(L"DIMSTYLE", GetStr(m_pList->rbnext->resval));
  // The walk starts at the record name item that DIMSTYLE was set from above; the leading group 0
  // item is never visited.
  for (resbuf* rb = m_pList->rbnext; rb; rb = rb->rbnext) setDimStylToSystemVariable(rb);
}

void CAdsResbufDimension::setOverrideToSystemVariable() {
  CAdsResbufXData xdata;
  if (!getXData(xdata)) return;
  resbuf* last = nullptr;
  const resbuf* app = xdata.findXdata(L"ACAD", last);
  if (!app) return;
  const resbuf* tag = app->rbnext;
  if (!tag || tag->restype != kXdString || GetStr(tag->resval) != L"DSTYLE") return;
  const resbuf* open = tag->rbnext;
  if (!open) return;
  // Steps two items at a time, code then value: (1070 40)(1040 2.5)(1070 77)(1070 1)(1002 "}")
  // sets the variable found for 40 to 2.5 and the one for 77 to 1, then stops at the brace.
  for (const resbuf* code = open->rbnext; code; code = code->rbnext ? code->rbnext->rbnext : nullptr) {
    if (code->restype == kDxfRegApp || isClosingBrace(code)) break;
    const resbuf* value = code->rbnext;
    if (!value || value->restype == kDxfRegApp || isClosingBrace(value)) break;
    // A code item of another type is skipped together with its value.
    if (code->restype != kXdShort) continue;
    const CString name = theDimVariables.findName(code->resval.rint);
    if (value->restype == kXdShort) setDimVariable(name, CAdsDimVariable::kShort, value);
    else if (value->restype == kXdReal) setDimVariable(name, CAdsDimVariable::kReal, value);
  }
}
