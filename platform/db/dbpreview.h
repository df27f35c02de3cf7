#pragma once
// The preview picture saved in a drawing file. A DXF drawing carries it in
// its THUMBNAILIMAGE section: group 90 the picture's byte count, then 310
// groups of hexadecimal digits holding a device-independent bitmap (a .bmp
// file's bytes after its 14-byte file header). The reader keeps that
// section with the drawing and a save writes it back after OBJECTS (see
// dxffile.h).
//
// acdbGetPreviewBitmapFromDwg reads the file named (a Windows file name,
// win/winpath.h) group by group up to the end of that section, never the
// whole drawing, and answers a bitmap (win/wingdi.h) of the picture, named
// by the path as asked; the caller frees it with DeleteObject. A palette
// is never made (the bitmap keeps its colour table): *palette is null.
// It answers false, with the bitmap null, for a file that is not there or
// not a regular file, that holds no THUMBNAILIMAGE section before 0 EOF,
// whose section holds fewer bytes than its 90 says or a 310 that is not
// hexadecimal, or whose picture is no bitmap createDibBitmap takes. Every
// request is recorded (the path as asked), so that tests see which
// drawings a dialog wanted to show.

#include <string>
#include <vector>

#include "base/acdefs.h"
#include "win/wintypes.h"

bool acdbGetPreviewBitmapFromDwg(const ACHAR* pathName, HBITMAP* bitmap, HPALETTE* palette);

namespace dv {
std::vector<std::wstring> previewRequests();
void clearPreviewRequests();
}  // namespace dv
