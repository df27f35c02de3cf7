/*
 * Treats the circle as the equation x^2 + y^2 + Dx + Ey + F = 0. A meeting of two circles
 * subtracts their equations to get the common chord, solves a quadratic with QuadraticEquation and
 * recovers the other coordinate through getX. getPerPoint relies on the line–circle meeting from
 * CGeLine, and the arc's distance searches build on it.
 */
#include "gecircle.h"

#include <cmath>
#include <numbers>

#include "gearc.h"

void CGeCircle::getEquationParam(double& D, double& E, double& F) const {
  D = -2.0 * m_ptCenter.x;
  E = -2.0 * m_ptCenter.y;
  // This is F = cx^2 + cy^2 - r^2 written through D and E. Example: centre (1, 2) and radius 3
  // give D -2, E -4 and F -4.
  F = (D * D + E * E - (2.0 * m_dRadius) * (2.0 * m_dRadius)) / 4.0;
}

bool CGeCircle::operator==(const CGeCircle& c) const {
  return CTolDouble(m_dRadius) == c.m_dRadius && m_ptCenter == c.m_ptCenter;
}

double CGeCircle::GetLenght() const { return 2.0 * std::numbers::pi * m_dRadius; }

double CGeCircle::Area() const { return 2.0 * std::numbers::pi * m_dRadius * m_dRadius; }

CGePiont CGeCircle::getTangent(const CGePiont& p) const { return (m_ptCenter - p).crossProduct(CGePiont::kZAxis); }

void CGeCircle::getPerPoint(const CGePiont& p, CArray<CGePiont>& pts) const {
  // At the centre, the line through p and the centre has no direction.
  if (p == m_ptCenter) return;
  const CGeLine aux(p, m_ptCenter);
  CGePiont p1 = m_ptCenter, p2 = m_ptCenter;
  int count = 0;
  if (!aux.intersection(*this, p1, p2, count)) return;
  pts.Add(p1);
  if (count == 2) pts.Add(p2);
}

int CGeCircle::getX(double y, double& x1, double& x2) const {
  double q = m_dRadius * m_dRadius - (m_ptCenter.y - y) * (m_ptCenter.y - y);
  if (CTolDouble(q) < 0.0) return 0;
  // A q within tolerance of 0 is a touch and is set to 0, so sqrt never sees a tiny negative.
  // Example: centre (0,0), radius 5 and y 3 give q 16 and x -4 and 4.
  q = CTolDouble(q) == 0.0 ? 0.0 : std::sqrt(q);
  x1 = m_ptCenter.x - q;
  x2 = m_ptCenter.x + q;
  return 1;
}

int CGeCircle::getX(double y, const CGeCircle& other, double& x) const {
  double x1, x2;
  if (!getX(y, x1, x2)) {
    // The row misses the circle by a hair (nearly tangent circles): the
    // contact lies on the vertical through the centre.
    x = m_ptCenter.x;
    return 1;
  }
  const double e1 = std::fabs(CGePiont(x1, y, 0.0).DistanceTo(other.m_ptCenter) - other.m_dRadius);
  const double e2 = std::fabs(CGePiont(x2, y, 0.0).DistanceTo(other.m_ptCenter) - other.m_dRadius);
  // Both abscissae lie on this circle; the one also on the other circle is the meeting point.
  x = e1 < e2 ? x1 : x2;
  return 1;
}

int CGeCircle::intersection(const CGeCircle& other, CGePiont& p1, CGePiont& p2, int& count) const {
  if (CTolDouble(m_dRadius) == other.m_dRadius && m_ptCenter == other.m_ptCenter) return 0;
  const double d = m_ptCenter.DistanceTo(other.m_ptCenter);
  // Circles farther apart than the tolerance meet nowhere. A circle wholly inside the other passes
  // this test and fails at the quadratic instead.
  if (std::fabs(d - m_dRadius - other.m_dRadius) > CTolerance::getTolerance() && m_dRadius + other.m_dRadius < d) {
    count = 0;
    return 0;
  }
  double D1, E1, F1, D2, E2, F2;
  getEquationParam(D1, E1, F1);
  other.getEquationParam(D2, E2, F2);
  double r1, r2;
  if (std::fabs(D1 - D2) < CTolerance::getTolerance()) {
    // Centres on one vertical: the common chord is horizontal. Concentric
    // circles (of different radii) have none.
    if (CTolDouble(E1) == E2) {
      count = 0;
      return 0;
    }
    const double y = (F2 - F1) / (E1 - E2);
    // This circle's row at y, solved as the general case solves its rows
    // (the same bound on the discriminant for a near touch).
    if (!QuadraticEquation(1.0, D1, y * y + E1 * y + F1, r1, r2)) {
      count = 0;
      return 0;
    }
    p1.x = r1;
    p2.x = r2;
    p1.y = p2.y = y;
  } else {
    // Subtracting the equations gives the chord (D1-D2)x + (E1-E2)y + F1 - F2 = 0, written as x =
    // f + g y and put into this circle's equation. Example: centres (0,0) and (6,0) with radius 5
    // each give f 3 and g 0, so y^2 - 16 = 0 and y is 4 or -4; getX then picks x 3 over -3.
    const double f = (F2 - F1) / (D1 - D2);
    const double g = (E2 - E1) / (D1 - D2);
    if (!QuadraticEquation(g * g + 1.0, E1 + 2.0 * f * g + D1 * g, F1 + f * f + D1 * f, r1, r2)) {
      count = 0;
      return 0;
    }
    p1.y = r1;
    p2.y = r2;
    getX(p1.y, other, p1.x);
    getX(p2.y, other, p2.x);
  }
  count = p1 == p2 ? 1 : 2;
  return 1;
}

int CGeCircle::intersection(const CGeCircle& other, const CGePiont& ref, CGePiont& out) const {
  // The points are seeded with out so that its z survives, and a tie goes to p2.
  CGePiont p1 = out, p2 = out;
  int count = 0;
  if (!intersection(other, p1, p2, count)) return 0;
  const CGePiont& best = p1.DistanceTo(ref) < p2.DistanceTo(ref) ? p1 : p2;
  out.x = best.x;
  out.y = best.y;
  return 1;
}
