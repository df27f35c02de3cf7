#pragma once
// Proxy graphics: what an entity of a module's class draws, saved with it
// so that a program without the module (or the platform after the module
// went away) still shows it. In a drawing file they stand in the entity's
// AcDbEntity section: group 92 the byte count, then 310 groups of at most
// 127 bytes each.
//
// The bytes (little-endian throughout): a header of two 32-bit words (the
// whole size, the count of records), then the records, each two 32-bit
// words (its size with these 8 bytes, its type) and its data, every value
// on a 4-byte boundary:
//   2  circle: centre (3 doubles), radius, normal (3 doubles);
//   4  circular arc: centre, radius, normal, start vector, sweep (radians,
//      counter-clockwise about the normal), then 0 (an open arc);
//   6  polyline, 7 polygon: the point count (32 bits), then the points;
//   10 text, 36 Unicode text: position, normal, direction, height, width
//      factor, oblique angle, then the string with a zero end (bytes, or
//      UTF-16 code units with a zero unit), padded to 4 bytes;
//   12 xline, 13 ray: two points;
//   14 colour index, 23 lineweight (32 bits), 24 linetype scale (double),
//   20 fill (1 the polygons that follow are filled, 0 not).
//
// What the entity's world draw records (db/giworlddraw.h) is written in
// world coordinates (the model transforms applied, nested draws
// flattened). A trait is written before the first primitive it differs
// for from the one before (starting at ByLayer colour and lineweight and
// linetype scale 1), and the fill before every polygon. An arc drawn
// clockwise is written counter-clockwise from its other end. A filled
// area of several outlines is written as its outlines, unfilled. The
// linetype of a primitive is not written (it takes the entity's).

#include <cstdint>
#include <vector>

#include "db/dbfiler.h"
#include "db/giworlddraw.h"

class AcDbEntity;

namespace dv {

// The largest chunk of a 310 group.
inline constexpr std::size_t kProxyGraphicsChunk = 127;

// A recording's primitives in the proxy-graphics format.
std::vector<std::uint8_t> encodeProxyGraphics(const WorldDrawRecording& drawing);

// Whether an entity's graphics are written with it: an entity of a class a
// module registered (not one of the platform's own, not a proxy).
bool drawsProxyGraphics(const AcDbEntity* ent);

// Removes the 92/310 groups of the AcDbEntity section of items (an
// entity's groups): a module's entity read from a file draws itself again
// at every save, so what the file kept of it is not kept.
void dropProxyGraphics(DxfItems& items);

// In items (an entity's filed groups, dv::writeObjectFields), replaces
// any 92/310 groups of the AcDbEntity section by ent's graphics as it
// draws them now, placed at the end of that section; with write false (a
// drawing whose PROXYGRAPHICS is 0) only removes them. An entity that
// draws nothing gets none. Items without an AcDbEntity section are left as
// they are.
void placeProxyGraphics(AcDbEntity* ent, DxfItems& items, bool write);

}  // namespace dv
