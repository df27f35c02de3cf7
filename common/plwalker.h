#pragma once
// CPlineWalker: questions about the vertices of one lightweight polyline and
// the segments between them (point, neighbours with wrap-around, segment
// kind, corner code, segment length).
//
// Two ways to attach:
// - to a polyline pointer (constructor, Attach, SetPline): the walker reads
//   through the pointer and never opens or closes it; the caller keeps the
//   polyline open for as long as it uses the walker and may attach again
//   after swapping or editing it;
// - by object id (constructor, OpenById): the walker keeps only the id and
//   opens the polyline for read for each question, closing it again, so it
//   never reads an object that is closed or gone. A question whose open
//   fails answers as for an empty polyline (no vertices).
// The closed flag is taken when the walker is attached and not refreshed.
//
// Segment kind at vertex i (the segment that starts there): 1 line, 2 arc,
// -1 anything else. Corner code at vertex i: 10 x the kind before (the
// segment at the previous index) + the kind at i, where a "before" kind
// other than 1 or 2 gives 0 and an "at" kind other than 1 or 2 counts 0:
// 11, 12, 10, 21, 22, 20 or 0. Neighbour indexes wrap around whether or not
// the polyline is closed (the segment before vertex 0 is the one at the
// last vertex); an index outside 0 .. n-1 has no neighbours (-1) and corner
// code 0.

#include "db/dbpl.h"
#include "placcess.h"
#include "pldir.h"

class CPlineWalker {
 public:
  CPlineWalker() = default;
  explicit CPlineWalker(AcDbPolyline* pl) { Attach(pl); }
  explicit CPlineWalker(const AcDbObjectId& id) { OpenById(id); }

  void Attach(AcDbPolyline* pl);
  // Attach, answering the closed flag (non-zero when closed).
  int SetPline(AcDbPolyline* pl);
  // Attaches by id; false for a null id or a polyline that does not open
  // (the walker is then empty). Answers the closed flag otherwise.
  bool OpenById(const AcDbObjectId& id);

  unsigned int NumVerts() const;
  // eNotOpenForRead when an id-attached walker's polyline does not open,
  // eNullObjectPointer when no polyline is attached.
  Acad::ErrorStatus GetBulgeAt(int i, double& bulge) const;
  int SegKind(int i) const;
  // The vertex point; (0, 0, 0) when it cannot be read.
  AcGePoint3d GetVertex(int i) const;
  int NextIndex(int i) const;
  int PrevIndex(int i) const;
  int GetCornerCode(int i) const;
  // Length of the segment at vertex i along the curve; 0 for any segment
  // that is neither a line nor an arc.
  double SegLength(int i) const;

  AcDbObjectId GetId() const { return m_id; }
  bool IsClosed() const { return m_bClosed; }

  // The direction of the polyline by the vote (dv::plineDirection): 0
  // clockwise, 1 counter-clockwise, negative on failure.
  static int GetDirection(const AcDbPolyline* pl, const dv::DirectionVote& vote);

 private:
  // The polyline for one question: the attached pointer, or the polyline
  // opened for read by id (closed when the access ends).
  struct Access : dv::PlineReadAccess {
    explicit Access(const CPlineWalker& w) : PlineReadAccess(w.m_pPline, w.m_id) {}
  };
  int Count() const;
  // Attached by id: only an id is kept (a pointer attach keeps the pointer).
  bool IsById() const { return m_pPline == nullptr && !m_id.isNull(); }

  AcDbPolyline* m_pPline = nullptr;  // not owned; null when attached by id
  AcDbObjectId m_id;
  bool m_bClosed = false;
};
