#pragma once
// Coordinate systems: the current UCS and conversions between it and the
// WCS.
//
// The UCS is the identity until a test (or a later UCS command) sets a
// matrix that maps UCS coordinates to WCS ones. The display coordinate
// system is the WCS (the view is a plan view of the WCS with its target at
// the origin). acedTrans takes RTSHORT 0 (WCS), 1 (UCS) or 2 (DCS), or an
// RT3DPOINT extrusion direction for an entity coordinate system (arbitrary
// axis rule); a non-zero `disp` converts a displacement (no translation).
// Entity names as coordinate systems need the drawing and answer RTERROR
// until it is bound.

#include "ads/adscodes.h"
#include "ge/gevec.h"

bool acdbUcs2Wcs(const ads_point p, ads_point q, bool vec);
bool acdbWcs2Ucs(const ads_point p, ads_point q, bool vec);
int acedTrans(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result);

namespace dv {

// False (and no change) for a matrix that cannot be inverted.
bool setUcsMatrix(const AcGeMatrix3d& ucsToWcs);
const AcGeMatrix3d& ucsMatrix();
void resetUcs();

AcGePoint3d ucsToWcs(const AcGePoint3d& p);
AcGePoint3d wcsToUcs(const AcGePoint3d& p);

}  // namespace dv
