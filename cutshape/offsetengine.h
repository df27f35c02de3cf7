#pragma once
// Cutshape's polyline offset engine (qev_woffset): every segment of a
// lightweight polyline offset on its own, neighbouring offsets joined by
// trimming, extending or a fill arc about the source vertex, arcs that the
// offset collapses bridged; the raw offset is cut where it crosses itself,
// pieces nearer the source than the distance thrown away, the rest chained
// into polylines whose collinear lines and co-circular arcs are merged.
//
// The engine works on its own vertex lists (dv::PlinePath: the polyline
// segment rules of the conventions), never on database objects, and finds
// the candidate pairs of its split and distance passes through the box
// index (ge/geboxindex.h), so a run grows as n log n with the segment count.
//
// Sign: the kernel's trimmed offset goes left of travel for a positive
// distance. The engine offsets by x = d for a clockwise source and -d for a
// counter-clockwise one, so a positive d moves a closed contour outward and
// a negative one inward whichever way it runs.

#include <vector>

#include "db/dbpl.h"
#include "db/dbplpath.h"
#include "ge/gearc2d.h"
#include "ge/gelinear2d.h"
#include "ge/getol.h"

namespace cutshape {

// The engine's tolerance: points and vectors equal within 0.001. Set at the
// start of every run.
inline constexpr double kOffsetTol = 0.001;
AcGeTol& OffsetEngineTol();

// Corner modes: round outside corners about the source vertex, or sharp
// ones (the neighbours extended to their meeting point where there is one).
enum class CornerMode { kRound, kSharp };

// One straight or circular piece: from s to e with bulge (0 for a line).
struct OffsetPiece {
  AcGePoint2d s, e;
  double bulge = 0.0;
};

// The bulge of the arc about centre from start to end turning clockwise (cw)
// or counter-clockwise: tan(sweep / 4), the sweep in [0, 2pi) in that sense,
// negated for clockwise; 0 for equal start and end.
double GetArcBulgeCw(bool cw, const AcGePoint2d& centre, const AcGePoint2d& start, const AcGePoint2d& end);

// The meeting point of the unbounded lines through two segments; false when
// they are parallel.
bool IntersectLines(const AcGeLineSeg2d& l1, const AcGeLineSeg2d& l2, AcGePoint2d& pt, const AcGeTol& tol);
// The unbounded line through the segment against the arc's full circle: the
// point taken and the bulge of the arc's part up to it (arc before the line)
// or from it (arc after the line, arcFollows).
bool IntersectLineArc(const AcGeLineSeg2d& line, const AcGeCircArc2d& arc, bool arcFollows, AcGePoint2d& pt,
                      double& bulge, const AcGeTol& tol);
// The full circles of two arcs: the point, the bulge of arc 1 from its start
// to it and of arc 2 from it to its end.
bool IntersectArcArc(const AcGeCircArc2d& a1, const AcGeCircArc2d& a2, AcGePoint2d& pt, double& bulge1,
                     double& bulge2, const AcGeTol& tol);

// The work polyline of a source: every vertex that starts a line or arc
// segment, and the last vertex of an open source (it ends the last segment).
dv::PlinePath BuildWorkPline(const AcDbPolyline* source);

// The raw offset R of W by the signed distance x; false when a segment's
// offset fails or no segment gives a starting piece.
bool BuildRawOffset(const dv::PlinePath& W, dv::PlinePath& R, double x, CornerMode mode);
// R cut at its self-crossings into pieces, those nearer W than |x| dropped.
void SplitOffsetLoops(const dv::PlinePath& W, const dv::PlinePath& R, std::vector<OffsetPiece>& pieces, double absX);
// The pieces chained end to start, in order, into polylines.
void ChainOffsetSegments(const std::vector<OffsetPiece>& pieces, std::vector<dv::PlinePath>& results);
// Neighbouring collinear lines and arcs of one circle merged, in place.
void MergeCollinearSegments(dv::PlinePath& pl);

// The offsets of W by the signed distance (x, as the sign rule gives it);
// false when the raw offset could not be built.
bool OffsetWorkPline(const dv::PlinePath& W, double x, CornerMode mode, std::vector<dv::PlinePath>& results);

// The whole run of qev_woffset on a polyline open for read: W, its
// orientation, the offsets. False (nothing made) when the raw offset fails
// or the orientation cannot be decided.
bool OffsetPolyline(const AcDbPolyline* source, double d, CornerMode mode, std::vector<dv::PlinePath>& results);

}  // namespace cutshape
