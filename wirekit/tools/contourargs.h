#pragma once
// Helpers shared by the contour tools (refit, linking, splines and ellipses,
// steps, offsets): the yes flag of their arguments and vertex access. The
// arguments themselves are read with the entry's cursor (entry/lispargs.h).

#include "db/dbpl.h"
#include "ge/gevec.h"
#include "mfc/cstring.h"

namespace wirekit::contour {

// "Y" or "YES", in any case.
inline bool IsYes(CString text) {
  text.MakeUpper();
  return text == L"Y" || text == L"YES";
}

// Vertex i of a polyline in its plane.
inline AcGePoint2d Vertex(const AcDbPolyline* pl, unsigned int i) {
  AcGePoint2d p;
  pl->getPointAt(i, p);
  return p;
}

}  // namespace wirekit::contour
