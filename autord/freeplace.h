#pragma once
// Free placement of dimension texts: the overlap test of one ordinate
// dimension against the drawing, the two small editors that move its
// leader end or defining point, and the search of a free position for a
// text that sits inside the part. Every trial really moves the dimension
// (open for write, change, close, draw) and then looks for what lies under
// its text with a crossing polygon: by a crossing selection, which the
// model-space index answers (db/dbspatial.h), or, while a placement run
// keeps its own index (CFreePlaceIndex), from that index.
//
// The engine's own steps (where a record's leader end goes before any
// search, the move beyond the extents, the final pass over one axis's
// placed records) are members of CAutoDimEngine (autodimengine.h).

#include <memory>

#include "autodimengine.h"
#include "db/acdb.h"

// Growth of the text box on every side, and half the width of the strip
// along the leader, in the overlap test.
inline constexpr double kTextBoxGrowth = 0.005;
// The strip along the leader stops this far short of both of its ends.
inline constexpr double kLeaderStripInset = 0.05;
// The free placement searches its text position on this many levels
// (shifts across the leader of 0, 1, 2 and 3 row spacings).
inline constexpr int kFreeSearchLevels = 4;
// The final pass: a straight leader to the other side that would end within
// this share of DIMEXL of the far edge goes DIMEXL beyond that edge; a part
// lower (for y narrower) than this many DIMEXL also tries the other end
// point's own side.
inline constexpr double kFarEdgeShare = 0.5;
inline constexpr double kSmallExtentsFactor = 4.5;

// True when the dimension's text box (grown by kTextBoxGrowth) meets any
// entity shown in the drawing other than the dimension itself; with
// checkLeader also when the strip along its leader meets another ordinate
// dimension. A dimension that cannot be opened, or whose picture has no
// text piece, is free.
bool IsDimTextBlocked(AcDbObjectId dimId, bool checkLeader);

// The overlap tests of one placement run, from an index kept for the run.
// A run tries thousands of text places, and after each move it asks again
// whether texts placed earlier are blocked; a crossing selection would
// explode every dimension near the polygon for every question. The index
// holds, in one box index (ge/geboxindex.h), the shown entities of model
// space: the run's dimensions with their pictures exploded once per change
// (leader lines and text), the rest with their extents as they were when
// the index was made. It also remembers each dimension's last answer
// (text blocked or free) until a dimension changes near its text.
//
// The answers are those of the crossing selection: the same polygons, the
// same hit test (dv::entityCrossesPolygon) on the same geometry, the
// dimension's pieces in place of the dimension (a polygon crosses a
// dimension where it crosses one of its exploded pieces).
//
// While an index is alive (one at a time), IsDimTextBlocked answers from
// it, and every edit of a dimension made here (SetDimLeaderEnd,
// SetDimDefiningPoint, UpdateLeaderEnd, MakeRecordDim, EraseDim) is noted
// to it (NoteDimChanged). Nothing else of model space may change meanwhile,
// and the run's dimensions change only in their defining points and leader
// ends: a noted dimension whose two points are as they were keeps its
// picture. The index is made after everything the run hides or adds before
// placing its texts.
class CFreePlaceIndex {
 public:
  CFreePlaceIndex();
  ~CFreePlaceIndex();
  CFreePlaceIndex(const CFreePlaceIndex&) = delete;
  CFreePlaceIndex& operator=(const CFreePlaceIndex&) = delete;

  // IsDimTextBlocked's answer.
  bool IsTextBlocked(AcDbObjectId dimId, bool checkLeader);
  // The entity may have been made, changed or erased: it is looked at again
  // before the next answer.
  void Note(AcDbObjectId id);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Notes a dimension that was made, changed or erased to the index alive, if
// any.
void NoteDimChanged(AcDbObjectId id);

// Set the leader end (the defining point) of the ordinate dimension and
// draw it; false for a null id or one that does not open for write.
bool SetDimLeaderEnd(AcDbObjectId dimId, const AcGePoint3d& p);
bool SetDimDefiningPoint(AcDbObjectId dimId, const AcGePoint3d& p);

// The box of the dimension's text piece (its picture exploded); false when
// it does not open as an ordinate dimension or has no text piece.
bool GetDimTextExtents(AcDbObjectId dimId, AcDbExtents& box);

// Searches a free place for the text of a dimension of x (for one of y, x
// and y exchanged) whose defining point is d and leader end l: at level k
// of `levels`, n steps of b along the leader from l and their mirrors
// through d, shifted across by +k c and then by -k c; every second step
// recurses to the next level with half as many. On success the dimension stays there and
// rec.m_dShift holds the shift across; otherwise it keeps the last place
// tried.
bool FindFreeTextPosition(AcDbObjectId dimId, const AcGePoint3d& d, const AcGePoint3d& l, CDimPointRecord& rec,
                          int levels, int k, int n, double b, double c, bool useXAxis, bool firstCall);
