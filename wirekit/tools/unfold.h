#pragma once
// qev_key_unfold: the other face of a bent sheet drawn from one face (a
// lightweight polyline) at the thickness, on the picked side, and the
// developed length of every straight and bend written to UNFOLD3.DAT in the
// install folder.

#include "ads/adscodes.h"
#include "ge/gevec.h"
#include "profile.h"

namespace MyCmd_Unfold {

// The call's parameters.
class CUnfold {
 public:
  CUnfold() = default;
  virtual ~CUnfold() = default;

  ads_name m_name = {0, 0};
  AcDbObjectId m_id;
  double m_dPickX = 0.0, m_dPickY = 0.0;
  double m_dThickness = 0.0;
  CString m_strTablePath;
};

}  // namespace MyCmd_Unfold

// Whether the pick point lies right of the direction of travel of the
// nearest line or arc of the list (the first of equally near ones). False,
// flag untouched, for an empty list.
bool FindNearestSegment(const AcGePoint2d& pick, const ProfileList& list, bool& rightSide);

// Offsets drawn-face segment i by t to the side (right of travel when
// rightSide) and joins it to the offset face so far, closing a gap with a
// fill arc about the corner; appends to the source and offset lists. False
// when the face cannot be continued here (an arc's radius would go below
// zero, or the offset meets the previous one other than at its end).
bool UnfoldSegment(const ProfileList& drawn, std::size_t i, bool rightSide, double t, ProfileList& source,
                   ProfileList& offset);
