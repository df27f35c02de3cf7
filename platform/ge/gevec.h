#pragma once
// Points, vectors and matrices in 2D and 3D.
//
// Angles are radians. AcGeVector2d::angle() is the direction of the vector in
// [0, 2pi) measured from the X axis. AcGeVector3d::angleTo(v, ref) is the
// angle from this vector to v counter-clockwise about ref, in [0, 2pi).
// perpVector() of a 2D vector turns it a quarter counter-clockwise.

#include <cmath>
#include <limits>

#include "base/acarray.h"
#include "ge/getol.h"

class AcGeMatrix2d;
class AcGeMatrix3d;
class AcGePoint3d;
class AcGeVector3d;

inline constexpr double kGePi = 3.14159265358979323846;
inline constexpr double kGeTwoPi = 2.0 * kGePi;

// ---------------------------------------------------------------------------
class AcGeVector2d {
 public:
  double x = 0.0, y = 0.0;

  AcGeVector2d() = default;
  AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}

  static const AcGeVector2d kIdentity;
  static const AcGeVector2d kXAxis;
  static const AcGeVector2d kYAxis;

  AcGeVector2d& set(double xx, double yy) {
    x = xx;
    y = yy;
    return *this;
  }
  double length() const { return std::hypot(x, y); }
  double lengthSqrd() const { return x * x + y * y; }
  double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
  // The z of the 3D cross product: positive when v lies counter-clockwise.
  double crossProduct(const AcGeVector2d& v) const { return x * v.y - y * v.x; }
  double angle() const;
  double angleTo(const AcGeVector2d& v) const;
  AcGeVector2d normal(const AcGeTol& tol = AcGeContext::gTol) const;
  AcGeVector2d& normalize(const AcGeTol& tol = AcGeContext::gTol);
  AcGeVector2d& negate() {
    x = -x;
    y = -y;
    return *this;
  }
  AcGeVector2d perpVector() const { return {-y, x}; }
  AcGeVector2d& rotateBy(double angle);
  AcGeVector2d& transformBy(const AcGeMatrix2d& m);
  bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const { return std::fabs(length() - 1.0) <= tol.equalVector(); }
  bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const { return length() <= tol.equalVector(); }
  bool isParallelTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isCodirectionalTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isPerpendicularTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isEqualTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const {
    return std::hypot(x - v.x, y - v.y) <= tol.equalVector();
  }

  AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
  AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
  AcGeVector2d operator-() const { return {-x, -y}; }
  AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
  AcGeVector2d operator/(double s) const { return {x / s, y / s}; }
  AcGeVector2d& operator+=(const AcGeVector2d& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  AcGeVector2d& operator-=(const AcGeVector2d& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  AcGeVector2d& operator*=(double s) {
    x *= s;
    y *= s;
    return *this;
  }
  bool operator==(const AcGeVector2d& v) const { return isEqualTo(v); }
  bool operator!=(const AcGeVector2d& v) const { return !isEqualTo(v); }
  double operator[](int i) const { return i == 0 ? x : y; }
  double& operator[](int i) { return i == 0 ? x : y; }
};
inline AcGeVector2d operator*(double s, const AcGeVector2d& v) { return v * s; }

// ---------------------------------------------------------------------------
class AcGePoint2d {
 public:
  double x = 0.0, y = 0.0;

  AcGePoint2d() = default;
  AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}

  static const AcGePoint2d kOrigin;

  AcGePoint2d& set(double xx, double yy) {
    x = xx;
    y = yy;
    return *this;
  }
  double distanceTo(const AcGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
  bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const {
    return distanceTo(p) <= tol.equalPoint();
  }
  AcGeVector2d asVector() const { return {x, y}; }
  AcGePoint2d& rotateBy(double angle, const AcGePoint2d& center = AcGePoint2d::kOrigin);
  AcGePoint2d& scaleBy(double factor, const AcGePoint2d& center = AcGePoint2d::kOrigin);
  AcGePoint2d& transformBy(const AcGeMatrix2d& m);

  AcGePoint2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
  AcGePoint2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
  AcGeVector2d operator-(const AcGePoint2d& p) const { return {x - p.x, y - p.y}; }
  AcGePoint2d& operator+=(const AcGeVector2d& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  AcGePoint2d& operator-=(const AcGeVector2d& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }
  bool operator!=(const AcGePoint2d& p) const { return !isEqualTo(p); }
  double operator[](int i) const { return i == 0 ? x : y; }
  double& operator[](int i) { return i == 0 ? x : y; }
};

// ---------------------------------------------------------------------------
class AcGeVector3d {
 public:
  double x = 0.0, y = 0.0, z = 0.0;

  AcGeVector3d() = default;
  AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  static const AcGeVector3d kIdentity;
  static const AcGeVector3d kXAxis;
  static const AcGeVector3d kYAxis;
  static const AcGeVector3d kZAxis;

  AcGeVector3d& set(double xx, double yy, double zz) {
    x = xx;
    y = yy;
    z = zz;
    return *this;
  }
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  double lengthSqrd() const { return x * x + y * y + z * z; }
  double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  AcGeVector3d crossProduct(const AcGeVector3d& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  // Unsigned angle between the two vectors, in [0, pi].
  double angleTo(const AcGeVector3d& v) const;
  // Angle from this vector to v, counter-clockwise about ref, in [0, 2pi).
  double angleTo(const AcGeVector3d& v, const AcGeVector3d& ref) const;
  AcGeVector3d normal(const AcGeTol& tol = AcGeContext::gTol) const;
  AcGeVector3d& normalize(const AcGeTol& tol = AcGeContext::gTol);
  AcGeVector3d& negate() {
    x = -x;
    y = -y;
    z = -z;
    return *this;
  }
  // Some vector perpendicular to this one (the platform's arbitrary-axis rule).
  AcGeVector3d perpVector() const;
  AcGeVector3d& rotateBy(double angle, const AcGeVector3d& axis);
  AcGeVector3d& transformBy(const AcGeMatrix3d& m);
  AcGeVector2d convert2d() const { return {x, y}; }
  bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const { return std::fabs(length() - 1.0) <= tol.equalVector(); }
  bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const { return length() <= tol.equalVector(); }
  bool isParallelTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isCodirectionalTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isEqualTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const {
    return (*this - v).length() <= tol.equalVector();
  }

  AcGeVector3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  AcGeVector3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  AcGeVector3d operator-() const { return {-x, -y, -z}; }
  AcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  AcGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
  AcGeVector3d& operator+=(const AcGeVector3d& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  AcGeVector3d& operator-=(const AcGeVector3d& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  AcGeVector3d& operator*=(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  bool operator==(const AcGeVector3d& v) const { return isEqualTo(v); }
  bool operator!=(const AcGeVector3d& v) const { return !isEqualTo(v); }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
};
inline AcGeVector3d operator*(double s, const AcGeVector3d& v) { return v * s; }

// ---------------------------------------------------------------------------
class AcGePoint3d {
 public:
  double x = 0.0, y = 0.0, z = 0.0;

  AcGePoint3d() = default;
  AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
  // A point of the XY plane at elevation z.
  AcGePoint3d(const AcGePoint2d& p, double zz = 0.0) : x(p.x), y(p.y), z(zz) {}

  static const AcGePoint3d kOrigin;

  AcGePoint3d& set(double xx, double yy, double zz) {
    x = xx;
    y = yy;
    z = zz;
    return *this;
  }
  double distanceTo(const AcGePoint3d& p) const { return (*this - p).length(); }
  bool isEqualTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const {
    return distanceTo(p) <= tol.equalPoint();
  }
  AcGeVector3d asVector() const { return {x, y, z}; }
  AcGePoint2d convert2d() const { return {x, y}; }
  AcGePoint3d& rotateBy(double angle, const AcGeVector3d& axis, const AcGePoint3d& center = AcGePoint3d::kOrigin);
  AcGePoint3d& scaleBy(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin);
  AcGePoint3d& transformBy(const AcGeMatrix3d& m);

  AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  AcGePoint3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  AcGePoint3d& operator+=(const AcGeVector3d& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  AcGePoint3d& operator-=(const AcGeVector3d& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  bool operator==(const AcGePoint3d& p) const { return isEqualTo(p); }
  bool operator!=(const AcGePoint3d& p) const { return !isEqualTo(p); }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
};

// ---------------------------------------------------------------------------
// Row-major 3x3 transform of the plane (homogeneous).
class AcGeMatrix2d {
 public:
  double entry[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  static const AcGeMatrix2d kIdentity;

  AcGeMatrix2d& setToIdentity();
  AcGeMatrix2d& setToTranslation(const AcGeVector2d& v);
  AcGeMatrix2d& setToRotation(double angle, const AcGePoint2d& center = AcGePoint2d::kOrigin);
  AcGeMatrix2d& setToScaling(double factor, const AcGePoint2d& center = AcGePoint2d::kOrigin);
  AcGeMatrix2d& setToMirroring(const AcGePoint2d& p1, const AcGePoint2d& p2);
  static AcGeMatrix2d translation(const AcGeVector2d& v) { return AcGeMatrix2d().setToTranslation(v); }
  static AcGeMatrix2d rotation(double angle, const AcGePoint2d& center = AcGePoint2d::kOrigin) {
    return AcGeMatrix2d().setToRotation(angle, center);
  }
  static AcGeMatrix2d scaling(double factor, const AcGePoint2d& center = AcGePoint2d::kOrigin) {
    return AcGeMatrix2d().setToScaling(factor, center);
  }
  AcGeMatrix2d operator*(const AcGeMatrix2d& m) const;
  AcGeMatrix2d& preMultBy(const AcGeMatrix2d& m) { return *this = m * *this; }
  AcGeMatrix2d& postMultBy(const AcGeMatrix2d& m) { return *this = *this * m; }
  double det() const;
  AcGeMatrix2d inverse() const;
  double operator()(int r, int c) const { return entry[r][c]; }
};

// Row-major 4x4 transform of space (homogeneous); points are columns.
class AcGeMatrix3d {
 public:
  double entry[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static const AcGeMatrix3d kIdentity;

  AcGeMatrix3d& setToIdentity();
  AcGeMatrix3d& setToTranslation(const AcGeVector3d& v);
  // Rotation by angle (counter-clockwise looking down the axis) about the line
  // through center along axis.
  AcGeMatrix3d& setToRotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center = AcGePoint3d::kOrigin);
  AcGeMatrix3d& setToScaling(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin);
  // Mirror in the plane through p with normal n.
  AcGeMatrix3d& setToMirroring(const AcGePoint3d& p, const AcGeVector3d& normal);
  static AcGeMatrix3d translation(const AcGeVector3d& v) { return AcGeMatrix3d().setToTranslation(v); }
  static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center = AcGePoint3d::kOrigin) {
    return AcGeMatrix3d().setToRotation(angle, axis, center);
  }
  static AcGeMatrix3d scaling(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin) {
    return AcGeMatrix3d().setToScaling(factor, center);
  }
  static AcGeMatrix3d mirroring(const AcGePoint3d& p, const AcGeVector3d& normal) {
    return AcGeMatrix3d().setToMirroring(p, normal);
  }
  AcGeMatrix3d operator*(const AcGeMatrix3d& m) const;
  AcGeMatrix3d& preMultBy(const AcGeMatrix3d& m) { return *this = m * *this; }
  AcGeMatrix3d& postMultBy(const AcGeMatrix3d& m) { return *this = *this * m; }
  double det() const;
  AcGeMatrix3d inverse() const;
  bool isUniScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
  double scale() const;  // the length a unit vector gets (uniform scale)
  AcGeVector3d translationPart() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
  double operator()(int r, int c) const { return entry[r][c]; }
  bool isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol = AcGeContext::gTol) const;
};

// A plane through an origin with a unit normal.
class AcGePlane {
 public:
  AcGePlane() = default;
  AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal) : origin_(origin), normal_(normal.normal()) {}
  static const AcGePlane kXYPlane;

  const AcGePoint3d& pointOnPlane() const { return origin_; }
  const AcGeVector3d& normal() const { return normal_; }
  double signedDistanceTo(const AcGePoint3d& p) const { return (p - origin_).dotProduct(normal_); }
  // The foot of p on the plane.
  AcGePoint3d closestPointTo(const AcGePoint3d& p) const { return p - normal_ * signedDistanceTo(p); }
  // Projects p onto the plane along dir; false when dir is parallel to it.
  bool project(const AcGePoint3d& p, const AcGeVector3d& dir, AcGePoint3d& out) const;
  bool isOn(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const {
    return std::fabs(signedDistanceTo(p)) <= tol.equalPoint();
  }

 private:
  AcGePoint3d origin_{0, 0, 0};
  AcGeVector3d normal_{0, 0, 1};
};

struct AcGeScale3d {
  double sx = 1.0, sy = 1.0, sz = 1.0;
  AcGeScale3d() = default;
  explicit AcGeScale3d(double s) : sx(s), sy(s), sz(s) {}
  AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
  double operator[](int i) const { return i == 0 ? sx : (i == 1 ? sy : sz); }
};

using AcGePoint2dArray = AcArray<AcGePoint2d>;
using AcGePoint3dArray = AcArray<AcGePoint3d>;
using AcGeVector3dArray = AcArray<AcGeVector3d>;
using AcGeDoubleArray = AcArray<double>;
using AcGeVoidPointerArray = AcArray<void*>;

// Angle helpers the kernel shares: reduce into [0, 2pi).
double acgeNormalizeAngle(double angle);

namespace dv {
// A point held as three reals (an ads_point), and a point stored into one.
inline AcGePoint3d pointOf(const double* xyz) { return AcGePoint3d(xyz[0], xyz[1], xyz[2]); }
inline void storePoint(const AcGePoint3d& p, double* xyz) {
  xyz[0] = p.x;
  xyz[1] = p.y;
  xyz[2] = p.z;
}

// How far from 1 the computed length of a vector already of unit length
// can come out: the rounding of its squares, their sum and the root.
inline constexpr double kUnitLengthRounding = 8 * std::numeric_limits<double>::epsilon();
// v of unit length: v itself when it has that length to the rounding of the
// computation (dividing such a vector by its computed length moves its
// last digits, so a direction read, normalised, written and read again
// would creep), else v.normal().
AcGeVector3d unitVector(const AcGeVector3d& v);
}  // namespace dv
