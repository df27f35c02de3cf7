/*
 * Turns LISP resbuf arguments into C++ values and keeps the selection set a worker acts on.
 * CWorkSet tracks two flags: m_valid says m_name holds a set, and m_owned says the holder made
 * that set and must free it. Take, Own and the destructor all pass through Release first, so a set
 * made earlier is freed before another one replaces it.
 */
#include "vidaargs.h"

#include <climits>
#include <cmath>

#include "ads/ads.h"
#include "base/strutil.h"

namespace vida {

bool CWorkSet::Take(const resbuf* rb) {
  // Releasing first means a failed Take leaves the holder empty rather than still holding the
  // previous set.
  Release();
  if (rb == nullptr) return false;
  if (rb->restype == RTPICKS) {
    // The set is borrowed from LISP: m_owned stays false, so Release only forgets it.
    m_name[0] = rb->resval.rlname[0];
    m_name[1] = rb->resval.rlname[1];
    m_valid = true;
    return true;
  }
  if (rb->restype == RTENAME) {
    // With a null set argument, acedSSAdd creates a new set holding the entity, and this holder
    // then owns it.
    if (acedSSAdd(rb->resval.rlname, nullptr, m_name) != RTNORM) return false;
    m_valid = m_owned = true;
    return true;
  }
  return false;
}

void CWorkSet::Own(const ads_name ss) {
  Release();
  m_name[0] = ss[0];
  m_name[1] = ss[1];
  m_valid = m_owned = true;
}

void CWorkSet::Release() {
  if (m_valid && m_owned) acedSSFree(m_name);
  m_name[0] = m_name[1] = 0;
  m_valid = m_owned = false;
}

long CWorkSet::Length() const {
  long n = 0;
  if (!m_valid || acedSSLength(m_name, &n) != RTNORM) return 0;
  return n;
}

bool ReadPoint(const resbuf* rb, AcGePoint3d& out) {
  if (rb == nullptr) return false;
  AcGePoint3d p;
  if (rb->restype == RTPOINT) p.set(rb->resval.rpoint[0], rb->resval.rpoint[1], 0.0);
  else if (rb->restype == RT3DPOINT) p.set(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
  else return false;
  // The check runs on the finished point, so out is untouched when any coordinate is NaN or
  // infinite.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  out = p;
  return true;
}

bool ReadNumber(const resbuf* rb, double& out) {
  if (rb == nullptr) return false;
  switch (rb->restype) {
    case RTSHORT: out = rb->resval.rint; return true;
    case RTLONG: out = rb->resval.rlong; return true;
    case RTREAL:
      if (!std::isfinite(rb->resval.rreal)) return false;
      out = rb->resval.rreal;
      return true;
    default: return false;
  }
}

bool ReadNumberOrRealText(const resbuf* rb, double& out) {
  if (rb != nullptr && rb->restype == RTSTR) {
    const double value = _wtof(rb->resval.rstring ? rb->resval.rstring : L"");
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
  }
  return ReadNumber(rb, out);
}

bool ReadIntegerOrText(const resbuf* rb, int& out) {
  if (rb != nullptr && rb->restype == RTSTR) {
    out = _wtoi(rb->resval.rstring ? rb->resval.rstring : L"");
    return true;
  }
  double value = 0.0;
  if (!ReadNumber(rb, value)) return false;
  // Truncation comes before the range check: 3.9 gives 3, -2.7 gives -2, and 3e9 is refused.
  value = std::trunc(value);
  if (value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

bool ReadText(const resbuf* rb, CString& out) {
  if (rb == nullptr || rb->restype != RTSTR) return false;
  out = rb->resval.rstring ? rb->resval.rstring : L"";
  return true;
}

}  // namespace vida
