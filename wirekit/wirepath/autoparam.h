#pragma once
// The parameters of the automatic wire paths (qev_awpath, qev_wcpw) and the
// lists of object ids they work on.
//
// stAutoPathParam extends stWirePathParam with the options of the cut-in
// search and of the circle contours. Every field has a value from the
// start: the documented defaults below, and 0 for linePreferLen, which no
// caller is obliged to give.
//
// A selection is split into three id lists (polylines, circles, points).
// The start lists (circles and points) are asked, for every contour, which
// of the few entities found near it they hold and which of those comes
// first in list order; IdList answers both through a hashed position, so a
// contour costs what lies near it, not the length of the lists. An id
// taken out of a list leaves a gap, so later positions do not move.

#include <unordered_map>
#include <vector>

#include "ads/adscodes.h"
#include "db/dbid.h"
#include "wirepathparam.h"

// A polyline segment whose |bulge| is below this is a line.
inline constexpr double kLineBulge = 1e-6;

struct stAutoPathParam : stWirePathParam {
  // Added to the distance of arc candidates when the cut-in point nearest a
  // start point is sought.
  double arcPenalty = 2.0;
  // The short-segment length S of the cut-in search.
  double shortLen = 2.0;
  // Angle (degrees) of the cut-in point on a circle with no start position.
  double circleAngle = 45.0;
  // Smallest circle diameter whose start point is set the lead length
  // inside rather than at the centre.
  double insetDiameter = 16.0;
  // Inside cutting: circles of this diameter or less are no contours.
  double minCircleDiameter = 2.0;
  // How a circle contour is split into arcs: 0 the two-arc form, 1..4 into
  // 3, 4, 6 or 8 arcs, other values 3.
  int circleArcs = 0;
  // "Y": the start point or start-hole circle used is erased.
  CString eraseStart;
  // "P" anywhere: polyline contours; "C" anywhere: circle contours.
  CString mode;
  // Clearance-circle radius of the first line fallbacks.
  double clearRadius = 2.0;
  // Position of the cut-in point along its segment (also cutInRatio).
  double cutInFraction = 0.5;
  // Lines longer than this are preferred to arcs.
  double linePreferLen = 0.0;
  // A cut-in point keeps half of this from each end of its segment.
  double endMargin = 1.2;

  // The base part as the automatic commands start it.
  stAutoPathParam() {
    leadLength = 3.0;
    holeDepth = 0.4;
    holeWidth = 1.2;
    cutInRatio = 0.5;
  }
};

// An ordered list of object ids with hashed positions.
class IdList {
 public:
  void push_back(AcDbObjectId id);
  // Position of a live id in the list, -1 when it is not in it.
  long find(AcDbObjectId id) const;
  bool contains(AcDbObjectId id) const { return find(id) >= 0; }
  // Takes the id out (its place stays empty).
  void remove(AcDbObjectId id);
  // Every position ever used; at(i) is null for a removed id.
  long slots() const { return static_cast<long>(ids_.size()); }
  AcDbObjectId at(long i) const { return ids_[static_cast<std::size_t>(i)]; }
  // The live ids in order.
  std::vector<AcDbObjectId> live() const;
  void assign(const std::vector<AcDbObjectId>& ids);

 private:
  std::vector<AcDbObjectId> ids_;
  std::unordered_map<AcDbObjectId, long> pos_;
};

// Splits a selection set, in set order, into lightweight polylines, circles
// and points; other entities (and names the set does not give) are left
// out. Each entity is opened for read and closed at once.
void SplitSelectionByType(const ads_name ss, std::vector<AcDbObjectId>& polylines, std::vector<AcDbObjectId>& circles,
                          std::vector<AcDbObjectId>& points);
// Orders circles by radius from the largest, the later of equal radii
// first; ids that do not open as circles are dropped.
void SortCirclesByRadius(std::vector<AcDbObjectId>& circles);

// The start lists completed from the points and start holes found inside
// one contour: box points missing from the points list are appended; with
// no box points, when none of the box holes is in the circles list, those
// of the smallest radius are appended, the later of the sort first.
void CompleteStartLists(const std::vector<AcDbObjectId>& boxPoints, std::vector<AcDbObjectId> boxHoles,
                        IdList& circles, IdList& points);

// Merges collinear lines and co-circular arcs of a lightweight polyline
// (MergePlineSegments); a wire path (vertex 1 equal to its last vertex)
// keeps its lead-in apart (MergePathSegments), so that it stays a path.
void MergeKeepingLeadIn(AcDbObjectId id);

// Erases the entity and answers whether it was erased.
bool EraseEntity(AcDbObjectId id);
