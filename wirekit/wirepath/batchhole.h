#pragma once
// qev_wcpw: start holes for a whole selection of contours (its worker
// BatchWirePathCmd is declared with the other workers in workers.h). No
// path is made: for every closed polyline the cut-in search (cutin.h) and
// the builder's lead-in rules (startcut.h) give the start point, and the
// largest candidate diameter whose hole (with the hole margin) fits around
// it without meeting the contour is chosen (the smallest when none fits).
//
// qev_wcpw arguments ("number" a real, short or long; "real" and "int"
// also take a text read as a real or an integer; upper: upper-cased):
//   1 entity name or selection set (else nothing, silently)
//   2 insetDiameter (real)   3 arcPenalty (int)   4 shortLen (real)
//   5 (upper) "Y": draw the hole circles   6 direction (int)
//   7 side (upper)   8 any text (the lead-in is always trimmed)
//   9 layer of the paths and of the hole circles   10 leadLength (number)
//   11 holeWidth (number, 1.2)   12 holeDepth (number, 0.4)
//   13 clearRadius (number, 2)   14 cutInFraction (real, 0.5)
//   15 linePreferLen (real, 0)   16 endMargin (real, 1.2)
//   17 hole margin (number, 0)   18 and on: the candidate diameters
//   (numbers; other kinds are passed over)
// A missing or mistyped argument 2 to 10, or no diameter, prints
// "\n Parameters error!" and changes nothing; an optional argument of
// another kind keeps its default and the next one is still read.
//
// "#bdia" becomes ((diameter (x y) ...) ...): one group per chosen
// diameter (diameters within kSameDiameterTol are one), the largest first,
// the hole centres in the order the contours were processed, rounded to 3
// decimals. With no hole at all "#bdia" keeps its value. The caller's
// selection set stays the caller's.

// Diameters closer than this share a group of "#bdia".
inline constexpr double kSameDiameterTol = 0.0001;
// A hole's test radius may exceed the lead-in by this much.
inline constexpr double kHoleRadiusSlack = 0.0001;
