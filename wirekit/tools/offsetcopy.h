#pragma once
// qev_op_offset: an offset copy of one lightweight polyline. A closed
// contour grows for a positive distance and shrinks for a negative one,
// whatever the direction of its vertices; a wire path is offset as its
// contour and keeps its start point; any other open polyline keeps its two
// end points and moves its middle part. The copy can carry the source's
// xdata and, when the source stays, name it in WC_ANG_OFFSET.

#include <memory>

#include "db/dbpl.h"
#include "mfc/cstring.h"

// The arguments of one call (strings upper-cased).
struct stOffsetCopyParam {
  double m_dDist = 0.0;           // positive outward (an open polyline: toward its start)
  CString m_strErase;             // "Y" erases the source
  CString m_strLayer;             // layer of the copy
  CString m_strCopyXData = L"Y";  // "Y" copies the source's xdata
  CString m_strKeepStart = L"Y";  // "N": a wire path's copy is its closed contour, linked to the source
};

// The application that names the source on a copy of a wire path's contour.
inline constexpr const wchar_t* kOffsetLinkApp = L"WC_ANG_OFFSET";

// The contour offset outward by d (inward for a negative d), decided by
// area: null when the contour is not closed or the offset does not give one
// polyline.
std::unique_ptr<AcDbPolyline> OffsetClosedOutward(const AcDbPolyline* contour, double d);

// The two strategies; each leaves result null when it does not apply.
void BuildOffsetCopy(const AcDbPolyline* source, std::unique_ptr<AcDbPolyline>& result, const stOffsetCopyParam& prm);
void BuildOffsetCopyAlt(const AcDbPolyline* source, std::unique_ptr<AcDbPolyline>& result,
                        const stOffsetCopyParam& prm);
