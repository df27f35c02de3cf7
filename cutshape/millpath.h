#pragma once
// The milling tools' shared pieces: chords of polyline segments, their
// directions and the orientation of a contour by its interior angles.

#include <optional>

#include "ads/ads.h"
#include "db/dbpl.h"
#include "ge/gevec.h"

namespace cutshape {

// The chord of a line or arc segment, start to end.
struct SegChord {
  AcGePoint2d start;
  AcGePoint2d end;
};
// The chord of segment i; none for an index that is no segment and for
// coincident vertices. With asClosed the polyline counts as closed.
std::optional<SegChord> SegChordOf(const AcDbPolyline* pl, int i, bool asClosed);
// The chord's direction in [0, 2pi).
double LineDirAngle(const SegChord& c);
// Whether the angles between consecutive chords add up to the interior
// angles of a counter-clockwise polygon (within 0.1). A pair with a missing
// chord adds nothing.
bool InteriorAnglesCounterClockwise(const AcDbPolyline* pl, bool asClosed);

void DrawMillPathBand(const resbuf* args);
int DrawMillReliefCmd(const resbuf* args);

}  // namespace cutshape
