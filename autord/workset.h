#pragma once
// The selection set a worker works on: a set handed in by LISP, used as it
// is and never freed here (LISP still names it), or a one-entity set made
// from an entity name, which the holder frees when it ends.

#include "ads/ads.h"

namespace autord {

class CWorkSet {
 public:
  CWorkSet() = default;
  ~CWorkSet() {
    if (m_owned) acedSSFree(m_name);
  }
  CWorkSet(const CWorkSet&) = delete;
  CWorkSet& operator=(const CWorkSet&) = delete;

  // RTPICKS: the set itself; RTENAME: a new set holding the entity. False
  // for another or a missing argument, or when the set cannot be made.
  bool Take(const resbuf* rb) {
    if (rb == nullptr) return false;
    if (rb->restype == RTPICKS) {
      m_name[0] = rb->resval.rlname[0];
      m_name[1] = rb->resval.rlname[1];
      return true;
    }
    if (rb->restype != RTENAME || acedSSAdd(rb->resval.rlname, nullptr, m_name) != RTNORM) return false;
    m_owned = true;
    return true;
  }
  const ads_name& Name() const { return m_name; }
  long Length() const {
    long n = 0;
    return acedSSLength(m_name, &n) == RTNORM ? n : 0;
  }

 private:
  ads_name m_name = {0, 0};
  bool m_owned = false;
};

}  // namespace autord
