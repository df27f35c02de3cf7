#pragma once
// Four-line paths (qev_4line): wire paths that cut a closed contour in two
// passes. The first group ("NOCUTOPEN") follows the contour between the
// given points but leaves a short piece uncut at each, so the part stays
// held; the second group ("CUTOPEN") cuts those pieces, each from its own
// lead-in, overlapping the first cut by d4. Every path is an open polyline:
// a straight lead-in from off the contour, contour pieces (lines and arc
// pieces with exact bulges), a straight lead-out.
//
// "S" mode: every point starts an uncut piece d1 long, ahead of it against
// the first group's travel; the first group runs from each point to
// shortly before the next, the second has one short path per point.
// Paired mode: points come in pairs; the first-group path of a pair runs
// from its odd point to its even point, the second-group path from the odd
// point the other way to d4 past the even point of the pair before.
//
// Each call starts with its first point odd. A point that lies on no
// segment of the contour is passed over: it makes no record and, in paired
// mode, counts as neither odd nor even. In "S" mode the records are sorted
// along the contour (by segment, then along the segment); a first-group
// path between two points of one segment runs straight along the piece
// between them, and is not made when the uncut piece of the later point
// reaches back past the earlier one.

#include <vector>

#include "db/dbpl.h"
#include "mfc/cstring.h"
#include "plseg.h"
#include "tangent.h"

// One point of the command: the contour segment it lies on and its
// construction points (lead point, the point, then P, Q or P1, Q1, P2, Q2).
struct stFourLinePoint {
  stPlineSeg seg;
  std::vector<stBulgePoint> points;
};

// Paired mode: 2 points for an odd point (lead point d2 off the contour,
// the point), 4 for an even one (lead point d3 off, the point, P d4 ahead,
// Q d3 off P). Answers the contour's direction (0 clockwise, 1
// counter-clockwise) or its negative failure code (record left empty).
int MakeFourLinePoint(const AcDbPolyline* contour, const AcGePoint3d* pt, double d1, double d2, double d3, int want,
                      CString side, double d4, stFourLinePoint* rec, bool odd);
// "S" mode: 6 points (lead point, the point, P1 d1 ahead, Q1, P2 d1 + d4
// ahead, Q2). Answers as MakeFourLinePoint.
int MakeFourLinePointS(const AcDbPolyline* contour, const AcGePoint3d* pt, double d1, double d2, double d3, int want,
                       CString side, double d4, stFourLinePoint* rec);
int CalcFourLinePointS(const AcDbPolyline* contour, const AcGePoint3d* pt, double d1, double d2, double d3, int want,
                       CString side, double d4, stFourLinePoint* rec);

// The paths of one mode, written to model space (first group, then
// second) with WIRDIR in the long form. g is the tab offset of the "S"
// mode's second group. Answer the number of paths made.
int BuildFourLinePathsS(const AcDbPolyline* contour, int want, int dir, const CString& side, const CString& layer,
                        std::vector<stFourLinePoint>& records, double g);
int BuildFourLinePathsPaired(const AcDbPolyline* contour, int want, int dir, const CString& side,
                             const CString& layer, const std::vector<stFourLinePoint>& odd,
                             const std::vector<stFourLinePoint>& even);
