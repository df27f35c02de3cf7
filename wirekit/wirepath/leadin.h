#pragma once
// Lead-in calculators: the first points of a wire path at its cut-in point
// on a closed contour, for a cut-in point on a line segment and on an arc
// segment.
//
// A calculator fills a stLeadInResult: the contour segment at the cut-in
// point, the cut point T where the lead-in meets the contour, and the lead
// points in path order:
//   no start hole:  (L, 0), (T, b1)
//   start hole:     (L, 0), (H, beta), (E, b1), (E', beta)
// L is the start point, H the apex of the round start-hole notch, E the
// chord end ahead of T in the cutting direction and E' the one behind it,
// beta the bulge of each half of the notch arc, and b1 the bulge of the
// contour piece from T (or E) to the end of T's segment in the cutting
// direction (0 on a line). A calculator appends nothing, two points or four.
//
// Conventions fixed here:
// - Directions: the contour direction code is 0 clockwise, 1
//   counter-clockwise (GetPlineDirection); the cutting direction is 0
//   clockwise and 1 counter-clockwise. Cutting in the contour's own
//   direction walks it in vertex order.
// - Side "I" puts the lead-in inside the contour and "O" outside; any other
//   text counts as "I" on a clockwise contour and as "O" on a
//   counter-clockwise one for a line, and as "O" on every arc. The side,
//   ratio and trim texts are also accepted in lower case.
// - An arc segment turns counter-clockwise for a positive bulge and
//   clockwise for a negative one, whatever its size (the segment search
//   takes |bulge| < 1e-6 as a line).
// - A notch needs a positive depth, a positive width and, on an arc, a
//   width not above the arc's diameter. Otherwise the calculator makes the
//   lead-in without a notch, as for a path without a start hole (two lead
//   points), so that no coordinate or bulge can come out infinite or NaN.
// - A notch's chord must also stay on the cut-in segment, or the path
//   would run past the segment's end vertex and double back. On a line
//   neither chord end may lie farther from T than the segment's end on its
//   side, within the point tolerance; on an arc neither may pass the
//   segment's start or end angle by more than the point tolerance measured
//   along the arc. A chord that does gets no notch either (two lead
//   points). A chord end exactly on the segment's end is allowed; it then
//   coincides with that contour vertex.
// - The bulge of a contour piece whose two ends coincide is 0 (never a full
//   turn).

#include <vector>

#include "db/dbpl.h"
#include "mfc/cstring.h"
#include "plseg.h"
#include "tangent.h"

struct stLeadInResult {
  stPlineSeg seg;                 // the contour segment at the cut-in point
  std::vector<stBulgePoint> lead;  // the lead points in path order
  AcGePoint3d cutPoint;           // T, where the lead-in meets the contour
};

// The cut-in point B on a line segment. With A equal to B (global
// tolerance) the calculator places T (B itself, or by the ratio on the
// segment when ratioText is "Y") and L = T + leadLength along the side's
// normal. With A apart from B, T = B and the first lead point is A; with
// trimText "Y" A is first pulled to at most leadLength from B (A is changed
// for the caller). False, with nothing appended, when B lies on no line
// segment of the contour.
bool CalcLineLeadIn(const AcDbPolyline* contour, AcGePoint3d& A, const AcGePoint3d& B, int startHole,
                    int contourDir, int cutDir, CString side, CString ratioText, CString trimText, double leadLength,
                    double holeWidth, double holeDepth, double cutInRatio, stLeadInResult& result);
// The lead-in at B on a line segment for a start point given apart from B
// (the caller replaces the first lead point).
bool CalcLineLeadInSide(const AcDbPolyline* contour, const AcGePoint3d& B, int startHole, int contourDir, int cutDir,
                        const CString& side, double leadLength, double holeWidth, double holeDepth,
                        stLeadInResult& result);

// The cut-in point B on an arc segment: the lead-in runs along the radius
// through T. With radiusLimit "Y" a lead length above the arc's radius is
// cut to the radius, and without trimText "Y" a given start point is pulled
// to at most the radius from B and the lead length becomes the radius. The
// start point and the lead length are worked out before the segment's kind
// is tested, so A may move although the answer is false.
bool CalcArcLeadIn(const AcDbPolyline* contour, AcGePoint3d& A, const AcGePoint3d& B, int startHole, int contourDir,
                   int cutDir, CString side, CString ratioText, CString trimText, double leadLength,
                   double holeWidth, double holeDepth, double cutInRatio, stLeadInResult& result,
                   CString& radiusLimit);
bool CalcArcLeadInSide(const AcDbPolyline* contour, const AcGePoint3d& B, int startHole, int contourDir, int cutDir,
                       const CString& side, double leadLength, double holeWidth, double holeDepth,
                       stLeadInResult& result);

namespace dv {
// Whether a start-hole notch of this width and depth can be made (on an arc
// of radius arcRadius; pass 0 for a line).
bool notchFits(double holeWidth, double holeDepth, double arcRadius);
// The bulge of each half of a notch arc with chord holeWidth and depth
// holeDepth (positive; the caller gives it its sign).
double notchHalfBulge(double holeWidth, double holeDepth);
}  // namespace dv
