#pragma once
// Plain dimensions (ordinate dimensions turned into a leader and a text) as
// qev_fixdim finds them in a selection, one record list per axis.

#include <vector>

#include "autodimengine.h"
#include "db/acdb.h"
#include "mfc/cstring.h"

// A leader is horizontal or vertical within this; a text belongs to a
// leader whose end it lies level with within it.
inline constexpr double kPlainLeaderTol = 0.0001;

// The plain dimensions of one axis: a vertical leader makes a dimension of
// x, a horizontal one a dimension of y.
struct CPlainDimAxis {
  std::vector<CDimPointRecord> records;  // sorted along the axis
  CString layer;                         // the last leader's layer
  int color = 256;                       // and its colour index
};

// Every line, or polyline of two or more vertices, of ids whose last piece
// is horizontal or vertical, and that has a text of ids on its layer level
// with its end (the nearest such text no other leader took), gives a
// record: one point, the leader's start; the leader, the text and the
// text's alignment point. Leaders without a text give nothing.
void CollectPlainDims(const std::vector<AcDbObjectId>& ids, CPlainDimAxis& xs, CPlainDimAxis& ys);
