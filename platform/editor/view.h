#pragma once
// The drawing view as far as headless work needs it.
//
// One pixel is a settable number of drawing units (default 0.1), whatever
// ZOOM does: picks and pick boxes do not depend on the view. Pixel (0, 0) is
// the world origin; pixel x grows with world x and pixel y downwards (world y
// decreasing), as on a screen. The view keeps the list of previous views
// that ZOOM "Previous" walks back (at most 10).

#include "ads/adscodes.h"
#include "editor/edwindow.h"
#include "ge/gevec.h"

bool acedCoordFromPixelToWorld(const CPoint& ptIn, AcGePoint3d& ptOut);
bool acedCoordFromPixelToWorld(int windnum, CPoint ptIn, ads_point ptOut);

namespace dv {

double pixelSize();
// False (and no change) for a size that is not positive.
bool setPixelSize(double drawingUnits);

// The previous views: ZOOM pushes the view it leaves, "Previous" pops one.
void pushPreviousView();
bool popPreviousView();
int previousViewCount();
void resetView();

}  // namespace dv
