#pragma once
// The one factory of Autord's ordinate dimensions and the finishing steps
// its callers share. Every setting a dimension needs is carried as a
// dimension-variable override on the dimension; no dimension style is
// made, named or changed.

#include "dazcfg.h"
#include "db/acdb.h"

// A new ordinate dimension (not in the drawing; the caller owns it) with
// the overrides of the text settings: DIMTOH, DIMTIH off, DIMTAD, DIMJUST
// 0, DIMTXT, DIMDEC (BLOCK_DEC for a mark point, else DIMPREC), DIMLFAC,
// DIMEXO, DIMGAP, DIMTXSTY, DIMCLRT, DIMSCALE, DIMZIN. Its origin is not
// set. Also stored in *out.
AcDbOrdinateDimension* CreateOrdinateDim(AcDbOrdinateDimension** out, const CDimTextConfig& text, bool useXAxis,
                                         bool isMarkPoint, const AcGePoint3d& definingPoint,
                                         const AcGePoint3d& leaderEnd);

// Half values away from zero, in double precision; a value whose scaled
// form lies in (-1e-6, 0] gives +0, so it never earns a minus sign.
double RoundToDecimals(double x, int decimals);

// "<>", or "-<>" when ADIM_PLUS is 1 and the signed coordinate rounded to
// DIMPREC decimals is below 0.
const ACHAR* OrdinateDimText(const CAutoDimConfig& cfg, double signedCoordinate);

// The finishing steps before the append: origin, layer DIMLAYER (on
// sub-entities, hidden layers refused), colour DIM_LINECOLOR, the text, and
// DIMCLRD, DIMCLRE from DIM_LINECOLOR. The text's sign is tested on
// point's coordinate minus the origin's along the dimension's axis.
void FinishOrdinateDim(AcDbOrdinateDimension* dim, const CAutoDimConfig& cfg, const AcGePoint3d& origin,
                       const AcGePoint3d& point);

// Appends the dimension to model space; deletes it and answers the null id
// when that fails.
AcDbObjectId AppendOrdinateDim(AcDbOrdinateDimension* dim);
