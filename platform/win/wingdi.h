#pragma once
// Bitmaps of the graphics device interface, headless: a bitmap is a
// device-independent bitmap (a DIB: a BITMAPINFOHEADER, or the older
// 12-byte BITMAPCOREHEADER, then its colour table and pixels, as a .bmp
// file holds them after its 14-byte file header) kept as its bytes, with
// the name of where it came from for the transcript. Nothing is drawn.
//
// - dv::createDibBitmap makes one from the bytes of a DIB; it refuses
//   bytes that are not one: a header of another size, a width or height of
//   0 or below -2^31, planes other than 1, a bit count other than 1, 4, 8,
//   16, 24 or 32, or fewer bytes than the header, colour table and pixel
//   rows (each padded to 4 bytes; for a compressed DIB its biSizeImage)
//   take. A negative height is a top-down bitmap of that many rows.
// - GetObjectW of a bitmap fills a BITMAP (width, height as a positive
//   row count, bytes per row of the device bitmap, planes, bits per pixel;
//   bmBits null) and answers its size; with no buffer it answers the size
//   a BITMAP takes. DeleteObject frees a bitmap. Both answer 0 for a handle
//   that is no live bitmap (a bitmap deleted already included), never
//   touching it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/wintypes.h"

using HGDIOBJ = void*;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

int GetObjectW(HGDIOBJ object, int bufferSize, LPVOID buffer);
inline int GetObject(HGDIOBJ object, int bufferSize, LPVOID buffer) { return GetObjectW(object, bufferSize, buffer); }
BOOL DeleteObject(HGDIOBJ object);

namespace dv {

// A bitmap holding a copy of the DIB `dib`; null when the bytes are no
// DIB (see above). `source` names where it came from (a drawing's path).
HBITMAP createDibBitmap(const std::uint8_t* dib, std::size_t size, std::wstring source);
// The DIB's bytes and the name it was made with; empty for a handle that
// is no live bitmap.
std::vector<std::uint8_t> bitmapDib(HBITMAP bitmap);
std::wstring bitmapSource(HBITMAP bitmap);
// How many bitmaps are made and not deleted (a window that forgets to
// free the bitmaps it showed leaves them).
std::size_t liveBitmapCount();

}  // namespace dv
