#pragma once
// CGeLine: a directed straight segment from its start point to its end
// point, with the measurements, tests, offsets and intersections the
// wire-cut and milling commands ask of it. Left means left of the direction
// of travel seen from +Z. Intersections are of the infinite line; only x and
// y of the out-points of the circle forms are written.

#include "gepoint.h"
#include "mfc/carray.h"

class CGeCircle;
class CGeArc;
class CAdsResbufLine;

class CGeLine : public CGeBase {
 public:
  CGeLine() = default;
  CGeLine(const CGeLine&) = default;
  CGeLine(const CGePiont& start, const CGePiont& end) : m_ptStart(start), m_ptEnd(end) {}
  CGeLine& operator=(const CGeLine&) = default;
  ~CGeLine() override = default;

  // Both ends equal (direction matters).
  bool operator==(const CGeLine& l) const { return m_ptStart == l.m_ptStart && m_ptEnd == l.m_ptEnd; }
  CGePiont Vector() const { return m_ptEnd - m_ptStart; }
  CGePiont getNormal() const { return Vector(); }  // the same vector as Vector()
  double getLenght() const { return Vector().Lenght(); }
  // kZAxis x (end - start): the left normal, not normalised.
  CGePiont getLeftDirect() const;
  // The segment's term of the integral of y dx; over a closed contour the
  // terms sum to its area, positive for a clockwise contour.
  double PathArea() const;
  // x of the infinite line at ordinate y; 0 for a horizontal line.
  int getX(double y, double& x) const;
  // y of the infinite line at abscissa x; 0 for a (nearly) vertical line.
  int getY(double x, double& y) const;

  // extension 0: p lies on the segment, ends included; otherwise: p lies on
  // the line beyond one end or at an end. A test on sums of distances.
  bool OnLine(const CGePiont& p, int extension) const;
  // 1 when the end point is at least as near to p as the start point.
  int IsCloseEndPoint(const CGePiont& p) const;
  // close equal to IsCloseEndPoint(p): the end point, else the start point.
  CGePiont getCloseEndPoint(const CGePiont& p, int close) const;
  // The foot of the perpendicular from p on the infinite line.
  CGePiont getPerPoint(const CGePiont& p) const;
  double getDistence(const CGePiont& p) const;

  bool isParallelTo(const CGeLine& l) const;
  // This segment contains l.
  bool overlap(const CGeLine& l) const;
  // Parallel and sharing a stretch or an end.
  bool overlapPart(const CGeLine& l) const;
  // Merges a partly overlapping l into this segment; 0 when they do not
  // overlap in part.
  int Union(const CGeLine& l);
  // The corner angle in [0, pi] at the meeting point of the infinite lines,
  // between the rays towards the far ends; 0 when they do not meet.
  double getAngleWithLine(const CGeLine& l) const;

  // acdbInters of the two lines; onSegments 0: the infinite lines. 1 when
  // they meet; out is written either way.
  int intersection(const CGeLine& l, CGePiont& out, int onSegments) const;
  // The infinite line and the circle: 1 with count 1 (p1 = p2) or 2, else 0
  // with count 0.
  int intersection(const CGeCircle& c, CGePiont& p1, CGePiont& p2, int& count) const;
  // The same, keeping the point nearer to ref (the second on a tie).
  int intersection(const CGeCircle& c, const CGePiont& ref, CGePiont& out) const;

  // Distances; the first out-point lies on this segment, the second on the
  // other element.
  double getNearestDistSegToPoint(const CGePiont& p, CGePiont& near) const;
  double getNearestDistSegToSeg(const CGeLine& l, CGePiont& p1, CGePiont& p2) const;
  double getNearestDistSegToArc(const CGeArc& a, CGePiont& p1, CGePiont& p2) const;
  double getNearestDistSegToCircle(const CGeCircle& c, CGePiont& p1, CGePiont& p2) const;

  // A copy moved sideways by d, to the left when left is non-zero.
  CGeLine getLeftDirectLine(double d, int left) const;
  // Moves the segment along itself by d (backwards when non-zero).
  int Move(double d, int backwards);
  // Appends the start, n - 1 points dividing the segment into n equal
  // parts, and the end.
  int GetDividePoint(CArray<CGePiont>& pts, int n) const;
  // A LINE entity holding the segment (Create, SetGeData, Modify); answers
  // Modify's result. A segment the drawing refuses leaves nothing behind
  // (the LINE made with the default geometry is deleted again).
  int addToModelspace() const;
  int addToModelspace(CAdsResbufLine& ent) const;

  CGePiont m_ptStart;
  CGePiont m_ptEnd;

 private:
  // A*x + B*y + C = 0 in the XY plane; A is 0 (horizontal) or 1.
  void getEquationParam(double& A, double& B, double& C) const;
};
