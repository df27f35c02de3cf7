#pragma once
// Reading Cutshape's LISP arguments: numbers given as a real, a short or a
// long, and the working selection set of an argument that is a set or one
// entity name.

#include <cstdint>

#include "ads/ads.h"

namespace cutshape {

inline bool IsNumberArg(const resbuf* rb) {
  return rb != nullptr && (rb->restype == RTREAL || rb->restype == RTSHORT || rb->restype == RTLONG);
}
// The value of a number argument (IsNumberArg).
inline double NumberArg(const resbuf* rb) {
  if (rb->restype == RTREAL) return rb->resval.rreal;
  if (rb->restype == RTSHORT) return rb->resval.rint;
  return rb->resval.rlong;
}
// A number argument as an integer, a real truncated towards zero (one out
// of the 32-bit range saturates; NaN counts as 0).
inline std::int32_t IntegerArg(const resbuf* rb) {
  if (rb->restype != RTREAL) return static_cast<std::int32_t>(NumberArg(rb));
  const double v = rb->resval.rreal;
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// The working set of an argument: the set itself, or a new set holding the
// one entity, which the holder frees when it ends.
class WorkingSet {
 public:
  // False when the argument is neither a set nor an entity name.
  bool Take(const resbuf* rb) {
    if (rb == nullptr) return false;
    if (rb->restype == RTPICKS) {
      m_name[0] = rb->resval.rlname[0];
      m_name[1] = rb->resval.rlname[1];
      return true;
    }
    if (rb->restype != RTENAME) return false;
    ads_name ent = {rb->resval.rlname[0], rb->resval.rlname[1]};
    if (acedSSAdd(ent, nullptr, m_name) != RTNORM) {
      acedSSAdd(nullptr, nullptr, m_name);  // an empty set for a name no entity has
    }
    m_owned = true;
    m_fromName = true;
    return true;
  }
  // Whether the argument was an entity name (a name no live entity has
  // gives an empty set).
  bool FromEntityName() const { return m_fromName; }
  ~WorkingSet() {
    if (m_owned) acedSSFree(m_name);
  }
  const std::int64_t* name() const { return m_name; }
  Adesk::Int32 Length() const {
    Adesk::Int32 n = 0;
    if (acedSSLength(m_name, &n) != RTNORM) return 0;
    return n;
  }
  // The object id of member i; null when it has none.
  AcDbObjectId IdAt(Adesk::Int32 i) const {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(m_name, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) return AcDbObjectId();
    return id;
  }

 private:
  ads_name m_name = {0, 0};
  bool m_owned = false;
  bool m_fromName = false;
};

}  // namespace cutshape
