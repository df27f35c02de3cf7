#pragma once
// Reversing a wire path (qev_cdir) and ordering wire texts (qev_addwiretext).
//
// WIRDIR (a wire path's cutting direction, written by the wire-path tools):
// after the (1001 . "WIRDIR") head, 1002 "{", 1000 the direction code as
// text (0 clockwise, 1 counter-clockwise), 1042 the diameter of a round
// contour, 1000 a further text, perhaps 1000 "CUTOPEN" or "NOCUTOPEN", and
// 1002 "}". A reversal writes it back flipped in the short form, without
// the open-cut item.
//
// WIRTEXT (a wire text's place in the cutting order): the first 1070 item
// is the 1-based position; the other items are kept as they are.

#include <cstdint>

#include "entry/lispargs.h"

namespace cutshape {

inline constexpr const ACHAR* kWirDirApp = L"WIRDIR";
inline constexpr const ACHAR* kWirTextApp = L"WIRTEXT";

// Turns the polyline round: a wire path (open, more than two vertices,
// vertex 1 on the last) keeps its start point and lead-in and reverses its
// loop; any other polyline reverses whole. Bulges change sign and each
// segment's widths swap; WIRDIR, when the polyline has it, is flipped.
void ReverseWirePath(AcDbObjectId id);

// Puts the inserted text at place (0 first; at or past the end: last) in
// the order of the texts' WIRTEXT positions and renumbers them 1 to N.
void AddWireText(const dv::entry::WorkSet& texts, AcDbObjectId inserted, std::uint32_t place);

}  // namespace cutshape
