#pragma once
// CPlineCornerAnalyzer: reads the vertices, segment kinds and corner codes
// of one closed lightweight polyline once, and answers questions about its
// corners: the angle and bisector at a vertex, segment directions, line
// lengths, its arcs, and the runs of 90-degree corners along it.
//
// Attaching to a pointer reads through that pointer; the caller keeps the
// polyline open while it asks. Attaching by id opens the polyline for read
// to build the caches and again, briefly, for each later question that
// reads the polyline itself (bulges, arcs, the segment under a point), so
// no question ever reads an object that is closed or gone.
//
// The analysis is valid for a closed polyline with a direction (0 or 1 by
// the direction vote the analyzer is made with, dv::plineDirection); only
// then are the points, kinds and corner codes loaded and the id set. Kinds:
// 1 line (a zero-length segment counts as a line), 2 arc, -1 other. Corner
// codes as CPlineWalker's (plwalker.h).
//
// Angles at vertex i (V its point): a1 is the direction from V back along
// the incoming segment, a2 the direction leaving V along the outgoing one
// (for an arc: the radial angle to V plus or minus a quarter turn by the
// sign of its bulge). The corner angle is a2 - a1 (counter-clockwise
// contour) or a1 - a2 (clockwise), in [0, 2pi]: the angle on the outer side,
// so a convex right angle reads 3pi/2 and a re-entrant one pi/2. Questions
// about a corner that is not line/arc on both sides answer -1.
//
// AnalyseRightAngles records, walking the line segments, runs of corners
// that read 90 degrees within 0.5 (code 11 only): two-segment and
// three-segment features, runs of four or more segments, and lines whose
// direction is not a multiple of 90 degrees (within 0.5).

#include <vector>

#include "db/dbgeomregion.h"
#include "db/dbpl.h"
#include "ge/gearc3d.h"
#include "mfc/cstring.h"
#include "placcess.h"
#include "pldir.h"
#include "plseg.h"

struct stCornerFeature2 {
  int vertex = 0;
  int cls = 0;  // 0..3: corners before and after below 179.5 degrees or not
  double direction[2] = {0, 0};  // degrees
  double length[2] = {0, 0};
  CString text[2];
};

struct stCornerFeature3 {
  int vertex = 0;
  int cls = 0;
  double length[3] = {0, 0, 0};
  double direction[3] = {0, 0, 0};
  CString text[3];
};

struct stRightAngleRun {
  int vertex = 0;
  int segments = 0;  // at least 4
};

struct stSkewedLine {
  double angle = 0.0;  // the direction reduced modulo 90 into (-89.5, 0.5]
  int vertex = 0;
};

class CPlineCornerAnalyzer {
 public:
  // The vote decides the polyline's direction (the caller's module states
  // it: <module>/commonrules.h).
  explicit CPlineCornerAnalyzer(const dv::DirectionVote& vote) : m_vote(vote) {}
  CPlineCornerAnalyzer(const dv::DirectionVote& vote, AcDbPolyline* pl) : m_vote(vote) { Attach(pl); }
  CPlineCornerAnalyzer(const dv::DirectionVote& vote, const AcDbObjectId& id) : m_vote(vote) { AttachById(id); }

  void Attach(AcDbPolyline* pl);
  // False for a null id or a polyline that does not open (then empty).
  bool AttachById(const AcDbObjectId& id);
  void Build(AcDbPolyline* pl);

  bool IsValid() const { return m_bValid; }
  int NumVerts() const { return m_n; }
  int GetDirection() const { return m_nDirection; }
  AcDbObjectId GetId() const { return m_id; }

  AcGePoint3d GetVertex(int i) const;
  int GetKind(int i) const;
  int GetCornerCode(int i) const;
  double GetBulgeAt(int i) const;
  int NextIndex(int i) const;
  int PrevIndex(int i) const;
  double GetValue(int i) const;
  void SetValue(int i, double value);

  double GetLineLength(int i) const;
  double GetSegDirection(int i) const;
  double GetSegDirectionDeg(int i) const;
  double GetCornerAngle(int i) const;
  double GetCornerAngleDeg(int i) const;
  double GetBisector(int i) const;
  // 1 when an arc bulges outward for the contour's direction, 0 inward, -1
  // for a zero bulge, a negative index or an unset direction.
  int IsArcOutward(int i) const;

  int CountArcs() const;
  int GetArcs(AcArray<AcGeCircArc3d>& arcs) const;
  // The k-th arc (k from 1) and its vertex index; -1 when k is out of range.
  int GetNthArc(int k, AcGeCircArc3d& arc) const;
  // The segment under point: startIndex gets the vertex at its start; the
  // answer is the vertex at its end nearer to the point (the start on a
  // tie), -1 when there is none.
  int FindVertexNearPoint(const AcGePoint3d& point, int& startIndex) const;

  // A new region made from the polyline alone, owned by the caller; false
  // without a polyline or when no region can be made.
  bool MakeRegion(AcDbRegion*& region) const;

  void AnalyseRightAngles();
  static void SegAtPoint(const AcDbPolyline* pl, const AcGePoint3d& point, stPlineSeg& seg) {
    GetSegAtPoint(pl, point, seg);
  }
  const std::vector<stCornerFeature2>& TwoSegmentFeatures() const { return m_two; }
  const std::vector<stCornerFeature3>& ThreeSegmentFeatures() const { return m_three; }
  const std::vector<stRightAngleRun>& RightAngleRuns() const { return m_runs; }
  const std::vector<stSkewedLine>& SkewedLines() const { return m_skewed; }

 private:
  // The polyline for one question: the attached pointer, or the polyline
  // opened for read by id (closed when the access ends).
  struct Access : dv::PlineReadAccess {
    explicit Access(const CPlineCornerAnalyzer& a) : PlineReadAccess(a.m_pPline, a.m_sourceId) {}
  };
  void Clear();
  bool InRange(int i) const { return i >= 0 && i < m_n; }
  bool ArcCenter(int i, AcGePoint3d& center) const;
  // a1 and a2 at vertex i; false for corners other than 11, 12, 21, 22.
  bool CornerDirections(int i, double& a1, double& a2) const;
  bool IsRightCorner(int i) const;
  int FeatureClass(int first, int after) const;

  dv::DirectionVote m_vote;
  AcDbPolyline* m_pPline = nullptr;  // not owned; null when attached by id
  AcDbObjectId m_sourceId;           // the id questions open when attached by id
  std::vector<AcGePoint3d> m_points;
  AcDbObjectId m_id;
  std::vector<int> m_kinds;
  std::vector<int> m_codes;
  std::vector<double> m_values;
  bool m_bValid = false;  // a closed polyline with a direction: points, kinds and codes are loaded
  int m_n = 0;
  int m_nDirection = -1;
  std::vector<stCornerFeature3> m_three;
  std::vector<stCornerFeature2> m_two;
  std::vector<stRightAngleRun> m_runs;
  std::vector<stSkewedLine> m_skewed;
};

// Closes the Properties palette while a tool works and reopens it after:
// the constructor reads OPMSTATE and, when the palette is open (1), runs
// PROPERTIESCLOSE; Restore runs PROPERTIES when the palette was open and is
// closed now. Restore runs once; the destructor restores when it has not.
class COpmStateGuard {
 public:
  COpmStateGuard();
  ~COpmStateGuard();
  COpmStateGuard(const COpmStateGuard&) = delete;
  COpmStateGuard& operator=(const COpmStateGuard&) = delete;
  void Restore();

 private:
  short m_saved = 0;
  bool m_restored = false;
};
