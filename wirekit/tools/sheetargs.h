#pragma once
// Reading the LISP arguments of the sheet, search and plot tools. Each
// reader answers false for a missing item or one of another type; numbers
// are finite.

#include "ads/adscodes.h"
#include "ge/gevec.h"
#include "mfc/cstring.h"

namespace dv::wktools {

bool ArgText(const resbuf* rb, CString& out);
// A real, a 16-bit or a 32-bit integer.
bool ArgNumber(const resbuf* rb, double& out);
// A 16-bit or 32-bit integer.
bool ArgInteger(const resbuf* rb, long& out);
// A 2D point (z 0) or a 3D point.
bool ArgPoint(const resbuf* rb, AcGePoint3d& out);

}  // namespace dv::wktools
