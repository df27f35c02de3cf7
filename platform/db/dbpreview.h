#pragma once
// The preview picture saved in a drawing file. The drawings here are DXF
// files, which hold none: acdbGetPreviewBitmapFromDwg answers false and
// leaves the bitmap and palette null. Every request is recorded (the path
// as asked), so that tests see which drawings a dialog wanted to show.

#include <string>
#include <vector>

#include "base/acdefs.h"
#include "win/wintypes.h"

bool acdbGetPreviewBitmapFromDwg(const ACHAR* pathName, HBITMAP* bitmap, HPALETTE* palette);

namespace dv {
std::vector<std::wstring> previewRequests();
void clearPreviewRequests();
}  // namespace dv
