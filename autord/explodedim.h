#pragma once
// Ordinate dimensions turned into plain entities: one lightweight polyline
// along the leader lines and one single-line text with the value shown,
// where the dimension's text stood; the text carries TEXT0 xdata with the
// value as a number.

#include "db/acdb.h"

// The TEXT0 value of an exploded dimension: rounded to this many decimals.
inline constexpr int kText0Decimals = 6;

// Writes TEXT0 { value } on the entity.
bool WriteText0(AcDbObjectId id, double value);

// The polyline and the text; the dimension is erased only once both are in
// the drawing. True when a text was made; false when the id is no ordinate
// dimension, it has no text, or an append failed (the dimension is then
// kept and nothing of it stays behind).
bool ExplodeOrdinateDim(AcDbObjectId id);
// The polyline only (the dimension erased once it is in the drawing); the
// text position and whether the text is aligned on its left (the leader
// runs toward +x or +y) go to the out values.
bool ExplodeOrdinateDimPlain(AcDbObjectId id, AcGePoint3d& textPosition, int& alignedLeft);
