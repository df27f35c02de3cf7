#pragma once
// CGeCircle: the full circle of the library and the base of the arc.
// Intersections are of full circles; only x and y of their out-points are
// written.

#include "geline.h"

class CGeCircle : public CGeBase {
 public:
  CGeCircle() = default;
  CGeCircle(const CGeCircle&) = default;
  CGeCircle(const CGePiont& centre, double radius) : m_ptCenter(centre), m_dRadius(radius) {}
  CGeCircle& operator=(const CGeCircle&) = default;
  ~CGeCircle() override = default;

  // x^2 + y^2 + D*x + E*y + F = 0 (z takes no part).
  void getEquationParam(double& D, double& E, double& F) const;
  // Radii and centres equal within the tolerance.
  bool operator==(const CGeCircle& c) const;
  bool overlap(const CGeCircle& c) const { return *this == c; }
  int Union(const CGeCircle&) const { return 0; }  // circles never merge
  double GetLenght() const;
  double Circumference() const { return GetLenght(); }
  // 2 pi r^2: only ever compared between circles (like circles are matched
  // by it).
  double Area() const;
  // (centre - p) x kZAxis: for p on the circle the counter-clockwise tangent,
  // as long as the radius.
  CGePiont getTangent(const CGePiont& p) const;
  // Appends the points where the line through p and the centre meets the
  // circle; nothing when p is the centre.
  void getPerPoint(const CGePiont& p, CArray<CGePiont>& pts) const;
  // The abscissae of the circle at ordinate y (x1 <= x2); 0 when the row
  // misses it.
  int getX(double y, double& x1, double& x2) const;
  // Of those two, the one whose point lies nearer to the other circle; the
  // centre's x when the row misses this circle (it touches it there).
  int getX(double y, const CGeCircle& other, double& x) const;
  // The meeting points: 1 with count 1 (p1 = p2) or 2; 0 with count 0 when
  // they do not meet; 0 with count untouched for identical circles.
  int intersection(const CGeCircle& other, CGePiont& p1, CGePiont& p2, int& count) const;
  // The same, keeping the point nearer to ref (the second on a tie).
  int intersection(const CGeCircle& other, const CGePiont& ref, CGePiont& out) const;
  // The circle as a counter-clockwise arc from 0 to 2 pi.
  CGeArc getArc() const;

  CGePiont m_ptCenter;
  double m_dRadius = 1.0;
};
