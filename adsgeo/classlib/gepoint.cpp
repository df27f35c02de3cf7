/*
 * Implements the CGePiont and CGeAngle operations. Comparisons go through CTolDouble, so they use
 * whatever library tolerance is in force at the moment of the call. Angles and polar moves are
 * left to the host's acutAngle and acutPolar, which work on ads_point arrays.
 */
#include "gepoint.h"

#include <cmath>
#include <numbers>

#include "ads/rbutil.h"

const CGePiont CGePiont::kXAxis(1.0, 0.0, 0.0);
const CGePiont CGePiont::kYAxis(0.0, 1.0, 0.0);
const CGePiont CGePiont::kZAxis(0.0, 0.0, 1.0);

CGePiont& CGePiont::operator*=(double k) {
  x *= k;
  y *= k;
  z *= k;
  return *this;
}

CGePiont CGePiont::crossProduct(const CGePiont& p) const {
  return {y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x};
}

double CGePiont::Lenght() const { return std::sqrt(x * x + y * y + z * z); }

double CGePiont::DistanceTo(const CGePiont& p) const { return (p - *this).Lenght(); }

CGePiont& CGePiont::Normalize() {
  const double tol = CTolerance::getTolerance();
  const double s = std::fabs(x) + std::fabs(y) + std::fabs(z);
  if (CTolDouble(s) == 0.0) return *this;
  if (s < 1.0) {
    // Components of order 1 before they are compared with the tolerance.
    x /= s;
    y /= s;
    z /= s;
  }
  if (std::fabs(x) > tol) {
    // Example: (3, 4, 0) gives h = sqrt(1 / (1 + 16/9)) = 0.6, then y = 4 * 0.6 / 3 = 0.8; h takes
    // the sign of x.
    double h = std::sqrt(1.0 / (1.0 + (y / x) * (y / x) + (z / x) * (z / x)));
    if (x < 0.0) h = -h;
    y = y * h / x;
    z = z * h / x;
    x = h;
  } else if (std::fabs(y) > tol) {
    double h = std::sqrt(1.0 / (1.0 + (z / y) * (z / y)));
    if (y < 0.0) h = -h;
    z = z * h / y;
    y = h;
    x = 0.0;
  } else {
    Set(0.0, 0.0, 1.0);
  }
  return *this;
}

bool CGePiont::operator==(const CGePiont& p) const {
  return CTolDouble(x) == p.x && CTolDouble(y) == p.y && CTolDouble(z) == p.z;
}

int CGePiont::equalTo(const CGePiont& a, const CGePiont& b) const {
  // A point nearer to b never counts, even when it equals a within the tolerance.
  if (DistanceTo(b) < DistanceTo(a)) return 0;
  return *this == a ? 1 : 0;
}

int CGePiont::AtLeft(const CGePiont& v) const {
  const double c = crossProduct(v).z;
  if (CTolDouble(c) == 0.0) return 0;
  return c > 0.0 ? 1 : -1;
}

bool CGePiont::isParallel(const CGePiont& v, double angleTol) const {
  const CGeAngle a(Angle());
  const CGeAngle b(v.Angle());
  // The opposite direction, brought back into one turn, so that anti-parallel vectors pass too.
  const CGeAngle c(a.normalized() + std::numbers::pi);
  const CGeAngle d(c.normalized());
  return b.isEqualTo(a, angleTol) || b.isEqualTo(d, angleTol);
}

double CGePiont::AngleTo(const CGePiont& p) const {
  ads_point from, to;
  p.GetAdsPoint(from);
  GetAdsPoint(to);
  // acutAngle measures from its first point to its second, so p goes first; Angle() passes the
  // origin.
  return acutAngle(from, to);
}

double CGePiont::Angle() const { return AngleTo(CGePiont()); }

CGePiont CGePiont::getRotateByPoint(const CGePiont& centre, double angle) const {
  ads_point base, result;
  centre.GetAdsPoint(base);
  // The radius is the 3D distance, so a point off the centre's Z lands farther out than its XY
  // distance.
  acutPolar(base, (*this - centre).Angle() + angle, DistanceTo(centre), result);
  return CGePiont(result);
}

void CGePiont::Print(const CString& caption) const {
  acutPrintf(L"\n%s: %lf,%lf,%lf\n", static_cast<const wchar_t*>(caption), x, y, z);
}

// ---- CGeAngle ---------------------------------------------------------------

double CGeAngle::normalized() const {
  // fmod gives an angle already in [0, full turn) back as it is: most
  // angles are, and fmod is dear.
  double r = m_dAngle >= 0.0 && m_dAngle < kGeFullTurn ? m_dAngle : std::fmod(m_dAngle, kGeFullTurn);
  // fmod keeps the sign: -pi/2 stays negative and gets a turn added below, giving 3pi/2; 7pi gives
  // pi.
  if (CTolDouble(r) == kGeFullTurn) r -= kGeFullTurn;
  if (CTolDouble(r) < 0.0) r += kGeFullTurn;
  return r;
}

bool CGeAngle::operator==(const CGeAngle& b) const {
  const double a1 = normalized(), b1 = b.normalized();
  // With tol 0.01, 2pi - 0.012 (kept as it is) and -0.005 differ by 0.007 once a turn is taken
  // off, so they are equal.
  return CTolDouble(a1) == b1 || CTolDouble(a1 - kGeFullTurn) == b1 || CTolDouble(a1) == b1 - kGeFullTurn;
}

bool CGeAngle::isEqualTo(const CGeAngle& b, double tol) const {
  // The old tolerance comes back when scoped is destroyed, after the comparison.
  CPushVar scoped(tol);
  return *this == b;
}

bool CGeAngle::operator<(const CGeAngle& b) const { return CTolDouble(normalized()) < b.normalized(); }
bool CGeAngle::operator<=(const CGeAngle& b) const { return CTolDouble(normalized()) <= b.normalized(); }
bool CGeAngle::operator>(const CGeAngle& b) const { return CTolDouble(normalized()) > b.normalized(); }
bool CGeAngle::operator>=(const CGeAngle& b) const { return CTolDouble(normalized()) >= b.normalized(); }
