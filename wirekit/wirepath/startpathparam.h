#pragma once
// The options of one qev_pstr call, read by the start-path builder, the
// corner processing and the entry relocation (startpath.h, startpathcorner.h,
// startreloc.h).
//
// Every field has a value from construction on: the defaults the command
// documents where it has one, 0 (or an empty text) elsewhere, so a field
// whose argument is missing or ignored never holds an undefined value.

#include "mfc/cstring.h"

struct stStartPathParam {
  double convexArcMax = 0.0;   // convex arcs up to this radius (+0.0001) are re-rounded
  double convexRadius = 0.0;   // machining radius of convex corners; 0 keeps them sharp (start points)
  double concaveArcMax = 0.0;  // as convexArcMax, for concave arcs
  double concaveRadius = 0.0;  // machining radius of concave corners; 0 keeps them sharp
  double sharpAngle = 0.0;     // degrees: a tip at most this sharp is pushed out
  double sharpExtend = 0.0;    // by this distance
  CString erase;               // "Y": the source is erased
  CString layer;               // layer of the path; "BYLAYER_PELLICO": the source's
  CString cornerMode = L"A";   // "P" or empty: line-to-line corners stay as they are
  CString entryKeep = L"Y";    // "N" or empty: a start-hole path keeps the vertices beside its entry
  double minArcRadius = 0.0;   // corners at arcs not above this radius stay as they are
  int startType = 0;           // 0 none; 1, 2, 3, 5 start shapes; 4 start points to #opoint
  double size1 = 0.0;          // start-shape sizes; size1 is also the base of the minimum segment
  double size2 = 0.0;
  double minLenFactor = 0.4;   // a start point needs both segments at least minLenFactor x size1 long
  double size3 = 0.0;
  double maxDistance = 0.0;    // entry relocation: farthest new entry from the start point
  double minSegment = 0.5;     // entry relocation: shortest segment beside a new entry
  double relocateCount = 0.0;  // entry relocation: candidates to step forward; 0 or less: none
  double relocateMode = 0.0;   // entry relocation: 1 jumps to the opposite candidate
  double minEntryArc = 0.5;    // entry relocation: smaller arcs are no candidates
  double tangentPercent = 0.5; // a line or arc is tangent when its gap is below radius x percent x 0.01
};

// The block name that marks a vertex to keep.
inline constexpr const wchar_t* kStartMarkerBlock = L"-sangle";
// The layer keyword that gives a path its source's layer.
inline constexpr const wchar_t* kSourceLayerKeyword = L"BYLAYER_PELLICO";
