#pragma once
// The offset of a bulge polyline (gepolyline.h): the one offset pipeline of
// the platform and the modules. The host's OFFSET and the curves'
// getOffsetCurves, and Cutshape's qev_woffset, run it with their own rules.
//
// A positive distance goes to the left of the direction of travel, a
// negative one to the right (a counter-clockwise loop shrinks for a positive
// distance). The stages:
// 1. The source: vertices that start a zero-length segment are left out
//    (the last vertex of an open source stays: it ends the last segment). No
//    segment left: kDegenerate. A non-finite number: kInvalid. A
//    coordinate, or the distance, at or beyond geOffsetReach(rules): kTooFar.
// 2. Raw offsets: each segment moved by the distance, a line sideways, an
//    arc about its centre (radius r - d counter-clockwise, r + d clockwise).
// 3. Joins of neighbouring raw offsets at the source vertex they come from,
//    by the rule Join names (rules below); this gives the raw path.
// 4. The raw path is cleaned of lines shorter than the tolerance and arcs of
//    no more radius than it, then cut into pieces wherever it crosses,
//    touches or runs along itself (found through the box index), and, when
//    cutAtEnds is set, for an open source, where it meets the circles of
//    radius |d| about the source's two ends.
// 5. A piece is dropped when it comes nearer the source than |d| (by more
//    than the slack) or lies on the other side of it. The side is that of
//    the nearest point of the source (at a vertex, of the two segments'
//    normals together; at a vertex where the source turns right back, of
//    the containment of a closed source). With dropOverlaps, pieces lying
//    along a kept one the same way go, and two running opposite ways (a
//    shape shrunk to a line) both go.
// 6. The pieces are chained end to start (within the tolerance) into
//    polylines, each following on at the piece next after it in the raw
//    path's order among those that start there. A chain closes where it
//    comes back to its start. With closedOnly, a closed source keeps only
//    the chains that close.
// 7. Merge: kCuts joins again the neighbours a cut split (two parts of one
//    raw segment, or collinear lines running on across a cut); kAll joins
//    every pair of neighbouring collinear lines (parallel within the
//    tolerance) and arcs of one circle (centres and radii within the
//    tolerance) that together stay short of a whole turn, then the closing
//    pair of a closed chain (lines only when parallel by the global
//    tolerance). With tidy, a closed result starts at its vertex nearest the
//    raw path's start (across from the source's vertex 0), a closed result
//    of no area and an open one of no length are dropped.
//
// Joins (a and b the raw offsets before and after a source vertex V):
// - kMiter: where a's end is b's start nothing is done. Otherwise a and b
//   meet at the point of their carriers (lines extended, arcs as circles)
//   nearest V, when neither has to run backwards to reach it, an arc
//   extends by at most half the gap its circle leaves, and the point lies
//   within miterLimit |d| of V; else an arc of radius |d| about V joins
//   them, turning as the source turns there (round the far side at a
//   reversal). An arc offset past its centre becomes the arc through the
//   points across the centre (dropped again in stage 5 where it does not
//   belong); one offset onto its centre is that point.
// - kRound and kSharp: the raw path is built piece by piece. An arc whose
//   offset reaches its centre (radius within the tolerance of |d|, or less)
//   collapses and is bridged by the line from its neighbours' offsets (the
//   previous one's end to the next one's start), or, where a neighbour is
//   missing or collapses too, by its own chord moved by the distance; a
//   bridge of no length drops the arc. Each piece is joined to the path's
//   last piece: where the two bounded pieces meet, both are trimmed to the
//   meeting point (of two, the one nearer the new piece's start, or the
//   path's end); else kSharp extends them to their carriers' meeting point
//   (not for bridges); else a fill arc about V runs from the path's end to
//   the new piece, clockwise for a positive distance. The path's end then
//   meets its start by the same rules (an open source only where the two
//   bounded pieces meet).
//
// geOffsetReach: the engine chains pieces through a grid of cells four
// tolerances wide whose indices are 64-bit; coordinates and distances from
// this far on cannot be told apart in it.

#include <vector>

#include "ge/gepolyline.h"

namespace dv {

struct GeOffsetRules {
  enum class Join { kMiter, kRound, kSharp };
  enum class Merge { kCuts, kAll };

  // Points within this distance are one point.
  double tol = AcGeTol::kDefaultEqualPoint;
  Join join = Join::kMiter;
  double miterLimit = 10.0;
  // How much nearer than |d| a piece may come: this much, plus nearSlackPerUnit
  // times the size of the job (the largest of |d|, the coordinates and the
  // radii, at least 1).
  double nearSlack = 0.0;
  double nearSlackPerUnit = 0.0;
  bool cutAtEnds = false;
  bool dropOverlaps = false;
  bool closedOnly = false;
  Merge merge = Merge::kCuts;
  bool tidy = false;
};

enum class GeOffsetStatus { kOk, kDegenerate, kInvalid, kTooFar };

double geOffsetReach(const GeOffsetRules& rules);

// The offset curves of source by d, in out (cleared first). kOk also when
// everything collapses (out empty).
GeOffsetStatus geOffset(const GePolyline2d& source, double d, const GeOffsetRules& rules, std::vector<GePolyline2d>& out);

}  // namespace dv
