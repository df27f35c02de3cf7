#include "getext.h"

namespace {

// Texts and inserts share their rule: the same point and the same string.
bool SamePlaceAndString(const CGePiont& p1, const CString& s1, const CGePiont& p2, const CString& s2) {
  return p1 == p2 && s1.Compare(s2) == 0;
}

}  // namespace

bool CGeText::operator==(const CGeText& o) const {
  return SamePlaceAndString(m_ptInsert, m_strText, o.m_ptInsert, o.m_strText);
}

bool CGeInsert::operator==(const CGeInsert& o) const {
  return SamePlaceAndString(m_ptInsert, m_strName, o.m_ptInsert, o.m_strName);
}
