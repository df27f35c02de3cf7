#pragma once
// Points and vectors of the class library.
//
// - CGePiont: the one 3D point and free vector of the library. Points are
//   equal when they are equal on every axis within the library tolerance
//   (not by distance). Angles lie in the XY plane, counter-clockwise from +X,
//   in [0, 2pi); Z plays no part in them. Distances are 3D.
// - CGeAngle: an angle compared modulo a whole turn within the tolerance.
// - CAdsGeVector3d, CAdsGePoint3d: the same three coordinates on the ADS
//   side of the library, convertible to and from CGePiont.

#include <numbers>

#include "adsbase.h"
#include "ads/adscodes.h"
#include "getolerance.h"
#include "mfc/cstring.h"

// A whole turn, the range of direction angles.
inline constexpr double kGeFullTurn = 2.0 * std::numbers::pi;
// The start value of every nearest-distance search (and "no point yet").
inline constexpr double kGeFarAway = 9e9;

class CGePiont : public CGeBase {
 public:
  CGePiont() = default;
  CGePiont(const CGePiont&) = default;
  explicit CGePiont(const double (&p)[3]) : x(p[0]), y(p[1]), z(p[2]) {}
  CGePiont(double px, double py, double pz) : x(px), y(py), z(pz) {}
  CGePiont& operator=(const CGePiont&) = default;
  ~CGePiont() override = default;

  void Set(const double (&p)[3]) { Set(p[0], p[1], p[2]); }
  void Set(double px, double py, double pz) {
    x = px;
    y = py;
    z = pz;
  }
  void GetAdsPoint(double (&p)[3]) const {
    p[0] = x;
    p[1] = y;
    p[2] = z;
  }

  CGePiont operator+(const CGePiont& p) const { return {x + p.x, y + p.y, z + p.z}; }
  CGePiont operator-(const CGePiont& p) const { return {x - p.x, y - p.y, z - p.z}; }
  CGePiont operator-() const { return {-x, -y, -z}; }
  CGePiont Negate() const { return -*this; }
  CGePiont operator*(double k) const { return {x * k, y * k, z * k}; }
  CGePiont& operator*=(double k);
  CGePiont MidPoint(const CGePiont& p) const { return {(x + p.x) / 2, (y + p.y) / 2, (z + p.z) / 2}; }
  double dotProduct(const CGePiont& p) const { return x * p.x + y * p.y + z * p.z; }
  CGePiont crossProduct(const CGePiont& p) const;
  double Lenght() const;
  double DistanceTo(const CGePiont& p) const;
  // Makes this a unit vector and answers it. A vector whose absolute
  // components sum to 0 within the tolerance stays as it is; one with no x
  // or y beyond the tolerance becomes +Z.
  CGePiont& Normalize();

  // Equal per axis within the tolerance.
  bool operator==(const CGePiont& p) const;
  bool operator!=(const CGePiont& p) const { return !(*this == p); }
  int overlap(const CGePiont& p) const { return *this == p ? 1 : 0; }
  int Union(const CGePiont&) const { return 0; }  // points never merge
  // 0 when this point is strictly nearer to b than to a; else whether it
  // equals a.
  int equalTo(const CGePiont& a, const CGePiont& b) const;
  // +1 when v points to the left of this vector, -1 to the right, 0 when
  // the Z of their cross product is 0 within the tolerance.
  int AtLeft(const CGePiont& v) const;
  // Same or opposite direction angle within angleTol (radians).
  bool isParallel(const CGePiont& v, double angleTol) const;

  // The direction angle of the line from p to this point.
  double AngleTo(const CGePiont& p) const;
  double Angle() const;
  // This point turned about centre by angle (counter-clockwise positive);
  // the result lies in the XY plane of the centre.
  CGePiont getRotateByPoint(const CGePiont& centre, double angle) const;
  static CGePiont getZAxis() { return kZAxis; }
  // Writes "\n<caption>: x,y,z\n" on the command line.
  void Print(const CString& caption) const;

  static const CGePiont kXAxis;
  static const CGePiont kYAxis;
  static const CGePiont kZAxis;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

class CGeAngle {
 public:
  CGeAngle(double angle = 0.0) : m_dAngle(angle) {}  // NOLINT: converts on purpose
  virtual ~CGeAngle() = default;
  CGeAngle(const CGeAngle&) = default;
  CGeAngle& operator=(const CGeAngle&) = default;

  // The angle reduced into one turn: [0, 2pi), except that a value within
  // the tolerance below 0 stays slightly negative and one within it below
  // 2pi becomes slightly negative (both count as 0).
  double normalized() const;
  // Equal within the tolerance, or after taking 2pi off either one.
  bool operator==(const CGeAngle& b) const;
  bool operator!=(const CGeAngle& b) const { return !(*this == b); }
  // operator== with tol as the library tolerance for this one comparison.
  bool isEqualTo(const CGeAngle& b, double tol) const;
  // The tolerance comparisons of the normalised values (no wrap-around).
  bool operator<(const CGeAngle& b) const;
  bool operator<=(const CGeAngle& b) const;
  bool operator>(const CGeAngle& b) const;
  bool operator>=(const CGeAngle& b) const;

  double m_dAngle;
};

class CAdsGeVector3d : public CAdsBase {
 public:
  CAdsGeVector3d() = default;
  explicit CAdsGeVector3d(const double* p) : x(p[0]), y(p[1]), z(p[2]) {}
  CAdsGeVector3d(const CAdsGeVector3d&) = default;
  CAdsGeVector3d(double px, double py, double pz) : x(px), y(py), z(pz) {}
  CAdsGeVector3d& operator=(const CAdsGeVector3d&) = default;
  ~CAdsGeVector3d() override = default;

  void set(const CAdsGeVector3d& v) { *this = v; }
  void set(double px, double py, double pz) {
    x = px;
    y = py;
    z = pz;
  }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

class CAdsGePoint3d : public CAdsGeVector3d {
 public:
  CAdsGePoint3d() = default;
  explicit CAdsGePoint3d(const double* p) : CAdsGeVector3d(p) {}
  CAdsGePoint3d(double px, double py, double pz) : CAdsGeVector3d(px, py, pz) {}
  explicit CAdsGePoint3d(const CGePiont& p) : CAdsGeVector3d(p.x, p.y, p.z) {}
  CAdsGePoint3d(const CAdsGeVector3d& v) : CAdsGeVector3d(v) {}  // NOLINT: a point or a vector
  CAdsGePoint3d& operator=(const CAdsGePoint3d&) = default;
  ~CAdsGePoint3d() override = default;

  CGePiont GePoint() const { return {x, y, z}; }
};
