#pragma once
// qev_wcselect (ename decimals): the LWPOLYLINEs or CIRCLEs of the drawing
// equal to the picked one (same layer and colour, and for circles area and
// circumference, for polylines vertex count, length and area, equal within
// 0.1 to the power of the decimals), the picked one first, chained by
// nearest neighbour from it. The library tolerance is changed only while
// the contours are compared.

#include "adsbase.h"

int LispWcSelect();
// The equal contours as a new set (not freed here); 0 when the drawing set
// cannot be taken over.
int SelectEqualContours(const CAdsName& picked, const CAdsName& drawing, int decimals, CAdsSelectionSets& result);
