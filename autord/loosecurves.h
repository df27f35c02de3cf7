#pragma once
// Telling part geometry from drawing aids: straight segments whose ends
// touch no other curve (centre and construction lines, not dimensioned),
// and the centre lines through a point.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ads/ads.h"
#include "db/acdb.h"
#include "ge/geboxindex.h"
#include "picks.h"

// Segments at an angle differ in direction by more than this (radians).
inline constexpr double kLooseAngleTol = 0.0001;
// A line closer than this to vertical (in x) counts as vertical.
inline constexpr double kCenterLineVerticalTol = 0.0001;
// A polyline's segment is straight below this bulge.
inline constexpr double kStraightBulgeTol = 0.0001;
// The pick box of the curve-end pick.
inline constexpr short kCurveEndPickbox = 7;

// A line (start, end) or a two-vertex polyline with a straight segment
// (vertex 0, vertex 1); false for anything else or what does not open.
bool GetLineEnds(AcDbObjectId id, AcGePoint3d& start, AcGePoint3d& end);
// The curves that start or end at p (a ":E" pick with PICKBOX 7, put back
// afterwards), left in ss; answers their number. With freeSet, or when
// none is found, the set is freed before the answer.
int PickCurveEndsAtPoint(const AcGePoint3d& p, ads_name ss, bool freeSet);
// A straight segment at whose ends no other curve meets it.
bool IsLooseLine(AcDbObjectId id);

struct stCenterLine {
  bool found = false;
  AcDbObjectId id;
  AcGePoint3d start, end;
};

// What GetLineEnds asks of an entity's class: a line, a polyline (straight
// when it is one segment without a bulge), or neither.
enum class SegmentClass : unsigned char { kOther, kLine, kPolyline };
SegmentClass SegmentClassOf(const AcRxClass* cls);

// The straight segments of model space (as GetLineEnds takes them) that
// picks can find, read once for a run that looks for centre lines at many
// points: it answers FindCenterLinesAtPoint's pick with the same hit test
// (dv::pickReaches) on the segments near the point, in database order.
// Model space's straight segments must stay as they are while it is used.
class CCenterLineTable {
 public:
  // An empty table: Add() model space's entities in database order, then
  // Seal().
  CCenterLineTable();
  CCenterLineTable(const CCenterLineTable&) = delete;
  CCenterLineTable& operator=(const CCenterLineTable&) = delete;
  // Files the entity if it is a straight segment; the caller adds only
  // what picks can find.
  void Add(AcDbObjectId id, const AcDbEntity* ent);
  // Done adding: the table answers from now on.
  void Seal();
  // The segments the pick at p finds, in database order, into out; false
  // when the table cannot answer for p (dv::picksAnswerableFromTable false,
  // p not finite) and the caller picks.
  bool SegmentsAt(const AcGePoint3d& p, std::vector<stCenterLine>& out) const;

 private:
  // A straight segment: its id and its box (unused for those listed in
  // m_unbounded). Its ends are read again when a look-up finds it, from the
  // entity it opens for the hit test anyway, so that the table stays small.
  struct Segment {
    AcDbObjectId id;
    dv::Box2d box;
  };
  // Lays the boxed segments into the grid, the long ones into m_long;
  // false when the grid would crowd (everything then goes to m_long).
  bool BuildGrid();

  bool m_bUsable = false;
  bool m_bSealed = false;
  dv::ClassMemo<SegmentClass> m_classes;  // the classes Add met
  // The segments in database order, in blocks of kSegmentBlock, so that
  // adding never moves (and copies into fresh memory) what is filed.
  static constexpr std::size_t kSegmentBlock = 1024;
  const Segment& At(std::size_t k) const { return m_blocks[k / kSegmentBlock][k % kSegmentBlock]; }
  // Calls f(k, box) for each segment with a box, in database order.
  template <class F>
  void ForEachBoxed(F&& f) const {
    std::size_t u = 0;
    for (std::size_t k = 0; k < m_count; ++k) {
      if (u < m_unbounded.size() && m_unbounded[u] == k) ++u;
      else f(k, At(k).box);
    }
  }
  std::vector<std::unique_ptr<Segment[]>> m_blocks;
  std::size_t m_count = 0;
  std::vector<std::size_t> m_unbounded;     // segments without a box, rising
  dv::Box2d m_all;                          // the boxes' extents while adding
  // Short segments in a uniform grid of square cells: cell (i, j) starts at
  // m_gridLo + (i, j) / m_inverseCell, and its entries (indices into
  // the segments) are m_cells from m_cellStart[j * m_nx + i] to the next
  // cell's start; a segment is filed in each cell its box touches.
  AcGePoint2d m_gridLo;
  double m_inverseCell = 0.0;
  int m_nx = 0, m_ny = 0;
  std::vector<std::uint32_t> m_cellStart;
  std::vector<std::uint32_t> m_cells;
  dv::BoxIndex2d m_long;                 // the segments the grid does not take
  bool m_bAnyLong = false;
};

// The longest vertical and the longest other straight segment through p.
// vertical.found is cleared here, other.found by the caller; true when
// either is found. With a table the segments come from it where it can
// answer, with the pick's result.
bool FindCenterLinesAtPoint(const AcGePoint3d& p, stCenterLine& vertical, stCenterLine& other,
                            const CCenterLineTable* table = nullptr);
