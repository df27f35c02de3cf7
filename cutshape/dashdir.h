#pragma once
// Cutting-direction markers on polylines (qev_dashdir): a start marker at
// vertex 0 and an arrowhead at the end of every segment, pointing the way
// the path runs. A polyline lists its markers in its DASHDIROBJECT xdata
// (one 1000 item per marker, its handle in hexadecimal, the start marker
// first, then the arrowheads in segment order); a second call takes them
// off again.

#include "dashdirobject.h"

namespace cutshape {

inline constexpr const ACHAR* kDashDirApp = L"DASHDIROBJECT";

// What qev_dashdir hands to each polyline.
struct stDashDirTemplate {
  double size = 2.0;
  double openAngle = CDashDirObject::kDefaultOpenAngle;
  Adesk::UInt16 arrowColor = 2;
  Adesk::UInt16 startColor = 2;
};

// Takes the entity's markers off when it lists any that could be erased
// (and removes its DASHDIROBJECT xdata in any case); otherwise, for a
// lightweight polyline, makes new markers on the current layer and lists
// them.
void ToggleDashDir(AcDbObjectId id, const stDashDirTemplate& tmpl);

}  // namespace cutshape
