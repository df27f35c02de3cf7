#pragma once
// qev_scm99's worker, WriteDrillProgram (declared in workers.h), and the
// pieces of the program it writes.
//
// Holes are the circles (centre, diameter) and block references (insertion
// point, diameter 0) of the selection, grouped by layer (names compared
// without regard to case). Each distinct non-empty line of the install
// folder's "output.sty" (leading blanks trimmed, repeats dropped) whose
// first five characters name a layer with holes becomes one subprogram: the
// style line with the layer's diameter list, one "X..Y.." block per hole
// relative to the base point in serpentine order, and "M99". Style lines
// that find no holes and sort below "O6001" (upper-cased) follow as empty
// subprograms. The file starts with the line "(NAME yyy.mm.dd hh:mm)" (the
// year counted from 1911) and the lines of the optional header file, and
// replaces the output file whole (text, CR LF line ends); nothing is
// written when it cannot.
//
// qev_scm99 arguments, in order, with the message for a missing or
// mistyped one (then nothing is written and LISP gets nil):
//   1 selection set or entity        "\nParam(ads_name) error!"
//   2 base point, 2D or 3D           "\nParam(point) error!"
//   3 order mode text ("UD" columns) "\nParam(point) error!"
//   4 row tolerance, number or text  "\nParam error!"
//   5 output file path               "\nParam(point) error!"
//   6 header file path (optional; another type means none)
// The result is a list of (layer diameter count) string triples, one per
// diameter of each written subprogram, in style-file order and diameters
// ascending; nil when nothing was written or no layer found a style line.

#include <vector>

#include "db/dbid.h"
#include "ge/gevec.h"
#include "mfc/cstring.h"

namespace vida {

// Two diameters within this are one tally entry; a diameter at most this is
// no diameter (a block reference).
inline constexpr double kDiameterTol = 0.0001;
// A point joins the current row (column) while its distance from the row's
// reference, less the row tolerance, stays below this.
inline constexpr double kRowJoinTol = 0.0001;
// Leftover style lines are written only below this (upper-cased, ordinal).
inline constexpr const ACHAR* kLeftoverLimit = L"O6001";
// The first characters of a style line that name its layer.
inline constexpr int kStyleKeyChars = 5;
// The year the header line counts from.
inline constexpr int kHeaderYearBase = 1911;

struct CHoleDiameterCount {
  double diameter = 0.0;
  int count = 0;
};

struct CHoleGroup {
  CString layer;  // as the first hole's entity spells it
  std::vector<AcGePoint3d> points;
  std::vector<AcDbObjectId> ids;
  std::vector<CHoleDiameterCount> tally;
};

// The points in serpentine order: rows (columns when byColumns) formed by
// tol as the program writes them.
std::vector<AcGePoint3d> SerpentineOrder(std::vector<AcGePoint3d> points, bool byColumns, double tol);
// "%-.3f" with trailing blanks and zeros dropped (5 -> "5.", -3 -> "-3.").
CString FormatCoord(double value);
// "%.4f" with trailing zeros dropped (5 -> "5.", 6.35 -> "6.35").
CString FormatDiameter(double value);

}  // namespace vida
