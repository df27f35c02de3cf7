#pragma once
// Reading VIDA's LISP arguments. Every reader answers false for a missing
// argument (null) or one of another type, leaving its output as it was.

#include "ads/adscodes.h"
#include "ge/gevec.h"
#include "mfc/cstring.h"

namespace vida {

// The selection a worker works on: a selection set given by LISP (used as
// it is, never freed here), or a one-entity set made from an entity name,
// which this holder frees when it ends (or when it takes another set).
class CWorkSet {
 public:
  CWorkSet() = default;
  ~CWorkSet() { Release(); }
  CWorkSet(const CWorkSet&) = delete;
  CWorkSet& operator=(const CWorkSet&) = delete;

  // RTPICKS: the set itself; RTENAME: a new set holding the entity. False
  // for another type, or when the set cannot be made.
  bool Take(const resbuf* rb);
  // A set the holder owns from now on (a pick's result), or none.
  void Own(const ads_name ss);
  // Frees the set when the holder made it, and forgets it.
  void Release();

  bool IsSet() const { return m_valid; }
  const ads_name& Name() const { return m_name; }
  // The set's length; 0 for no set.
  long Length() const;

 private:
  ads_name m_name = {0, 0};
  bool m_valid = false;
  bool m_owned = false;
};

// RTPOINT (z 0) or RT3DPOINT with finite coordinates.
bool ReadPoint(const resbuf* rb, AcGePoint3d& out);
// RTREAL (finite), RTSHORT or RTLONG.
bool ReadNumber(const resbuf* rb, double& out);
// A number, or a text read with _wtof (a text that reads as no finite
// number is refused).
bool ReadNumberOrRealText(const resbuf* rb, double& out);
// A number truncated toward zero (within the integer range), or a text read
// with _wtoi.
bool ReadIntegerOrText(const resbuf* rb, int& out);
bool ReadText(const resbuf* rb, CString& out);

}  // namespace vida
