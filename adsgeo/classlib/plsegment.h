#pragma once
// CPLineSegment: one segment of a polyline or of a back-plotted tool path,
// straight or an arc, behind one interface. The flag says which member
// counts; the other keeps whatever it held. Points and directions of an arc
// segment follow its travel direction. Intersections are of the supporting
// geometry (the infinite line, the full circle); callers test OnLine where
// it matters.

#include "gearc.h"

class CAdsResbufEntity;
class CAdsResbufPolyline;

class CPLineSegment {
 public:
  CPLineSegment() = default;
  CPLineSegment(const CPLineSegment& s) { *this = s; }
  ~CPLineSegment() = default;
  // Copies the flag, then the member it selects only.
  CPLineSegment& operator=(const CPLineSegment& s);

  bool IsLine() const { return m_nIsLine != 0; }
  // 0 when one is straight and the other an arc.
  bool operator==(const CPLineSegment& s) const;
  void setStartPoint(const CGePiont& p);
  void setEndPoint(const CGePiont& p);
  CGePiont getStartPoint() const;
  CGePiont getEndPoint() const;
  double getLength() const;
  double getBulge() const;
  // An arc's centre (1); 0 and c untouched for a straight segment.
  int getPtCenter(CGePiont& c) const;
  double PathArea() const;
  // out: this segment offset by d to the left (left non-zero) or right.
  int getLeftDirect(double d, int left, CPLineSegment& out) const;
  // Moves a straight segment's ends, or an arc's centre, by v.
  void Move(const CGePiont& v);
  // A LINE or ARC entity of the segment (the wrapper in ent); 1 when made,
  // 0, nothing left in the drawing, when the drawing refuses it.
  int addToModelspace() const;
  int addToModelspace(CAdsResbufEntity& ent) const;
  // A new two-vertex polyline of the segment through pl; 1 or 0 likewise.
  int addToPolyline(CAdsResbufPolyline& pl) const;

  // Both meeting points of the supporting curves; 1 when they meet.
  int intersection(const CPLineSegment& s, CGePiont& p1, CGePiont& p2) const;
  int intersection(const CGeLine& l, CGePiont& p1, CGePiont& p2) const;
  int intersection(const CGeCircle& c, CGePiont& p1, CGePiont& p2) const;
  // The meeting point nearer to ref (two lines have one and ignore ref).
  int intersection(const CPLineSegment& s, const CGePiont& ref, CGePiont& out) const;
  int intersection(const CGeLine& l, const CGePiont& ref, CGePiont& out) const;
  int intersection(const CGeCircle& c, const CGePiont& ref, CGePiont& out) const;

  CGeLine m_Line;
  CGeArc m_Arc;
  int m_nIsLine = 1;
};
